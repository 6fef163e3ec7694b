#pragma once
// The main window as the editors see it, without widgets: it counts the refresh calls, keeps
// the members the editors read and lets a test set what the window would show.

#include <QString>
#include <QStringList>

#include <vector>

#include "app/api/IMainForm.h"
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
};
