/*
 * Draws the skin pictures of the scroll bar, arrow buttons, balloon and position bar in code and
 * hands them to the controls. One table ties each picture name to its size and paint function.
 * SkinPicture looks the name up and MakeSkinPicture fills the bitmap: with a flat colour for the
 * test look, otherwise with an override if one loads, and else with the painter. The two apply
 * functions fetch whole sets this way and put them into a scroll bar or a button.
 */
#include "controls/skin/Skin.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/ImageControls.h"
#include "controls/skin/SkinOverride.h"

namespace {

// The media look's palette.
const QColor kTrack(0x18, 0x18, 0x1C);
const QColor kTrackEdge(0x2E, 0x2E, 0x36);
const QColor kThumb(0x4A, 0x4A, 0x55);
const QColor kThumbHover(0x62, 0x62, 0x70);
// Marks the pressed state of thumbs and arrows, and the stripe on the position bar's thumb.
const QColor kAccent(0xF2, 0x9D, 0x48);
const QColor kGrip(0xB4, 0xB4, 0xC0);
const QColor kTab(0x26, 0x26, 0x2C);
const QColor kTabHover(0x34, 0x34, 0x3C);
const QColor kGlyph(0xC8, 0xC8, 0xD0);
// Every balloon piece is filled with this one colour, so that the slices join without a seam.
const QColor kBallon(0x7C, 0x7C, 0x7C);  // the balloon list's own background
const QColor kBallonEdge(0x5E, 0x5E, 0x5E);

// Hover belongs to the pictures with "Move" in their name, and to number 2 of the arrows.
enum class TLook { Normal, Hover, Down };

QColor ThumbColor(TLook look) { return look == TLook::Down ? kAccent : look == TLook::Hover ? kThumbHover : kThumb; }

// An invalid edge colour, such as a default QColor(), means no outline.
void RoundedBar(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& edge) {
  p.setPen(edge.isValid() ? QPen(edge, 1) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
}

// Left and right ends of a bar: a rounded end piece, the straight part running off the inner side.
void BarEnd(QPainter& p, int w, int h, bool left, const QColor& fill, const QColor& edge) {
  // A one-pixel pen centred on a half coordinate covers exactly one pixel row; on a whole one it
  // would be smeared over two. Without an edge the fill runs to the rim.
  const qreal inset = edge.isValid() ? 0.5 : 0.0;
  // The rectangle is about twice as wide as the picture, and the surplus is clipped on the inner
  // side. For the 6 wide left end it spans 0.5 to 12.5, for the right end -6 to 5.5, so only the
  // outer corners show.
  const QRectF r =
      left ? QRectF(inset, inset, w * 2.0, h - 2 * inset) : QRectF(-w, inset, w * 2.0 - inset, h - 2 * inset);
  RoundedBar(p, r, (h - 1) / 2.0, fill, edge);
}

// The edge lines fill rows 0 and h - 1, the same rows BarEnd's outline covers, so the ends and the
// stretched middle meet in line.
void BarMiddle(QPainter& p, int w, int h, const QColor& fill, const QColor& edge) {
  p.fillRect(QRect(0, 0, w, h), fill);
  if (edge.isValid()) {
    p.fillRect(QRect(0, 0, w, 1), edge);
    p.fillRect(QRect(0, h - 1, w, 1), edge);
  }
}

void ThumbGrip(QPainter& p, int w, int h, TLook look) {
  // The pressed thumb is filled with the bright kAccent, so its grip turns dark instead of light.
  const QColor c = look == TLook::Down ? QColor(0x3A, 0x22, 0x0C) : kGrip;
  // Two-pixel bars every 4 pixels: for w 10 they start at 1, 5 and 9, and the picture's edge cuts
  // the last to one column.
  for (int x = 1; x < w; x += 4) p.fillRect(QRect(x, 0, 2, h), c);
}

void Arrow(QPainter& p, int w, int h, bool right, TLook look) {
  // A pressed arrow keeps the hover background and differs from it by the glyph colour alone.
  RoundedBar(p, QRectF(1.5, 0.5, w - 3, h - 1), 4, look == TLook::Normal ? kTab : kTabHover, kTrackEdge);
  // The glyph has a fixed size around the centre. In a 20 x 40 picture the right arrow runs from
  // 7, 14 over 13, 20 to 7, 26.
  const qreal cx = w / 2.0, cy = h / 2.0, dx = 3, dy = 6;
  QPainterPath chevron;
  chevron.moveTo(right ? cx - dx : cx + dx, cy - dy);
  chevron.lineTo(right ? cx + dx : cx - dx, cy);
  chevron.lineTo(right ? cx - dx : cx + dx, cy + dy);
  const QColor glyph = look == TLook::Down ? kAccent : look == TLook::Hover ? QColor(Qt::white) : kGlyph;
  p.setPen(QPen(glyph, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(chevron);
}

// The balloon's top edge, rounded at its outer corners: the top panel has left and right slices
// only, so the wide left one spans the balloon and the narrow right one ends it.
void BallonTop(QPainter& p, int w, int h, bool left) {
  QPainterPath path;
  // The rectangle reaches h past the inner side and h below the picture, further than the radius
  // of h - 2, so the unwanted corners are clipped away. For the 400 x 8 left slice it ends at 408
  // and starts to round at 402, outside the picture.
  path.addRoundedRect(QRectF(left ? 0 : -h, 0, w + h, h * 2.0), h - 2, h - 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kBallon);
  p.drawPath(path);
}

void BallonBottom(QPainter& p, int w, int h, int side) {  // side: -1 left, 0 centre, 1 right
  p.setPen(Qt::NoPen);
  p.setBrush(kBallon);
  if (side == 0) {
    p.fillRect(QRect(0, 0, w, h - 1), kBallon);
    // The edge takes the last row only, where the outlines of the side pieces also run.
    p.fillRect(QRect(0, h - 1, w, 1), kBallonEdge);
    return;
  }
  p.setPen(QPen(kBallonEdge, 1));
  // Starts h above the picture, so only the lower part of the outline shows. Its bottom lies at -h
  // + 2h - 0.5 = h - 0.5, which puts the line on row h - 1 like the centre's. The inner side runs
  // past the picture as in BarEnd.
  p.drawRoundedRect(QRectF(side < 0 ? 0.5 : -w, -h, w * 2.0 - 0.5, h * 2.0 - 0.5), h - 2, h - 2);
}

// The tip is at the middle of the top and the base fills the bottom row's width. It has no
// outline, so no line separates the base from a balloon edge below it.
void BallonArrow(QPainter& p, int w, int h) {
  QPainterPath tri;
  tri.moveTo(0, h);
  tri.lineTo(w / 2.0, 0);
  tri.lineTo(w, h);
  tri.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kBallon);
  p.drawPath(tri);
}

void PosbarThumb(QPainter& p, int w, int h) {
  // The radius is half the body's width, which makes the short ends half circles: for w 12 the
  // body is 10 wide with radius 5.
  RoundedBar(p, QRectF(1, 1, w - 2, h - 2), (w - 2) / 2.0, QColor(0xEE, 0xEE, 0xF2), QColor(0x20, 0x20, 0x26));
  // For 12 x 20 the stripe covers columns 5 and 6 and rows 4 to 15.
  p.fillRect(QRect(w / 2 - 1, 4, 2, h - 8), kAccent);
}

// The trimming markers: black pennants pointing up at the track, light-edged on the dark look.
void CutMarker(QPainter& p, int w, int h, bool left) {
  QPainterPath path;
  // The tip lies on the inner side, at x = w for the left marker and x = 0 for the right, so the
  // pair mirrors each other. The left 8 x 10 one runs 8,0 to 8,10 to 0,10 to 0,5.
  path.moveTo(left ? w : 0, 0);
  path.lineTo(left ? w : 0, h);
  path.lineTo(left ? 0 : w, h);
  path.lineTo(left ? 0 : w, h / 2.0);
  path.closeSubpath();
  p.setPen(QPen(QColor(0x90, 0x90, 0x98), 1));
  p.setBrush(Qt::black);
  p.drawPath(path);
}

using TPaint = void (*)(QPainter&, int, int);

// One row of the picture table. Paint is a plain function pointer, so the lambdas in the table
// must not capture anything.
struct TSkinPicture {
  TSkinPictureSize Size;
  TPaint Paint;
};

// The thumb slices pass an invalid edge colour and therefore have no outline; the three states
// differ in fill alone.
void ThumbL(QPainter& p, int w, int h, TLook look) { BarEnd(p, w, h, true, ThumbColor(look), QColor()); }
void ThumbC(QPainter& p, int w, int h, TLook look) { BarMiddle(p, w, h, ThumbColor(look), QColor()); }
void ThumbR(QPainter& p, int w, int h, TLook look) { BarEnd(p, w, h, false, ThumbColor(look), QColor()); }

// The one size table: scroll bar 14 high with a 10-high thumb, arrows 20 wide, the balloon's
// 8-high edges and 12 x 8 arrow, the position bar's thumb, markers and track.
const TSkinPicture kPictures[] = {
    {{"ScrollBackgroundL", 6, 14}, [](QPainter& p, int w, int h) { BarEnd(p, w, h, true, kTrack, kTrackEdge); }},
    {{"ScrollBackgroundC", 1, 14}, [](QPainter& p, int w, int h) { BarMiddle(p, w, h, kTrack, kTrackEdge); }},
    {{"ScrollBackgroundR", 6, 14}, [](QPainter& p, int w, int h) { BarEnd(p, w, h, false, kTrack, kTrackEdge); }},
    {{"ScrollThumbL", 5, 10}, [](QPainter& p, int w, int h) { ThumbL(p, w, h, TLook::Normal); }},
    {{"ScrollThumbMoveL", 5, 10}, [](QPainter& p, int w, int h) { ThumbL(p, w, h, TLook::Hover); }},
    {{"ScrollThumbDownL", 5, 10}, [](QPainter& p, int w, int h) { ThumbL(p, w, h, TLook::Down); }},
    {{"ScrollThumbC", 1, 10}, [](QPainter& p, int w, int h) { ThumbC(p, w, h, TLook::Normal); }},
    {{"ScrollThumbMoveC", 1, 10}, [](QPainter& p, int w, int h) { ThumbC(p, w, h, TLook::Hover); }},
    {{"ScrollThumbDownC", 1, 10}, [](QPainter& p, int w, int h) { ThumbC(p, w, h, TLook::Down); }},
    {{"ScrollThumbR", 5, 10}, [](QPainter& p, int w, int h) { ThumbR(p, w, h, TLook::Normal); }},
    {{"ScrollThumbMoveR", 5, 10}, [](QPainter& p, int w, int h) { ThumbR(p, w, h, TLook::Hover); }},
    {{"ScrollThumbDownR", 5, 10}, [](QPainter& p, int w, int h) { ThumbR(p, w, h, TLook::Down); }},
    {{"ScrollThumbCenter", 10, 6}, [](QPainter& p, int w, int h) { ThumbGrip(p, w, h, TLook::Normal); }},
    {{"ScrollThumbMoveCenter", 10, 6}, [](QPainter& p, int w, int h) { ThumbGrip(p, w, h, TLook::Hover); }},
    {{"ScrollThumbDownCenter", 10, 6}, [](QPainter& p, int w, int h) { ThumbGrip(p, w, h, TLook::Down); }},
    {{"ArrowLeft1", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, false, TLook::Normal); }},
    {{"ArrowLeft2", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, false, TLook::Hover); }},
    {{"ArrowLeft3", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, false, TLook::Down); }},
    {{"ArrowRight1", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, true, TLook::Normal); }},
    {{"ArrowRight2", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, true, TLook::Hover); }},
    {{"ArrowRight3", 20, 40}, [](QPainter& p, int w, int h) { Arrow(p, w, h, true, TLook::Down); }},
    {{"BallonTopL", 400, 8}, [](QPainter& p, int w, int h) { BallonTop(p, w, h, true); }},
    {{"BallonTopR", 8, 8}, [](QPainter& p, int w, int h) { BallonTop(p, w, h, false); }},
    {{"BallonArrow", 12, 8}, [](QPainter& p, int w, int h) { BallonArrow(p, w, h); }},
    {{"BallonBodyL", 4, 4}, [](QPainter& p, int w, int h) { p.fillRect(QRect(0, 0, w, h), kBallon); }},
    {{"BallonBodyC", 4, 4}, [](QPainter& p, int w, int h) { p.fillRect(QRect(0, 0, w, h), kBallon); }},
    {{"BallonBodyR", 4, 4}, [](QPainter& p, int w, int h) { p.fillRect(QRect(0, 0, w, h), kBallon); }},
    {{"BallonBottomL", 8, 8}, [](QPainter& p, int w, int h) { BallonBottom(p, w, h, -1); }},
    {{"BallonBottomC", 1, 8}, [](QPainter& p, int w, int h) { BallonBottom(p, w, h, 0); }},
    {{"BallonBottomR", 8, 8}, [](QPainter& p, int w, int h) { BallonBottom(p, w, h, 1); }},
    {{"PosbarThumb", 12, 20}, [](QPainter& p, int w, int h) { PosbarThumb(p, w, h); }},
    {{"PosbarCutLeft", 8, 10}, [](QPainter& p, int w, int h) { CutMarker(p, w, h, true); }},
    {{"PosbarCutRight", 8, 10}, [](QPainter& p, int w, int h) { CutMarker(p, w, h, false); }},
    {{"PosbarTrack", 512, 6},
     [](QPainter& p, int w, int h) { RoundedBar(p, QRectF(0.5, 0.5, w - 1, h - 1), 2.5, kTrack, kTrackEdge); }},
};
constexpr int kCount = int(sizeof(kPictures) / sizeof(kPictures[0]));

