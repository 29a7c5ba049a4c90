// The cost of the frame loop itself: objects with an updating component and a running routine.
#include <benchmark/benchmark.h>

#include "platform/base/statics.h"
#include "platform/device/input_state.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/time/routine.h"

namespace {

// Gives each of n objects a Ticker whose update and endless routine do almost nothing, so the
// timed frames show mostly what the world spends calling and resuming them.
class Ticker : public sw::Component {
 public:
  float value = 0;
  int beats = 0;
  void Update() override { value += 1.0f; }
  sw::Routine Beat() {
    for (;;) {
      ++beats;
      // Without this suspension the loop would never hand control back and the frame would hang.
      co_await sw::NextFrame();
    }
  }
};

void BM_FrameLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  sw::ResetProgram();
  for (int i = 0; i < n; ++i) {
    auto* t = sw::World::Get().CreateObject("T")->AddComponent<Ticker>();
    t->StartRoutine(t->Beat());
  }
  sw::InputFrame in;
  sw::World::Get().Frame(1.0 / 60.0, in);  // starts
  for (auto _ : state) sw::World::Get().Frame(1.0 / 60.0, in);
  // The inverted rate is measured seconds over frames times n: 100 frames of 10000 objects in 0.05
  // s give 5e-8, or 50 ns.
  state.counters["ns_per_object"] = benchmark::Counter(
      double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  sw::ResetProgram();
}
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
