/*
 * Recognises a picture's format, has the matching decoder read it, and writes bitmaps back to
 * files. DecodePictureFile maps or reads the file for DecodePicture, which trusts the leading
 * bytes before the extension and lets Dispatch call the decoder. PictureFileSize makes the same
 * format decision but tries headers before it decodes a whole picture. Both EncodePictureFile
 * overloads end in EncodeFile, which goes by the extension alone and finishes encoding in memory
 * before it opens the target.
 */
#include "platform/imageio/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "platform/core/BoundedRead.h"
#include "platform/imageio/DecoderInternal.h"
#include "platform/imageio/Exif.h"

namespace imageio {

using namespace detail;

// The limit is one setting for the whole process. Setting it once makes the call cheap to repeat
// from several threads and does not overwrite a value set later elsewhere.
void EnsureImageAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kQtImageAllocationLimitMB); });
}

// Goes from long, distinctive marks to weak ones, so the order of the tests matters. TGA and WBMP
// have no test here and are found only by their extension.
TPictureFormat SniffFormat(const uint8_t* d, size_t n) {
  // The length is passed in because several marks contain zero bytes; the bound keeps each
  // comparison inside the data.
  auto starts = [&](const char* magic, size_t len, size_t at = 0) {
    return n >= at + len && std::memcmp(d + at, magic, len) == 0;
  };
  if (!d || n < 2) return TPictureFormat::pfUnknown;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return TPictureFormat::pfJpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return TPictureFormat::pfPng;
  if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12)) return TPictureFormat::pfJpeg2000;
  if (starts("\xFF\x4F\xFF\x51", 4)) return TPictureFormat::pfJ2kStream;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return TPictureFormat::pfGif;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) {
    // This raw format can begin with the same bytes as a TIFF, so its own mark is looked for
    // before settling on TIFF.
    if (starts("HEAPCCDR", 8, 6)) return TPictureFormat::pfCrw;
    return TPictureFormat::pfTiff;
  }
  if (n >= 14 && starts("II", 2) && starts("HEAPCCDR", 8, 6)) return TPictureFormat::pfCrw;
  if (starts("8BPS", 4)) return TPictureFormat::pfPsd;
  // The mark follows a preamble of 128 bytes, whose content is not looked at.
  if (starts("DICM", 4, 128)) return TPictureFormat::pfDicom;
  if (starts("\xB1\x68\xDE\x3A", 4)) return TPictureFormat::pfDcx;
  if (starts("\xD7\xCD\xC6\x9A", 4)) return TPictureFormat::pfWmf;
  if (n >= 44 && LE32(d) == 1 && starts(" EMF", 4, 40)) return TPictureFormat::pfEmf;
  // A metafile without the mark tested above is known by its plain header: type 1 or 2, a header
  // of 9 words and one of two version numbers.
  if (n >= 18 && (LE16(d) == 1 || LE16(d) == 2) && LE16(d + 2) == 9 && (LE16(d + 4) == 0x0300 || LE16(d + 4) == 0x0100))
    return TPictureFormat::pfWmf;
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && LE16(d + 4) > 0) {
    // Icon directory: the first entry must point inside the file.
    if (n >= 22 && LE32(d + 18) < n) return d[2] == 1 ? TPictureFormat::pfIco : TPictureFormat::pfCur;
  }
  if (starts("BM", 2) && n >= 26) return TPictureFormat::pfBmp;
  // Two characters alone would match ordinary text, so white space has to follow.
  if (d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && n >= 3 &&
      (d[2] == ' ' || d[2] == '\n' || d[2] == '\r' || d[2] == '\t'))
    return TPictureFormat::pfPnm;
  // The mark is a single byte, so version, packing and depth must fit as well. Uncompressed PCX
  // fails here though DecodePcx reads it; it gets there through its extension.
  if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] == 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
    return TPictureFormat::pfPcx;
  return TPictureFormat::pfUnknown;
}

