#pragma once
// The real user-interface service on Qt widgets: message boxes with the Windows flag values
// mapped onto QMessageBox, the folder picker, the desktop's handlers for opening documents and
// web addresses, a small properties window, and detached programs with argument lists.

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

#include "platform/ui/UiService.h"

// The flag mapping, kept pure so it can be checked without showing a box.
QMessageBox::StandardButton StandardButtonForId(int id);      // NoButton for an unknown id
int IdForStandardButton(QMessageBox::StandardButton button);  // 0 for a button we never show
QMessageBox::StandardButtons StandardButtonsForFlags(int flags);
QMessageBox::Icon MessageBoxIconForFlags(int flags);
// The answer when the box is closed without a button: Cancel when shown, else the only
// button, else the default button.
int MessageBoxCloseResult(int flags);

// The rows of the properties window: name, folder, size, modified, created. Empty when the
// file does not exist.
QList<QPair<QString, QString>> FilePropertiesRows(const QString& path);

class TWidgetUiService : public IUiService {
 public:
  int MessageBox(const QString& text, const QString& caption, int flags) override;
  QString ActiveWindowCaption() override;
  QString BrowseForFolder(const QString& caption) override;
  bool OpenDocument(const QString& target) override;
  bool EditDocument(const QString& path) override;
  bool ShowFileProperties(const QString& path) override;
  bool RevealInFileManager(const QString& path) override;
  bool MoveToTrash(const QString& path) override;
  bool StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) override;
  QStringList OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) override;
  QString SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) override;
  // A QDialog runs with exec(); any other widget is shown window-modal until it closes.
  int RunModal(QObject* Window) override;
  bool PickColor(TColor& Color) override;
  bool AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) override;
};

// Installs one process-wide TWidgetUiService (the application calls this at start-up).
void InstallWidgetUiService();
