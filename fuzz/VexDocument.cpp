// The vector engine's outside inputs: a document file loaded into a view (FUZZ_VEX_DOCUMENT),
// the packed container unpacked into a folder (FUZZ_VEX_PACKED, its checksum mended first), or a clipboard block pasted
// (the first byte: page or layer format, and the offset).
#include <QDir>
#include <QtEndian>

#include <zlib.h>

#include "fuzz/FuzzSupport.h"
#include "vexengine/VexClipboard.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexView.h"

namespace {
class TBlockClipboard : public IVexClipboard {
 public:
  QString Format;
  QByteArray Data;
  bool SetData(const QString& format, const QByteArray& data) override {
    Format = format;
    Data = data;
    return true;
  }
  bool GetData(const QString& format, QByteArray& data) const override {
    if (format != Format) return false;
    data = Data;
    return true;
  }
  bool HasFormat(const QString& format) const override { return format == Format; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static const bool started = (vex::engineStartup(), true);
  (void)started;
#if defined(FUZZ_VEX_PACKED)
  // The container's checksum is made right, so the fuzzer reaches the blocks behind it.
  QByteArray bytes = fuzzsupport::Bytes(data, size);
  if (bytes.size() >= 12)
    qToLittleEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), uInt(bytes.size() - 12))),
                    bytes.data() + 8);
  const QString file = fuzzsupport::WriteFile(
      QStringLiteral("doc.vexpack"), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  const QString out = fuzzsupport::Folder() + "unpacked";
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
  pack->UnPack(file, out);
  vexFree(pack);
  QDir(out).removeRecursively();
#else
  TVexView* view = vexCreate<TVexView>(nullptr);
  view->Resize(80, 60);
  // Drawn at an eighth: what is read stays the same, the pictures drawn from it are 64 times
  // smaller, so the harness runs fast enough to search.
  view->SetDesignScale(0.125f);
#if defined(FUZZ_VEX_DOCUMENT)
  const QString file = fuzzsupport::WriteFile(QStringLiteral("doc.vex"), data, size);
  view->Load(file);
#else
  view->Empty();
  TBlockClipboard board;
  view->SetClipboard(&board);
  if (size > 0) {
    board.Format = (data[0] & 1) ? vex::kPageCollectionFormat : vex::kLayerCollectionFormat;
    board.Data = fuzzsupport::Bytes(data + 1, size - 1);
    view->Paste(float(data[0] >> 1));
  }
#endif
  vexFree(view);
#endif
  return 0;
}
