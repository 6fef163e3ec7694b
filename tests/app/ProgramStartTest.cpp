// The program's start path, language switch, closing, destruction and reset, headless.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

#include <stdexcept>

#include "app/FileTypeRegistration.h"
#include "app/Preferences.h"
#include "app/ProgramStart.h"
#include "app/RecentProjects.h"
#include "app/WindowTimer.h"
#include "controls/ImageControls.h"
#include "controls/ProgressForm.h"
#include "controls/TimeLine.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// Ends with a slash; callers append names directly.
QString ProgramDir() { return testenv::TestDir() + QStringLiteral("/program/"); }
QString DataFolder() { return SpecialFolderLocation(CSIDL_APPDATA) + QStringLiteral("Tervane/Varnett/"); }

// Puts shipped language files into the test's program folder.
void ShipLanguages(const QStringList& Titles) {
  // The folder must exist before the copy. QFile::copy does not overwrite, so a second start in
  // the same test keeps the files of the first.
  QDir().mkpath(ProgramDir() + QStringLiteral("Lang"));
  for (const QString& T : Titles)
    QFile::copy(testenv::SourceDir() + QStringLiteral("/data/Lang/") + T, ProgramDir() + QStringLiteral("Lang/") + T);
}

// Reads the expected text from the source tree, not from the program folder, and turns each bar
// into a line break. A file that cannot be read gives an empty string, so a test that builds on
// the text should first check that it is not empty.
QString IniText(const QString& Title, const QString& Section, const QString& Key) {
  auto Ini = TLanguageIni::FromFile(testenv::SourceDir() + QStringLiteral("/data/Lang/") + Title);
  return Ini ? TrimLangText(Ini->ReadString(Section, Key, QString())).replace(QLatin1Char('|'), QStringLiteral("\r\n"))
             : QString();
}

bool HasValue(const QString& Name) {
  TRegistry R;
  return OpenProductKey(R, RegistryProductName, MakerName) && R.ValueExists(Name);
}
QString ReadString(const QString& Name) {
  TRegistry R;
  if (!OpenProductKey(R, RegistryProductName, MakerName) || !R.ValueExists(Name)) return {};
  return R.ReadString(Name);
}
// -12345 stands for a value that is not stored; it differs from the numbers the tests expect, so a
// missing value fails the comparison.
int ReadInteger(const QString& Name) {
  TRegistry R;
  if (!OpenProductKey(R, RegistryProductName, MakerName) || !R.ValueExists(Name)) return -12345;
  return R.ReadInteger(Name);
}
// A failed ASSERT in a helper leaves only the helper; the calling test runs on with the failure
// recorded.
void WriteInteger(const QString& Name, int V) {
  TRegistry R;
  ASSERT_TRUE(OpenProductKey(R, RegistryProductName, MakerName));
  R.WriteInteger(Name, V);
}
void WriteString(const QString& Name, const QString& V) {
  TRegistry R;
  ASSERT_TRUE(OpenProductKey(R, RegistryProductName, MakerName));
  R.WriteString(Name, V);
}
// Empties the store between the cases of one test.
bool ClearStore() {
  TRegistry R;
  if (!OpenProductKey(R, RegistryProductName, MakerName)) return false;
  for (const QString& N : R.GetValueNames()) R.DeleteValue(N);
  // Asks the store again instead of counting deletions, so true means that no value is left.
  return R.GetValueNames().isEmpty();
}
QStringList StoredNames() {
  TRegistry R;
  R.SetRootKey(HKEY_CURRENT_USER);
  // Opened for reading only, so that looking does not change the store. A key that cannot be
  // opened counts as holding no names.
  if (!R.OpenKeyReadOnly(QStringLiteral("Software\\Tervane\\Varnett"))) return {};
  return R.GetValueNames();
}

// Records what the window asks of the areas a test stands in for.
struct TSeamLog {
  QStringList Opened;
  int ShowFrames = 0;
  int TreeChanges = 0;
  int Galleries = 0;
  int UpdateChecks = 0;
  int UpdateWindows = 0;
  int ThumbnailStops = 0;
  // The callback is kept and not called, so a check once started stays pending until a test calls
  // it.
  std::function<void(TUpdateCheckResult)> PendingCheck;
  bool OpenResult = true;

  // The returned function and the handlers it installs hold a pointer to this log, so the log must
  // outlive the form. The tests therefore declare it before the harness.
  TWireMainForm Wire() {
    return [this](TMainForm& F) {
      F.Seams.OpenProject = [this](const QString& P) {
        Opened << P;
        return OpenResult;
      };
      F.Seams.ShowFrame = [this] { ++ShowFrames; };
      F.Seams.ShellTreeView1Change = [this] { ++TreeChanges; };
      F.Seams.LoadTransitionGalleries = [this] { ++Galleries; };
      F.Seams.StartUpdateCheck = [this](std::function<void(TUpdateCheckResult)> Done) {
        ++UpdateChecks;
        PendingCheck = std::move(Done);
      };
      F.Seams.ShowUpdateWindow = [this] { ++UpdateWindows; };
      F.Seams.StopThumbnailThread = [this] { ++ThumbnailStops; };
    };
  }
};

// Needs a tab control named PageControl1 in the form; the pointer is used without a check.
QStringList TabTexts(const TMainForm& F) {
  QStringList T;
  auto* Tabs = F.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  for (int i = 0; i < Tabs->count(); ++i) T << Tabs->tabText(i);
  return T;
}

