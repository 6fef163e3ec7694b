/*
 * Draws the storyboard's pictures from one table that pairs each name and size with a plain paint
 * function. Frames, glows, panels and track bars are cut into left, centre and right slices by
 * shared helpers, and short-lived macros bind the slice, colours and radius of a row to its
 * helper. StoryBoardSkinPicture finds a row and passes its function to MakeSkinPicture, which
 * applies the look. ApplyStoryBoardSkin walks the whole table, hands each picture to the time line
 * by name, and then dresses the scroll parts in the same look.
 */
#include "controls/skin/StoryboardSkin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "controls/TimeLine.h"

namespace {

// The media look's palette, matched to the picture controls of Skin.cpp.
const QColor kRim(0x3A, 0x3A, 0x44);
const QColor kRimEdge(0x52, 0x52, 0x5E);
const QColor kAccent(0xF2, 0x9D, 0x48);
const QColor kAccentEdge(0xFF, 0xC4, 0x80);
const QColor kGlow(0xFF, 0xE2, 0xB0);
const QColor kPanel(0x22, 0x22, 0x28);
const QColor kPanelTop(0x30, 0x30, 0x38);
const QColor kGlyph(0xA8, 0xA8, 0xB4);
const QColor kGlyphOn(0xFF, 0xC8, 0x3C);
const QColor kTrack(0x3C, 0x5A, 0x8C);
const QColor kTrackEdge(0x5E, 0x7E, 0xB4);
const QColor kTrackMove(0x50, 0x74, 0xB0);
const QColor kBgTop(0x1C, 0x1C, 0x22);
const QColor kBgBottom(0x10, 0x10, 0x14);

enum class TPart { Left, Centre, Right };
// Move is the hover look and Down the pressed one; Normal leaves a glyph's base colour as it is.
enum class TGlyphLook { Normal, Move, Down };

// A rounded rim cut into slices: the slice is a window onto a rectangle wider than itself, so
// the left and right slices carry the corners and the centre slice only the straight edges.
void RimSlice(QPainter& p, int w, int h, TPart part, const QColor& fill, const QColor& edge, qreal radius) {
  QRectF r;
  switch (part) {
    case TPart::Left:
      // The half pixel puts the middle of the 1-pixel pen on the first pixel column and row. With
      // w = 10 the shape runs from 0.5 to 30.5, so its right corners fall outside the picture and
      // are clipped.
      r = QRectF(0.5, 0.5, w * 3.0, h - 1.0);
      break;
    case TPart::Centre:
      // The overhang grows with the radius to keep both corners out of view. With w = 1 and radius
      // 5 the shape spans -11 to 12, its corners end at -6 and begin again at 7, and the visible
      // column holds only the top and bottom edges.
      r = QRectF(-w - radius * 2, 0.5, w * 3.0 + radius * 4, h - 1.0);
      break;
    case TPart::Right:
      // With w = 10 this spans -20 to 9.5, which puts the right edge on the last pixel column.
      r = QRectF(-w * 2.0, 0.5, w * 3.0 - 0.5, h - 1.0);
      break;
  }
  // An invalid colour, such as a default QColor, draws the fill without an outline.
  p.setPen(edge.isValid() ? QPen(edge, 1) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
}

// The hover glow: rings fading outwards.
void GlowSlice(QPainter& p, int w, int h, TPart part) {
  // Ring 0 is the outermost, with alpha 30 and radius 8; ring 4 is the innermost, with alpha 150
  // and radius 4. In a 121-high picture the rings take five rows at the top and five at the
  // bottom, leaving the 111 rows of a frame picture between them.
  for (int i = 0; i < 5; ++i) {
    QColor c = kGlow;
    c.setAlpha(30 + i * 30);
    QRectF r;
    const qreal in = i + 0.5;
    switch (part) {
      case TPart::Left:
        r = QRectF(in, in, w * 3.0, h - 2 * in);
        break;
      case TPart::Centre:
        r = QRectF(-w - 20.0, in, w * 3.0 + 40, h - 2 * in);
        break;
      case TPart::Right:
        // The width shrinks by the inset because the left end is fixed: with w = 12 the right edge
        // lies at 11.5 for ring 0 and at 7.5 for ring 4.
        r = QRectF(-w * 2.0, in, w * 3.0 - in, h - 2 * in);
        break;
    }
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 8 - i, 8 - i);
  }
}

// Only the bottom corners show as rounded. The shape starts one radius above the picture, so its
// top corners are clipped and the top edge stays straight: with h = 20 and radius 4 it runs from
// -4 to 20. The gradient still spans the visible height only.
void PanelSlice(QPainter& p, int w, int h, TPart part, qreal radius) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kPanelTop);
  g.setColorAt(1, kPanel);
  // The centre reaches ten pixels past each side, which hides its corners for a radius of up to
  // 10.
  QRectF r = part == TPart::Left    ? QRectF(0, -radius, w * 3.0, h + radius)
             : part == TPart::Right ? QRectF(-w * 2.0, -radius, w * 3.0, h + radius)
                                    : QRectF(-10, -radius, w + 20.0, h + radius);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
}

