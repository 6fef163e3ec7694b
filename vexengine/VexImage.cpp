/*
 * Keeps a picture as a file name with crop settings and holds its pixels only while they are
 * needed. The outermost BeginCache decodes the file at the wanted size and crops it, the matching
 * EndCache empties the bitmap again, and the Draw methods tile or place the picture between the
 * two. Setters skip equal values and pass real changes to Change methods, which write through
 * JournalledWrite; ApplyHistory later reads the same keys back from a note. Saving turns file
 * names into stored ones and may add the file to a pack, and loading resolves them again.
 */
#include "vexengine/VexImage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/PixelRoutines.h"
#include "platform/gfx/Transfer.h"
#include "platform/imageio/PictureDecoder.h"
#include "vexengine/VexCrc32.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexXml.h"

using imageio::DecodePictureFile;
using imageio::TDecodeOptions;

namespace {
// Each name serves both as a journal key and as a property name in saved notes, so renaming one
// leaves existing documents with a property that is no longer read.
const VexKeyName kFileName(u"FileName");
const VexKeyName kCrop(u"Crop");
const VexKeyName kAutoCrop(u"AutoCrop");
const VexKeyName kAutoProp(u"AutoProp");
const VexKeyName kScale(u"Scale");
const VexKeyName kMode(u"Mode");
// A crop is given in fractions of the picture, so this one keeps all of it.
const TFloatRect kFullCrop{0, 0, 1, 1};

bool SameRect(const TFloatRect& a, const TFloatRect& b) { return TVexGraphic1::SameRect(a, b); }

// Each name is listed once. The list exists only after registerClasses; before that, failures go
// unlisted.
void NoteFailed(const QString& name) {
  auto& list = vexGlobals().FailedPictures;
  if (list && !list->contains(name)) list->append(name);
}

// The resampler, draw mode and combine mode of src.
void TakeModes(TBitmap32& dst, const TBitmap32& src) {
  AssignResampler(dst, src);
  AssignDrawMode(dst, src);
}
}  // namespace

VEX_CLASS_IMPL(TVexImageParam, TVexObject)
VEX_CLASS_IMPL(TVexImage, TVexObject6)
VEX_CLASS_IMPL(TVexTexture, TVexImage)
VEX_CLASS_IMPL(TVexPicture, TVexImage)

// ---- TVexImage

void TVexImage::Construct() {
  TVexObject6::Construct();
  // Loading, saving and drawing use mBitmap without a null check, so it has to exist from here
  // until Destruct.
  mBitmap = std::make_unique<TBitmap32>();
  mCrop = kFullCrop;
  mAutoCrop = false;
  mAutoProp = true;
}

void TVexImage::Destruct() {
  mBitmap.reset();
  TVexObject6::Destruct();
}

void TVexImage::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject6::AssignData(From, Target);
  const TVexImage* from = vex::As<TVexImage>(From);
  // Copies only when the source is an image and Target, if given, is one too. The fields are
  // written directly, without the journalling setters, and the pixels are not copied, as the copy
  // can load them from the file name.
  if (!from || (Target && !Target->Is<TVexImage>())) return;
  mFileName = from->mFileName;
  mCrop = from->mCrop;
  mAutoCrop = from->mAutoCrop;
}

void TVexImage::AfterUpdate() {
  // A change in the picture changes how its owner looks, so the owner's update level is raised
  // before this object's own update finishes.
  if (UpdateLevel() > 0)
    if (auto* owner = vex::As<TVexObject2>(Owner())) owner->SetUpdateLevel(2);
  TVexObject6::AfterUpdate();
}

void TVexImage::SetFileName(const QString& value) {
  if (value != mFileName) ChangeFileName(value, mFileName);
}

void TVexImage::SetCrop(const TFloatRect& value) {
  // Clamped before the comparison, so a right edge of 1.3 on a crop already ending at 1 is no
  // change and writes nothing to the journal.
  const TFloatRect v = ClampFloatRect(value, 0, 1);
  if (!SameRect(v, mCrop)) ChangeCrop(v, mCrop);
}

void TVexImage::SetAutoCrop(bool value) {
  if (value != mAutoCrop) ChangeAutoCrop(value, mAutoCrop);
}

void TVexImage::SetAutoProp(bool value) {
  if (value != mAutoProp) ChangeAutoProp(value, mAutoProp);
}

