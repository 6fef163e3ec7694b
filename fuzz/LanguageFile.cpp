// A language file read from its bytes, every key of every section looked up, and a few
// windows' texts taken from it.
#include "foundation/Localization.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  const auto ini = TLanguageIni::FromBytes(fuzzsupport::Bytes(data, size));
  if (!ini) return 0;
  for (const QString& section : ini->Sections()) {
    if (!ini->SectionExists(section)) fuzzsupport::Broken("a listed section is missing");
    for (const QString& key : ini->Keys(section)) {
      if (!ini->ValueExists(section, key)) fuzzsupport::Broken("a listed key is missing");
      CleanLangText(ini->ReadString(section, key, QString()));
    }
  }
  return 0;
}
