// The preference store's rules: the update check's date, the favourites, the ".vnp"
// association and the value table.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "app/FileTypeRegistration.h"
#include "app/Preferences.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/TestEnv.h"

namespace {
// The zone is given outright, so the dates compared here do not shift with the time zone of the
// machine.
QDateTime Utc(int Y, int M, int D, int h = 0, int m = 0, int s = 0) {
  return QDateTime(QDate(Y, M, D), QTime(h, m, s), QTimeZone::utc());
}

// One registry object serves the tests, and the key is opened again at each call, so no test
// relies on another one having opened it.
TRegistry& Store() {
  static TRegistry R;
  OpenProductKey(R, RegistryProductName, MakerName);
  return R;
}

// The Exec value read back as a launcher reads it: the value's escapes first, then the quoting.
QStringList SplitExec(const QString& Value) {
  // First pass, over the whole value: a backslash and the character behind it become one
  // character. A backslash that ends the value has nothing to escape and stays.
  QString Unescaped;
  for (int i = 0; i < Value.size(); ++i) {
    if (Value[i] == QLatin1Char('\\') && i + 1 < Value.size()) {
      const QChar N = Value[++i];
      Unescaped += N == QLatin1Char('n')   ? QChar('\n')
                   : N == QLatin1Char('t') ? QChar('\t')
                   : N == QLatin1Char('r') ? QChar('\r')
                   : N == QLatin1Char('s') ? QChar(' ')
                                           : N;
    } else {
      Unescaped += Value[i];
    }
  }
  QStringList Args;
  QString Cur;
  // Have tells that an argument has begun, even if it is still empty. So a pair of quotes with
  // nothing inside counts as an argument, while several spaces in a row add none.
  bool InQuotes = false, Have = false;
  for (int i = 0; i < Unescaped.size(); ++i) {
    const QChar C = Unescaped[i];
    if (InQuotes) {
      // Second pass, inside quotes: a backslash makes the next character literal, so an escaped
      // quote does not end the argument.
      if (C == QLatin1Char('\\') && i + 1 < Unescaped.size())
        Cur += Unescaped[++i];
      else if (C == QLatin1Char('"'))
        InQuotes = false;
      else
        Cur += C;
    } else if (C == QLatin1Char('"')) {
      InQuotes = Have = true;
    } else if (C == QLatin1Char(' ')) {
      if (Have) Args << Cur;
      Cur.clear();
      // A doubled percent sign is a literal one. A single one, as in %f, goes through unchanged,
      // so the tests can look for it.
      Have = false;
    } else if (C == QLatin1Char('%') && i + 1 < Unescaped.size() && Unescaped[i + 1] == QLatin1Char('%')) {
      Cur += C;
      ++i;
      Have = true;
    } else {
      Cur += C;
      Have = true;
    }
  }
  // The last argument has no space behind it to close it.
  if (Have) Args << Cur;
  return Args;
}

// Gives the part after "Exec=" (5 characters) of the first such line, or an empty string if the
// entry has none.
QString ExecLine(const QByteArray& Entry) {
  for (const QByteArray& L : Entry.split('\n'))
    if (L.startsWith("Exec=")) return QString::fromUtf8(L.mid(5));
  return {};
}
}  // namespace

TEST(Preferences, UpdateMomentIsIsoUtc) {
  EXPECT_EQ(EncodeUpdateMoment(Utc(2026, 1, 2, 3, 4, 5)), QStringLiteral("2026-01-02T03:04:05Z"));
  // The zone lies 7200 seconds ahead of UTC, so 05:04:05 there has to be written as 03:04:05Z.
  // Decoding an offset of +02:00 below gives the same moment.
  const QDateTime Local(QDate(2026, 1, 2), QTime(5, 4, 5), QTimeZone(7200));
  EXPECT_EQ(EncodeUpdateMoment(Local), QStringLiteral("2026-01-02T03:04:05Z"));
  EXPECT_EQ(DecodeUpdateMoment(QStringLiteral("2026-01-02T03:04:05Z")), Utc(2026, 1, 2, 3, 4, 5));
  EXPECT_EQ(DecodeUpdateMoment(QStringLiteral("2026-01-02T05:04:05+02:00")), Utc(2026, 1, 2, 3, 4, 5));
  // Text that is no date and an empty value both come back as "no moment", not as some default
  // date.
  EXPECT_FALSE(DecodeUpdateMoment(QStringLiteral("yesterday")).has_value());
  EXPECT_FALSE(DecodeUpdateMoment(QString()).has_value());
}

