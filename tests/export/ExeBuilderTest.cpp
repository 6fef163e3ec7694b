#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <QFileInfo>
#include <QObject>
#include <QProcess>

#include "export/ExeBuilder.h"
#include "export/ExeIcon.h"
#include "export/ProjectFiles.h"
#include "export/ShowUnpack.h"
#include "foundation/FileArchive.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

const QByteArray kStub("0123456789ABCDEF");  // 16 bytes, not ELF
// The literal is split because a hex escape takes every hex digit that follows, so the E of ELF
// would become part of it. One byte and 15 characters make 16, the same length as kStub.
const QByteArray kElfStub(
    "\x7f"
    "ELF0123456789AB",
    16);

QByteArray Icon() { return fixtures::TinyIcon(); }

// Each file gets its own short contents, so a test can recognise it inside the built program or
// after unpacking. The secret file is only ever named in a caption, so it must never be packed.
class ExeBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUiService(&ui);
    program = testenv::TestDir() + "/program/";
    QDir().mkpath(program);
    // The folder object needs a path that is known only here, which is why the member is optional
    // and filled in SetUp.
    folder.emplace(program);
    loader = testenv::WriteFile("program/slideloader", "LOADER");
    stub = testenv::WriteFile("program/Blank1.dat", kStub);
    photo = testenv::WriteFile("media/a.jpg", "PHOTO-A");
    mask = testenv::WriteFile("media/mask.png", "MASK");
    secret = testenv::WriteFile("private/secret.txt", "SECRET");
    target = testenv::TestDir() + "/out/show.exe";
    QDir().mkpath(testenv::TestDir() + "/out");
    builder.SetFileOps(Ops());
  }
  // The service is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture goes away.
  void TearDown() override { SetUiService(nullptr); }

  TExeFileOps Ops() {
    TExeFileOps ops = SystemExeFileOps();
    // Waits are written down instead of slept through; the other operations remain the system's
    // own. Tests that need a failure replace one more of them.
    ops.Sleep = [this](int ms) { sleeps.push_back(ms); };
    return ops;
  }

  // Two slides naming the same photo, the mask only inside the first photo's effects string
  // and a caption naming a private file.
  void MakeShow(const QString& icon = QString()) {
    for (int i = 0; i < 2; ++i) {
      auto slide = std::make_unique<TSlide>();
      auto image = std::make_unique<TImageObject>();
      image->FileName = photo;
      if (i == 0) {
        image->EffectsObject().IsDefault = false;
        // The effects are XML kept as text, with the angle brackets written as the character codes
        // 60 and 62. The mask's path appears nowhere else, so it is packed only if the builder
        // looks inside this string.
        image->EffectsObject().EffectsValues = "&#60;Effects&#62;&#60;Vignette&#62;&#60;F&#62;" + mask +
                                               "&#60;/F&#62;&#60;/Vignette&#62;&#60;/Effects&#62;";
      }
      slide->AddObject(std::move(image));
      auto text = std::make_unique<TTextObject>();
      text->Text = secret;
      slide->AddObject(std::move(text));
      show.AddSlide(std::move(slide), false);
    }
    show.IconName = icon;
  }

  // Finds work files by the start of their name, which covers both SlideShow.temp and the numbered
  // names.
  QStringList Leftovers(const QString& dir) const { return QDir(dir).entryList({"SlideShow*"}, QDir::Files); }

  TScriptedUiService ui;
  std::optional<testenv::ProgramFolderAt> folder;
  QString program, loader, stub, photo, mask, secret, target;
  TSlideShow show;
  TFakeProgress progress;
  QObject owner;
  // The builder keeps working with these two objects, so they are declared above it: members are
  // built in order and destroyed in reverse.
  TExeBuilder builder{&progress, &owner};
  std::vector<int> sleeps;
};

