#include "platform/backends/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace sw {
namespace {

// The page's AudioContext lives in Module.seawardAudio (the page resumes and suspends it);
// Module.seawardAudioNext is when the queued sound runs out, on the context's clock, and
// Module.seawardAudioBlocks counts the blocks queued.
// clang-format off
EM_JS(int, seaward_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var ctx;
  try {
    ctx = new Context();
  } catch (e) {
    return 0;
  }
  Module['seawardAudio'] = ctx;
  Module['seawardAudioNext'] = 0;
  Module['seawardAudioBlocks'] = 0;
  return ctx.sampleRate | 0;
});
// Seconds of sound queued beyond what plays now; -1 while the context is not running.
EM_JS(double, seaward_audio_ahead, (), {
  var ctx = Module['seawardAudio'];
  if (!ctx || ctx.state !== 'running') return -1;
  return Math.max(0, Module['seawardAudioNext'] - ctx.currentTime);
});
// Queues interleaved stereo `frames` right after the sound queued before, or a moment from now
// if that has run out.
EM_JS(void, seaward_audio_queue, (const float* data, int frames), {
  var ctx = Module['seawardAudio'];
  var buffer = ctx.createBuffer(2, frames, ctx.sampleRate);
  var left = buffer.getChannelData(0);
  var right = buffer.getChannelData(1);
  var at = data >> 2;
  for (var i = 0; i < frames; i++) {
    left[i] = HEAPF32[at + 2 * i];
    right[i] = HEAPF32[at + 2 * i + 1];
  }
  var node = ctx.createBufferSource();
  node.buffer = buffer;
  node.connect(ctx.destination);
  var when = Math.max(Module['seawardAudioNext'], ctx.currentTime + 0.01);
  node.start(when);
  Module['seawardAudioNext'] = when + frames / ctx.sampleRate;
  Module['seawardAudioBlocks']++;
});
// clang-format on

// A slow frame never makes one pump mix more than this many blocks.
constexpr int kMostBlocksAPump = 16;

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

std::unique_ptr<AudioOut> WebAudio::Open(std::string* report) {
  const int rate = seaward_audio_open();
  if (rate <= 0) {
    if (report) *report = "No sound: the game runs silent (this browser has no Web Audio)";
    return std::make_unique<SilentAudio>();
  }
  if (report) report->clear();
  return std::unique_ptr<AudioOut>(new WebAudio(rate));
}

void WebAudio::Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
                    float volume) {
  Stop(sourceId);
  if (clip) voices_.push_back({sourceId, std::move(clip), loop, Clamp01(volume), 0});
}

void WebAudio::Stop(uint64_t sourceId) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const MixVoice& v) { return v.sourceId == sourceId; }),
                voices_.end());
}

void WebAudio::SetListenerVolume(float volume) { listener_.target = Clamp01(volume); }

void WebAudio::SetPaused(bool paused) { paused_ = paused; }

void WebAudio::Pump() {
  if (paused_) return;
  double ahead = seaward_audio_ahead();
  if (ahead < 0) return;
  block_.resize(size_t(kBlockFrames) * 2);
  for (int n = 0; ahead < kAheadSeconds && n < kMostBlocksAPump; ++n) {
    MixVoices(voices_, listener_, rate_, block_.data(), kBlockFrames);
    seaward_audio_queue(block_.data(), kBlockFrames);
    ahead += double(kBlockFrames) / double(rate_);
  }
}

}  // namespace sw