// Counts whole days in either direction. Eleven days less one second are 10 whole days, so no
// check is due; at eleven days it is. A stored date 11 days in the future is due as well, so a
// clock set back cannot block the check for long.
TEST(Preferences, UpdateCheckIsDueAfterMoreThanTenWholeDays) {
  const QDateTime Last = Utc(2026, 3, 1, 12, 0, 0);
  struct TCase {
    QDateTime Now;
    bool Due;
  };
  const TCase Cases[] = {
      {Last, false},
      {Last.addDays(10), false},
      {Last.addDays(11).addSecs(-1), false},
      {Last.addDays(11), true},
      {Last.addDays(400), true},
      {Last.addDays(-10), false},
      {Last.addDays(-11), true},  // the clock was set back
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(UpdateCheckDue(Last, C.Now), C.Due) << C.Now.toString(Qt::ISODate).toStdString();
}

// The table has to list each name once. A value added to it changes the 19 here, and a name that
// is missing comes back as rdUnknown.
TEST(Preferences, ValueTableNamesEachValueOnceWithItsType) {
  QStringList Names;
  for (const TPreferenceValue& V : PreferenceValues()) Names << QString::fromLatin1(V.Name);
  EXPECT_EQ(Names.size(), 19);
  EXPECT_EQ(Names.removeDuplicates(), 0);
  const auto TypeOf = [](const char* Name) {
    for (const TPreferenceValue& V : PreferenceValues())
      if (qstrcmp(V.Name, Name) == 0) return V.Type;
    return TRegDataType::rdUnknown;
  };
  EXPECT_EQ(TypeOf("Update"), TRegDataType::rdString);
  EXPECT_EQ(TypeOf("FormStart"), TRegDataType::rdInteger);
  EXPECT_EQ(TypeOf("Language"), TRegDataType::rdInteger);
  EXPECT_EQ(TypeOf("ZoomFace"), TRegDataType::rdString);
}

// Follows one start of the program: whether the check is made, whether its date is stored and
// whether the window appears. A failed check keeps the old date, so it is still due at the next
// start.
TEST(Preferences, AutomaticUpdateCheck) {
  struct TCase {
    const char* Name;
    int DaysAgo;
    TUpdateCheckResult Result;
    bool Checks;
    bool Stored;
    bool Shown;
  };
  const TCase Cases[] = {
      {"ten days", 10, ucNewerVersion, false, false, false},
      {"failed", 11, ucFailed, true, false, false},
      {"up to date", 11, ucUpToDate, true, true, false},
      {"newer version", 11, ucNewerVersion, true, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Checks = 0, Shown = 0;
    std::function<void(TUpdateCheckResult)> Done;
    TProgramOptions O;
    O.Wire = [&](TMainForm& F) {
      F.Seams.StartUpdateCheck = [&](std::function<void(TUpdateCheckResult)> D) {
        ++Checks;
        // Keeps the callback instead of calling it, so the test decides when the check ends and
        // with what result.
        Done = std::move(D);
      };
      F.Seams.ShowUpdateWindow = [&] { ++Shown; };
    };
    // DaysAgo counts back from this moment, so it has to agree with the clock the program reads
    // when it starts.
    const QDateTime Start = Utc(2026, 12, 27, 1, 2, 3);
    const QString Before = EncodeUpdateMoment(Start.addDays(-C.DaysAgo));
    Store().WriteString(prefs::Update, Before);
    TProgramHarness H(O);
    H.AdvanceClock(5000);
    EXPECT_EQ(Checks, C.Checks ? 1 : 0);
    // In the ten-day case no check was started, so there is no callback to call.
    if (Done) {
      // The check takes a while; the date is the moment it ends.
      EXPECT_EQ(Store().ReadString(prefs::Update), Before);
      H.Wall = Start.addSecs(90);
      Done(C.Result);
    }
    // The start at 01:02:03 plus 90 seconds gives 01:03:33, the moment the check ended and not the
    // one it began.
    EXPECT_EQ(Store().ReadString(prefs::Update), C.Stored ? EncodeUpdateMoment(Start.addSecs(90)) : Before);
    EXPECT_EQ(Shown, C.Shown ? 1 : 0);
    // Once only.
    H.AdvanceClock(5000);
    EXPECT_EQ(Checks, C.Checks ? 1 : 0);
  }
}

// Goes through a favourite's life: read at the start, renumbered on saving, and dropped when its
// folder has gone.
TEST(Preferences, FavouritesSkipIncompletePairsAndRenumberOnSave) {
  const QString A = testenv::TestDir() + QStringLiteral("/a"), C = testenv::TestDir() + QStringLiteral("/c");
  QDir().mkpath(A);
  QDir().mkpath(C);
  // Written before the harness is made, because the list is read as the program starts. Of the
  // four places, 1 has an empty folder and 2 is not written, so 0 and 3 remain.
  Store().WriteInteger(prefs::Favorites, 4);
  Store().WriteString(QStringLiteral("F_NAME0"), QStringLiteral("Alpha"));
  Store().WriteString(QStringLiteral("F_PATH0"), A);
  Store().WriteString(QStringLiteral("F_NAME1"), QStringLiteral("No folder"));
  Store().WriteString(QStringLiteral("F_PATH1"), QString());
  Store().WriteString(QStringLiteral("F_NAME3"), QStringLiteral("Gamma"));
  Store().WriteString(QStringLiteral("F_PATH3"), C);
  int MenuBuilds = 0;
  TProgramOptions O;
  O.Wire = [&](TMainForm& F) { F.Seams.UpdateFavoritesFolders = [&] { ++MenuBuilds; }; };
  TProgramHarness H(O);
  EXPECT_EQ(H.Form->FavoritesNames, (QStringList{"Alpha", "Gamma"}));
  EXPECT_EQ(H.Form->FavoritesFolders, (QStringList{A, C}));
  EXPECT_EQ(MenuBuilds, 1);
  // Saving closes the gaps: Gamma moves from number 3 to number 1, and the count goes from 4 to 2.
  H.Form->SaveFavoriteFolders();
  EXPECT_EQ(Store().ReadInteger(prefs::Favorites), 2);
  EXPECT_EQ(Store().ReadString(QStringLiteral("F_NAME1")), QStringLiteral("Gamma"));
  EXPECT_EQ(Store().ReadString(QStringLiteral("F_PATH1")), C);

  // A favourite whose folder is gone goes, with a notice.
  QDir(C).removeRecursively();
  QObject Item;
  // The menu item carries its place in the list as the Tag property, so 1 means Gamma, whose
  // folder has just been removed.
  Item.setProperty("Tag", 1);
  H.Form->NewItemClick(&Item);
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_PATH_NOT_FOUND);
  EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(H.Form->FavoritesNames, QStringList{"Alpha"});
  // The menu is built a second time and the shorter list is stored at once, without another call
  // to save.
  EXPECT_EQ(MenuBuilds, 2);
  EXPECT_EQ(Store().ReadInteger(prefs::Favorites), 1);
  // One whose folder is there moves the tree.
  Item.setProperty("Tag", 0);
  H.Form->NewItemClick(&Item);
  EXPECT_EQ(QDir::cleanPath(H.Form->ShellTreePath()), A);
  // Still the one notice from before: a folder that exists raises none.
  EXPECT_EQ(H.Ui.Messages().size(), 1u);
}

// The count is stored as text where a number is expected. The user gets a single error box, and
// the program goes on with an empty list.
TEST(Preferences, UnreadableFavouritesAreReported) {
  Store().WriteString(prefs::Favorites, QStringLiteral("three"));
  TProgramHarness H;
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_NOT_READ_FAVORITES);
  EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(H.Form->FavoritesNames.isEmpty());
}