void TVexImage::ChangeFileName(const QString& Value, const QString& OldValue) {
  // OldValue refers to mFileName itself when it comes from SetFileName, so it is turned into a
  // value before the lambda overwrites the field.
  JournalledWrite(kFileName, VexValue(Value), VexValue(OldValue), 2, [&] {
    mFileName = Value;
    // A zero size means not measured yet; ApplyTo then reads it from the new file.
    mImageSize = TPoint();
  });
}

void TVexImage::ChangeCrop(const TFloatRect& Value, const TFloatRect& OldValue) {
  JournalledWrite(kCrop, Value, OldValue, 2, [&] { mCrop = Value; });
}

void TVexImage::ChangeAutoCrop(bool Value, bool OldValue) {
  JournalledWrite(kAutoCrop, VexValue(Value), VexValue(OldValue), 2, [&] { mAutoCrop = Value; });
}

void TVexImage::ChangeAutoProp(bool Value, bool OldValue) {
  JournalledWrite(kAutoProp, VexValue(Value), VexValue(OldValue), 2, [&] { mAutoProp = Value; });
}

bool TVexImage::LoadImageEn(const QString& FileName, bool Croped) { return LoadImageEn(FileName, TPoint(), Croped); }

// Decodes into a separate bitmap and replaces mBitmap only on success. A failure empties mBitmap,
// lists the file and keeps the old file name. A zero Size leaves the decoder its default options.
bool TVexImage::LoadImageEn(const QString& FileName, TPoint Size, bool Croped) {
  int32_t w = Size.X, h = Size.Y;
  // The file is decoded larger to make up for what the crop takes away: a crop from 0.25 to 0.75
  // keeps 0.5, so a width of 200 is decoded at 1.5 times that, 300.
  if (Croped) {
    // The factor is 2 minus the kept fraction: a full crop keeps the size.
    w = Round((2.0 - (double(mCrop.Right) - mCrop.Left)) * Size.X);
    h = Round((2.0 - (double(mCrop.Bottom) - mCrop.Top)) * Size.Y);
  }
  TDecodeOptions options;
  const QString ext = QFileInfo(FileName).suffix().toLower();
  if (ext == u"wmf" || ext == u"emf") {
    // Drawn at the larger wanted side, the other proportional.
    const int32_t m = std::max(w, h);
    // A wish of 300 by 200 becomes 300 by 1, and 200 by 300 becomes 1 by 300; with equal sides the
    // width leads.
    if (m > 0) {
      options.TargetWidth = w == m ? m : 1;
      options.TargetHeight = w == m ? 1 : m;
    }
  } else if (w > 0 && h > 0) {
    options.TargetWidth = w;
    options.TargetHeight = h;
  }
  TBitmap32 decoded;
  TIOParamsVals params;
  bool ok = false;
  try {
    ok = DecodePictureFile(FileName, options, decoded, params).Ok();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    mBitmap->SetSize(0, 0);
    NoteFailed(FileName);
    return false;
  }
  // The name is taken over as soon as decoding succeeds, even if the picture then proves empty. On
  // a reload the name is the same and nothing is journalled.
  SetFileName(FileName);
  if (decoded.Width() < 1 || decoded.Height() < 1) {
    mBitmap->SetSize(0, 0);
    return false;
  }
  const TBitmap32 modes = *mBitmap;  // keeps the resampler and draw modes
  *mBitmap = std::move(decoded);
  TakeModes(*mBitmap, modes);
  // A format without alpha is made fully opaque, whatever the decoder left in that channel.
  if (!params.HasAlpha)
    for (int32_t y = 0; y < mBitmap->Height(); ++y) {
      TColor32* p = mBitmap->ScanLine(y);
      for (int32_t x = 0; x < mBitmap->Width(); ++x) p[x] = SetAlpha(p[x], 255);
    }
  // Cropping comes last because mCrop is relative and has to act on the size actually decoded.
  if (Croped) CropRelative(*mBitmap, *mBitmap, mCrop);
  return true;
}

bool TVexImage::ReloadImageEn(bool Croped) { return ReloadImageEn(TPoint(), Croped); }

bool TVexImage::ReloadImageEn(TPoint Size, bool Croped) {
  // Without a file name the bitmap is left as it is, so a caller that must not show old pixels
  // unloads it itself, as BeginCache does.
  if (mFileName.isEmpty()) return false;
  return LoadImageEn(mFileName, Size, Croped);
}

