// Ogg Vorbis through stb_vorbis: the game's sounds and music ship compressed, a tenth of their
// PCM size. A damaged or hostile file must not make us allocate without bound, so the decoded
// length is capped, and the channel count and rate are checked as for WAV.
#include <cstdint>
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
#ifdef __clang__
// stb_vorbis sizes a codebook's lookup table as an int made from exp(log(entries) / dimensions):
// a damaged codebook with no dimensions makes that infinity, the cast yields INT_MIN on every
// target we build for, and the decoder then rejects the setup as invalid. The sanitizer's
// float-cast check would stop there first, so it is left to the decoder's own check.
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow"))), \
                             apply_to = function)
#endif
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>
#ifdef __clang__
#pragma clang attribute pop
#endif
#pragma GCC diagnostic pop

namespace sw {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

uint32_t U32Le(const std::vector<uint8_t>& p, size_t at) {
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
         uint32_t(p[at + 3]) << 24;
}

// stb_vorbis allocates the comment header's vendor text and comment list by the sizes written in
// it, and when such an allocation fails it frees pointers it never set. So the header is read
// here first (the second packet, which begins on the second page as the decoder requires) and
// every size in it must fit in the packet.
bool CommentSizesFit(const std::vector<uint8_t>& b) {
  std::vector<uint8_t> packet;
  size_t page = 0;
  bool first = true, done = false;
  while (!done) {
    if (page + 27 > b.size() || std::memcmp(&b[page], "OggS", 4) != 0) return false;
    const size_t segments = b[page + 26];
    size_t body = page + 27 + segments;
    if (body > b.size()) return false;
    for (size_t s = 0; s < segments && !done; ++s) {
      const size_t lace = b[page + 27 + s];
      if (body + lace > b.size()) return false;
      if (!first) {
        packet.insert(packet.end(), b.begin() + long(body), b.begin() + long(body + lace));
        done = lace < 255;
      }
      body += lace;
    }
    page = body;
    first = false;
  }
  if (packet.size() < 7 + 4 || packet[0] != 3 || std::memcmp(&packet[1], "vorbis", 6) != 0)
    return false;
  size_t at = 7;
  auto fits = [&](uint64_t n) { return at + 4 <= packet.size() && n <= packet.size() - at - 4; };
  const uint32_t vendor = U32Le(packet, at);
  if (!fits(vendor)) return false;
  at += 4 + vendor;
  if (at + 4 > packet.size()) return false;
  const uint32_t comments = U32Le(packet, at);
  if (!fits(uint64_t(comments) * 4)) return false;
  at += 4;
  for (uint32_t c = 0; c < comments; ++c) {
    const uint32_t length = at + 4 <= packet.size() ? U32Le(packet, at) : 0xffffffffu;
    if (!fits(length)) return false;
    at += 4 + length;
  }
  return true;
}

// The decoder's own float-to-sample rounding (the float-add trick: 1.5 * 2^8 puts the sample's
// 15 fraction bits at the bottom of the mantissa, 0.5 / 2^15 rounds), then clamped to full scale.
// A damaged stream can decode to values far beyond full scale, where the decoder's signed
// subtraction overflows, so it is done here with unsigned arithmetic: the same bits for every
// sample it could represent.
int16_t ToSample(float f) {
  const float biased = f + (1.5f * (1 << (23 - 15)) + 0.5f / (1 << 15));
  uint32_t bits;
  std::memcpy(&bits, &biased, sizeof bits);
  const int32_t v = int32_t(bits - ((uint32_t(150 - 15) << 23) + (1u << 22)));
  return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
    return Fail(error, "not an Ogg file");
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) return Fail(error, "file too big");
  if (!CommentSizesFit(bytes)) return Fail(error, "damaged Vorbis comment header");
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
  float chunk[4096];
  for (;;) {
    const int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk,
                                                                int(sizeof chunk / sizeof *chunk));
    if (frames <= 0) break;
    if (clip->samples.size() / info.channels + size_t(frames) > maxFrames)
      return done(nullptr, "longer than " + std::to_string(kMaxClipSeconds) + " s");
    for (size_t i = 0; i < size_t(frames) * info.channels; ++i)
      clip->samples.push_back(ToSample(chunk[i]));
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
