#pragma once
// A title-slide template on disk as the catalogue reads it: Folder/Template.vntf (UTF-16 with
// its byte-order mark) and the gallery's preview Folder/Template.jpg.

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

}  // namespace fixtures