// Both changes act on the colour's HSV value: the off glyph's 180 becomes about 243 for Move and
// about 128 for Down. The on colour is already at full value, so Move makes it paler instead of
// brighter.
QColor GlyphColor(bool on, TGlyphLook look) {
  QColor c = on ? kGlyphOn : kGlyph;
  if (look == TGlyphLook::Move) c = c.lighter(135);
  if (look == TGlyphLook::Down) c = c.darker(140);
  return c;
}

void Star(QPainter& p, int w, int h, bool on, TGlyphLook look) {
  QPainterPath path;
  // A five-pointed star reaches further above its centre than below it, so the centre sits half a
  // pixel low. At 16 x 16 the top tip lies near 1.1 and the lower tips near 14.5, which leaves
  // similar margins.
  const qreal cx = w / 2.0, cy = h / 2.0 + 0.5, ro = w * 0.46, ri = w * 0.2;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, starting straight up; even ones are tips on the outer radius,
    // odd ones notches on the inner.
    const qreal a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? ri : ro;
    const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
    i ? path.lineTo(pt) : path.moveTo(pt);
  }
  path.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(GlyphColor(on, look));
  p.drawPath(path);
}

// A "T" built from two bars, so no font decides its look.
void TextGlyph(QPainter& p, int w, int h, bool on, TGlyphLook look) {
  const QColor c = GlyphColor(on, look);
  p.fillRect(QRectF(w * 0.15, h * 0.15, w * 0.7, h * 0.18), c);
  // The stem starts at the top of the crossbar and overlaps it. Both use the same opaque colour,
  // so the overlap does not show. Its left edge at 0.41 plus half its 0.18 width centres it at
  // 0.5.
  p.fillRect(QRectF(w * 0.41, h * 0.15, w * 0.18, h * 0.7), c);
}

void TrackSlice(QPainter& p, int w, int h, TPart part, const QColor& fill, const QColor& edge) {
  // The radius is half the outline's height, which makes the ends half circles. For the 24-high
  // pieces it is 11.5, so the curve runs from 0.5 to 12 and exactly fills a 12-wide end piece; a
  // narrower end would cut into it.
  RimSlice(p, w, h, part, fill, edge, (h - 1) / 2.0);
}

// The joint after a bar: its rounded end, then a dark seam the next bar starts at.
void TrackSplit(QPainter& p, int w, int h, const QColor& fill, const QColor& edge) {
  QPainterPath path;
  // At 6 x 24 the outline's right edge lies at 4.5, so the pen covers column 4 and column 5 stays
  // transparent as the seam. The left end at -12 is clipped, so the bar enters the joint without a
  // border.
  path.addRoundedRect(QRectF(-w * 2.0, 0.5, w * 3.0 - 1.5, h - 1.0), 4, 4);
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawPath(path);
}

void Note(QPainter& p, int w, int h) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(w * 0.12, h * 0.62, w * 0.36, h * 0.28));
  p.drawEllipse(QRectF(w * 0.52, h * 0.52, w * 0.36, h * 0.28));
  // Each stem ends flush with the right side of its head, at 0.48 and 0.88 of the width, and the
  // beam below spans exactly from the first stem to the second.
  p.fillRect(QRectF(w * 0.40, h * 0.12, w * 0.08, h * 0.64), Qt::white);
  p.fillRect(QRectF(w * 0.80, h * 0.04, w * 0.08, h * 0.62), Qt::white);
  p.fillRect(QRectF(w * 0.40, h * 0.06, w * 0.48, h * 0.14), Qt::white);
}

void AddButton(QPainter& p, int w, int h, TGlyphLook look) {
  const QColor fill = look == TGlyphLook::Down ? kAccent : look == TGlyphLook::Move ? kTrackMove : kTrack;
  p.setPen(QPen(kTrackEdge, 1));
  p.setBrush(fill);
  // The inset of 1.5 leaves one clear pixel around the circle's outline.
  p.drawEllipse(QRectF(1.5, 1.5, w - 3.0, h - 3.0));
  // The pressed fill is the light accent colour, so the plus turns dark to stand out on it.
  const QColor plus = look == TGlyphLook::Down ? QColor(0x20, 0x14, 0x08) : QColor(Qt::white);
  p.fillRect(QRectF(w * 0.28, h / 2.0 - 1.5, w * 0.44, 3), plus);
  p.fillRect(QRectF(w / 2.0 - 1.5, h * 0.28, 3, h * 0.44), plus);
}

