#pragma once
// Picture files to TBitmap32 and back. The content is sniffed first; when it says nothing, the
// extension decides. Every call works on its own decoder state and a fresh output bitmap, so
// decoding may run on several threads at once. Nothing here throws: failures come back as a
// status (with a message for failures other than "not a picture I can read").

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/gfx/Bitmap32.h"
#include "platform/imageio/IOParams.h"

namespace imageio {

enum class TPictureFormat {
  pfUnknown,
  pfJpeg,
  pfPng,
  pfJpeg2000,
  pfJ2kStream,
  pfGif,
  pfBmp,
  pfIco,
  pfCur,
  pfTiff,
  pfTga,
  pfWbmp,
  pfPnm,
  pfPcx,
  pfDcx,
  pfPsd,
  pfDicom,
  pfCrw,
  pfWmf,
  pfEmf,
  pfOwnLibrary
};

struct TDecodeOptions {
  // Both above 0: a JPEG (and JPEG 2000, camera raw) may be decoded at the smallest reduced
  // scale that still covers this size; metafiles are drawn to it (see DecodeMetafile).
  int32_t TargetWidth = 0;
  int32_t TargetHeight = 0;
  bool AdjustOrientation = true;      // turn JPEGs upright by their EXIF orientation
  bool UseEmbeddedThumbnail = false;  // a JPEG's EXIF thumbnail may stand for the picture
  bool ForceJpeg = false;             // decode as JPEG whatever the content or extension says
};

enum class TDecodeStatus { dsOk, dsInvalidFormat, dsFailed };

struct TDecodeResult {
  TDecodeStatus Status = TDecodeStatus::dsOk;
  QString Message;  // for dsFailed
  bool Ok() const { return Status == TDecodeStatus::dsOk; }
  static TDecodeResult Success() { return {}; }
  static TDecodeResult Invalid() { return {TDecodeStatus::dsInvalidFormat, {}}; }
  static TDecodeResult Failed(const QString& m) { return {TDecodeStatus::dsFailed, m}; }
};

// What the bytes are, by their content alone.
TPictureFormat SniffFormat(const uint8_t* data, size_t size);
// What the extension (with or without dot, any case) names; pfUnknown for others.
TPictureFormat FormatFromExtension(const QString& extension);
QString FormatName(TPictureFormat f);  // "JPEG", "PNG", ... (TIOParamsVals::FileType)

// Decodes the bytes into Out (replaced only on success) and fills Params' picture fields and,
// for JPEG, its EXIF fields. Extension is the file's extension, used when the content is not
// recognised.
TDecodeResult DecodePicture(const uint8_t* data, size_t size, const QString& extension, const TDecodeOptions& options,
                            TBitmap32& out, TIOParamsVals& params);
// The same for a file (memory-mapped when possible).
TDecodeResult DecodePictureFile(const QString& fileName, const TDecodeOptions& options, TBitmap32& out,
                                TIOParamsVals& params);

// Writes Bitmap in the format its file name's extension names (JPEG at JpegQuality; PNG, TIFF,
// TGA and ICO keep alpha; JPEG 2000 through OpenJPEG; others through Qt's writers), through a
// temporary file renamed over the target when complete. False with a message on failure.
bool EncodePictureFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality, QString* error = nullptr);

// JPEG settings of a save: quality 1..100, input smoothing 0..100, optimal Huffman tables.
struct TJpegSaveOptions {
  int Quality = 90;
  int Smoothing = 0;
  bool Optimize = false;
};
// The same with the JPEG settings (other formats ignore them).
bool EncodePictureFile(const TBitmap32& bitmap, const QString& fileName, const TJpegSaveOptions& jpeg,
                       QString* error = nullptr);

// A picture file's pixel size as decoding it with the default options gives, read from its
// header where the format has one (JPEG frame header with its EXIF turn, metafile bounds, Qt's
// readers); a full decode only for formats without. (0, 0) when unreadable.
TPoint PictureFileSize(const QString& fileName);

// Encoders also used on their own (tests, thumbnails).
QByteArray EncodeJpeg(const TBitmap32& bitmap, int quality);
// Through libjpeg itself: smoothing and optimal tables, 4:2:0.
QByteArray EncodeJpeg(const TBitmap32& bitmap, const TJpegSaveOptions& options);
QByteArray EncodePng(const TBitmap32& bitmap);
QByteArray EncodeJpeg2000(const TBitmap32& bitmap, bool codestreamOnly);

// Qt's image readers refuse pictures above 128 MB by default; photos go well beyond that. The
// limit is raised once, here, next to the TBitmap32 size cap.
void EnsureImageAllocationLimit();
inline constexpr int kQtImageAllocationLimitMB = 2048;

}  // namespace imageio