TPoint TVexImage::LoadImageEnSize(const QString& FileName) { return imageio::PictureFileSize(FileName); }

bool TVexImage::SaveImageEn(const QString& FileName, const TVexImageParam* Prop) {
  // The bitmap is checked before anything is written, and the encoder writes through a
  // temporary file, so a failure leaves no empty file behind.
  if (mBitmap->Empty()) return false;
  try {
    // Works on a copy, so forcing the pixels opaque does not touch mBitmap. Alpha is kept only
    // when Prop asks for it; a null Prop means opaque pixels and the default JPEG settings below.
    TBitmap32 out(mBitmap->Width(), mBitmap->Height());
    const bool alpha = Prop && Prop->Alpha;
    for (int32_t y = 0; y < out.Height(); ++y) {
      const TColor32* s = mBitmap->ScanLine(y);
      TColor32* d = out.ScanLine(y);
      for (int32_t x = 0; x < out.Width(); ++x) d[x] = alpha ? s[x] : SetAlpha(s[x], 255);
    }
    const QString folder = QFileInfo(FileName).path();
    // Missing folders are created on the way; if that fails, nothing is encoded.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
    imageio::TJpegSaveOptions jpeg;
    jpeg.Quality = Prop ? Prop->JPEG.Compress : 80;
    jpeg.Smoothing = Prop ? Prop->JPEG.Smooth : 0;
    jpeg.Optimize = Prop ? Prop->JPEG.Optimaze : true;
    return imageio::EncodePictureFile(out, FileName, jpeg);
  } catch (...) {
    return false;
  }
}

// Saves a reduced or enlarged copy whose longer side is Size: 400 by 200 with Size 100 gives 100
// by 50. A very thin picture could round to 0, so each side is at least one pixel: 1000 by 2 gives
// 100 by 1.
bool TVexImage::SaveImageEn(const QString& FileName, int Size, const TVexImageParam* Prop) {
  if (mBitmap->Empty() || Size < 1) return false;
  const int32_t w = mBitmap->Width(), h = mBitmap->Height();
  int32_t tw = Size, th = Size;
  if (w > h)
    th = Round(double(h) / w * Size);
  else if (h > w)
    tw = Round(double(w) / h * Size);
  TBitmap32 scaled;
  if (!scaled.SetSize(std::max(tw, 1), std::max(th, 1))) return false;
  TakeModes(scaled, *mBitmap);
  StretchTransfer(*mBitmap, mBitmap->BoundsRect(), scaled, scaled.BoundsRect(), mBitmap->Resampler);
  // The other SaveImageEn writes mBitmap, so the scaled picture takes its place for the call. The
  // second swap must run whatever happens, or the object would keep the small picture; hence the
  // catch in between.
  std::swap(*mBitmap, scaled);
  bool ok = false;
  try {
    ok = SaveImageEn(FileName, Prop);
  } catch (...) {
    ok = false;
  }
  std::swap(*mBitmap, scaled);
  return ok;
}

// Frees the pixels but keeps the bitmap object and the file name, so the picture can be loaded
// again.
void TVexImage::Unload() {
  if (mBitmap) mBitmap->SetSize(0, 0);
}

void TVexImage::PrepareSurface(TBitmap32& Surface, const TFloatRect&) {
  // A disabled or unloaded picture leaves Surface untouched.
  if (!Enable() || mBitmap->Empty()) return;
  try {
    Surface.Clear(TColor32(0));
    CopyRect(*mBitmap, mBitmap->BoundsRect(), Surface, 0, 0);
    // The surface keeps the picture's colours but with alpha 0, so it starts out fully
    // transparent.
    for (int32_t y = 0; y < Surface.Height(); ++y) {
      TColor32* p = Surface.ScanLine(y);
      for (int32_t x = 0; x < Surface.Width(); ++x) p[x] = SetAlpha(p[x], 0);
    }
  } catch (...) {}
  TakeModes(*mBitmap, Surface);
}

