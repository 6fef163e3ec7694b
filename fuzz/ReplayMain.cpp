// Replays a harness over files and folders of inputs (folders recursively, in name order), as
// libFuzzer would run each one; the normal build's tests use it to keep past finds fixed.
// A missing folder is no error (a harness may have no past finds yet); no input at all is.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  QStringList inputs;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QFile::decodeName(argv[i]);
    if (QFileInfo(arg).isDir()) {
      QStringList found;
      QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) found << it.next();
      found.sort();
      inputs << found;
    } else if (QFileInfo(arg).isFile()) {
      inputs << arg;
    }
  }
  if (inputs.isEmpty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const QString& name : inputs) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
      return 1;
    }
    const QByteArray bytes = f.readAll();
    // An exact-size copy, so a read past the input's end is caught by the sanitizers.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", qPrintable(name), exact.size());
    LLVMFuzzerTestOneInput(exact.data(), exact.size());
  }
  std::printf("replayed %lld inputs\n", static_cast<long long>(inputs.size()));
  return 0;
}
