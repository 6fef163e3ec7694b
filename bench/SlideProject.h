#pragma once
// A project of 1,000 photo slides as project text, made once per benchmark program: the window
// and slide-command benchmarks load it.

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "show/SlideShow.h"

namespace bench {

struct TSlideProject {
  static constexpr int kSlides = 1000;
  QTemporaryDir Dir;
  QString Folder;  // Dir with a trailing "/"
  QString Text;
  TSlideProject() : Folder(Dir.path() + QLatin1Char('/')) {
    QImage I(320, 240, QImage::Format_RGB32);
    I.fill(QColor(0x40, 0x80, 0xc0));
    const QString Photo = Folder + QStringLiteral("photo.jpg");
    I.save(Photo, "JPG");
    TSlideShow Show;
    for (int i = 0; i < kSlides; ++i) Show.AddSlideImage(Photo);
    Show.SaveToText(Text, Folder, smxFileProject);
  }
};

inline TSlideProject& SlideProject() {
  static TSlideProject P;
  return P;
}

}  // namespace bench
