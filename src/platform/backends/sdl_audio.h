// Sound through an SDL audio device, mixed on SDL's audio thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace sw {

struct MixVoice {
  uint64_t sourceId = 0;
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  float volume = 1;
  double position = 0;  // in frames of the clip, fractional when the clip's rate differs
};

// The listener volume is only ever switched on or off, so it glides to its target instead of
// jumping, which would click.
struct MixListener {
  float gain = 1;
  float target = 1;
};

// How long the listener volume takes to go from silent to full.
constexpr float kListenerRampSeconds = 0.02f;

// Adds every voice into `out` (interleaved stereo floats, `frames` frames at `outRate`), which it
// first clears, then applies the listener volume and keeps peaks inside [-1, 1]. One-shot voices
// that reach their end are removed from `voices`.
void MixVoices(std::vector<MixVoice>& voices, MixListener& listener, int outRate, float* out,
               int frames);

class SdlAudio final : public AudioOut {
 public:
  // Never fails: without a usable device it returns a SilentAudio and explains why in `report`.
  static std::unique_ptr<AudioOut> Open(std::string* report);
  ~SdlAudio() override;

  void Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
            float volume) override;
  void Stop(uint64_t sourceId) override;
  void SetListenerVolume(float volume) override;
  void SetPaused(bool paused) override;

  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

 private:
  SdlAudio() = default;
  static void Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  std::mutex mutex_;  // guards voices_ and listener_ against the audio thread
  std::vector<MixVoice> voices_;
  MixListener listener_;
};

}  // namespace sw