QAction* LangItem(const TProgramHarness& H, int i) { return H.Find<QAction>(QStringLiteral("LangItem%1").arg(i)); }

}  // namespace

TEST(ProgramStart, FirstStartOnAnEmptyStore) {
  const QString Screens =
      IniText(QStringLiteral("Polish.ini"), QStringLiteral("Captions"), QStringLiteral("CAPTION_SCREENS"));
  // Screens names a theme folder below and is the expected category, so an empty text would make
  // the later comparison meaningless.
  ASSERT_FALSE(Screens.isEmpty());
  TSeamLog Log;
  TProgramOptions O;
  O.SystemLangId = PrimaryLangIdOfLocale(QLocale(QStringLiteral("pl_PL")));
  O.Wire = Log.Wire();
  // The second argument prepares the program folder. It has to run before the program starts,
  // since the start looks there for languages and themes.
  TProgramHarness H(O, [&] {
    ShipLanguages({QStringLiteral("Polish.ini"), QStringLiteral("German.ini")});
    QDir().mkpath(ProgramDir() + QStringLiteral("Themes/Alpha"));
    QDir().mkpath(ProgramDir() + QStringLiteral("Themes/") + Screens);
  });

  // The system's language is stored and loaded.
  EXPECT_EQ(ReadInteger(prefs::Language), 21);
  EXPECT_EQ(H.Language, 4);
  EXPECT_EQ(ProductName, QStringLiteral("Quillory"));
  EXPECT_EQ(H.Form->windowTitle(), ApplicationTitle(SlideShow().ProjectName(), QStringLiteral("Quillory")));
  // Only shipped languages are offered; Russian never is.
  EXPECT_TRUE(H.Find<QMenu>(QStringLiteral("ItemLanguage"))->menuAction()->isVisible());
  for (int i = 0; i < 8; ++i) {
    // Index 2 is German and 4 is Polish, the two files shipped above. Only the language in use is
    // checked.
    EXPECT_EQ(LangItem(H, i)->isVisible(), i == 2 || i == 4) << i;
    EXPECT_EQ(LangItem(H, i)->isChecked(), i == 4) << i;
  }
  // The caption is followed by two blanks that are not in the language file, so they are added
  // here.
  EXPECT_EQ(TabTexts(*H.Form).value(0), IniText(QStringLiteral("Polish.ini"), QStringLiteral("MainForm"),
                                                QStringLiteral("MainForm.TabSheet1.Caption")) +
                                            QStringLiteral("  "));
  // No layout stored: maximised, the screens category chosen.
  EXPECT_TRUE(H.Form->isMaximized());
  EXPECT_EQ(H.Find<QComboBox>(QStringLiteral("ThemesBox"))->currentText(), Screens);
  // The data folder, the association, a new project, the start page called once.
  EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
  EXPECT_TRUE(QFileInfo::exists(FileTypeFilesIn(SpecialFolderLocation(CSIDL_APPDATA)).DesktopEntry));
  EXPECT_EQ(SlideShow().CountSlides(), 0);
  // The first call comes from creating the window. The first activation makes the second one
  // below.
  EXPECT_EQ(Log.ShowFrames, 1);
  EXPECT_EQ(H.AudioScope.Audio->InitCalls, 0);  // the start page defers the audio library

  // First activation without arguments: the start page again, no project opened.
  H.FirstActivation();
  EXPECT_FALSE(H.Form->FirstActive());
  EXPECT_EQ(Log.ShowFrames, 2);
  EXPECT_TRUE(Log.Opened.isEmpty());
  // A later activation must do nothing more. The clock is moved by the 100 ms of the activation
  // timer, so that a timer wrongly started again would show in the count.
  H.Form->FormActivate();
  H.AdvanceClock(100);
  EXPECT_EQ(Log.ShowFrames, 2);

  // The update check's first run only stores the moment, five seconds after the start.
  H.AdvanceClock(4799);  // 4999 ms since the start
  // 4799 here and 100 just above leave 100 ms used up by the first activation, 4999 in all, one
  // short of the five seconds.
  EXPECT_FALSE(HasValue(prefs::Update));
  H.AdvanceClock(1);
  EXPECT_EQ(ReadString(prefs::Update), QStringLiteral("2026-12-27T01:02:03Z"));
  EXPECT_EQ(Log.UpdateChecks, 0);
  EXPECT_FALSE(H.Form->UpdateTimer()->Enabled());
}