// Takes the extension with or without its dot and in any case: ".JPG" and "jpg" give the same
// format.
TPictureFormat FormatFromExtension(const QString& extension) {
  QString e = extension.toLower();
  if (e.startsWith('.')) e.remove(0, 1);
  static const struct {
    const char* Ext;
    TPictureFormat F;
  } kTable[] = {
      {"jpg", TPictureFormat::pfJpeg},       {"jpeg", TPictureFormat::pfJpeg},
      {"jpe", TPictureFormat::pfJpeg},       {"mask", TPictureFormat::pfJpeg},
      {"tif", TPictureFormat::pfTiff},       {"tiff", TPictureFormat::pfTiff},
      {"gif", TPictureFormat::pfGif},        {"pcx", TPictureFormat::pfPcx},
      {"bmp", TPictureFormat::pfBmp},        {"ico", TPictureFormat::pfIco},
      {"cur", TPictureFormat::pfCur},        {"png", TPictureFormat::pfPng},
      {"dcm", TPictureFormat::pfDicom},      {"wmf", TPictureFormat::pfWmf},
      {"emf", TPictureFormat::pfEmf},        {"tga", TPictureFormat::pfTga},
      {"pxm", TPictureFormat::pfPnm},        {"pbm", TPictureFormat::pfPnm},
      {"pgm", TPictureFormat::pfPnm},        {"ppm", TPictureFormat::pfPnm},
      {"wbmp", TPictureFormat::pfWbmp},      {"jp2", TPictureFormat::pfJpeg2000},
      {"j2k", TPictureFormat::pfJ2kStream},  {"dcx", TPictureFormat::pfDcx},
      {"crw", TPictureFormat::pfCrw},        {"psd", TPictureFormat::pfPsd},
      {"iev", TPictureFormat::pfOwnLibrary}, {"lyr", TPictureFormat::pfOwnLibrary},
      {"all", TPictureFormat::pfOwnLibrary},
  };
  for (const auto& row : kTable)
    if (e == QLatin1String(row.Ext)) return row.F;
  return TPictureFormat::pfUnknown;
}

QString FormatName(TPictureFormat f) {
  switch (f) {
    case TPictureFormat::pfJpeg:
      return QStringLiteral("JPEG");
    case TPictureFormat::pfPng:
      return QStringLiteral("PNG");
    case TPictureFormat::pfJpeg2000:
      return QStringLiteral("JPEG2000");
    case TPictureFormat::pfJ2kStream:
      return QStringLiteral("J2K");
    case TPictureFormat::pfGif:
      return QStringLiteral("GIF");
    case TPictureFormat::pfBmp:
      return QStringLiteral("BMP");
    case TPictureFormat::pfIco:
      return QStringLiteral("ICO");
    case TPictureFormat::pfCur:
      return QStringLiteral("CUR");
    case TPictureFormat::pfTiff:
      return QStringLiteral("TIFF");
    case TPictureFormat::pfTga:
      return QStringLiteral("TGA");
    case TPictureFormat::pfWbmp:
      return QStringLiteral("WBMP");
    case TPictureFormat::pfPnm:
      return QStringLiteral("PXM");
    case TPictureFormat::pfPcx:
      return QStringLiteral("PCX");
    case TPictureFormat::pfDcx:
      return QStringLiteral("DCX");
    case TPictureFormat::pfPsd:
      return QStringLiteral("PSD");
    case TPictureFormat::pfDicom:
      return QStringLiteral("DICOM");
    case TPictureFormat::pfCrw:
      return QStringLiteral("CRW");
    case TPictureFormat::pfWmf:
      return QStringLiteral("WMF");
    case TPictureFormat::pfEmf:
      return QStringLiteral("EMF");
    // Formats without a name of their own, the unknown one among them, give an empty string.
    default:
      return {};
  }
}

