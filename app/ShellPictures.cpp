/*
 * Draws the window's icons and backgrounds with QPainter instead of loading them from files. A
 * table maps each name to a routine that paints a picture of fixed size through Paint, with Photo,
 * Pencil and Triangle as shared motifs. ShellPicture asks for a skin override first and falls back
 * to the drawing. Drawn pictures are not kept: each request paints anew, so a caller that needs
 * one often should hold on to it.
 */
#include "app/ShellPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

#include "controls/skin/SkinOverride.h"
#include "platform/gfx/Bitmap32.h"

namespace {
const QColor kAccent(0x4a, 0x9c, 0xe8);
const QColor kLight(0xe8, 0xe8, 0xe8);

QImage Blank(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; without the fill, leftovers would show wherever a routine
  // does not paint.
  I.fill(Qt::transparent);
  return I;
}

using TDraw = std::function<void(QPainter&, int W, int H)>;

// Draw gets the size as well, so a routine can place its parts in proportion; many of the small
// icons ignore it and use fixed coordinates, so changing their size means changing those too.
QImage Paint(int W, int H, const TDraw& Draw) {
  QImage I = Blank(W, H);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  Draw(P, W, H);
  return I;
}

// The point lies halfway down the right or left edge of R. With Right set, a rectangle at (10, 7)
// of 15 by 18 gives the corners (10, 7), (25, 16) and (10, 25).
void Triangle(QPainter& P, QRectF R, bool Right, const QColor& C) {
  QPainterPath Path;
  if (Right) {
    Path.moveTo(R.left(), R.top());
    Path.lineTo(R.right(), R.center().y());
    Path.lineTo(R.left(), R.bottom());
  } else {
    Path.moveTo(R.right(), R.top());
    Path.lineTo(R.left(), R.center().y());
    Path.lineTo(R.right(), R.bottom());
  }
  Path.closeSubpath();
  P.fillPath(Path, C);
}

// A framed photo: the motif of the photo icons.
void Photo(QPainter& P, QRectF R, const QColor& Frame) {
  // The pen is centred on the edge, so the frame reaches 1 pixel outside R: a rectangle from x 3
  // to 33 paints from 2 to 34. Leave that margin when placing a photo.
  P.setPen(QPen(Frame, 2));
  P.setBrush(QColor(0x2a, 0x3a, 0x50));
  P.drawRoundedRect(R, 2, 2);
  QPainterPath Hills;
  // Two peaks with a dip between them, as shares of R, and a base held 2 pixels inside so it stays
  // off the frame. For R at (3, 5) of 30 by 22 the first peak is at (14.4, 14.9), the dip at (21,
  // 20.4) and the second peak at (25.5, 17.1).
  Hills.moveTo(R.left() + 2, R.bottom() - 2);
  Hills.lineTo(R.left() + R.width() * 0.38, R.top() + R.height() * 0.45);
  Hills.lineTo(R.left() + R.width() * 0.6, R.top() + R.height() * 0.7);
  Hills.lineTo(R.left() + R.width() * 0.75, R.top() + R.height() * 0.55);
  Hills.lineTo(R.right() - 2, R.bottom() - 2);
  Hills.closeSubpath();
  P.fillPath(Hills, QColor(0x5c, 0xb8, 0x5c));
  // Without this the sun would be outlined in the frame's colour.
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xf4, 0xd0, 0x3f));
  // Both radii come from the height, which keeps the sun round in a photo of any proportion.
  P.drawEllipse(QPointF(R.right() - R.width() * 0.25, R.top() + R.height() * 0.28), R.height() * 0.11,
                R.height() * 0.11);
}

// At is the middle of the blunt end. The pencil is built along the x axis and then turned, and as
// y grows downwards, -45 degrees points it up and to the right. From (30, 36) with a length of 28
// the tip ends near (49.8, 16.2).
void Pencil(QPainter& P, QPointF At, double Len, const QColor& C) {
  // The shift, the turn, the pen and the brush all end with the restore, so the caller's later
  // drawing is not moved.
  P.save();
  P.translate(At);
  P.rotate(-45);
  P.setPen(Qt::NoPen);
  P.setBrush(C);
  // The body takes 78 percent of the length and the tip the rest; both are 24 percent of it wide,
  // so they meet without a step.
  P.drawRect(QRectF(0, -Len * 0.12, Len * 0.78, Len * 0.24));
  QPainterPath Tip;
  Tip.moveTo(Len * 0.78, -Len * 0.12);
  Tip.lineTo(Len, 0);
  Tip.lineTo(Len * 0.78, Len * 0.12);
  Tip.closeSubpath();
  P.fillPath(Tip, C.darker(140));
  P.restore();
}

