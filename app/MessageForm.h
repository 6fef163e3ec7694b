#pragma once
// The box shown after a self-running show or screen saver was built: it offers to run the
// file just made or to show it in the file manager.

#include <QDialog>

class QLabel;
class QPushButton;

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* Owner = nullptr);

  // The file just built.
  QString ExeName;

  void ButtonOpenFileClick();
  void ButtonOpenFolderClick();

  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QPushButton* ButtonOpenFolder = nullptr;
};
