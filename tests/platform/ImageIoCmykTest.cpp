// TurboJPEG writes CMYK pictures as YCCK with Adobe's marker, and progressive files; the tests use it
// to make both.
#include <QByteArray>

#include <turbojpeg.h>

#include "tests/support/TurboJpegFiles.h"

QByteArray TestEncodeCmykJpeg(const QByteArray& cmyk, int w, int h) {
  return fixtures::EncodeTurboJpeg(cmyk, w, h, TJPF_CMYK, TJSAMP_444, 95, 0);
}

// A progressive JPEG of a grey ramp (TurboJPEG's own scan script).
QByteArray TestEncodeProgressiveJpeg(int w, int h) {
  QByteArray rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb.append(QByteArray(3, char((x * 255) / w)));
  return fixtures::EncodeTurboJpeg(rgb, w, h, TJPF_RGB, TJSAMP_444, 90, TJFLAG_PROGRESSIVE);
}