TEST_F(ExeBuilderTest, WritesStubThenArchiveOfProjectLoaderAndMediaOnce) {
  MakeShow();
  // A plain QObject has no such property, so this adds one. The check at the end wants it true
  // after the build, so the owner is not left disabled.
  owner.setProperty("enabled", true);
  ASSERT_TRUE(builder.BuildExe(stub, &show, target));
  EXPECT_TRUE(ui.Messages().empty());

  const QByteArray out = testenv::ReadFile(target);
  EXPECT_EQ(out.left(16), kStub);
  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(target));
  // The four are the project, the loader, the photo and the mask. The photo is stored once
  // although two slides use it, and the caption's file is missing.
  ASSERT_EQ(archive.Files().size(), 4);
  EXPECT_TRUE(archive.Files()[0].endsWith("/SlideShow.vnp"));
  EXPECT_EQ(archive.Files().mid(1), (QStringList{loader, photo, mask}));
  // The stub is 16 bytes long, so the first member begins at 16. Each later one begins where the
  // one before it ends, with no gaps.
  EXPECT_EQ(archive.Positions()[0].PositionBegin, 16);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(archive.Positions()[i].PositionBegin, archive.Positions()[i - 1].PositionEnd);
  EXPECT_EQ(out.mid(archive.Positions()[2].PositionBegin, 7), "PHOTO-A");
  // Files() lists the references in the order they are met, repeats included: photo and mask from
  // the first slide, photo from the second. Only the archive drops the duplicate.
  EXPECT_EQ(builder.Files(), (QStringList{photo, mask, photo}));

  // This is 0755 in Unix terms. Qt reports the rights of the owner and of the current user
  // separately, and here they are the same person, so both sets appear.
  EXPECT_EQ(QFileInfo(target).permissions() & 0x7777,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::ExeOther);
  EXPECT_FALSE(QFileInfo::exists(archive.Files()[0]));  // the temporary project is gone
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
  ASSERT_EQ(progress.Settings.size(), 1u);
  EXPECT_EQ(progress.Settings[0].ParentForm, &owner);
  EXPECT_TRUE(progress.Settings[0].ShowStopButton);
  EXPECT_EQ(progress.ShowCount, 1);
  EXPECT_EQ(progress.HideCount, 1);
  EXPECT_FALSE(progress.Visible());
  EXPECT_EQ(progress.Positions, (std::vector<int>{0, 25, 50, 75}));  // the archive reports i / n per member
  EXPECT_TRUE(owner.property("enabled").toBool());
  // Waiting belongs to a rename that has to be tried again; here the first one worked.
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(ExeBuilderTest, LanguageFileIsMemberThree) {
  MakeShow();
  const QString lang = testenv::WriteFile("program/Lang/English.ini", "[Main]");
  const QString saved = LanguageFileName;
  LanguageFileName = lang;
  const bool ok = builder.BuildExe(stub, &show, target);
  // The language file name is a global, so it is put back before the assertion, which would leave
  // the test at once on failure.
  LanguageFileName = saved;
  ASSERT_TRUE(ok);
  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(target));
  EXPECT_EQ(archive.Files().mid(1), (QStringList{loader, lang, photo, mask}));
}

TEST_F(ExeBuilderTest, RefusesWithoutStubShowOrSlides) {
  MakeShow();
  const QString empty = testenv::WriteFile("program/Empty.dat", "");
  // A missing stub, an empty one, no show and a show without slides are all refused before
  // progress is shown or a file is made, and without a message.
  EXPECT_FALSE(builder.BuildExe(program + "Missing.dat", &show, target));
  EXPECT_FALSE(builder.BuildExe(empty, &show, target));
  EXPECT_FALSE(builder.BuildExe(stub, nullptr, target));
  TSlideShow none;
  EXPECT_FALSE(builder.BuildExe(stub, &none, target));
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(progress.ShowCount, 0);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
}

