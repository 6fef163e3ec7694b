// The archive at the end of a built show, unpacked as the player does it into a fresh private
// folder, then the unpacked project pointed at the copies.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "export/ShowUnpack.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  QByteArray bytes = fuzzsupport::Bytes(data, size);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  const QString folder = fuzzsupport::Folder() + "show";
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  TUnpackedShow show;
  QString error;
  if (UnpackShow(&stream, folder, show, error)) {
    if (show.Names.size() != show.Paths.size()) fuzzsupport::Broken("names and copies differ");
    const QString root = QFileInfo(folder).canonicalFilePath() + "/";
    for (const QString& path : show.Paths)
      if (!QFileInfo(path).canonicalFilePath().startsWith(root)) fuzzsupport::Broken("a member left the folder");
    if (!show.ProjectFile.isEmpty()) MapProjectFiles(show);
  } else if (error.isEmpty()) {
    fuzzsupport::Broken("a refused archive has no reason");
  }
  QDir(folder).removeRecursively();
  return 0;
}
