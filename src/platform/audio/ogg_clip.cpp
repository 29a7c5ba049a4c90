// Ogg Vorbis through stb_vorbis: the game's sounds and music ship compressed, a tenth of their
// PCM size. A damaged or hostile file must not make us allocate without bound, so the decoded
// length is capped, and the channel count and rate are checked as for WAV.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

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

// The three header packets (identification, comment, setup), put together from the pages'
// lacing. False if the file ends first.
bool HeaderPackets(const std::vector<uint8_t>& b, std::vector<uint8_t> (&packets)[3]) {
  size_t page = 0, packet = 0;
  while (packet < 3) {
    if (page + 27 > b.size() || std::memcmp(&b[page], "OggS", 4) != 0) return false;
    const size_t segments = b[page + 26];
    size_t body = page + 27 + segments;
    if (body > b.size()) return false;
    for (size_t s = 0; s < segments && packet < 3; ++s) {
      const size_t lace = b[page + 27 + s];
      if (body + lace > b.size()) return false;
      packets[packet].insert(packets[packet].end(), b.begin() + long(body),
                             b.begin() + long(body + lace));
      if (lace < 255) ++packet;
      body += lace;
    }
    page = body;
  }
  return true;
}

// stb_vorbis allocates the comment header's vendor text and comment list by the sizes written in
// it, and when such an allocation fails it frees pointers it never set: every size in it must
// fit in the packet.
bool CommentSizesFit(const std::vector<uint8_t>& packet) {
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

// A packet read bit by bit, least significant first; reading past its end fails the packet.
class Bits {
 public:
  explicit Bits(const std::vector<uint8_t>& p) : p_(p) {}
  bool ok() const { return ok_; }
  uint64_t left() const { return ok_ ? p_.size() * 8 - at_ : 0; }
  uint32_t Get(int n) {
    uint32_t v = 0;
    if (uint64_t(n) > left()) return ok_ = false, 0;
    for (int i = 0; i < n; ++i, ++at_) v |= uint32_t(p_[at_ >> 3] >> (at_ & 7) & 1) << i;
    return v;
  }
  void Skip(uint64_t n) {
    if (n > left())
      ok_ = false;
    else
      at_ += n;
  }

 private:
  const std::vector<uint8_t>& p_;
  uint64_t at_ = 0;
  bool ok_ = true;
};

int ILog(uint32_t x) {
  int n = 0;
  for (; x; x >>= 1) ++n;
  return n;
}

// The greatest r with r^dimensions <= entries (a lookup table of the first kind has that many
// values per dimension).
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
  auto fits = [&](uint64_t r) {
    uint64_t p = 1;
    for (uint32_t d = 0; d < dimensions; ++d)
      if ((p *= r) > entries) return false;
    return true;
  };
  uint64_t r = 0;
  while (fits(r + 1)) ++r;
  return r;
}

// Limits on what a setup header may ask of the decoder. Vorbis allows codebooks of 16 million
// entries, codewords of 32 bits and 16 submaps; stb_vorbis allocates each codebook's tables by
// its size up front (a few bytes of header could ask for gigabytes), builds codeword masks with
// a signed shift that overflows from 31 bits, and keeps room for 15 submaps. Real encoders stay
// far inside all of them (ours: a few thousand entries, codewords under 20 bits).
constexpr uint64_t kMaxCodebookValues = 1 << 20;  // entries x dimensions, each codebook
constexpr uint64_t kMaxEntries = 1 << 21;         // all codebooks together
constexpr uint32_t kMaxCodewordBits = 30;
constexpr uint32_t kMaxSubmaps = 15;