TEST_F(ExeBuilderTest, ReplacesAnExistingTarget) {
  MakeShow();
  testenv::WriteFile("out/show.exe", "OLD");
  ASSERT_TRUE(builder.BuildExe(stub, &show, target));
  EXPECT_EQ(testenv::ReadFile(target).left(16), kStub);
}

TEST_F(ExeBuilderTest, CancelKeepsTheOldTargetAndRemovesTheWorkFile) {
  MakeShow();
  testenv::WriteFile("out/show.exe", "OLD");
  progress.StopAtPosition = 1;
  EXPECT_FALSE(builder.BuildExe(stub, &show, target));
  EXPECT_EQ(testenv::ReadFile(target), "OLD");
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
  // Stopping is the user's own choice, so the build returns false without a message, and progress
  // is still hidden exactly once.
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_FALSE(progress.Visible());
  EXPECT_EQ(progress.HideCount, 1);
}

TEST_F(ExeBuilderTest, FailedRenameKeepsTargetAndNamesTheWorkFile) {
  MakeShow();
  testenv::WriteFile("out/show.exe", "OLD");
  TExeFileOps ops = Ops();
  // The build itself succeeds and only the last step fails, so the work file holds a complete
  // program. It is therefore kept, and the message gives its path.
  ops.Rename = [](const QString&, const QString&) { return false; };
  builder.SetFileOps(ops);
  EXPECT_FALSE(builder.BuildExe(stub, &show, target));
  EXPECT_EQ(testenv::ReadFile(target), "OLD");
  const QString work = testenv::TestDir() + "/out/SlideShow.temp";
  EXPECT_TRUE(QFileInfo::exists(work));
  // The rename is tried again after each wait: 151 waits of 100 ms would be about 15 seconds if
  // they were really slept.
  EXPECT_EQ(sleeps, std::vector<int>(151, 100));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_NOT_SAVE_FILE + "\r\nEInOutError: " + work);
  EXPECT_EQ(ui.Messages()[0].Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_FALSE(progress.Visible());
}

TEST_F(ExeBuilderTest, FailedDeletionAfterCancelIsReported) {
  MakeShow();
  testenv::WriteFile("out/show.exe", "OLD");
  TExeFileOps ops = Ops();
  // Cancelling normally deletes the work file. When that fails, the file stays behind, so the user
  // is told where it is, unlike after an ordinary cancel.
  ops.Remove = [](const QString&) { return false; };
  builder.SetFileOps(ops);
  progress.StopAtPosition = 1;
  EXPECT_FALSE(builder.BuildExe(stub, &show, target));
  EXPECT_EQ(testenv::ReadFile(target), "OLD");
  const QString work = testenv::TestDir() + "/out/SlideShow.temp";
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_NOT_SAVE_FILE + "\r\nEInOutError: " + work);
}

// A full disk stops the archive half-written: the work file goes, the old target stays, and the
// message names the cause.
TEST_F(ExeBuilderTest, FullDiskRemovesTheWorkFileAndSaysSo) {
  // At 256 KiB the photo alone is four times the limit of 64 KiB set below, so the archive can't
  // fit. It is written before the limit applies, as it would otherwise fail here.
  photo = testenv::WriteFile("media/a.jpg", QByteArray(256 << 10, 'P'));
  MakeShow();
  testenv::WriteFile("out/show.exe", "OLD");
  bool built = true;
  {
    // The inner block ends the limit before the checks, so that the second build and any other
    // file the test writes have room again.
    fixtures::TFileSizeLimit full(64 << 10);
    ASSERT_TRUE(full.Set());
    built = builder.BuildExe(stub, &show, target);
  }
  EXPECT_FALSE(built);
  ASSERT_EQ(ui.Messages().size(), 1u);
  // The message names the target the user chose and not the work file, which is gone by then.
  EXPECT_EQ(ui.Messages()[0].Text, MSG_NOT_SAVE_FILE + "\r\nEWriteError: " + target + ": " + MSG_NO_SPACE_LEFT);
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
  EXPECT_EQ(testenv::ReadFile(target), "OLD");
  // With room again the same build succeeds.
  ui.Clear();
  EXPECT_TRUE(builder.BuildExe(stub, &show, target));
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
}

