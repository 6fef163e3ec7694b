#pragma once
// EXIF metadata of photos (libexif): orientation, when the photo was taken, user comment,
// description and the embedded thumbnail. Re-entrant: nothing is shared between calls.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/imageio/IOParams.h"

namespace imageio {

// The EXIF block ("Exif\0\0" then the TIFF structure) of a JPEG file's APP1 segment; empty when
// the bytes are not a JPEG or carry no EXIF block. Only markers are walked; nothing is decoded.
QByteArray FindJpegExifBlock(const uint8_t* data, size_t size);

// Parses an EXIF block (with or without the "Exif\0\0" header) into the EXIF_ fields of Params.
// False when the block is empty or unreadable; the fields are then reset to "no EXIF data".
bool ParseExifBlock(const QByteArray& block, TIOParamsVals& params);

// The two convenient forms: the whole bytes of a JPEG file, or its path.
bool ReadExif(const QByteArray& fileBytes, TIOParamsVals& params);
bool ReadExifFromFile(const QString& fileName, TIOParamsVals& params);

// Builds a minimal little-endian EXIF block (with the "Exif\0\0" header) carrying the given
// fields; empty values are left out. Used to write EXIF into saved JPEG files and by tests.
struct TExifFields {
  int32_t Orientation = 0;      // 0 = leave out
  QByteArray DateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS"
  QByteArray DateTime;
  QByteArray ImageDescription;
  QString UserComment;   // written as UNICODE (UTF-16 in the block's byte order)
  QByteArray Thumbnail;  // JPEG bytes of the thumbnail
  bool BigEndian = false;
};
QByteArray BuildExifBlock(const TExifFields& fields);

// Inserts an APP1 segment with the block right after the SOI marker of a JPEG; returns the JPEG
// unchanged when it is not one or the block is too large for a segment.
QByteArray InsertJpegExifBlock(const QByteArray& jpeg, const QByteArray& block);

}  // namespace imageio
