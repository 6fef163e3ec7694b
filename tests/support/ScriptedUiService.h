#pragma once
// The user-interface service of tests: answers scripted in advance, every request recorded.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/UiService.h"

enum class TUiCallKind {
  MessageBox,
  ActiveWindowCaption,
  BrowseForFolder,
  OpenDocument,
  EditDocument,
  ShowFileProperties,
  RevealInFileManager,
  StartProgram,
  OpenFiles,
  SaveFile,
  RunModal,
  PickColor,
  AskPassword,
  MoveToTrash,
};

// One request made of the service, with its exact arguments.
struct TUiCall {
  TUiCallKind Kind = TUiCallKind::MessageBox;
  QString Text;      // message text, folder-picker caption, document, or program
  QString Caption;   // message-box caption
  int Flags = 0;     // message-box flags
  QStringList Args;  // program arguments
  QString Folder;    // program working folder
  int Result = 0;    // what was answered (button id; 1/0 for the others)
};

// The test double: answers from queues and records every call. Message boxes take the next
// queued answer, or their default button when the queue is empty; the folder picker takes the
// next queued folder, or cancels. Shell requests answer ShellResult. ActiveWindowCaption is
// recorded only when RecordCaptionQueries is set, so Calls reads as what the user saw.
class TScriptedUiService : public IUiService {
 public:
  std::deque<int> MessageAnswers;
  std::deque<QString> FolderAnswers;
  bool ShellResult = true;
  QString ActiveCaption = UiProductName();
  bool RecordCaptionQueries = false;
  std::vector<TUiCall> Calls;
  // File dialogs take the next queued answer, or are cancelled. A modal window is handed to the
  // next queued handler (which may work the window and answers its result), or answers 0.
  std::deque<QStringList> OpenAnswers;
  std::deque<QString> SaveAnswers;
  std::deque<std::function<int(QObject*)>> ModalHandlers;
  void QueueOpen(const QStringList& files) { OpenAnswers.push_back(files); }
  void QueueSave(const QString& file) { SaveAnswers.push_back(file); }
  void QueueModal(std::function<int(QObject*)> handler) { ModalHandlers.push_back(std::move(handler)); }
  // The colour dialog takes the next queued colour, or is cancelled.
  std::deque<TColor> ColorAnswers;
  void QueueColor(TColor c) { ColorAnswers.push_back(c); }
  // Password prompts take the next queued answer, or are cancelled.
  std::deque<QString> PasswordAnswers;
  void QueuePassword(const QString& answer) { PasswordAnswers.push_back(answer); }

  void QueueAnswer(int id) { MessageAnswers.push_back(id); }
  void QueueFolder(const QString& folder) { FolderAnswers.push_back(folder); }

  // The recorded calls of one kind, in order.
  std::vector<TUiCall> CallsOf(TUiCallKind kind) const;
  // The message boxes shown, in order.
  std::vector<TUiCall> Messages() const { return CallsOf(TUiCallKind::MessageBox); }
  // The last call recorded; a default TUiCall when none was.
  TUiCall LastCall() const { return Calls.empty() ? TUiCall{} : Calls.back(); }
  void Clear() { Calls.clear(); }

  int MessageBox(const QString& text, const QString& caption, int flags) override;
  QString ActiveWindowCaption() override;
  QString BrowseForFolder(const QString& caption) override;
  bool OpenDocument(const QString& target) override;
  bool EditDocument(const QString& path) override;
  bool ShowFileProperties(const QString& path) override;
  bool RevealInFileManager(const QString& path) override;
  // Recorded; with ShellResult set the path really goes to the trash of the test's own data
  // folder, so a caller can see it gone.
  bool MoveToTrash(const QString& path) override;
  bool StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) override;
  // Recorded with the dialog's Name in Text, the folder or proposal in Folder, the answer in Args
  // and the dialog's Filter in Caption.
  QStringList OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) override;
  QString SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) override;
  // Recorded with the window's objectName in Text.
  int RunModal(QObject* Window) override;
  // Recorded with the preset colour's value in Flags and 1/0 in Result.
  bool PickColor(TColor& Color) override;
  // Recorded with the prompt in Text, the caption in Caption.
  bool AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) override;

 private:
  bool Shell(TUiCallKind kind, const QString& text);
};
