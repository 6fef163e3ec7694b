// A settings file as another machine may have left it: every key below the product key
// opened, its values listed and read; then one value written and read back.
#include "fuzz/FuzzSupport.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

// Stores the input as the settings file, walks its keys through a list of pending paths and aborts
// when a listed key or value cannot be read. The same registry object then writes one value under
// a new subkey, and the file is removed at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  const QString file = RegistryFileName(QStringLiteral("Fuzz"), QStringLiteral("Settings"));
  QDir().mkpath(QFileInfo(file).absolutePath());
  {
    // The inner block closes the file, which flushes its buffer, before the registry opens the
    // first key.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzzsupport::Broken("cannot write the settings file");
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const QString product = QStringLiteral("\\Software\\Fuzz\\Settings");
  std::vector<QString> pending{product};
  TRegistry reg;
  // The last path pushed is taken first, so subkeys come before remaining siblings; the cap ends
  // the walk after 2000 keys.
  for (size_t visited = 0; !pending.empty() && visited < 2000; ++visited) {
    const QString key = pending.back();
    pending.pop_back();
    // The first pass opens the product key itself, so this must succeed even for an empty input.
    if (!reg.OpenKeyReadOnly(key)) fuzzsupport::Broken("a listed key cannot be opened");
    for (const QString& name : reg.GetValueNames()) {
      try {
        if (reg.GetDataType(name) == TRegDataType::rdInteger)
          reg.ReadInteger(name);
        else
          reg.ReadString(name);
      } catch (const ERegistryException&) {
        fuzzsupport::Broken("a listed value cannot be read as its own type");
      }
    }
    for (const QString& sub : reg.GetKeyNames()) pending.push_back(key + QLatin1Char('\\') + sub);
  }
  if (!reg.OpenKey(product + QStringLiteral("\\Written"), true)) fuzzsupport::Broken("a key cannot be made");
  reg.WriteString(QStringLiteral("Value"), QStringLiteral("x=y\r\n[z]"));
  if (TRegistry().OpenKeyReadOnly(product + QStringLiteral("\\Written")) &&
      reg.ReadString(QStringLiteral("Value")) != QStringLiteral("x=y\r\n[z]"))
    fuzzsupport::Broken("a written value reads back otherwise");
  QFile::remove(file);
  return 0;
}