// The four button states share this drawing and differ only in colours, so the picture does not
// jump when the state changes.
QImage EditBig(const QColor& Top, const QColor& Bottom, const QColor& Icon) {
  return Paint(64, 44, [&](QPainter& P, int W, int H) {
    QLinearGradient G(0, 0, 0, H);
    G.setColorAt(0, Top);
    G.setColorAt(1, Bottom);
    P.setPen(QPen(QColor(0, 0, 0, 120), 1));
    P.setBrush(G);
    // The half-pixel inset puts the 1-pixel outline exactly on the outermost pixels; on whole
    // coordinates it would be smeared over two and cut off at the border.
    P.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 8, 8);
    Photo(P, QRectF(12, 9, 30, 24), Icon);
    // Drawn after the photo because it lies across its lower right part.
    Pencil(P, QPointF(30, 36), 28, Icon);
  });
}

const std::map<QString, std::function<QImage()>>& Table() {
  // Built once, on the first call. The entries hold routines, not pictures, so building the table
  // paints nothing. The map sorts by name, whatever the order written here.
  static const std::map<QString, std::function<QImage()>> T = {
      {QStringLiteral("Logo"),
       [] {
         return Paint(320, 240, [](QPainter& P, int W, int H) {
           // A film frame around a play mark, the show's motif.
           const QRectF R(W * 0.18, H * 0.2, W * 0.64, H * 0.6);
           P.setPen(QPen(QColor(0x90, 0x90, 0x90), 6));
           P.setBrush(QColor(0x26, 0x26, 0x26));
           P.drawRoundedRect(R, 18, 18);
           P.setPen(Qt::NoPen);
           P.setBrush(QColor(0x55, 0x55, 0x55));
           for (int i = 0; i < 6; ++i) {
             // Spreads six holes evenly: their centres run from 16 pixels inside the left edge to
             // 16 inside the right, and 7 is half a hole's width. With R from 57.6 to 262.4 the
             // first hole starts at 66.6 and the last ends at 253.4, 9 pixels from the edge on
             // either side.
             const double x = R.left() + 16 + i * (R.width() - 32) / 5.0 - 7;
             P.drawRoundedRect(QRectF(x, R.top() + 10, 14, 10), 2, 2);
             // 20 is the hole's height of 10 plus the same 10 pixels of margin that the upper row
             // has.
             P.drawRoundedRect(QRectF(x, R.bottom() - 20, 14, 10), 2, 2);
           }
           // The triangle's box lies right of the middle, from 140.8 to 192 of 320, because its
           // weight sits a third of the way in, at about 158, which looks centred.
           Triangle(P, QRectF(W * 0.44, H * 0.38, W * 0.16, H * 0.24), true, kAccent);
         });
       }},
      {QStringLiteral("Marker"),
       [] {
         return Paint(16, 16, [](QPainter& P, int, int) {
           P.setPen(Qt::NoPen);
           P.setBrush(QColor(0x3c, 0xb0, 0x4c));
           P.drawEllipse(QRectF(0.5, 0.5, 15, 15));
           P.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
           P.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 5)}));
         });
       }},
      {QStringLiteral("EditBigNormal"),
       [] { return EditBig(QColor(0x5a, 0x5a, 0x5a), QColor(0x3a, 0x3a, 0x3a), kLight); }},
      {QStringLiteral("EditBigMove"),
       [] { return EditBig(QColor(0x6a, 0x8a, 0xb0), QColor(0x3a, 0x5a, 0x80), Qt::white); }},
      {QStringLiteral("EditBigDown"),
       [] { return EditBig(QColor(0x2a, 0x4a, 0x70), QColor(0x4a, 0x6a, 0x90), Qt::white); }},
      {QStringLiteral("EditBigDisabled"),
       [] { return EditBig(QColor(0x48, 0x48, 0x48), QColor(0x38, 0x38, 0x38), QColor(0x70, 0x70, 0x70)); }},
      {QStringLiteral("StoryBoardHint"),
       [] {
         return Paint(120, 90, [](QPainter& P, int W, int H) {
           P.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine));
           // Keeps the inside of the dashed frame transparent.
           P.setBrush(Qt::NoBrush);
           P.drawRoundedRect(QRectF(2, 2, W - 4, H - 4), 8, 8);
           P.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 6, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(W / 2.0, H * 0.3), QPointF(W / 2.0, H * 0.7));
           // The horizontal arm is measured by the height too, so both arms are equally long: at
           // 90 high each reaches 18 pixels from the centre.
           P.drawLine(QPointF(W / 2.0 - H * 0.2, H / 2.0), QPointF(W / 2.0 + H * 0.2, H / 2.0));
         });
       }},
      {QStringLiteral("TabPhotos"),
       [] { return Paint(36, 32, [](QPainter& P, int, int) { Photo(P, QRectF(3, 5, 30, 22), kLight); }); }},
      {QStringLiteral("TabTransitions"),
       [] {
         return Paint(36, 32, [](QPainter& P, int, int) {
           Photo(P, QRectF(2, 3, 20, 15), QColor(0x90, 0x90, 0x90));
           // The lighter photo comes second so that it covers the corner of the grey one.
           Photo(P, QRectF(14, 13, 20, 15), kLight);
         });
       }},
      {QStringLiteral("TabTemplates"),
       [] {
         return Paint(36, 32, [](QPainter& P, int, int) {
           P.setPen(QPen(kLight, 2));
           P.setBrush(QColor(0x3a, 0x3a, 0x60));
           P.drawRoundedRect(QRectF(3, 5, 30, 22), 2, 2);
           P.setPen(QPen(QColor(0xf4, 0xd0, 0x3f), 3, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(9, 13), QPointF(27, 13));
           P.setPen(QPen(kLight, 2, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(12, 20), QPointF(24, 20));
         });
       }},
      {QStringLiteral("TabThemes"),
       [] {
         return Paint(36, 32, [](QPainter& P, int, int) {
           P.setPen(QPen(QColor(0xd0, 0xa0, 0x40), 4));
           P.setBrush(Qt::NoBrush);
           P.drawRoundedRect(QRectF(4, 4, 28, 24), 3, 3);
           // The photo's own frame starts at 9 and the thick border ends at 6, which leaves a gap
           // of 3 pixels on the left.
           Photo(P, QRectF(10, 10, 16, 12), kLight);
         });
       }},
      {QStringLiteral("TabCreate"),
       [] {
         return Paint(36, 32, [](QPainter& P, int, int) {
           P.setPen(QPen(kLight, 2));
           P.setBrush(QColor(0x30, 0x30, 0x30));
           P.drawRoundedRect(QRectF(3, 6, 30, 20), 3, 3);
           Triangle(P, QRectF(14, 10, 10, 12), true, kAccent);
         });
       }},
      {QStringLiteral("Play"),
       [] { return Paint(32, 32, [](QPainter& P, int, int) { Triangle(P, QRectF(10, 7, 15, 18), true, kLight); }); }},
      {QStringLiteral("Stop"),
       [] {
         return Paint(32, 32, [](QPainter& P, int, int) {
           P.setPen(Qt::NoPen);
           P.setBrush(kLight);
           P.drawRoundedRect(QRectF(9, 9, 14, 14), 2, 2);
         });
       }},
      {QStringLiteral("Fullscreen"),
       [] {
         return Paint(32, 32, [](QPainter& P, int, int) {
           // Square caps and mitred joins keep the brackets sharp. The four corners mirror each
           // other about (16, 16), with arms 6 long.
           P.setPen(QPen(kLight, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
           P.drawPolyline(QPolygonF({QPointF(7, 13), QPointF(7, 7), QPointF(13, 7)}));
           P.drawPolyline(QPolygonF({QPointF(19, 7), QPointF(25, 7), QPointF(25, 13)}));
           P.drawPolyline(QPolygonF({QPointF(25, 19), QPointF(25, 25), QPointF(19, 25)}));
           P.drawPolyline(QPolygonF({QPointF(13, 25), QPointF(7, 25), QPointF(7, 19)}));
         });
       }},
      {QStringLiteral("Back"),
       [] { return Paint(24, 24, [](QPainter& P, int, int) { Triangle(P, QRectF(6, 5, 11, 14), false, kLight); }); }},
      {QStringLiteral("Next"),
       [] { return Paint(24, 24, [](QPainter& P, int, int) { Triangle(P, QRectF(7, 5, 11, 14), true, kLight); }); }},
      {QStringLiteral("Add"),
       [] {
         return Paint(24, 24, [](QPainter& P, int, int) {
           P.setPen(QPen(QColor(0x5c, 0xc8, 0x5c), 3.5, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(12, 5), QPointF(12, 19));
           P.drawLine(QPointF(5, 12), QPointF(19, 12));
         });
       }},
      {QStringLiteral("Delete"),
       [] {
         return Paint(24, 24, [](QPainter& P, int, int) {
           P.setPen(QPen(QColor(0xe0, 0x5a, 0x4a), 3.5, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(5, 12), QPointF(19, 12));
         });
       }},
      {QStringLiteral("AddAll"),
       [] {
         return Paint(24, 24, [](QPainter& P, int, int) {
           P.setPen(QPen(QColor(0x5c, 0xc8, 0x5c), 3, Qt::SolidLine, Qt::RoundCap));
           // The pluses are centred at 8 and 16 with arms of 5, so their bars span 3 to 13 and 11
           // to 21 and run into one another.
           for (double x : {8.0, 16.0}) {
             P.drawLine(QPointF(x, 6), QPointF(x, 18));
             P.drawLine(QPointF(x - 5, 12), QPointF(x + 5, 12));
           }
         });
       }},
      {QStringLiteral("DelAll"),
       [] {
         return Paint(24, 24, [](QPainter& P, int, int) {
           P.setPen(QPen(QColor(0xe0, 0x5a, 0x4a), 3, Qt::SolidLine, Qt::RoundCap));
           P.drawLine(QPointF(6, 6), QPointF(18, 18));
           P.drawLine(QPointF(18, 6), QPointF(6, 18));
         });
       }},
      {QStringLiteral("StretchOff"),
       [] { return Paint(24, 24, [](QPainter& P, int, int) { Photo(P, QRectF(6, 7, 12, 10), kLight); }); }},
      {QStringLiteral("StretchOn"),
       [] { return Paint(24, 24, [](QPainter& P, int, int) { Photo(P, QRectF(2, 4, 20, 16), kLight); }); }},
      {QStringLiteral("TimeBg"),
       [] {
         // The colour changes only from top to bottom, so each column is alike and the narrow
         // picture can be repeated sideways without a seam.
         return Paint(8, 28, [](QPainter& P, int W, int H) {
           QLinearGradient G(0, 0, 0, H);
           G.setColorAt(0, QColor(0x10, 0x10, 0x10));
           G.setColorAt(1, QColor(0x2a, 0x2a, 0x2a));
           P.setPen(Qt::NoPen);
           P.setBrush(G);
           P.drawRect(0, 0, W, H);
         });
       }},
      {QStringLiteral("PlayerBgFront"),
       [] {
         return Paint(72, 47, [](QPainter& P, int W, int H) {
           QLinearGradient G(0, 0, 0, H);
           G.setColorAt(0, QColor(0x2c, 0x2c, 0x2c));
           G.setColorAt(1, QColor(0x1c, 0x1c, 0x1c));
           P.setPen(Qt::NoPen);
           P.setBrush(G);
           // With no pen the shape fills the full size, and the pixels outside the rounded corners
           // stay transparent.
           P.drawRoundedRect(QRectF(0, 0, W, H), 10, 10);
         });
       }},
  };
  return T;
}
}  // namespace

QImage DrawnShellPicture(const QString& Name) {
  const auto It = Table().find(Name);
  // An unknown name gives a null image, which callers can tell by isNull.
  return It == Table().end() ? QImage() : It->second();
}

QImage ShellPicture(const QString& Name) {
  TBitmap32 Override;
  // The table is asked first, so an override can replace a known picture but not add a new name.
  if (Table().count(Name) && LoadSkinOverride(Name, Override)) return Override.ToQImage();
  return DrawnShellPicture(Name);
}

QStringList ShellPictureNames() {
  QStringList Names;
  // The names come out in the map's sorted order, "Add" before "AddAll" before "Back"; nothing is
  // painted for this.
  for (const auto& [Name, Draw] : Table()) Names << Name;
  return Names;
}