// Runs one start per row and compares what the first activation does with the argument: a path
// that is missing or is a folder is not handed to OpenProject at all, while an existing file is,
// whatever its content. If opening fails, the start page follows only when its option is on.
TEST(ProgramStart, CommandLineProject) {
  const QString Project = testenv::TestDir() + QStringLiteral("/show.vnp");
  // Needs a real project file on disk, written before there is a window; the show can be reached
  // without the harness.
  ASSERT_TRUE(SlideShow().SaveToFile(Project));
  const QString Text = testenv::WriteFile(QStringLiteral("notes.txt"), "not a project");
  struct TCase {
    const char* Name;
    QString Argument;
    bool OpenResult;
    int StartPageOption;  // -1 not stored
    bool OpensProject;
    bool ShowsStartPage;
  };
  const TCase Cases[] = {
      {"project", Project, true, -1, true, false},
      {"missing path", testenv::TestDir() + QStringLiteral("/gone.vnp"), true, -1, false, true},
      {"not a project, start page on", Text, false, -1, true, true},
      {"not a project, start page off", Text, false, 0, true, false},
      {"a folder", testenv::TestDir(), true, -1, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.StartPageOption >= 0) WriteInteger(prefs::FormStart, C.StartPageOption);
    TSeamLog Log;
    Log.OpenResult = C.OpenResult;
    TProgramOptions O;
    O.Arguments = {C.Argument};
    O.Wire = Log.Wire();
    TProgramHarness H(O);
    // Creating the window may already have called the start page, so only the calls made after
    // this point are compared.
    const int Before = Log.ShowFrames;
    H.FirstActivation();
    EXPECT_EQ(Log.Opened, C.OpensProject ? QStringList{C.Argument} : QStringList{});
    EXPECT_EQ(Log.ShowFrames - Before, C.ShowsStartPage ? 1 : 0);
    H.End();
    // Puts the option back on after the program has ended. Without it the 0 of the fourth case
    // would stay in the store, and the folder case, which stores nothing itself, would not get its
    // start page.
    WriteInteger(prefs::FormStart, 1);
  }
}

TEST(ProgramStart, FirstActivationWithoutAnyActivationEvent) {
  TSeamLog Log;
  TProgramOptions O;
  O.Wire = Log.Wire();
  TProgramHarness H(O);
  // Shown, the event loop turned: the activation timer runs without a WindowActivate.
  fixtures::SpinFor(10);
  // Either the timer is still waiting or it has already fired; both prove that it was started
  // without an activation event.
  EXPECT_TRUE(H.Form->TimerFormActivate()->Enabled() || !H.Form->FirstActive());
  // 99 ms must not be enough and the 100th must be, which pins the interval exactly.
  H.AdvanceClock(99);
  EXPECT_TRUE(H.Form->FirstActive());
  H.AdvanceClock(1);
  EXPECT_FALSE(H.Form->FirstActive());
  EXPECT_EQ(Log.ShowFrames, 2);
}

// The label Transition1 holds the grab and lies over the whole client area while the start page is
// already there below it. It must be gone once the fade has run.
TEST(ProgramStart, StartPageFadesInOverAGrab) {
  TSeamLog Log;
  TProgramOptions O;
  O.Wire = Log.Wire();
  O.FadeDuration = 40;
  TProgramHarness H(O);
  H.FirstActivation();
  auto* Cover = H.Find<QLabel>(QStringLiteral("Transition1"));
  ASSERT_NE(Cover, nullptr);
  EXPECT_EQ(Cover->geometry(), H.Form->rect());
  EXPECT_EQ(Log.ShowFrames, 2);
  // The fade runs in real time, so the test turns the event loop for up to three seconds, far
  // beyond the 40 ms asked for.
  EXPECT_TRUE(fixtures::SpinUntil([&] { return !H.Find<QLabel>(QStringLiteral("Transition1")); }, 3000));
}

TEST(ProgramStart, PolishAndBack) {
  // The harness is made on the heap so that one test can end the program and start it again on the
  // same store.
  const auto Start = [] {
    return std::make_unique<TProgramHarness>(TProgramOptions{}, [] {
      ShipLanguages({QStringLiteral("English.ini"), QStringLiteral("Polish.ini")});
    });
  };
  auto H = Start();
  ASSERT_EQ(H->Language, 0);
  const QStringList English = TabTexts(*H->Form);
  EXPECT_EQ(English.value(1), QStringLiteral("Transitions  "));
  // The caption is a global that a language switch replaces, so its English text is copied for the
  // comparison after switching back.
  const QString EnglishEmpty = CAPTION_COUNT_NULL;

  LangItem(*H, 4)->trigger();
  EXPECT_EQ(ReadInteger(prefs::Language), 21);
  EXPECT_TRUE(LangItem(*H, 4)->isChecked());
  EXPECT_FALSE(LangItem(*H, 0)->isChecked());
  const QStringList Polish = TabTexts(*H->Form);
  // Expected as a literal and not through IniText, so an error shared by the helper and the
  // program would still be noticed.
  EXPECT_EQ(Polish.value(1), QStringLiteral("Przejścia  "));
  EXPECT_EQ(H->Find<QMenu>(QStringLiteral("MenuFile"))->title(), QStringLiteral("Plik"));
  // The progress dialog made before the switch follows it too.
  EXPECT_EQ(H->Form->ProgressForm()->GroupBox1()->title(),
            IniText(QStringLiteral("Polish.ini"), QStringLiteral("ProgressForm"),
                    QStringLiteral("ProgressForm.GroupBox1.Caption")));
  EXPECT_EQ(H->Find<QLabel>(QStringLiteral("StatusPanel0"))->text(),
            IniText(QStringLiteral("Polish.ini"), QStringLiteral("Captions"), QStringLiteral("CAPTION_COUNT_NULL")));
  // The translated part is only the description; the list of extensions after the bar must stay
  // the same in each language.
  EXPECT_EQ(H->Form->Dialogs().OpenMusicDialog.Filter,
            IniText(QStringLiteral("Polish.ini"), QStringLiteral("Captions"), QStringLiteral("CAPTION_MUS_FILTER")) +
                QStringLiteral("|*.mp3;*.wma;*.wav;*.wave"));

  LangItem(*H, 0)->trigger();
  // 9 is the Windows primary language identifier of English, whose index in the menu is 0.
  EXPECT_EQ(ReadInteger(prefs::Language), 9);
  EXPECT_EQ(TabTexts(*H->Form), English);  // two blanks, never more
  EXPECT_EQ(CAPTION_COUNT_NULL, EnglishEmpty);

  // The choice holds at the next start, whatever the system's language.
  LangItem(*H, 4)->trigger();
  // The old program has to end before the new one starts. Assigning directly would build the
  // second harness while the first is still alive.
  H.reset();
  H = Start();
  EXPECT_EQ(H->Language, 4);
  EXPECT_TRUE(LangItem(*H, 4)->isChecked());
  EXPECT_EQ(TabTexts(*H->Form), Polish);
}

