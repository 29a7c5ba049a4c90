// Sound on a web page through the Web Audio API, with no audio thread: the game's voices are
// mixed on the page's main thread a short block at a time and each block is scheduled as an
// AudioBuffer right after the one before, keeping a little sound queued ahead of what plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/backends/sdl_audio.h"

namespace sw {

class WebAudio final : public AudioOut {
 public:
  // Makes the page's AudioContext (call it from an event the browser counts as a gesture, or
  // it starts suspended). Never fails: without Web Audio it returns a SilentAudio and says why
  // in `report`.
  static std::unique_ptr<AudioOut> Open(std::string* report);

  // Frames a block holds, and how much sound is kept queued ahead of what plays: enough to ride
  // out a slow frame, little enough that a sound follows its moment closely.
  static constexpr int kBlockFrames = 512;
  static constexpr double kAheadSeconds = 0.07;

  void Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
            float volume) override;
  void Stop(uint64_t sourceId) override;
  void SetListenerVolume(float volume) override;
  void SetPaused(bool paused) override;
  // Mixes and queues blocks until kAheadSeconds are queued; once a frame. Nothing while paused
  // or while the context is not running (its clock stands still then).
  void Pump();

 private:
  explicit WebAudio(int rate) : rate_(rate) {}
  int rate_;
  bool paused_ = false;
  std::vector<MixVoice> voices_;
  MixListener listener_;
  std::vector<float> block_;
};

}  // namespace sw
