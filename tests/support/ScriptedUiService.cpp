/*
 * Answers user-interface requests from queues a test fills beforehand, so no dialog opens. A
 * request with a queue takes the front answer, or falls back to a default or a cancel when the
 * queue is empty, and then appends a record to Calls. Answers must therefore be queued in the
 * order the code under test will ask. The shell requests have no queue and share the single
 * ShellResult.
 */
#include "tests/support/ScriptedUiService.h"

#include <QFile>
#include <QObject>

// Scripted test double --------------------------------------------------------------------------

std::vector<TUiCall> TScriptedUiService::CallsOf(TUiCallKind kind) const {
  // The result is a copy in call order; calls made later do not appear in it.
  std::vector<TUiCall> out;
  for (const TUiCall& c : Calls)
    if (c.Kind == kind) out.push_back(c);
  return out;
}

int TScriptedUiService::MessageBox(const QString& text, const QString& caption, int flags) {
  // With nothing queued, the box is answered by the default button its flags select. A queued
  // answer is not checked against the buttons on offer.
  int answer = MessageBoxDefaultButton(flags);
  if (!MessageAnswers.empty()) {
    answer = MessageAnswers.front();
    MessageAnswers.pop_front();
  }
  TUiCall c;
  c.Kind = TUiCallKind::MessageBox;
  c.Text = text;
  c.Caption = caption;
  c.Flags = flags;
  c.Result = answer;
  Calls.push_back(std::move(c));
  return answer;
}

QString TScriptedUiService::ActiveWindowCaption() {
  // Recording is optional here, and the caption is returned either way.
  if (RecordCaptionQueries) {
    TUiCall c;
    c.Kind = TUiCallKind::ActiveWindowCaption;
    c.Text = ActiveCaption;
    Calls.push_back(std::move(c));
  }
  return ActiveCaption;
}

QString TScriptedUiService::BrowseForFolder(const QString& caption) {
  // An empty string means cancelled and is recorded with Result 0. Queuing an empty string cancels
  // one particular request in a series.
  QString answer;
  if (!FolderAnswers.empty()) {
    answer = FolderAnswers.front();
    FolderAnswers.pop_front();
  }
  TUiCall c;
  c.Kind = TUiCallKind::BrowseForFolder;
  c.Text = caption;
  c.Folder = answer;
  c.Result = answer.isEmpty() ? 0 : 1;
  Calls.push_back(std::move(c));
  return answer;
}

// Records the request and answers ShellResult without opening anything.
bool TScriptedUiService::Shell(TUiCallKind kind, const QString& text) {
  TUiCall c;
  c.Kind = kind;
  c.Text = text;
  c.Result = ShellResult ? 1 : 0;
  Calls.push_back(std::move(c));
  return ShellResult;
}

bool TScriptedUiService::OpenDocument(const QString& target) { return Shell(TUiCallKind::OpenDocument, target); }
bool TScriptedUiService::EditDocument(const QString& path) { return Shell(TUiCallKind::EditDocument, path); }
bool TScriptedUiService::ShowFileProperties(const QString& path) {
  return Shell(TUiCallKind::ShowFileProperties, path);
}
bool TScriptedUiService::RevealInFileManager(const QString& path) {
  return Shell(TUiCallKind::RevealInFileManager, path);
}

bool TScriptedUiService::MoveToTrash(const QString& path) {
  // Unlike the other shell requests, this one touches the disk: when ShellResult is true the file
  // really goes to the trash. With ShellResult false the && stops before the move.
  const bool Moved = Shell(TUiCallKind::MoveToTrash, path) && QFile::moveToTrash(path);
  // Shell has just pushed its record, so the last one is ours. If ShellResult is true but the move
  // fails, its Result changes from 1 to 0 to match the return value.
  if (!Calls.empty()) Calls.back().Result = Moved ? 1 : 0;
  return Moved;
}

bool TScriptedUiService::StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) {
  TUiCall c;
  c.Kind = TUiCallKind::StartProgram;
  c.Text = program;
  c.Args = args;
  c.Folder = workingFolder;
  c.Result = ShellResult ? 1 : 0;
  Calls.push_back(std::move(c));
  return ShellResult;
}

QStringList TScriptedUiService::OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) {
  QStringList answer;
  if (!OpenAnswers.empty()) {
    answer = OpenAnswers.front();
    OpenAnswers.pop_front();
  }
  // A single-select dialog gets only the first name: a queued {a, b} becomes {a}, and b is lost
  // because the whole entry was already taken.
  if (!Dialog.MultiSelect && answer.size() > 1) answer = answer.mid(0, 1);
  TUiCall c;
  c.Kind = TUiCallKind::OpenFiles;
  c.Text = Dialog.Name;
  c.Caption = Dialog.Filter;
  c.Folder = Folder;
  c.Args = answer;
  c.Result = answer.isEmpty() ? 0 : 1;
  Calls.push_back(std::move(c));
  return answer;
}

QString TScriptedUiService::SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) {
  QString answer;
  if (!SaveAnswers.empty()) {
    // Extended before recording, so Args holds the same name the caller receives.
    answer = WithDefaultExt(SaveAnswers.front(), Dialog.DefaultExt);
    SaveAnswers.pop_front();
  }
  TUiCall c;
  c.Kind = TUiCallKind::SaveFile;
  c.Text = Dialog.Name;
  c.Caption = Dialog.Filter;
  c.Folder = Proposed;
  if (!answer.isEmpty()) c.Args = QStringList{answer};
  c.Result = answer.isEmpty() ? 0 : 1;
  Calls.push_back(std::move(c));
  return answer;
}

int TScriptedUiService::RunModal(QObject* Window) {
  int result = 0;
  if (!ModalHandlers.empty()) {
    // Taken off the queue before it runs, so a modal window opened inside the handler gets the
    // next handler and not this one again.
    auto handler = std::move(ModalHandlers.front());
    ModalHandlers.pop_front();
    if (handler) result = handler(Window);
  }
  // Recorded after the handler, so calls made inside it come earlier in Calls. Window must still
  // exist here, as its name is read now.
  TUiCall c;
  c.Kind = TUiCallKind::RunModal;
  c.Text = Window ? Window->objectName() : QString();
  c.Result = result;
  Calls.push_back(std::move(c));
  return result;
}

bool TScriptedUiService::PickColor(TColor& Color) {
  TUiCall c;
  c.Kind = TUiCallKind::PickColor;
  // Keeps the colour passed in, before an answer overwrites it. Without an answer Color stays
  // unchanged.
  c.Flags = int(Color.Value);
  const bool chosen = !ColorAnswers.empty();
  if (chosen) {
    Color = ColorAnswers.front();
    ColorAnswers.pop_front();
  }
  c.Result = chosen ? 1 : 0;
  Calls.push_back(std::move(c));
  return chosen;
}

bool TScriptedUiService::AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) {
  // Decided by the queue and not by the text, so a queued empty password counts as answered. The
  // password itself is not recorded.
  const bool answered = !PasswordAnswers.empty();
  Answer = answered ? PasswordAnswers.front() : QString();
  if (answered) PasswordAnswers.pop_front();
  TUiCall c;
  c.Kind = TUiCallKind::AskPassword;
  c.Text = Prompt;
  c.Caption = Caption;
  c.Result = answered ? 1 : 0;
  Calls.push_back(std::move(c));
  return answered;
}