void TVexImage::ApplyTo(TVexObject* Obj) {
  TVexGraphic1* g = vex::As<TVexGraphic1>(Obj);
  if (!g) return;
  // The size is read from the file once and kept until the file name changes. If it stays zero,
  // there are no proportions to work with and nothing is adjusted.
  if (mImageSize == TPoint()) mImageSize = LoadImageEnSize(mFileName);
  if (mImageSize.X == 0 || mImageSize.Y == 0) return;
  const float iw = float(mImageSize.X), ih = float(mImageSize.Y);
  const TFloatRect l = g->Location();
  const float lw = l.Right - l.Left, lh = l.Bottom - l.Top;
  // Cuts the picture to the object's proportions around its centre. A picture of 400 by 200 for a
  // square object uses a 200 by 200 part, from 100 to 300 across, so the crop is 0.25 to 0.75 by 0
  // to 1. Auto crop takes precedence over auto prop.
  if (mAutoCrop) {
    const TFloatPoint s = ScaleSizeToBox(TFloatPoint{iw, ih}, TFloatPoint{lw, lh}, 0);
    mCrop =
        UnscaleFloatRect(TFloatRect{iw / 2 - s.X / 2, ih / 2 - s.Y / 2, iw / 2 + s.X / 2, ih / 2 + s.Y / 2}, iw, ih);
  } else if (mAutoProp) {
    const TFloatPoint s = ScaleSizeToBox(TFloatPoint{lw, lh}, TFloatPoint{iw, ih}, 0);
    const float cx = (l.Left + l.Right) / 2, cy = (l.Top + l.Bottom) / 2;
    g->SetLocation(TFloatRect{cx - s.X / 2, cy - s.Y / 2, cx + s.X / 2, cy + s.Y / 2});
  }
}

void TVexImage::BeginCache(TBitmap32* Surface, const TRect& Rect) {
  TVexObject6::BeginCache(Surface, Rect);
  // Only the outermost bracket loads; nested ones use the pixels already there.
  if (CacheRef() != 1 || !Surface) return;
  // Has to come before loading, because LoadImageEn carries the modes of mBitmap over to the
  // decoded picture.
  TakeModes(*mBitmap, *Surface);
  // After a failed load no pixels may remain, or the Draw methods would show an earlier picture.
  if (!ReloadImageEn(TPoint{Rect.Width(), Rect.Height()}, true)) Unload();
}

void TVexImage::EndCache() {
  // The count is tested before the base call ends this bracket, so the pixels go with the
  // outermost one.
  if (CacheRef() == 1) Unload();
  TVexObject6::EndCache();
}

void TVexImage::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  // The other actions carry no values to restore, and GetValue throws for them. The base class
  // still receives every action.
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kFileName, Action, v)) {
      mImageSize = TPoint();
      mFileName = v.ToString();
    }
    // Without a stored crop the note leaves mCrop as it is, so the result needs no check.
    Note->GetValue(this, kCrop, Action, mCrop);
    if (Note->GetValue(this, kAutoCrop, Action, v)) mAutoCrop = v.ToBool();
    if (Note->GetValue(this, kAutoProp, Action, v)) mAutoProp = v.ToBool();
  }
  TVexObject6::ApplyHistory(Action, Note);
}

void TVexImage::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::LoadNoteProp(Note, Pack);
  const QString stored = Note->GetProperty(kFileName.Text(), QString());
  // An empty name stays empty instead of being resolved into a folder path.
  mFileName = stored.isEmpty() ? QString() : vex::image::ResolveFileName(stored, fmffBase | fmffAdvance | fmffTemp);
  // The file may hold any numbers, so the crop is brought into 0..1 here as SetCrop does.
  mCrop = ClampFloatRect(Note->GetProperty(kCrop.Text(), kFullCrop), 0, 1);
  mAutoCrop = Note->GetProperty(kAutoCrop.Text(), false);
  mAutoProp = Note->GetProperty(kAutoProp.Text(), true);
}

void TVexImage::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::SaveNoteProp(Note, Pack);
  if (!mFileName.isEmpty())
    Note->SetProperty(kFileName.Text(), vex::image::StoredFileName(mFileName, Pack, false), QString());
  // The defaults passed here have to match those LoadNoteProp reads with.
  Note->SetProperty(kCrop.Text(), mCrop, kFullCrop);
  Note->SetProperty(kAutoCrop.Text(), mAutoCrop, false);
  Note->SetProperty(kAutoProp.Text(), mAutoProp, true);
}

// ---- TVexTexture

void TVexTexture::Construct() {
  TVexImage::Construct();
  mScale = kDefaultScale;
}

void TVexTexture::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexImage::AssignData(From, Target);
  const TVexTexture* from = vex::As<TVexTexture>(From);
  if (from && (!Target || Target->Is<TVexTexture>())) mScale = from->mScale;
}

