// Seaward's sound effects and music, synthesised from nothing but oscillators, noise and a few
// filters, so every sound is our own and regenerates bit for bit (all randomness is seeded).
// Writes 16-bit mono 44.1 kHz WAV files.   Usage: sfxgen OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buf = std::vector<float>;

size_t Samples(double seconds) { return size_t(std::lround(seconds * kRate)); }
double Seconds(size_t i) { return double(i) / kRate; }
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
double Db(double db) { return std::pow(10.0, db / 20.0); }

class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  double Uniform() { return double(Next() >> 8) * (1.0 / 16777216.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  double Noise() { return Uniform() * 2.0 - 1.0; }

 private:
  uint32_t s_;
};

// Smooths the step of a saw or pulse over one sample so the top harmonics don't fold back.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// One oscillator; each call produces one sample at the given frequency and advances.
class Osc {
 public:
  double Sine(double hz) {
    const double v = std::sin(kTwoPi * phase_);
    Advance(hz);
    return v;
  }
  double Tri(double hz) {
    const double v = 1.0 - 4.0 * std::fabs(phase_ - 0.5);
    Advance(hz);
    return v;
  }
  double Saw(double hz) {
    const double dt = std::min(hz / kRate, 0.5);
    const double v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
    Advance(hz);
    return v;
  }
  double Pulse(double hz, double duty) {
    const double dt = std::min(hz / kRate, 0.5);
    double v = phase_ < duty ? 1.0 : -1.0;
    v += PolyBlep(phase_, dt);
    v -= PolyBlep(std::fmod(phase_ + 1.0 - duty, 1.0), dt);
    Advance(hz);
    return v - (2.0 * duty - 1.0);  // no DC for narrow pulses
  }