// Missing media are listed once, before anything is written; the user goes on without them or
// stops with nothing to report.
TEST_F(ExeBuilderTest, MissingFilesAreListedOnceBeforeBuilding) {
  MakeShow();
  const QString gone = testenv::TestDir() + "/media/gone.jpg";
  const QString music = testenv::TestDir() + "/media/song.mp3";
  for (int i = 0; i < 2; ++i) {
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = gone;  // twice: listed once
    slide->AddObject(std::move(image));
    show.AddSlide(std::move(slide), false);
  }
  // The music is a second kind of reference, so the list has to cover sound tracks as well as
  // images.
  auto track = std::make_unique<TSoundObject>();
  track->Params.FileName = music;
  show.Tracks.push_back(std::move(track));
  // In the project's order: its music is written before its slides.
  const QString question = QString(MSG_MISSING_MEDIA).replace("%s", music + "\r\n" + gone);

  ui.QueueAnswer(IDNO);
  EXPECT_FALSE(builder.BuildExe(stub, &show, target));
  // The build returns false here just as it does for a failure; this flag is what tells a caller
  // that the user declined and needs no error message.
  EXPECT_TRUE(builder.StoppedByUser());
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, question);
  EXPECT_EQ(ui.Messages()[0].Flags, MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(builder.MissingFiles(), (QStringList{music, gone}));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(Leftovers(testenv::TestDir() + "/out").isEmpty());
  // The question comes before the progress window, so a No leaves nothing to hide or delete.
  EXPECT_EQ(progress.ShowCount, 0);

  ui.Clear();
  ui.QueueAnswer(IDYES);
  EXPECT_TRUE(builder.BuildExe(stub, &show, target));
  // The flag describes the latest build only: the same builder was stopped a moment ago and now
  // reports false.
  EXPECT_FALSE(builder.StoppedByUser());
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, question);
  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(target));
  // Neither missing file has a member in the archive; the files that exist are packed as usual.
  EXPECT_EQ(archive.Files().mid(1), (QStringList{loader, photo, mask}));
}

TEST_F(ExeBuilderTest, WorkFileNeverTakesAnExistingName) {
  MakeShow();
  testenv::WriteFile("out/SlideShow.temp", "SOMEONE ELSE'S");
  const QString second = testenv::TestDir() + "/out/saver.scr";
  std::vector<QString> renamed;
  TExeFileOps ops = Ops();
  // Notes which work file is renamed, then does the real rename, so both builds finish normally.
  ops.Rename = [&](const QString& from, const QString& to) {
    renamed.push_back(from);
    return SystemExeFileOps().Rename(from, to);
  };
  builder.SetFileOps(ops);
  ASSERT_TRUE(builder.BuildExe(stub, &show, target));
  TExeBuilder other(&progress, nullptr);
  other.SetFileOps(ops);
  ASSERT_TRUE(other.BuildExe(stub, &show, second));
  EXPECT_EQ(testenv::ReadFile(testenv::TestDir() + "/out/SlideShow.temp"), "SOMEONE ELSE'S");
  ASSERT_EQ(renamed.size(), 2u);
  EXPECT_TRUE(renamed[0].endsWith("/out/SlideShow_0.temp"));
  // Both builds use the same numbered name: the first rename moved that file away, which left the
  // name free for the second.
  EXPECT_TRUE(renamed[1].endsWith("/out/SlideShow_0.temp"));
  EXPECT_TRUE(QFileInfo::exists(target) && QFileInfo::exists(second));
}