TEST(ProgramStart, RussianIsNotShippedSoItsTextsAreBuiltIn) {
  // 25 is the Windows primary language identifier of Russian; the program turns it into index 5.
  WriteInteger(prefs::Language, 25);
  TProgramHarness H(TProgramOptions{}, [] { ShipLanguages({QStringLiteral("English.ini")}); });
  EXPECT_EQ(H.Language, 5);
  // No file: the built-in Russian texts, the product name of a language load all the same.
  EXPECT_TRUE(LanguageFileName.isEmpty());
  EXPECT_EQ(CAPTION_COUNT_NULL, QStringLiteral("Добавьте слайды в проект..."));
  EXPECT_EQ(ProductName, QStringLiteral("Quillory"));
  EXPECT_EQ(H.Find<QLabel>(QStringLiteral("StatusPanel0"))->text(), CAPTION_COUNT_NULL);
  EXPECT_FALSE(LangItem(H, 5)->isVisible());
  EXPECT_TRUE(LangItem(H, 0)->isVisible());
  // English is the only language offered, yet it must not look chosen, because the texts shown are
  // the Russian ones.
  EXPECT_FALSE(LangItem(H, 0)->isChecked());
  EXPECT_EQ(TabTexts(*H.Form).value(0), QStringLiteral("Фотографии  "));
}

// The refusal depends on the dialog being visible, not on its existence: after hiding it the same
// window closes.
TEST(ProgramStart, ClosingIsRefusedWhileTheProgressDialogShows) {
  TProgramHarness H;
  H.Form->ProgressForm()->show();
  EXPECT_FALSE(H.Close());
  EXPECT_TRUE(H.Form->isVisible());
  H.Form->ProgressForm()->hide();
  EXPECT_TRUE(H.Close());
}

TEST(ProgramStart, ClosingAModifiedProject) {
  struct TCase {
    const char* Name;
    int Answer;
    QString SaveAs;  // the save dialog's answer; empty cancels it
    bool Closes;
    bool Saved;
  };
  const QString Target = testenv::TestDir() + QStringLiteral("/saved.vnp");
  const TCase Cases[] = {
      {"cancel", IDCANCEL, {}, false, false},
      {"no", IDNO, {}, true, false},
      {"yes, save cancelled", IDYES, {}, false, false},
      {"yes, saved", IDYES, Target, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Removed before each case, so that the file's existence at the end tells whether this case
    // saved it.
    QFile::remove(Target);
    TProgramHarness H;
    // Set after the start, because the start begins a new project.
    SlideShow().Modified = true;
    H.Ui.QueueAnswer(C.Answer);
    // With no answer queued the save dialog counts as cancelled, which makes the save fail and
    // keeps the window open.
    if (!C.SaveAs.isEmpty()) H.Ui.QueueSave(C.SaveAs);
    EXPECT_EQ(H.Close(), C.Closes);
    ASSERT_EQ(H.Ui.Messages().size(), 1u);
    EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_PROJECT_CHANGE);
    EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(QFileInfo::exists(Target), C.Saved);
    // The show is shared by the whole test program, so the flag would otherwise reach the next
    // case.
    SlideShow().Modified = false;
  }
}

// The start page puts off the audio library, the galleries and the folder tree. Ending the program
// from there must write the layout from what is known, such as the stored path, without starting
// those parts just to ask them.
TEST(ProgramStart, EndStoresTheLayoutWithoutLoadingTheDeferredParts) {
  const QString Folder = testenv::TestDir() + QStringLiteral("/photos");
  QDir().mkpath(Folder);
  WriteString(prefs::Path, Folder);
  WriteInteger(prefs::WindowState, 0);
  TSeamLog Log;
  TProgramOptions O;
  O.Wire = Log.Wire();
  {
    TProgramHarness H(O);
    EXPECT_EQ(H.Form->StartPath, Folder);
    EXPECT_FALSE(H.Form->isMaximized());
    H.Form->resize(900, 640);
    EXPECT_EQ(Log.ThumbnailStops, 0);
    H.End();
    // Ending must stop the thumbnail thread exactly once.
    EXPECT_EQ(Log.ThumbnailStops, 1);
    EXPECT_EQ(H.AudioScope.Audio->InitCalls, 0);
  }
  // Checked after the block, so that the harness's destruction is covered as well.
  EXPECT_EQ(Log.Galleries, 0);
  EXPECT_EQ(Log.TreeChanges, 0);
  EXPECT_EQ(ReadString(prefs::Path), Folder);
  EXPECT_EQ(ReadInteger(prefs::WindowState), 0);
  EXPECT_EQ(ReadInteger(prefs::MainFormW), 900);
  EXPECT_EQ(ReadInteger(prefs::MainFormH), 640);
  // Nothing stored this value before, so the 1 is the default written out at the end.
  EXPECT_EQ(ReadInteger(prefs::PageSavers), 1);
}