 private:
  void Advance(double hz) {
    phase_ += hz / kRate;
    phase_ -= std::floor(phase_);
  }
  double phase_ = 0;
};

class OnePole {
 public:
  explicit OnePole(double hz = 1000) { Set(hz); }
  void Set(double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
  double Low(double x) {
    y_ += a_ * (x - y_);
    return y_;
  }
  double High(double x) { return x - Low(x); }

 private:
  double a_ = 0, y_ = 0;
};

// Trapezoidal state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
 public:
  void Set(double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * kRate);
    const double g = std::tan(kPi * hz / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Run(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1;
    high = x - k_ * v1 - v2;
  }
  double low = 0, band = 0, high = 0;

 private:
  double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Linear rise over `attack`, then exponential fall with time constant `decay`.
double Ad(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double SmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// Renders fn(t) for `seconds` into b starting at `at` seconds, clipped to the buffer.
template <class F>
void Add(Buf& b, double at, double seconds, F&& fn) {
  const size_t start = Samples(at);
  const size_t n = Samples(seconds);
  for (size_t j = 0; j < n && start + j < b.size(); ++j) b[start + j] += float(fn(Seconds(j)));
}

// A feedback echo: the wet signal repeats every `delay` seconds, each time `feedback` softer.
void Echo(Buf& b, double delay, double feedback, double wet) {
  const size_t d = Samples(delay);
  Buf line(b.size(), 0.0f);
  for (size_t i = d; i < b.size(); ++i) line[i] = float(b[i - d] + feedback * line[i - d]);
  for (size_t i = 0; i < b.size(); ++i) b[i] += float(wet * line[i]);
}

// Effects start from silence, end in silence and share one peak level, so the game only needs
// per-event volumes for balance.
void Finish(Buf& b, double peakDb) {
  OnePole dc(15);
  for (float& s : b) s = float(dc.High(s));
  const size_t fadeIn = std::min(b.size(), Samples(0.001));
  const size_t fadeOut = std::min(b.size(), Samples(0.012));
  for (size_t i = 0; i < fadeIn; ++i) b[i] *= float(i) / float(fadeIn);
  for (size_t i = 0; i < fadeOut; ++i)
    b[b.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(kPi * double(i) / double(fadeOut)));
  float peak = 0;
  for (float s : b) peak = std::max(peak, std::fabs(s));
  if (peak > 0) {
    const float gain = float(Db(peakDb)) / peak;
    for (float& s : b) s *= gain;
  }
}

bool WriteWav(const std::string& path, const Buf& b) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    const char c[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    f.write(c, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char c[2] = {char(v), char(v >> 8)};
    f.write(c, 2);
  };
  const uint32_t dataBytes = uint32_t(b.size() * 2);
  f.write("RIFF", 4);
  u32(36 + dataBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(dataBytes);
  for (float s : b) {
    const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
    u16(uint16_t(int16_t(v)));
  }
  return bool(f);
}

// ---------------------------------------------------------------------------------------------
// Effects

// The ladder lets go: a tone that springs up in pitch, still wobbling, over a rising whoosh.
Buf Jump() {
  Buf b(Samples(0.42));
  Rng rng(101);
  Osc tone, edge;
  Svf air;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    const double rise = 1.0 - std::exp(-t / 0.12);
    const double wobble = 1.0 + 0.14 * std::exp(-t / 0.14) * std::sin(kTwoPi * 14.0 * t);
    const double hz = (180.0 + 640.0 * rise) * wobble;
    const double body = 0.72 * tone.Sine(hz) + 0.28 * edge.Tri(hz);
    air.Set(700.0 + 2600.0 * rise, 1.2);
    air.Run(rng.Noise());
    b[i] = float(body * Ad(t, 0.006, 0.13) + 0.5 * air.band * Ad(t, 0.03, 0.09));
  }
  Finish(b, -3);
  return b;
}

// A plunge: a plop and a falling-cutoff noise burst, spray hiss, then bubbles rising in pitch.
Buf Splash() {
  Buf b(Samples(0.9));
  Rng rng(202);
  Svf body;
  OnePole spray(2500);
  Osc plop;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    body.Set(700.0 + 5200.0 * std::exp(-t / 0.12), 0.8);
    body.Run(rng.Noise());
    const double burst = body.low * Ad(t, 0.004, 0.13);
    const double hiss = spray.High(rng.Noise()) * Ad(t, 0.01, 0.22) * 0.35;
    const double thump = plop.Sine(110.0 + 260.0 * std::exp(-t / 0.03)) * Ad(t, 0.002, 0.05);
    b[i] = float(burst + hiss + 0.4 * thump);
  }
  for (int k = 0; k < 18; ++k) {
    const double at = 0.08 + std::pow(rng.Uniform(), 1.3) * 0.7;
    const double f0 = rng.Range(450, 1300);
    const double dur = rng.Range(0.025, 0.06);
    const double amp = rng.Range(0.18, 0.4) * (1.0 - at / 0.95);
    Osc o;
    Add(b, at, dur * 3.0, [&](double t) {
      return amp * o.Sine(f0 * (1.0 + 0.6 * t / dur)) * Ad(t, 0.002, dur * 0.45);
    });
  }
  Finish(b, -3);
  return b;
}

// A struck metal bar: partials at the ratios of a free bar, high ones dying first.
void Chime(Buf& b, double at, double hz, double amp) {
  constexpr std::array<double, 4> kRatio = {1.0, 2.76, 5.40, 8.93};
  constexpr std::array<double, 4> kAmp = {1.0, 0.4, 0.2, 0.1};
  constexpr std::array<double, 4> kDecay = {0.22, 0.10, 0.05, 0.025};
  for (size_t p = 0; p < kRatio.size(); ++p) {
    if (hz * kRatio[p] > 12000.0) break;
    Osc o;
    Add(b, at, Seconds(b.size()), [&](double t) {
      return amp * kAmp[p] * o.Sine(hz * kRatio[p]) * Ad(t, 0.0015, kDecay[p]);
    });
  }
}

Buf Diamond() {
  Buf b(Samples(0.9));
  Chime(b, 0.0, MidiHz(88), 0.8);    // E6
  Chime(b, 0.085, MidiHz(95), 0.9);  // B6
  Echo(b, 0.11, 0.3, 0.35);
  Finish(b, -4);
  return b;
}

// A diver bought: a bright rising arpeggio of chimes, the top note doubled and ringing on.
Buf Purchase() {
  Buf b(Samples(1.4));
  constexpr std::array<int, 5> kNotes = {84, 88, 91, 96, 100};  // C6 E6 G6 C7 E7
  for (size_t n = 0; n < kNotes.size(); ++n)
    Chime(b, 0.07 * double(n), MidiHz(kNotes[n]), n + 1 == kNotes.size() ? 0.9 : 0.6);
  Chime(b, 0.42, MidiHz(103), 0.5);  // G7, a sparkle over the last note
  Echo(b, 0.13, 0.35, 0.4);
  Finish(b, -4);
  return b;
}

// Time slows: a quick rising arpeggio and sweep, sparkles climbing, and underneath a low tone
// that sags while its tremolo drags.
Buf Powerup() {
  const double len = 1.1;
  Buf b(Samples(len));
  Rng rng(404);
  constexpr std::array<int, 15> kScale = {72, 74, 76, 77, 79, 81, 83, 84,
                                          86, 88, 89, 91, 93, 95, 96};
  for (size_t n = 0; n < kScale.size(); ++n) {
    const double hz = MidiHz(kScale[n]);
    Osc pulse, tri;
    OnePole lp(4500);
    Add(b, 0.048 * double(n), 0.08, [&](double t) {
      return lp.Low(0.3 * pulse.Pulse(hz, 0.25) + 0.3 * tri.Tri(hz)) * Ad(t, 0.002, 0.035);
    });
  }
  Osc sweep, sweep2, low;
  double vibPhase = 0, tremPhase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i), u = t / len;
    vibPhase += (9.0 - 6.0 * u) / kRate;
    tremPhase += (4.0 - 2.5 * u) / kRate;
    const double hz = 260.0 * std::pow(2.0, 2.6 * u) * (1.0 + 0.02 * std::sin(kTwoPi * vibPhase));
    const double swell = std::pow(std::sin(kPi * u), 0.7);
    const double rising = (sweep.Sine(hz) + 0.3 * sweep2.Sine(2.0 * hz)) * 0.3 * swell;
    const double trem = 0.6 + 0.4 * std::sin(kTwoPi * tremPhase);
    const double sag = low.Sine(180.0 - 80.0 * u) * 0.25 * swell * trem;
    b[i] += float(rising + sag);
  }
  for (int k = 0; k < 26; ++k) {
    const double at = rng.Range(0.05, 0.95);
    const double hz = 2500.0 + 4000.0 * at / len + rng.Range(0, 1000);
    const double amp = rng.Range(0.12, 0.2);
    Osc o;
    Add(b, at, 0.06, [&](double t) { return amp * o.Sine(hz) * Ad(t, 0.001, 0.015); });
  }
  Echo(b, 0.13, 0.35, 0.4);
  Finish(b, -4);
  return b;
}

// A gull-sized "kraa": a buzzy saw through two formants with a rasping trill.
Buf BirdBig() {
  Buf b(Samples(0.42));
  Rng rng(505);
  Osc saw;
  Svf f1, f2;
  f1.Set(1150, 2.5);
  f2.Set(2500, 3.5);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    double hz = 320.0 + 190.0 * std::exp(-std::pow((t - 0.08) / 0.09, 2.0)) - 40.0 * t;
    hz *= 1.0 + 0.05 * std::sin(kTwoPi * 38.0 * t);
    const double src = saw.Saw(hz) + 0.3 * rng.Noise();
    f1.Run(src);
    f2.Run(src);
    const double rasp = 1.0 + 0.35 * std::sin(kTwoPi * 55.0 * t);
    const double env = std::min(1.0, t / 0.015) * (t < 0.25 ? 1.0 : std::exp(-(t - 0.25) / 0.045));
    b[i] = float((f1.band + 0.6 * f2.band) * rasp * env);
  }
  Finish(b, -4);
  return b;
}