TEST_F(ExeBuilderTest, IconOnElfStubIsPackedWithoutMessage) {
  const QString icon = testenv::WriteFile("media/show.ico", Icon());
  MakeShow(icon);
  const QString elf = testenv::WriteFile("program/Blank2.dat", kElfStub);
  ASSERT_TRUE(builder.BuildExe(elf, &show, target));
  EXPECT_TRUE(ui.Messages().empty());
  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(target));
  // The project and the loader hold places 0 and 1, so the icon can come at 2 at the earliest. Its
  // exact place among the media is left open.
  EXPECT_GE(archive.IndexOfFile(icon), 2);
  // The icon travels as a member of the archive; the stub's own bytes are not changed.
  EXPECT_EQ(testenv::ReadFile(target).left(16), kElfStub);
}

TEST_F(ExeBuilderTest, IconOnStubThatIsNotElfSaysSoAndGoesOn) {
  MakeShow(testenv::WriteFile("media/show.ico", Icon()));
  ASSERT_TRUE(builder.BuildExe(stub, &show, target));
  // An icon that can't be applied is no reason to stop: the build returns true and the user gets
  // one message.
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text,
            MSG_UPDATE_ICON + "\r\nIcon replacement is not supported for a stub that is not ELF.");
}

TEST(ExeIcon, IsValidIconFile) {
  const QByteArray good = Icon();
  QByteArray overflow = good;
  // An icon file has a 6-byte header followed by 16-byte entries, and an entry keeps the image's
  // offset in its bytes 12 to 15. With all four set, the offset is 4,294,967,295, and adding a
  // size to it in 32 bits would wrap round to a small number.
  overflow[12 + 6] = char(0xFF);  // offset 0xFF0000.. + size overflows or passes the end
  overflow[13 + 6] = char(0xFF);
  overflow[14 + 6] = char(0xFF);
  overflow[15 + 6] = char(0xFF);
  QByteArray twoEntries = good;
  twoEntries[4] = 2;  // the directory would need 38 bytes
  const struct {
    QByteArray Bytes;
    bool Valid;
  } cases[] = {
      {good, true},
      {QByteArray("\0\0\1\0\0\0", 6), true},  // no images
      {QByteArray("\0\0\1\0\0", 5), false},
      {QByteArray("MZ\1\0\0\0", 6), false},
      {good.left(good.size() - 1), false},  // image runs past the end
      {overflow, false},
      {twoEntries, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidIconFile(reinterpret_cast<const uint8_t*>(c.Bytes.constData()), size_t(c.Bytes.size())), c.Valid)
        << c.Bytes.toHex().constData();
}

TEST(ExeIcon, ReplaceExeIconTexts) {
  const QString elf = testenv::WriteFile("a.bin", kElfStub);
  const QString other = testenv::WriteFile("b.bin", kStub);
  const QString icon = testenv::WriteFile("i.ico", Icon());
  const QString bad = testenv::WriteFile("bad.ico", "MZ....");
  // One byte over the limit. Zeros are no valid icon either, so the answer "too large" shows that
  // the size is checked before the contents.
  const QString big = testenv::WriteFile("big.ico", QByteArray(kMaxIconFileSize + 1, '\0'));
  QString error;
  EXPECT_TRUE(ReplaceExeMainIcon(elf, icon));
  EXPECT_FALSE(ReplaceExeMainIcon(other, icon));
  EXPECT_TRUE(ReplaceExeIcon(elf, icon, error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(ReplaceExeIcon(elf, big, error));
  EXPECT_EQ(error, "Icon file is too large");
  EXPECT_FALSE(ReplaceExeIcon(elf, bad, error));
  EXPECT_EQ(error, "Icon file is invalid");
  EXPECT_FALSE(ReplaceExeIcon(other, icon, error));
  EXPECT_EQ(error, "Icon replacement is not supported for a stub that is not ELF.");
  // A device or a pipe is no icon, refused at once; a huge one as too large before reading.
  const QString zero = testenv::TestDir() + "/zero.ico", pipe = testenv::TestDir() + "/pipe.ico";
  // Reading the first would never reach an end, and opening the second for reading would normally
  // wait for a writer. The kind of file has to be checked before either is tried.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& name : {zero, pipe}) {
    EXPECT_FALSE(ReplaceExeIcon(elf, name, error));
    EXPECT_EQ(error, "Icon file is invalid") << name.toStdString();
  }
}

// The player's side -------------------------------------------------------------------------

TEST(ShowUnpack, MemberExtractPath) {
  // Stored names become relative paths: leading slashes, empty parts and single dots go,
  // backslashes become slashes and a drive loses its colon. A ".." part or a null character gives
  // an empty path, which means refused. "/a/../b" is refused too, although it would come out as a
  // harmless "/b".
  const struct {
    QString Name, Path;
  } cases[] = {
      {"/home/u/a.jpg", "home/u/a.jpg"},
      {"C:\\Photos\\a.jpg", "C/Photos/a.jpg"},
      {"//x/./y", "x/y"},
      {"/a/../b", ""},
      {"..", ""},
      {"", ""},
      {QString("a") + QChar(0) + "b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MemberExtractPath(c.Name), c.Path) << c.Name.toStdString();
}

TEST_F(ExeBuilderTest, PlayerUnpacksAndPointsTheProjectAtTheCopies) {
  MakeShow();
  ASSERT_TRUE(builder.BuildExe(stub, &show, target));
  const QString dir = testenv::TestDir() + "/unpacked";
  QDir().mkpath(dir);
  QFile self(target);
  ASSERT_TRUE(self.open(QIODevice::ReadOnly));
  TUnpackedShow unpacked;
  QString error;
  ASSERT_TRUE(UnpackShow(&self, dir, unpacked, error)) << error.toStdString();
  // The loader's stored name is an absolute path starting with a slash, so adding it to the folder
  // gives the place of the copy. The photo and mask below follow the same rule.
  EXPECT_EQ(unpacked.SlideLoader, dir + loader);
  EXPECT_TRUE(QFileInfo(unpacked.SlideLoader).isExecutable());
  EXPECT_EQ(unpacked.LanguageFile, "");
  EXPECT_EQ(testenv::ReadFile(unpacked.PathOf(photo)), "PHOTO-A");
  EXPECT_EQ(testenv::ReadFile(unpacked.PathOf(mask)), "MASK");
  // Unpacking alone leaves the project naming the original files. This step points it at the
  // copies, so it must come before the project is loaded.
  ASSERT_TRUE(MapProjectFiles(unpacked));

  TSlideShow played;
  // LoadFromFile returns the error text, so an empty string means success.
  EXPECT_EQ(played.LoadFromFile(unpacked.ProjectFile), "");
  ASSERT_EQ(played.CountSlides(), 2);
  EXPECT_EQ(played.GetSlide(1)->ImageObject()->FileName, dir + photo);
  // The mask's path inside the effects string must be changed as well, not just the plain file
  // name fields.
  EXPECT_TRUE(played.GetSlide(0)->ImageObject()->EffectsObject().EffectsValues.contains(dir + mask));
  // The caption is text, not a reference: it stays as written.
  QString text;
  played.SaveToText(text, QString(), smxFileProject);
  EXPECT_TRUE(text.contains(secret));
}

TEST_F(ExeBuilderTest, PlayerRefusesEscapingAndDamagedArchives) {
  const QString dir = testenv::TestDir() + "/unpacked";
  QDir().mkpath(dir);
  // A crafted archive whose third member climbs out of the folder.
  const QString escaping = testenv::TestDir() + "/media/../media/a.jpg";
  TFileArchive crafted;
  crafted.AddFile(photo);
  crafted.AddFile(loader);
  crafted.AddFile(escaping);
  QFile out(testenv::TestDir() + "/crafted.bin");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(kStub);
  ASSERT_TRUE(crafted.SaveToStream(&out));
  out.close();
  QFile in(out.fileName());
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  TUnpackedShow unpacked;
  QString error;
  EXPECT_FALSE(UnpackShow(&in, dir, unpacked, error));
  EXPECT_EQ(error, "The attached show names a file outside its folder: " + escaping);

  // The bare stub is 16 bytes with no archive behind it, which gives the same message as a damaged
  // one.
  QFile plain(stub);
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_FALSE(UnpackShow(&plain, dir, unpacked, error));
  EXPECT_EQ(error, "No show is attached to this program, or it is damaged.");

  // 2,002 members each claiming the whole body (1 KiB of archive would unpack to 2 MiB):
  // refused as damaged before anything is written.
  QByteArray bomb = kStub + QByteArray(1000, 'z');
  // Stub and body come to 1,016 bytes, and that is where the directory starts. Each entry claims
  // bytes 0 to 1,016, so 2,002 of them add up to 2,034,032 bytes. The last eight bytes of the file
  // say where the directory begins.
  const int64_t directory = bomb.size();
  bomb += QByteArray("\x04\x03\x02\x01", 4);
  for (int i = 0; i < 2002; ++i)
    bomb += fixtures::CountedString(QString("m%1").arg(i)) + fixtures::Int64LE(0) + fixtures::Int64LE(directory);
  bomb += fixtures::Int64LE(directory);
  QBuffer bombIn(&bomb);
  ASSERT_TRUE(bombIn.open(QIODevice::ReadOnly));
  // A folder of its own, so that finding it empty proves nothing was written; the other one was
  // already used by the first attempt.
  const QString bombDir = testenv::TestDir() + "/bomb";
  QDir().mkpath(bombDir);
  EXPECT_FALSE(UnpackShow(&bombIn, bombDir, unpacked, error));
  EXPECT_EQ(error, "No show is attached to this program, or it is damaged.");
  EXPECT_TRUE(QDir(bombDir).isEmpty());
}

// Our real player program, built beside the tests, alone finds no show (playing a built show is
// PlayerProgram's test).
TEST_F(ExeBuilderTest, RealPlayerStubWithoutAShowSaysSo) {
  const QString real = QCoreApplication::applicationDirPath() + "/Blank1.dat";
  ASSERT_TRUE(QFileInfo(real).isExecutable()) << real.toStdString();
  QProcess bare;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program start on a machine without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  bare.setProcessEnvironment(env);
  bare.start(real, {});
  // Allows up to 60 seconds. A player that opened a window and waited for the user would fail here
  // instead of hanging the tests.
  ASSERT_TRUE(bare.waitForFinished(60000));
  EXPECT_EQ(bare.exitCode(), 1);
  // Only the end of the output is compared, since the toolkit may print lines of its own first.
  EXPECT_TRUE(bare.readAllStandardError().endsWith("No show is attached to this program, or it is damaged.\n"));
}

}  // namespace

// The file references of a project nested far deeper than any writer nests (a crafted show's
// project is read by the player): the walk stops at a depth bound instead of using up the
// stack, and the references at the usual depths are still found.
TEST(ProjectFiles, DeeplyNestedDocumentsAreWalkedToABound) {
  QString text = "<?xml?><VarnettProject><Slide><Object0><FileName>/a.jpg</FileName></Object0>";
  // Loading has to manage the 200,000 levels too, and so does freeing the document at the end of
  // the test, not just the walk.
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) text += "<D>";
  text += "<FileName>/deep.jpg</FileName>";
  for (int i = 0; i < kDepth; ++i) text += "</D>";
  text += "</Slide></VarnettProject>";
  TSimploXML doc;
  ASSERT_TRUE(doc.LoadFromString(text));
  QStringList found;
  // The visitor gets each name by a reference it may change, which is how references can be
  // rewritten in place; here the names are only collected.
  VisitFileReferences(doc.Root(), [&](const QString&, QString& name) { found << name; });
  // The first name lies three levels below the project element and is found. The second lies under
  // all the nested elements, past the bound, so it is left out without an error.
  EXPECT_EQ(found, QStringList{"/a.jpg"});
}