// The ".vnp" association --------------------------------------------------------------------

TEST(FileTypeRegistration, ExecArgumentsSurviveTheDesktopEntryRules) {
  struct TCase {
    QString Path;
    QString Written;
  };
  const TCase Cases[] = {
      {QStringLiteral("/usr/bin/varnett"), QStringLiteral("/usr/bin/varnett")},
      {QStringLiteral("/opt/My Apps/varnett"), QStringLiteral("\"/opt/My Apps/varnett\"")},
      {QStringLiteral("/opt/a\"b/varnett"), QStringLiteral("\"/opt/a\\\\\"b/varnett\"")},
      {QStringLiteral("/opt/100%/varnett"), QStringLiteral("/opt/100%%/varnett")},
      {QStringLiteral("/opt/$HOME/v`x`"), QStringLiteral("\"/opt/\\\\$HOME/v\\\\`x\\\\`\"")},
      {QStringLiteral("/opt/back\\slash"), QStringLiteral("\"/opt/back\\\\\\\\slash\"")},
      {QStringLiteral("/opt/it's/v;rm -rf"), QStringLiteral("\"/opt/it's/v;rm -rf\"")},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(DesktopExecArgument(C.Path), C.Written) << C.Path.toStdString();
    // A launcher splits the line back into the whole path and the file argument.
    const QString Exec = ExecLine(ProjectDesktopEntry(C.Path));
    EXPECT_EQ(Exec, C.Written + QStringLiteral(" %f"));
    // The round trip is the real requirement: after both passes the path has to be one argument
    // again, with %f as the second.
    const QStringList Args = SplitExec(Exec);
    EXPECT_EQ(Args, (QStringList{C.Path, QStringLiteral("%f")})) << C.Path.toStdString();
  }
}