// Two quick tweets, the second a little higher.
Buf BirdSmall() {
  Buf b(Samples(0.26));
  for (int k = 0; k < 2; ++k) {
    const double base = 3200.0 * (k ? 1.15 : 1.0), dur = 0.075;
    Osc o, o2;
    Add(b, 0.12 * k, dur, [&](double t) {
      const double u = t / dur;
      const double hz =
          base * (0.75 + 0.6 * u - 0.15 * u * u) * (1.0 + 0.03 * std::sin(kTwoPi * 120.0 * t));
      return (o.Sine(hz) + 0.15 * o2.Sine(2.0 * hz)) * std::pow(std::sin(kPi * u), 1.5);
    });
  }
  Finish(b, -6);
  return b;
}

// The bomb's fall: a whistle dropping in pitch and growing as it nears, then its fuse fizzing.
Buf Bomb() {
  Buf b(Samples(1.0));
  Rng rng(707);
  Osc whistle;
  Svf breath;
  OnePole fizz(3500), fizzTop(9000), crackleHp(2000);
  double crack = 0;
  const double fall = 0.66;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    double v = 0;
    if (t < fall) {
      const double u = t / fall;
      const double hz =
          (700.0 + 1500.0 * std::pow(1.0 - u, 1.6)) * (1.0 + 0.008 * std::sin(kTwoPi * 6.0 * t));
      const double amp =
          (0.35 + 0.65 * u) * std::min(1.0, t / 0.03) * (t > fall - 0.06 ? (fall - t) / 0.06 : 1.0);
      breath.Set(hz, 8);
      breath.Run(rng.Noise());
      v += amp * (0.8 * whistle.Sine(hz) + 0.5 * breath.band);
    }
    if (t > 0.58) {
      const double env = std::min(1.0, (t - 0.58) / 0.03);
      if (rng.Uniform() < 0.004) crack += rng.Range(0.5, 1.0) * (rng.Uniform() < 0.5 ? -1 : 1);
      crack *= 0.97;
      v += env * (0.25 * fizzTop.Low(fizz.High(rng.Noise())) + 0.5 * crackleHp.High(crack));
    }
    b[i] = float(v);
  }
  Finish(b, -4);
  return b;
}

