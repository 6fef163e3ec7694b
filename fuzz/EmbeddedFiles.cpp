// Stream records read one after the other as the input's first byte chooses: counted strings,
// 64-bit numbers and embedded files (whose bodies become temporary files); then the input as
// a whole project container, with every element's embedded file taken out of it.
#include "foundation/Helpers.h"
#include "foundation/ProjectFile.h"
#include "fuzz/FuzzSupport.h"

#include <QBuffer>
#include <QFile>

#include <vector>

namespace {
// A temporary file a reader made for the harness is removed at once.
void Drop(const QString& name) {
  if (name.startsWith(GetTempFolder())) QFile::remove(name);
}

void ReadRecords(QByteArray bytes) {
  if (bytes.isEmpty()) return;
  const uint8_t choice = uint8_t(bytes[0]);
  bytes.remove(0, 1);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  for (int i = 0; i < 1000 && !stream.atEnd(); ++i) {
    const qint64 before = stream.pos();
    bool ok = false;
    switch ((choice >> (2 * (i % 4))) & 3) {
      case 0: {
        QString s;
        ok = ReadStreamString(stream, s);
        break;
      }
      case 1: {
        int64_t v = 0;
        ok = ReadStreamInt64(stream, v);
        break;
      }
      default: {
        QString name = QStringLiteral("unchanged");
        ok = ReadEmbeddedFile(stream, name);
        if (!ok && name != QLatin1String("unchanged")) fuzzsupport::Broken("a refused record changed the name");
        if (ok) Drop(name);
        break;
      }
    }
    if (!ok) {
      // A refused string or embedded file leaves the stream where it was (a number need not).
      if (stream.pos() != before && ((choice >> (2 * (i % 4))) & 3) != 1)
        fuzzsupport::Broken("a refused record moved the stream");
      return;
    }
  }
}

void ReadContainer(const uint8_t* data, size_t size) {
  TProjectFile pf;
  pf.SetFileName(fuzzsupport::WriteFile(QStringLiteral("project.vnp"), data, size));
  if (!pf.OpenFile(true) || !pf.GetRoot()) return;
  std::vector<const TElementDocXML*> pending{pf.GetRoot()};
  for (size_t visited = 0; !pending.empty() && visited < 1000; ++visited) {
    const TElementDocXML* e = pending.back();
    pending.pop_back();
    for (const auto& child : e->Elements()) {
      Drop(pf.ReadFile(e, child->Name(), QString()));
      pending.push_back(child.get());
    }
  }
  pf.CloseFile();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  ReadRecords(fuzzsupport::Bytes(data, size));
  ReadContainer(data, size);
  return 0;
}
