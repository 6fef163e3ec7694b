// Where the main window's file dialogs open and what they offer: beside the current project when
// it has a file, else in the user's Pictures (photos), Music (music) or Documents (projects,
// built shows) folder when that exists, else in the home folder; never the process's working
// folder. The built-show and screen-saver dialogs list plain files and name no Windows
// extension.
#include <gtest/gtest.h>

#include <QDir>

#include "app/FileDialogRecords.h"
#include "app/MainForm.h"
#include "foundation/FileUtils.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

// The home folder of every test is its own folder; the user folders exist only where made.
const QString Home() { return testenv::TestDir() + QLatin1Char('/'); }

struct TDialogCase {
  const char* What;
  const char* Dialog;
  const char* UserFolder;  // the user folder the dialog falls back to
  std::function<void(TMainFormHarness&)> Open;
};

std::vector<TDialogCase> Cases() {
  return {
      {"add pictures", "OpenImageDialog", "Pictures",
       [](TMainFormHarness& H) { H.Form->AddImageItem2Click(H.Action(QStringLiteral("AddImageItem2"))); }},
      {"add music", "OpenMusicDialog", "Music",
       [](TMainFormHarness& H) { H.Form->AddImageItem2Click(H.Action(QStringLiteral("ItemMusicAdd"))); }},
      {"open project", "OpenProjectDialog1", "Documents", [](TMainFormHarness& H) { H.Form->OpenProject(QString()); }},
  };
}

// The folder the one open dialog of Open was shown in.
QString ShownFolder(TMainFormHarness& H, const TDialogCase& C) {
  H.Ui.Clear();
  C.Open(H);
  const auto Opens = H.Ui.CallsOf(TUiCallKind::OpenFiles);
  if (Opens.size() != 1u) return QStringLiteral("<%1 dialogs>").arg(Opens.size());
  EXPECT_EQ(Opens[0].Text, QString::fromLatin1(C.Dialog));
  return Opens[0].Folder;
}

TEST(DialogFolders, OpenDialogsStartBesideTheProjectElseInTheUsersFolderElseAtHome) {
  for (const TDialogCase& C : Cases()) {
    SCOPED_TRACE(C.What);
    TMainFormHarness H;
    SlideShow().FileProject.clear();
    const QString User = Home() + QString::fromLatin1(C.UserFolder);
    QDir(User).removeRecursively();
    // No project file and no user folder: the home folder.
    EXPECT_EQ(ShownFolder(H, C), Home());
    // The user's own folder once it exists.
    ASSERT_TRUE(QDir().mkpath(User));
    EXPECT_EQ(ShownFolder(H, C), User + QLatin1Char('/'));
    // Beside the project once it has a file.
    const QString Project = Home() + QStringLiteral("trips/2026 summer/Holiday.vnp");
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("trips/2026 summer")));
    SlideShow().FileProject = Project;
    SlideShow().Modified = false;
    EXPECT_EQ(ShownFolder(H, C), Home() + QStringLiteral("trips/2026 summer/"));
    // A project whose folder went away: the user's folder again.
    SlideShow().FileProject = Home() + QStringLiteral("gone/Holiday.vnp");
    EXPECT_EQ(ShownFolder(H, C), User + QLatin1Char('/'));
    SlideShow().FileProject.clear();
  }
}

TEST(DialogFolders, SaveDialogsProposeTheNameBesideTheProjectElseInDocuments) {
  TMainFormHarness H;
  SlideShow().FileProject.clear();
  ASSERT_GE(SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("a.png"), Qt::red, QSize(32, 24))), 0);
  ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("Documents")));
  H.Form->SaveProject(true);  // cancelled
  const QString Saved = Home() + QStringLiteral("shows/Holiday.vnp");
  ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("shows")));
  H.Ui.QueueSave(Saved);
  ASSERT_TRUE(H.Form->SaveProject(true));
  H.Form->SaveProject(true);  // cancelled, now beside the saved project
  const auto Saves = H.Ui.CallsOf(TUiCallKind::SaveFile);
  ASSERT_EQ(Saves.size(), 3u);
  EXPECT_EQ(Saves[0].Folder, Home() + QStringLiteral("Documents/") + CAPTION_DEF_PROJECT_NAME);
  EXPECT_EQ(Saves[1].Folder, Home() + QStringLiteral("Documents/") + CAPTION_DEF_PROJECT_NAME);
  EXPECT_EQ(Saves[2].Folder, Home() + QStringLiteral("shows/Holiday"));
  for (const auto& S : Saves)
    EXPECT_EQ(S.Caption, CAPTION_VNP_FILTER + QStringLiteral("|*.vnp|") + CAPTION_ALL_FILTER + QStringLiteral("|*.*"));
  SlideShow().FileProject.clear();
}

TEST(DialogFolders, BuiltShowDialogsOfferThePlainExecutable) {
  // In every language the description loses the pattern it names; the pattern is every file.
  const TFileDialogRecords R = MakeFileDialogRecords();
  EXPECT_EQ(R.SaveExeDialog.Filter, QStringLiteral("Исполняемый файл|*"));
  EXPECT_EQ(R.SaveScrDialog.Filter, QStringLiteral("Экранная заставка|*"));
  EXPECT_TRUE(R.SaveExeDialog.DefaultExt.isEmpty());
  EXPECT_TRUE(R.SaveScrDialog.DefaultExt.isEmpty());
  EXPECT_FALSE(R.SaveExeDialog.Filter.contains(QStringLiteral(".exe")));
  EXPECT_FALSE(R.SaveScrDialog.Filter.contains(QStringLiteral(".scr")));
}

TEST(DialogFolders, StartFolderRule) {
  struct {
    const char* What;
    QString Project;
    int Csidl;
    QString Made;  // folder made before asking; empty for none
    QString Expected;
  } Table[] = {
      {"nothing exists", QString(), CSIDL_MYPICTURES, QString(), Home()},
      {"pictures", QString(), CSIDL_MYPICTURES, Home() + "Pictures", Home() + "Pictures/"},
      {"music", QString(), CSIDL_MYMUSIC, Home() + "Music", Home() + "Music/"},
      {"documents", QString(), CSIDL_PERSONAL, Home() + "Documents", Home() + "Documents/"},
      {"beside the project", Home() + "p/a.vnp", CSIDL_MYMUSIC, Home() + "p", Home() + "p/"},
      {"a project written with backslashes", Home() + "q\\b.vnp", CSIDL_MYMUSIC, Home() + "q", Home() + "q/"},
      {"a relative project name", QStringLiteral("a.vnp"), CSIDL_PERSONAL, QString(), Home()},
  };
  for (const auto& C : Table) {
    SCOPED_TRACE(C.What);
    for (const char* Sub : {"Pictures", "Music", "Documents", "p", "q"}) QDir(Home() + Sub).removeRecursively();
    if (!C.Made.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(C.Made));
    }
    EXPECT_EQ(DialogStartFolder(C.Project, C.Csidl), C.Expected);
  }
}

}  // namespace