// A hawk-like "kee-eer" bending down as the bird dives, with wind building behind it.
Buf Diver() {
  const double len = 0.7;
  Buf b(Samples(len));
  Rng rng(808);
  Osc pulse, over;
  OnePole soften(5000);
  Svf wind;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i), u = t / len;
    double hz = t < 0.08 ? 2400.0 + 500.0 * (t / 0.08)
                         : 1600.0 + 1300.0 * std::pow(1.0 - (t - 0.08) / (len - 0.08), 1.3);
    hz *= 1.0 + 0.025 * std::sin(kTwoPi * 13.0 * t);
    const double tone = soften.Low(0.5 * pulse.Pulse(hz, 0.35) + 0.2 * over.Sine(2.0 * hz));
    const double env = std::min(1.0, t / 0.03) * (t < len - 0.2 ? 1.0 : (len - t) / 0.2);
    wind.Set(600.0 + 1500.0 * u, 0.7);
    wind.Run(rng.Noise());
    b[i] = float(tone * env + 0.3 * u * wind.band);
  }
  Finish(b, -4);
  return b;
}

// A soft body blow: a low pitch-dropping thump with a muffled knock on top.
Buf Hit() {
  Buf b(Samples(0.28));
  Rng rng(909);
  Osc o;
  OnePole muffle(700);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    const double body = o.Sine(50.0 + 110.0 * std::exp(-t / 0.03)) * Ad(t, 0.002, 0.07);
    const double knock = muffle.Low(rng.Noise()) * Ad(t, 0.001, 0.018) * 1.5;
    b[i] = float(std::tanh(1.5 * (body + knock)));
  }
  Finish(b, -3);
  return b;
}

Buf Explosion() {
  Buf b(Samples(1.1));
  Rng rng(1001);
  Svf lp;
  Osc boom;
  OnePole crackleHp(2000), rumbleLp(120);
  double crack = 0, brown = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    lp.Set(150.0 + 4800.0 * std::exp(-t / 0.18), 0.7);
    lp.Run(rng.Noise());
    const double burst = 1.2 * lp.low * Ad(t, 0.003, 0.32);
    const double low = 0.9 * boom.Sine(32.0 + 60.0 * std::exp(-t / 0.1)) * Ad(t, 0.004, 0.35);
    if (t < 0.6 && rng.Uniform() < 0.002 * (1.0 - t / 0.6))
      crack += rng.Range(0.5, 1.0) * (rng.Uniform() < 0.5 ? -1 : 1);
    crack *= 0.9;
    brown = 0.995 * brown + 0.05 * rng.Noise();
    const double rumble = 2.0 * rumbleLp.Low(brown) * Ad(t, 0.02, 0.5);
    b[i] = float(std::tanh(1.3 * (burst + low + 0.5 * crackleHp.High(crack) + rumble)));
  }
  Finish(b, -1);
  return b;
}

// One note of a soft square lead with a triangle an octave below, as the jingles use.
void LeadNote(Buf& b, double at, double hz, double gate, double amp, bool vibrato) {
  Osc sq, tri;
  OnePole lp(2500);
  double vib = 0;
  Add(b, at, gate + 0.15, [&](double t) {
    const double depth = vibrato ? 0.012 * SmoothStep((t - 0.2) / 0.2) : 0.0;
    vib += 5.0 / kRate;
    const double f = hz * (1.0 + depth * std::sin(kTwoPi * vib));
    const double tone = lp.Low(0.5 * sq.Pulse(f, 0.5)) + 0.25 * tri.Tri(0.5 * f);
    double env = std::min(1.0, t / 0.004) * (0.7 + 0.3 * std::exp(-t / 0.06));
    if (vibrato) env *= std::exp(-t / 0.7);
    if (t > gate) env *= std::exp(-(t - gate) / 0.03);
    return amp * tone * env;
  });
}

