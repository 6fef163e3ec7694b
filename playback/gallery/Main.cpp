// Draws the pictures of the three transition galleries at build time.
//   gallerypictures <data folder> <output folder>

#include <QCoreApplication>

#include <cstdio>

#include "playback/transitions/GalleryPictures.h"

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: gallerypictures <data folder> <output folder>\n");
    return 2;
  }
  const QString Error = DrawGalleryPictures(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  if (Error.isEmpty()) return 0;
  std::fprintf(stderr, "gallerypictures: %s\n", qPrintable(Error));
  return 1;
}
