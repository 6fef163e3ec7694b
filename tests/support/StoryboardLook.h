#pragma once
// What a picture of the storyboard must show with its default skin, checked on pixels: the
// skin's background above and below the cells (never the window's grey), every whole cell's rim
// (the selection's rim on the selected ones), a transition picture in every transition part
// (not the missing-picture grey), the scroll bar's thumb when there is more than the view, and
// the first music bar. Strip is the control's area as the screen (or a grab) shows it.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include "controls/ImageControls.h"
#include "controls/StoryBoardBlock.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "tests/support/TestEnv.h"

namespace storyboardlook {

inline int Distance(QColor A, QColor B) {
  return std::max({std::abs(A.red() - B.red()), std::abs(A.green() - B.green()), std::abs(A.blue() - B.blue())});
}

// A pixel of a skin picture as drawn on an opaque strip.
inline QColor SkinColour(const char* Picture, int X, int Y) {
  const TColor32 c = StoryBoardSkinPicture(QString::fromLatin1(Picture)).Pixel(X, Y);
  return QColor(c.R(), c.G(), c.B());
}

// Inside the left slice of a cell's rim, 3 pixels left of its picture.
inline QPoint RimPoint(const TFrameImageInfo& R) {
  return QPoint(R.FrameRect.Left - 3, R.FrameRect.Top + R.FrameRect.Height() / 2);
}

inline const QColor kRim = SkinColour("StoryBoardFrameL", 2, 55);
inline const QColor kSelectedRim = SkinColour("StoryBoardFrameSelL", 2, 55);
inline const QColor kMissingPicture(0x7F, 0x7F, 0x7F);
inline const QColor kWindowGrey(53, 53, 53);

// The transition part of a cell, 2 pixels inside its rectangle.
inline QRect EffectArea(const TFrameImageInfo& R) {
  return QRect(R.EffectRect.Left + 2, R.EffectRect.Top + 2, R.EffectRect.Width() - 4, R.EffectRect.Height() - 4);
}

// Everything the picture shows wrong; empty when it is the working look.
inline QStringList Faults(const QImage& Strip, const TTimeLine& T, bool ExpectMusic) {
  QStringList Found;
  if (Strip.size() != T.size()) return {QStringLiteral("the picture is not the strip's size")};
  const int P = T.ScrollPosition();
  const TBitmap32 Bg = StoryBoardSkinPicture(QStringLiteral("StoryBoardBg"));
  const auto BgAt = [&](int X, int Y) {
    const TColor32 c = Bg.Pixel((X + P) % Bg.Width(), Y);
    return QColor(c.R(), c.G(), c.B());
  };
  // Rows clear of the cells and of the glow a hovered cell spreads 10 pixels around itself.
  int Off = 0, Grey = 0;
  QString First;
  for (int y : {4, 10, 137})
    for (int x = 0; x < Strip.width(); x += 7) {
      const QColor Seen = Strip.pixelColor(x, y);
      if (Distance(Seen, BgAt(x, y)) > 3 && !Off++)
        First = QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(Seen.name());
      if (Distance(Seen, kWindowGrey) <= 1) ++Grey;
    }
  if (Off) Found << QStringLiteral("%1 pixels off the skin's background, first %2").arg(Off).arg(First);
  if (Grey) Found << QStringLiteral("%1 pixels of the window's grey").arg(Grey);

  for (const TFrameImageInfo& R : T.CurrentFrames()) {
    const TFrame* F = T.FrameList().GetFrame(R.Index);
    const QPoint Rim = RimPoint(R);
    if (!F || Rim.x() < 0 || R.EffectRect.Right >= Strip.width()) continue;  // cut by the edge
    const bool Marked = F->Select() && !F->SelectEffect();
    if (Distance(Strip.pixelColor(Rim), Marked ? kSelectedRim : kRim) > 3)
      Found << QStringLiteral("cell %1 has no %2 rim: %3")
                   .arg(R.Index)
                   .arg(Marked ? QStringLiteral("selection") : QStringLiteral("plain"))
                   .arg(Strip.pixelColor(Rim).name());
    const QImage Part = Strip.copy(EffectArea(R));
    int GreyPixels = 0;
    for (int y = 0; y < Part.height(); ++y)
      for (int x = 0; x < Part.width(); ++x)
        if (Distance(Part.pixelColor(x, y), kMissingPicture) <= 2) ++GreyPixels;
    if (GreyPixels >= Part.width() * Part.height() / 4)
      Found << QStringLiteral("cell %1 shows no transition picture").arg(R.Index);
  }

  const TImageScrollBar* Bar = T.ScrollBar();
  if (!Bar->isHidden()) {
    const QPoint C = Bar->geometry().center();
    if (Distance(Strip.pixelColor(C), BgAt(C.x(), C.y())) <= 20) Found << QStringLiteral("no scroll bar");
  }

  if (ExpectMusic) {
    // The first bar, 16 pixels into it (or into the view), in the upper half of its row.
    const TMusicTrack* Track = T.TrackList().GetTrack(0);
    if (!Track) return Found << QStringLiteral("no music track");
    const int A1 = T.ArrowLeft1().Width();
    const int X = std::max(A1, A1 + int(Track->PaintX) - P) + 16;
    const int Y = T.StoryBoardTop() + T.StoryBoard()->Geometry().Hc + T.StoryboardMusicBorder() + 7;
    int Best = 255;
    for (const char* N : {"StoryBoardTrackCenter", "StoryBoardTrackCenterDown", "StoryBoardTrackCenterMove"})
      Best = std::min(Best, Distance(Strip.pixelColor(X, Y), SkinColour(N, 0, 3)));
    if (Best > 3) Found << QStringLiteral("no music bar at %1,%2").arg(X).arg(Y);
  }
  return Found;
}

// The built program's data folders (Resources with the transition galleries' pictures, Lang)
// linked into the test's program folder, as the installed program finds its own. Data is the
// program folder the process started with.
inline void LinkProgramData(const QString& Data) {
  const QString Program = testenv::TestDir() + QStringLiteral("/program/");
  QDir().mkpath(Program);
  for (const char* Name : {"Resources", "Lang"}) {
    const QString From = Data + QLatin1String(Name);
    if (QFileInfo(From).isDir() && !QFileInfo::exists(Program + QLatin1String(Name)))
      QFile::link(From, Program + QLatin1String(Name));
  }
}

}  // namespace storyboardlook