// An exact, case-sensitive match. The result points into the static table, so it stays valid and
// is not to be freed.
const TSkinPicture* Find(const QString& name) {
  const QByteArray n = name.toUtf8();
  for (const TSkinPicture& pic : kPictures)
    if (n == pic.Size.Name) return &pic;
  return nullptr;
}

}  // namespace

// Built on the first call, in table order, and kept for the rest of the run, so callers may hold
// the reference.
const std::vector<TSkinPictureSize>& SkinPictureSizes() {
  static const std::vector<TSkinPictureSize> sizes = [] {
    std::vector<TSkinPictureSize> v;
    for (const TSkinPicture& pic : kPictures) v.push_back(pic.Size);
    return v;
  }();
  return sizes;
}

// An unknown name gives a default TSize rather than an error.
TSize SkinPictureSize(const QString& Name) {
  const TSkinPicture* pic = Find(Name);
  return pic ? TSize{pic->Size.Width, pic->Size.Height} : TSize{};
}

// FNV-1a of the name: stable across runs, so a test can name the colour it expects.
TColor32 TestSkinColor(const QString& Name) {
  uint32_t h = 2166136261u;
  // The cast matters for names outside ASCII: where char is signed, a byte above 0x7F would be
  // sign-extended and change the upper bits of the hash as well.
  for (char c : Name.toUtf8()) h = (h ^ uint8_t(c)) * 16777619u;
  // The top byte of the hash is replaced by full alpha, so test pictures are opaque.
  return TColor32(0xFF000000u | (h & 0x00FFFFFFu));
}

