#pragma once
// One conversion from start to end: the project loaded (only read), the output checked before
// the first frame, the show rendered and encoded frame by frame into a file that replaces the
// target only once complete.

#include <QString>

#include <cstdint>
#include <functional>

#include "export/converter/ConvertOptions.h"

enum TConvertResult { crDone = 0, crError = 1, crCancelled = 2 };

struct TConvertHooks {
  // After every frame: frames done and the total.
  std::function<void(int64_t Done, int64_t Total)> OnProgress;
  // Asked after every frame; true stops the conversion and leaves no output.
  std::function<bool()> Cancelled;
};

// Loads the project into the process's show; empty on success, else the loader's message.
QString LoadConvertProject(const QString& Project);

// Renders the loaded show into Output (the target; it must not be the project). On an error the
// message says what failed; on cancel nothing is left but an older target.
TConvertResult ConvertShow(const TConvertOptions& Options, const QString& Output, const TConvertHooks& Hooks,
                           QString& Error);
