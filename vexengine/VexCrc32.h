#pragma once
// The engine's CRC-32 (ISO 3309, as zlib and ZIP): the container's checksum and the packed
// names of outside files. Built on the program's one CRC table.

#include <QIODevice>
#include <QString>

#include <cstdint>

// Continues a CRC register over Length bytes (no initial value or complement); nil data
// leaves it unchanged.
uint32_t CrcUpdate(uint32_t Crc, const void* Data, size_t Length);
// The full CRC-32 of the UTF-16LE bytes of Text.
uint32_t CrcOfString(const QString& Text);
// The full CRC-32 from the stream's position to its end, read in chunks of 65535 bytes; 0 when
// a read fails.
uint32_t CrcOfStream(QIODevice& Stream);
// The table is the program's, built before main; kept as the start-up step of this module.
void BuildCrcTable();

namespace vex::crc32 {
// Start-up step 1.
void registerClasses();
}  // namespace vex::crc32
