// The photo browser's listing and its thumbnail filler: order and tags, every thumbnail stored
// and the filler idle afterwards, an undecodable file tried once, and results that never cross
// from one listing into the next, also under hundreds of refills.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <atomic>
#include <map>
#include <mutex>

#include "app/CommandState.h"
#include "app/MainForm.h"
#include "app/ThreadPreview.h"
#include "controls/ThumbGrid.h"
#include "foundation/FileUtils.h"
#include "foundation/Texts.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// Missing parent folders are created as well, and an existing folder is accepted. The returned
// path has no trailing slash, so callers add one before a file name, while the listing reports its
// folder with one.
QString MakeFolder(const QString& Relative) {
  const QString Path = testenv::TestDir() + QLatin1Char('/') + Relative;
  QDir().mkpath(Path);
  return Path;
}

// ASSERT_TRUE needs a void function and leaves only this helper on failure; the calling test
// carries on.
void WritePicture(const QString& Path, QColor Colour, QSize Size = QSize(400, 300)) {
  QImage I(Size, QImage::Format_RGB32);
  I.fill(Colour);
  ASSERT_TRUE(I.save(Path, Path.endsWith(QStringLiteral(".png")) ? "PNG" : "JPG", 95)) << Path.toStdString();
}

QStringList Captions(const TThumbGrid& G) {
  QStringList Out;
  for (int i = 0; i < G.Count(); ++i) Out << G.Item(i)->Caption;
  return Out;
}

std::vector<int> Tags(const TThumbGrid& G) {
  std::vector<int> Out;
  for (int i = 0; i < G.Count(); ++i) Out.push_back(G.Item(i)->Tag);
  return Out;
}

// A folder is finished when its tag changes, a picture when its image is no longer null, as
// pictures keep their tag. The parent item never counts as waiting, and an empty grid is done at
// once.
bool AllDone(const TThumbGrid& G) {
  for (int i = 0; i < G.Count(); ++i) {
    const TThumbGrid::TItem& I = *G.Item(i);
    if (I.Tag == kBrowserFolderTag || (I.Tag == kBrowserPictureTag && I.Picture.isNull())) return false;
  }
  return true;
}

// The colour in the middle of a stored thumbnail.
QColor Centre(const TThumbGrid::TItem& I) {
  return I.Picture.pixelColor(I.Picture.width() / 2, I.Picture.height() / 2);
}

// JPEG coding and scaling shift colours a little, so each channel may differ by up to 23.
bool Near(QColor A, QColor B) {
  return std::abs(A.red() - B.red()) < 24 && std::abs(A.green() - B.green()) < 24 && std::abs(A.blue() - B.blue()) < 24;
}

// The folder icon the listing and the folder thumbnails start from, in place before the window.
struct TFolderIcon {
  TFolderIcon() {
    // The bitmap is shared by the whole program, so only the first fixture fills it and later ones
    // find it ready.
    if (FolderIconBitmap.Empty() && FolderIconBitmap.SetSize(190, 160)) FolderIconBitmap.Clear(TColor32(0xFFC08040));
  }
};

class BrowserThumbnails : public ::testing::Test {
 protected:
  // Items, captions and tags can be checked as soon as this returns; thumbnails arrive later and
  // need WaitDone.
  void List(const QString& Folder) {
    QString Listed;
    H.Form->FillFolderView(Folder, H.Form->ImageBrowser(), Listed, Sub);
    LastListed = Listed;
  }
  TThumbGrid& Grid() { return *H.Form->ImageBrowser(); }
  TThreadPreview& Thread() { return *H.Form->ThreadPreview(); }
  // Both conditions are needed: a full grid can still have a job running, for instance one begun
  // for an earlier listing. Returns false when the time runs out.
  bool WaitDone(int Ms = 10000) {
    return fixtures::SpinUntil([&] { return AllDone(Grid()) && Thread().InFlight() == 0; }, Ms);
  }

  // Must stay above H: members are built in declaration order, and the form made by the harness
  // needs the icon to exist.
  TFolderIcon Icon;
  TMainFormHarness H;
  QStringList Sub;
  QString LastListed;
};