// Losing the last heart: a descending arpeggio that settles, a little wearily, on the tonic.
Buf Death() {
  Buf b(Samples(2.0));
  struct N {
    int note;
    double dur;
  };
  constexpr std::array<N, 7> kNotes = {
      {{79, 0.13}, {76, 0.13}, {72, 0.13}, {69, 0.13}, {65, 0.17}, {62, 0.17}, {60, 0.95}}};
  double at = 0.0;
  for (size_t n = 0; n < kNotes.size(); ++n) {
    const bool last = n + 1 == kNotes.size();
    LeadNote(b, at, MidiHz(kNotes[n].note), kNotes[n].dur * (last ? 1.0 : 0.85), 0.6, last);
    at += kNotes[n].dur;
  }
  Echo(b, 0.16, 0.25, 0.3);
  Finish(b, -4);
  return b;
}

// A new best height: a quick rising fanfare that lands on a held major chord with chimes above.
Buf NewBest() {
  Buf b(Samples(1.6));
  constexpr std::array<int, 4> kRun = {72, 76, 79, 84};  // C5 E5 G5 C6
  double at = 0.0;
  for (int note : kRun) {
    LeadNote(b, at, MidiHz(note), 0.08, 0.5, false);
    at += 0.09;
  }
  for (int note : {79, 84, 88}) LeadNote(b, at, MidiHz(note), 0.55, 0.3, true);
  Chime(b, at, MidiHz(96), 0.35);
  Chime(b, at + 0.12, MidiHz(100), 0.3);
  Echo(b, 0.13, 0.25, 0.3);
  Finish(b, -4);
  return b;
}

Buf Click() {
  Buf b(Samples(0.05));
  Rng rng(1212);
  Svf bp;
  bp.Set(3200, 1.5);
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    bp.Run(rng.Noise());
    const double tick = 2.0 * bp.band * Ad(t, 0.0003, 0.004);
    const double blip = 0.6 * o.Sine(1900.0 - 600.0 * t / 0.05) * Ad(t, 0.0005, 0.008);
    b[i] = float(tick + blip);
  }
  Finish(b, -8);
  return b;
}

Buf Countdown() {
  Buf b(Samples(0.22));
  Osc sq, s;
  OnePole lp(3500);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = Seconds(i);
    const double env = std::min(1.0, t / 0.004) * (t < 0.14 ? 1.0 : std::exp(-(t - 0.14) / 0.02));
    b[i] = float(env * (lp.Low(0.5 * sq.Pulse(880.0, 0.5)) + 0.2 * s.Sine(1760.0)));
  }
  Finish(b, -6);
  return b;
}

// ---------------------------------------------------------------------------------------------
// Music: a little over a minute in C major at about 110 beats a minute, in four sections that
// loop as one piece: A (the tune), B (a calmer answer in A minor, the lead low and soft, only
// the shaker), A again with bells over the tune, and a four-bar break of strums and bass that
// walks back into A. A plucked ukulele strums under a square lead, with a bouncing triangle bass
// and light percussion. Anything that rings past the end of the loop is folded back onto its
// start, and the reverb runs over the loop twice, so the last sample leads straight into the
// first.

constexpr int kStep = 6000;  // samples per sixteenth note
constexpr size_t kBar = 16 * kStep;

template <class F>
void AddLooped(Buf& b, size_t at, double seconds, F&& fn) {
  const size_t n = Samples(seconds);
  for (size_t j = 0; j < n; ++j) b[(at + j) % b.size()] += float(fn(Seconds(j)));
}

struct Chord {
  int root;                  // MIDI note of the bass root
  std::array<int, 4> tones;  // pitch classes above the root; -1 for none
};

struct Note {
  int midi;  // 0 is a rest
  int len;   // sixteenths
};

// How a bar is played besides its chord and tune.
struct Bar {
  Chord chord;
  std::vector<Note> tune;  // empty: no lead
  double lead = 0.18;      // level of the lead
  int octave = 0;          // the tune moved by octaves
  bool bells = false;      // chimes double the tune's long notes
  bool drums = true;       // kick and snare; the shaker always plays
  bool walk = false;       // the bass walks up into the next bar
};

