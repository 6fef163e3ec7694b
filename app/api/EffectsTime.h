#pragma once
// The advice asked before slides get animated effects with short display times: set every
// slide to 5 s (6, "Yes") or leave the times (7, "No"). The answer can be remembered in the
// per-user key as "FormEffectsTime", after which it is given without asking. The editors ask
// here; the main window installs the window that asks.

#include <functional>

class QObject;

struct TEffectsTimeAnswer {
  int Result = 7;             // the window's modal result: 6, 7, or 2 for its close box
  bool DontAskAgain = false;  // "do not show this message again" was ticked
};
// Shows the advice window owned by Owner, modally.
using TEffectsTimeWindow = std::function<TEffectsTimeAnswer(QObject* Owner)>;
void SetEffectsTimeWindow(TEffectsTimeWindow Window);

// 6 asks the caller to set the display time to 5 s; anything else leaves the times. The stored
// answer when there is one; otherwise the window's, stored when ticked. Any failure (the key,
// a value of the wrong type, no window installed, the window itself) answers 7.
int AskEffectsSlideTime(QObject* Owner);
