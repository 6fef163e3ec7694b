#pragma once
// What every fuzzing harness shares: the application object on the offscreen platform, a
// private folder for the files a harness must write (settings, music, containers) and the
// ways the input bytes become text.
//
// A harness defines LLVMFuzzerTestOneInput; built with clang's -fsanitize=fuzzer it is a
// libFuzzer target, built with ReplayMain.cpp it replays the inputs it is given (make test).
// Each harness calls fuzzsupport::Init from its first input; nothing else needs setting up.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Starts the application object and the private folders once; later calls do nothing.
void Init();

// The private folder ("/" at the end): removed when the process ends.
QString Folder();
// Writes the bytes to Folder() + name, replacing what was there; the file's full name.
QString WriteFile(const QString& name, const uint8_t* data, size_t size);

inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
// The bytes as UTF-16LE code units (an odd last byte is dropped).
QString Utf16(const uint8_t* data, size_t size);

// Stops a harness: an input broke a promise the code makes (not just refused).
[[noreturn]] void Broken(const char* what);

}  // namespace fuzzsupport
