#include "platform/audio/SdlAudioEngine.h"

#include "platform/audio/MixingAudioEngine.h"

#include <SDL.h>

namespace {

constexpr uint16_t kDeviceBufferFrames = 1024;

class TSdlAudioEngine final : public TMixingAudioEngine {
 public:
  explicit TSdlAudioEngine(bool Started) : FStarted(Started) {}
  ~TSdlAudioEngine() override {
    Free();
    if (FStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 protected:
  int OpenOutput(int device, uint32_t& freq) override {
    if (!FStarted) return AudioError::Driver;
    const char* name = nullptr;
    if (device > 0) {
      name = SDL_GetAudioDeviceName(device - 1, 0);
      if (!name) return AudioError::Driver;
    }
    SDL_AudioSpec want{};
    want.freq = int(freq);
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &TSdlAudioEngine::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    FDevice = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    return FDevice != 0 ? AudioError::Ok : AudioError::Driver;
  }
  void StartOutput() override { SDL_PauseAudioDevice(FDevice, 0); }
  void CloseOutput() override {
    // Closing waits for the audio thread, so no callback runs after this.
    SDL_CloseAudioDevice(FDevice);
    FDevice = 0;
  }

 private:
  static void Callback(void* user, Uint8* out, int len) {
    static_cast<TSdlAudioEngine*>(user)->Mix(reinterpret_cast<float*>(out), len / kBytesPerFrame);
  }

  const bool FStarted;  // SDL's audio started: there is a driver to open a device with
  SDL_AudioDeviceID FDevice = 0;
};

}  // namespace

std::shared_ptr<TAudioEngine> CreateSdlAudioEngine() {
  // The program handles its own signals; SDL must not turn Ctrl+C into an event nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without a driver the engine still decodes: files are opened, measured and mixed into a
  // video without any output; only playing needs one.
  return std::make_shared<TSdlAudioEngine>(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0);
}
