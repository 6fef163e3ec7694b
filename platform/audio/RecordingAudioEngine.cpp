/*
 * Replaces the device with blocks pulled by the caller: opening imposes the recording's rate and
 * restarts the frame count.
 */
#include "platform/audio/RecordingAudioEngine.h"

#include <algorithm>

int TRecordingAudioEngine::OpenOutput(int device, uint32_t& freq) {
  freq = FSampleRate;
  // There is only the recording to play to.
  if (device > 1) return AudioError::Driver;
  FOpened = true;
  FRendered = 0;
  return AudioError::Ok;
}

void TRecordingAudioEngine::Render(float* out, int frames) {
  if (frames <= 0) return;
  // While closed, streams do not advance and the silence is not counted.
  if (!FOpened) {
    std::fill(out, out + size_t(frames) * kChannels, 0.0f);
    return;
  }
  Mix(out, frames);
  FRendered += frames;
}
