#include "platform/backends/web_audio.h"

#include <emscripten.h>

#include <cmath>

namespace sw {
namespace {

// The page's AudioContext lives in Module.seawardAudio (the page resumes and suspends it). The
// sounds play into one gain, the listener's volume, and through the same soft limit as the
// desktop's mixer before the speakers. Module.seawardAudioVoices holds what plays by the game's
// source id; Module.seawardAudioStarted counts the sounds started.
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
  var limit = ctx.createWaveShaper();
  var curve = new Float32Array(2049);
  var knee = 0.8;
  for (var i = 0; i < curve.length; i++) {
    var x = (i / (curve.length - 1)) * 4 - 2;  // the curve spans [-2, 2]
    var a = Math.abs(x);
    var bent = a <= knee ? a : knee + (1 - knee) * Math.tanh((a - knee) / (1 - knee));
    curve[i] = x < 0 ? -bent : bent;
  }
  limit.curve = curve;
  var listener = ctx.createGain();
  listener.connect(limit);
  // The shaper's input runs [-1, 1] over its curve: halve the sound into it, so that the curve's
  // [-2, 2] is what the sounds add up to.
  var into = ctx.createGain();
  into.gain.value = 0.5;
  into.connect(listener);
  limit.connect(ctx.destination);
  Module['seawardAudio'] = ctx;
  Module['seawardAudioBus'] = {into: into, listener: listener, paused: false};
  Module['seawardAudioBuffers'] = {};
  Module['seawardAudioVoices'] = {};
  Module['seawardAudioStarted'] = 0;
  return ctx.sampleRate | 0;
});
// A clip's samples (16-bit, interleaved) as an AudioBuffer at the clip's own rate; the browser
// resamples it to the speakers'.
EM_JS(void, seaward_audio_buffer, (int id, const short* samples, int frames, int channels, int rate), {
  var ctx = Module['seawardAudio'];
  var buffer;
  try {
    buffer = ctx.createBuffer(channels, Math.max(frames, 1), rate);
  } catch (e) {
    return;
  }
  var at = samples >> 1;
  for (var c = 0; c < channels; c++) {
    var data = buffer.getChannelData(c);
    for (var i = 0; i < frames; i++) data[i] = HEAP16[at + i * channels + c] / 32768;
  }
  Module['seawardAudioBuffers'][id] = buffer;
});
EM_JS(void, seaward_audio_forget, (int id), { delete Module['seawardAudioBuffers'][id]; });
// Starts (or, paused, readies) the voice `source` on buffer `id` from `offset` seconds in.
EM_JS(void, seaward_audio_play, (double source, int id, int loop, double volume), {
  try {
  var ctx = Module['seawardAudio'];
  var bus = Module['seawardAudioBus'];
  var voices = Module['seawardAudioVoices'];
  var buffer = Module['seawardAudioBuffers'][id];
  if (voices[source]) Module['seawardAudioHush'](source);
  if (!buffer) return;
  var voice = {buffer: buffer, loop: !!loop, volume: volume, offset: 0, node: null, gain: null};
  voices[source] = voice;
  if (!Module['seawardAudioStart']) {
    // Starts a voice's node from its offset; a one-shot that ends lets go of itself.
    Module['seawardAudioStart'] = function(key, v) {
      var node = ctx.createBufferSource();
      node.buffer = v.buffer;
      node.loop = v.loop;
      var gain = ctx.createGain();
      gain.gain.value = v.volume;
      node.connect(gain);
      gain.connect(bus.into);
      var offset = v.loop ? v.offset % v.buffer.duration : v.offset;
      node.start(0, offset);
      v.node = node;
      v.gain = gain;
      v.startedAt = ctx.currentTime - offset;
      node.onended = function() {
        if (Module['seawardAudioVoices'][key] === v && v.node === node && !v.loop)
          delete Module['seawardAudioVoices'][key];
      };
      Module['seawardAudioStarted']++;
    };
    // Stops a voice's node and keeps where it was.
    Module['seawardAudioHalt'] = function(v) {
      if (!v.node) return;
      v.offset = ctx.currentTime - v.startedAt;
      v.node.onended = null;
      try {
        v.node.stop();
      } catch (e) {
      }
      v.node.disconnect();
      v.gain.disconnect();
      v.node = v.gain = null;
    };
    Module['seawardAudioHush'] = function(key) {
      var v = Module['seawardAudioVoices'][key];
      if (!v) return;
      Module['seawardAudioHalt'](v);
      delete Module['seawardAudioVoices'][key];
    };
  }
  if (!bus.paused) Module['seawardAudioStart'](source, voice);
  } catch (e) {
    // A sound the page could not start is left out; the game goes on.
    console.warn('seaward: a sound could not start: ' + e);
  }
});
EM_JS(void, seaward_audio_stop, (double source), {
  if (Module['seawardAudioHush']) Module['seawardAudioHush'](source);
});
// The listener's volume glides to its target (as the desktop's mixer ramps it) instead of
// jumping, which would click.
EM_JS(void, seaward_audio_volume, (double volume), {
  var ctx = Module['seawardAudio'];
  var gain = Module['seawardAudioBus'].listener.gain;
  gain.cancelScheduledValues(ctx.currentTime);
  gain.setTargetAtTime(volume, ctx.currentTime, 0.02 / 3);
});
EM_JS(void, seaward_audio_pause, (int paused), {
  var bus = Module['seawardAudioBus'];
  if (bus.paused === !!paused) return;
  bus.paused = !!paused;
  var voices = Module['seawardAudioVoices'];
  for (var key in voices) {
    var v = voices[key];
    if (paused) {
      Module['seawardAudioHalt'](v);
    } else if (!v.node) {
      if (!v.loop && v.offset >= v.buffer.duration) delete voices[key];
      else Module['seawardAudioStart'](key, v);
    }
  }
});
// clang-format on

