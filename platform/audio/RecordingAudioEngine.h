#pragma once
// An engine with no device: the mix is pulled block by block by whoever records it (the video
// converter), so streams advance exactly as far as the recording has reached and the end and
// cut-end syncs fire at the recording's time, not the wall clock's.

#include "platform/audio/MixingAudioEngine.h"

class TRecordingAudioEngine final : public TMixingAudioEngine {
 public:
  // The recording's rate, whatever rate the player asks Init for.
  explicit TRecordingAudioEngine(uint32_t SampleRate = 48000) : FSampleRate(SampleRate) {}
  uint32_t SampleRate() const { return FSampleRate; }
  // The next `frames` stereo frames of the mix into out (frames x 2 floats); silence before
  // Init. The frames recorded so far count from Init.
  void Render(float* out, int frames);
  int64_t RenderedFrames() const { return FRendered; }
  bool Opened() const { return FOpened; }

 protected:
  int OpenOutput(int device, uint32_t& freq) override;
  void CloseOutput() override { FOpened = false; }

 private:
  uint32_t FSampleRate;
  bool FOpened = false;
  int64_t FRendered = 0;
};
