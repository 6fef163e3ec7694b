#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cstdlib>

#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "platform/gfx/TextOutliner.h"
#include "tests/controls/TimeLineFixture.h"

namespace {

// The main window's strip with the test skin: arrows 20 wide, cells 186 wide whose picture part
// (108 x 101, thumbnail 81 high above a 20-high panel) starts at 20 + 186 i, the transition
// picture 50 x 38 at (X + 122, 45).
constexpr int kA1 = 20, kW = 186, kY0 = 24;
int PictureX(int i) { return kA1 + kW * i; }

TColor32 Skin(const char* name) { return TestSkinColor(QString::fromLatin1(name)); }

// Mixes a picture drawn with master alpha over a background, as the blend does.
TColor32 Faint(TColor32 f, TColor32 b, int alpha) {
  auto ch = [&](int fc, int bc) { return uint8_t((fc * alpha + bc * (255 - alpha) + 127) / 255); };
  return Color32(ch(f.R(), b.R()), ch(f.G(), b.G()), ch(f.B(), b.B()));
}

::testing::AssertionResult Near(TColor32 actual, TColor32 expected) {
  const int d = std::max(
      {std::abs(actual.R() - expected.R()), std::abs(actual.G() - expected.G()), std::abs(actual.B() - expected.B())});
  if (d <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << "pixel " << actual.argb << " expected " << expected.argb;
}

constexpr TColor32 kLine{0xFF1B1B1B};
constexpr TColor32 kThumb = Color32(10, 200, 30);

}  // namespace

class TimeLinePaint : public TimeLineFixture {};

TEST_F(TimeLinePaint, CellsAreDrawnWhereTheRecordsSay) {
  Fill(3);
  std::vector<TBitmap32> effects(2, TBitmap32(65, 50));
  effects[1].Clear(Color32(200, 50, 90));
  T->EffectBitmaps1 = &effects;
  T->FrameList().GetFrame(0)->SetEffectGroup(1);
  T->FrameList().GetFrame(0)->SetEffectIndex(1);
  T->PaintBuffer();
  ASSERT_EQ(T->CurrentFrames().size(), 3u);
  const TFrameImageInfo& r = T->CurrentFrames()[0];
  const int x = PictureX(0);
  EXPECT_EQ(r.Index, 0);
  EXPECT_EQ(r.FrameRect, TRect(x, kY0, x + 108, kY0 + 81));
  EXPECT_EQ(r.EffectRect, TRect(x + 122, 45, x + 172, 83));
  EXPECT_EQ(r.EffectTimeRect, TRect(x + 122, 83, x + 172, 103));
  EXPECT_EQ(r.FrameStarButtonRect, TRect(x + 18, 107, x + 34, 123));
  EXPECT_EQ(r.FrameTextButtonRect, TRect(x + 35, 107, x + 51, 123));
  EXPECT_EQ(r.FrameTimeRect, TRect(x + 64, 105, x + 108, 125));
  EXPECT_EQ(r.FrameIndexRect, TRect(x, 105, x + 18, 125));
  EXPECT_EQ(T->CurrentFrames()[2].FrameRect.Left, PictureX(2));

  EXPECT_TRUE(Near(Px(x - 3, 60), Skin("StoryBoardFrameL")));       // border
  EXPECT_TRUE(Near(Px(x + 50, 50), kThumb));                        // thumbnail
  EXPECT_TRUE(Near(Px(x, kY0), kLine));                             // its frame, left and top
  EXPECT_TRUE(Near(Px(x + 107, 60), kLine));                        // right edge exclusive
  EXPECT_TRUE(Near(Px(x + 40, 105), Skin("StoryBoardFramePanC")));  // the panel over the bottom line
  EXPECT_TRUE(Near(Px(x + 20, 110), Skin("StoryBoardStarNormal")));
  EXPECT_TRUE(Near(Px(x + 40, 110), Skin("StoryBoardTextNormal")));
  EXPECT_TRUE(Near(Px(x + 120, 60), Skin("StoryBoardEffectL")));
  EXPECT_TRUE(Near(Px(x + 140, 60), Color32(200, 50, 90)));  // the transition picture
  EXPECT_TRUE(Near(Px(x + 122, 45), kLine));
  EXPECT_TRUE(Near(Px(x + 171, 60), kLine));
  EXPECT_TRUE(Near(Px(PictureX(1) + 140, 60), clGray32));  // no transition picture: grey
  EXPECT_TRUE(Near(Px(x + 140, 90), Skin("StoryBoardEffectPanC")));
}

TEST_F(TimeLinePaint, SelectionAndHoverBorders) {
  Fill(3);
  T->FrameList().GetFrame(1)->SetSelect(true);
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(PictureX(1) - 3, 60), Skin("StoryBoardFrameSelL")));
  EXPECT_TRUE(Near(Px(PictureX(1) + 120, 60), Skin("StoryBoardEffectL")));  // one selected: picture only
  EXPECT_TRUE(Near(Px(PictureX(0) - 3, 60), Skin("StoryBoardFrameL")));

  T->FrameList().GetFrame(2)->SetSelect(true);
  T->PaintBuffer();
  for (int i : {1, 2}) {
    EXPECT_TRUE(Near(Px(PictureX(i) - 3, 60), Skin("StoryBoardFrameSelL")));
    EXPECT_TRUE(Near(Px(PictureX(i) + 120, 60), Skin("StoryBoardEffectSelL")));
  }
  T->FrameList().GetFrame(0)->SetSelectEffect(true);
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(PictureX(0) - 3, 60), Skin("StoryBoardFrameL")));  // the transition part is selected
  EXPECT_TRUE(Near(Px(PictureX(0) + 120, 60), Skin("StoryBoardEffectSelL")));

  T->DeselectAll(-1);
  const TColor32 bg = Skin("StoryBoardBg");
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(PictureX(0) - 8, 60), bg));
  T->SetPointerPos(TPoint{PictureX(0) + 50, 60});
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(PictureX(0) - 8, 60), Skin("StoryBoardFrameMoveL")));
  T->SetPointerPos(TPoint{PictureX(0) + 150, 60});
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(PictureX(0) - 8, 60), bg));
  EXPECT_TRUE(Near(Px(PictureX(0) + 115, 60), Skin("StoryBoardEffectMoveL")));
}