constexpr Chord kC{48, {0, 4, 7, -1}}, kF{41, {0, 4, 7, -1}}, kG{43, {0, 4, 7, -1}},
    kAm{45, {0, 3, 7, -1}}, kDm{50, {0, 3, 7, -1}}, kEm{40, {0, 3, 7, -1}}, kG7{43, {0, 4, 7, 10}};

const std::vector<Bar>& Song() {
  static const std::vector<Bar> song = [] {
    // | C | F | G | C | Am | F | Dm | G7 |
    const std::vector<std::pair<Chord, std::vector<Note>>> a = {
        {kC, {{76, 2}, {79, 2}, {84, 4}, {83, 2}, {81, 2}, {79, 4}}},
        {kF, {{81, 6}, {79, 2}, {77, 2}, {81, 2}, {84, 4}}},
        {kG, {{83, 2}, {81, 2}, {79, 2}, {74, 2}, {79, 4}, {77, 2}, {76, 2}}},
        {kC, {{76, 4}, {72, 4}, {79, 8}}},
        {kAm, {{81, 2}, {84, 2}, {88, 4}, {86, 2}, {84, 2}, {81, 4}}},
        {kF, {{77, 2}, {81, 2}, {84, 4}, {81, 2}, {79, 2}, {77, 4}}},
        {kDm, {{74, 2}, {77, 2}, {81, 2}, {77, 2}, {76, 2}, {77, 2}, {74, 4}}},
        {kG7, {{79, 2}, {81, 2}, {83, 2}, {86, 2}, {83, 2}, {79, 2}, {77, 2}, {74, 2}}},
    };
    // | Am | Em | F | C | Dm | Am | F | G |: long notes, an octave down.
    const std::vector<std::pair<Chord, std::vector<Note>>> b = {
        {kAm, {{76, 6}, {72, 2}, {69, 8}}},         {kEm, {{71, 4}, {74, 4}, {76, 8}}},
        {kF, {{77, 6}, {76, 2}, {74, 4}, {72, 4}}}, {kC, {{76, 12}, {0, 4}}},
        {kDm, {{74, 6}, {77, 2}, {81, 8}}},         {kAm, {{79, 4}, {76, 4}, {72, 8}}},
        {kF, {{72, 4}, {74, 4}, {77, 4}, {81, 4}}}, {kG, {{79, 12}, {0, 4}}},
    };
    std::vector<Bar> out;
    for (const auto& [c, t] : a) out.push_back({c, t});
    for (const auto& [c, t] : b) {
      Bar bar{c, t};
      bar.lead = 0.13;
      bar.octave = -1;
      bar.drums = false;
      out.push_back(bar);
    }
    for (const auto& [c, t] : a) {
      Bar bar{c, t};
      bar.lead = 0.15;
      bar.bells = true;
      out.push_back(bar);
    }
    for (const Chord& c : {kF, kG, kEm, kG7}) out.push_back({c, {}});
    out.back().walk = true;
    out[7].walk = out[15].walk = out[23].walk = true;
    return out;
  }();
  return song;
}

void MusicLead(Buf& b, size_t at, double hz, double gate, double amp) {
  Osc sq, tri;
  OnePole lp(3200);
  double vib = 0;
  AddLooped(b, at, gate + 0.15, [&](double t) {
    vib += 5.5 / kRate;
    const double f = hz * (1.0 + 0.005 * SmoothStep((t - 0.18) / 0.15) * std::sin(kTwoPi * vib));
    const double tone = lp.Low(0.55 * sq.Pulse(f, 0.5)) + 0.35 * tri.Tri(f);
    double env = std::min(1.0, t / 0.006) * (0.65 + 0.35 * std::exp(-t / 0.08));
    if (t > gate) env *= std::exp(-(t - gate) / 0.03);
    return amp * tone * env;
  });
}

// A nylon string: harmonics shaped by where it is picked, the bright ones fading fastest,
// damped when the next strum lands.
void Pluck(Buf& b, size_t at, double hz, double ring, double amp) {
  struct Partial {
    double hz, amp, decay;
  };
  std::vector<Partial> partials;
  for (int h = 1; h <= 10 && hz * h < 12000.0; ++h) {
    const double shape = std::fabs(std::sin(kPi * h * 0.2)) / std::pow(h, 1.1);
    partials.push_back({hz * h, shape, 1.0 / (2.5 + 1.6 * std::pow(h, 1.3))});
  }
  std::vector<Osc> osc(partials.size());
  AddLooped(b, at, ring + 0.1, [&](double t) {
    double v = 0;
    for (size_t p = 0; p < partials.size(); ++p)
      v += partials[p].amp * osc[p].Sine(partials[p].hz) * std::exp(-t / partials[p].decay);
    double env = std::min(1.0, t / 0.002);
    if (t > ring) env *= std::exp(-(t - ring) / 0.025);
    return amp * v * env;
  });
}

