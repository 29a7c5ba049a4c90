// The run's trace: one JSON object a line, each with "frame", "t" (game time) and "ev".
// Every debug-log line, host message, player event, settings write and scene change is traced.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace sw {

class Trace {
 public:
  using Fields = nlohmann::ordered_json;
  static void Open(std::ostream* out) { out_ = out; }
  static void Close() { out_ = nullptr; }
  static bool enabled() { return out_ != nullptr; }
  static void Emit(const std::string& ev, const Fields& fields = Fields::object());
  // Game-supplied contents of the per-frame line (--trace-frames).
  static inline std::function<Fields()> frameProbe;
  static inline bool frameLines = false;
  static void EmitFrameLine();

 private:
  static inline std::ostream* out_ = nullptr;
};

}  // namespace sw
