// Sound the engine can play: decoded PCM, and the output a backend provides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sw {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  float Length() const {
    return samples.empty() ? 0.0f : float(samples.size() / channels) / float(sampleRate);
  }
};

// Decodes a 16-bit PCM WAV file. Returns null and sets `error` on failure.
std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, std::string* error);

// Decodes an Ogg Vorbis file (mono or stereo, at most kMaxClipSeconds long). Returns null and
// sets `error` on failure.
std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, std::string* error);
constexpr int kMaxClipSeconds = 600;

// Either of the two, told apart by the file's first bytes.
std::shared_ptr<AudioClip> DecodeSound(const std::vector<uint8_t>& bytes, std::string* error);

// Implemented by each backend. Voices are identified by the engine's audio source id; a source
// plays at most one clip at a time. Headless runs use a silent implementation.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
                    float volume) = 0;
  virtual void Stop(uint64_t sourceId) = 0;
  virtual void SetListenerVolume(float volume) = 0;
  virtual void SetPaused(bool /*paused*/) {}
};

class SilentAudio final : public AudioOut {
 public:
  void Play(uint64_t, std::shared_ptr<const AudioClip>, bool, float) override {}
  void Stop(uint64_t) override {}
  void SetListenerVolume(float) override {}
};

}  // namespace sw
