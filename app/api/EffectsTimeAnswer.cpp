/*
 * Reads the remembered advice answer without opening a window or writing anything; failures give
 * 0.
 */
#include "app/api/EffectsTimeAnswer.h"

#include "foundation/RegistrySettings.h"
#include "platform/registry/Registry.h"

int RememberedEffectsTimeAnswer() {
  try {
    TRegistry Registry;
    if (!OpenProductKey(Registry, RegistryProductName, MakerName)) return 0;
    if (!Registry.ValueExists(QStringLiteral("FormEffectsTime"))) return 0;
    const int Answer = Registry.ReadInteger(QStringLiteral("FormEffectsTime"));
    // A stored 2, for instance, counts as no answer and gives 0.
    return Answer == 6 || Answer == 7 ? Answer : 0;
  } catch (...) {
    return 0;  // a value of another type: ask
  }
}
