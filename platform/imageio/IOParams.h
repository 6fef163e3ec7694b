#pragma once
// TIOParamsVals: what a picture load tells about the file, beside the pixels (our stand-in for
// the picture library's input parameters). Filled by the loaders of platform/imageio and
// foundation/PictureLoader; read by the caption macros, the model and the effects.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct TIOParamsVals {
  // Size as stored in the file, before any reduced-scale decoding or orientation turn.
  int32_t OriginalWidth = 0;
  int32_t OriginalHeight = 0;
  // Size of the picture that was delivered.
  int32_t Width = 0;
  int32_t Height = 0;
  bool HasAlpha = false;
  QString FileType;  // decoder that read it: "JPEG", "PNG", "JPEG2000", "GIF", ...

  // EXIF data, when the file carries it.
  bool EXIF_HasEXIFData = false;
  int32_t EXIF_Orientation = 1;      // 1..8 as stored; 1 = upright
  QByteArray EXIF_DateTime;          // 8-bit "YYYY:MM:DD HH:MM:SS" (DateTimeOriginal, else DateTime)
  QString EXIF_UserComment;          // wide text
  QByteArray EXIF_ImageDescription;  // 8-bit text, in the ANSI code page
  QByteArray EXIF_Thumbnail;         // the embedded thumbnail's JPEG bytes, when present

  // Load parameters of the next load (the loader's reduced-scale request); 0 = full size.
  int32_t TargetWidth = 0;
  int32_t TargetHeight = 0;
};
