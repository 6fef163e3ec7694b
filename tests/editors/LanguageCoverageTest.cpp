// The editors' windows, in each shipped language, show no Russian text: each caption, hint,
// label, button and fixed list item has a row in the language tables.
//
// A new editor window joins by adding a row to Windows() below.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "audio/BassPlayer.h"
#include "editors/EditNameForm.h"
#include "editors/EditSlideForm.h"
#include "editors/FormCutMusic.h"
#include "editors/FormFaceZoom.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/SettingsForm.h"
#include "platform/widgets/WidgetTranslators.h"
#include "show/SlideShow.h"
#include "tests/editors/EditorTestSupport.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/TestEnv.h"

namespace {

struct TNoOpener : ICutMusicOpener {
  void CutMusicClosed() override {}
  void RepaintMusicList() override {}
};

// What the windows are made with: the fake main window, a show of one photo, a player.
struct TWorld {
  TWorld(TFakeMainForm& M, TSlideShow& S) : Main(M), Show(S) {}
  TFakeMainForm& Main;
  TSlideShow& Show;
  TBassPlayer Player;
  TNoOpener Opener;
};

using TWindowRow = langcheck::TWindowRow<TWorld>;

std::unique_ptr<QWidget> SettingsOnPage(TWorld& W, int Page) {
  auto F = std::make_unique<TSettingsForm>(W.Main, W.Show, W.Player, nullptr);
  F->SetActivePage(Page);
  return F;
}

const std::vector<TWindowRow>& Windows() {
  static const std::vector<TWindowRow> Rows{
      {"template name", [](TWorld&) { return std::make_unique<TEditNameForm>(); }},
      {"music trimming", [](TWorld& W) { return std::make_unique<TFormCutMusic>(W.Player, &W.Opener); }},
      {"face zoom", [](TWorld&) { return std::make_unique<TFormFaceZoom>(); }},
      {"slide editor",
       [](TWorld& W) {
         auto F = std::make_unique<TEditSlideForm>(W.Main, W.Show);
         F->LoadSlide(0);
         return F;
       }},
      {"new-slideshow wizard", [](TWorld& W) { return std::make_unique<TFormWizardNull>(W.Main, W.Show); }},
      {"template wizard", [](TWorld& W) { return std::make_unique<TFormWizard>(W.Main, W.Show); }},
      // The settings dialog as the program opens it, once on each page (the header names the page).
      {"project settings, base page", [](TWorld& W) { return SettingsOnPage(W, 0); }},
      {"project settings, music page", [](TWorld& W) { return SettingsOnPage(W, 1); }},
      {"project settings, effects page", [](TWorld& W) { return SettingsOnPage(W, 2); }},
      {"project settings, auto-text page", [](TWorld& W) { return SettingsOnPage(W, 3); }},
      {"project settings, EXE page", [](TWorld& W) { return SettingsOnPage(W, 4); }},
      {"project settings, auto text shown",
       [](TWorld& W) {
         auto F = SettingsOnPage(W, 3);
         static_cast<TSettingsForm&>(*F).AutoTexTsBitBtnClick();
         return F;
       }},
  };
  return Rows;
}

class LanguageCoverage : public edtest::TEditorTest {
 protected:
  LanguageCoverage() : TEditorTest(testenv::TestDir() + QStringLiteral("/program/")) {}
  void TearDown() override {
    Show.ClearSlides();
    Show.TimeLine = nullptr;
    RestoreBuiltInTexts();
  }
};

}  // namespace

TEST_F(LanguageCoverage, EveryEditorWindowHasNoRussianTextInAnyShippedLanguage) {
  InstallWidgetTranslators();
  langcheck::ShipAllLanguages(testenv::TestDir() + QStringLiteral("/program"));
  Show.NewProject();
  Show.TimeLine = &Main.Storyboard;
  ASSERT_GE(Show.AddSlideImage(edtest::Photo(QStringLiteral("p.png"), 800, 600)), 0);
  TWorld World(Main, Show);
  langcheck::ExpectNoRussianInAnyLanguage(Windows(), World);
}
