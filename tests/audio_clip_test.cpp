#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using sw::DecodeWav;
using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

Bytes FmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes b;
  PutTag(b, "fmt ");
  PutU32(b, 16);
  PutU16(b, format);
  PutU16(b, channels);
  PutU32(b, rate);
  PutU32(b, rate * channels * bits / 8);
  PutU16(b, uint16_t(channels * bits / 8));
  PutU16(b, bits);
  return b;
}

Bytes DataChunk(const std::vector<int16_t>& samples) {
  Bytes b;
  PutTag(b, "data");
  PutU32(b, uint32_t(samples.size() * 2));
  for (int16_t s : samples) PutU16(b, uint16_t(s));
  return b;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  PutTag(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutTag(b, "RIFF");
  PutU32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes GoodMono() { return Riff({FmtChunk(1, 1, 44100, 16), DataChunk({1, -2, 32767, -32768})}); }

// Overwrites the little-endian u32 at `offset`.
Bytes Patched(Bytes b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = uint8_t(v >> (8 * i));
  return b;
}

Bytes Truncated(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

struct BadCase {
  const char* name;
  Bytes bytes;
  const char* errorContains;
};

TEST(DecodeWav, RejectsBrokenFilesWithAClearError) {
  const Bytes good = GoodMono();
  const size_t fmtSizeAt = 16, dataSizeAt = 12 + 24 + 4;
  Bytes hugeList;
  PutTag(hugeList, "LIST");
  PutU32(hugeList, 0xFFFFFFF0u);
  const Bytes unknownHuge = Riff({FmtChunk(1, 1, 44100, 16), hugeList});
  Bytes shortFmt = Riff({Patched(FmtChunk(1, 1, 44100, 16), 4, 8)});
  const std::vector<BadCase> cases = {
      {"empty", {}, "not a RIFF/WAVE"},
      {"too short for a header", Bytes{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE"},
      {"wrong RIFF magic", Patched(good, 0, 0x46464952u + 1), "not a RIFF/WAVE"},
      {"not WAVE", Patched(good, 8, 0x45564157u + 1), "not a RIFF/WAVE"},
      {"only the header", Truncated(good, 12), "missing fmt"},
      {"torn chunk header", Truncated(good, 16), "truncated chunk header"},
      {"fmt size past the end", Patched(good, fmtSizeAt, 1000), "truncated chunk"},
      {"fmt size huge", Patched(good, fmtSizeAt, 0xFFFFFFFFu), "truncated chunk"},
      {"fmt chunk too short", shortFmt, "fmt chunk too short"},
      {"data size past the end", Patched(good, dataSizeAt, 10), "truncated data chunk"},
      {"data size huge", Patched(good, dataSizeAt, 0xFFFFFFFFu), "truncated data chunk"},
      {"data cut off", Truncated(good, good.size() - 1), "truncated data chunk"},
      {"unknown chunk size huge", unknownHuge, "truncated chunk"},
      {"no data chunk", Riff({FmtChunk(1, 1, 44100, 16)}), "missing data"},
      {"no fmt chunk", Riff({DataChunk({1, 2})}), "missing fmt"},
      {"8-bit", Riff({FmtChunk(1, 1, 44100, 8), DataChunk({1, 2})}), "unsupported format: 8-bit"},
      {"24-bit", Riff({FmtChunk(1, 1, 44100, 24), DataChunk({1, 2, 3})}),
       "unsupported format: 24-bit"},
      {"float", Riff({FmtChunk(3, 1, 44100, 32), DataChunk({1, 2})}), "not PCM"},
      {"six channels", Riff({FmtChunk(1, 6, 44100, 16), DataChunk({1, 2})}), "6 channels"},
      {"zero channels", Riff({FmtChunk(1, 0, 44100, 16), DataChunk({1, 2})}), "0 channels"},
      {"zero sample rate", Riff({FmtChunk(1, 1, 0, 16), DataChunk({1, 2})}), "sample rate"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(DecodeWav(c.bytes, &error), nullptr);
    EXPECT_NE(error.find(c.errorContains), std::string::npos) << "error was: " << error;
  }
}

TEST(DecodeWav, EveryPrefixOfAGoodFileIsSafe) {
  // Each cut point lands in a different field; none may read past the buffer (ASan checks that).
  Bytes good = Riff({FmtChunk(1, 2, 22050, 16), DataChunk({1, 2, 3, 4})});
  for (size_t keep = 0; keep < good.size(); ++keep) {
    std::string error;
    Bytes cut(good.begin(), good.begin() + keep);
    EXPECT_EQ(DecodeWav(cut, &error), nullptr) << keep;
    EXPECT_FALSE(error.empty()) << keep;
  }
}

TEST(DecodeWav, RoundTripsMonoAndStereoSkippingUnknownChunks) {
  Bytes list;
  PutTag(list, "LIST");
  PutU32(list, 3);  // odd size: a pad byte follows
  list.insert(list.end(), {'a', 'b', 'c', 0});

  std::string error = "stale";
  auto mono = DecodeWav(
      Riff({list, FmtChunk(1, 1, 44100, 16), list, DataChunk({0, 1, -1, 32767, -32768})}), &error);
  ASSERT_NE(mono, nullptr) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(mono->sampleRate, 44100);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->samples, (std::vector<int16_t>{0, 1, -1, 32767, -32768}));

  // A stereo file at another rate, with a torn final frame that is dropped.
  auto stereo =
      DecodeWav(Riff({FmtChunk(1, 2, 22050, 16), DataChunk({10, -10, 20, -20, 30})}), &error);
  ASSERT_NE(stereo, nullptr) << error;
  EXPECT_EQ(stereo->sampleRate, 22050);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->samples, (std::vector<int16_t>{10, -10, 20, -20}));
  EXPECT_FLOAT_EQ(stereo->Length(), 2.0f / 22050.0f);
}

TEST(DecodeWav, AcceptsExtensibleFormatAndAZeroRiffSize) {
  Bytes fmt;
  PutTag(fmt, "fmt ");
  PutU32(fmt, 40);
  PutU16(fmt, 0xFFFE);
  PutU16(fmt, 1);
  PutU32(fmt, 48000);
  PutU32(fmt, 96000);
  PutU16(fmt, 2);
  PutU16(fmt, 16);
  PutU16(fmt, 22);  // extension size
  PutU16(fmt, 16);  // valid bits
  PutU32(fmt, 4);   // channel mask
  PutU16(fmt, 1);   // PCM sub-format
  fmt.resize(fmt.size() + 14, 0);
  Bytes wav = Riff({fmt, DataChunk({7, 8})});
  std::string error;
  auto clip = DecodeWav(wav, &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->sampleRate, 48000);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{7, 8}));

  // Streaming encoders leave the RIFF size at zero; the file's own length is used instead.
  clip = DecodeWav(Patched(wav, 4, 0), &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->samples.size(), 2u);
}

Bytes ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}
const std::string kSource = SEAWARD_SOURCE_DIR;

// tests/fixtures/tone.ogg: 0.1 s of stereo at 22050 Hz, 440 Hz at 12000 on the left and 660 Hz
// at 6000 on the right, encoded by oggenc -q 4.
TEST(DecodeOgg, GivesBackTheEncodedToneChannelByChannel) {
  std::string error;
  auto clip = sw::DecodeOgg(ReadAll(kSource + "/tests/fixtures/tone.ogg"), &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->sampleRate, 22050);
  ASSERT_EQ(clip->samples.size(), 2u * 2205);  // the length survives encoding exactly
  const double pi = std::acos(-1.0);
  double errL = 0, errR = 0;
  for (int i = 0; i < 2205; ++i) {
    errL += std::abs(clip->samples[2 * i] - 12000 * std::sin(2 * pi * 440 * i / 22050));
    errR += std::abs(clip->samples[2 * i + 1] - 6000 * std::sin(2 * pi * 660 * i / 22050));
  }
  // Lossy, but close: well under a tenth of each channel's amplitude on average, so swapped or
  // mixed channels fail.
  EXPECT_LT(errL / 2205, 600);
  EXPECT_LT(errR / 2205, 300);
}

// tests/fixtures/beyond-full-scale.ogg (found by the decoders' fuzzer): a damaged stream that
// decodes to values far beyond full scale, whose rounding once overflowed a signed int. Its
// samples are clamped instead.
TEST(DecodeOgg, ClampsAStreamThatDecodesBeyondFullScale) {
  std::string error;
  auto clip = sw::DecodeOgg(ReadAll(kSource + "/tests/fixtures/beyond-full-scale.ogg"), &error);
  ASSERT_NE(clip, nullptr) << error;
  const auto [lo, hi] = std::minmax_element(clip->samples.begin(), clip->samples.end());
  EXPECT_TRUE(*lo == -32768 || *hi == 32767);
}

TEST(DecodeOgg, RefusesWhatIsNotAWholeVorbisFile) {
  const Bytes tone = ReadAll(kSource + "/tests/fixtures/tone.ogg");
  ASSERT_GT(tone.size(), 200u);
  Bytes junk = {'O', 'g', 'g', 'S'};
  junk.resize(300, 0x5a);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"a WAV", GoodMono()},
      {"Ogg magic then junk", junk},
      {"the first pages only", Bytes(tone.begin(), tone.begin() + 120)},
      // Cut with whole sound pages in it: the decoder alone would play the first half.
      {"cut in half", Bytes(tone.begin(), tone.begin() + long(tone.size() / 2))},
      {"cut by one byte", Bytes(tone.begin(), tone.end() - 1)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(sw::DecodeOgg(c.bytes, &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Sizes in the comment header that do not fit in it once made the decoder free pointers it never
// set (when the allocation they asked for failed): such a file is refused before it is decoded.
TEST(DecodeOgg, RefusesACommentHeaderWhoseSizesDoNotFit) {
  const Bytes tone = ReadAll(kSource + "/tests/fixtures/tone.ogg");
  const char tag[] = "\x03vorbis";
  const auto header = std::search(tone.begin(), tone.end(), tag, tag + 7);
  ASSERT_NE(header, tone.end());
  const size_t vendorAt = size_t(header - tone.begin()) + 7;
  const uint32_t vendor = tone[vendorAt] | tone[vendorAt + 1] << 8 | tone[vendorAt + 2] << 16 |
                          uint32_t(tone[vendorAt + 3]) << 24;
  const size_t countAt = vendorAt + 4 + vendor;
  auto with = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a vendor text of 4 GB", with(tone, vendorAt, 0xffffffffu)},
      {"two billion comments", with(tone, countAt, 0x7fffffffu)},
      {"a comment of 2 GB", with(with(tone, countAt, 1), countAt + 4, 0x7ffffff0u)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(sw::DecodeOgg(c.bytes, &error), nullptr) << c.what;
    EXPECT_NE(error.find("comment header"), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_NE(sw::DecodeOgg(tone, &error), nullptr) << error;
}

// Setup headers found by the decoders' fuzzer that the decoder cannot be given: codewords of 31
// bits (its codeword masks overflow), 16 submaps (it keeps room for 15), a codebook of millions
// of entries (it allocates them all up front, gigabytes from a few bytes), a lookup table of no
// dimensions (once read for ever here). Each is refused with what is wrong in it.
TEST(DecodeOgg, RefusesASetupHeaderTheDecoderCannotTakeOnTrust) {
  const std::pair<const char*, const char*> cases[] = {
      {"setup-codewords-too-long.ogg", "codebook 6 has codewords that are too long"},
      {"setup-sixteen-submaps.ogg", "mapping 1 has too many submaps"},
      {"setup-huge-codebook.ogg", "codebook 15 is too large"},
      {"setup-empty-lookup-table.ogg", "codebook 5 has an empty lookup table"},
  };
  for (auto [file, why] : cases) {
    std::string error;
    EXPECT_EQ(sw::DecodeOgg(ReadAll(kSource + "/tests/fixtures/" + file), &error), nullptr);
    EXPECT_EQ(error, std::string("damaged Vorbis setup header: ") + why) << file;
  }
}

TEST(DecodeSound, TellsOggFromWavByTheirFirstBytes) {
  std::string error;
  auto ogg = sw::DecodeSound(ReadAll(kSource + "/tests/fixtures/tone.ogg"), &error);
  ASSERT_NE(ogg, nullptr) << error;
  EXPECT_EQ(ogg->sampleRate, 22050);
  auto wav = sw::DecodeSound(GoodMono(), &error);
  ASSERT_NE(wav, nullptr) << error;
  EXPECT_EQ(wav->samples.size(), 4u);
}

// Every sound the game ships decodes, mono or stereo at 44.1 kHz as the mixer expects them.
TEST(DecodeOgg, ReadsEveryShippedSound) {
  int count = 0;
  for (const auto& f : std::filesystem::directory_iterator(kSource + "/assets/Audio")) {
    if (f.path().extension() != ".ogg") continue;
    std::string error;
    auto clip = sw::DecodeOgg(ReadAll(f.path().string()), &error);
    ASSERT_NE(clip, nullptr) << f.path() << ": " << error;
    EXPECT_EQ(clip->sampleRate, 44100) << f.path();
    EXPECT_GT(clip->Length(), 0.03f) << f.path();
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
