#pragma once
// The start page: a panel over the workspace with the three ways to begin (new project, the
// new-slideshow wizard, open a project), links to the four newest recent projects and the
// option to show the page at start-up. The window hides its workspace while the page shows.

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TMainForm;

class TFrameStart : public QWidget {
  Q_OBJECT

 public:
  // Made hidden, over the window's workspace, with the stored option read (FormStart).
  explicit TFrameStart(TMainForm& Owner, QWidget* Parent);
  // Stores the option (FormStart) unless all settings were just reset.
  ~TFrameStart() override;

  void ShowFrame();
  void HideFrame();
  void UpdateRecentFiles();

  void ButtonNewClick();
  void ButtonTemplateClick();
  void ButtonOpenClick();
  void LabelProject1Click(QLabel* Sender);
  void LabelProject1MouseEnter(QLabel* Sender);
  void LabelProject1MouseLeave(QLabel* Sender);
  void ImageStartClick();
  void CheckBoxStartClick();

  QWidget* PanelClient = nullptr;
  QPushButton* ButtonNewProject = nullptr;
  QPushButton* ButtonWizard = nullptr;
  QPushButton* ButtonOpenProject = nullptr;
  QLabel* LabelProjects = nullptr;
  QLabel* LabelProject[4] = {nullptr, nullptr, nullptr, nullptr};
  QLabel* ImageProject[4] = {nullptr, nullptr, nullptr, nullptr};
  QLabel* ImageStart = nullptr;
  QCheckBox* CheckBoxStart = nullptr;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The menu entry whose position in the recent list link K opens: its menu item's Tag.
  int RecentIndexOfLink(int K) const;
  QAction* Action(const char* Name) const;
  void PlacePanel();

  TMainForm& FOwner;
};
