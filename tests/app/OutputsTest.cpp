/*
 * Runs the program's outputs from menu command to result: building self-running shows, starting
 * the video converter, opening help and site pages, checking for updates, asking about effect
 * times and reporting exceptions. A scripted UI service stands in for dialogs, message boxes and
 * program starts: a test queues the answers, triggers a command or calls a form's method, then
 * reads back the recorded calls. The update tests talk to a small HTTP server on the local machine
 * and spin the event loop until a result arrives. The slide show, the recent list, the loaded
 * texts and the stored settings are shared by the whole process, so tests set them up first and
 * often put them back afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <set>

#include "app/AboutForm.h"
#include "app/ExceptionForm.h"
#include "app/FormEffectsTime.h"
#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "app/UpdateForm.h"
#include "app/api/EffectsTime.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/Spin.h"
#include "tests/support/StoredSettings.h"
#include "tests/support/TestEnv.h"

namespace {

// Slides need a picture file that exists, so each name gives one more cyan picture under media/
// and hands back the path used for the slide.
QString Photo(const QString& Name) { return fixtures::WritePicture(QStringLiteral("media/") + Name, Qt::cyan); }

// Builds the bytes by hand, low byte first, so the result does not depend on the machine's byte
// order: "2" (U+0032) becomes 32 00 and "Ж" (U+0416) becomes 16 04. With Bom the mark FF FE goes
// in front.
QByteArray Utf16(const QString& Text, bool Bom = true) {
  QByteArray B;
  if (Bom) B.append("\xFF\xFE", 2);
  for (QChar C : Text) {
    B.append(char(C.unicode() & 0xff));
    B.append(char(C.unicode() >> 8));
  }
  return B;
}

// Saving a project can add to the recent list, which outlives a single test. Clearing it on both
// sides keeps entries from leaking in from earlier tests or out to later ones.
struct Outputs : ::testing::Test {
  void SetUp() override { RecentProjects().clear(); }
  void TearDown() override { RecentProjects().clear(); }
};

// The stub file is looked at before the user is asked for a name. A missing and an empty stub end
// the same way: one error box naming the file, no save dialog and no output.
TEST_F(Outputs, SelfRunningShowNeedsItsStubBeforeAnyDialog) {
  struct TCase {
    const char* Name;
    bool ScreenSaver;
    const char* Stub;  // null: missing
    bool Built;
  };
  const TCase Cases[] = {{"show, stub missing", false, nullptr, false},
                         {"screen saver, stub empty", true, "", false},
                         {"show", false, "SHOW-STUB", true},
                         {"screen saver", true, "SAVER-STUB", true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMainFormHarness H;
    testenv::WriteFile(QStringLiteral("program/slideloader"), "LOADER");
    const QString StubName = C.ScreenSaver ? QStringLiteral("Blank2.dat") : QStringLiteral("Blank1.dat");
    // Removed first so that the "missing" case does not depend on what an earlier case or test
    // left in the program folder.
    QFile::remove(testenv::TestDir() + QStringLiteral("/program/") + StubName);
    if (C.Stub) testenv::WriteFile(QStringLiteral("program/") + StubName, C.Stub);
    SlideShow().AddSlideImage(Photo(QStringLiteral("a.png")));
    // The space and the quotes show that the name is used whole, not passed through something that
    // would split it.
    const QString Target = testenv::TestDir() + QStringLiteral("/out/my \"show\"");
    QDir().mkpath(testenv::TestDir() + QStringLiteral("/out"));
    // Queued for the failing cases too, where it has to stay unused: the checks below want no save
    // dialog and no file at this path.
    H.Ui.QueueSave(Target);
    // The slide went straight into the show and not through the form, so the form has to refresh
    // its state before the menu command is triggered.
    H.Form->UpdateNavigationButtons();
    ASSERT_TRUE(H.Trigger(C.ScreenSaver ? QStringLiteral("ItemSaveScr") : QStringLiteral("ItemSaveExe")));
    const auto Saves = H.Ui.CallsOf(TUiCallKind::SaveFile);
    const auto Boxes = H.Ui.Messages();
    if (!C.Built) {
      EXPECT_TRUE(Saves.empty());
      ASSERT_EQ(Boxes.size(), 1u);
      // ProgramFolder() is joined with the file name directly, so it has to end with a separator.
      EXPECT_EQ(Boxes[0].Text, MSG_NOT_SAVE_FILE + QStringLiteral("\n") + ProgramFolder() + StubName);
      EXPECT_EQ(Boxes[0].Flags, MB_ICONERROR);
      EXPECT_FALSE(QFileInfo::exists(Target));
      continue;
    }
    ASSERT_EQ(Saves.size(), 1u);
    EXPECT_EQ(Saves[0].Text, C.ScreenSaver ? QStringLiteral("SaveScrDialog") : QStringLiteral("SaveExeDialog"));
    // No project file and no Documents folder: the proposal stands in the home folder (the
    // test folder).
    EXPECT_EQ(Saves[0].Folder, testenv::TestDir() + QStringLiteral("/Проект1"));
    EXPECT_TRUE(Boxes.empty());
    // The stub has to be the first part of the output. What follows it is not checked here.
    EXPECT_TRUE(testenv::ReadFile(Target).startsWith(C.Stub));
    EXPECT_TRUE(QFileInfo(Target).isExecutable());
    // Success is told through the program's own MessageForm window, which the UI service records
    // as one modal run, and not through a message box.
    const auto Modal = H.Ui.CallsOf(TUiCallKind::RunModal);
    ASSERT_EQ(Modal.size(), 1u);
    EXPECT_EQ(Modal[0].Text, QStringLiteral("MessageForm"));
  }
}

// No file name is queued, which the scripted service treats as a cancelled dialog. The stub and a
// slide are there, so the missing name is the one reason to stop.
TEST_F(Outputs, ACancelledSaveDialogBuildsNothing) {
  TMainFormHarness H;
  testenv::WriteFile(QStringLiteral("program/Blank1.dat"), "STUB");
  SlideShow().AddSlideImage(Photo(QStringLiteral("a.png")));
  H.Form->SaveExeItemClick();
  EXPECT_EQ(H.Ui.CallsOf(TUiCallKind::SaveFile).size(), 1u);
  EXPECT_TRUE(H.Ui.Messages().empty());
  EXPECT_TRUE(H.Ui.CallsOf(TUiCallKind::RunModal).empty());
}

// The project name holds a space and both kinds of quotes. Comparing the argument list, not a
// command line, proves that it reaches the converter as a single item.
TEST_F(Outputs, ConverterGetsTheSavedProjectAsOneArgument) {
  const QString Converter = testenv::WriteFile(QStringLiteral("bin/vnptovideo"), "#!/bin/sh\n");
  // The execute permission matters: a converter file without it is reported as not found, as the
  // next test shows.
  QFile::setPermissions(Converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString Project = testenv::TestDir() + QStringLiteral("/my \"holiday\" 'show'.vnp");
  struct TCase {
    const char* Name;
    bool Dvd;
    bool Saved;                // the project has a file before
    // Also gives the number of message boxes expected, as each answer is used up by one box. An
    // already saved project has no answers, so it has to be saved again without a question.
    std::vector<int> Answers;  // to the save question
    bool DialogAnswered;       // the save dialog gets a file
    QStringList Args;          // expected; empty: nothing started
  };
  // A project without a file asks whether to save. "No", or "yes" followed by a cancelled dialog,
  // starts nothing; "yes" with a file name goes on to the converter. The DVD command differs by a
  // second argument, "dvd".
  const TCase Cases[] = {
      {"new project, no", false, false, {IDNO}, false, {}},
      {"new project, dialog cancelled", false, false, {IDYES}, false, {}},
      {"new project, saved", false, false, {IDYES}, true, {Project}},
      {"saved and modified", false, true, {}, false, {Project}},
      {"dvd", true, true, {}, false, {Project, QStringLiteral("dvd")}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The cases share one path, so a project written by an earlier case must not be mistaken for
    // the work of this one.
    QFile::remove(Project);
    TMainFormHarness H;
    // The fixture clears the list once per test, not per case. Without this, Project0 could still
    // hold the entry of the case before.
    RecentProjects().clear();
    H.Form->ConverterFile = Converter;
    SlideShow().AddSlideImage(Photo(QStringLiteral("a.png")));
    if (C.Saved) {
      ASSERT_TRUE(SlideShow().SaveToFile(Project));
    }
    // Added after the first save, so a project that has a file counts as modified and its file is
    // one slide behind.
    SlideShow().AddSlideImage(Photo(QStringLiteral("b.png")));
    for (int A : C.Answers) H.Ui.QueueAnswer(A);
    if (C.DialogAnswered) H.Ui.QueueSave(Project);
    H.Form->UpdateNavigationButtons();
    ASSERT_TRUE(H.Trigger(C.Dvd ? QStringLiteral("ItemSaveDvd") : QStringLiteral("ItemSaveVideo")));
    const auto Boxes = H.Ui.Messages();
    ASSERT_EQ(Boxes.size(), C.Answers.size());
    if (!Boxes.empty()) {
      EXPECT_EQ(Boxes[0].Text, MSG_SAVE_PROJECT);
      EXPECT_EQ(Boxes[0].Flags, MB_YESNO | MB_ICONQUESTION);
    }
    const auto Starts = H.Ui.CallsOf(TUiCallKind::StartProgram);
    if (C.Args.isEmpty()) {
      EXPECT_TRUE(Starts.empty());
      continue;
    }
    ASSERT_EQ(Starts.size(), 1u);
    EXPECT_EQ(Starts[0].Text, Converter);
    // A list of one item for video and two for DVD. A name split at its space or stripped of its
    // quotes would not match.
    EXPECT_EQ(Starts[0].Args, C.Args);
    // The converter is started in its own folder, not in the project's.
    EXPECT_EQ(Starts[0].Folder, testenv::TestDir() + QStringLiteral("/bin"));
    // Written again before the start, and the recent list stored for the converter.
    EXPECT_FALSE(SlideShow().Modified);
    // A second show reads the file from disk. Two slides prove that b.png was written as well; the
    // file from the first save held just a.png.
    TSlideShow Check;
    EXPECT_TRUE(Check.LoadFromFile(Project).isEmpty());
    EXPECT_EQ(Check.CountSlides(), 2);
    EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("Project0")).toString(), Project);
  }
}

// Case 0 has no file at the path, case 1 a file that may not be executed, case 2 a program whose
// start fails, and case 3 a show without slides. The first three end in the same error box.
TEST_F(Outputs, AMissingOrUnstartableConverterIsReported) {
  const QString Plain = testenv::WriteFile(QStringLiteral("bin/vnptovideo"), "not a program");
  QFile::setPermissions(Plain, QFile::ReadOwner | QFile::WriteOwner);
  const QString Project = testenv::TestDir() + QStringLiteral("/p.vnp");
  for (int Case = 0; Case < 4; ++Case) {
    SCOPED_TRACE(Case);
    TMainFormHarness H;
    H.Form->ConverterFile = Case == 0 ? testenv::TestDir() + QStringLiteral("/bin/none") : Plain;
    // The permission is given from case 2 on and not taken back, and the file is made once before
    // the loop. The cases therefore have to run in this order, with case 1 before case 2.
    if (Case >= 2) QFile::setPermissions(Plain, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The scripted start reports failure in case 2 alone.
    H.Ui.ShellResult = Case != 2;
    if (Case < 3) SlideShow().AddSlideImage(Photo(QStringLiteral("a.png")));
    if (Case < 3) {
      // With the project saved there is no question about saving, so the one box counted below has
      // to be the error.
      ASSERT_TRUE(SlideShow().SaveToFile(Project));
    }
    H.Form->ItemSaveVideoClick();
    const auto Boxes = H.Ui.Messages();
    if (Case == 3) {  // no slides: nothing at all
      EXPECT_TRUE(H.Ui.Calls.empty());
      continue;
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, MSG_NOT_FOUND_VNPEXE);
    EXPECT_EQ(Boxes[0].Flags, MB_ICONERROR);
    // Cases 0 and 1 stop before the start is tried. Case 2 gets as far as trying it and reports
    // the failure afterwards.
    EXPECT_EQ(H.Ui.CallsOf(TUiCallKind::StartProgram).size(), Case == 2 ? 1u : 0u);
    // Empties the shared show, which case 3 relies on for having no slides.
    SlideShow().NewProject();
  }
}

// Runs each menu item through its action and compares the address handed to the UI service, so no
// browser is opened. Online help and F1 lead to the same page here, as do support and suggestions.
TEST(HelpMenu, EachCommandOpensItsTarget) {
  TMainFormHarness H;
  const std::pair<const char*, QString> Cases[] = {
      // No help file is installed beside the test's program: F1 opens the site's help page.
      {"ItemHelp", WebSiteAddress + QStringLiteral("help.php")},
      {"ItemOnlineHelp", WebSiteAddress + QStringLiteral("help.php")},
      {"ItemCodecs", WebSiteAddress + QStringLiteral("codecs.php")},
      {"ItemSite", WebSiteAddress},
      {"ItemSamples", WebSiteAddress + QStringLiteral("samples.php")},
      {"ItemSupport", WebSiteAddress + QStringLiteral("support.php")},
      {"ItemSuggest", WebSiteAddress + QStringLiteral("support.php")},
  };
  for (const auto& [Item, Target] : Cases) {
    SCOPED_TRACE(Item);
    // Forgets the item before, so that exactly one call is left and index 0 belongs to the item
    // being tried.
    H.Ui.Clear();
    ASSERT_TRUE(H.Trigger(QString::fromLatin1(Item)));
    ASSERT_EQ(H.Ui.Calls.size(), 1u);
    EXPECT_EQ(H.Ui.Calls[0].Kind, TUiCallKind::OpenDocument);
    EXPECT_EQ(H.Ui.Calls[0].Text, Target);
  }
  H.Ui.Clear();
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemAbout")));
  ASSERT_EQ(H.Ui.Calls.size(), 1u);
  // For a modal window the recorded text is the name of the form, not its title.
  EXPECT_EQ(H.Ui.Calls[0].Text, QStringLiteral("AboutForm"));
}

// The counterpart of the case above: once help.chm stands in the program folder, the same command
// opens that file and not the site's page.
TEST(HelpMenu, TheHelpFileOpensWhenItIsInstalled) {
  TMainFormHarness H;
  const QString File = testenv::WriteFile(QStringLiteral("program/help.chm"), QByteArray("ITSF"));
  // Checks the test's own setup: the file has to lie where the program looks for it, or the next
  // step would prove nothing.
  ASSERT_EQ(File, ProgramFolder() + QStringLiteral("help.chm"));
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemHelp")));
  ASSERT_EQ(H.Ui.Calls.size(), 1u);
  EXPECT_EQ(H.Ui.Calls[0].Kind, TUiCallKind::OpenDocument);
  EXPECT_EQ(H.Ui.Calls[0].Text, File);
}

// The two labels are clicked through their handlers, and the scripted service records the
// addresses in click order.
TEST(AboutBox, ShowsNameVersionAndItsLinks) {
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TAboutForm About;
  EXPECT_EQ(About.size(), QSize(550, 390));
  EXPECT_EQ(About.LabelAppName->text(), ProductName);
  EXPECT_EQ(About.LabelVersion->text(), QStringLiteral("2.15"));
  EXPECT_EQ(About.ButtonClose->text(), CAPTION_CLOSE);
  About.Label8Click();
  About.Label9Click();
  ASSERT_EQ(Ui.Calls.size(), 2u);
  EXPECT_EQ(Ui.Calls[0].Text, HomePageAddress);
  EXPECT_EQ(Ui.Calls[1].Text, SupportPageAddress);
}

// Loads the texts from the source tree's data folder instead of the built-in ones and checks that
// newly made windows pick them up.
TEST(AboutBox, UpdateAndAboutWindowsTranslate) {
  testenv::ProgramFolderAt Folder(testenv::SourceDir() + QStringLiteral("/data"));
  // The windows below are built after this call because they are to take their captions from the
  // texts loaded by then.
  ReloadLanguage(0);
  {
    TAboutForm About;
    EXPECT_EQ(About.windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(About.Label2->text(), QStringLiteral("Version:"));
    EXPECT_EQ(About.Label9->text(), QStringLiteral("Technical support"));
    EXPECT_EQ(About.LabelAppName->text(), QStringLiteral("Quillory"));
    TUpdateForm Update;
    EXPECT_EQ(Update.InfoLabel->text(), QStringLiteral("Checking for updates..."));
    EXPECT_EQ(Update.DownloadLabel->text(), QStringLiteral("DOWNLOAD"));
    EXPECT_EQ(Update.ButtonCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Update.CaptionLabel2->text(), QStringLiteral("Quillory"));
  }
  // The texts are shared by the process, and later tests expect the built-in Russian ones. The
  // checks above are EXPECTs, so a failed one does not keep this line from running.
  RestoreBuiltInTexts();
}

// Update check ---------------------------------------------------------------------------------

TEST(UpdateText, DecodingAndVersionsAsTables) {
  // Two bytes make one character, low byte first, and a leading mark is dropped if something
  // follows it. In the six-byte row the units are FFFD, FEFF and 0032: the first two go and "2"
  // stays.
  const std::pair<QByteArray, QString> Decoded[] = {
      {QByteArray(), QString()},
      {QByteArray("a", 1), QString()},  // an odd last byte is ignored
      {QByteArray("a\0b", 3), QStringLiteral("a")},
      {Utf16(QStringLiteral("2.16")), QStringLiteral("2.16")},  // the mark goes
      {QByteArray("\xFD\xFF\xFF\xFE"
                  "2\0",
                  6),
       QStringLiteral("2")},
      {QByteArray("\xFF\xFE", 2), QString(QChar(0xFEFF))},  // alone it stays
      {Utf16(QStringLiteral("Ж\r\n"), false), QStringLiteral("Ж\r\n")},
  };
  for (const auto& [Bytes, Text] : Decoded) EXPECT_EQ(DecodeUtf16Bytes(Bytes), Text) << Bytes.toHex().constData();
  // A comma counts as the decimal point, and text that is no number gives 0. The value is a plain
  // decimal number, so "2.10" equals 2.1 and ranks below 2.15.
  const std::pair<const char*, double> Versions[] = {{"2.15", 2.15}, {"2,16", 2.16}, {"2.2", 2.2}, {"2.10", 2.1},
                                                     {"x", 0},       {"", 0},        {"3", 3}};
  for (const auto& [Text, Value] : Versions) EXPECT_DOUBLE_EQ(ParseVersionNumber(QString::fromLatin1(Text)), Value);
  struct TCase {
    const char* Text;
    int Tag;
  };
  // An update counts as newer if the text has at least three lines and its first line is above
  // 2.15. "2.9" with two lines is therefore "latest", and so is "2.10" with three. CR, LF and CRLF
  // all end a line. Empty text is a failure.
  const TCase Cases[] = {{"", utFailed},
                         {"2.16\r\n2026-01-01", utLatest},  // two lines
                         {"\r\n2026\r\nnews", utLatest},    // empty first line
                         {"2.15\r\nd\r\nn", utLatest},
                         {"2.10\r\nd\r\nn", utLatest},
                         {"2.2\nd\nn", utNewer},
                         {"2,16\rd\rn", utNewer},
                         {"2.9\r\nd\r\n", utLatest}};  // the final break starts no third line
  for (const TCase& C : Cases)
    EXPECT_EQ(EvaluateUpdateText(QString::fromLatin1(C.Text), {}, "2.15").Tag, C.Tag) << C.Text;
  // The second argument is the error text. When it is not empty, the check has failed whatever was
  // received.
  EXPECT_EQ(EvaluateUpdateText(QStringLiteral("2.2"), QStringLiteral("refused"), "2.15").Tag, utFailed);
  // Eight lines: the version, a date and six lines of news, of which the first five are kept. The
  // version stays as written, "2.20", and is not turned into 2.2.
  const TUpdateOutcome O =
      EvaluateUpdateText(QStringLiteral("2.20\r\nd\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6"), {}, QStringLiteral("2.15"));
  EXPECT_EQ(O.Version, QStringLiteral("2.20"));
  EXPECT_EQ(O.News, (QStringList{"1", "2", "3", "4", "5"}));
}

// A one-shot HTTP server on 127.0.0.1: each connection gets the scripted reply after Delay ms
// (Drop: the connection is closed without a reply; Silent: nothing is ever sent).
class TUpdateServer : public QObject {
 public:
  QByteArray Reply;
  int Delay = 0;
  bool Drop = false;
  bool Silent = false;
  // Counted before the reply is sent, so a test can wait until a request has arrived while Delay
  // still holds the answer back.
  int Requests = 0;
  // Grows with what is received and is never cleared, so its start is the start of the first
  // request.
  QByteArray LastRequest;

  // No port is given, so the system picks a free one, and tests running side by side do not
  // collide. Url() reads it back.
  TUpdateServer() {
    EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the loop takes them until none is
      // left.
      while (QTcpSocket* S = FServer.nextPendingConnection()) {
        S->setParent(this);
        connect(S, &QTcpSocket::readyRead, this, [this, S] {
          LastRequest += S->readAll();
          // The blank line ends the request header. The mark on the socket keeps a later readyRead
          // from sending a second reply on the same connection.
          if (!LastRequest.contains("\r\n\r\n") || S->property("answered").toBool()) return;
          S->setProperty("answered", true);
          ++Requests;
          // The request is counted but the connection stays open and quiet, so the client can end
          // only through its own time limit.
          if (Silent) return;
          // The socket is the timer's context, so the delayed reply is dropped if the socket is
          // gone by then. Even a Delay of 0 goes through the event loop first.
          QTimer::singleShot(Delay, S, [this, S] {
            if (Drop) {
              S->abort();
              return;
            }
            S->write(Reply);
            // Closes after the bytes still waiting have been written, so the reply is not cut
            // short. The abort above discards at once.
            S->disconnectFromHost();
          });
        });
      }
    });
  }
  QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/updates_unicode.txt").arg(FServer.serverPort())); }
  // Builds the whole reply ahead of time, with the body's exact length, so the client can tell a
  // complete answer from a broken one.
  void Answer(int Status, const QByteArray& Body) {
    Reply = "HTTP/1.1 " + QByteArray::number(Status) +
            " X\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(Body.size()) +
            "\r\nConnection: close\r\n\r\n" + Body;
  }

 private:
  QTcpServer FServer;
};

// Each case runs a fresh server and a fresh window through one check and compares the outcome, the
// number of notices and what the window shows.
TEST(UpdateCheck, RepliesErrorsAndTimeoutsEndInTheirOutcome) {
  struct TCase {
    const char* Name;
    int Status;
    QByteArray Body;
    bool Drop, Silent;
    int Tag;
  };
  // In the 404 case the body names version 2.99, so the outcome shows that the status counts and
  // the body is not looked at. An empty body with status 200 is a failure too, not "no new
  // version".
  const TCase Cases[] = {
      {"newer", 200, Utf16(QStringLiteral("2.16\r\n2026-12-01\r\nFaster <b>export</b>\r\nNew themes\r\n")), false,
       false, utNewer},
      {"same", 200, Utf16(QStringLiteral("2.15\r\nd\r\nn")), false, false, utLatest},
      {"not found", 404, Utf16(QStringLiteral("2.99\r\nd\r\nn")), false, false, utFailed},
      {"empty", 200, QByteArray(), false, false, utFailed},
      {"dropped", 200, QByteArray(), true, false, utFailed},
      {"silent", 200, QByteArray(), false, true, utFailed},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TUpdateServer Server;
    Server.Answer(C.Status, C.Body);
    Server.Drop = C.Drop;
    Server.Silent = C.Silent;
    TUpdateForm Form;
    int Told = 0;
    Form.OnResult = [&](int) { ++Told; };
    EXPECT_EQ(Form.InfoLabel->text(), QStringLiteral("Проверка наличия обновлений..."));
    EXPECT_EQ(Form.ButtonCancel->text(), CAPTION_CANCEL);
    // The limit of 400 ms is what ends the silent case. The 5000 ms below only keep a check that
    // never ends from hanging the test.
    Form.Start(Server.Url(), 400);
    ASSERT_TRUE(fixtures::SpinUntil([&] { return Form.Tag != utPending; }, 5000));
    EXPECT_EQ(Form.Tag, C.Tag);
    // The callback comes exactly once, also for the error cases, where a closed connection or a
    // time limit could tempt the code to report twice.
    EXPECT_EQ(Told, 1);
    EXPECT_TRUE(Server.LastRequest.startsWith("GET /updates_unicode.txt HTTP/1.1\r\n"));
    // A newer version swaps the status panel for the one with the news. The two other outcomes
    // stay on the status panel and change its text and the button's caption.
    if (C.Tag == utNewer) {
      EXPECT_TRUE(Form.PanelClient->isVisibleTo(&Form));
      EXPECT_FALSE(Form.PanelStatus->isVisibleTo(&Form));
      EXPECT_EQ(Form.size(), QSize(470, 270));
      EXPECT_EQ(Form.VersionLabel->text(), QStringLiteral("2.16"));
      // Markup from the site is shown as it stands.
      EXPECT_EQ(Form.NewsLabel[0]->text(), QStringLiteral("▪ Faster <b>export</b>"));
      EXPECT_EQ(Form.NewsLabel[0]->textFormat(), Qt::PlainText);
      EXPECT_EQ(Form.NewsLabel[1]->text(), QStringLiteral("▪ New themes"));
      // The reply has two news lines, the third and fourth of its text, so the third label is left
      // empty.
      EXPECT_TRUE(Form.NewsLabel[2]->text().isEmpty());
    } else {
      EXPECT_EQ(Form.InfoLabel->text(), C.Tag == utLatest ? MSG_NONE_NEW_VERSION : MSG_NOT_CHECK_UPDATES);
      EXPECT_EQ(Form.ButtonCancel->text(), CAPTION_CLOSE);
    }
  }
}

// Three windows ask the same server at once. One is cancelled and one deleted while the replies
// are held back, and neither may be told anything or disturb the one that goes on.
TEST(UpdateCheck, CancelOrCloseDuringASlowReplyLeavesEverythingAlone) {
  TUpdateServer Server;
  Server.Answer(200, Utf16(QStringLiteral("2.16\r\nd\r\nn")));
  // Long enough for the cancel and the delete to come after the three requests have arrived but
  // before the first reply goes out.
  Server.Delay = 300;
  TUpdateForm First, Second;
  int Told[2] = {0, 0};
  First.OnResult = [&](int) { ++Told[0]; };
  Second.OnResult = [&](int) { ++Told[1]; };
  First.Start(Server.Url(), 5000);
  Second.Start(Server.Url(), 5000);
  auto* Closed = new TUpdateForm;
  bool ClosedTold = false;
  Closed->OnResult = [&](int) { ClosedTold = true; };
  Closed->Start(Server.Url(), 5000);
  // Waits until each check is really under way. Cancelling earlier would test a check that had not
  // reached the server.
  ASSERT_TRUE(fixtures::SpinUntil([&] { return Server.Requests == 3; }, 3000));
  First.ButtonCancelClick();
  delete Closed;
  // The other window's check goes on and ends.
  ASSERT_TRUE(fixtures::SpinUntil([&] { return Second.Tag != utPending; }, 5000));
  // Gives a late reply to the cancelled or deleted window time to show itself before the counters
  // are read.
  fixtures::SpinFor(200);
  EXPECT_EQ(Second.Tag, utNewer);
  // Cancelling is not an outcome: the tag stays pending and does not turn into failed.
  EXPECT_EQ(First.Tag, utPending);
  EXPECT_EQ(Told[0], 0);
  EXPECT_EQ(Told[1], 1);
  EXPECT_FALSE(ClosedTold);
}

// The check runs without a window in sight. It reports its tag in both cases, but runs UpdateForm
// as a modal window just for the newer version.
TEST(UpdateCheck, TheAutomaticCheckShowsTheWindowOnlyForANewerVersion) {
  for (bool Newer : {false, true}) {
    SCOPED_TRACE(Newer);
    TScriptedUiService Ui;
    TUiServiceScope Scope(&Ui);
    TUpdateServer Server;
    Server.Answer(200, Utf16(Newer ? QStringLiteral("9.0\r\nd\r\nBig news") : QStringLiteral("1.0\r\nd\r\nn")));
    QWidget Owner;
    // A list and not a single value, so a second notice would be caught as well.
    std::vector<int> Tags;
    StartAutomaticUpdateCheck(
        &Owner, [&](int Tag) { Tags.push_back(Tag); }, Server.Url(), 2000);
    ASSERT_TRUE(fixtures::SpinUntil([&] { return !Tags.empty(); }, 5000));
    // Lets whatever follows the notice run, such as opening the window, before the calls are
    // counted.
    fixtures::SpinFor(50);
    EXPECT_EQ(Tags, std::vector<int>{Newer ? utNewer : utLatest});
    const auto Modal = Ui.CallsOf(TUiCallKind::RunModal);
    ASSERT_EQ(Modal.size(), Newer ? 1u : 0u);
    if (Newer) {
      EXPECT_EQ(Modal[0].Text, QStringLiteral("UpdateForm"));
    }
    // The window is freed once done.
    ASSERT_TRUE(fixtures::SpinUntil([&] { return Owner.findChildren<TUpdateForm*>().isEmpty(); }, 2000));
  }
  // Closing the program first abandons the check: nothing is told.
  TUpdateServer Server;
  Server.Answer(200, Utf16(QStringLiteral("9.0\r\nd\r\nn")));
  Server.Delay = 200;
  bool Told = false;
  {
    // Stands in for the main window. It is destroyed at the end of this block, while the reply is
    // still held back, and the check it owns has to go with it.
    QWidget Owner;
    StartAutomaticUpdateCheck(
        &Owner, [&](int) { Told = true; }, Server.Url(), 2000);
    ASSERT_TRUE(fixtures::SpinUntil([&] { return Server.Requests == 1; }, 3000));
  }
  // Twice the server's delay, so the reply would have arrived by now if anything still waited for
  // it.
  fixtures::SpinFor(400);
  EXPECT_FALSE(Told);
}

// ShowResult gets the text directly, so the window reaches its "newer" state without a server.
TEST(UpdateForm, LinksOpenTheDownloadPageOrClose) {
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TUpdateForm Form;
  Form.ShowResult(QStringLiteral("3.0\r\nd\r\nn"), QString());
  Form.DownloadLabelClick();
  ASSERT_EQ(Ui.Calls.size(), 1u);
  EXPECT_EQ(Ui.Calls[0].Text, DownloadPageAddress);
  Form.NotDownloadLabelClick();
  EXPECT_EQ(Form.result(), IDCANCEL);
}

// Advice ----------------------------------------------------------------------------------------

TEST(EffectsTime, StoredAnswersTickedBoxesAndFailures) {
  SetEffectsTimeWindow(ShowEffectsTimeWindow);
  struct TCase {
    const char* Name;
    QVariant Before;  // the stored value: int, string (wrong type) or none
    int Window;       // what the window answers; -1: no window expected
    bool Tick;
    int Answer;
    QVariant After;
  };
  // A ticked close box is remembered like any other answer: 2 is returned and stored. A window
  // result of 0 means it was not shown, so the answer falls back to 7 and nothing is stored,
  // ticked or not. A string "6" is not read as 6: the answer is 7 without asking, and the string
  // stays.
  const TCase Cases[] = {
      {"stored yes", 6, -1, false, 6, 6},
      {"stored no", 7, -1, false, 7, 7},
      {"asked, yes", {}, 6, false, 6, {}},
      {"asked, ticked no", {}, 7, true, 7, 7},
      {"asked, ticked close box", {}, 2, true, 2, 2},
      {"window not shown", {}, 0, true, 7, {}},
      {"stored of the wrong type", QStringLiteral("6"), -1, false, 7, QStringLiteral("6")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRegistry Reg;
    ASSERT_TRUE(OpenProductKey(Reg, RegistryProductName, MakerName));
    // A value left by the case before would be taken as the stored answer, and the window would
    // not be asked for.
    Reg.DeleteValue(QStringLiteral("FormEffectsTime"));
    if (C.Before.typeId() == QMetaType::Int) Reg.WriteInteger(QStringLiteral("FormEffectsTime"), C.Before.toInt());
    if (C.Before.typeId() == QMetaType::QString)
      Reg.WriteString(QStringLiteral("FormEffectsTime"), C.Before.toString());
    TScriptedUiService Ui;
    TUiServiceScope Scope(&Ui);
    // Runs in place of the modal window. The box is ticked inside it, since the program reads the
    // box after the window has returned.
    if (C.Window >= 0)
      Ui.QueueModal([&C](QObject* W) {
        auto* F = qobject_cast<TFormEffectsTime*>(W);
        EXPECT_NE(F, nullptr);
        if (F && C.Tick) F->CheckBox->setChecked(true);
        return C.Window;
      });
    EXPECT_EQ(AskEffectsSlideTime(nullptr), C.Answer);
    EXPECT_EQ(Ui.CallsOf(TUiCallKind::RunModal).size(), C.Window >= 0 ? 1u : 0u);
    // An empty variant stands for "no value stored", so the cases without an After also prove that
    // nothing was written.
    EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("FormEffectsTime")), C.After);
  }
  // Takes the shared hook out again for later tests. The last case's string is still stored at
  // this point, and the answer is 7 once more.
  SetEffectsTimeWindow(nullptr);
  EXPECT_EQ(AskEffectsSlideTime(nullptr), 7);
}

// The window is not run, so each click just sets the result and replaces the one before: 6 for
// yes, 7 for no and 2 for the close box.
TEST(EffectsTime, TheWindowsButtonsAndCloseBox) {
  TFormEffectsTime F;
  EXPECT_EQ(F.size(), QSize(463, 143));
  EXPECT_EQ(F.windowTitle(), ProductName);
  EXPECT_FALSE(F.CheckBox->isChecked());
  F.ButtonOk->click();
  EXPECT_EQ(F.result(), 6);
  F.ButtonCancel->click();
  EXPECT_EQ(F.result(), 7);
  F.reject();
  EXPECT_EQ(F.result(), 2);
}

// Error report -----------------------------------------------------------------------------------

struct EOwnFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fixes the order and wording of the report's lines. The exception type sits in an unnamed
// namespace to show that its full, readable name is printed.
TEST(ExceptionReport, LinesForAKnownShow) {
  TSlideShow Show;
  Show.DefaultInterval = 4000;
  Show.DefaultEffectInterval = 1500;
  Show.AddSlideImage(Photo(QStringLiteral("a.png")));
  Show.AddSlideImage(Photo(QStringLiteral("b.png")));
  const QStringList Lines = ExceptionReportLines(std::make_exception_ptr(EOwnFailure("disk full")), Show);
  ASSERT_GE(Lines.size(), 10);
  // No window is active and nothing has the focus: no Form and Control lines.
  const QStringList Expected = {
      QStringLiteral("Version: 2.15"),  QStringLiteral("Type: (anonymous namespace)::EOwnFailure"),
      QStringLiteral("Msg: disk full"), QStringLiteral("Slide: 4000"),
      QStringLiteral("Effect: 1500"),   QStringLiteral("CountSlides: 2"),
      QStringLiteral("CountMusic: 0"),  QStringLiteral("Faders: 0"),
      QStringLiteral("Theme: ")};
  EXPECT_EQ(Lines.mid(0, 9), Expected);
  if (Lines.size() > 9) {
    EXPECT_TRUE(Lines[9].startsWith(QStringLiteral("VideoInfo: ")));
    // "VideoInfo: " takes 11 characters, so the description behind it may have up to 128.
    EXPECT_LE(Lines[9].size(), 11 + 128);
    EXPECT_EQ(Lines.size(), 10);
  }
  // An int carries no message, so the Msg line is left out and Slide moves up from index 3 to
  // index 2.
  const QStringList Unknown = ExceptionReportLines(std::make_exception_ptr(42), Show);
  EXPECT_EQ(Unknown[1], QStringLiteral("Type: unknown"));
  EXPECT_EQ(Unknown[2], QStringLiteral("Slide: 4000"));
}

// The form is named by its class, so "Holder" does not appear. The control is named by its object
// name followed by its class.
TEST(ExceptionReport, AFocusedControlIsNamed) {
  QWidget Window;
  Window.setObjectName(QStringLiteral("Holder"));
  auto* Edit = new QPlainTextEdit(&Window);
  Edit->setObjectName(QStringLiteral("Notes"));
  Window.show();
  Window.activateWindow();
  Edit->setFocus();
  // Some platforms never give focus to a window in a test run. The test is then skipped, since the
  // lines it looks for depend on the focus.
  if (!fixtures::SpinUntil([&] { return QApplication::focusWidget() == Edit; }, 1000))
    GTEST_SKIP() << "this platform gives no window the focus";
  const QStringList Lines = ExceptionReportLines(std::make_exception_ptr(std::logic_error("x")), TSlideShow());
  EXPECT_TRUE(Lines.contains(QStringLiteral("Form: QWidget")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("Control: Notes | QPlainTextEdit")));
}

// A second exception is raised from inside the first one's window. It has to be added to the open
// report, not open another window over it.
TEST(ExceptionReport, AnExceptionWhileTheReportIsOpenJoinsIt) {
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TSlideShow Show;
  QString Memo;
  Ui.QueueModal([&](QObject* W) {
    auto* F = qobject_cast<TExceptionForm*>(W);
    EXPECT_NE(F, nullptr);
    EXPECT_EQ(F->size(), QSize(485, 374));
    // The open report can be found through Current(). After the window has closed it is null
    // again, as checked at the end.
    EXPECT_EQ(TExceptionForm::Current(), F);
    ShowExceptionReport(std::make_exception_ptr(std::runtime_error("second")), Show, nullptr);
    // Copied while the window is still there, as the form is not used after the modal run has
    // returned.
    Memo = F->MessageMemo->toPlainText();
    F->SupportButtonClick();
    return IDCANCEL;
  });
  ShowExceptionReport(std::make_exception_ptr(std::runtime_error("first")), Show, nullptr);
  EXPECT_EQ(Ui.CallsOf(TUiCallKind::RunModal).size(), 1u);
  EXPECT_TRUE(Memo.contains(QStringLiteral("Msg: first")));
  EXPECT_TRUE(Memo.contains(QStringLiteral("Msg: second")));
  // The second report is added whole, with its own version line, and not just as a message.
  EXPECT_EQ(Memo.count(QStringLiteral("Version: 2.15")), 2);
  ASSERT_EQ(Ui.CallsOf(TUiCallKind::OpenDocument).size(), 1u);
  EXPECT_EQ(Ui.CallsOf(TUiCallKind::OpenDocument)[0].Text, SupportPageAddress);
  EXPECT_EQ(TExceptionForm::Current(), nullptr);
}

// The four windows on screen ------------------------------------------------------------------

TEST(MainFormSmoke, AboutUpdateAdviceAndReportWindowsPaint) {
  TAboutForm About;
  TUpdateForm Update;
  Update.ShowResult(QStringLiteral("2.16\r\nd\r\nNew transitions\r\nFaster start"), QString());
  TFormEffectsTime Advice;
  TExceptionForm Report;
  Report.LoadFromException(std::make_exception_ptr(std::runtime_error("smoke")), TSlideShow());
  const std::pair<QWidget*, const char*> Windows[] = {
      {&About, "about"}, {&Update, "update"}, {&Advice, "advice"}, {&Report, "report"}};
  for (const auto& [W, Name] : Windows) {
    SCOPED_TRACE(Name);
    W->show();
    // Lets the show and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage Shot = W->grab().toImage();
    const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
    // Pictures are kept only if the environment names a folder for them, so a normal run writes
    // none.
    if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QStringLiteral("/%1.png").arg(QLatin1String(Name)));
    // A window filled with one colour would count 1. More than ten means that text and controls
    // were drawn.
    EXPECT_GT(fixtures::ColourCount(Shot), 10u);
    W->hide();
  }
  // Shown with its result in, the update window asked nothing of the network.
  EXPECT_FALSE(Update.Check()->Running());
}

}  // namespace

// An endless reply, or one far past the news text's size, is cut off at the bound: the check
// fails at once instead of holding the reply (an endless one used to end in bad_alloc).
TEST(UpdateCheck, RepliesPastTheBoundFail) {
  struct TCase {
    const char* Name;
    qint64 Size;  // -1: endless
    int Tag;
  };
  // Size is the length of the body, Head included. The bound itself is still accepted, and one
  // byte more fails, so the limit is inclusive.
  const TCase Cases[] = {
      {"at the bound", kMaxUpdateReply, utNewer},
      {"one byte over", kMaxUpdateReply + 1, utFailed},
      {"64 MiB", qint64(64) << 20, utFailed},
      {"endless", -1, utFailed},
  };
  // The text alone is a valid newer version with three lines. The filler that follows lands in a
  // fourth line, so a reply at the bound still gives utNewer.
  const QByteArray Head = Utf16(QStringLiteral("9.0\r\nd\r\nnews\r\n"));
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTcpServer Server;
    ASSERT_TRUE(Server.listen(QHostAddress::LocalHost));
    qint64 Sent = 0;
    QObject::connect(&Server, &QTcpServer::newConnection, &Server, [&] {
      QTcpSocket* S = Server.nextPendingConnection();
      QObject::connect(S, &QTcpSocket::readyRead, S, [&, S] {
        S->readAll();
        if (S->property("answered").toBool()) return;
        S->setProperty("answered", true);
        S->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n");
        // An endless reply must not announce a length. Without one, the body ends when the
        // connection closes, which the server does not do in that case.
        if (C.Size >= 0) S->write("Content-Length: " + QByteArray::number(C.Size) + "\r\n");
        S->write("\r\n" + Head);
        // Counts the body without the header, the same way as Content-Length does.
        Sent = Head.size();
        // More as the client takes it, in 64 KiB pieces, until the size (or for ever).
        auto More = [&, S] {
          // Stops filling once 256 KiB wait in the socket and goes on when bytesWritten reports
          // progress. Without that limit the endless case would never leave this loop.
          while (S->bytesToWrite() < (256 << 10) && (C.Size < 0 || Sent < C.Size)) {
            // The last piece is cut to what is left, so the body is exactly as long as announced
            // and "one byte over" really means one.
            const qint64 Piece = C.Size < 0 ? 65536 : std::min<qint64>(65536, C.Size - Sent);
            S->write(QByteArray(Piece, ' '));
            Sent += Piece;
          }
          if (C.Size >= 0 && Sent >= C.Size) S->disconnectFromHost();
        };
        QObject::connect(S, &QTcpSocket::bytesWritten, S, More);
        More();
      });
    });
    TUpdateForm Form;
    Form.Start(QUrl(QStringLiteral("http://127.0.0.1:%1/updates_unicode.txt").arg(Server.serverPort())), 5000);
    ASSERT_TRUE(fixtures::SpinUntil([&] { return Form.Tag != utPending; }, 10000));
    EXPECT_EQ(Form.Tag, C.Tag);
    // Stopped near the bound, not read to the end.
    if (C.Tag == utFailed) {
      // Sent includes bytes queued in the socket that the client may never have read, so 8 MiB
      // leaves room above the bound while staying far below the 64 MiB case.
      EXPECT_LT(Sent, qint64(8) << 20);
    }
  }
}

// The second argument is the largest number of lines wanted, and -1 asks for the whole text. CRLF
// is one break, a final break starts no further line, "\n" alone is one empty line, and empty text
// has none.
TEST(UpdateText, OnlyTheLinesNeededAreCut) {
  EXPECT_EQ(UpdateTextLines(QStringLiteral("a\r\nb\rc\nd\r\n"), 3), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(UpdateTextLines(QStringLiteral("a\r\n\r\nb"), -1), (QStringList{"a", "", "b"}));
  EXPECT_EQ(UpdateTextLines(QStringLiteral("\n"), -1), QStringList{""});
  EXPECT_EQ(UpdateTextLines(QString(), -1), QStringList{});
  // Uncut, this text would give 1,000,002 lines: the version, the date and a million empty ones.
  // Asking for 7 has to give just 7.
  QString Many(1000000, u'\n');
  EXPECT_EQ(UpdateTextLines(QStringLiteral("9.0\r\nd\r\n") + Many, 7).size(), 7);
}
