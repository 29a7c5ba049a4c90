// WAV files come from our own synthesiser, but a player's install (or a bad download on the web)
// can hand us anything, so every size read from the file is checked against what is really there.
#include "platform/audio/audio_clip.h"

#include <cstring>

namespace sw {
namespace {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, std::string* error) {
  const size_t size = bytes.size();
  const uint8_t* data = bytes.data();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");

  // Some encoders write a RIFF size that disagrees with the file; trust the bytes we have, but
  // never read past either limit.
  size_t end = size;
  const uint32_t riffSize = ReadU32(data + 4);
  if (riffSize >= 4 && size_t(riffSize) + 8 < end) end = size_t(riffSize) + 8;

  bool haveFormat = false;
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* pcm = nullptr;
  size_t pcmBytes = 0;

  size_t pos = 12;
  while (pos < end) {
    if (end - pos < 8) return Fail(error, "truncated chunk header");
    const uint8_t* header = data + pos;
    const uint32_t chunkSize = ReadU32(header + 4);
    const size_t body = pos + 8;
    const bool isData = std::memcmp(header, "data", 4) == 0;
    if (chunkSize > end - body) {
      if (isData) return Fail(error, "truncated data chunk");
      return Fail(
          error, "truncated chunk '" + std::string(reinterpret_cast<const char*>(header), 4) + "'");
    }
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (chunkSize < 16) return Fail(error, "fmt chunk too short");
      const uint8_t* f = data + body;
      uint16_t format = ReadU16(f);
      channels = ReadU16(f + 2);
      rate = ReadU32(f + 4);
      bits = ReadU16(f + 14);
      if (format == kFormatExtensible) {
        // The sub-format GUID starts with the plain format code.
        if (chunkSize < 40) return Fail(error, "fmt chunk too short");
        format = ReadU16(f + 24);
      }
      if (format != kFormatPcm) return Fail(error, "unsupported format: not PCM");
      haveFormat = true;
    } else if (isData) {
      pcm = data + body;
      pcmBytes = chunkSize;
    }
    // Chunks are padded to an even length; a missing final pad byte is harmless.
    pos = body + chunkSize + (chunkSize & 1u);
    if (pcm && haveFormat) break;
  }

  if (!haveFormat) return Fail(error, "missing fmt chunk");
  if (!pcm) return Fail(error, "missing data chunk");
  if (bits != 16) return Fail(error, "unsupported format: " + std::to_string(bits) + "-bit");
  if (channels != 1 && channels != 2)
    return Fail(error, "unsupported format: " + std::to_string(channels) + " channels");
  if (rate < 1000 || rate > 384000)
    return Fail(error, "unsupported sample rate: " + std::to_string(rate));

  const size_t frameBytes = size_t(channels) * 2;
  const size_t frames = pcmBytes / frameBytes;  // a torn last frame is dropped
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = int(rate);
  clip->channels = channels;
  clip->samples.resize(frames * channels);
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = int16_t(ReadU16(pcm + 2 * i));
  if (error) error->clear();
  return clip;
}

}  // namespace sw