// The add-photo cell: a photo with a "+" badge, no text (the main window may swap in a
// localised picture).
void HintPicture(QPainter& p, int w, int h) {
  // At 64 x 64 the photo covers 4.5 to 50.5 across and 10.5 to 50.5 down. The margins are fixed
  // pixels, so the picture does not shrink in proportion with a smaller table size.
  const QRectF photo(4.5, 10.5, w - 18.0, h - 24.0);
  p.setPen(QPen(kGlyph, 2));
  p.setBrush(QColor(0x2A, 0x2A, 0x32));
  p.drawRoundedRect(photo, 4, 4);
  QPainterPath hill;
  // Two peaks with a dip between them, kept three pixels inside the photo so the outline stays
  // free.
  hill.moveTo(photo.left() + 3, photo.bottom() - 3);
  hill.lineTo(photo.left() + photo.width() * 0.38, photo.top() + photo.height() * 0.45);
  hill.lineTo(photo.left() + photo.width() * 0.6, photo.bottom() - 8);
  hill.lineTo(photo.left() + photo.width() * 0.75, photo.top() + photo.height() * 0.6);
  hill.lineTo(photo.right() - 3, photo.bottom() - 3);
  hill.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kGlyph);
  p.drawPath(hill);
  p.drawEllipse(QRectF(photo.right() - 14, photo.top() + 5, 7, 7));
  // The badge covers 42 to 62 both ways at this size and overlaps the photo's lower right corner,
  // so it has to be drawn after the photo.
  const QRectF badge(w - 22.0, h - 22.0, 20, 20);
  p.setBrush(kAccent);
  p.drawEllipse(badge);
  p.fillRect(QRectF(badge.center().x() - 6, badge.center().y() - 1.5, 12, 3), Qt::white);
  p.fillRect(QRectF(badge.center().x() - 1.5, badge.center().y() - 6, 3, 12), Qt::white);
}

void Background(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kBgTop);
  g.setColorAt(1, kBgBottom);
  p.fillRect(QRect(0, 0, w, h), g);
  // White at alpha 6 of 255 gives a barely visible upright line in the last column.
  p.fillRect(QRect(w - 1, 0, 1, h), QColor(0xFF, 0xFF, 0xFF, 6));
}

using TPaint = void (*)(QPainter&, int, int);

// Paint is a bare function pointer, so a row's lambda cannot capture anything. Whatever it needs
// must be a constant or a name visible at namespace scope, as the palette colours are.
struct TStoryBoardPicture {
  TSkinPictureSize Size;
  TPaint Paint;
};

// Sizes for the 203-pixel strip: cells 101 high (F 108, E 50, W 186), so the picture rims are
// 111 high and the glow 121; the transition rims 64 (glow 74) around a 50 x 38 picture with its
// 20-high panel; buttons 16 x 16 on the 20-high panel; music pieces 24 in the 32-high strip.
#define RIM(name, w, h, part, fill, edge, radius)                                                    \
  {                                                                                                  \
    {name, w, h}, [](QPainter& p, int pw, int ph) { RimSlice(p, pw, ph, part, fill, edge, radius); } \
  }
// The lambda's parameters are called pw and ph because w and h are macro parameters here; a lambda
// parameter named w would be replaced by the row's number.
#define GLOW(name, w, h, part)                                                    \
  {                                                                               \
    {name, w, h}, [](QPainter& p, int pw, int ph) { GlowSlice(p, pw, ph, part); } \
  }
#define PANEL(name, w, h, part)                                                       \
  {                                                                                   \
    {name, w, h}, [](QPainter& p, int pw, int ph) { PanelSlice(p, pw, ph, part, 4); } \
  }
// fn is Star or TextGlyph; any other function used here needs the same parameter list.
#define GLYPH(name, fn, on, look)                                                \
  {                                                                              \
    {name, 16, 16}, [](QPainter& p, int pw, int ph) { fn(p, pw, ph, on, look); } \
  }
#define TRACK(name, w, part, fill, edge)                                                        \
  {                                                                                             \
    {name, w, 24}, [](QPainter& p, int pw, int ph) { TrackSlice(p, pw, ph, part, fill, edge); } \
  }
