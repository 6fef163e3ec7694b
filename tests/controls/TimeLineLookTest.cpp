/*
 * Lays out the main window's storyboard from the default skin, checks the measured sizes of cells
 * and skin bitmaps, then paints it in two states: a few frames that fit, and a scrolled strip with
 * a drag running. The painted results can be saved as pictures for a look by eye, but the checks
 * cover just sizes, the frame count and the arrow buttons.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"

namespace {

// A thumbnail with something to see in it.
TBitmap32 Thumb(int i) {
  // Background and circle take opposite hues, so each thumbnail can be told from its neighbours:
  // frame 2 gets 94 and 274.
  TBitmap32 b(94, 81);
  QImage view = b.View();
  QPainter p(&view);
  p.fillRect(view.rect(), QColor::fromHsv((i * 47) % 360, 120, 200));
  p.setBrush(QColor::fromHsv((i * 47 + 180) % 360, 160, 120));
  p.drawEllipse(QRect(20, 15, 50, 50));
  return b;
}

}  // namespace

// The main window's strip from the default skin: the cell sizes the skin was drawn for.
TEST(TimeLineLook, MainWindowStripLaysOutFromTheDefaultSkin) {
  TTimeLine t;
  ApplyStoryBoardSkin(t);
  ApplyMainWindowStoryBoardLayout(t);
  t.resize(1000, 203);
  t.Resize();
  const TStoryBoardGeometry g = t.StoryBoard()->Geometry();
  EXPECT_EQ(g.Hc, 101);
  EXPECT_EQ(g.F, 108);
  EXPECT_EQ(g.E, 50);
  EXPECT_EQ(g.W, 186);
  EXPECT_EQ(t.GetPreviewFrameSize(), (TSize{94, 81}));
  const TStoryBoardBlock& b = *t.StoryBoard();
  // The frame bitmaps reach beyond the 108 x 101 picture part: 10 pixels more each way for the
  // normal one, 20 for the moving one.
  EXPECT_EQ(b.FrameNormal.Width(), 118);
  EXPECT_EQ(b.FrameNormal.Height(), 111);
  EXPECT_EQ(b.FrameMove.Width(), 128);
  EXPECT_EQ(b.FrameMove.Height(), 121);
  EXPECT_EQ(b.FramePanel.Width(), 108);
  EXPECT_EQ(b.FramePanel.Height(), 20);
  EXPECT_EQ(b.EffectNormal.Width(), 56);
  EXPECT_EQ(b.EffectNormal.Height(), 64);
  EXPECT_EQ(b.EffectMove.Width(), 66);
  EXPECT_EQ(b.EffectMove.Height(), 74);
  EXPECT_EQ(b.EffectPanel.Width(), 50);
  EXPECT_EQ(b.EffectPanel.Height(), 20);

  std::vector<TBitmap32> effects(3, TBitmap32(65, 50));
  for (auto& e : effects) e.Clear(Color32(80, 120, 200));
  // The strip is given the vector's address, so effects has to live until the last paint below.
  t.EffectBitmaps1 = &effects;
  for (int i = 0; i < 4; ++i) {
    auto f = std::make_unique<TFrame>(&t.FrameList());
    f->SetBitmap32(Thumb(i));
    f->SetDuration(i == 1 ? 3550 : 4000);
    f->SetEffectGroup(i == 2 ? -1 : 1);
    // Stays within the three bitmaps above: 0, 1, 2, 0.
    f->SetEffectIndex(i % 3);
    f->StarEnabled = i == 1;
    f->TextEnabled = i == 3;
    t.AddFrame(std::move(f));
  }
  auto track = std::make_unique<TMusicTrack>(&t.TrackList());
  track->FileName = "C:\\Music\\Morning song.mp3";
  track->Duration = track->CutEnd = 14000;
  t.TrackList().AddTrack(std::move(track));
  t.SetHintMusic("Music");
  t.FrameList().GetFrame(1)->SetSelect(true);
  t.SetPointerPos(TPoint{420, 60});
  t.PaintBuffer();
  // Empty when the variable is not set; then no picture is written.
  const QByteArray keep = qgetenv("VARNETT_KEEP_SHOTS");
  if (!keep.isEmpty()) t.grab().save(QDir(QString::fromUtf8(keep)).filePath("storyboard.png"));
  // Counts real frames, though 1000 pixels have room for a fifth 186-pixel cell.
  EXPECT_EQ(t.CurrentFrames().size(), 4u);

  // More slides than fit: the scroll bar and arrows show; a selected bar and a drag mark.
  for (int i = 4; i < 12; ++i) {
    auto f = std::make_unique<TFrame>(&t.FrameList());
    f->SetBitmap32(Thumb(i));
    t.AddFrame(std::move(f));
  }
  auto second = std::make_unique<TMusicTrack>(&t.TrackList());
  second->FileName = "/home/user/Music/A very long title of a second song that will not fit.ogg";
  second->Duration = second->CutEnd = 9000;
  t.TrackList().AddTrack(std::move(second));
  t.SelectMusic(1);
  t.SetScrollPosition(300);
  t.StartMoving(TMovingMode::mmFrame, TPoint{600, 60});
  t.PaintBuffer();
  t.UpdateArrowButtons();
  EXPECT_FALSE(t.ArrowButton1()->isHidden());
  EXPECT_FALSE(t.ArrowButton2()->isHidden());
  if (!keep.isEmpty()) t.grab().save(QDir(QString::fromUtf8(keep)).filePath("storyboard-scrolled.png"));
  // Ends the drag, which otherwise would leave its timer running and its cursor set for the whole
  // application.
  t.StopMoving();
}