// Reads the whole setup header as the decoder will, and says what in it the decoder must not
// be given ("" if nothing).
std::string SetupProblem(const std::vector<uint8_t>& packet, int channels) {
  if (packet.size() < 7 || packet[0] != 5 || std::memcmp(&packet[1], "vorbis", 6) != 0)
    return "not a setup header";
  Bits r(packet);
  r.Skip(7 * 8);
  const uint32_t codebooks = r.Get(8) + 1;
  uint64_t allEntries = 0;
  for (uint32_t c = 0; c < codebooks && r.ok(); ++c) {
    auto book = [c] { return "codebook " + std::to_string(c); };  // named only when refused
    if (r.Get(24) != 0x564342) return book() + " lacks its sync pattern";
    const uint32_t dimensions = r.Get(16), entries = r.Get(24);
    if (dimensions == 0 && entries != 0) return book() + " has no dimensions";
    if (uint64_t(dimensions) * entries > kMaxCodebookValues ||
        (allEntries += entries) > kMaxEntries)
      return book() + " is too large";
    if (r.Get(1)) {  // lengths in order, a run of each length
      uint32_t length = r.Get(5) + 1;
      for (uint32_t e = 0; e < entries && r.ok(); ++length) {
        const uint32_t n = r.Get(ILog(entries - e));
        if (length > kMaxCodewordBits || n > entries - e)
          return book() + " has bad codeword lengths";
        e += n;
      }
    } else {
      const bool sparse = r.Get(1);
      for (uint32_t e = 0; e < entries && r.ok(); ++e)
        if ((!sparse || r.Get(1)) && r.Get(5) + 1 > kMaxCodewordBits)
          return book() + " has codewords that are too long";
    }
    const uint32_t lookup = r.Get(4);
    if (lookup > 2) return book() + " has an unknown lookup type";
    if (lookup) {
      r.Skip(64);
      const uint32_t valueBits = r.Get(4) + 1;
      r.Skip(1);
      // (No dimensions would make every r fit; the decoder refuses an empty table too.)
      const uint64_t values = lookup == 2       ? uint64_t(entries) * dimensions
                              : dimensions == 0 ? 0
                                                : Lookup1Values(entries, dimensions);
      if (values == 0) return book() + " has an empty lookup table";
      r.Skip(values * valueBits);
    }
  }
  const uint32_t times = r.Get(6) + 1;
  for (uint32_t t = 0; t < times; ++t)
    if (r.Get(16) != 0) return "unknown time transform";
  const uint32_t floors = r.Get(6) + 1;
  for (uint32_t f = 0; f < floors && r.ok(); ++f) {
    if (r.Get(16) != 1) return "floor " + std::to_string(f) + " is of a type we do not decode";
    const uint32_t partitions = r.Get(5);
    uint32_t classOf[32] = {}, classes = 0, dimensions[16] = {};
    for (uint32_t p = 0; p < partitions; ++p)
      classes = std::max(classes, (classOf[p] = r.Get(4)) + 1);
    for (uint32_t k = 0; k < classes; ++k) {
      dimensions[k] = r.Get(3) + 1;
      const uint32_t subclasses = r.Get(2);
      if (subclasses) r.Skip(8);
      r.Skip(8ull << subclasses);
    }
    r.Skip(2);
    const uint32_t rangeBits = r.Get(4);
    for (uint32_t p = 0; p < partitions; ++p) r.Skip(uint64_t(dimensions[classOf[p]]) * rangeBits);
  }
  const uint32_t residues = r.Get(6) + 1;
  for (uint32_t i = 0; i < residues && r.ok(); ++i) {
    if (r.Get(16) > 2) return "residue " + std::to_string(i) + " is of an unknown type";
    r.Skip(24 + 24 + 24);
    const uint32_t classifications = r.Get(6) + 1;
    r.Skip(8);
    uint32_t books = 0;
    for (uint32_t k = 0; k < classifications; ++k) {
      uint32_t cascade = r.Get(3);
      if (r.Get(1)) cascade |= r.Get(5) << 3;
      for (; cascade; cascade &= cascade - 1) ++books;
    }
    r.Skip(8ull * books);
  }
  const uint32_t mappings = r.Get(6) + 1;
  const int channelBits = ILog(uint32_t(channels - 1));
  for (uint32_t m = 0; m < mappings && r.ok(); ++m) {
    auto mapping = [m] { return "mapping " + std::to_string(m); };
    if (r.Get(16) != 0) return mapping() + " is of an unknown type";
    const uint32_t submaps = r.Get(1) ? r.Get(4) + 1 : 1;
    if (submaps > kMaxSubmaps) return mapping() + " has too many submaps";
    if (r.Get(1)) r.Skip(uint64_t(r.Get(8) + 1) * 2 * channelBits);
    if (r.Get(2) != 0) return mapping() + " has reserved bits set";
    if (submaps > 1) r.Skip(4ull * channels);
    r.Skip(24ull * submaps);
  }
  const uint32_t modes = r.Get(6) + 1;
  r.Skip(uint64_t(modes) * (1 + 16 + 16 + 8));
  if (!r.Get(1)) return r.ok() ? "has no framing bit" : "is truncated";
  return "";
}

// Everything in the three headers the decoder would take on trust.
// The pages one after another to the end of the file, each whole, the last one marked as the end
// of the stream. stb_vorbis stops quietly where a cut file ends, so a sound cut in half would
// otherwise play its first half as if that were all of it.
std::string PageProblem(const std::vector<uint8_t>& b) {
  size_t page = 0, count = 0;
  bool last = false;
  while (page < b.size()) {
    ++count;
    if (last) return "data after the end of the stream (page " + std::to_string(count) + ")";
    if (page + 27 > b.size() || std::memcmp(&b[page], "OggS", 4) != 0)
      return "truncated or damaged: page " + std::to_string(count) + " is not a whole Ogg page";
    const size_t segments = b[page + 26];
    size_t end = page + 27 + segments;
    if (end > b.size()) return "truncated: page " + std::to_string(count) + " is cut short";
    for (size_t s = 0; s < segments; ++s) end += b[page + 27 + s];
    if (end > b.size()) return "truncated: page " + std::to_string(count) + " is cut short";
    last = (b[page + 5] & 4) != 0;
    page = end;
  }
  if (!last)
    return "truncated: the stream stops after page " + std::to_string(count) +
           " without its last page";
  return "";
}

std::string HeaderProblem(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> packets[3];
  if (!HeaderPackets(bytes, packets)) return "damaged Vorbis headers";
  const std::vector<uint8_t>& id = packets[0];
  if (id.size() < 12 || id[0] != 1 || std::memcmp(&id[1], "vorbis", 6) != 0 || id[11] == 0)
    return "damaged Vorbis identification header";
  if (!CommentSizesFit(packets[1])) return "damaged Vorbis comment header";
  const std::string setup = SetupProblem(packets[2], id[11]);
  if (!setup.empty()) return "damaged Vorbis setup header: " + setup;
  return "";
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
  if (const std::string problem = HeaderProblem(bytes); !problem.empty())
    return Fail(error, problem);
  if (const std::string problem = PageProblem(bytes); !problem.empty()) return Fail(error, problem);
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
  // Whatever was decoded before a fault, the file is damaged: it is not played in part.
  if (stb_vorbis_get_error(v) != VORBIS__no_error)
    return done(nullptr, "damaged Vorbis stream (decoder error " +
                             std::to_string(stb_vorbis_get_error(v)) + ")");
  if (clip->samples.empty()) return done(nullptr, "no sound in the file");
  return done(clip, "");
}

std::shared_ptr<AudioClip> DecodeSound(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    return DecodeOgg(bytes, error);
  return DecodeWav(bytes, error);
}

}  // namespace sw