#define SPLIT(name, fill, edge)                                                           \
  {                                                                                       \
    {name, 6, 24}, [](QPainter& p, int pw, int ph) { TrackSplit(p, pw, ph, fill, edge); } \
  }

// Opaque and equal to kTrack, so the two StoryBoardTrackEnd pictures are drawn just like
// StoryBoardTrackLeft and StoryBoardTrackRight.
const QColor kTrackFaint(0x3C, 0x5A, 0x8C, 0xFF);

// The one list behind the sizes, the lookup and the applying, so a new row takes part in all
// three. Names must be unique, because Find stops at the first match.
const TStoryBoardPicture kPictures[] = {
    {{"StoryBoardBg", 32, 203}, Background},
    {{"StoryBoardHint", 64, 64}, HintPicture},
    RIM("StoryBoardFrameL", 10, 111, TPart::Left, kRim, kRimEdge, 5),
    RIM("StoryBoardFrameC", 1, 111, TPart::Centre, kRim, kRimEdge, 5),
    RIM("StoryBoardFrameR", 10, 111, TPart::Right, kRim, kRimEdge, 5),
    RIM("StoryBoardFrameSelL", 10, 111, TPart::Left, kAccent, kAccentEdge, 5),
    RIM("StoryBoardFrameSelC", 1, 111, TPart::Centre, kAccent, kAccentEdge, 5),
    RIM("StoryBoardFrameSelR", 10, 111, TPart::Right, kAccent, kAccentEdge, 5),
    GLOW("StoryBoardFrameMoveL", 12, 121, TPart::Left),
    GLOW("StoryBoardFrameMoveC", 1, 121, TPart::Centre),
    GLOW("StoryBoardFrameMoveR", 12, 121, TPart::Right),
    PANEL("StoryBoardFramePanL", 30, 20, TPart::Left),
    PANEL("StoryBoardFramePanC", 1, 20, TPart::Centre),
    PANEL("StoryBoardFramePanR", 56, 20, TPart::Right),
    RIM("StoryBoardEffectL", 8, 64, TPart::Left, kRim, kRimEdge, 4),
    RIM("StoryBoardEffectC", 1, 64, TPart::Centre, kRim, kRimEdge, 4),
    RIM("StoryBoardEffectR", 8, 64, TPart::Right, kRim, kRimEdge, 4),
    RIM("StoryBoardEffectSelL", 8, 64, TPart::Left, kAccent, kAccentEdge, 4),
    RIM("StoryBoardEffectSelC", 1, 64, TPart::Centre, kAccent, kAccentEdge, 4),
    RIM("StoryBoardEffectSelR", 8, 64, TPart::Right, kAccent, kAccentEdge, 4),
    GLOW("StoryBoardEffectMoveL", 10, 74, TPart::Left),
    GLOW("StoryBoardEffectMoveC", 1, 74, TPart::Centre),
    GLOW("StoryBoardEffectMoveR", 10, 74, TPart::Right),
    PANEL("StoryBoardEffectPanL", 8, 20, TPart::Left),
    PANEL("StoryBoardEffectPanC", 1, 20, TPart::Centre),
    PANEL("StoryBoardEffectPanR", 8, 20, TPart::Right),
    GLYPH("StoryBoardStarNormal", Star, false, TGlyphLook::Normal),
    GLYPH("StoryBoardStarNormalMove", Star, false, TGlyphLook::Move),
    GLYPH("StoryBoardStarNormalDown", Star, false, TGlyphLook::Down),
    GLYPH("StoryBoardStarOn", Star, true, TGlyphLook::Normal),
    GLYPH("StoryBoardStarOnMove", Star, true, TGlyphLook::Move),
    GLYPH("StoryBoardStarOnDown", Star, true, TGlyphLook::Down),
    GLYPH("StoryBoardTextNormal", TextGlyph, false, TGlyphLook::Normal),
    GLYPH("StoryBoardTextNormalMove", TextGlyph, false, TGlyphLook::Move),
    GLYPH("StoryBoardTextNormalDown", TextGlyph, false, TGlyphLook::Down),
    GLYPH("StoryBoardTextOn", TextGlyph, true, TGlyphLook::Normal),
    GLYPH("StoryBoardTextOnMove", TextGlyph, true, TGlyphLook::Move),
    GLYPH("StoryBoardTextOnDown", TextGlyph, true, TGlyphLook::Down),
    TRACK("StoryBoardTrackLeft", 12, TPart::Left, kTrack, kTrackEdge),
    TRACK("StoryBoardTrackCenter", 1, TPart::Centre, kTrack, kTrackEdge),
    TRACK("StoryBoardTrackRight", 12, TPart::Right, kTrack, kTrackEdge),
    SPLIT("StoryBoardTrackSplit", kTrack, kTrackEdge),
    TRACK("StoryBoardTrackLeftDown", 12, TPart::Left, kAccent, kAccentEdge),
    TRACK("StoryBoardTrackCenterDown", 1, TPart::Centre, kAccent, kAccentEdge),
    TRACK("StoryBoardTrackRightDown", 12, TPart::Right, kAccent, kAccentEdge),
    SPLIT("StoryBoardTrackSplitDown", kAccent, kAccentEdge),
    TRACK("StoryBoardTrackLeftMove", 12, TPart::Left, kTrackMove, kTrackEdge),
    TRACK("StoryBoardTrackCenterMove", 1, TPart::Centre, kTrackMove, kTrackEdge),
    TRACK("StoryBoardTrackRightMove", 12, TPart::Right, kTrackMove, kTrackEdge),
    SPLIT("StoryBoardTrackSplitMove", kTrackMove, kTrackEdge),
    TRACK("StoryBoardTrackEnd1", 12, TPart::Left, kTrackFaint, kTrackEdge),
    TRACK("StoryBoardTrackEnd2", 12, TPart::Right, kTrackFaint, kTrackEdge),
    {{"StoryBoardTracksIcon", 16, 16}, Note},
    {{"StoryBoardTrackAdd", 24, 24}, [](QPainter& p, int w, int h) { AddButton(p, w, h, TGlyphLook::Normal); }},
    {{"StoryBoardTrackAddMove", 24, 24}, [](QPainter& p, int w, int h) { AddButton(p, w, h, TGlyphLook::Move); }},
    {{"StoryBoardTrackAddDown", 24, 24}, [](QPainter& p, int w, int h) { AddButton(p, w, h, TGlyphLook::Down); }},
};