TEST(ProgramStart, InitAppRunsEachStepOnce) {
  const QString Folder = testenv::TestDir() + QStringLiteral("/photos");
  QDir().mkpath(Folder);
  WriteString(prefs::Path, Folder);
  TSeamLog Log;
  TProgramOptions O;
  O.Wire = [&](TMainForm& F) {
    // The log's handlers go in first and ShowFrame is emptied after them; the other way round it
    // would be set again. The temporary function may go away, as the handlers point to Log itself.
    Log.Wire()(F);
    F.Seams.ShowFrame = {};  // no start page: creation starts the workspace itself
  };
  TProgramHarness H(O);
  EXPECT_EQ(H.AudioScope.Audio->InitCalls, 1);
  EXPECT_EQ(Log.Galleries, 1);
  EXPECT_EQ(QDir::cleanPath(H.Form->ShellTreePath()), Folder);
  // How many changes the start causes is not fixed, only that there is at least one, so the later
  // checks are relative to this count.
  const int Changes = Log.TreeChanges;
  EXPECT_GE(Changes, 1);
  // A second call must find each step done: no second audio start and no further change of the
  // tree.
  H.Form->InitApp();
  EXPECT_EQ(H.AudioScope.Audio->InitCalls, 1);
  EXPECT_EQ(Log.TreeChanges, Changes);
  // Once bound, a new folder of the tree reaches the browser once.
  H.Form->SetShellTreePath(testenv::TestDir());
  EXPECT_EQ(Log.TreeChanges, Changes + 1);
}