void Strums(Buf& b) {
  // The island strum in eighths: down, down-up, up-down-up.
  struct Strum {
    int eighth;
    bool down;
    double vel;
  };
  constexpr std::array<Strum, 6> kPattern = {{{0, true, 1.0},
                                              {2, true, 0.8},
                                              {3, false, 0.55},
                                              {5, false, 0.6},
                                              {6, true, 0.85},
                                              {7, false, 0.55}}};
  const auto& song = Song();
  for (size_t bar = 0; bar < song.size(); ++bar) {
    const Chord& c = song[bar].chord;
    std::vector<int> voicing;
    for (int pc : c.tones) {
      if (pc < 0) continue;
      voicing.push_back(60 + ((c.root + pc - 60) % 12 + 12) % 12);
    }
    std::sort(voicing.begin(), voicing.end());
    if (voicing.size() < 4) voicing.push_back(voicing.front() + 12);
    for (size_t s = 0; s < kPattern.size(); ++s) {
      const int next = s + 1 < kPattern.size() ? kPattern[s + 1].eighth : 8;
      const size_t at = bar * kBar + size_t(kPattern[s].eighth * 2) * kStep;
      const double ring = double((next - kPattern[s].eighth) * 2 * kStep) / kRate;
      const double spread = kPattern[s].down ? 0.010 : 0.007;
      for (size_t k = 0; k < voicing.size(); ++k) {
        const size_t order = kPattern[s].down ? k : voicing.size() - 1 - k;
        const size_t offset = Samples(spread * double(order));
        Pluck(b, at + offset, MidiHz(voicing[k]), ring - spread * double(order),
              0.13 * kPattern[s].vel);
      }
    }
  }
}

void Bass(Buf& b) {
  const auto& song = Song();
  for (size_t bar = 0; bar < song.size(); ++bar) {
    const int r = song[bar].chord.root;
    // Root and fifth bounce; the last bar of a section walks up into the next one.
    std::array<int, 4> line = {r, r + 7, r, r + 7};
    if (song[bar].walk) line = {r, r + 4, r + 7, r + 4};
    for (int beat = 0; beat < 4; ++beat) {
      const double hz = MidiHz(line[beat]);
      const double gate = 3.4 * kStep / double(kRate);
      Osc o;
      AddLooped(b, bar * kBar + size_t(beat * 4) * kStep, gate + 0.1, [&, hz, gate](double t) {
        double env = std::min(1.0, t / 0.004) * (0.7 + 0.3 * std::exp(-t / 0.05));
        if (t > gate) env *= std::exp(-(t - gate) / 0.02);
        return 0.2 * o.Tri(hz) * env;
      });
    }
  }
}

void Percussion(Buf& b) {
  Rng rng(4242);
  const auto& song = Song();
  for (size_t bar = 0; bar < song.size(); ++bar) {
    for (int six = 0; six < 16; six += 2) {
      const size_t at = bar * kBar + size_t(six) * kStep;
      if (song[bar].drums && (six == 0 || six == 8)) {
        Osc o;
        AddLooped(b, at, 0.25, [&](double t) {
          return 0.25 * o.Sine(45.0 + 75.0 * std::exp(-t / 0.03)) * Ad(t, 0.002, 0.08);
        });
      }
      if (song[bar].drums && (six == 4 || six == 12)) {
        Svf bp;
        bp.Set(2000, 1.2);
        Osc o;
        AddLooped(b, at, 0.12, [&](double t) {
          bp.Run(rng.Noise());
          return 0.08 * (bp.band + 0.5 * o.Sine(330.0)) * Ad(t, 0.001, 0.025);
        });
      }
      const double vel = (six % 4 == 2) ? 1.0 : 0.6;  // the shaker leans on the off-beats
      OnePole hp(6000);
      AddLooped(b, at, 0.1,
                [&](double t) { return 0.05 * vel * hp.High(rng.Noise()) * Ad(t, 0.005, 0.025); });
    }
  }
}