TEST_F(TimeLinePaint, NoGlowOverTheArrows) {
  Fill(12);
  T->SetScrollPosition(100);  // cell 0's picture part now spans x -80 .. 28
  const TColor32 bg = Skin("StoryBoardBg");
  for (int x : {15, 25}) {
    T->SetPointerPos(TPoint{x, 60});
    T->PaintBuffer();
    EXPECT_TRUE(Near(Px(22, 16), x < kA1 ? bg : Skin("StoryBoardFrameMoveC"))) << x;
  }
  // During a drag there is no hover glow either.
  T->StartMoving(TMovingMode::mmFrame, TPoint{25, 60});
  T->SetPointerPos(TPoint{25, 60});
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(22, 16), bg));
  T->StopMoving();
}

TEST_F(TimeLinePaint, DragMarks) {
  Fill(3);
  const TColor32 white = clWhite32;
  // Photos over the left half of cell 1 (which starts at 192): a 2-pixel bar in the gap before it.
  T->StartMoving(TMovingMode::mmFrame, TPoint{200, 60});
  T->PaintBuffer();
  EXPECT_EQ(Px(197, 12), white);
  EXPECT_EQ(Px(198, 136), white);
  EXPECT_NE(Px(199, 60), white);
  EXPECT_NE(Px(196, 60), white);
  EXPECT_NE(Px(197, 137), white);
  EXPECT_NE(Px(197, 11), white);
  // The right half marks the gap after it.
  T->StartMoving(TMovingMode::mmFrame, TPoint{300, 60});
  T->PaintBuffer();
  EXPECT_EQ(Px(383, 60), white);
  EXPECT_EQ(Px(384, 60), white);
  EXPECT_NE(Px(197, 60), white);
  // A transition over cell 1: a double frame around its picture and panel, grown by O.
  T->StartMoving(TMovingMode::mmEffect, TPoint{300, 60});
  T->PaintBuffer();
  for (TPoint p : {TPoint{323, 60}, TPoint{322, 60}, TPoint{382, 60}, TPoint{383, 60}, TPoint{350, 40}, TPoint{350, 39},
                   TPoint{350, 107}, TPoint{350, 108}})
    EXPECT_EQ(Px(p.X, p.Y), white) << p.X << "," << p.Y;
  EXPECT_NE(Px(324, 60), white);
  EXPECT_NE(Px(321, 60), white);
  // Above the control: no marks.
  T->StartMoving(TMovingMode::mmEffect, TPoint{300, -1});
  T->PaintBuffer();
  EXPECT_NE(Px(323, 60), white);
  EXPECT_EQ(T->StopMoving(), 1);
}