// The layout is read in order and reading stops at the first value of the wrong type. What came
// before is kept: a wrong PanelW still leaves the path but loses the stored page, a wrong
// MainForm_W comes after both. In contrast to an empty store, the window is not maximised in any
// of these cases.
TEST(ProgramStart, WrongTypedLayoutValuesStopTheRestSilently) {
  const QString Folder = testenv::TestDir() + QStringLiteral("/photos");
  QDir().mkpath(Folder);
  struct TCase {
    const char* Name;
    QString Wrong;  // stored as a text where a number belongs
    bool PathKept;
    bool SaversKept;
    bool Maximised;
  };
  const TCase Cases[] = {
      {"PanelW", prefs::PanelW, true, false, false},
      {"PageSavers", prefs::PageSavers, true, false, false},
      {"MainForm_W", prefs::MainFormW, true, true, false},
      {"WindowState", prefs::WindowState, true, true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The end of the case before wrote a full layout, which would hide the values under test.
    ASSERT_TRUE(ClearStore());
    WriteString(prefs::Path, Folder);
    WriteInteger(prefs::PageSavers, 3);
    // Written last, so that in the PageSavers case the text replaces the number 3 stored just
    // above.
    WriteString(C.Wrong, QStringLiteral("wide"));
    TProgramHarness H;
    EXPECT_TRUE(H.Ui.Messages().empty());
    EXPECT_EQ(H.Form->StartPath == Folder, C.PathKept);
    // The number 3 stored above selects ButtonSavers3, so its state shows whether the value was
    // taken.
    EXPECT_EQ(H.Find<QPushButton>(QStringLiteral("ButtonSavers3"))->isChecked(), C.SaversKept);
    EXPECT_EQ(H.Form->isMaximized(), C.Maximised);
    H.End();
  }
}

// The reset ---------------------------------------------------------------------------------

namespace {
struct TResetRun {
  QStringList Args;  // the restart's arguments
  QString Program;
  int Ends = 0;
  QStringList Messages;
};

// Triggers the reset from the menu with the message answers queued beforehand, in the order in
// which the questions come. The result is gathered from the calls the user interface recorded.
TResetRun RunReset(TProgramHarness& H, const std::vector<int>& Answers) {
  for (int A : Answers) H.Ui.QueueAnswer(A);
  // Forgets the calls recorded during the start, so that the messages returned are those of the
  // reset alone.
  H.Ui.Clear();
  H.Find<QAction>(QStringLiteral("ItemClearApp"))->trigger();
  TResetRun R;
  // Other programs started meanwhile are passed over. If there was no restart, Program and Args
  // stay empty, which the refusal tests rely on.
  for (const TUiCall& C : H.Ui.CallsOf(TUiCallKind::StartProgram))
    if (C.Text == TProgramHarness::ProgramFile) {
      R.Program = C.Text;
      R.Args = C.Args;
    }
  for (const TUiCall& C : H.Ui.Messages()) R.Messages << C.Text;
  R.Ends = H.ProcessEnds;
  return R;
}
}  // namespace

TEST(ProgramReset, SavedProjectRestartsWithItsPathAndNothingIsWrittenAtTheEnd) {
  // Blanks and quotation marks in the name check that the path reaches the restart as one
  // argument, unchanged.
  const QString Project = testenv::TestDir() + QStringLiteral("/my \"best\" show.vnp");
  TProgramHarness H;
  ASSERT_TRUE(SlideShow().SaveToFile(Project));
  ASSERT_TRUE(QFileInfo(DataFolder()).isDir());
  WriteInteger(prefs::PanelW, 400);
  // Saved before but modified since: the save question comes; No keeps the file as it was.
  SlideShow().Modified = true;
  // The first answer confirms the reset, the second declines saving. Declining does not stop the
  // reset, and the restart still gets the project's path.
  const TResetRun R = RunReset(H, {IDYES, IDNO});
  EXPECT_EQ(R.Messages, (QStringList{MSG_QUE_CLEAR_APP_SETTINS, MSG_PROJECT_CHANGE, MSG_INF_CLEAR_APP_OK}));
  EXPECT_EQ(R.Program, TProgramHarness::ProgramFile);
  EXPECT_EQ(R.Args, QStringList{Project});
  EXPECT_EQ(R.Ends, 1);
  EXPECT_TRUE(SettingsCleared);
  EXPECT_TRUE(StoredNames().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
  // The old instance ends without writing a thing.
  H.Form->SaveFavoriteFolders();
  H.AdvanceClock(5000);
  H.End();
  EXPECT_TRUE(StoredNames().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
}

// The project has no file yet, so agreeing to save leads to the save dialog. The argument must be
// the path chosen there, which exists only after the save.
TEST(ProgramReset, ModifiedProjectIsSavedFirstAndTheRestartOpensTheSavedFile) {
  const QString Target = testenv::TestDir() + QStringLiteral("/first save.vnp");
  TProgramHarness H;
  SlideShow().Modified = true;
  H.Ui.QueueSave(Target);
  const TResetRun R = RunReset(H, {IDYES, IDYES});
  EXPECT_TRUE(QFileInfo::exists(Target));
  EXPECT_EQ(R.Args, QStringList{Target});
  EXPECT_EQ(R.Ends, 1);
}

TEST(ProgramReset, EndsWithoutResettingWhenRefused) {
  struct TCase {
    const char* Name;
    std::vector<int> Answers;
    bool Modified;
  };
  const TCase Cases[] = {
      {"reset declined", {IDNO}, false},
      {"save question cancelled", {IDYES, IDCANCEL}, true},
      {"save cancelled", {IDYES, IDYES}, true},  // no file chosen: the save fails
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProgramHarness H;
    // Serves as a marker: if it is still stored afterwards, the store was not emptied.
    WriteInteger(prefs::PanelW, 400);
    SlideShow().Modified = C.Modified;
    const TResetRun R = RunReset(H, C.Answers);
    // An empty list means no restart. A restart without a project would show as a list with one
    // empty string.
    EXPECT_TRUE(R.Args.isEmpty());
    EXPECT_EQ(R.Ends, 0);
    EXPECT_FALSE(SettingsCleared);
    EXPECT_TRUE(HasValue(prefs::PanelW));
    EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
    SlideShow().Modified = false;
  }
}

TEST(ProgramReset, NeverSavedProjectRestartsWithAnEmptyArgument) {
  TProgramHarness H;
  const TResetRun R = RunReset(H, {IDYES});
  // One empty argument, not an empty list. The project is unmodified, so the confirmation is the
  // only answer needed.
  EXPECT_EQ(R.Args, QStringList{QString()});
  EXPECT_EQ(R.Ends, 1);
}

TEST(ProgramReset, LinksAreRemovedNeverFollowed) {
  const QString Outside = testenv::TestDir() + QStringLiteral("/outside");
  QDir().mkpath(Outside);
  const QString Kept = testenv::WriteFile(QStringLiteral("outside/keep.txt"), "mine");
  TProgramHarness H;
  // The link lies inside the data folder and leads to a folder outside it. Deleting the data
  // folder has to remove the link and leave the file behind it.
  ASSERT_TRUE(QFile::link(Outside, DataFolder() + QStringLiteral("Linked")));
  const TResetRun R = RunReset(H, {IDYES});
  EXPECT_EQ(R.Ends, 1);
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
  EXPECT_TRUE(QFileInfo::exists(Kept));
}

TEST(ProgramReset, ADataFolderThatIsALinkIsNotDeleted) {
  const QString Elsewhere = testenv::TestDir() + QStringLiteral("/elsewhere");
  QDir().mkpath(Elsewhere);
  const QString Kept = testenv::WriteFile(QStringLiteral("elsewhere/keep.txt"), "mine");
  TProgramHarness H;
  // The start has created a real folder here, which must go before a link can take its name.
  ASSERT_TRUE(QDir(DataFolder()).removeRecursively());
  // cleanPath drops the slash at the end of DataFolder(); the link's name must be that of the
  // folder itself.
  ASSERT_TRUE(QFile::link(Elsewhere, QDir::cleanPath(DataFolder())));
  WriteInteger(prefs::PanelW, 400);
  const TResetRun R = RunReset(H, {IDYES});
  // Message 0 is the reset question, so the failure is message 1. After it nothing else may
  // happen: no restart, no end of the process, and the stored values stay.
  EXPECT_EQ(R.Messages.value(1), MSG_INF_CLEAR_APP_FAIL);
  EXPECT_EQ(R.Ends, 0);
  EXPECT_TRUE(R.Args.isEmpty());
  EXPECT_FALSE(SettingsCleared);
  EXPECT_TRUE(QFileInfo::exists(Kept));
  EXPECT_TRUE(HasValue(prefs::PanelW));
}

// Uncaught exceptions -----------------------------------------------------------------------

TEST(ProgramStart, AnExceptionInAClickHandlerOpensTheReportAndTheProgramGoesOn) {
  TProgramHarness H;
  auto* B = new QPushButton(QStringLiteral("Throw"), H.Form.get());
  B->setGeometry(10, 10, 80, 30);
  B->show();
  int Clicks = 0;
  QObject::connect(B, &QPushButton::clicked, [&] {
    // Only the first click throws, so that the same button can show later that clicks still work.
    if (++Clicks == 1) throw std::runtime_error("broken invariant");
  });
  const auto Handler = [&](const TUncaughtException& E) { H.Form->ApplicationEventsException(E); };
  // Sends a press and a release at the same point inside the button, since it is the release that
  // emits clicked. The exception thus passes through Qt's event delivery before DeliverGuarded
  // catches it.
  const auto ClickThroughTheEventLoop = [&] {
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(5, 5), B->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(5, 5), B->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(B, &Press);
    return QApplication::sendEvent(B, &Release);
  };
  // The window's own report opens, modal, with the exception's lines.
  QString Report;
  // Queued before the click, as the report runs modally inside the handler. It copies the text
  // while the window still exists.
  H.Ui.QueueModal([&](QObject* W) {
    if (auto* Memo = W->findChild<QPlainTextEdit*>()) Report = Memo->toPlainText();
    return IDCANCEL;
  });
  // False tells that the delivery ended in an exception; the handler has been called by then.
  EXPECT_FALSE(DeliverGuarded(ClickThroughTheEventLoop, Handler));
  EXPECT_EQ(H.Ui.CallsOf(TUiCallKind::RunModal).size(), 1u);
  EXPECT_TRUE(Report.contains(QStringLiteral("Type: std::runtime_error\nMsg: broken invariant")))
      << Report.toStdString();
  // Without a report window the plain box says the same.
  H.Form->Seams.ShowErrorReport = {};
  EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("broken invariant"); }, Handler));
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, QStringLiteral("Version: 2.15\nType: std::runtime_error\nMsg: broken invariant"));
  EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_OK | MB_ICONERROR);
  // The window still works.
  EXPECT_TRUE(DeliverGuarded(ClickThroughTheEventLoop, Handler));
  EXPECT_EQ(Clicks, 2);

  // The report window, where there is one, gets the exception instead.
  TUncaughtException Seen;
  H.Form->Seams.ShowErrorReport = [&](const TUncaughtException& E) { Seen = E; };
  EXPECT_FALSE(DeliverGuarded([]() -> bool { throw ERegistryException(QStringLiteral("bad value")); }, Handler));
  EXPECT_EQ(Seen.Type, QStringLiteral("ERegistryException"));
  EXPECT_EQ(Seen.Message, QStringLiteral("bad value"));
  // A thrown value need not be a class: for an int the type's name is reported as well.
  EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }, Handler));
  EXPECT_EQ(Seen.Type, QStringLiteral("int"));
  // Still the one message from before, so neither of the last two exceptions also opened the plain
  // box.
  EXPECT_EQ(H.Ui.Messages().size(), 1u);
}

