/*
 * Answers the program's user-interface requests with Qt dialogs and desktop services. Message
 * boxes rest on one table of Windows button ids and Qt buttons, read in both directions, while
 * pure helpers choose the icon, the buttons and the answer for a closed box. File paths get
 * forward slashes from LocalPath first, except in OpenDocument, where UrlForTarget makes the URL.
 * Modal requests return once the user has answered, but the properties window stays open on its
 * own.
 */
#include "platform/widgets/WidgetUiService.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
struct TButtonPair {
  int Id;
  QMessageBox::StandardButton Button;
};
// Both lookups take the first match, so ids and buttons must each stay unique. An id missing here
// adds no button to a box, since NoButton is zero.
constexpr TButtonPair kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

// An open modal dialog is preferred as parent, so that a new box belongs to it and not to a window
// it blocks. With no active window the result is null and the box has no parent.
QWidget* OwnerWindow() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

// A file, or a URL that is not a local file: a missing local file cannot be opened.
bool Openable(const QUrl& url) { return url.isValid() && (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile())); }

// Qt works with forward slashes on every platform: "C:\Music\a.mp3" becomes "C:/Music/a.mp3".
QString LocalPath(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}
}  // namespace

QMessageBox::StandardButton StandardButtonForId(int id) {
  for (const TButtonPair& p : kButtons)
    if (p.Id == id) return p.Button;
  return QMessageBox::NoButton;
}

int IdForStandardButton(QMessageBox::StandardButton button) {
  for (const TButtonPair& p : kButtons)
    if (p.Button == button) return p.Id;
  return 0;
}

QMessageBox::StandardButtons StandardButtonsForFlags(int flags) {
  QMessageBox::StandardButtons buttons;
  for (int id : MessageBoxButtons(flags)) buttons |= StandardButtonForId(id);
  return buttons;
}

QMessageBox::Icon MessageBoxIconForFlags(int flags) {
  // The mask removes the button and default-button bits. The Windows names MB_ICONERROR,
  // MB_ICONWARNING and MB_ICONINFORMATION equal the hand, exclamation and asterisk values, so they
  // need no case of their own.
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int MessageBoxCloseResult(int flags) {
  const std::vector<int> buttons = MessageBoxButtons(flags);
  // {IDOK, IDCANCEL} gives IDCANCEL and {IDOK} gives IDOK; {IDYES, IDNO} has neither a Cancel nor
  // a single button and falls through to the default.
  for (int id : buttons)
    if (id == IDCANCEL) return IDCANCEL;
  if (buttons.size() == 1) return buttons.front();
  return MessageBoxDefaultButton(flags);
}

QList<QPair<QString, QString>> FilePropertiesRows(const QString& path) {
  const QFileInfo info(LocalPath(path));
  if (!info.exists()) return {};
  const QLocale locale;
  // A folder's own size depends on the file system and says nothing about its contents, so it
  // counts as 0.
  const qint64 size = info.isDir() ? 0 : info.size();
  // Not every file system records a birth time; the metadata change time stands in for it.
  const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
  // The name must stay first, because ShowFileProperties takes its window title from the first
  // row. In an English locale 1536 bytes read "1.50 KiB (1536 bytes)".
  return {
      {QApplication::translate("FileProperties", "Name"), info.fileName()},
      {QApplication::translate("FileProperties", "Folder"), info.absolutePath()},
      {QApplication::translate("FileProperties", "Size"),
       locale.formattedDataSize(size) + QStringLiteral(" (") + QString::number(size) + QLatin1Char(' ') +
           QApplication::translate("FileProperties", "bytes") + QLatin1Char(')')},
      {QApplication::translate("FileProperties", "Modified"),
       locale.toString(info.lastModified(), QLocale::LongFormat)},
      {QApplication::translate("FileProperties", "Created"), locale.toString(created, QLocale::LongFormat)},
  };
}

int TWidgetUiService::MessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box(MessageBoxIconForFlags(flags), caption, text, StandardButtonsForFlags(flags), OwnerWindow());
  // Messages are plain text with line breaks; a file name holding markup must show as written.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(StandardButtonForId(MessageBoxDefaultButton(flags)));
  const int closeId = MessageBoxCloseResult(flags);
  // Escape is tied to a button only where the choice is plain: Cancel, or the sole button. For
  // other sets it is left to Qt.
  if (closeId == IDCANCEL || MessageBoxButtons(flags).size() == 1) box.setEscapeButton(StandardButtonForId(closeId));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // 0 means no button was recorded or the table does not know it; the close result then takes its
  // place.
  const int id = clicked ? IdForStandardButton(box.standardButton(clicked)) : 0;
  return id ? id : closeId;
}

QString TWidgetUiService::ActiveWindowCaption() {
  if (QWidget* w = OwnerWindow()) return w->window()->windowTitle();
  return UiProductName();
}

QString TWidgetUiService::BrowseForFolder(const QString& caption) {
  const QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Cancelling gives an empty string.
  return QFileDialog::getExistingDirectory(OwnerWindow(), caption, start, QFileDialog::ShowDirsOnly);
}

bool TWidgetUiService::OpenDocument(const QString& target) {
  const QUrl url = UrlForTarget(target);
  // The check runs first, so the desktop is not asked to open a missing local file.
  return Openable(url) && QDesktopServices::openUrl(url);
}

