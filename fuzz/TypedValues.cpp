// The typed readers over every element of a document: each child read as text, integer,
// floating point number, Boolean and date, and looked up as a group.
#include "foundation/ProjectFile.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  TProjectFile pf;
  if (!pf.SimploXML().LoadFromString(QString::fromUtf8(fuzzsupport::Bytes(data, size))) || !pf.GetRoot()) return 0;
  std::vector<const TElementDocXML*> pending{pf.GetRoot()};
  for (size_t visited = 0; !pending.empty() && visited < 10000; ++visited) {
    const TElementDocXML* e = pending.back();
    pending.pop_back();
    for (const auto& child : e->Elements()) {
      const QString& tag = child->Name();
      pf.TagExists(e, tag);
      pf.ReadString(e, tag, QString());
      pf.ReadInteger(e, tag, -1);
      pf.ReadDouble(e, tag, -1.0);
      pf.ReadBoolean(e, tag, false);
      pf.ReadDateTime(e, tag, QDateTime());
      pf.GetElementXML(tag, const_cast<TElementDocXML*>(e));
      pending.push_back(child.get());
    }
  }
  return 0;
}
