/*
 * Finds, reads, builds and inserts the EXIF block of a JPEG. Reading goes from the file's head
 * through the marker walk to libexif, which fills the EXIF fields of the parameters; these are
 * reset first, so a failure leaves no old values. Writing builds a small TIFF structure by hand,
 * with pointers first written as placeholders and patched once their targets have a place. All
 * offsets in it count from the TIFF header, so the six-byte EXIF prefix is added last.
 */
#include "platform/imageio/Exif.h"

#include <QFile>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/TextCodec.h"

namespace imageio {

namespace {

// Contains zero bytes, so it must be used with its length of 6 and not as a C string.
const char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// Drops the reference from exif_data_new on every return path of ParseExifBlock.
struct ExifDataDeleter {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

// Accepts a null entry, so lookup results can be passed in unchecked. The text ends at the first
// NUL or at the entry's size, as a terminator is not guaranteed.
QByteArray AsciiValue(ExifEntry* e) {
  if (!e || !e->data || e->size == 0) return {};
  if (e->format != EXIF_FORMAT_ASCII && e->format != EXIF_FORMAT_UNDEFINED && e->format != EXIF_FORMAT_BYTE) return {};
  const char* p = reinterpret_cast<const char*>(e->data);
  const size_t n = strnlen(p, e->size);
  return QByteArray(p, qsizetype(n));
}

// The first eight bytes name the character code and the rest is text; an entry with no more than
// those eight bytes gives an empty string.
QString UserCommentValue(ExifEntry* e, ExifByteOrder order) {
  if (!e || !e->data || e->size <= 8) return {};
  const uint8_t* p = e->data;
  const size_t n = e->size - 8;
  const uint8_t* text = p + 8;
  QString s;
  if (std::memcmp(p, "UNICODE\0", 8) == 0) {
    // UTF-16 units follow the block's byte order: 00 41 is "A" in Motorola order, 41 00 in Intel
    // order. An odd last byte is dropped.
    std::vector<char16_t> units(n / 2);
    for (size_t i = 0; i < units.size(); ++i) {
      const uint8_t a = text[2 * i], b = text[2 * i + 1];
      units[i] = order == EXIF_BYTE_ORDER_MOTOROLA ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    }
    s = QString::fromUtf16(units.data(), qsizetype(units.size()));
  } else if (std::memcmp(p, "ASCII\0\0\0", 8) == 0) {
    s = QString::fromLatin1(reinterpret_cast<const char*>(text),
                            qsizetype(strnlen(reinterpret_cast<const char*>(text), n)));
  } else if (std::memcmp(p, "\0\0\0\0\0\0\0\0", 8) == 0) {
    // Undefined character code: cameras and old tools write the machine's code page.
    s = DecodeCodePage(
        QByteArray(reinterpret_cast<const char*>(text), qsizetype(strnlen(reinterpret_cast<const char*>(text), n))),
        AnsiCodePage());
  } else {
    return {};  // JIS and unknown codes are not read
  }
  const qsizetype nul = s.indexOf(QChar(0));
  if (nul >= 0) s.truncate(nul);
  while (!s.isEmpty() && s.back() == QChar(' ')) s.chop(1);
  return s;
}

// Orientation 1 is the upright picture, so callers may apply it even when there is no EXIF data.
void ResetExif(TIOParamsVals& p) {
  p.EXIF_HasEXIFData = false;
  p.EXIF_Orientation = 1;
  p.EXIF_DateTime.clear();
  p.EXIF_UserComment.clear();
  p.EXIF_ImageDescription.clear();
  p.EXIF_Thumbnail.clear();
}

// Little helpers for writing a TIFF structure.
class TiffWriter {
 public:
  explicit TiffWriter(bool bigEndian) : FBig(bigEndian) {}
  void U16(QByteArray& b, uint16_t v) const {
    if (FBig) {
      b.append(char(v >> 8));
      b.append(char(v));
    } else {
      b.append(char(v));
      b.append(char(v >> 8));
    }
  }
  void U32(QByteArray& b, uint32_t v) const {
    if (FBig) {
      U16(b, uint16_t(v >> 16));
      U16(b, uint16_t(v));
    } else {
      U16(b, uint16_t(v));
      U16(b, uint16_t(v >> 16));
    }
  }
  // True writes the high byte first. It must match the MM or II mark at the start of the block.
  bool FBig;
};

// Count is the number of values, not bytes: one SHORT has Count 1 and two bytes of Data.
struct Entry {
  uint16_t Tag;
  uint16_t Type;  // 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED
  uint32_t Count;
  QByteArray Data;  // value bytes in file order (for SHORT/LONG written by the caller)
};

// Writes one IFD at offset Base of Out (Out.size() must equal Base), its big values after it.
// Returns the positions of the value fields, so that pointers can be patched later.
std::vector<qsizetype> WriteIfd(const TiffWriter& w, QByteArray& out, std::vector<Entry> entries, uint32_t nextIfd) {
  // TIFF wants ascending tags. The returned positions follow this sorted order, not the order the
  // caller passed.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Tag < b.Tag; });
  const uint32_t base = uint32_t(out.size());
  // Big values start behind the 2-byte count, 12 bytes per entry and the 4-byte next pointer. At
  // base 8 with two entries that is 8 + 2 + 24 + 4 = 38.
  uint32_t dataPos = base + 2 + uint32_t(entries.size()) * 12 + 4;
  std::vector<qsizetype> valuePos;
  QByteArray tail;
  w.U16(out, uint16_t(entries.size()));
  for (const Entry& e : entries) {
    w.U16(out, e.Tag);
    w.U16(out, e.Type);
    w.U32(out, e.Count);
    valuePos.push_back(out.size());
    // Values of up to four bytes sit in the field itself, left-aligned and zero-filled; longer
    // ones are replaced by their offset.
    if (e.Data.size() <= 4) {
      QByteArray v = e.Data;
      v.append(QByteArray(4 - v.size(), '\0'));
      out.append(v);
    } else {
      w.U32(out, dataPos + uint32_t(tail.size()));
      tail.append(e.Data);
      // Keeps the next value on an even offset, as TIFF asks.
      if (tail.size() % 2) tail.append('\0');
    }
  }
  w.U32(out, nextIfd);
  out.append(tail);
  return valuePos;
}

// Overwrites four bytes in place, so offsets already written stay right. The field at pos must
// exist.
void PatchU32(const TiffWriter& w, QByteArray& out, qsizetype pos, uint32_t v) {
  QByteArray b;
  w.U32(b, v);
  std::memcpy(out.data() + pos, b.constData(), 4);
}

}  // namespace

QByteArray FindJpegExifBlock(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return {};
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return {};
    const uint8_t marker = data[pos + 1];
    // Moves by one byte only, since the second 0xFF may itself be the start of the marker.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }  // fill byte
    // These markers stand alone, without a length field to skip by.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};  // image data starts: no EXIF before it
    // The length includes its own two bytes: with 16, the block is the 14 bytes from pos + 4.
    const size_t len = (size_t(data[pos + 2]) << 8) | data[pos + 3];
    if (len < 2 || pos + 2 + len > size) return {};
    // Other data such as XMP also uses APP1, so a segment without the EXIF prefix is passed over
    // and the search goes on.
    if (marker == 0xE1 && len >= 2 + 6 && std::memcmp(data + pos + 4, kExifHeader, 6) == 0)
      return QByteArray(reinterpret_cast<const char*>(data + pos + 4), qsizetype(len - 2));
    pos += 2 + len;
  }
  return {};
}

bool ParseExifBlock(const QByteArray& block, TIOParamsVals& params) {
  ResetExif(params);
  if (block.isEmpty()) return false;
  QByteArray withHeader = block;
  // Lets callers hand in a bare TIFF structure as well; libexif expects the prefix.
  if (!block.startsWith(QByteArray(kExifHeader, 6))) withHeader.prepend(QByteArray(kExifHeader, 6));
  std::unique_ptr<ExifData, ExifDataDeleter> ed(exif_data_new());
  if (!ed) return false;
  // Read what is there: switch off libexif's repair option (bit 1 of ExifDataOption, on by
  // default), which would "fix" the data by inventing mandatory entries.
  constexpr auto kRepairToStandard = ExifDataOption(1 << 1);
  // Must come before the load, because the option acts while data is being loaded.
  exif_data_unset_option(ed.get(), kRepairToStandard);
  exif_data_load_data(ed.get(), reinterpret_cast<const unsigned char*>(withHeader.constData()),
                      unsigned(withHeader.size()));
  const ExifByteOrder order = exif_data_get_byte_order(ed.get());
  bool any = false;
  for (int i = 0; i < EXIF_IFD_COUNT; ++i)
    if (ed->ifd[i] && ed->ifd[i]->count > 0) any = true;
  // A block with nothing but a thumbnail still counts as EXIF data.
  if (ed->data && ed->size > 0) any = true;
  if (!any) return false;
  params.EXIF_HasEXIFData = true;

  if (ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
      e && e->data && e->size >= 2 && e->format == EXIF_FORMAT_SHORT) {
    const int v = exif_get_short(e->data, order);
    // Values outside 1 to 8 have no meaning and count as upright.
    params.EXIF_Orientation = (v >= 1 && v <= 8) ? v : 1;
  }
  QByteArray dt = AsciiValue(exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL));
  // The time of taking is preferred; the general date of IFD0 only fills in when it is missing.
  if (dt.isEmpty()) dt = AsciiValue(exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME));
  params.EXIF_DateTime = dt;
  params.EXIF_ImageDescription = AsciiValue(exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_IMAGE_DESCRIPTION));
  params.EXIF_UserComment =
      UserCommentValue(exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_USER_COMMENT), order);
  // Only a thumbnail that starts like a JPEG is passed on.
  if (ed->data && ed->size >= 4 && ed->data[0] == 0xFF && ed->data[1] == 0xD8)
    params.EXIF_Thumbnail = QByteArray(reinterpret_cast<const char*>(ed->data), qsizetype(ed->size));
  return true;
}