bool TWidgetUiService::EditDocument(const QString& path) {
  // The desktop has no separate "edit" handler: the file's own program opens it.
  const QUrl url = QUrl::fromLocalFile(LocalPath(path));
  return Openable(url) && QDesktopServices::openUrl(url);
}

bool TWidgetUiService::ShowFileProperties(const QString& path) {
  const auto rows = FilePropertiesRows(path);
  if (rows.isEmpty()) return false;
  // This method returns while the dialog is still open, so the dialog lives on the heap and
  // deletes itself, with its children, when closed.
  auto* dialog = new QDialog(OwnerWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(rows.front().second);
  auto* layout = new QVBoxLayout(dialog);
  auto* form = new QFormLayout;
  for (const auto& row : rows) {
    auto* value = new QLabel(row.second);
    value->setTextFormat(Qt::PlainText);  // names are shown as they are, never as markup
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(row.first + QLatin1Char(':'), value);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // Close has the reject role, so the button box reports it through rejected.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
  layout->addWidget(buttons);
  dialog->show();  // like the desktop's own properties window, it does not block
  return true;
}

bool TWidgetUiService::RevealInFileManager(const QString& path) {
  const QFileInfo info(LocalPath(path));
  if (!info.exists()) return false;
  // QDesktopServices can open a folder but not select an entry in it: for "/a/b.mp3" it opens
  // "/a".
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool TWidgetUiService::MoveToTrash(const QString& path) { return QFile::moveToTrash(LocalPath(path)); }

bool TWidgetUiService::StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) {
  // Arguments travel as a list, so spaces in them need no quoting. True means only that the
  // program started; its exit code is not awaited.
  return QProcess::startDetached(LocalPath(program), args, LocalPath(workingFolder));
}

namespace {
void PrepareDialog(QFileDialog& Box, const TFileDialogSpec& Dialog) {
  const QStringList Filters = VclFilterToQt(Dialog.Filter);
  Box.setNameFilters(Filters);
  if (!Filters.isEmpty()) Box.selectNameFilter(Filters.first());
  Box.setDefaultSuffix(Dialog.DefaultExt);
  // An empty title leaves Qt's own in place.
  if (!Dialog.Title.isEmpty()) Box.setWindowTitle(Dialog.Title);
  Box.setObjectName(Dialog.Name);
}
}  // namespace

QStringList TWidgetUiService::OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) {
  QFileDialog Box(QApplication::activeWindow(), QString(), LocalPath(Folder));
  PrepareDialog(Box, Dialog);
  Box.setAcceptMode(QFileDialog::AcceptOpen);
  Box.setFileMode(Dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (Box.exec() != QDialog::Accepted) return {};
  return Box.selectedFiles();
}

QString TWidgetUiService::SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) {
  QFileDialog Box(QApplication::activeWindow(), QString(), LocalPath(Proposed));
  PrepareDialog(Box, Dialog);
  Box.setAcceptMode(QFileDialog::AcceptSave);
  Box.setFileMode(QFileDialog::AnyFile);
  // Qt asks before overwriting by default, so only the silent case needs an option.
  if (!Dialog.OverwritePrompt) Box.setOption(QFileDialog::DontConfirmOverwrite);
  if (Box.exec() != QDialog::Accepted || Box.selectedFiles().isEmpty()) return {};
  return WithDefaultExt(Box.selectedFiles().first(), Dialog.DefaultExt);
}

// Only a QDialog has a result to pass on; other widgets, null and objects that are not widgets
// give 0.
int TWidgetUiService::RunModal(QObject* Window) {
  if (auto* Dialog = qobject_cast<QDialog*>(Window)) return Dialog->exec();
  auto* Widget = qobject_cast<QWidget*>(Window);
  if (!Widget) return 0;
  // This loop stands in for exec() and sleeps between events. The widget is looked at after each
  // round, so it must outlive its own closing.
  QEventLoop Loop;
  // Modality takes effect when a widget is shown, so it is set before show().
  Widget->setAttribute(Qt::WA_ShowModal, true);
  Widget->show();
  while (Widget->isVisible()) Loop.processEvents(QEventLoop::WaitForMoreEvents);
  return 0;
}

// Color is both the preset and the result, and stays untouched on cancel. It is converted channel
// by channel because the Windows layout keeps red in the lowest byte, where QRgb has blue.
bool TWidgetUiService::PickColor(TColor& Color) {
  const QColor Chosen = QColorDialog::getColor(QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color)),
                                               QApplication::activeWindow());
  if (!Chosen.isValid()) return false;
  Color = RGB(uint8_t(Chosen.red()), uint8_t(Chosen.green()), uint8_t(Chosen.blue()));
  return true;
}

// Cancel empties Answer, but a confirmed empty field does so too, so only the return value tells
// them apart.
bool TWidgetUiService::AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) {
  bool ok = false;
  Answer = QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt, QLineEdit::Password, QString(), &ok);
  if (!ok) Answer.clear();
  return ok;
}

void InstallWidgetUiService() {
  // Being static, the service outlives this call, and the address handed on stays valid.
  static TWidgetUiService service;
  SetUiService(&service);
}
