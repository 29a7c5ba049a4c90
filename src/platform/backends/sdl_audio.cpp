#include "platform/backends/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace sw {
namespace {

constexpr int kChannels = 2;
constexpr int kDeviceRate = 44100;
constexpr int kDeviceFrames = 1024;

// Below the knee the mix passes untouched; above it peaks bend smoothly towards full scale, so a
// pile-up of birds and an explosion saturates softly instead of wrapping or cracking.
constexpr float kKnee = 0.8f;

float SoftClip(float x) {
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  const float room = 1.0f - kKnee;
  const float bent = kKnee + room * std::tanh((a - kKnee) / room);
  return x < 0 ? -bent : bent;
}

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Adds one voice into `acc`; returns false once a one-shot has played to its end.
bool MixOne(MixVoice& v, int outRate, float* acc, int frames) {
  const AudioClip& c = *v.clip;
  const int ch = c.channels == 2 ? 2 : 1;
  const size_t n = c.samples.size() / size_t(ch);
  if (n == 0 || c.sampleRate <= 0) return false;
  const double len = double(n);
  const double step = double(c.sampleRate) / double(outRate);
  const float scale = v.volume / 32768.0f;
  const int16_t* s = c.samples.data();
  double pos = v.position;
  for (int f = 0; f < frames; ++f) {
    if (pos >= len) {
      if (!v.loop) break;
      pos = std::fmod(pos, len);
    }
    const size_t i = size_t(pos);
    const float frac = float(pos - double(i));
    // Across the loop point interpolate towards the first frame so the wrap stays seamless.
    size_t j = i + 1;
    if (j >= n) j = v.loop ? 0 : i;
    const float l = float(s[i * ch]) + (float(s[j * ch]) - float(s[i * ch])) * frac;
    float r = l;
    if (ch == 2) r = float(s[i * 2 + 1]) + (float(s[j * 2 + 1]) - float(s[i * 2 + 1])) * frac;
    acc[2 * f] += l * scale;
    acc[2 * f + 1] += r * scale;
    pos += step;
  }
  v.position = pos;
  return v.loop || pos < len;
}

// On a machine without a sound card ALSA's library prints its own lines to stderr ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'" and seven more) while SDL tries it, before
// we say in one line that the game plays silent. Its error handler goes quiet for the process:
// libasound comes with SDL, so it is looked up where it is, and where there is none (another
// audio backend, the browser) nothing is done.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void IgnoreAlsaLine(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  static const bool done = [] {
    // Kept open for good: SDL's own load of the library gets this same copy with its handler.
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib) return false;
    using SetHandler = int (*)(decltype(&IgnoreAlsaLine));
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(&IgnoreAlsaLine);
    return true;
  }();
  (void)done;
#endif
}

}  // namespace

void MixVoices(std::vector<MixVoice>& voices, MixListener& listener, int outRate, float* out,
               int frames) {
  if (frames <= 0) return;
  std::fill(out, out + size_t(frames) * kChannels, 0.0f);
  if (outRate <= 0) return;
  voices.erase(
      std::remove_if(voices.begin(), voices.end(),
                     [&](MixVoice& v) { return !v.clip || !MixOne(v, outRate, out, frames); }),
      voices.end());
  const float ramp = 1.0f / (kListenerRampSeconds * float(outRate));
  const float target = Clamp01(listener.target);
  float gain = Clamp01(listener.gain);
  for (int f = 0; f < frames; ++f) {
    if (gain < target)
      gain = std::min(target, gain + ramp);
    else if (gain > target)
      gain = std::max(target, gain - ramp);
    out[2 * f] = SoftClip(out[2 * f] * gain);
    out[2 * f + 1] = SoftClip(out[2 * f + 1] * gain);
  }
  listener.gain = gain;
}

std::unique_ptr<AudioOut> SdlAudio::Open(std::string* report) {
  auto silent = [&](const std::string& why) -> std::unique_ptr<AudioOut> {
    if (report) *report = "No sound: the game runs silent (" + why + ")";
    return std::make_unique<SilentAudio>();
  };
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return silent(std::string("SDL audio failed to start: ") + SDL_GetError());

  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kDeviceRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = audio.get();
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the hardware wants, and our mixer always sees
  // 44.1 kHz float stereo.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio->device_ == 0) {
    std::string why = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent(why);
  }
  audio->rate_ = have.freq;
  SDL_PauseAudioDevice(audio->device_, 0);
  if (report) report->clear();
  return audio;
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  const int frames = len / int(sizeof(float) * kChannels);
  std::lock_guard<std::mutex> lock(audio->mutex_);
  MixVoices(audio->voices_, audio->listener_, audio->rate_, reinterpret_cast<float*>(stream),
            frames);
}

void SdlAudio::Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
                    float volume) {
  if (!clip) {
    Stop(sourceId);
    return;
  }
  MixVoice voice{sourceId, std::move(clip), loop, Clamp01(volume), 0.0};
  std::shared_ptr<const AudioClip> replaced;  // released outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  for (MixVoice& v : voices_) {
    if (v.sourceId == sourceId) {
      replaced = std::move(v.clip);
      v = std::move(voice);
      return;
    }
  }
  voices_.push_back(std::move(voice));
}

void SdlAudio::Stop(uint64_t sourceId) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const MixVoice& v) { return v.sourceId == sourceId; }),
                voices_.end());
}

void SdlAudio::SetListenerVolume(float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_.target = Clamp01(volume);
}

void SdlAudio::SetPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

}  // namespace sw
