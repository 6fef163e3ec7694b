/*
 * Turns picture files into in-memory bitmaps and back, and converts pixels between the two bitmap
 * types. The three loaders follow one path: check the arguments, decode into local objects through
 * imageio::DecodePictureFile, and move the picture into the caller's target only once it is
 * complete. The two colour loaders take their decoder settings from OptionsFor, while the grey one
 * uses the defaults. CopyToIEBitmap serves both the thumbnail path and Bitmap32ToIEBitmap.
 */
#include "foundation/PictureLoader.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

#include "platform/imageio/PictureDecoder.h"

namespace {

QString LoadErrorText(const imageio::TDecodeResult& r) {
  if (r.Status == imageio::TDecodeStatus::dsInvalidFormat) return QString::fromLatin1(kLoadErrInvalidFormat);
  return QString::fromLatin1(kLoadErrPrefix) + r.Message;
}

// A metafile is drawn at the target size; every other picture's decoder only uses it to pick a
// reduced scale. No target size: full size.
imageio::TDecodeOptions OptionsFor(const QString& fileName, int32_t targetWidth, int32_t targetHeight) {
  imageio::TDecodeOptions o;
  if (targetWidth > 0 && targetHeight > 0) {
    o.TargetWidth = targetWidth;
    o.TargetHeight = targetHeight;
  } else {
    // A metafile still sees a one-sided request, as its rule reads the two numbers itself.
    o.TargetWidth = std::max(targetWidth, 0);
    o.TargetHeight = std::max(targetHeight, 0);
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // A request of 200 by 0 stays 200 and 0 for "a.emf" but becomes 0 and 0, meaning full size,
    // for "a.jpg". A negative side has already become 0 above.
    if (ext != "wmf" && ext != "emf") o.TargetWidth = o.TargetHeight = 0;
  }
  o.AdjustOrientation = true;
  // Masks are saved as JPEG under their own extension, hence the flag; lower-casing makes ".MASK"
  // count too.
  o.ForceJpeg = QFileInfo(fileName).suffix().toLower() == "mask";
  return o;
}

// Colours as B,G,R; the alpha plane only when wanted. False when the size cannot be allocated.
bool CopyToIEBitmap(const TBitmap32& src, bool withAlpha, TIEBitmap& dst) {
  if (!dst.Allocate(src.Width(), src.Height(), TIEPixelFormat::ie24RGB)) return false;
  for (int32_t y = 0; y < src.Height(); ++y) {
    const TColor32* s = src.ScanLine(y);
    uint8_t* d = dst.ScanLine(y);
    for (int32_t x = 0; x < src.Width(); ++x, d += 3) {
      d[0] = s[x].B();
      d[1] = s[x].G();
      d[2] = s[x].R();
    }
    if (withAlpha) {
      uint8_t* a = dst.AlphaScanLine(y);
      for (int32_t x = 0; x < src.Width(); ++x) a[x] = s[x].A();
    }
  }
  return true;
}

}  // namespace

QString LoadPictureToBitmap32(TBitmap32* target, const QString& fileName, TIOParamsVals* params, int32_t targetWidth,
                              int32_t targetHeight) {
  if (!target) return QString::fromLatin1(kLoadErrNilBitmap);
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return QString::fromLatin1(kLoadErrFileNotFound);
  TBitmap32 picture;
  TIOParamsVals vals;
  const imageio::TDecodeResult r =
      imageio::DecodePictureFile(fileName, OptionsFor(fileName, targetWidth, targetHeight), picture, vals);
  QString result;
  if (!r.Ok() || picture.Empty()) {
    // Nothing was decoded, so there is no picture to hand over: the size check reports it.
    result = QString::fromLatin1(kLoadErrInvalidFormat);
  } else {
    // Decoders deliver pictures without alpha fully opaque, so no pass over the pixels is needed.
    // Keep the caller's modes; the pixels are the new picture's.
    const TCombineMode combine = target->CombineMode;
    // The move below overwrites the whole object, so these settings have to be read before it and
    // written back after it.
    const uint8_t master = target->MasterAlpha;
    const TResamplerType resampler = target->Resampler;
    const TEdgeMode edge = target->EdgeMode;
    *target = std::move(picture);
    target->CombineMode = combine;
    target->MasterAlpha = master;
    target->Resampler = resampler;
    target->EdgeMode = edge;
  }
  // This runs after a failed decode as well, and so does the hand-over of params; a caller must
  // judge success by the returned text, not by params having been filled.
  target->DrawMode = TDrawMode::dmBlend;
  if (params) *params = std::move(vals);
  return result;
}

