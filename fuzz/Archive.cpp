// The file archive's directory read from the end of a stream, then every member copied out.
#include "foundation/FileArchive.h"
#include "fuzz/FuzzSupport.h"

#include <QBuffer>

// An input that LoadFromStream refuses ends the run quietly; once one loads, its names, positions
// and lookups must agree with each other, or Broken aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  QByteArray bytes = fuzzsupport::Bytes(data, size);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  TFileArchive archive;
  if (!archive.LoadFromStream(&stream)) return 0;
  if (archive.Files().size() != qsizetype(archive.Positions().size()))
    fuzzsupport::Broken("names and positions differ");
  for (const QString& name : archive.Files()) {
    QByteArray body;
    QBuffer out(&body);
    out.open(QIODevice::WriteOnly);
    const int index = archive.IndexOfFile(name);
    if (index < 0) fuzzsupport::Broken("a listed member is not found");
    // A false return is accepted, so only a copy reported as done is measured: a member spanning
    // positions 10 to 25 must give 15 bytes.
    if (archive.GetFileToStream(name, &out)) {
      const TPosition64& p = archive.Positions()[size_t(index)];
      if (body.size() != p.PositionEnd - p.PositionBegin) fuzzsupport::Broken("a member's copy has another size");
    }
  }
  return 0;
}