bool ReadExif(const QByteArray& fileBytes, TIOParamsVals& params) {
  return ParseExifBlock(
      FindJpegExifBlock(reinterpret_cast<const uint8_t*>(fileBytes.constData()), size_t(fileBytes.size())), params);
}

bool ReadExifFromFile(const QString& fileName, TIOParamsVals& params) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    ResetExif(params);
    return false;
  }
  // The EXIF block sits in the first APP1 segment, at most 64 KB plus the markers before it;
  // read a generous head rather than the whole photo.
  const QByteArray head = f.read(1024 * 1024);
  // A file that is not a JPEG gives an empty block, which resets the fields and returns false.
  return ReadExif(head, params);
}

// Lays out header, IFD0, the EXIF IFD, IFD1 and thumbnail in that order, leaving out the parts
// that have no data.
QByteArray BuildExifBlock(const TExifFields& f) {
  const TiffWriter w(f.BigEndian);
  auto ascii = [](uint16_t tag, const QByteArray& v) {
    QByteArray d = v;
    // The terminating NUL is part of the value and is included in its count.
    d.append('\0');
    return Entry{tag, 2, uint32_t(d.size()), d};
  };
  QByteArray tiff;
  tiff.append(f.BigEndian ? "MM" : "II");
  w.U16(tiff, 42);
  // IFD0 follows directly behind this 8-byte header.
  w.U32(tiff, 8);

  std::vector<Entry> ifd0;
  if (!f.ImageDescription.isEmpty()) ifd0.push_back(ascii(0x010E, f.ImageDescription));
  if (f.Orientation > 0) {
    QByteArray d;
    w.U16(d, uint16_t(f.Orientation));
    ifd0.push_back({0x0112, 3, 1, d});
  }
  if (!f.DateTime.isEmpty()) ifd0.push_back(ascii(0x0132, f.DateTime));
  std::vector<Entry> exif;
  if (!f.DateTimeOriginal.isEmpty()) exif.push_back(ascii(0x9003, f.DateTimeOriginal));
  if (!f.UserComment.isEmpty()) {
    // The explicit size keeps the zero byte that belongs to the eight-byte code.
    QByteArray d("UNICODE\0", 8);
    for (QChar c : f.UserComment) w.U16(d, c.unicode());
    exif.push_back({0x9286, 7, uint32_t(d.size()), d});
  }
  const bool hasExifIfd = !exif.empty();
  // Placeholder for the EXIF IFD's offset, not known until IFD0 and its values are written.
  if (hasExifIfd) ifd0.push_back({0x8769, 4, 1, QByteArray(4, '\0')});
  const bool hasThumb = !f.Thumbnail.isEmpty();

  // IFD0 (the next-IFD pointer patched once IFD1's place is known).
  std::vector<Entry> sorted0 = ifd0;
  // Repeats the sort in WriteIfd so that index i names the same entry here as in pos0.
  std::sort(sorted0.begin(), sorted0.end(), [](const Entry& a, const Entry& b) { return a.Tag < b.Tag; });
  const std::vector<qsizetype> pos0 = WriteIfd(w, tiff, ifd0, 0);
  // Position of IFD0's next pointer: with two entries 8 + 2 + 24 = 34.
  const qsizetype next0 = 8 + 2 + qsizetype(ifd0.size()) * 12;
  if (tiff.size() % 2) tiff.append('\0');
  if (hasExifIfd) {
    for (size_t i = 0; i < sorted0.size(); ++i)
      if (sorted0[i].Tag == 0x8769) PatchU32(w, tiff, pos0[i], uint32_t(tiff.size()));
    // The pointer was patched just before with the current size, which is where this IFD begins,
    // so nothing may be appended in between.
    WriteIfd(w, tiff, exif, 0);
    if (tiff.size() % 2) tiff.append('\0');
  }
  if (hasThumb) {
    PatchU32(w, tiff, next0, uint32_t(tiff.size()));
    // Offset and length of the thumbnail. The tags are already in order, so pos1[0] is the offset
    // field.
    std::vector<Entry> ifd1{{0x0201, 4, 1, QByteArray(4, '\0')}, {0x0202, 4, 1, QByteArray()}};
    w.U32(ifd1[1].Data, uint32_t(f.Thumbnail.size()));
    const std::vector<qsizetype> pos1 = WriteIfd(w, tiff, ifd1, 0);
    PatchU32(w, tiff, pos1[0], uint32_t(tiff.size()));
    tiff.append(f.Thumbnail);
  }
  return QByteArray(kExifHeader, 6) + tiff;
}

QByteArray InsertJpegExifBlock(const QByteArray& jpeg, const QByteArray& block) {
  if (jpeg.size() < 4 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8) return jpeg;
  const qsizetype len = block.size() + 2;
  // The segment length is 16 bits and includes itself, so a block may have at most 65533 bytes; a
  // larger or empty one leaves the picture unchanged.
  if (block.isEmpty() || len > 0xFFFF) return jpeg;
  QByteArray seg;
  seg.append(char(0xFF));
  seg.append(char(0xE1));
  seg.append(char(len >> 8));
  seg.append(char(len & 0xFF));
  seg.append(block);
  // Goes right behind the start marker, ahead of the other segments, where FindJpegExifBlock comes
  // to it first.
  return jpeg.left(2) + seg + jpeg.mid(2);
}

}  // namespace imageio
