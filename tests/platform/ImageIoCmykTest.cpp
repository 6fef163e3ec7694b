// TurboJPEG writes CMYK pictures as YCCK with Adobe's marker, and progressive files; the tests use it
// to make both.
#include <QByteArray>

#include <turbojpeg.h>

QByteArray TestEncodeCmykJpeg(const QByteArray& cmyk, int w, int h) {
  tjhandle tj = tjInitCompress();
  if (!tj) return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  QByteArray out;
  if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(cmyk.constData()), w, w * 4, h, TJPF_CMYK, &jpeg, &size,
                  TJSAMP_444, 95, 0) == 0)
    out = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
  if (jpeg) tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

// A progressive JPEG of a grey ramp (TurboJPEG's own scan script).
QByteArray TestEncodeProgressiveJpeg(int w, int h) {
  tjhandle tj = tjInitCompress();
  if (!tj) return {};
  QByteArray rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb.append(QByteArray(3, char((x * 255) / w)));
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  QByteArray out;
  if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(rgb.constData()), w, w * 3, h, TJPF_RGB, &jpeg, &size,
                  TJSAMP_444, 90, TJFLAG_PROGRESSIVE) == 0)
    out = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
  if (jpeg) tjFree(jpeg);
  tjDestroy(tj);
  return out;
}
