#pragma once
// Slides made by tests: a photo slide, with a background picture and a caption when given.

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

#include "show/SlideShow.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

// A small one-colour PNG in the test's own folder; its path.
inline QString WritePhoto(const QString& name, QColor colour, QSize size = QSize(64, 48)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = testenv::TestDir() + QLatin1Char('/') + name;
  image.save(path, "PNG");
  return path;
}

inline std::unique_ptr<TSlide> PhotoSlide(const QString& photo, const QString& back = QString(),
                                          const QString& caption = QString()) {
  auto slide = std::make_unique<TSlide>();
  if (!back.isEmpty()) {
    auto b = std::make_unique<TBackgroundObject>();
    b->FillStyle = fsPicture;
    b->PictureName = back;
    slide->AddObject(std::move(b));
  }
  auto image = std::make_unique<TImageObject>();
  image->FileName = photo;
  slide->AddObject(std::move(image));
  if (!caption.isEmpty()) {
    auto text = std::make_unique<TTextObject>();
    text->Text = caption;
    slide->AddObject(std::move(text));
  }
  return slide;
}

}  // namespace fixtures