TEST_F(TimeLinePaint, EmptyListShowsSpareCellsAndTheAddCell) {
  T->PaintBuffer();
  EXPECT_TRUE(T->CurrentFrames().empty());
  EXPECT_EQ(T->AddFrameRect(), TRect(20, 24, 128, 125));
  const TColor32 bg = Skin("StoryBoardBg");
  EXPECT_TRUE(Near(Px(17, 60), Faint(Skin("StoryBoardFrameL"), bg, 140)));
  EXPECT_TRUE(Near(Px(PictureX(1) - 3, 60), Faint(Skin("StoryBoardFrameL"), bg, 40)));
  EXPECT_TRUE(Near(Px(PictureX(0) + 120, 60), Faint(Skin("StoryBoardEffectL"), bg, 40)));
  EXPECT_TRUE(Near(Px(74, 74), Skin("StoryBoardHint")));  // 64 x 64, centred
  EXPECT_EQ(T->StoryBoard()->FrameNormal.MasterAlpha, 255);
  EXPECT_EQ(T->StoryBoard()->EffectNormal.MasterAlpha, 255);
  // Scrolled so that the last frame is out of view: no spare cells.
  Fill(10);
  T->PaintBuffer();
  EXPECT_EQ(T->AddFrameRect(), TRect(-1, -1, -1, -1));
  T->SetScrollPosition(T->ScrollBar()->Max());
  T->PaintBuffer();
  EXPECT_NE(T->AddFrameRect(), TRect(-1, -1, -1, -1));
}

TEST_F(TimeLinePaint, GhostPictureOfOneCell) {
  // A middle piece with a hole lets the ghost's key colour show.
  T->SetStoryBoardPicture("StoryBoardFrameC", TBitmap32(1, 111));
  T->Resize();
  Fill(2);
  TBitmap32 ghost;
  T->StoryBoard()->RenderFrameCell(5, ghost);
  EXPECT_TRUE(ghost.Empty());
  T->StoryBoard()->RenderFrameCell(1, ghost);
  EXPECT_EQ(ghost.Width(), 118);
  EXPECT_EQ(ghost.Height(), 111);
  EXPECT_EQ(ghost.Pixel(50, 2), TColor32(0xFFA6CAF0));
  EXPECT_TRUE(Near(ghost.Pixel(2, 50), Skin("StoryBoardFrameL")));
  EXPECT_TRUE(Near(ghost.Pixel(55, 45), kThumb));
  EXPECT_TRUE(Near(ghost.Pixel(5, 5), kLine));
}

