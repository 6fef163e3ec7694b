#pragma once
// The show as the player shows it, frame by frame: the real slideshow player with its OpenGL
// control, slide loader, transitions and music plan, played once from the first slide in
// preview mode on a manual clock. Frame k shows time k / fps: every timer of the player is run
// from that clock before the frame is taken, and the clock stands still while a picture loads,
// so no frame is dropped or repeated. The sound is the recording engine's mix up to the start
// of the next frame.

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Types.h"
#include "playback/VexSlideShow.h"

class TSlideShow;

class TShowRenderer {
 public:
  static constexpr int kSampleRate = 48000;
  // The random order and random transitions of a recording: the same on every run.
  static constexpr uint32_t kRandomSeed = 20260101u;

  // Show is played, not changed: it is the converter's own copy of the project. Every frame is
  // read back, so on a software OpenGL the scene is drawn on the processor (vrAuto).
  TShowRenderer(TSlideShow& Show, TPoint Size, int Fps, TVexRaster Raster = vrAuto);
  ~TShowRenderer();
  TShowRenderer(const TShowRenderer&) = delete;
  TShowRenderer& operator=(const TShowRenderer&) = delete;

  // Starts the player; false with a message when the show cannot be played at all.
  bool Begin(QString& Error);
  int64_t FrameCount() const { return FFrameCount; }
  int64_t DurationMs() const { return FDurationMs; }
  int64_t NextFrame() const { return FNext; }
  // The next frame (Size, BGRA) and its sound (stereo float at kSampleRate, cut at the show's
  // end); false once every frame was given. The frame is the caller's own, shared with nothing
  // the player draws into again: the converter encodes it on another thread while the next one
  // is drawn.
  bool Render(QImage& Frame, std::vector<float>& Sound);
  // Whether the player's OpenGL context could be made (else it plays the plain way).
  bool OpenGLAvailable() const;
  // Whether the scene's frames are drawn on the processor (known once Begin has run).
  bool RastersOnProcessor() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d;
  int64_t FFrameCount = 0;
  int64_t FDurationMs = 0;
  int64_t FNext = 0;
};