void TVexTexture::SetScale(float value) {
  if (value != mScale) ChangeScale(value, mScale);
}

void TVexTexture::ChangeScale(float Value, float OldValue) {
  JournalledWrite(kScale, VexValue(Value), VexValue(OldValue), 2, [&] { mScale = Value; });
}

// Scale is relative to the picture sized to cover the buffer. A 200 by 100 picture covers a 400 by
// 400 buffer at 800 by 400, so a Scale of 0.25 gives tiles of 200 by 100. An empty picture gives a
// zero size, which Draw takes as nothing to do.
TPoint TVexTexture::TileSize(TPoint Picture, TPoint Buffer, float Scale) {
  if (Picture.X <= 0 || Picture.Y <= 0) return TPoint();
  const TFloatPoint cover =
      ScaleSizeToBox(TFloatPoint{float(Buffer.X), float(Buffer.Y)}, TFloatPoint{float(Picture.X), float(Picture.Y)}, 1);
  // A tile is at least one pixel, so the tile count below never divides by zero.
  return TPoint{std::max(1, Round(double(cover.X) * Scale)), std::max(1, Round(double(cover.Y) * Scale))};
}

void TVexTexture::Draw(TBitmap32& Buffer) {
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    const TPoint t =
        TileSize(TPoint{mBitmap->Width(), mBitmap->Height()}, TPoint{Buffer.Width(), Buffer.Height()}, mScale);
    TBitmap32 tile;
    if (t.X > 0 && !Buffer.Empty() && tile.SetSize(t.X, t.Y)) {
      TakeModes(tile, *mBitmap);
      // The picture is scaled once into a tile, which is then only repeated.
      StretchTransfer(*mBitmap, mBitmap->BoundsRect(), tile, tile.BoundsRect(), mBitmap->Resampler);
      const int32_t nx = std::max(1, Buffer.Width() / t.X), ny = std::max(1, Buffer.Height() / t.Y);
      // Both loops include their upper limit, which adds a tile for the remainder. A 400 wide
      // buffer with 150 wide tiles has nx 2 and tiles at 0, 150 and 300, reaching 450.
      for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= nx; ++i) DrawTo(tile, Buffer, i * t.X, j * t.Y);
    }
  } catch (...) {}
  // Stands after the catch so that the pixels are released even when drawing fails.
  EndCache();
}

void TVexTexture::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kScale, Action, v)) mScale = float(v.ToDouble());
  }
  TVexImage::ApplyHistory(Action, Note);
}

void TVexTexture::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexImage::LoadNoteProp(Note, Pack);
  mScale = Note->GetProperty(kScale.Text(), kDefaultScale);
  // A scale that could size no tile reads as the default.
  if (!std::isfinite(mScale) || mScale <= 0) mScale = kDefaultScale;
}

void TVexTexture::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexImage::SaveNoteProp(Note, Pack);
  Note->SetProperty(kScale.Text(), mScale, kDefaultScale);
}

// ---- TVexPicture

void TVexPicture::Construct() {
  TVexImage::Construct();
  mMode = pm_Stretch;
}

void TVexPicture::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexImage::AssignData(From, Target);
  const TVexPicture* from = vex::As<TVexPicture>(From);
  if (from && (!Target || Target->Is<TVexPicture>())) mMode = from->mMode;
}

void TVexPicture::SetMode(TVexPictureMode value) {
  if (value != mMode) ChangeMode(value, mMode);
}

void TVexPicture::ChangeMode(TVexPictureMode Value, TVexPictureMode OldValue) {
  JournalledWrite(kMode, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mMode = Value; });
}

// Stretch fills the buffer and ignores proportions, pm_Center fits the picture inside, and the
// remaining mode covers the buffer. A 200 by 100 picture in a 100 by 100 buffer is placed at 0, 25
// to 100, 75 when centred; when covering it runs from -50 to 150 across, so both sides are cut
// off.
TRect TVexPicture::TargetRect(TVexPictureMode Mode, TPoint Picture, TPoint Buffer) {
  if (Picture.X <= 0 || Picture.Y <= 0) return TRect();
  if (Mode == pm_Stretch) return TRect(0, 0, Buffer.X, Buffer.Y);
  const TFloatPoint s = ScaleSizeToBox(TFloatPoint{float(Buffer.X), float(Buffer.Y)},
                                       TFloatPoint{float(Picture.X), float(Picture.Y)}, Mode == pm_Center ? 0 : 1);
  const int32_t w = Round(s.X), h = Round(s.Y);
  const int32_t l = (Buffer.X - w) / 2, t = (Buffer.Y - h) / 2;
  return TRect(l, t, l + w, t + h);
}

