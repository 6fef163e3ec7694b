#pragma once
// Every user-interface side effect of the program (message boxes, the folder picker, opening
// documents and web addresses, starting programs) goes through one injectable service. The
// widget half installs the real one; without it a headless default answers, and tests install
// a scripted one (tests/support/ScriptedUiService.h) to script the answers and read back
// exactly what was asked.
//
// Message-box flags and results use the Windows values, because callers combine and compare
// them as numbers (MB_YESNO | MB_ICONQUESTION, result == IDYES).

#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/core/Types.h"
#include "platform/ui/FileDialogs.h"

#include <vector>

class QObject;

// Buttons (low 4 bits).
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_OKCANCEL = 0x0001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr int MB_YESNOCANCEL = 0x0003;
inline constexpr int MB_YESNO = 0x0004;
inline constexpr int MB_RETRYCANCEL = 0x0005;
inline constexpr int MB_TYPEMASK = 0x000F;
// Icons.
inline constexpr int MB_ICONHAND = 0x0010;
inline constexpr int MB_ICONERROR = MB_ICONHAND;
inline constexpr int MB_ICONSTOP = MB_ICONHAND;
inline constexpr int MB_ICONQUESTION = 0x0020;
inline constexpr int MB_ICONEXCLAMATION = 0x0030;
inline constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int MB_ICONASTERISK = 0x0040;
inline constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int MB_ICONMASK = 0x00F0;
// Default button.
inline constexpr int MB_DEFBUTTON1 = 0x0000;
inline constexpr int MB_DEFBUTTON2 = 0x0100;
inline constexpr int MB_DEFBUTTON3 = 0x0200;
inline constexpr int MB_DEFMASK = 0x0F00;
// Modality bits are accepted and ignored: every box is modal to the active window.
inline constexpr int MB_APPLMODAL = 0x0000;
inline constexpr int MB_SYSTEMMODAL = 0x1000;
inline constexpr int MB_TASKMODAL = 0x2000;

// Results: the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The caption used when no window is active (before the main window exists): the product
// name. The layers above supply it (the interface texts keep it current); empty until then.
void SetUiProductName(const QString& name);
const QString& UiProductName();

// The buttons a flag combination shows, as result ids in their order on screen
// (MB_YESNOCANCEL gives IDYES, IDNO, IDCANCEL). An unknown button code shows OK alone.
std::vector<int> MessageBoxButtons(int flags);
// The button that has the focus: MB_DEFBUTTONn picks the n-th, the first when there is none.
int MessageBoxDefaultButton(int flags);

// What a shell target means: a web address or other URL with a scheme ("https://...",
// "mailto:..."), else a local file (Windows separators accepted).
QUrl UrlForTarget(const QString& target);

class IUiService {
 public:
  virtual ~IUiService() = default;

  // A modal message box owned by the active window; returns the IDxxx of the button pressed.
  virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
  // The caption of the active window; UiProductName() when none is active.
  virtual QString ActiveWindowCaption() = 0;
  // The folder picker; the chosen folder, or empty when cancelled.
  virtual QString BrowseForFolder(const QString& caption) = 0;
  // The shell verb "open" on a file or a URL; false when it could not be handed over.
  virtual bool OpenDocument(const QString& target) = 0;
  // The shell verb "edit" on a file.
  virtual bool EditDocument(const QString& path) = 0;
  // The file's properties (name, folder, size, dates).
  virtual bool ShowFileProperties(const QString& path) = 0;
  // Shows the file in the file manager (its containing folder).
  virtual bool RevealInFileManager(const QString& path) = 0;
  // Moves a file or a folder to the desktop's trash (never unlinks); false when it stays.
  virtual bool MoveToTrash(const QString& path) = 0;
  // Starts a program detached, with an argument list (never through a shell).
  virtual bool StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) = 0;
  // The open dialog; the chosen files in the dialog's order (one at most without MultiSelect),
  // empty when cancelled.
  virtual QStringList OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) = 0;
  // The save dialog proposing Proposed; the chosen file with the default extension added, or
  // empty when cancelled (an existing file asks first with OverwritePrompt).
  virtual QString SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) = 0;
  // Runs a window modally and answers its modal result (0 when it cannot be shown).
  virtual int RunModal(QObject* Window) = 0;
  // The colour dialog (fully open) preset with Color: true with the choice in Color, false
  // (Color unchanged) when cancelled. Services without a dialog cancel.
  virtual bool PickColor(TColor& Color);
  // A modal prompt for a password, typed hidden; false when cancelled (Answer is then empty).
  virtual bool AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) = 0;
};

// The headless default: message boxes answer their default button, the caption is the product
// name, the folder picker is cancelled and every shell request fails. Nothing is recorded.
class THeadlessUiService : public IUiService {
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
  // Dialogs are cancelled, windows are not shown (result 0).
  QStringList OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) override;
  QString SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) override;
  int RunModal(QObject* Window) override;
  // Cancelled.
  bool AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) override;
};

// The service in use (never null). SetUiService(nullptr) goes back to the headless default.
// The caller keeps ownership of the service it installs.
IUiService& UiService();
void SetUiService(IUiService* service);

// Installs a service for the lifetime of this object and puts the previous one back.
class TUiServiceScope {
 public:
  explicit TUiServiceScope(IUiService* service);
  ~TUiServiceScope();
  TUiServiceScope(const TUiServiceScope&) = delete;
  TUiServiceScope& operator=(const TUiServiceScope&) = delete;

 private:
  IUiService* FPrevious;
};