float Clamp01(float v) { return std::isnan(v) ? 0.0f : v < 0 ? 0.0f : v > 1 ? 1.0f : v; }

}  // namespace

std::unique_ptr<AudioOut> WebAudio::Open(std::string* report) {
  if (seaward_audio_open() <= 0) {
    if (report) *report = "No sound: the game runs silent (this browser has no Web Audio)";
    return std::make_unique<SilentAudio>();
  }
  if (report) report->clear();
  return std::unique_ptr<AudioOut>(new WebAudio());
}

int WebAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto found = buffers_.find(clip.get());
  if (found != buffers_.end() && !found->second.clip.expired()) return found->second.id;
  if (found != buffers_.end()) seaward_audio_forget(found->second.id);
  const int id = nextBuffer_++;
  const int channels = clip->channels > 0 ? clip->channels : 1;
  const int frames = int(clip->samples.size() / size_t(channels));
  seaward_audio_buffer(id, clip->samples.data(), frames, channels, clip->sampleRate);
  buffers_[clip.get()] = {clip, id};
  return id;
}

void WebAudio::Play(uint64_t sourceId, std::shared_ptr<const AudioClip> clip, bool loop,
                    float volume) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return Stop(sourceId);
  seaward_audio_play(double(sourceId), BufferFor(clip), loop ? 1 : 0, Clamp01(volume));
}

void WebAudio::Stop(uint64_t sourceId) { seaward_audio_stop(double(sourceId)); }

void WebAudio::SetListenerVolume(float volume) { seaward_audio_volume(Clamp01(volume)); }

void WebAudio::SetPaused(bool paused) { seaward_audio_pause(paused ? 1 : 0); }

void WebAudio::Pump() {
  // About once a second is often enough to give back what the game let go.
  if (++pumps_ % 60) return;
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      seaward_audio_forget(it->second.id);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sw
