// Sound on a web page through the Web Audio API, played by the browser's own audio thread: every
// clip is handed to the page once as an AudioBuffer, and each sound the game plays is a buffer
// source node started at once (looping for music). Nothing is mixed on the page's main thread, so
// no frame, however slow, can leave the sound without its next block, and a new sound starts
// within a frame of being asked for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/backends/sdl_audio.h"

namespace sw {

class WebAudio final : public AudioOut {
 public:
  // Makes the page's AudioContext (call it from an event the browser counts as a gesture, or
  // it starts suspended). Never fails: without Web Audio it returns a SilentAudio and says why
  // in `report`.
  static std::unique_ptr<AudioOut> Open(std::string* report);

  void Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
            float volume) override;
  void Stop(uint64_t sourceId) override;
  void SetListenerVolume(float volume) override;
  // Paused, every sound stops where it is and takes up from there when unpaused (as the
  // desktop's paused device does); sounds asked for meanwhile start then.
  void SetPaused(bool paused) override;
  // Once a frame: lets the page forget the buffers of clips the game no longer holds.
  void Pump();

 private:
  WebAudio() = default;
  // The page's buffer for `clip`, handed over on its first use.
  int BufferFor(const std::shared_ptr<const AudioClip>& clip);
  struct Held {
    std::weak_ptr<const AudioClip> clip;
    int id;
  };
  std::map<const AudioClip*, Held> buffers_;
  int nextBuffer_ = 1;
  int pumps_ = 0;
};

}  // namespace sw
