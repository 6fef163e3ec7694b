/*
 * Drives the main window through its commands for adding, inserting, replacing and deleting slides
 * and music, then checks the show, the storyboard and the dialogs that were asked for. The fixture
 * puts a fake audio engine behind a real player and a recorder behind the show's progress display,
 * so results are read from SlideShow(), Progress and H->Ui. Pictures are written to disk in the
 * test folder, while the browser items are made by hand with matching captions. Music files are
 * registered with the engine before they are added, because the expected lengths and error codes
 * are the ones given there.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMimeData>
#include <QUrl>

#include "app/BrowserFolder.h"
#include "app/MainForm.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TestEnv.h"

namespace {

QString Picture(const QString& Name) { return fixtures::WritePicture(QStringLiteral("photos/") + Name); }

// The tags by which the window tells folder items from pictures; Fill sets them by hand, so they
// have to agree with the window's own values.
constexpr int kFolderTag = 2;
constexpr int kPictureTag = 3;

// The content is no real audio: whether a file plays, and how long, is what the test registers
// with Engine for its path.
QString Music(const QString& Name) { return testenv::WriteFile(QStringLiteral("music/") + Name, "not really sound"); }

// The window with a fake audio engine behind its player, a recording progress dialog and a
// browser showing the test's photo folder.
struct Adding : ::testing::Test {
  // The factory hands out this same instance on each call, so files registered here are the ones
  // Player sees.
  std::shared_ptr<TFakeAudioEngine> Engine = std::make_shared<TFakeAudioEngine>();
  // The factory found at the start, put back by TearDown so that later tests do not get this
  // fixture's engine.
  TAudioEngineFactory Previous;
  std::unique_ptr<TBassPlayer> Player;
  TFakeProgress Progress;
  std::unique_ptr<TMainFormHarness> H;
  TThumbGrid* Browser = nullptr;
  TTimeLine* Line = nullptr;

  void SetUp() override {
    // The order counts: the factory is in place before the player starts up, and the player is
    // shared before the window is built.
    Previous = SetAudioEngineFactory([this](const QString&) -> std::shared_ptr<TAudioEngine> { return Engine; });
    Player = std::make_unique<TBassPlayer>();
    ASSERT_TRUE(Player->Init());
    SetSharedBassPlayer(Player.get());
    H = std::make_unique<TMainFormHarness>();
    // The show gets a plain pointer to a member of this fixture, so TearDown has to clear it
    // before Progress is destroyed.
    SlideShow().ProgressForm = &Progress;
    Browser = H->Find<TThumbGrid>(QStringLiteral("ImageBrowser"));
    Line = H->Form->TimeLineWidget();
    QDir().mkpath(testenv::TestDir() + QStringLiteral("/photos"));
    PointTree();
  }
  // The folder tree at the photo folder (the model may drop its node while it reads the disk).
  void PointTree() {
    H->Find<TShellTree>(QStringLiteral("ShellTreeView1"))
        ->SetCurrentPath(testenv::TestDir() + QStringLiteral("/photos"));
    // The items below are the test's own: no thumbnail of the listing may land in them.
    if (TThreadPreview* T = H->Form->ThreadPreview()) T->PauseLoad();
  }
  void TearDown() override {
    // The reverse of SetUp: the window goes first, while the player and the progress recorder
    // still exist, and the shared pointer is cleared before the player it points to is destroyed.
    H.reset();
    SlideShow().ProgressForm = nullptr;
    SetSharedBassPlayer(nullptr);
    Player.reset();
    SetAudioEngineFactory(Previous);
  }
  // Browser items: pictures written into the folder, "<dir>" a folder item.
  void Fill(const QStringList& Names) {
    // The files are written before the tree is pointed at the folder again, and the grid is
    // cleared after that, so items from the folder's listing do not mix with the ones made below.
    for (const QString& N : Names)
      if (!N.startsWith(QLatin1Char('<'))) Picture(N);
    PointTree();
    Browser->Clear();
    for (const QString& N : Names) {
      TThumbGrid::TItem I;
      I.Caption = N;
      I.Tag = N.startsWith(QLatin1Char('<')) ? kFolderTag : kPictureTag;
      Browser->AppendItem(I);
    }
  }
  // The order of Items is the order of selection, which the insertion test depends on.
  void SelectItems(const std::vector<int>& Items) {
    Browser->DeselectAll();
    for (int i : Items) Browser->MultiSelect(i, false);
  }
  // File names without their folders, so that the expected lists do not depend on where the test
  // folder lies.
  QStringList SlideFiles() const {
    QStringList Out;
    for (const QString& F : SlideShow().ImageFiles) Out << QFileInfo(F).fileName();
    return Out;
  }
  QStringList TrackFiles() const {
    QStringList Out;
    for (int i = 0; i < SlideShow().CountTracks(); ++i)
      Out << QFileInfo(SlideShow().GetTrack(i)->Params.FileName).fileName();
    return Out;
  }
  // Names(3) gives 0.png, 1.png and 2.png.
  QStringList Names(int N, const char* Ext = "png") const {
    QStringList Out;
    for (int i = 0; i < N; ++i) Out << QStringLiteral("%1.%2").arg(i).arg(QLatin1String(Ext));
    return Out;
  }
};

// The position set before picture i is 100 * i / n, rounded with halves going to the even number:
// of 8 pictures, i = 1 gives 12.5 and so 12, i = 3 gives 37.5 and so 38.
TEST_F(Adding, SelectedPicturesShowProgressFromThreeAndRoundHalvesToEven) {
  struct TCase {
    int Selected;
    bool Shown;
    std::vector<int> Positions;
  };
  const TCase Cases[] = {{2, false, {0, 50}}, {3, true, {0, 33, 67}}, {8, true, {0, 12, 25, 38, 50, 62, 75, 88}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Selected);
    // The cases share one window, so slides and recorder start afresh; assigning a new value to
    // Progress keeps its address, which the show holds.
    SlideShow().ClearSlides();
    Progress = TFakeProgress();
    Fill(Names(C.Selected));
    Browser->SelectAll();
    H->Form->AddButtonClick();
    EXPECT_EQ(SlideShow().CountSlides(), C.Selected);
    EXPECT_EQ(Progress.ShowCount, C.Shown ? 1 : 0);
    EXPECT_FALSE(Progress.Visible());
    // The settings and positions arrive even for two pictures, where the dialog itself is not
    // shown.
    ASSERT_FALSE(Progress.Settings.empty());
    EXPECT_EQ(Progress.Settings.back().ParentForm, H->Form.get());
    EXPECT_TRUE(Progress.Settings.back().ShowStopButton);
    EXPECT_EQ(Progress.Positions, C.Positions);
    // The picture added last becomes the current cell.
    EXPECT_EQ(Line->FrameIndex(), C.Selected - 1);
  }
}

TEST_F(Adding, StopEndsTheLoopAndTheNextCommandStillAdds) {
  Fill({QStringLiteral("a.png"), QStringLiteral("<sub>"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  // Three pictures step through 0, 33 and 67. A stop at 30 takes effect at 33, when a.png is
  // already added and b.png is not.
  Progress.StopAtPosition = 30;
  H->Form->AddAllButtonClick();
  // The folder is not selected; the stop after the second picture's step ends it.
  EXPECT_EQ(Browser->SelectedCount(), 3);
  EXPECT_EQ(SlideFiles(), QStringList{QStringLiteral("a.png")});
  EXPECT_TRUE(H->Form->isEnabled());
  EXPECT_FALSE(Progress.Visible());
  // A cancel pressed while nothing runs must not carry over and stop the next command.
  Progress.PressCancel();
  H->Ui.QueueOpen({Picture(QStringLiteral("d.png"))});
  H->Form->AddImageItem2Click(H->Action(QStringLiteral("AddImageItem2")));
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("a.png"), QStringLiteral("d.png")}));
}

TEST_F(Adding, DialogsAddPicturesOrMusicAndReportRefusedMusicOnce) {
  H->Ui.QueueOpen({Picture(QStringLiteral("x.png")), Picture(QStringLiteral("y.png")),
                   testenv::TestDir() + QStringLiteral("/photos/gone.png")});
  ASSERT_TRUE(H->Trigger(QStringLiteral("AddImageItem1")));
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("x.png"), QStringLiteral("y.png")}));
  // The three chosen files decide that progress is shown, although one of them is missing and two
  // slides result.
  EXPECT_EQ(Progress.ShowCount, 1);
  EXPECT_EQ(Line->FrameIndex(), 1);
  ASSERT_EQ(H->Ui.Messages().size(), 1u);  // the show's own box for the missing picture
  // Drops the recorded calls so that the checks below see the music dialog and its message box
  // alone.
  H->Ui.Clear();

  const QString Song = Music(QStringLiteral("song.mp3"));
  const QString Noise = Music(QStringLiteral("noise.wav"));
  const QString Other = Music(QStringLiteral("other.wma"));
  Engine->AddFile(Song, 125000);
  Engine->AddBrokenFile(Noise, 41);
  Engine->AddBrokenFile(Other, 2);
  H->Ui.QueueOpen({Noise, Song, Other});
  // The storyboard's add button asks for music once there are slides.
  H->Form->TimeLineAddTrackClick();
  const auto Opens = H->Ui.CallsOf(TUiCallKind::OpenFiles);
  ASSERT_EQ(Opens.size(), 1u);
  EXPECT_EQ(Opens[0].Text, QStringLiteral("OpenMusicDialog"));
  EXPECT_EQ(TrackFiles(), QStringList{QStringLiteral("song.mp3")});
  // Both 125000 values come from the length registered above, not from the content of the file.
  EXPECT_EQ(SlideShow().GetTrack(0)->Params, (TSoundParams{Song, 125000, 0, 125000}));
  const auto Boxes = H->Ui.Messages();
  ASSERT_EQ(Boxes.size(), 1u);
  // Refused files are listed in the order they were chosen, one line each with the engine's error
  // code; the good file between them is simply left out.
  EXPECT_EQ(Boxes[0].Text, MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + Noise + QStringLiteral(" (41)\n") + Other +
                               QStringLiteral(" (2)"));
  EXPECT_EQ(Boxes[0].Flags, MB_ICONINFORMATION);
}

// The counterpart of the music case above: the same button opens the picture dialog while there
// are no slides.
TEST_F(Adding, EmptyStoryboardsAddButtonAsksForPictures) {
  H->Form->TimeLineAddTrackClick();
  const auto Opens = H->Ui.CallsOf(TUiCallKind::OpenFiles);
  ASSERT_EQ(Opens.size(), 1u);
  EXPECT_EQ(Opens[0].Text, QStringLiteral("OpenImageDialog"));
}

TEST_F(Adding, MixedDropTakesPicturesAndMusicInDeliveryOrder) {
  const QString Song = Music(QStringLiteral("Song.MP3"));
  const QString Fake = Music(QStringLiteral("fake.wav"));
  Engine->AddFile(Song, 60000);
  Engine->AddBrokenFile(Fake, 41);
  const QString Text = testenv::WriteFile(QStringLiteral("notes.txt"), "words");
  QDir().mkpath(testenv::TestDir() + QStringLiteral("/folder.jpg"));
  // Of these eight addresses five are existing files. The folder named like a picture, the web
  // address and the missing file do not count; notes.txt counts for the progress but adds nothing.
  const QList<QUrl> Urls = {QUrl::fromLocalFile(Picture(QStringLiteral("b.JPG"))),
                            QUrl::fromLocalFile(Song),
                            QUrl::fromLocalFile(Text),
                            QUrl::fromLocalFile(testenv::TestDir() + QStringLiteral("/folder.jpg")),
                            QUrl(QStringLiteral("https://example.com/c.png")),
                            QUrl::fromLocalFile(testenv::TestDir() + QStringLiteral("/missing.png")),
                            QUrl::fromLocalFile(Fake),
                            QUrl::fromLocalFile(Picture(QStringLiteral("a.png")))};
  H->DropUrls(Urls);
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("b.JPG"), QStringLiteral("a.png")}));
  EXPECT_EQ(TrackFiles(), QStringList{QStringLiteral("Song.MP3")});
  EXPECT_EQ(Line->FrameIndex(), 1);
  const auto Boxes = H->Ui.Messages();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + Fake + QStringLiteral(" (41)"));
  // Five existing files show the progress, counted from one.
  EXPECT_EQ(Progress.ShowCount, 1);
  // Each existing file moves the progress by a fifth, the refused sound and the ignored text file
  // too.
  EXPECT_EQ(Progress.Positions, (std::vector<int>{20, 40, 60, 80, 100}));

  // Four do not.
  QList<QUrl> Four;
  for (int i = 0; i < 4; ++i) Four << QUrl::fromLocalFile(Picture(QStringLiteral("d%1.jpeg").arg(i)));
  H->DropUrls(Four);
  // Still the one showing from the first drop, since the recorder was not reset in between.
  EXPECT_EQ(Progress.ShowCount, 1);
  // Two slides from the first drop and four from the second.
  EXPECT_EQ(SlideShow().CountSlides(), 6);

  // Nothing that exists: nothing happens.
  H->Ui.Clear();
  QMimeData None;
  None.setUrls({QUrl::fromLocalFile(testenv::TestDir() + QStringLiteral("/nope.png"))});
  // The false result tells that nothing was taken from the drop.
  EXPECT_FALSE(H->Form->HandleDroppedFiles(None));
  EXPECT_TRUE(H->Ui.Calls.empty());
}

TEST_F(Adding, InsertedPicturesStandAtThePositionInSelectionOrder) {
  for (int i = 0; i < 3; ++i) SlideShow().AddSlideImage(Picture(QStringLiteral("old%1.png").arg(i)));
  Fill({QStringLiteral("p.png"), QStringLiteral("<dir>"), QStringLiteral("q.png"), QStringLiteral("r.png")});
  SelectItems({3, 1, 0, 2});  // r, the folder, p, q
  // The three pictures take the places 2, 3 and 4 and push old2.png to 5.
  H->Form->InsertImage(2, -1);
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("old0.png"), QStringLiteral("old1.png"), QStringLiteral("r.png"),
                                       QStringLiteral("p.png"), QStringLiteral("q.png"), QStringLiteral("old2.png")}));
  // The last picture inserted is selected, the folder in the selection not counted.
  EXPECT_EQ(Line->FrameIndex(), 4);
  EXPECT_EQ(Progress.ShowCount, 1);
  // The progress divides by all four selected items, the folder included, so it moves in quarters
  // although three pictures are inserted.
  EXPECT_EQ(Progress.Positions, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(Adding, DeletionTakesExactlyTheSelectedCellsAndTransitionParts) {
  for (int i = 0; i < 7; ++i) SlideShow().AddSlideImage(Picture(QStringLiteral("s%1.png").arg(i)));
  TFrameList& Frames = Line->FrameList();
  Line->SelectFrame(1, false);
  Frames.GetFrame(2)->SetSelect(true);  // two neighbours, so a forward walk would skip one
  // Selecting just the transition part of cell 4 is enough for slide 4 to be deleted with the
  // three selected cells.
  Frames.GetFrame(4)->SetSelectEffect(true);
  Frames.GetFrame(6)->SetSelect(true);
  // The transition was marked on the cell itself, which does not make it the storyboard's current
  // transition.
  ASSERT_EQ(Line->EffectIndex(), -1);
  // The selection was changed directly on the cells, so the button states are brought up to date
  // before the click.
  H->Form->UpdateNavigationButtons();
  ASSERT_TRUE(H->Click(QStringLiteral("DeleteButton")));
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("s0.png"), QStringLiteral("s3.png"), QStringLiteral("s5.png")}));
  EXPECT_EQ(Frames.Count(), 3);
  // Selected slides are deleted without a question, unlike music.
  EXPECT_TRUE(H->Ui.Messages().empty());
}

TEST_F(Adding, MusicDeletionAsksOnlyFromTheButtonAndClearingSlidesKeepsIt) {
  SlideShow().AddSlideImage(Picture(QStringLiteral("s.png")));
  for (int i = 0; i < 3; ++i) {
    const QString F = Music(QStringLiteral("t%1.mp3").arg(i));
    Engine->AddFile(F, 1000 * (i + 1));
    // AddTrack returns the index of the new track, and the deletions below depend on these places.
    ASSERT_EQ(SlideShow().AddTrack(F, *Player), i);
  }
  Line->SelectMusic(1);
  H->Ui.QueueAnswer(IDNO);
  ASSERT_TRUE(Line->OnDeleteDown);  // the storyboard's delete key
  Line->OnDeleteDown(Line);
  EXPECT_EQ(SlideShow().CountTracks(), 3);
  ASSERT_EQ(H->Ui.Messages().size(), 1u);
  EXPECT_EQ(H->Ui.Messages()[0].Text, MSG_QUE_DELETE_MUSIC);
  H->Ui.Clear();
  Line->SelectMusic(1);
  // The same deletion started from the menu action asks nothing, while the storyboard's key above
  // did.
  H->Form->DeleteButtonClick(H->Action(QStringLiteral("ItemMusicDel")));
  EXPECT_TRUE(H->Ui.Messages().empty());
  EXPECT_EQ(TrackFiles(), (QStringList{QStringLiteral("t0.mp3"), QStringLiteral("t2.mp3")}));

  H->Ui.QueueAnswer(IDYES);
  H->Form->DelAllButtonClick();
  EXPECT_EQ(SlideShow().CountSlides(), 0);
  // The two tracks left by the deletion above outlive the slides.
  EXPECT_EQ(SlideShow().CountTracks(), 2);
  EXPECT_EQ(H->Ui.Messages().back().Text, MSG_DEL_ALL_SLIDES);

  // The clear command asks each time: No keeps both tracks, Yes removes them from the show and
  // from the storyboard's own list.
  H->Ui.QueueAnswer(IDNO);
  H->Form->ItemMusicClearClick();
  EXPECT_EQ(SlideShow().CountTracks(), 2);
  H->Ui.QueueAnswer(IDYES);
  H->Form->ItemMusicClearClick();
  EXPECT_EQ(SlideShow().CountTracks(), 0);
  EXPECT_EQ(Line->TrackList().Count(), 0);
}

TEST_F(Adding, MusicPopupStatesFollowTheSelectedTrackAndCount) {
  struct TCase {
    int Tracks, Selected;
    bool Item, Move1, Move2, Clear;
  };
  // Selected = -1 means no selected track. Move1 needs a track before the selected one and Move2 a
  // track after it, so the middle one of three has both; Clear needs no selection, just a track.
  const TCase Cases[] = {{0, -1, false, false, false, false},
                         {2, -1, false, false, false, true},
                         {2, 0, true, false, true, true},
                         {2, 1, true, true, false, true},
                         {3, 1, true, true, true, true}};
  SlideShow().AddSlideImage(Picture(QStringLiteral("s.png")));  // music is selected beside slides
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Tracks << "/" << C.Selected);
    // Each case builds its tracks anew, with the same file names as the case before.
    SlideShow().ClearMusic();
    for (int i = 0; i < C.Tracks; ++i) {
      const QString F = Music(QStringLiteral("m%1.mp3").arg(i));
      Engine->AddFile(F, 1000);
      SlideShow().AddTrack(F, *Player);
    }
    Line->DeselectTracks();
    if (C.Selected >= 0) Line->SelectMusic(C.Selected);
    // The action states are worked out when the menu is about to open, so that is announced before
    // they are read.
    ASSERT_TRUE(H->AboutToShow(QStringLiteral("PopupMenuMusic")));
    for (const char* Name : {"ItemMusicReplace", "ItemMusicDel", "ItemMusicCopy", "ItemMusicCut"})
      EXPECT_EQ(H->Action(QString::fromLatin1(Name))->isEnabled(), C.Item) << Name;
    EXPECT_EQ(H->Action(QStringLiteral("ItemMusicMove1"))->isEnabled(), C.Move1);
    EXPECT_EQ(H->Action(QStringLiteral("ItemMusicMove2"))->isEnabled(), C.Move2);
    EXPECT_EQ(H->Action(QStringLiteral("ItemMusicClear"))->isEnabled(), C.Clear);
    // These two are enabled in all five cases, even without a track.
    EXPECT_TRUE(H->Action(QStringLiteral("ItemMusicProject"))->isEnabled());
    EXPECT_TRUE(H->Action(QStringLiteral("ItemMusicAdd"))->isEnabled());
  }
}

TEST_F(Adding, ReplacedTrackKeepsItsPlaceAndARefusedFileChangesNothing) {
  SlideShow().AddSlideImage(Picture(QStringLiteral("s.png")));
  for (int i = 0; i < 3; ++i) {
    const QString F = Music(QStringLiteral("t%1.mp3").arg(i));
    Engine->AddFile(F, 1000);
    SlideShow().AddTrack(F, *Player);
  }
  const QString New = Music(QStringLiteral("new.mp3"));
  const QString Bad = Music(QStringLiteral("bad.mp3"));
  Engine->AddFile(New, 90000);
  Engine->AddBrokenFile(Bad, 41);
  Line->SelectMusic(1);
  H->Ui.QueueOpen({Bad});
  H->Form->ItemMusicReplaceClick();
  // The old track is still there after the refusal, so the replacement is opened before the old
  // one is given up.
  EXPECT_EQ(TrackFiles(), (QStringList{QStringLiteral("t0.mp3"), QStringLiteral("t1.mp3"), QStringLiteral("t2.mp3")}));
  ASSERT_EQ(H->Ui.Messages().size(), 1u);
  EXPECT_EQ(H->Ui.Messages()[0].Text, MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + Bad + QStringLiteral(" (41)"));
  // The dialog allows one file for this, and the music dialog keeps its own setting.
  const auto Opens = H->Ui.CallsOf(TUiCallKind::OpenFiles);
  ASSERT_EQ(Opens.size(), 1u);
  EXPECT_TRUE(H->Form->OpenMusicDialog().MultiSelect);
  // The track is selected again so that the second attempt does not depend on what the refused one
  // left selected.
  Line->SelectMusic(1);
  H->Ui.QueueOpen({New});
  H->Form->ItemMusicReplaceClick();
  EXPECT_EQ(TrackFiles(), (QStringList{QStringLiteral("t0.mp3"), QStringLiteral("new.mp3"), QStringLiteral("t2.mp3")}));
  EXPECT_EQ(SlideShow().GetTrack(1)->Params, (TSoundParams{New, 90000, 0, 90000}));
  EXPECT_EQ(Line->TrackList().Count(), 3);

  Line->SelectMusic(2);
  H->Form->ItemMusicCopyClick();
  // The copy stands after the selected track, which brings the list to four with t2.mp3 twice at
  // its end.
  EXPECT_EQ(TrackFiles().mid(2), (QStringList{QStringLiteral("t2.mp3"), QStringLiteral("t2.mp3")}));
}

TEST_F(Adding, OneBrowserPictureByItsIndex) {
  Fill({QStringLiteral("<up>"), QStringLiteral("a.png"), QStringLiteral("b.png")});
  // The result is the index of the new slide, not of the browser item: item 2 becomes slide 0,
  // then item 1 becomes slide 1.
  EXPECT_EQ(H->Form->AppendImage(2), 0);
  EXPECT_EQ(H->Form->AppendImage(1), 1);
  EXPECT_EQ(H->Form->AppendImage(0), -1);  // a folder item
  EXPECT_EQ(H->Form->AppendImage(3), -1);  // past the items
  EXPECT_EQ(H->Form->AppendImage(-2), -1);
  EXPECT_EQ(SlideFiles(), (QStringList{QStringLiteral("b.png"), QStringLiteral("a.png")}));
  EXPECT_EQ(Line->FrameIndex(), 1);
  // Adding one picture by its index sets no progress position at all.
  EXPECT_TRUE(Progress.Positions.empty());
  // Without a folder in the tree nothing is added.
  H->Find<QTreeView>(QStringLiteral("ShellTreeView1"))->setCurrentIndex(QModelIndex());
  EXPECT_EQ(H->Form->AppendImage(1), -1);
  EXPECT_EQ(SlideShow().CountSlides(), 2);
}

TEST(BrowserFolder, TheTreesPathWithItsSlash) {
  // A missing slash is added and an existing one is not doubled, while an empty path stays empty
  // instead of turning into the root folder.
  const std::pair<const char*, const char*> Cases[] = {
      {"", ""}, {"/", "/"}, {"/home/ann", "/home/ann/"}, {"/home/ann/", "/home/ann/"}, {"/a b/\"c\"", "/a b/\"c\"/"}};
  for (const auto& [Path, Folder] : Cases)
    EXPECT_EQ(PictureFolderOf(QString::fromUtf8(Path)), QString::fromUtf8(Folder)) << Path;
}

TEST_F(Adding, EmptySlideGoesAfterTheSelectedOne) {
  for (int i = 0; i < 3; ++i) SlideShow().AddSlideImage(Picture(QStringLiteral("s%1.png").arg(i)));
  Line->DeselectAll(-1);
  // With no selected cell and no current index the empty slide goes to the front.
  Line->SetFrameIndex(-1);
  ASSERT_TRUE(H->Trigger(QStringLiteral("ItemPasteEmpty1")));
  EXPECT_EQ(SlideShow().GetSlide(0)->GetCountObjects(), 0);
  EXPECT_EQ(Line->FrameIndex(), 0);
  Line->SelectFrame(2, false);
  ASSERT_TRUE(H->Trigger(QStringLiteral("ItemPasteEmpty2")));
  // Three pictures and two empty slides; the second empty one went after cell 2 and so stands at
  // 3.
  EXPECT_EQ(SlideShow().CountSlides(), 5);
  EXPECT_EQ(SlideShow().GetSlide(3)->GetCountObjects(), 0);
  EXPECT_EQ(Line->FrameIndex(), 3);
}

}  // namespace