void TVexPicture::Draw(TBitmap32& Buffer) {
  BeginCache(&Buffer, Buffer.BoundsRect());
  try {
    const TRect r =
        TargetRect(mMode, TPoint{mBitmap->Width(), mBitmap->Height()}, TPoint{Buffer.Width(), Buffer.Height()});
    // A picture that failed to load has no size and gives an empty rectangle, so nothing is drawn.
    if (!r.IsEmpty()) DrawTo(*mBitmap, Buffer, r);
  } catch (...) {}
  EndCache();
}

void TVexPicture::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Clamped so that the cast gives one of the three modes.
    if (Note->GetValue(this, kMode, Action, v)) mMode = TVexPictureMode(std::clamp(v.ToInt(), 0, 2));
  }
  TVexImage::ApplyHistory(Action, Note);
}

void TVexPicture::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexImage::LoadNoteProp(Note, Pack);
  const int m = Note->GetProperty(kMode.Text(), 0);
  // An unknown number in a file reads as stretch, not as the nearest mode.
  mMode = m >= 0 && m <= 2 ? TVexPictureMode(m) : pm_Stretch;
}

void TVexPicture::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexImage::SaveNoteProp(Note, Pack);
  Note->SetProperty(kMode.Text(), int(mMode), 0);
}

// ---- file names

namespace vex::image {

// Gives the name to write into a document. Without a pack the path is only expressed through the
// known folders. With one, files in the base and advance folders are still just referred to, while
// temporary files and files from elsewhere are also added to the pack.
QString StoredFileName(const QString& FileName, TVexPacked* Pack, bool BaseOnlyWithoutPack) {
  const QString path = NormalizePathDelimiters(FileName);
  TVexManagerFolder* folders = vexGlobals().ManagerFolder.get();
  if (!Pack) {
    const uint32_t flags = BaseOnlyWithoutPack ? fmffBase : (fmffBase | fmffAdvance | fmffTemp);
    return folders ? folders->PathExpand(path, flags) : path;
  }
  if (folders && folders->CheckPath(path, fmffBase | fmffAdvance))
    return folders->PathExpand(path, fmffBase | fmffAdvance);
  QString stored;
  if (folders && folders->CheckPath(path, fmffTemp)) {
    stored = folders->PathExpand(path, fmffTemp);
  } else {
    const QFileInfo info(path);
    QString folder = info.path();
    if (!folder.endsWith(u'/')) folder += u'/';
    const QString ext = info.suffix();
    // A file from elsewhere is named by eight upper-case hex digits computed from its folder and
    // base name, zero-padded, with its extension unchanged. Files of the same name in different
    // folders thus normally stay apart, and the same path gives the same name on each save.
    stored =
        QStringLiteral("%1").arg(CrcOfString(folder + info.completeBaseName()), 8, 16, QLatin1Char('0')).toUpper() +
        (ext.isEmpty() ? QString() : u'.' + ext);
  }
  // A picture used several times is packed once. The search and SetSrcName both use FileName as it
  // was passed in, not the normalised path, so that later searches find the block.
  if (!Pack->FindBlockFile(FileName)) {
    auto* block = vexCreate<TVexPackedBlockFile>(Pack);
    block->SetSrcName(FileName);
    block->SetDstName(stored);
  }
  return stored;
}

// The way back from StoredFileName; Flags choose the folders that are considered. Without a folder
// manager only the delimiters are normalised.
QString ResolveFileName(const QString& Stored, uint32_t Flags) {
  const QString path = NormalizePathDelimiters(Stored);
  TVexManagerFolder* folders = vexGlobals().ManagerFolder.get();
  return folders ? folders->PathCollapse(path, Flags) : path;
}

void registerClasses() {
  // Created before any picture is loaded, so that NoteFailed has a list to write to; calling this
  // again would discard the names gathered so far.
  vexGlobals().FailedPictures = std::make_unique<QStringList>();
  RegisterEngineClass(TVexImageParam::StaticClass());
  RegisterEngineClass(TVexImage::StaticClass());
  RegisterEngineClass(TVexTexture::StaticClass());
  RegisterEngineClass(TVexPicture::StaticClass());
}

}  // namespace vex::image