TEST_F(BrowserThumbnails, ListsParentSubFoldersThenPicturesInNaturalOrder) {
  const QString Dir = MakeFolder(QStringLiteral("photos"));
  for (const char* F : {"b", "A", ".hidden"}) MakeFolder(QStringLiteral("photos/") + QLatin1String(F));
  WritePicture(Dir + QStringLiteral("/img10.jpg"), Qt::red);
  WritePicture(Dir + QStringLiteral("/img2.jpg"), Qt::green);
  WritePicture(Dir + QStringLiteral("/x.png"), Qt::blue);
  testenv::WriteFile(QStringLiteral("photos/notes.txt"), "text");

  List(Dir);
  EXPECT_EQ(LastListed, Dir + QLatin1Char('/'));
  // Natural order compares 2 with 10 as numbers; a plain text comparison would put img10.jpg
  // before img2.jpg. The hidden folder and the text file are left out.
  EXPECT_EQ(Captions(Grid()), QStringList({"<..>", "A", "b", "img2.jpg", "img10.jpg", "x.png"}));
  // Checked before any waiting, so both folders still carry the pending tag 2 and not the done
  // tag.
  EXPECT_EQ(Tags(Grid()), std::vector<int>({1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(Sub, QStringList({Dir + "/A", Dir + "/b"}));
  EXPECT_EQ(Thread().FolderList, Sub);
  EXPECT_EQ(Thread().Folder, Dir + QLatin1Char('/'));
  for (int i = 0; i < Grid().Count(); ++i) {
    EXPECT_EQ(Grid().Item(i)->CaptionColor, QColor(Qt::white));
    EXPECT_EQ(Grid().Item(i)->Cut, TThumbCaptionCut::Left);
    EXPECT_FALSE(Grid().Item(i)->Bold);
  }
  EXPECT_EQ(Grid().Selection(), std::vector<int>({0}));
  // Item paths: a sub-folder maps to its folder-list entry past the parent item.
  H.Form->SetNavigationPath(Dir, nullptr);
  EXPECT_EQ(H.Form->BrowserFolder(), Dir + "/");
  EXPECT_EQ(H.Form->FolderList, Sub);
  EXPECT_EQ(H.Form->BrowserItemPath(1), Dir + "/A");
  EXPECT_EQ(H.Form->BrowserItemPath(4), Dir + "/img10.jpg");
  // The parent item and the index -1 both give the listed folder itself, not the one above it.
  EXPECT_EQ(H.Form->BrowserItemPath(0), Dir + "/");
  EXPECT_EQ(H.Form->BrowserItemPath(-1), Dir + "/");
}

TEST_F(BrowserThumbnails, RootListsNoParentAndMissingFolderListsNothing) {
  List(QStringLiteral("/"));
  ASSERT_GT(Grid().Count(), 0);
  EXPECT_NE(Grid().Item(0)->Tag, kBrowserParentTag);
  EXPECT_EQ(LastListed, QStringLiteral("/"));
  ASSERT_FALSE(Sub.isEmpty());
  H.Form->SetNavigationPath(QStringLiteral("/"), nullptr);
  // Without a parent item the indexes do not shift: item 0 is the first sub-folder here, where
  // item 1 was in the test above.
  EXPECT_EQ(H.Form->BrowserItemPath(0), Sub[0]);

  const QString Missing = testenv::TestDir() + QStringLiteral("/nowhere");
  // The grid still holds the root's items at this point, so a count of zero also shows that a
  // failed listing clears the old one.
  List(Missing);
  EXPECT_EQ(Grid().Count(), 0);
  EXPECT_TRUE(Sub.isEmpty());
  EXPECT_EQ(LastListed, Missing + QLatin1Char('/'));
  EXPECT_TRUE(Thread().Pause);
}

TEST_F(BrowserThumbnails, LibraryNameListsItsSharedFolder) {
  const QString Pictures = MakeFolder(QStringLiteral("shared/Pictures"));
  WritePicture(Pictures + QStringLiteral("/p.jpg"), Qt::red);
  const QString Saved = ShellFolderPaths[2];
  ShellFolderPaths[2] = Pictures;
  List(SHELL_IMAGES);
  // Restored before the first check, so a failing expectation cannot leave the changed path to
  // other tests.
  ShellFolderPaths[2] = Saved;
  EXPECT_EQ(LastListed, Pictures + QLatin1Char('/'));
  EXPECT_EQ(Captions(Grid()), QStringList({"<..>", "p.jpg"}));
}

TEST_F(BrowserThumbnails, EveryThumbnailIsStoredAndTheFillerPausesItself) {
  const QString Dir = MakeFolder(QStringLiteral("many"));
  const QString Inner = MakeFolder(QStringLiteral("many/inner"));
  WritePicture(Inner + QStringLiteral("/in.jpg"), Qt::yellow);
  MakeFolder(QStringLiteral("many/empty"));
  // The red channel carries the file's number, from 0 to 39 * 6 = 234, so a thumbnail can be
  // matched to its file by colour.
  for (int i = 0; i < 40; ++i) WritePicture(Dir + QStringLiteral("/p%1.jpg").arg(i), QColor(i * 6, 80, 200));
  List(Dir);
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(Thread().Pause);
  // Items 1 and 2 are the folders "empty" and "inner"; a folder without pictures must be marked
  // done too, or the filler would never finish. Pictures start at item 3.
  EXPECT_EQ(Tags(Grid())[1], kBrowserFolderDoneTag);
  EXPECT_EQ(Tags(Grid())[2], kBrowserFolderDoneTag);
  for (int i = 3; i < Grid().Count(); ++i) {
    const TThumbGrid::TItem& I = *Grid().Item(i);
    ASSERT_FALSE(I.Picture.isNull()) << i;
    EXPECT_LE(I.Picture.width(), 140);
    EXPECT_LE(I.Picture.height(), 110);
    // For "p17.jpg" the dot is at index 3, so two characters are taken from index 1, giving 17 and
    // an expected red of 102.
    const int N = I.Caption.mid(1, I.Caption.indexOf('.') - 1).toInt();
    EXPECT_TRUE(Near(Centre(I), QColor(N * 6, 80, 200))) << I.Caption.toStdString();
  }
  // The folder holding a picture shows it on the icon; the empty one keeps the plain icon.
  ASSERT_EQ(Grid().Item(1)->Caption, "empty");
  EXPECT_EQ(Grid().Item(1)->Picture, Grid().Item(0)->Picture);
  EXPECT_NE(Grid().Item(2)->Picture, Grid().Item(0)->Picture);
  // Idle: nothing more is decoded once all is done.
  const int Decodes = Thread().Decodes();
  fixtures::SpinFor(250);
  EXPECT_EQ(Thread().Decodes(), Decodes);
}

TEST_F(BrowserThumbnails, AnUndecodablePictureIsTriedOnceAndGetsThePlaceholder) {
  const QString Dir = MakeFolder(QStringLiteral("bad"));
  testenv::WriteFile(QStringLiteral("bad/a_broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0") + " not a picture");
  WritePicture(Dir + QStringLiteral("/b_good.jpg"), Qt::red);
  std::mutex M;
  std::map<QString, int> Count;
  Thread().OnDecodeStart = [&](const TPreviewJob& J) {
    // Decodes start on worker threads, possibly several at once, so the map is locked here and
    // again when it is read.
    std::lock_guard L(M);
    ++Count[J.File];
  };
  List(Dir);
  ASSERT_TRUE(WaitDone());
  // WaitDone returns once the placeholder is stored; the extra time lets a repeated attempt show
  // up in the count.
  fixtures::SpinFor(300);
  std::lock_guard L(M);
  EXPECT_EQ(Count[Dir + "/a_broken.jpg"], 1);
  EXPECT_EQ(Count[Dir + "/b_good.jpg"], 1);
  // The placeholder is a real image, which is why AllDone treats a failed picture as finished.
  EXPECT_EQ(Grid().Item(1)->Picture, TThreadPreview::FailedPicture(QSize(140, 110)));
  EXPECT_TRUE(Near(Centre(*Grid().Item(2)), Qt::red));
}

TEST_F(BrowserThumbnails, ARefillNeverReceivesTheOldListingsResults) {
  // Both folders hold a picture of the same name, so only the listing tells them apart.
  const QString A = MakeFolder(QStringLiteral("A")), B = MakeFolder(QStringLiteral("B"));
  // Only A's sub-folder holds a picture. Both listings have the same three positions, so a result
  // matched by index alone would visibly land on B's items.
  const QString SubA = MakeFolder(QStringLiteral("A/sub"));
  MakeFolder(QStringLiteral("B/sub"));
  WritePicture(A + QStringLiteral("/same.jpg"), Qt::red);
  WritePicture(SubA + QStringLiteral("/r.jpg"), Qt::red);
  WritePicture(B + QStringLiteral("/same.jpg"), Qt::blue);
  std::atomic<bool> Held{false}, Release{false};
  Thread().OnDecodeStart = [&](const TPreviewJob& J) {
    // Picture jobs are recognised by File and folder jobs by Folder. Jobs for B pass straight
    // through, while those for A wait until Release.
    if (!J.File.startsWith(A) && !J.Folder.startsWith(A)) return;
    Held = true;
    while (!Release) std::this_thread::yield();
  };
  List(A);
  // Without this wait the refill could come before any decode of A had begun, and nothing stale
  // would be left to reject.
  ASSERT_TRUE(fixtures::SpinUntil([&] { return Held.load(); }));
  List(B);
  // Copied before any events are processed, so it is the icon the listing itself put there.
  const QImage BFolder = Grid().Item(1)->Picture;
  Release = true;
  ASSERT_TRUE(WaitDone());
  fixtures::SpinFor(100);
  EXPECT_EQ(Captions(Grid()), QStringList({"<..>", "sub", "same.jpg"}));
  EXPECT_TRUE(Near(Centre(*Grid().Item(2)), Qt::blue));
  // B's empty sub-folder keeps the plain icon: A's folder thumbnail (with a red picture) never lands.
  EXPECT_EQ(Grid().Item(1)->Picture, BFolder);
}

TEST_F(BrowserThumbnails, HundredsOfRefillsWhileDecodingEndCleanAndStopMidDecode) {
  const QColor Colours[] = {Qt::red, Qt::green, Qt::blue};
  QString Dirs[3];
  for (int d = 0; d < 3; ++d) {
    Dirs[d] = MakeFolder(QStringLiteral("s%1").arg(d));
    MakeFolder(QStringLiteral("s%1/f").arg(d));
    for (int i = 0; i < 12; ++i) WritePicture(Dirs[d] + QStringLiteral("/p%1.jpg").arg(i), Colours[d]);
  }
  for (int r = 0; r < 300; ++r) {
    List(Dirs[r % 3]);
    // Events run on every seventh round only, so results pile up across several refills. As 7 and
    // 3 share no factor, this happens after listings of all three folders.
    if (r % 7 == 0) QCoreApplication::processEvents();
  }
  // The loop ends on Dirs[2], since 299 % 3 is 2, so this last refill changes folder and blue
  // leftovers would show among the green.
  List(Dirs[1]);
  ASSERT_TRUE(WaitDone());
  for (int i = 2; i < Grid().Count(); ++i) EXPECT_TRUE(Near(Centre(*Grid().Item(i)), Qt::green)) << i;
  // Stopping while decodes run joins the workers without the user-interface thread's help.
  List(Dirs[0]);
  H.Form->ThreadPreview()->Shutdown();
  EXPECT_TRUE(Thread().Stop);
  EXPECT_FALSE(Thread().Pause);
}

TEST(ThreadPreview, PauseResumeAndStopSetTheFlags) {
  TThreadPreview T(2);
  EXPECT_TRUE(T.Pause);
  EXPECT_FALSE(T.Stop);
  EXPECT_EQ(T.WorkerCount(), 2);
  const uint64_t G = T.Generation();
  T.ResumeLoad();  // no grid: it stays idle
  T.PauseLoad();
  EXPECT_TRUE(T.Pause);
  // The number must grow even though the loader was already paused.
  EXPECT_GT(T.Generation(), G);
  T.StopLoad();
  // Stopping also clears Pause, so the two flags are not set together.
  EXPECT_FALSE(T.Pause);
  EXPECT_TRUE(T.Stop);
  T.Shutdown();
  // A repeated Shutdown must be harmless, after StopLoad as well.
  T.Shutdown();
}

TEST(ThreadPreview, LoadPreviewFitsTheBox) {
  const QString Dir = MakeFolder(QStringLiteral("lp"));
  WritePicture(Dir + QStringLiteral("/wide.jpg"), Qt::red, QSize(1600, 400));
  const TPreviewResult R = TThreadPreview::LoadPreview({1, 0, Dir + "/wide.jpg", {}, QSize(140, 110)});
  ASSERT_TRUE(R.Ok);
  // The width limits the scale: 140 / 1600 = 0.0875 is less than 110 / 400 = 0.275, and 400 *
  // 0.0875 gives a height of 35.
  EXPECT_EQ(R.Picture.size(), QSize(140, 35));
  EXPECT_FALSE(TThreadPreview::LoadPreview({1, 0, Dir + "/none.jpg", {}, QSize(140, 110)}).Ok);
  // An empty file name with a folder makes this a folder job; a missing folder is reported through
  // Ok, just like a missing file.
  EXPECT_FALSE(TThreadPreview::LoadPreview({1, 0, {}, Dir + "/none/", QSize(140, 110)}).Ok);
}

}  // namespace