TEST(ProgramStart, LanguagePicturesFromLangImagesOrTheBuiltInOnes) {
  // The width serves as the mark by which the checks below recognise a picture, as the fallback
  // pictures have other widths.
  const auto Png = [](const QString& Name, int W, QColor C) {
    QImage I(W, 40, QImage::Format_ARGB32);
    I.fill(C);
    QDir().mkpath(ProgramDir() + QStringLiteral("Lang/Images"));
    I.save(ProgramDir() + QStringLiteral("Lang/Images/") + Name, "PNG");
  };
  struct TCase {
    const char* Name;
    uint16_t System;
    int Buttons;  // how many of the four button pictures exist
    bool Hint;
    bool Own;  // the language's own pictures are shown
  };
  // The language's pictures are used all together or not at all: in the second case one missing
  // button picture also drops the three that exist and the hint.
  const TCase Cases[] = {
      {"French, all five", 12, 4, true, true},
      {"French, a button missing", 12, 3, true, false},
      {"German: another suffix, none there", 7, 0, false, false},
      {"Polish: no pictures of its own", 21, 4, true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProgramOptions O;
    O.SystemLangId = C.System;
    TProgramHarness H(O, [&] {
      // The cases share one program folder, so the pictures of the case before must go first.
      QDir(ProgramDir() + QStringLiteral("Lang")).removeRecursively();
      ShipLanguages({QStringLiteral("French.ini"), QStringLiteral("German.ini"), QStringLiteral("Polish.ini")});
      for (int s = 1; s <= C.Buttons; ++s) {
        Png(QStringLiteral("EditSlide_FR_%1.png").arg(s), 70 + s, Qt::green);
        // Pictures with the suffix PL exist in the Polish case too, which proves that they are not
        // picked up.
        Png(QStringLiteral("EditSlide_PL_%1.png").arg(s), 70 + s, Qt::green);
      }
      if (C.Hint) Png(QStringLiteral("AddSlide_FR.png"), 300, Qt::yellow);
    });
    auto* Big = H.Find<TImageButton>(QStringLiteral("ButtonEditSlideBig"));
    ASSERT_NE(Big, nullptr);
    // Button picture s is 70 + s wide, so 71 is the first, used for the normal state, and 74 the
    // fourth, used for the disabled one.
    EXPECT_EQ(Big->NormalImage().Width() == 71, C.Own);
    EXPECT_EQ(Big->DisabledImage().Width() == 74, C.Own);
    const TBitmap32* Hint = H.Form->TimeLineWidget()->StoryBoardHint();
    ASSERT_NE(Hint, nullptr);
    EXPECT_EQ(Hint->Width() == 300, C.Own);
    // Holds in each case: when the language's own pictures are not used, there must still be a
    // built-in one.
    EXPECT_GT(Big->NormalImage().Width(), 0);
    H.End();
    // The language was stored by this start and would win over the system language given in the
    // next case.
    ClearStore();
  }
}

TEST(ProgramStart, TheRandomSeedCanBeGiven) {
  std::vector<int> First, Again;
  {
    TProgramOptions O;
    O.RandomSeed = 1234;
    TProgramHarness H(O);
    // The same four numbers must follow from seeding directly below, so the start may not draw any
    // random number after setting the seed.
    for (int i = 0; i < 4; ++i) First.push_back(Random(1000000));
  }
  SetRandSeed(1234);
  for (int i = 0; i < 4; ++i) Again.push_back(Random(1000000));
  EXPECT_EQ(First, Again);
}

// Stored sizes and counts ---------------------------------------------------------------------

TEST(ProgramStart, StoredWindowSizesAreBroughtIntoTheScreen) {
  struct TCase {
    QSize Stored, Minimum;
    QRect Available;
    QSize Expected;
  };
  const QRect Screen(0, 0, 1920, 1040);
  const TCase Cases[] = {
      {{900, 640}, {700, 580}, Screen, {900, 640}},
      {{60000, 60000}, {700, 580}, Screen, {1920, 1040}},
      {{-5, 10}, {700, 580}, Screen, {700, 580}},
      {{INT32_MIN, INT32_MAX}, {700, 580}, Screen, {700, 1040}},
      {{900, 900}, {700, 580}, QRect(0, 0, 640, 480), {700, 580}},  // the minimum wins on a small screen
      {{60000, 10}, {700, 580}, QRect(), {60000, 580}},             // no screen known: the minimum only
  };
  // The size is limited to the available area first and raised to the minimum last, separately for
  // width and height. So {-5, 10} becomes 700 x 580, and on a 640 x 480 screen the minimum of 700
  // x 580 still holds.
  for (const TCase& C : Cases) EXPECT_EQ(ClampWindowSize(C.Stored, C.Minimum, C.Available), C.Expected);
  EXPECT_EQ(ClampPaneWidth(300, 1000), 300);
  EXPECT_EQ(ClampPaneWidth(60000, 1000), 1000);
  EXPECT_EQ(ClampPaneWidth(-7, 1000), 0);
  // A negative upper limit gives 0, so the result does not become negative even when the window
  // has no room for the pane.
  EXPECT_EQ(ClampPaneWidth(5, -1), 0);

  // The window as started: a stored 60,000 pixels is the screen's available area at most.
  WriteInteger(prefs::WindowState, 0);
  WriteInteger(prefs::MainFormW, 60000);
  WriteInteger(prefs::MainFormH, 60000);
  WriteInteger(prefs::PanelW, 2000000000);
  TProgramHarness H;
  const QRect Area = H.Form->screen()->availableGeometry();
  // The larger of the two is the limit, because on a screen smaller than the window's minimum size
  // the minimum wins.
  EXPECT_LE(H.Form->width(), std::max(Area.width(), H.Form->minimumWidth()));
  EXPECT_LE(H.Form->height(), std::max(Area.height(), H.Form->minimumHeight()));
  EXPECT_GE(H.Form->width(), H.Form->minimumWidth());
  H.End();
}

// A stored count is walked no further than the entries that can exist: 2,000,000,000 recent
// projects or favourites used to loop for hours before the window showed.
TEST(ProgramStart, StoredCountsAreBounded) {
  // Twelve existing files are stored, more than the list accepts, so that the limit and not the
  // lack of entries ends the loading.
  for (int i = 0; i < 12; ++i)
    WriteString(prefs::Project + QString::number(i), testenv::WriteFile(QStringLiteral("p%1.vnp").arg(i), "<?xml?>"));
  WriteInteger(prefs::Projects, 2000000000);
  ASSERT_TRUE(LoadRecentProjects());
  ASSERT_EQ(RecentProjects().size(), kMaxRecentProjects);
  // Counting from p0, p9 as the last one means that ten projects are kept in their stored order.
  EXPECT_TRUE(RecentProjects().back().endsWith(QStringLiteral("/p9.vnp")));

  WriteInteger(prefs::Favorites, 2000000000);
  WriteString(prefs::FavoriteName + QStringLiteral("0"), QStringLiteral("Photos"));
  WriteString(prefs::FavoritePath + QStringLiteral("0"), testenv::TestDir());
  // Valid indexes run from 0 to kMaxFavoriteFolders - 1, so this entry is the first one outside.
  // It would turn up in the names if the loop went one step too far.
  WriteString(prefs::FavoriteName + QString::number(kMaxFavoriteFolders), QStringLiteral("Beyond"));
  WriteString(prefs::FavoritePath + QString::number(kMaxFavoriteFolders), testenv::TestDir());
  TProgramHarness H;
  H.Form->LoadFavoriteFolders();
  EXPECT_EQ(H.Form->FavoritesNames, QStringList{QStringLiteral("Photos")});
  H.End();
  // The list is shared by the whole test program, so it is emptied for the tests that follow.
  RecentProjects().clear();
}
