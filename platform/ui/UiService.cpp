/*
 * Keeps the program's current UI service and works out message-box buttons and shell targets.
 * UiService() answers with the installed service or, without one, a headless one that cancels or
 * refuses requests. TUiServiceScope swaps the service for its lifetime and remembers the raw
 * pointer, so it can also restore the state with nothing installed.
 */
#include "platform/ui/UiService.h"

#include <QRegularExpression>

#include <atomic>

std::vector<int> MessageBoxButtons(int flags) {
  // Icon and default-button bits are masked off: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 &
  // 0x0F is 4, MB_YESNO.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxDefaultButton(int flags) {
  const std::vector<int> buttons = MessageBoxButtons(flags);
  // MB_DEFBUTTON2 is 0x0100, so the shift gives index 1: with MB_YESNO that is IDNO.
  const size_t index = size_t((flags & MB_DEFMASK) >> 8);
  // As on Windows, a default button beyond the last one falls back to the first.
  return index < buttons.size() ? buttons[index] : buttons.front();
}

QUrl UrlForTarget(const QString& target) {
  // A scheme of two or more letters: one letter followed by ":" is a Windows drive.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  if (scheme.match(target).hasMatch()) return QUrl(target, QUrl::TolerantMode);
  // "C:\docs\a.txt" has a one-letter prefix and lands here, becoming "C:/docs/a.txt" before it is
  // made a file URL.
  QString path = target;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QUrl::fromLocalFile(path);
}

namespace {
QString& ProductNameStore() {
  static QString name;  // a function's own static: set during other files' static start-up
  return name;
}
}  // namespace

void SetUiProductName(const QString& name) { ProductNameStore() = name; }
const QString& UiProductName() { return ProductNameStore(); }

// Headless default --------------------------------------------------------------------------

int THeadlessUiService::MessageBox(const QString&, const QString&, int flags) { return MessageBoxDefaultButton(flags); }
QString THeadlessUiService::ActiveWindowCaption() { return UiProductName(); }
QString THeadlessUiService::BrowseForFolder(const QString&) { return {}; }
bool THeadlessUiService::OpenDocument(const QString&) { return false; }
bool THeadlessUiService::EditDocument(const QString&) { return false; }
bool THeadlessUiService::ShowFileProperties(const QString&) { return false; }
bool THeadlessUiService::RevealInFileManager(const QString&) { return false; }
bool THeadlessUiService::MoveToTrash(const QString&) { return false; }
bool THeadlessUiService::StartProgram(const QString&, const QStringList&, const QString&) { return false; }
QStringList THeadlessUiService::OpenFiles(const TFileDialogSpec&, const QString&) { return {}; }
QString THeadlessUiService::SaveFile(const TFileDialogSpec&, const QString&) { return {}; }
int THeadlessUiService::RunModal(QObject*) { return 0; }
bool THeadlessUiService::AskPassword(const QString&, const QString&, QString& Answer) {
  // Clears what the caller had in Answer, so old text is not taken for a password.
  Answer.clear();
  return false;
}

// Installation ---------------------------------------------------------------------------------

namespace {
THeadlessUiService& Headless() {
  static THeadlessUiService service;
  return service;
}
std::atomic<IUiService*> gService{nullptr};
}  // namespace

IUiService& UiService() {
  // One load into a local, so a service removed meanwhile cannot turn the tested pointer into
  // null; acquire pairs with the release in SetUiService, so another thread sees the service fully
  // built.
  IUiService* s = gService.load(std::memory_order_acquire);
  return s ? *s : Headless();
}

void SetUiService(IUiService* service) { gService.store(service, std::memory_order_release); }

TUiServiceScope::TUiServiceScope(IUiService* service) : FPrevious(gService.load(std::memory_order_acquire)) {
  SetUiService(service);
}
// Nested scopes must end in reverse order, or an inner scope's service would come back after its
// time.
TUiServiceScope::~TUiServiceScope() { SetUiService(FPrevious); }

bool IUiService::PickColor(TColor&) { return false; }
