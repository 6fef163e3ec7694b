#pragma once
// The one road from a picture file to a TBitmap32: the loader of the user-interface thread, its
// twin for the thumbnail thread, grey loading for transition masks, saving, and the conversions
// between TBitmap32 and the 24-bit-plus-alpha TIEBitmap. Every call decodes into its own fresh
// buffers, so the loaders may run on several threads at once; nothing here throws.

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

#include "platform/gfx/Bitmap32.h"
#include "platform/imageio/IEBitmap.h"
#include "platform/imageio/IOParams.h"

// The loaders' fixed English error texts.
inline constexpr const char* kLoadErrNilBitmap = "Bitmap32 for LoadPictureToBitmap32 is nil";
inline constexpr const char* kLoadErrFileNotFound = "File not found for LoadPictureToBitmap32";
inline constexpr const char* kLoadErrInvalidFormat = "Invalid image format for LoadPictureToBitmap32";
inline constexpr const char* kLoadErrPrefix = "LoadPictureToBitmap32: ";

// Decodes FileName into Target (straight ARGB; opaque unless the picture has alpha). A target
// size (both above 0) lets a JPEG be decoded at the smallest reduced scale that still covers it
// and sizes a metafile; the result is not resized to it. JPEGs are turned upright by their EXIF
// orientation. Returns the error text, empty on success. On failure Target's pixels stay as they
// were; after a failed decode (not after a nil target or a missing file) its draw mode is dmBlend.
// Params, when given, receives the picture's parameters and EXIF data.
QString LoadPictureToBitmap32(TBitmap32* target, const QString& fileName, TIOParamsVals* params = nullptr,
                              int32_t targetWidth = 0, int32_t targetHeight = 0);

// The thumbnail thread's twin: the same decoding into a TIEBitmap (24-bit colour, alpha plane
// when the picture has alpha). GetThumbnail lets a JPEG's embedded EXIF thumbnail stand for the
// picture. The same four error texts; a decoder's own error text is never replaced. On failure
// Target keeps its previous content.
QString LoadPictureToIEBitmap(TIEBitmap* target, const QString& fileName, bool getThumbnail, int32_t targetWidth,
                              int32_t targetHeight, TIOParamsVals* params = nullptr);

// Decodes FileName at full size with default settings and stores it in Target as an 8-bit grey
// picture (QImage::Format_Grayscale8, grey = (R*61 + G*174 + B*21) >> 8). Every failure leaves
// Target as it was.
void LoadGrayBitmap(const QString& fileName, QImage& target);

// Saves by the file's extension (".jpg"/".jpeg"/".mask" JPEG at JpegQuality, ".png" with alpha,
// ".bmp", ".tif"/".tiff", ".gif", ...). The file is written to a temporary name and renamed over
// the target only when complete. True when saved.
bool SaveBitmap32ToFile(const TBitmap32& bitmap, const QString& fileName, int jpegQuality = 90);

// 24-bit copy of the colours plus an alpha plane holding each pixel's alpha.
std::unique_ptr<TIEBitmap> Bitmap32ToIEBitmap(const TBitmap32& bitmap);
// Back to TBitmap32: colours kept, alpha = picture alpha + 1 capped at 255 (0 becomes 1), draw
// mode dmBlend.
std::unique_ptr<TBitmap32> IEBitmapToBitmap32(const TIEBitmap& bitmap);
// What a trip through both converters does to a picture's pixels, in place and without the two
// copies: colours kept, alpha + 1 capped at 255.
void IEBitmapRoundTrip(TBitmap32& bitmap);