namespace detail {

// Guards against a tiny file that claims a huge picture. Up to 16777216 pixels pass whatever the
// data size; above that the data must be in proportion: 8192 x 8192 at 4096 pixels per byte needs
// at least 16384 bytes.
bool SizeCredible(int64_t w, int64_t h, size_t dataSize, int64_t maxPixelsPerByte) {
  if (w <= 0 || h <= 0 || !TBitmap32::SizeAllowed(w, h)) return false;
  const int64_t pixels = w * h;
  if (pixels <= 16ll * 1024 * 1024) return true;
  return int64_t(dataSize) >= pixels / maxPixelsPerByte;
}

// Applies an EXIF orientation by finding, for each target pixel, the source pixel it comes from.
// Values outside 2 to 8 change nothing, and if the second bitmap cannot be allocated the picture
// stays as it was.
void ApplyOrientation(TBitmap32& bmp, int orientation) {
  if (orientation < 2 || orientation > 8 || bmp.Empty()) return;
  const int32_t w = bmp.Width(), h = bmp.Height();
  // From 5 on, rows become columns, so a 3 x 2 picture turns into 2 x 3.
  const bool swap = orientation >= 5;
  TBitmap32 dst;
  if (!dst.SetSize(swap ? h : w, swap ? w : h)) return;
  const int32_t dw = dst.Width(), dh = dst.Height();
  for (int32_t y = 0; y < dh; ++y) {
    TColor32* d = dst.ScanLine(y);
    switch (orientation) {
      case 2: {
        const TColor32* s = bmp.ScanLine(y);
        for (int32_t x = 0; x < dw; ++x) d[x] = s[w - 1 - x];
        break;
      }
      case 3: {
        const TColor32* s = bmp.ScanLine(h - 1 - y);
        for (int32_t x = 0; x < dw; ++x) d[x] = s[w - 1 - x];
        break;
      }
      case 4:
        // A flip from top to bottom keeps each row intact, so it can be copied whole at 4 bytes a
        // pixel.
        std::memcpy(d, bmp.ScanLine(h - 1 - y), size_t(w) * 4);
        break;
      // Mirrored along the diagonal from the top left: columns become rows without any reversal.
      case 5:
        for (int32_t x = 0; x < dw; ++x) d[x] = bmp.Pixel(y, x);
        break;
      // A quarter turn clockwise. With a 3 x 2 source, target 0,0 reads source 0,1, so the bottom
      // left corner moves to the top left.
      case 6:
        for (int32_t x = 0; x < dw; ++x) d[x] = bmp.Pixel(y, h - 1 - x);
        break;
      // Mirrored along the other diagonal: target 0,0 reads the bottom right corner.
      case 7:
        for (int32_t x = 0; x < dw; ++x) d[x] = bmp.Pixel(w - 1 - y, h - 1 - x);
        break;
      // A quarter turn anticlockwise: the top right corner moves to the top left.
      case 8:
        for (int32_t x = 0; x < dw; ++x) d[x] = bmp.Pixel(w - 1 - y, x);
        break;
    }
  }
  // The new bitmap starts with its own draw mode, so the old one is carried over before the
  // replacement.
  dst.DrawMode = bmp.DrawMode;
  bmp = std::move(dst);
}

TDecodeResult DecodeWithQt(TBytes in, const char* qtFormat, TBitmap32& out, TIOParamsVals& p) {
  EnsureImageAllocationLimit();
  // Wraps the caller's memory without copying it; that memory has to stay valid until reading is
  // done, which it does within this call.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(in.Data), qsizetype(in.Size));
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return TDecodeResult::Invalid();
  QImageReader reader(&buffer, qtFormat);
  // Keeps Qt on the named format, instead of letting the content pick another reader.
  reader.setDecideFormatFromContent(false);
  // Qt must not turn the picture by itself; it is delivered as stored.
  reader.setAutoTransform(false);
  if (!reader.canRead()) return TDecodeResult::Invalid();
  // Asked before decoding, so that an absurd size is turned down before memory is spent on its
  // pixels.
  const QSize size = reader.size();
  // Readers that cannot tell the size before decoding report it invalid; the allocation limit
  // guards them.
  if (size.isValid() && !SizeCredible(size.width(), size.height(), in.Size)) return TDecodeResult::Invalid();
  QImage image;
  if (!reader.read(&image) || image.isNull()) return TDecodeResult::Invalid();
  // Checked again on the real image, since the size may have been unknown before decoding.
  if (!SizeCredible(image.width(), image.height(), in.Size)) return TDecodeResult::Invalid();
  TBitmap32 bmp;
  if (!bmp.FromQImage(image)) return TDecodeResult::Invalid();
  p.OriginalWidth = image.width();
  p.OriginalHeight = image.height();
  p.HasAlpha = image.hasAlphaChannel();
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace detail

namespace {

// Uncompressed 32-bit TGA, rows top-down (Qt has no TGA writer).
QByteArray EncodeTga(const TBitmap32& b) {
  QByteArray out(18, '\0');
  // Type 2 is uncompressed true colour; the header fields left at zero mean no identification text
  // and no colour map.
  out[2] = 2;
  out[12] = char(b.Width() & 0xFF);
  // Each side has just two bytes, low one first. EncodeFile turns away sides over 65535 before
  // calling.
  out[13] = char(b.Width() >> 8);
  out[14] = char(b.Height() & 0xFF);
  out[15] = char(b.Height() >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, origin top-left
  // The pixels go out exactly as they lie in memory, so this relies on rows without gaps and on
  // the byte order TGA uses.
  out.append(reinterpret_cast<const char*>(b.Bits()), qsizetype(b.Width()) * b.Height() * 4);
  out.append(QByteArray(8, '\0'));  // version 2 footer: no extension or developer area
  // The text has 17 characters; the length of 18 takes in the closing zero byte, which is part of
  // the footer.
  out.append("TRUEVISION-XFILE.", 18);
  return out;
}

// The options go only to decoders that can use them, such as those that scale while decoding; the
// ones reached through Qt always give the full size. Formats without a case, a library of the
// program's own among them, count as invalid.
TDecodeResult Dispatch(TPictureFormat f, TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  switch (f) {
    case TPictureFormat::pfJpeg:
      return DecodeJpeg(in, o, out, p);
    case TPictureFormat::pfPng:
      return DecodePng(in, o, out, p);
    case TPictureFormat::pfJpeg2000:
      return DecodeJpeg2000(in, false, o, out, p);
    // The flag tells a bare code stream from one wrapped in a JP2 file.
    case TPictureFormat::pfJ2kStream:
      return DecodeJpeg2000(in, true, o, out, p);
    case TPictureFormat::pfGif:
      return DecodeWithQt(in, "gif", out, p);
    case TPictureFormat::pfBmp:
      return DecodeWithQt(in, "bmp", out, p);
    case TPictureFormat::pfIco:
      return DecodeWithQt(in, "ico", out, p);
    case TPictureFormat::pfCur:
      return DecodeWithQt(in, "cur", out, p);
    case TPictureFormat::pfTiff:
      return DecodeWithQt(in, "tiff", out, p);
    case TPictureFormat::pfTga:
      return DecodeTga(in, out, p);
    case TPictureFormat::pfWbmp:
      return DecodeWithQt(in, "wbmp", out, p);
    case TPictureFormat::pfPnm:
      return DecodeWithQt(in, "ppm", out, p);
    case TPictureFormat::pfPcx:
      return DecodePcx(in, out, p);
    case TPictureFormat::pfDcx:
      return DecodeDcx(in, out, p);
    case TPictureFormat::pfPsd:
      return DecodePsd(in, out, p);
    case TPictureFormat::pfDicom:
      return DecodeDicom(in, out, p);
    case TPictureFormat::pfCrw:
      return DecodeCameraRaw(in, o, out, p);
    case TPictureFormat::pfWmf:
      return DecodeWmf(in, o, out, p);
    case TPictureFormat::pfEmf:
      return DecodeEmf(in, o, out, p);
    default:
      return TDecodeResult::Invalid();
  }
}

}  // namespace

// Content wins over the name: a PNG called photo.jpg is read as PNG, and the extension counts only
// when the bytes tell nothing. ForceJpeg skips both. The decoders fill local objects, so on
// failure the caller's bitmap and parameters keep their old values.
TDecodeResult DecodePicture(const uint8_t* data, size_t size, const QString& extension, const TDecodeOptions& options,
                            TBitmap32& out, TIOParamsVals& params) {
  // Exceptions from the decoders end here as failed results. The handler for bad_alloc has to come
  // first, as std::exception is its base and would catch it too.
  try {
    TPictureFormat f = options.ForceJpeg ? TPictureFormat::pfJpeg : SniffFormat(data, size);
    if (f == TPictureFormat::pfUnknown) f = FormatFromExtension(extension);
    if (f == TPictureFormat::pfUnknown || f == TPictureFormat::pfOwnLibrary) return TDecodeResult::Invalid();
    // Fresh parameters: nothing of an earlier picture may survive into this one.
    TIOParamsVals p;
    p.TargetWidth = options.TargetWidth;
    p.TargetHeight = options.TargetHeight;
    TBitmap32 bmp;
    TDecodeResult r = Dispatch(f, TBytes{data, size}, options, bmp, p);
    if (!r.Ok()) return r;
    // A decoder may report success and still leave no pixels; callers can rely on a successful
    // result having some.
    if (bmp.Empty()) return TDecodeResult::Invalid();
    p.Width = bmp.Width();
    p.Height = bmp.Height();
    // Decoders that leave the original size unset get the decoded size, so the fields are positive
    // after success.
    if (p.OriginalWidth <= 0 || p.OriginalHeight <= 0) {
      p.OriginalWidth = p.Width;
      p.OriginalHeight = p.Height;
    }
    p.FileType = FormatName(f);
    params = std::move(p);
    out = std::move(bmp);
    return r;
  } catch (const std::bad_alloc&) {
    return TDecodeResult::Failed(QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    return TDecodeResult::Failed(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return TDecodeResult::Failed(QStringLiteral("Unknown decoder error"));
  }
}

TDecodeResult DecodePictureFile(const QString& fileName, const TDecodeOptions& options, TBitmap32& out,
                                TIOParamsVals& params) {
  // A picture named by a project may be a pipe or a device: opening it could wait for ever.
  if (IsSpecialFile(fileName)) return TDecodeResult::Failed(QStringLiteral("Not a regular file"));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return TDecodeResult::Failed(file.errorString());
  const QString ext = QFileInfo(fileName).suffix();
  const qint64 size = file.size();
  if (size <= 0) return TDecodeResult::Invalid();
  // Mapping avoids reading the whole file into memory first. The view is released only after
  // decoding, because the decoder works directly on it.
  if (uchar* mapped = file.map(0, size)) {
    TDecodeResult r = DecodePicture(mapped, size_t(size), ext, options, out, params);
    file.unmap(mapped);
    return r;
  }
  // Not mappable (a pipe, a special file system): read it, but never more than a picture can be.
  if (size > qint64(2) * 1024 * 1024 * 1024) return TDecodeResult::Invalid();
  const QByteArray bytes = file.readAll();
  // The size was positive, so nothing read means the read failed.
  if (bytes.isEmpty()) return TDecodeResult::Failed(file.errorString());
  return DecodePicture(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), ext, options, out,
                       params);
}

namespace {
// Declared early because the two overloads below call it before its definition. A null jpeg means
// that only the quality number applies.
bool EncodeFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality, const TJpegSaveOptions* jpeg,
                QString* error);
}  // namespace

bool EncodePictureFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality, QString* error) {
  return EncodeFile(bitmap, fileName, jpegQuality, nullptr, error);
}

bool EncodePictureFile(const TBitmap32& bitmap, const QString& fileName, const TJpegSaveOptions& jpeg, QString* error) {
  return EncodeFile(bitmap, fileName, jpeg.Quality, &jpeg, error);
}

// Gives the size the picture would have when decoded without a target, and a default TPoint when
// it cannot be found. Three ways are tried from cheap to dear: this program's header readers, Qt's
// reader, a full decode.
TPoint PictureFileSize(const QString& fileName) {
  try {
    if (IsSpecialFile(fileName)) return TPoint();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return TPoint();
    const qint64 size = file.size();
    if (size <= 0) return TPoint();
    uchar* mapped = file.map(0, size);
    QByteArray bytes;
    if (!mapped) {
      if (size > qint64(2) * 1024 * 1024 * 1024) return TPoint();
      bytes = file.readAll();
    }
    const TBytes in{mapped ? mapped : reinterpret_cast<const uint8_t*>(bytes.constData()),
                    mapped ? size_t(size) : size_t(bytes.size())};
    TPictureFormat f = SniffFormat(in.Data, in.Size);
    if (f == TPictureFormat::pfUnknown) f = FormatFromExtension(QFileInfo(fileName).suffix());
    TPoint result;
    // Stays true for JPEG and metafiles even if their header could not be read; the default result
    // is then returned without trying the slower ways.
    bool known = true;
    if (f == TPictureFormat::pfJpeg) {
      int32_t w = 0, h = 0;
      if (JpegHeaderSize(in, w, h)) {
        // Decoding turns the picture upright: orientations 5 to 8 swap the sides.
        TIOParamsVals p;
        const QByteArray exif = FindJpegExifBlock(in.Data, in.Size);
        // A photo stored as 4000 x 3000 with orientation 6 is reported as 3000 x 4000.
        if (!exif.isEmpty() && ParseExifBlock(exif, p) && p.EXIF_Orientation >= 5 && p.EXIF_Orientation <= 8)
          std::swap(w, h);
        result = TPoint{w, h};
      }
    } else if (f == TPictureFormat::pfWmf || f == TPictureFormat::pfEmf) {
      double w = 0, h = 0;
      if (f == TPictureFormat::pfWmf ? WmfNaturalSize(in, w, h) : EmfNaturalSize(in, w, h)) {
        int32_t ow = 0, oh = 0;
        // Default options set no target, so the limit for metafiles without one applies here as it
        // does when decoding.
        MetafileOutputSize(w, h, TDecodeOptions(), ow, oh);
        result = TPoint{ow, oh};
      }
    } else {
      known = false;
    }
    // The mapping is not needed any more; what follows opens the file again by its name.
    if (mapped) file.unmap(mapped);
    if (known) return result;
    QImageReader reader(fileName);
    const QSize s = reader.size();
    if (s.isValid() && s.width() > 0 && s.height() > 0) return TPoint{s.width(), s.height()};
    // Last resort for formats whose size Qt cannot tell: decode everything and measure the result.
    TBitmap32 b;
    TIOParamsVals p;
    if (!DecodePictureFile(fileName, TDecodeOptions(), b, p).Ok()) return TPoint();
    return TPoint{b.Width(), b.Height()};
  } catch (...) {
    return TPoint();
  }
}

namespace {
bool EncodeFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality, const TJpegSaveOptions* jpeg,
                QString* error) {
  // Lets each failure be reported and returned in one statement; error may be null when the caller
  // wants no message.
  auto fail = [&](const QString& m) {
    if (error) *error = m;
    return false;
  };
  if (bitmap.Empty()) return fail(QStringLiteral("The picture is empty"));
  const QString ext = QFileInfo(fileName).suffix().toLower();
  QByteArray bytes;
  try {
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "mask") {
      // With full options the encoder that supports smoothing and optimised tables is used,
      // otherwise the one that takes only a quality.
      bytes = jpeg ? EncodeJpeg(bitmap, *jpeg) : EncodeJpeg(bitmap, jpegQuality);
    } else if (ext == "png") {
      bytes = EncodePng(bitmap);
    } else if (ext == "tga") {
      if (bitmap.Width() > 65535 || bitmap.Height() > 65535) return fail(QStringLiteral("Too large for TGA"));
      bytes = EncodeTga(bitmap);
    } else if (ext == "jp2" || ext == "j2k") {
      bytes = EncodeJpeg2000(bitmap, ext == "j2k");
    } else {
      const char* fmt = ext == "tif" || ext == "tiff"  ? "tiff"
                        : ext == "bmp"                 ? "bmp"
                        : ext == "gif"                 ? "gif"
                        : ext == "ico"                 ? "ico"
                        : ext == "cur"                 ? "cur"
                        : ext == "pxm" || ext == "ppm" ? "ppm"
                        : ext == "pgm"                 ? "pgm"
                        : ext == "pbm"                 ? "pbm"
                        : ext == "wbmp"                ? "wbmp"
                                                       : nullptr;
      if (!fmt) return fail(QStringLiteral("No writer for the extension \"%1\"").arg(ext));
      // For the other formats in this branch the picture is converted to RGB32, which drops the
      // alpha channel before the writer sees it.
      const bool keepsAlpha = ext == "tif" || ext == "tiff" || ext == "ico" || ext == "cur";
      const QImage img = keepsAlpha ? bitmap.View() : bitmap.View().convertToFormat(QImage::Format_RGB32);
      QBuffer buf(&bytes);
      buf.open(QIODevice::WriteOnly);
      QImageWriter writer(&buf, fmt);
      if (!writer.write(img)) return fail(writer.errorString());
    }
  } catch (const std::bad_alloc&) {
    return fail(QStringLiteral("Out of memory"));
  }
  // Encoders such as EncodeJpeg report failure as an empty array, so this check turns it into a
  // message and keeps an empty file from being written.
  if (bytes.isEmpty()) return fail(QStringLiteral("The picture could not be encoded"));
  // QSaveFile writes to a temporary file and puts it in place on commit, so an existing picture
  // survives a failed save.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  // A short write, for instance on a full disk, counts as failure; the temporary file is dropped
  // and the old one stays.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return fail(file.errorString());
  }
  // Only now does the new picture replace the old one, and this step can fail too, so success is
  // reported after it.
  if (!file.commit()) return fail(file.errorString());
  return true;
}

}  // namespace

}  // namespace imageio
