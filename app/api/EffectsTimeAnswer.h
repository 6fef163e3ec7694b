#pragma once
// The remembered answer of the advice on short slide times with animated effects (the
// per-user value "FormEffectsTime"): 6 set the recommended time, 7 leave the times. Once the
// user ticked "do not show again", the advice answers this without asking.

// 6 or 7 when one is remembered, else 0 (the advice is to be asked).
int RememberedEffectsTimeAnswer();
