#pragma once
// JPEG files made with TurboJPEG from packed rows, for tests that need its choices (progressive
// scans, subsampling, CMYK written as YCCK) rather than Qt's writer.

#include <turbojpeg.h>

#include <QByteArray>

namespace fixtures {

// Pixels holds Height rows of Width pixels in PixelFormat (TJPF_*); empty when TurboJPEG fails.
inline QByteArray EncodeTurboJpeg(const QByteArray& Pixels, int Width, int Height, int PixelFormat, int Subsampling,
                                  int Quality, int Flags) {
  tjhandle tj = tjInitCompress();
  if (!tj) return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  QByteArray out;
  if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(Pixels.constData()), Width,
                  Width * tjPixelSize[PixelFormat], Height, PixelFormat, &jpeg, &size, Subsampling, Quality,
                  Flags) == 0)
    out = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
  if (jpeg) tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

}  // namespace fixtures
