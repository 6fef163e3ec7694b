#pragma once
// The real audio engine: the shared mixing engine (MixingAudioEngine.h) played through one
// SDL audio device. Streams are stereo 32-bit float at the Init frequency, so a byte position
// is frames x 8. Syncs fire on SDL's audio thread while the engine's lock is held.

#include "platform/audio/AudioEngine.h"

// The engine, or nullptr when SDL's audio cannot start (no driver): "the library is missing".
std::shared_ptr<TAudioEngine> CreateSdlAudioEngine();
