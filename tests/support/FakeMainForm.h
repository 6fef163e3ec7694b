#pragma once
// The main window as the editors see it, without widgets: it counts the refresh calls, keeps
// the members the editors read and lets a test set what the window would show.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "app/api/EffectsTimeAnswer.h"
#include "app/api/IMainForm.h"
#include "foundation/AppData.h"
#include "show/Templates.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/FakeThumbGrid.h"

class TFakeMainForm : public IMainForm {
 public:
  // Every refresh routine called, by name, in order ("SelectSlide(3,1,0)" with its arguments).
  std::vector<QString> Calls;
  TFakeStoryboard Storyboard;
  TFakeThumbGrid Templates;
  TFileDialogSpec ImageDialog{
      QStringLiteral("OpenImageDialog"), QStringLiteral("Pictures|*.jpg;*.png"), QString(), true, false, QString()};
  TFileDialogSpec MusicDialog{
      QStringLiteral("OpenMusicDialog"), QStringLiteral("Music|*.mp3;*.wav"), QString(), true, false, QString()};
  int Zoom = 0;
  QStringList Faces;
  int Code = 0;
  int Page = 0;
  int Savers = 1;

  int CountOf(const QString& Name) const {
    int n = 0;
    for (const QString& c : Calls)
      if (c == Name || c.startsWith(Name + QLatin1Char('('))) ++n;
    return n;
  }

  void UpdateNavigationButtons() override { Calls.push_back(QStringLiteral("UpdateNavigationButtons")); }
  void UpdateDurationProject(bool UpdateDelayEdit) override {
    Calls.push_back(QStringLiteral("UpdateDurationProject(%1)").arg(int(UpdateDelayEdit)));
  }
  void UpdateApplicationTitle() override { Calls.push_back(QStringLiteral("UpdateApplicationTitle")); }
  void UpdateStatusBarTexts() override { Calls.push_back(QStringLiteral("UpdateStatusBarTexts")); }
  void UpdateScreenProportions() override { Calls.push_back(QStringLiteral("UpdateScreenProportions")); }
  void UpdateFontBottomText() override { Calls.push_back(QStringLiteral("UpdateFontBottomText")); }
  void SelectSlide(int Index, bool ChangeTag, bool SelectEffect) override {
    Calls.push_back(QStringLiteral("SelectSlide(%1,%2,%3)").arg(Index).arg(int(ChangeTag)).arg(int(SelectEffect)));
  }
  void SelectEffect(bool GoToSheet) override {
    Calls.push_back(QStringLiteral("SelectEffect(%1)").arg(int(GoToSheet)));
  }
  void PageTemplatesShow(int Index) override {
    Savers = Index;
    Calls.push_back(QStringLiteral("PageTemplatesShow(%1)").arg(Index));
  }
  void BrowserTemplatesImageSelect(int Index) override {
    Calls.push_back(QStringLiteral("BrowserTemplatesImageSelect(%1)").arg(Index));
  }
  IStoryboard& TimeLine() override { return Storyboard; }
  IThumbGrid& BrowserTemplates() override { return Templates; }
  const TFileDialogSpec& OpenImageDialog() const override { return ImageDialog; }
  const TFileDialogSpec& OpenMusicDialog() const override { return MusicDialog; }
  int SmallZoom() const override { return Zoom; }
  QStringList& BlackFaceList() override { return Faces; }
  int PreviewCode() const override { return Code; }
  int ActivePage() const override { return Page; }
  void SetActivePage(int Index) override { Page = Index; }
  int ActiveSaversButton() const override { return Savers; }

  // The catalogue over the test's per-user folder, made at first use (after the test has set
  // up its program folder).
  std::unique_ptr<TAppDataManager> AppData;
  std::unique_ptr<TTemplatesManager> Manager;
  int Transitions = 47;
  // What the advice answers when nothing is remembered (recorded as "AskEffectsSlideTime").
  int EffectsTimeAnswer = 7;
  TTemplatesManager& TemplatesManager() override {
    if (!Manager) {
      AppData = std::make_unique<TAppDataManager>(QStringLiteral("Varnett"));
      Manager = std::make_unique<TTemplatesManager>(AppData.get());
      Manager->LoadTemplates();
    }
    return *Manager;
  }
  int TransitionCount() const override { return Transitions; }
  int AskEffectsSlideTime() override {
    if (const int Remembered = RememberedEffectsTimeAnswer(); Remembered != 0) return Remembered;
    Calls.push_back(QStringLiteral("AskEffectsSlideTime"));
    return EffectsTimeAnswer;
  }
};
