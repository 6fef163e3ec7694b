/*
 * Tests the storyboard control as a whole: the values it is born with, its skin pictures, its
 * painting into the buffer, scrolling, the arrows, repaint throttling, translated hints and the
 * choice of context menu. The shared contract suite is run on the real widget as well, through a
 * maker that skins, lays out and sizes it. Tests that need no frames build a bare TTimeLine, while
 * the fixture's tests add frames with Fill and then read scroll values or send mouse presses.
 * Nothing waits for real time or input: painting, arrow updates, presses and the deferred repaint
 * are called directly, so the order of those calls is part of each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include "controls/BalloonHint.h"
#include "controls/DecimalSpinEdit.h"
#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "foundation/Localization.h"
#include "tests/controls/StoryboardContract.h"
#include "tests/controls/TimeLineFixture.h"
#include "tests/support/TestEnv.h"

// A specialization has to be declared before its first use, so this one must stay above the line
// that instantiates the suite for TTimeLine.
template <>
struct StoryboardMaker<TTimeLine> {
  // The test look gives each picture a colour derived from its name, so that a pixel tells which
  // picture was drawn. Skin and layout come before the resize to 1000 x 203, the size the geometry
  // numbers of the tests below are worked out for.
  static std::unique_ptr<TTimeLine> Make(IClock& clock) {
    auto t = std::make_unique<TTimeLine>(nullptr, clock);
    ApplyStoryBoardSkin(*t, TSkinLook::slTest);
    ApplyMainWindowStoryBoardLayout(*t);
    t->resize(1000, 203);
    return t;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Widget, StoryboardContract, TTimeLine);

// The control is built without parent, skin call or layout call, so every value here must come
// from the constructor alone. A changed default breaks this test even if the main window sets its
// own value later.
TEST(TimeLine, Defaults) {
  TTimeLine t;
  EXPECT_EQ(t.objectName(), QStringLiteral("TimeLine"));
  EXPECT_EQ(t.focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(t.hasMouseTracking());
  EXPECT_EQ(t.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  // Born with the main window's layout.
  EXPECT_EQ(t.StoryBoardLeftRight(), 14);
  EXPECT_EQ(t.StoryBoardTop(), 24);
  EXPECT_EQ(t.StoryBoardBottom(), 32);
  EXPECT_EQ(t.StoryBoardOutBorder(), 5);
  EXPECT_EQ(t.StoryboardMusicSize(), 32);
  EXPECT_EQ(t.StoryboardMusicBorder(), 14);
  EXPECT_EQ(t.StoryBoardRatioX(), 4);
  EXPECT_EQ(t.StoryBoardRatioY(), 3);
  EXPECT_TRUE(t.MusicBarVisible());
  EXPECT_EQ(t.Mode(), TTimeLineMode::tlmStoryBoard);
  ASSERT_NE(t.StoryBoard(), nullptr);
  EXPECT_EQ(t.AddFrameRect(), TRect(-1, -1, -1, -1));
  EXPECT_EQ(t.CursorDragTag, -1);
  EXPECT_EQ(t.ScrollBar()->objectName(), QStringLiteral("TimeLineImageScrollBar"));
  EXPECT_EQ(t.ArrowButton1()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(t.TimerHelper().interval(), 55);
  EXPECT_FALSE(t.TimerHelper().isActive());
  EXPECT_EQ(t.TimerTag(), 1);
  EXPECT_EQ(t.BallonHint().Delay(), 1000);
  EXPECT_EQ(t.BallonHint().HideAfter(), 3000);
  DecimalSpinEdit* e = t.Editor();
  EXPECT_TRUE(e->isHidden());
  EXPECT_EQ(e->objectName(), QString());
  EXPECT_EQ(e->findChild<QLineEdit*>()->maxLength(), 5);
  EXPECT_TRUE(e->alignment() & Qt::AlignRight);
  EXPECT_EQ(e->MinValue, 0.3);
  EXPECT_EQ(e->MaxValue, 60.0);
  EXPECT_EQ(e->Increment, 0.5);
  EXPECT_EQ(t.font().pixelSize(), 12);
  for (const char* p : {"StoryBoardBg", "StoryBoardHint", "StoryBoardFrameL", "StoryBoardTrackAddDown"})
    EXPECT_NE(t.StoryBoardPicture(p), nullptr) << p;
  EXPECT_EQ(t.StoryBoardPicture("NoSuchPicture"), nullptr);
  // These 56 names and the 21 pictures of the arrows and the scroll bar make up the 77 that the
  // skin test counts.
  EXPECT_EQ(TStoryBoardBlock::PictureNames().size(), 56u);
}

// A storyboard made with nothing more paints the working look: the skin's background under and
// between its cells (never the window's colour or what the buffer held), framed cells and the
// transition pictures of the program folder.
TEST(TimeLine, BornWithSkinLayoutAndTransitionPictures) {
  // The program folder is redirected and the files are written before the control is made, because
  // its transition pictures are checked straight after construction.
  testenv::ProgramFolderAt program(testenv::TestDir() + "/prog/");
  const QColor colours[] = {QColor(200, 30, 30), QColor(30, 30, 200)};
  for (int i = 0; i < 2; ++i) {
    QDir().mkpath(testenv::TestDir() + "/prog/Resources/Effects/Standard");
    QImage picture(113, 85, QImage::Format_RGB32);
    picture.fill(colours[i]);
    // File names count from 1 and indexes from 0: index 0 is the red 1.png and index 1 the blue
    // 2.png. There is no 3.png, which is why index 2 is expected to be empty.
    ASSERT_TRUE(picture.save(testenv::TestDir() + QString("/prog/Resources/Effects/Standard/%1.png").arg(i + 1)));
  }
  TTimeLine t;
  ASSERT_NE(t.EffectBitmaps1, nullptr);
  ASSERT_NE(t.EffectBitmaps2, nullptr);
  ASSERT_NE(t.EffectBitmaps3, nullptr);
  ASSERT_NE(t.GetEffectBitmap(1, 1), nullptr);
  EXPECT_EQ(t.GetEffectBitmap(1, 1)->Width(), 113);
  EXPECT_TRUE(t.GetEffectBitmap(1, 2)->Empty());  // no file: the grey of a missing picture
  t.resize(1000, 203);
  // Qt holds back the resize event of a widget that is not shown yet, so the layout is brought up
  // to date by hand.
  t.Resize();
  // A buffer full of something else first: the paint covers all of it.
  t.Buffer().Clear(Color32(255, 0, 255));
  // The three frames take transition indexes 0, 1 and 2, thus red, blue and the missing picture.
  // Only the first two are compared with a file's colour below.
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_unique<TFrame>(&t.FrameList());
    TBitmap32 b(94, 81);
    b.Clear(Color32(10, 200, 30));
    f->SetBitmap32(b);
    f->SetEffectGroup(1);
    f->SetEffectIndex(i);
    t.AddFrame(std::move(f));
  }
  t.PaintBuffer();
  const TBitmap32 background = StoryBoardSkinPicture("StoryBoardBg");
  for (int y : {2, 150, 200}) {
    EXPECT_EQ(t.Buffer().Pixel(5, y), background.Pixel(5, y)) << y;
    // The background repeats across the width, hence the modulo: x 990 must show the column 990 %
    // width of the picture. Both columns, 5 and 990, lie outside the cells and the music strip, so
    // nothing else covers them.
    EXPECT_EQ(t.Buffer().Pixel(990, y), background.Pixel(990 % background.Width(), y)) << y;
  }
  // The whole row above the cells is scanned, since a gap between two background tiles would leave
  // the magenta of the cleared buffer at just a few columns.
  for (int x = 0; x < 1000; ++x) ASSERT_NE(t.Buffer().Pixel(x, 2), Color32(255, 0, 255)) << x;
  ASSERT_EQ(t.CurrentFrames().size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const TRect er = t.CurrentFrames()[size_t(i)].EffectRect;
    // The middle of the rectangle keeps clear of the frame line at its edges. The picture is one
    // flat colour, so scaling it cannot change this pixel and an exact comparison works.
    const TColor32 c = t.Buffer().Pixel((er.Left + er.Right) / 2, (er.Top + er.Bottom) / 2);
    EXPECT_EQ(c, Color32(colours[i].red(), colours[i].green(), colours[i].blue())) << i;
  }
  // The cell's rim is drawn just outside its picture.
  const TRect fr = t.CurrentFrames()[0].FrameRect;
  EXPECT_NE(t.Buffer().Pixel(fr.Left - 3, fr.Top + 20), background.Pixel((fr.Left - 3) % background.Width(), 20));
}

TEST(TimeLine, SkinHas77PicturesOfTheMainWindowSizes) {
  // The size table must therefore hold 56 entries, as many as PictureNames.
  EXPECT_EQ(StoryBoardSkinPictureSizes().size() + 21u, 77u);  // with the arrows and the scroll bar
  for (const TSkinPictureSize& s : StoryBoardSkinPictureSizes()) {
    const TBitmap32 media = StoryBoardSkinPicture(s.Name);
    EXPECT_EQ(media.Width(), s.Width) << s.Name;
    EXPECT_EQ(media.Height(), s.Height) << s.Name;
    EXPECT_EQ(StoryBoardSkinPicture(s.Name, TSkinLook::slTest).Pixel(0, 0), TestSkinColor(s.Name)) << s.Name;
  }
  // The loop above only compares the pictures with the skin's own table, so a wrong table would
  // pass it. These sizes are written out independently. The hover pieces are 10 higher than the
  // plain ones (121 to 111, 74 to 64), which is the out border of 5 above and below.
  struct Expect {
    const char* name;
    int w, h;
  } sizes[] = {{"StoryBoardFramePanL", 30, 20},  {"StoryBoardFramePanR", 56, 20},  {"StoryBoardFrameC", 1, 111},
               {"StoryBoardFrameMoveC", 1, 121}, {"StoryBoardEffectC", 1, 64},     {"StoryBoardEffectMoveC", 1, 74},
               {"StoryBoardStarOn", 16, 16},     {"StoryBoardTextNormal", 16, 16}, {"StoryBoardTrackCenter", 1, 24},
               {"StoryBoardTrackAdd", 24, 24}};
  for (const Expect& e : sizes) {
    const TBitmap32 b = StoryBoardSkinPicture(e.name);
    EXPECT_EQ(b.Width(), e.w) << e.name;
    EXPECT_EQ(b.Height(), e.h) << e.name;
  }
  TTimeLine t;
  ApplyStoryBoardSkin(t);
  EXPECT_EQ(t.ArrowLeft1().Width(), 20);
  EXPECT_EQ(t.ScrollBar()->BackgroundC().Height(), 14);
}

TEST_F(TimeLineFixture, SelectFrame99ScrollsToTheEnd) {
  Fill(10);
  EXPECT_TRUE(T->SelectFrame(99, true));
  EXPECT_EQ(T->FrameIndex(), 9);
  // Index 99 is cut to the last frame, 9. Ten frames give a maximum of 186 * 11 = 2046, so the end
  // position is 2046 - 1000 = 1046.
  EXPECT_EQ(T->ScrollPosition(), T->ScrollBar()->Max() - T->ScrollBar()->PageSize());
  EXPECT_TRUE(T->SelectFrame(0, false));
  EXPECT_EQ(T->ScrollPosition(), 0);
  // A frame right of the view is brought in with the arrows' room.
  EXPECT_TRUE(T->SelectFrame(5, false));
  // Cell 5 ends at 1116; 40 for the two arrows less the view of 1000 gives 156. The scroll back to
  // 0 before it matters: from 1046 the cell would lie left of the view instead.
  EXPECT_EQ(T->ScrollPosition(), 5 * 186 + 186 + 40 - 1000);
}

TEST_F(TimeLineFixture, ScrollRangeWaitsForTheLastUnlock) {
  EXPECT_EQ(T->ScrollBar()->Max(), 1000);
  EXPECT_TRUE(T->ScrollBar()->isHidden());
  T->LockOnChange();
  Fill(10);
  // Ten frames are in the list by now, but the range must still be that of the empty control until
  // the lock is released.
  EXPECT_EQ(T->ScrollBar()->Max(), 1000);
  T->UnlockOnChange();
  // The range has room for one cell more than there are frames: 11 * 186 = 2046.
  EXPECT_EQ(T->ScrollBar()->Max(), 186 * 11);
  EXPECT_EQ(T->ScrollBar()->PageSize(), 1000);
  EXPECT_EQ(T->ScrollBar()->LargeChange(), 1000);
  EXPECT_EQ(T->ScrollBar()->SmallChange(), 13);
  EXPECT_FALSE(T->ScrollBar()->isHidden());
}

TEST_F(TimeLineFixture, ArrowsShowWhereThereIsMoreToScroll) {
  T->PaintBuffer();
  T->UpdateArrowButtons();
  EXPECT_TRUE(T->ArrowButton1()->isHidden());
  EXPECT_TRUE(T->ArrowButton2()->isHidden());
  Fill(10);
  // An arrow shows when more than 10 pixels are left on its side. The last position is 1046, so 10
  // still hides the left arrow and 11 shows it, while 1035 leaves 11 on the right and 1036 leaves
  // 10.
  struct Case {
    int position;
    bool left, right;
  } cases[] = {
      {0, false, true}, {10, false, true}, {11, true, true}, {1046 - 11, true, true}, {1046 - 10, true, false}};
  for (const Case& c : cases) {
    T->SetScrollPosition(c.position);
    T->UpdateArrowButtons();
    EXPECT_EQ(!T->ArrowButton1()->isHidden(), c.left) << c.position;
    EXPECT_EQ(!T->ArrowButton2()->isHidden(), c.right) << c.position;
  }
  EXPECT_EQ(T->ArrowButton1()->geometry(), QRect(0, 0, 20, 203));
  EXPECT_EQ(T->ArrowButton2()->geometry(), QRect(980, 0, 20, 203));
  // The bar keeps 16 pixels free on both sides and 8 below: its top is 203 - 8 - 14 = 181.
  EXPECT_EQ(T->ScrollBar()->geometry(), QRect(16, 203 - 8 - 14, 1000 - 32, 14));
}

TEST_F(TimeLineFixture, RepaintRequestsAreThrottledOnTheInjectedClock) {
  Clock.Advance(1000);
  T->InvalidateComponent(true);
  Clock.Advance(10);
  // The second request comes only 10 ms after the first by the injected clock, so it must be put
  // off, not dropped.
  T->InvalidateComponent(true);
  EXPECT_TRUE(T->DeferredInvalidateArmed());
  // Called by hand in place of the timer; firing must also disarm it, or later requests would
  // count as already pending.
  T->DeferredInvalidateFired();
  EXPECT_FALSE(T->DeferredInvalidateArmed());
}

TEST(TimeLine, HintTextsAreSetByTheLanguageFile) {
  QWidget form;
  // The form's name and the control's own default name "TimeLine" build the keys looked up in the
  // file, so neither can change without the other side.
  form.setObjectName("MainForm");
  // The form is the parent and deletes the control.
  auto* t = new TTimeLine(&form);
  const QString file =
      testenv::WriteFile("Lang/English.ini", QStringLiteral("[MainForm]\r\n"
                                                            "MainForm.TimeLine.HintAddFrame=Add photos\r\n"
                                                            "MainForm.TimeLine.HintStarButton=Effects\r\n"
                                                            "MainForm.TimeLine.HintTextButton=Captions\r\n"
                                                            "MainForm.TimeLine.HintDuration=Slide time\r\n"
                                                            "MainForm.TimeLine.HintEffectDuration=Transition time\r\n"
                                                            "MainForm.TimeLine.HintMusic=Double-click to add music\r\n")
                                                 .toUtf8());
  LanguageIni = TLanguageIni::FromFile(file);
  ASSERT_NE(LanguageIni, nullptr);
  TranslateForm(&form, QString());
  // The global is cleared before the checks, so no later test sees this language, and the hints
  // must have been stored in the control by then.
  LanguageIni.reset();
  EXPECT_EQ(t->HintAddFrame(), "Add photos");
  EXPECT_EQ(t->HintStarButton(), "Effects");
  EXPECT_EQ(t->HintTextButton(), "Captions");
  EXPECT_EQ(t->HintDuration(), "Slide time");
  EXPECT_EQ(t->HintEffectDuration(), "Transition time");
  EXPECT_EQ(t->HintMusic(), "Double-click to add music");
}

TEST_F(TimeLineFixture, TracksMenuOnlyForTheMusicStrip) {
  QMenu tracks, ordinary;
  T->PopupMenu = &ordinary;
  EXPECT_EQ(T->popupMenuFor(), &ordinary);
  T->PopupTracksMenu = &tracks;
  Fill(3);
  // Painting records where the cells are, and the presses below are resolved against that layout.
  T->PaintBuffer();
  // At y 150 the press falls in the music strip, which counts as music even without a track; at y
  // 60 it falls on a cell. The menu follows the place of the last press.
  T->StoryBoard()->MouseDown(TMouseButton::mbRight, ssRight, 300, 150);
  EXPECT_EQ(T->StoryBoard()->MouseMode(), TStoryBoardMouseMode::sbmMusic);
  EXPECT_EQ(T->popupMenuFor(), &tracks);
  T->StoryBoard()->MouseDown(TMouseButton::mbRight, ssRight, 300, 60);
  EXPECT_EQ(T->popupMenuFor(), &ordinary);
}