TEST_F(TimeLinePaint, MusicLayoutOverThreeCells) {
  // Three 4000 ms slides with 2000 ms transitions: 118 pixels of picture border, 68 of
  // transition per cell; the strip starts at -O.
  Fill(3);
  struct Track {
    int64_t duration, begin, end;
  };
  struct Expect {
    double x, w;
    bool full;
  };
  struct Case {
    const char* what;
    std::vector<Track> tracks;
    std::vector<Expect> expected;
  } cases[] = {
      {"12000: the first two cells", {{12000, 0, 12000}}, {{-5, 372, true}}},
      {"14000 then 10000", {{14000, 0, 14000}, {10000, 0, 10000}}, {{-5, 431, true}, {426, 127, false}}},
      {"30000: past the show", {{30000, 0, 30000}}, {{-5, 558, false}}},
      {"a cut longer than the file", {{12000, 0, 50000}}, {{-5, 372, true}}},
      {"zero length hands on its part", {{5000, 0, 0}, {4000, 0, 4000}}, {{-5, 0, true}, {-5, 118, true}}},
      {"a damaged cut counts as zero", {{5000, 3000, 1000}, {4000, 0, 4000}}, {{-5, 0, true}, {-5, 118, true}}},
      {"after the frames ran out", {{18000, 0, 18000}, {1000, 0, 1000}}, {{-5, 558, true}, {553, 0, false}}},
  };
  for (const Case& c : cases) {
    T->TrackList().Clear();
    for (const Track& tr : c.tracks) {
      auto t = std::make_unique<TMusicTrack>(&T->TrackList());
      t->Duration = tr.duration;
      t->CutBegin = tr.begin;
      t->CutEnd = tr.end;
      T->TrackList().AddTrack(std::move(t));
    }
    T->StoryBoard()->LayoutMusicTracks();
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const TMusicTrack* t = T->TrackList().GetTrack(int(k));
      EXPECT_NEAR(t->PaintX, c.expected[k].x, 1e-3) << c.what << " track " << k;
      EXPECT_NEAR(t->PaintW, c.expected[k].w, 1e-3) << c.what << " track " << k;
      EXPECT_EQ(t->IsFullShow, c.expected[k].full) << c.what << " track " << k;
    }
  }
  // Without frames the tracks keep their values.
  T->Clear();
  T->StoryBoard()->LayoutMusicTracks();
  EXPECT_NEAR(T->TrackList().GetTrack(0)->PaintW, 558, 1e-3);
}

TEST_F(TimeLinePaint, StripHitsIncludeTheBandsEdges) {
  Fill(3);
  auto t = std::make_unique<TMusicTrack>(&T->TrackList());
  t->Duration = t->CutEnd = 12000;
  T->TrackList().AddTrack(std::move(t));
  T->PaintBuffer();
  // The strip's band is y 139 .. 171; the add button follows the bar at 20 - 5 + 372 = 387.
  EXPECT_EQ(T->StoryBoard()->TrackAddButtonRect(), TRect(387, 143, 411, 167));
  struct Case {
    int x, y;
    TStoryBoardMouseMode mode;
    int index;
  } cases[] = {
      {300, 139, TStoryBoardMouseMode::sbmMusic, 0},     {300, 171, TStoryBoardMouseMode::sbmMusic, 0},
      {300, 172, TStoryBoardMouseMode::sbmNone, -1},     {300, 138, TStoryBoardMouseMode::sbmNone, -1},
      {386, 150, TStoryBoardMouseMode::sbmMusic, 0},     {387, 143, TStoryBoardMouseMode::sbmMusicAdd, -1},
      {410, 166, TStoryBoardMouseMode::sbmMusicAdd, -1}, {411, 150, TStoryBoardMouseMode::sbmMusic, -1},
      {400, 167, TStoryBoardMouseMode::sbmMusic, -1},    {300, 125, TStoryBoardMouseMode::sbmImage, 1},
  };
  for (const Case& c : cases) {
    const TStoryBoardHit hit = T->StoryBoard()->HitTestCell(c.x, c.y);
    EXPECT_EQ(hit.Mode, c.mode) << c.x << "," << c.y;
    EXPECT_EQ(hit.Index, c.index) << c.x << "," << c.y;
  }
}

TEST_F(TimeLinePaint, EmptyStripAndItsHint) {
  T->SetHintMusic("Music here");
  T->PaintBuffer();
  const TColor32 bg = Skin("StoryBoardBg");
  // Without frames the strip is faint and has no hint, even under the pointer.
  T->SetPointerPos(TPoint{500, 155});
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(500, 145), Faint(Skin("StoryBoardTrackCenter"), bg, 80)));
  Fill(1);
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(300, 145), Skin("StoryBoardTrackCenterMove")));  // lit under the pointer
  T->SetPointerPos(TPoint{-1, -1});
  T->PaintBuffer();
  EXPECT_TRUE(Near(Px(300, 145), Faint(Skin("StoryBoardTrackCenter"), bg, 80)));
  EXPECT_TRUE(Near(Px(17, 145), Faint(Skin("StoryBoardTrackLeft"), bg, 80)));  // from the bar's left margin
  // The icon stands 8 pixels left of the centred hint text.
  QFont font = T->CellFont();
  const int tw = QFontMetrics(font).horizontalAdvance("Music here");
  const int tx = 16 + (984 - 16 - tw) / 2;
  EXPECT_TRUE(Near(Px(tx - 8 - 8, 155), Skin("StoryBoardTracksIcon")));
}

