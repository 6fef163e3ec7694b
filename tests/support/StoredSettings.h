#pragma once
// What the program stored in its per-user key, read back by a test.

#include <QVariant>

#include "foundation/RegistrySettings.h"
#include "platform/registry/Registry.h"

namespace fixtures {

// The value Name of the program's key: an int, a string, or invalid when it is not there.
inline QVariant StoredSetting(const QString& Name) {
  TRegistry Reg;
  if (!OpenProductKey(Reg, RegistryProductName, MakerName) || !Reg.ValueExists(Name)) return {};
  if (Reg.GetDataType(Name) == TRegDataType::rdInteger) return Reg.ReadInteger(Name);
  return Reg.ReadString(Name);
}

}  // namespace fixtures
