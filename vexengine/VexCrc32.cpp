/*
 * Wraps the program's CRC routine for raw bytes, text and streams; the last two add the all-ones
 * start value and the final complement.
 */
#include "vexengine/VexCrc32.h"

#include <QtEndian>

#include <vector>

#include "foundation/FileUtils.h"

uint32_t CrcUpdate(uint32_t Crc, const void* Data, size_t Length) { return Crc32Update(Crc, Data, Length); }

uint32_t CrcOfString(const QString& Text) {
  std::vector<char16_t> le(size_t(Text.size()));
  for (qsizetype i = 0; i < Text.size(); ++i) le[size_t(i)] = qToLittleEndian(char16_t(Text[i].unicode()));
  return ~CrcUpdate(0xFFFFFFFFu, le.data(), le.size() * 2);
}

uint32_t CrcOfStream(QIODevice& Stream) {
  constexpr qint64 kChunk = 65535;
  std::vector<char> buffer(static_cast<size_t>(kChunk));
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    const qint64 got = Stream.read(buffer.data(), kChunk);
    // An empty stream also gives 0, since ~0xFFFFFFFF is 0, so the result alone does not tell the
    // two cases apart.
    if (got < 0) return 0;
    if (got == 0) break;
    crc = CrcUpdate(crc, buffer.data(), size_t(got));
  }
  return ~crc;
}

void BuildCrcTable() { (void)CRC32Table[0]; }

namespace vex::crc32 {
void registerClasses() { BuildCrcTable(); }
}  // namespace vex::crc32