TBitmap32 MakeSkinPicture(const QString& Name, int32_t Width, int32_t Height, TSkinLook Look,
                          const TSkinPainter& Paint) {
  TBitmap32 pic(Width, Height);
  // Decided before the override is tried, so a test sees the same colour whatever overrides exist.
  if (Look == TSkinLook::slTest) {
    pic.Clear(TestSkinColor(Name));
    return pic;
  }
  // A loaded override wins over the painter; if none loads, the code below paints into the same
  // bitmap.
  if (LoadSkinOverride(Name, pic)) return pic;
  if (Paint && !pic.Empty()) {
    // The view works on the bitmap's own pixels, so nothing is copied back. It must outlive the
    // painter, which the order of declaration ensures: p is destroyed first and ends its painting.
    QImage view = pic.View();
    QPainter p(&view);
    // The paint functions count on this: their half-pixel insets and round corners are made for
    // smoothed edges.
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p, Width, Height);
  }
  return pic;
}

TBitmap32 SkinPicture(const QString& Name, TSkinLook Look) {
  const TSkinPicture* pic = Find(Name);
  // An unknown name gives an empty picture without any message, so a misspelt one shows up only as
  // a missing piece.
  if (!pic) return TBitmap32();
  // The pointer is copied out so that the lambda captures just the function and not the table row.
  const TPaint paint = pic->Paint;
  return MakeSkinPicture(Name, pic->Size.Width, pic->Size.Height, Look,
                         [paint](QPainter& p, int32_t w, int32_t h) { paint(p, w, h); });
}

void KeyColorToAlpha(TBitmap32& Picture, TColor Key) {
  // Only the colour bits are compared and the alpha is ignored. Since rgb has a zero top byte,
  // storing it makes the pixel fully transparent but keeps the key's colour. With key 0x00FF00 the
  // pixel 0xFF00FF00 becomes 0x0000FF00, while 0xFF00FE00 stays: near matches are not removed.
  const uint32_t rgb = Color32FromColor(Key).argb & 0x00FFFFFFu;
  for (int32_t y = 0; y < Picture.Height(); ++y) {
    TColor32* row = Picture.ScanLine(y);
    for (int32_t x = 0; x < Picture.Width(); ++x)
      if ((row[x].argb & 0x00FFFFFFu) == rgb) row[x] = TColor32(rgb);
  }
}

// The names must match the table letter for letter. All pieces are fetched with the same Look, so
// the bar never mixes two looks after a call.
void ApplyScrollBarSkin(TImageScrollBar& Bar, TSkinLook Look) {
  Bar.SetBackgroundL(SkinPicture(QStringLiteral("ScrollBackgroundL"), Look));
  Bar.SetBackgroundC(SkinPicture(QStringLiteral("ScrollBackgroundC"), Look));
  Bar.SetBackgroundR(SkinPicture(QStringLiteral("ScrollBackgroundR"), Look));
  Bar.SetThumbL(SkinPicture(QStringLiteral("ScrollThumbL"), Look));
  Bar.SetThumbMoveL(SkinPicture(QStringLiteral("ScrollThumbMoveL"), Look));
  Bar.SetThumbDownL(SkinPicture(QStringLiteral("ScrollThumbDownL"), Look));
  Bar.SetThumbC(SkinPicture(QStringLiteral("ScrollThumbC"), Look));
  Bar.SetThumbMoveC(SkinPicture(QStringLiteral("ScrollThumbMoveC"), Look));
  Bar.SetThumbDownC(SkinPicture(QStringLiteral("ScrollThumbDownC"), Look));
  Bar.SetThumbR(SkinPicture(QStringLiteral("ScrollThumbR"), Look));
  Bar.SetThumbMoveR(SkinPicture(QStringLiteral("ScrollThumbMoveR"), Look));
  Bar.SetThumbDownR(SkinPicture(QStringLiteral("ScrollThumbDownR"), Look));
  Bar.SetThumbCenter(SkinPicture(QStringLiteral("ScrollThumbCenter"), Look));
  Bar.SetThumbMoveCenter(SkinPicture(QStringLiteral("ScrollThumbMoveCenter"), Look));
  Bar.SetThumbDownCenter(SkinPicture(QStringLiteral("ScrollThumbDownCenter"), Look));
  // Requested once after the last piece, so the repaint shows the complete set.
  Bar.update();
}

// The digit appended to the base name picks the state: 1 normal, 2 hover, 3 pressed.
void ApplyArrowSkin(TImageButton& Button, bool Right, TSkinLook Look) {
  const QString base = Right ? QStringLiteral("ArrowRight") : QStringLiteral("ArrowLeft");
  Button.SetNormalImage(SkinPicture(base + QLatin1Char('1'), Look));
  Button.SetMoveImage(SkinPicture(base + QLatin1Char('2'), Look));
  Button.SetDownImage(SkinPicture(base + QLatin1Char('3'), Look));
}