TEST_F(TimeLinePaint, MusicLabelsByFontMetrics) {
  QFont font(gfx::ResolveFontFamily("Arial"));
  font.setBold(true);
  font.setPointSize(9);
  const QFontMetrics fm(font);
  const QString name = "C:\\Music\\Long name.mp3";
  const int lw = fm.horizontalAdvance("Long name.mp3");
  // Wide: centred in the area 40 pixels inside the bar.
  TMusicLabel l = LayoutMusicLabel(name, 0, lw + 200, 1000, false, fm);
  EXPECT_EQ(l.Text, "Long name.mp3");
  EXPECT_EQ(l.X, 40 + (lw + 198 - 40 - 40 - lw) / 2);
  // Between label + 4 and label + 80: the whole name, centred in the bar.
  l = LayoutMusicLabel("/home/u/Long name.mp3", 100, 100 + lw + 2 + 10, 1000, false, fm);
  EXPECT_EQ(l.Text, "Long name.mp3");
  EXPECT_EQ(l.X, 100 + (lw + 10 - lw) / 2);
  // Narrower than label + 4: its beginning and "...", fitting in the bar less 8.
  l = LayoutMusicLabel(name, 0, lw / 2 + 2, 1000, false, fm);
  EXPECT_TRUE(l.Text.endsWith("..."));
  EXPECT_GE(l.Text.size(), 5);
  EXPECT_TRUE(QString("Long name.mp3").startsWith(l.Text.chopped(3))) << l.Text.toStdString();
  EXPECT_LE(fm.horizontalAdvance(l.Text), lw / 2 - 8);
  // Very narrow: one character remains.
  l = LayoutMusicLabel(name, 0, 6, 1000, false, fm);
  EXPECT_EQ(l.Text, "L...");
  // A bar starting left of the view whose visible area is narrower than the label keeps the
  // label's end in view, at the area's right; otherwise the label starts at the area's left.
  l = LayoutMusicLabel(name, -2000, 42 + lw / 2, 1000, true, fm);
  EXPECT_EQ(l.X, lw / 2 - lw);
  l = LayoutMusicLabel(name, -2000, 42 + lw / 2, 1000, false, fm);
  EXPECT_EQ(l.X, 0);
  l = LayoutMusicLabel(name, -2000, 300, 1000, true, fm);
  EXPECT_EQ(l.X, (258 - lw) / 2);
}

TEST_F(TimeLinePaint, SelectMusicScrollsTheBarIntoView) {
  Fill(20);
  for (int64_t len : {40000, 30000}) {
    auto t = std::make_unique<TMusicTrack>(&T->TrackList());
    t->Duration = t->CutEnd = len;
    T->TrackList().AddTrack(std::move(t));
  }
  T->FrameList().GetFrame(0)->SetSelect(true);
  EXPECT_TRUE(T->SelectMusic(5));
  EXPECT_EQ(T->TrackIndex(), 1);
  EXPECT_EQ(T->IsSelect(), 0);
  const TMusicTrack* t = T->TrackList().GetTrack(1);
  // 40000 ms end exactly after picture 6; the second bar runs from 1229 for 930 pixels.
  EXPECT_NEAR(t->PaintX, 1229, 1e-3);
  EXPECT_NEAR(t->PaintW, 930, 1e-3);
  EXPECT_EQ(T->ScrollPosition(), 1229 + 930 + 40 - 1000);
  EXPECT_TRUE(T->SelectMusic(0));
  EXPECT_EQ(T->ScrollPosition(), 0);
}
