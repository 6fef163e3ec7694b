#pragma once
// What the editors and wizards see of the main window: its refresh routines and the few
// members they read, through interfaces without widgets. The main window implements it; tests
// use tests/support/FakeMainForm.h.

#include <QString>
#include <QStringList>

#include "platform/ui/FileDialogs.h"

class IStoryboard;
class IThumbGrid;
class TTemplatesManager;

// What the preview panel shows (its Tag).
enum TPreviewCode { pcNothing = 0, pcBrowserPicture = 1, pcSlide = 2, pcTransition = 3, pcTemplate = 4, pcTheme = 5 };

// The title-slide tab's place among the window's pages (ActivePage).
inline constexpr int kPageTemplates = 2;

class IMainForm {
 public:
  virtual ~IMainForm() = default;

  // Refresh routines.
  virtual void UpdateNavigationButtons() = 0;
  virtual void UpdateDurationProject(bool UpdateDelayEdit) = 0;
  virtual void UpdateApplicationTitle() = 0;
  virtual void UpdateStatusBarTexts() = 0;
  virtual void UpdateScreenProportions() = 0;
  virtual void UpdateFontBottomText() = 0;
  virtual void SelectSlide(int Index, bool ChangeTag, bool SelectEffect) = 0;
  virtual void SelectEffect(bool GoToSheet) = 0;

  // The title-slide tab: shows the templates of gallery button Index (1 static, 2 animated,
  // 3 the user's own) and the preview of the template at Index of BrowserTemplates.
  virtual void PageTemplatesShow(int Index) = 0;
  virtual void BrowserTemplatesImageSelect(int Index) = 0;

  // Members read outside the window.
  virtual IStoryboard& TimeLine() = 0;
  virtual IThumbGrid& BrowserTemplates() = 0;
  virtual const TFileDialogSpec& OpenImageDialog() const = 0;
  virtual const TFileDialogSpec& OpenMusicDialog() const = 0;
  // The face-zoom strength chosen in the window: 20, 50 or 100, 0 before any choice.
  virtual int SmallZoom() const = 0;
  // The strings face zoom records and looks up during the run.
  virtual QStringList& BlackFaceList() = 0;
  // The preview code (PanelOpenGL's Tag).
  virtual int PreviewCode() const = 0;
  // Which page of PageControl1 is shown (0 photos .. 4 outputs), and showing one.
  virtual int ActivePage() const = 0;
  virtual void SetActivePage(int Index) = 0;
  // Which of ButtonSavers1 .. 3 is down (1 .. 3).
  virtual int ActiveSaversButton() const = 0;

  // The slide editor's needs: the title-slide catalogue, the number of transitions in
  // TransitionList1 (the last two are "none" and the mask transition), and the advice on
  // short slide times with animated effects: 6 (IDYES) to set 5 s, anything else to leave it.
  virtual TTemplatesManager& TemplatesManager() = 0;
  virtual int TransitionCount() const = 0;
  virtual int AskEffectsSlideTime() = 0;
};
