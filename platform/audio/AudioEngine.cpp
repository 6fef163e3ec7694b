/*
 * Asks a process-wide factory, built on first use, for the engine and falls back to the SDL
 * engine, ignoring the library name, while that factory is empty.
 */
#include "platform/audio/AudioEngine.h"

#include "platform/audio/SdlAudioEngine.h"

namespace {
TAudioEngineFactory& Factory() {
  static TAudioEngineFactory factory;
  return factory;
}
}  // namespace

std::shared_ptr<TAudioEngine> LoadAudioEngine(const QString& library) {
  const TAudioEngineFactory& f = Factory();
  return f ? f(library) : CreateSdlAudioEngine();
}

TAudioEngineFactory SetAudioEngineFactory(TAudioEngineFactory factory) {
  TAudioEngineFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}
