#pragma once
// Shared by the decoders of platform/imageio; not for use outside it.

#include "platform/imageio/PictureDecoder.h"

namespace imageio::detail {

struct TBytes {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
};

// A header's size may be allocated: inside the bitmap cap, and, above 16 megapixels, backed by
// enough data (at least one byte for every MaxPixelsPerByte pixels), so a small file that lies
// about its size cannot make us allocate gigabytes.
bool SizeCredible(int64_t w, int64_t h, size_t dataSize, int64_t maxPixelsPerByte = 8192);

// Turns a bitmap upright by an EXIF orientation (1..8); others leave it as it is.
void ApplyOrientation(TBitmap32& bmp, int orientation);

// Little-endian and big-endian reads with bounds already checked by the caller.
inline uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t BE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Decodes a baseline JPEG at the scale Num / Denom into Out, already sized to the scaled size,
// on several threads, each band of rows with a decompressor of its own; the rows are the ones
// TurboJPEG makes. False, with Out's pixels unspecified, for a progressive or CMYK file, one
// that warns of damage, one too small to share out, or the scale of an eighth: the caller then
// decodes it whole.
bool DecodeJpegBands(TBytes in, int num, int denom, TBitmap32& out);
TDecodeResult DecodeJpeg(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodePng(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeJpeg2000(TBytes in, bool codestream, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeWithQt(TBytes in, const char* qtFormat, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeTga(TBytes in, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodePcx(TBytes in, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeDcx(TBytes in, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodePsd(TBytes in, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeDicom(TBytes in, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeCameraRaw(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
// Metafiles: a target width above the target height draws at that width with the proportional
// height; otherwise at the target height with the proportional width; no target: the natural
// size the file states.
TDecodeResult DecodeWmf(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
TDecodeResult DecodeEmf(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p);
// A metafile's size in pixels at 96 dots per inch, from its header (and, for a WMF without
// placeable bounds, its first window records); false when it is not one.
bool WmfNaturalSize(TBytes in, double& w, double& h);
bool EmfNaturalSize(TBytes in, double& w, double& h);
// A JPEG's size from its frame header, without decoding.
bool JpegHeaderSize(TBytes in, int32_t& w, int32_t& h);

// Output size of a metafile whose natural size is W x H, by the rule above.
void MetafileOutputSize(double w, double h, const TDecodeOptions& o, int32_t& outW, int32_t& outH);
// Hands a played metafile over: its natural size as the original size, alpha kept.
TDecodeResult FinishMetafile(double naturalW, double naturalH, TBitmap32&& played, TBitmap32& out, TIOParamsVals& p);

}  // namespace imageio::detail
