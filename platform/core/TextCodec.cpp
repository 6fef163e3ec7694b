/*
 * Converts between bytes and QString. DecodeText asks DetectTextEncoding for the encoding and the
 * length of the mark, skips the mark and hands the rest to the matching decoder; unmarked bytes
 * that are not valid UTF-8 go to DecodeCodePage with the process-wide code page. Code page 1251 is
 * converted by the table here in both directions, while other pages go through Qt's converters
 * with Latin-1 as the fallback. The code page setting is the only state that changes.
 */
#include "platform/core/TextCodec.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <atomic>

namespace {
// Atomic, so it can be read and set from several threads without a lock. The number is not checked
// when set; one that Qt cannot convert shows up later as the Latin-1 fallback.
std::atomic<int> g_ansiCodePage{1251};

// Windows-1251, 0x80..0xFF; kept here so Cyrillic files read the same on any Qt build.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// One byte gives exactly one UTF-16 unit, so the output size is known beforehand. Bytes from 0x80
// up index the table less 0x80: 0xC0 reads entry 64.
QString DecodeCp1251(const QByteArray& bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* d = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    d[i] = b < 0x80 ? QChar(b) : QChar(kCp1251High[b - 0x80]);
  }
  return out;
}

QByteArray EncodeCp1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  // Works on UTF-16 units, so a character stored as a surrogate pair becomes two question marks.
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      out.append(char(u));
      continue;
    }
    char b = '?';
    for (int i = 0; i < 128; ++i)
      if (kCp1251High[i] == u) {
        b = char(0x80 + i);
        break;
      }
    out.append(b);
  }
  return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The top bits of the lead byte give the length. A stray continuation byte (0x80..0xBF) or a
    // byte from 0xF8 up matches no pattern and is refused.
    int len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0)
      len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
      len = 4, cp = c & 0x07;
    else
      return false;
    // A sequence cut off by the end of the data is invalid, and this test keeps the loop below
    // inside the buffer.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by len. C0 80 gives cp = 0, below
    // 0x80, and is refused as overlong; E2 82 AC gives 0x20AC, above 0x800, and passes.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

QByteArray CodecName(int codePage) {
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 28591:
      return "ISO-8859-1";
    default:
      return "windows-" + QByteArray::number(codePage);
  }
}
}  // namespace

TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength) {
  auto mark = [&](int n, TTextEncoding e) {
    if (bomLength) *bomLength = n;
    return e;
  };
  if (bytes.startsWith("\xEF\xBB\xBF")) return mark(3, TTextEncoding::Utf8Bom);
  if (bytes.startsWith("\xFF\xFE")) return mark(2, TTextEncoding::Utf16LE);
  if (bytes.startsWith("\xFE\xFF")) return mark(2, TTextEncoding::Utf16BE);
  // Plain ASCII and empty input count as valid UTF-8, so the code page matters only once some byte
  // breaks the UTF-8 rules.
  return mark(0, IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi);
}

QString DecodeText(const QByteArray& bytes) {
  int bom = 0;
  const TTextEncoding enc = DetectTextEncoding(bytes, &bom);
  // A view past the mark: a copy of the body would cost a pass over a large file.
  const QByteArrayView body = QByteArrayView(bytes).sliced(std::min<qsizetype>(bom, bytes.size()));
  switch (enc) {
    case TTextEncoding::Utf8Bom:
    case TTextEncoding::Utf8:
      return QString::fromUtf8(body);
    case TTextEncoding::Utf16LE: {
      QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
      return d.decode(body);
    }
    case TTextEncoding::Utf16BE: {
      QStringDecoder d(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
      return d.decode(body);
    }
    case TTextEncoding::Ansi:
      return DecodeCodePage(body.toByteArray(), AnsiCodePage());
  }
  return {};
}

QString DecodeCodePage(const QByteArray& bytes, int codePage) {
  if (codePage == 1251) return DecodeCp1251(bytes);
  QStringDecoder d(CodecName(codePage).constData(), QStringDecoder::Flag::Stateless);
  if (!d.isValid()) return QString::fromLatin1(bytes);
  return d.decode(bytes);
}

QByteArray EncodeCodePage(const QString& text, int codePage) {
  if (codePage == 1251) return EncodeCp1251(text);
  QStringEncoder e(CodecName(codePage).constData(), QStringEncoder::Flag::Stateless);
  if (!e.isValid()) return text.toLatin1();
  return e.encode(text);
}

int AnsiCodePage() { return g_ansiCodePage.load(); }
void SetAnsiCodePage(int codePage) { g_ansiCodePage.store(codePage); }

QByteArray EncodeUtf16LEWithBom(const QString& text) {
  // "Ab" takes 2 + 2 * 2 = 6 bytes: FF FE 41 00 62 00. The buffer may start uninitialized because
  // the mark and the units fill all of it.
  QByteArray out(2 + text.size() * 2, Qt::Uninitialized);
  out[0] = '\xFF';
  out[1] = '\xFE';
  qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + 2);
  return out;
}

QByteArray EncodeUtf8WithBom(const QString& text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }
