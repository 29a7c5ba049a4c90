/*
 * Checks the mixing arithmetic on its own and then the SDL output that plays sound. The mixer
 * tests build short clips by hand, call MixVoices and compare the interleaved stereo floats it
 * writes. MixVoices keeps its state in the caller's voice list and listener: it advances and
 * removes voices and moves the gain, so consecutive calls continue one another. The device tests
 * use SDL's dummy driver, so they judge the type of the object returned, the report text and
 * whether commands are accepted, not the sound.
 */
#include "platform/backends/sdl_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sw::AudioClip;
using sw::MixListener;
using sw::MixVoice;
using sw::MixVoices;

// For two channels the samples are interleaved, left first. The default rate equals the output
// rate used below, so one clip frame gives one output frame.
std::shared_ptr<const AudioClip> Clip(std::vector<int16_t> samples, int channels = 1,
                                      int rate = 44100) {
  auto c = std::make_shared<AudioClip>();
  c->channels = channels;
  c->sampleRate = rate;
  c->samples = std::move(samples);
  return c;
}

MixVoice Voice(uint64_t id, std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
  MixVoice v;
  v.sourceId = id;
  v.clip = std::move(clip);
  v.loop = loop;
  v.volume = volume;
  return v;
}

constexpr float k = 1.0f / 32768.0f;  // one sample step as a float

struct MixCase {
  const char* name;
  std::vector<MixVoice> voices;
  // Used as both the current gain and the target, so no glide disturbs the expected values.
  float listener;
  int frames;
  std::vector<float> left;   // expected left channel
  std::vector<float> right;  // expected right channel (empty: same as left)
  size_t voicesLeft;
};

// At 22050 Hz the clip advances half a frame per output frame: 0, 500, 1000, 1500, 2000, then the
// last sample is held at position 2.5, and at 3 the voice ends. At 88200 Hz it advances by two: 0,
// 2, 4, then 6 wraps to 0. A one-shot whose last frame is used up exactly at the buffer's end is
// removed in that same call.
TEST(MixVoices, MixesVoicesFrameByFrame) {
  const auto ramp = Clip({1000, 2000, 3000, 4000});
  const auto stereo = Clip({100, -100, 200, -200}, 2);
  const std::vector<MixCase> cases = {
      {"one voice at full volume",
       {Voice(1, ramp, false, 1)},
       1,
       3,
       {1000 * k, 2000 * k, 3000 * k},
       {},
       1},
      {"voice volume scales", {Voice(1, ramp, false, 0.5f)}, 1, 2, {500 * k, 1000 * k}, {}, 1},
      {"two voices add up",
       {Voice(1, ramp, false, 1), Voice(2, Clip({-500, 500, -500, 500}), false, 1)},
       1,
       4,
       {500 * k, 2500 * k, 2500 * k, 4500 * k},
       {},
       0},
      {"stereo keeps its channels",
       {Voice(1, stereo, false, 1)},
       1,
       2,
       {100 * k, 200 * k},
       {-100 * k, -200 * k},
       0},
      {"listener off is silent", {Voice(1, ramp, true, 1)}, 0, 4, {0, 0, 0, 0}, {}, 1},
      {"a one-shot ends and frees its voice",
       {Voice(1, ramp, false, 1)},
       1,
       6,
       {1000 * k, 2000 * k, 3000 * k, 4000 * k, 0, 0},
       {},
       0},
      {"a loop wraps",
       {Voice(1, Clip({10, 20, 30}), true, 1)},
       1,
       7,
       {10 * k, 20 * k, 30 * k, 10 * k, 20 * k, 30 * k, 10 * k},
       {},
       1},
      {"a half-rate clip is interpolated",
       {Voice(1, Clip({0, 1000, 2000}, 1, 22050), false, 1)},
       1,
       7,
       {0, 500 * k, 1000 * k, 1500 * k, 2000 * k, 2000 * k, 0},
       {},
       0},
      {"a double-rate clip skips frames",
       {Voice(1, Clip({0, 1, 2, 3, 4, 5}, 1, 88200), true, 1)},
       1,
       5,
       {0, 2 * k, 4 * k, 0, 2 * k},
       {},
       1},
      {"an empty clip is dropped", {Voice(1, Clip({}), true, 1)}, 1, 2, {0, 0}, {}, 0},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because MixVoices changes the list and the cases are const.
    std::vector<MixVoice> voices = c.voices;
    MixListener listener{c.listener, c.listener};
    std::vector<float> out(size_t(c.frames) * 2, 99.0f);  // must be overwritten
    MixVoices(voices, listener, 44100, out.data(), c.frames);
    const std::vector<float>& right = c.right.empty() ? c.left : c.right;
    for (int f = 0; f < c.frames; ++f) {
      // The tolerance is well below k, about 3e-5, so an error of one sample step fails.
      EXPECT_NEAR(out[2 * f], c.left[f], 1e-6f) << "frame " << f;
      EXPECT_NEAR(out[2 * f + 1], right[f], 1e-6f) << "frame " << f;
    }
    EXPECT_EQ(voices.size(), c.voicesLeft);
  }
}

