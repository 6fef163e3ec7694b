// Every window of the program, in each shipped language, shows no Russian text: each caption,
// hint, menu item, tab, label, button and fixed list item has a row in the language tables.
//
// A new window joins by adding a row to Windows() below (a name and how to make it, given the
// main window); its language sections come from LocalizeForm as in the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>

#include "app/AboutForm.h"
#include "app/ExceptionForm.h"
#include "app/FavoritesForm.h"
#include "app/FormEffectsTime.h"
#include "app/FormSaveTemplate.h"
#include "app/FormView.h"
#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/MessageForm.h"
#include "app/PlaybackServices.h"
#include "app/PreviewForm.h"
#include "app/UpdateForm.h"
#include "controls/ProgressForm.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/MainFormHarness.h"

namespace {

using TWindowRow = langcheck::TWindowRow<TMainForm>;

const std::vector<TWindowRow>& Windows() {
  static const std::vector<TWindowRow> Rows{
      {"start page", [](TMainForm& M) { return std::make_unique<TFrameStart>(M, nullptr); }},
      {"after-save box", [](TMainForm&) { return std::make_unique<TMessageForm>(); }},
      {"about box", [](TMainForm&) { return std::make_unique<TAboutForm>(); }},
      {"update window", [](TMainForm&) { return std::make_unique<TUpdateForm>(); }},
      {"error report", [](TMainForm&) { return std::make_unique<TExceptionForm>(); }},
      {"transition times", [](TMainForm&) { return std::make_unique<TFormEffectsTime>(); }},
      {"progress dialog", [](TMainForm&) { return std::make_unique<TProgressForm>(); }},
      {"show window", [](TMainForm& M) { return std::make_unique<TFormView>(M.PlaybackServices(), nullptr); }},
      {"preview window", [](TMainForm& M) { return std::make_unique<TPreviewForm>(M.PlaybackServices(), nullptr); }},
      {"save-as-template form", [](TMainForm&) { return std::make_unique<TFormSaveTemplate>(nullptr); }},
      {"favourite folders",
       [](TMainForm&) {
         return std::make_unique<TFavoritesForm>(nullptr, QStringList{QStringLiteral("a")},
                                                 QStringList{QStringLiteral("/")});
       }},
      {"one favourite", [](TMainForm&) { return std::make_unique<TEditForm>(nullptr); }},
  };
  return Rows;
}

}  // namespace

TEST(LanguageCoverage, MainWindowHasNoRussianTextInAnyShippedLanguage) {
  TProgramHarness H(TProgramOptions{},
                    [] { langcheck::ShipAllLanguages(testenv::TestDir() + QStringLiteral("/program")); });
  for (const langcheck::TShipped& L : langcheck::ShippedLanguages()) {
    SCOPED_TRACE(L.Title);
    auto* Item = H.Find<QAction>(QStringLiteral("LangItem%1").arg(L.Number));
    ASSERT_NE(Item, nullptr);
    Item->trigger();
    ASSERT_TRUE(LanguageFileName.endsWith(QString::fromLatin1(L.Title)));
    langcheck::ExpectNoRussian(H.Form.get());
  }
}

TEST(LanguageCoverage, EveryWindowHasNoRussianTextInAnyShippedLanguage) {
  TProgramHarness H(TProgramOptions{},
                    [] { langcheck::ShipAllLanguages(testenv::TestDir() + QStringLiteral("/program")); });
  langcheck::ExpectNoRussianInAnyLanguage(Windows(), *H.Form);
}
