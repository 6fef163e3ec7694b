#pragma once
// A title-slide template on disk as the catalogue reads it: Folder/Template.vntf (UTF-16 with
// its byte-order mark) and the gallery's preview Folder/Template.jpg; and a theme frame.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "platform/core/TextCodec.h"

namespace fixtures {

// Body: the slide's elements after its name (objects, times); the canvas height follows.
inline bool WriteTitleTemplate(const QString& Folder, const QString& Name, const QString& Body = QString(),
                               int CanvasH = 900) {
  QDir().mkpath(Folder);
  QFile F(Folder + QStringLiteral("/Template.vntf"));
  if (!F.open(QIODevice::WriteOnly)) return false;
  F.write(EncodeUtf16LEWithBom(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><VarnettTemplate><Body><Name>%1</Name>%2"
                     "<CanvasH>%3</CanvasH></Body></VarnettTemplate>")
          .arg(Name, Body)
          .arg(CanvasH)));
  F.close();
  QImage Preview(80, 60, QImage::Format_RGB32);
  Preview.fill(Qt::darkCyan);
  return Preview.save(Folder + QStringLiteral("/Template.jpg"), "JPG");
}

// A theme frame Folder/Name.png of one colour, 400 x 300, a border 20 pixels wide: its mask
// makes the border opaque and the inside clear, and its ini places the slide in that inside
// and allows every transition.
inline bool WriteFrameTheme(const QString& Folder, const QString& Name, const QColor& Colour) {
  QDir().mkpath(Folder);
  QImage Frame(400, 300, QImage::Format_RGB32);
  Frame.fill(Colour);
  QImage Mask(400, 300, QImage::Format_RGB32);
  Mask.fill(Qt::white);
  for (int y = 20; y < 280; ++y)
    for (int x = 20; x < 380; ++x) Mask.setPixelColor(x, y, Qt::black);
  QFile Ini(Folder + QStringLiteral("/") + Name + QStringLiteral(".ini"));
  return Frame.save(Folder + QStringLiteral("/") + Name + QStringLiteral(".png"), "PNG") &&
         Mask.save(Folder + QStringLiteral("/") + Name + QStringLiteral(".mask"), "JPG", 100) &&
         Ini.open(QIODevice::WriteOnly) && Ini.write("[Frame]\r\nL=20\r\nT=20\r\nR=380\r\nB=280\r\nE=1\r\n") > 0;
}

}  // namespace fixtures