QString LoadPictureToIEBitmap(TIEBitmap* target, const QString& fileName, bool getThumbnail, int32_t targetWidth,
                              int32_t targetHeight, TIOParamsVals* params) {
  if (!target) return QString::fromLatin1(kLoadErrNilBitmap);
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return QString::fromLatin1(kLoadErrFileNotFound);
  imageio::TDecodeOptions o = OptionsFor(fileName, targetWidth, targetHeight);
  o.UseEmbeddedThumbnail = getThumbnail;
  TBitmap32 picture;
  TIOParamsVals vals;
  const imageio::TDecodeResult r = imageio::DecodePictureFile(fileName, o, picture, vals);
  if (!r.Ok()) return LoadErrorText(r);
  if (picture.Empty()) return QString::fromLatin1(kLoadErrInvalidFormat);
  try {
    // Building a separate bitmap first keeps the target's old content when the allocation or the
    // copy fails; only the finished one is moved in.
    TIEBitmap bmp;
    if (!CopyToIEBitmap(picture, vals.HasAlpha, bmp)) return QString::fromLatin1(kLoadErrInvalidFormat);
    *target = std::move(bmp);
  } catch (const std::bad_alloc&) {
    return QString::fromLatin1(kLoadErrPrefix) + QStringLiteral("Out of memory");
  }
  if (params) *params = std::move(vals);
  return {};
}

void LoadGrayBitmap(const QString& fileName, QImage& target) {
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return;
  TBitmap32 picture;
  TIOParamsVals vals;
  const imageio::TDecodeOptions defaults;  // full size, upright, whatever any earlier load asked
  if (!imageio::DecodePictureFile(fileName, defaults, picture, vals).Ok() || picture.Width() <= 0) return;
  QImage gray(picture.Width(), picture.Height(), QImage::Format_Grayscale8);
  if (gray.isNull()) return;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const TColor32* s = picture.ScanLine(y);
    uchar* d = gray.scanLine(y);
    // The weights add up to 256, so the shift by 8 brings the sum back into 0 to 255: white stays
    // 255, and pure red gives 255*61 = 15555, then 60. Alpha is ignored.
    for (int32_t x = 0; x < picture.Width(); ++x) d[x] = uchar((s[x].R() * 61 + s[x].G() * 174 + s[x].B() * 21) >> 8);
  }
  target = std::move(gray);
}

bool SaveBitmap32ToFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality) {
  return imageio::EncodePictureFile(bitmap, fileName, jpegQuality);
}

std::unique_ptr<TIEBitmap> Bitmap32ToIEBitmap(const TBitmap32& bitmap) {
  auto result = std::make_unique<TIEBitmap>();
  if (!bitmap.Empty()) CopyToIEBitmap(bitmap, true, *result);
  return result;
}

// Alpha sits in the top byte, so adding 0x01000000 raises it by one and leaves the colours alone:
// 0x7F102030 becomes 0x80102030. Pixels at 255 are skipped because the sum would wrap to alpha 0.
// The result must match the two converters run in turn, so change all three together.
void IEBitmapRoundTrip(TBitmap32& bitmap) {
  const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
  TColor32* p = bitmap.Bits();
  for (size_t i = 0; i < n; ++i)
    if (p[i].A() != 255) p[i].argb += 0x01000000u;
}

std::unique_ptr<TBitmap32> IEBitmapToBitmap32(const TIEBitmap& bitmap) {
  auto result = std::make_unique<TBitmap32>();
  result->DrawMode = TDrawMode::dmBlend;
  // The caller gets an object, never null, even when the size is zero or cannot be set; the draw
  // mode is assigned beforehand so that it holds here too.
  if (!result->SetSize(bitmap.Width(), bitmap.Height()) || result->Empty()) return result;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    TColor32* d = result->ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor32 c = bitmap.Pixel(x, y);
      // The sum is an int, so 255 gives 256 and is capped before the narrowing; 127 becomes 128.
      const uint8_t a = uint8_t(std::min(255, c.A() + 1));
      d[x] = SetAlpha(c, a);
    }
  }
  return result;
}
