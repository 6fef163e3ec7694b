/*
 * Answers from the remembered value first and asks the installed window only without one, so a
 * stored answer needs no window.
 */
#include "app/api/EffectsTime.h"

#include "foundation/RegistrySettings.h"
#include "platform/registry/Registry.h"

namespace {
// Built on first use, so a window can be installed even during another file's static
// initialisation.
TEffectsTimeWindow& Window() {
  static TEffectsTimeWindow W;
  return W;
}
const QString kValue = QStringLiteral("FormEffectsTime");
constexpr int kLeaveAsIs = 7;
}  // namespace

void SetEffectsTimeWindow(TEffectsTimeWindow W) { Window() = std::move(W); }

int AskEffectsSlideTime(QObject* Owner) {
  try {
    TRegistry Reg;
    if (!OpenProductKey(Reg, RegistryProductName, MakerName)) return kLeaveAsIs;
    if (Reg.ValueExists(kValue)) return Reg.ReadInteger(kValue);
    if (!Window()) return kLeaveAsIs;
    const TEffectsTimeAnswer Answer = Window()(Owner);
    if (Answer.DontAskAgain) Reg.WriteInteger(kValue, Answer.Result);
    return Answer.Result;
  } catch (...) {
    return kLeaveAsIs;
  }
}
