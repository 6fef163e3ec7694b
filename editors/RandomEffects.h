#pragma once
// Random effect presets: every photo slide of a range draws one complete set of motion and
// photo effects from a presets file (root "EffectsTemplates", one child per preset, each child
// holding an effects object's elements) and keeps it instead of the show's default effects.
// The settings dialog uses "Resources/Effects.data" for the whole show; the wizard any of the
// three shipped files for the slides it made.

#include <QString>

#include <functional>

class TSlideShow;

enum class TRandomEffectsResult {
  Applied,     // every photo slide of the range took a preset
  NoPresets,   // a well-formed file without presets: nothing changed
  BadFile,     // missing, not XML or another root: the message was shown, nothing changed
  Unreadable,  // the file exists but cannot be read: nothing changed, no message
  Failed,      // a preset could not be applied: the slides before it keep theirs
};

// The shipped presets files in the program folder.
QString EffectsPresetsFile();  // "Resources/Effects.data"
QString PanoramPresetsFile();  // "Resources/EffectsPanoram.data"
QString CreativPresetsFile();  // "Resources/EffectsCreativ.data"

// Gives each photo slide from FirstSlide to LastSlide (both included; clamped to the show) a
// preset drawn by Random(n), which answers 0 .. n-1. On BadFile shows MSG_ERR_RANDROM_EFFECTS.
TRandomEffectsResult ApplyRandomEffects(TSlideShow& Show, const QString& PresetsFile, int FirstSlide, int LastSlide,
                                        const std::function<int(int)>& Random);
