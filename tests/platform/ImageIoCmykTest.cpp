// TurboJPEG writes CMYK pictures as YCCK with Adobe's marker; the tests use it to make one.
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