TEST(FileTypeRegistration, TheFilesSayWhatTheTypeIs) {
  const QByteArray Entry = ProjectDesktopEntry(QStringLiteral("/opt/Varnett Studio/var\"nett"));
  // Compared as a whole, so the order of the lines and the final line break count too.
  EXPECT_EQ(Entry, QByteArray("[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Varnett\n"
                              "Exec=\"/opt/Varnett Studio/var\\\\\"nett\" %f\n"
                              "Icon=application-x-varnett-project\n"
                              "MimeType=application/x-varnett-project;\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"));
  const QByteArray Mime = ProjectMimePackage();
  EXPECT_TRUE(Mime.contains("<mime-type type=\"application/x-varnett-project\">"));
  EXPECT_TRUE(Mime.contains("<comment>Varnett Project</comment>"));
  EXPECT_TRUE(Mime.contains("<glob pattern=\"*.vnp\"/>"));
  const QImage Icon = ProjectFileIcon(48);
  EXPECT_EQ(Icon.size(), QSize(48, 48));
  // The corner is fully transparent and a point low in the middle is opaque, so the icon has a
  // shape and is not a filled square.
  EXPECT_EQ(Icon.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(Icon.pixelColor(24, 40).alpha(), 255);
}

// Registers three times in one folder: fresh, unchanged, and with the program moved. The tool
// runner just records its calls, so no system database is touched.
TEST(FileTypeRegistration, WritesOnlyWhatChangedAndRunsTheUpdatersWithArgumentLists) {
  const QString Home = testenv::TestDir() + QStringLiteral("/data home/");
  std::vector<std::pair<QString, QStringList>> Runs;
  const TToolRunner Run = [&](const QString& P, const QStringList& A) {
    Runs.emplace_back(P, A);
    return true;
  };
  bool Installed = true;
  const TToolFinder Find = [&](const QString& Name) {
    // Reads the flag at each call, so setting it to false later makes both updaters disappear.
    return Installed ? QStringLiteral("/usr/bin/") + Name : QString();
  };
  const TFileTypeFiles Files = FileTypeFilesIn(Home);
  ASSERT_TRUE(RegisterProjectFileTypeIn(Home, QStringLiteral("/opt/v 1/varnett"), Run, Find));
  for (const QString& F : {Files.DesktopEntry, Files.MimePackage, Files.Icon})
    EXPECT_TRUE(QFileInfo::exists(F)) << F.toStdString();
  EXPECT_EQ(QImage(Files.Icon).size(), QSize(48, 48));
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[0].first, QStringLiteral("/usr/bin/update-mime-database"));
  // The folder name holds a space and is still a single item in the list, so nothing has to be
  // quoted for a shell.
  EXPECT_EQ(Runs[0].second, QStringList{Home + QStringLiteral("mime")});
  EXPECT_EQ(Runs[1].first, QStringLiteral("/usr/bin/update-desktop-database"));
  EXPECT_EQ(Runs[1].second, QStringList{Home + QStringLiteral("applications")});

  // The same again: nothing written, nothing run.
  const QDateTime Written = QFileInfo(Files.MimePackage).lastModified();
  // Besides comparing the time, the file is made read-only, so an attempt to write into it again
  // would fail for an ordinary user.
  QFile::setPermissions(Files.MimePackage, QFileDevice::ReadOwner);
  ASSERT_TRUE(RegisterProjectFileTypeIn(Home, QStringLiteral("/opt/v 1/varnett"), Run, Find));
  EXPECT_EQ(Runs.size(), 2u);
  EXPECT_EQ(QFileInfo(Files.MimePackage).lastModified(), Written);
  // The program moved: the entry is written anew; without the updaters nothing is run.
  Installed = false;
  // Missing updaters are no error: the call still succeeds, and the desktop entry gets the new
  // path.
  ASSERT_TRUE(RegisterProjectFileTypeIn(Home, QStringLiteral("/usr/local/bin/varnett"), Run, Find));
  EXPECT_EQ(Runs.size(), 2u);
  EXPECT_EQ(ExecLine(testenv::ReadFile(Files.DesktopEntry)), QStringLiteral("/usr/local/bin/varnett %f"));
}

// Building the harness is enough: the form registers the file type by itself as it starts, in the
// user's data folder and with the path of the running program.
TEST(FileTypeRegistration, TheWindowRegistersAtEveryStart) {
  TProgramHarness H;
  const TFileTypeFiles Files = FileTypeFilesIn(SpecialFolderLocation(CSIDL_APPDATA));
  const QStringList Args = SplitExec(ExecLine(testenv::ReadFile(Files.DesktopEntry)));
  EXPECT_EQ(Args, (QStringList{TProgramHarness::ProgramFile, QStringLiteral("%f")}));
}