// A small Schroeder reverb over a looping signal: parallel damped combs, then two all-passes.
Buf LoopReverb(const Buf& dry) {
  constexpr std::array<size_t, 4> kCombs = {1116, 1188, 1277, 1356};
  constexpr std::array<size_t, 2> kAllpasses = {556, 441};
  std::array<std::vector<float>, 4> comb;
  std::array<float, 4> damp = {};
  std::array<size_t, 4> ci = {};
  std::array<std::vector<float>, 2> ap;
  std::array<size_t, 2> ai = {};
  for (size_t k = 0; k < 4; ++k) comb[k].assign(kCombs[k], 0.0f);
  for (size_t k = 0; k < 2; ++k) ap[k].assign(kAllpasses[k], 0.0f);
  Buf wet(dry.size());
  // The first pass only fills the tails; the second one is what loops.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < dry.size(); ++i) {
      float acc = 0;
      for (size_t k = 0; k < 4; ++k) {
        const float out = comb[k][ci[k]];
        damp[k] = out * 0.6f + damp[k] * 0.4f;
        comb[k][ci[k]] = dry[i] + damp[k] * 0.78f;
        ci[k] = (ci[k] + 1) % comb[k].size();
        acc += out;
      }
      for (size_t k = 0; k < 2; ++k) {
        const float buffered = ap[k][ai[k]];
        const float out = buffered - acc;
        ap[k][ai[k]] = acc + buffered * 0.5f;
        ai[k] = (ai[k] + 1) % ap[k].size();
        acc = out;
      }
      wet[i] = acc * 0.25f;
    }
  }
  return wet;
}

Buf Music() {
  const auto& song = Song();
  const size_t length = song.size() * kBar;
  Buf lead(length, 0.0f), bed(length, 0.0f), rhythm(length, 0.0f);
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass is a quieter copy three sixteenths late, the echo a chip tune fakes.
    const size_t delay = pass ? 3 * kStep : 0;
    for (size_t bar = 0; bar < song.size(); ++bar) {
      const Bar& part = song[bar];
      const double amp = part.lead * (pass ? 0.33 : 1.0);
      int pos = 0;
      for (const Note& n : part.tune) {
        if (n.midi > 0) {
          const double hz = MidiHz(n.midi + 12 * part.octave);
          const double gate = 0.92 * n.len * kStep / double(kRate);
          const size_t at = bar * kBar + size_t(pos) * kStep + delay;
          MusicLead(lead, at, hz, gate, amp);
          if (part.bells && !pass && n.len >= 4) {
            Buf ring(Samples(1.2), 0.0f);
            Chime(ring, 0.0, 2 * hz, 0.22);
            for (size_t j = 0; j < ring.size(); ++j) lead[(at + j) % length] += ring[j];
          }
        }
        pos += n.len;
      }
    }
  }
  Strums(bed);
  Bass(rhythm);
  Percussion(rhythm);

  Buf send(length);
  for (size_t i = 0; i < length; ++i) send[i] = lead[i] + bed[i];
  const Buf wet = LoopReverb(send);
  Buf mix(length);
  for (size_t i = 0; i < length; ++i) mix[i] = lead[i] + bed[i] + rhythm[i] + 0.5f * wet[i];

  // One level for the whole piece, under full scale, so nothing clips.
  float peak = 0;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  const float gain = float(Db(-3)) / peak;
  for (float& v : mix) v *= gain;
  return mix;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct Sound {
    const char* file;
    Buf (*make)();
  };
  const Sound sounds[] = {
      {"jump.wav", Jump},           {"splash.wav", Splash},    {"diamond.wav", Diamond},
      {"powerup.wav", Powerup},     {"bird_big.wav", BirdBig}, {"bird_small.wav", BirdSmall},
      {"bomb.wav", Bomb},           {"diver.wav", Diver},      {"hit.wav", Hit},
      {"explosion.wav", Explosion}, {"death.wav", Death},      {"click.wav", Click},
      {"countdown.wav", Countdown}, {"music.wav", Music},      {"newbest.wav", NewBest},
      {"purchase.wav", Purchase},
  };
  int failed = 0;
  for (const Sound& s : sounds) {
    const Buf b = s.make();
    const std::string path = dir + "/" + s.file;
    if (!WriteWav(path, b)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      ++failed;
      continue;
    }
    std::printf("%-15s %6.2f s\n", s.file, double(b.size()) / kRate);
  }
  return failed ? 1 : 0;
}