// Two frames per buffer do not divide evenly into a loop of three, so the wrap falls inside some
// buffers and between others.
TEST(MixVoices, LoopCarriesItsPositionAcrossBuffers) {
  std::vector<MixVoice> voices = {Voice(1, Clip({10, 20, 30}), true, 1)};
  MixListener listener;
  std::vector<float> first, out(4);
  for (int i = 0; i < 5; ++i) {
    MixVoices(voices, listener, 44100, out.data(), 2);
    // Even indices are the left channel. k is a power of two, so dividing by it adds no rounding
    // and the exact comparison below holds.
    first.push_back(out[0] / k);
    first.push_back(out[2] / k);
  }
  EXPECT_EQ(first, (std::vector<float>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10}));
}

TEST(MixVoices, ListenerVolumeGlidesInsteadOfJumping) {
  // A constant signal, so any change in the output comes from the gain alone.
  const auto loud = Clip(std::vector<int16_t>(4410, 16000));
  std::vector<MixVoice> voices = {Voice(1, loud, true, 1)};
  MixListener listener{1, 0};
  const int frames = 2048;  // longer than the ramp
  std::vector<float> out(frames * 2);
  MixVoices(voices, listener, 44100, out.data(), frames);
  const int rampFrames = int(sw::kListenerRampSeconds * 44100);
  float previous = out[0];
  EXPECT_GT(previous, 0.4f);  // starts near the voice's level, not at zero
  for (int f = 1; f < frames; ++f) {
    EXPECT_LE(out[2 * f], previous) << f;
    EXPECT_LT(previous - out[2 * f], 0.01f) << "jump at frame " << f;
    previous = out[2 * f];
  }
  // Two frames past the computed ramp length leave room for rounding; by then the output must be
  // exactly zero.
  EXPECT_EQ(out[2 * (rampFrames + 2)], 0.0f);
  EXPECT_EQ(listener.gain, 0.0f);

  // And back up again.
  listener.target = 1;
  // Continues with the same listener, whose gain is now 0, so the first frame has to be almost
  // silent.
  MixVoices(voices, listener, 44100, out.data(), frames);
  EXPECT_LT(out[0], 0.01f);
  EXPECT_NEAR(out[2 * (frames - 1)], 16000 * k, 1e-6f);
}

TEST(MixVoices, LoudPileUpsStayInsideFullScale) {
  std::vector<MixVoice> voices;
  // Eight voices in step add up to about eight times full scale, so the mixer has to limit the
  // sum.
  for (uint64_t id = 0; id < 8; ++id) voices.push_back(Voice(id, Clip({32767, -32768}), true, 1));
  MixListener listener;
  std::vector<float> out(16);
  MixVoices(voices, listener, 44100, out.data(), 8);
  for (float s : out) {
    EXPECT_LE(std::fabs(s), 1.0f);
    EXPECT_GT(std::fabs(s), 0.95f);  // still loud, just not wrapped
  }
}

class SdlAudioTest : public ::testing::Test {
 protected:
  // Set before each test calls Open, because SDL reads the variable when its audio subsystem
  // starts. No sound card is needed.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioTest, OpensWithTheDummyDriverAndTakesCommands) {
  // Starts non-empty to prove that a successful Open clears it.
  std::string report = "stale";
  auto audio = sw::SdlAudio::Open(&report);
  ASSERT_NE(audio, nullptr);
  // A non-null result is not enough, since the silent fallback is an object too; the type tells
  // them apart.
  ASSERT_NE(dynamic_cast<sw::SdlAudio*>(audio.get()), nullptr) << report;
  EXPECT_TRUE(report.empty());

  const auto tone = Clip(std::vector<int16_t>(2205, 1000));
  audio->Play(1, tone, true, 1);
  audio->Play(2, tone, false, 0.5f);
  audio->Play(1, Clip({1, 2, 3}, 2, 22050), false, 2.0f);  // replaces; odd sample count
  audio->Play(3, nullptr, true, 1);
  audio->SetListenerVolume(0);
  audio->SetPaused(true);
  audio->SetPaused(false);
  audio->SetListenerVolume(1);
  audio->Stop(2);
  // No voice was ever played under 42, so stopping an unknown id must do no harm.
  audio->Stop(42);
  SDL_Delay(30);  // let the audio thread run a few callbacks while voices are present
  audio.reset();

  // The subsystem is reference-counted; a second device opens after the first is gone.
  audio = sw::SdlAudio::Open(&report);
  EXPECT_NE(dynamic_cast<sw::SdlAudio*>(audio.get()), nullptr) << report;
}

TEST_F(SdlAudioTest, FallsBackToSilenceAndSaysWhy) {
  // Once SDL's audio has started it keeps its driver, and changing the variable would have no
  // effect.
  if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio already started by another test";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string report;
  auto audio = sw::SdlAudio::Open(&report);
  // Restored before the first ASSERT, which could leave the test early with the bad name still
  // set.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<sw::SilentAudio*>(audio.get()), nullptr);
  EXPECT_NE(report.find("silent"), std::string::npos) << report;
  EXPECT_EQ(report.find('\n'), std::string::npos);
  audio->Play(1, Clip({1}), true, 1);  // the silent output accepts the same calls
}

}  // namespace
