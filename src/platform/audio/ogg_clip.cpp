// Ogg Vorbis through stb_vorbis: the game's sounds and music ship compressed, a tenth of their
// PCM size. A damaged or hostile file must not make us allocate without bound, so the decoded
// length is capped, and the channel count and rate are checked as for WAV.
#include <cstring>
#include <limits>

#include "platform/audio/audio_clip.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wshadow"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace sw {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
    return Fail(error, "not an Ogg file");
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) return Fail(error, "file too big");
  int why = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &why, nullptr);
  if (!v) return Fail(error, "not a Vorbis stream (decoder error " + std::to_string(why) + ")");
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  auto done = [&](std::shared_ptr<AudioClip> clip, const std::string& e) {
    stb_vorbis_close(v);
    if (!clip) return Fail(error, e);
    if (error) error->clear();
    return clip;
  };
  if (info.channels != 1 && info.channels != 2)
    return done(nullptr, "unsupported format: " + std::to_string(info.channels) + " channels");
  if (info.sample_rate < 1000 || info.sample_rate > 384000)
    return done(nullptr, "unsupported sample rate: " + std::to_string(info.sample_rate));

  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = int(info.sample_rate);
  clip->channels = info.channels;
  const size_t maxFrames = size_t(kMaxClipSeconds) * info.sample_rate;
  const unsigned announced = stb_vorbis_stream_length_in_samples(v);
  if (announced > 0 && announced <= maxFrames)
    clip->samples.reserve(size_t(announced) * info.channels);
  short chunk[4096];
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, chunk,
                                                                int(sizeof chunk / sizeof *chunk));
    if (frames <= 0) break;
    if (clip->samples.size() / info.channels + size_t(frames) > maxFrames)
      return done(nullptr, "longer than " + std::to_string(kMaxClipSeconds) + " s");
    clip->samples.insert(clip->samples.end(), chunk, chunk + size_t(frames) * info.channels);
  }
  if (stb_vorbis_get_error(v) != VORBIS__no_error && clip->samples.empty())
    return done(nullptr, "damaged Vorbis stream");
  if (clip->samples.empty()) return done(nullptr, "no sound in the file");
  return done(clip, "");
}

std::shared_ptr<AudioClip> DecodeSound(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    return DecodeOgg(bytes, error);
  return DecodeWav(bytes, error);
}

}  // namespace sw