#undef RIM
#undef GLOW
#undef PANEL
#undef GLYPH
#undef TRACK
#undef SPLIT

// Compares the whole name, case included. The result points into the constant table, so it stays
// valid and must not be freed.
const TStoryBoardPicture* Find(const QString& name) {
  const QByteArray n = name.toUtf8();
  for (const TStoryBoardPicture& pic : kPictures)
    if (n == pic.Size.Name) return &pic;
  return nullptr;
}

}  // namespace

// Built from the table on the first call and shared afterwards. The copied Name pointers refer to
// string literals and stay valid. These are the drawn sizes; LoadSkinOverride does not compare a
// PNG with them.
const std::vector<TSkinPictureSize>& StoryBoardSkinPictureSizes() {
  static const std::vector<TSkinPictureSize> sizes = [] {
    std::vector<TSkinPictureSize> v;
    for (const TStoryBoardPicture& pic : kPictures) v.push_back(pic.Size);
    return v;
  }();
  return sizes;
}

TBitmap32 StoryBoardSkinPicture(const QString& Name, TSkinLook Look) {
  const TStoryBoardPicture* pic = Find(Name);
  // An unknown name ends here with an empty bitmap, before any PNG is looked for.
  if (!pic) return TBitmap32();
  const TPaint paint = pic->Paint;
  return MakeSkinPicture(Name, pic->Size.Width, pic->Size.Height, Look,
                         [paint](QPainter& p, int32_t w, int32_t h) { paint(p, w, h); });
}

// Makes every picture anew on each call, since nothing is cached here; calling it again with
// another look replaces the whole set.
void ApplyStoryBoardSkin(TTimeLine& TimeLine, TSkinLook Look) {
  for (const TStoryBoardPicture& pic : kPictures) {
    const QString name = QString::fromLatin1(pic.Size.Name);
    TimeLine.SetStoryBoardPicture(name, StoryBoardSkinPicture(name, Look));
  }
  TimeLine.ApplyScrollSkin(Look);
}

// Sets measures only and loads no pictures, so ApplyStoryBoardSkin is still needed. The numbers
// belong with the table's sizes: an outer border of 5 on both sides of a 101-high cell gives the
// 111 of the frame pictures, and the music size of 32 is the strip height in which the 24-high
// track pieces sit. Change them together.
void ApplyMainWindowStoryBoardLayout(TTimeLine& TimeLine) {
  TimeLine.SetStoryBoardLeftRight(14);
  TimeLine.SetStoryBoardTop(24);
  TimeLine.SetStoryBoardBottom(32);
  TimeLine.SetStoryBoardOutBorder(5);
  TimeLine.SetStoryboardMusicSize(32);
  TimeLine.SetStoryboardMusicBorder(14);
  TimeLine.SetMusicBarVisible(true);
}
