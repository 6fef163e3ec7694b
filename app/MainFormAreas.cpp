// The start and end of the window reach the other areas through Seams; this binds each to the
// area's own routine once the window is built. Tests replace single seams after construction.

#include "app/ExceptionForm.h"
#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "app/RecentProjects.h"
#include "app/UpdateForm.h"

void TMainForm::BindAreaSeams() {
  Seams.OpenProject = [this](const QString& FileName) { return OpenProject(FileName); };
  Seams.SaveProject = [this](bool SaveAs) { return SaveProject(SaveAs); };
  // The start page is made with the project commands; the start only asks for it.
  Seams.CreateStartPage = [this]() -> QObject* { return FFrameStart; };
  Seams.ShowFrame = [this] {
    if (FFrameStart) FFrameStart->ShowFrame();
  };
  Seams.HideFrame = [this] {
    if (FFrameStart) FFrameStart->HideFrame();
  };
  Seams.UpdateRecentFiles = [this] {
    if (FFrameStart) FFrameStart->UpdateRecentFiles();
  };
  Seams.FreeStartPage = [this] {
    delete FFrameStart;
    FFrameStart = nullptr;
  };
  Seams.LoadRecentProjects = [] { LoadRecentProjects(); };
  Seams.UpdateRecentProjectsMenu = [this] { UpdateRecentProjectsMenu(); };
  Seams.SaveRecentProjects = [] { SaveRecentProjects(); };
  Seams.LoadTransitionGalleries = [this] { LoadTransitionGalleries(true, false, false); };
  Seams.SlideShowStop = [this](bool SelectStartFrame) { SlideShowStop(SelectStartFrame); };
  // The update window shows itself for a newer version; the start stores the date.
  Seams.StartUpdateCheck = [this](std::function<void(TUpdateCheckResult)> Done) {
    StartAutomaticUpdateCheck(this, [Done](int Tag) { Done(TUpdateCheckResult(Tag)); });
  };
  Seams.ShowUpdateWindow = {};
  Seams.ShowErrorReport = [this](const TUncaughtException& E) { ShowExceptionReport(E.Exception, FShow, this); };
  Seams.ShellTreeView1Change = [this] { ShellTreeView1Change(); };
  Seams.UpdateFavoritesFolders = [this] { UpdateFavoritesFolders(); };
  Seams.ThemesBoxChange = [this] { ThemesBoxChange(); };
  // The browser draws its picture into the preview window while that window is open.
  PreviewWindowImage = [this]() -> TImgView32* { return FPreviewForm ? FPreviewForm->Image32() : nullptr; };
}
