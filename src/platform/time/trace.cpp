/*
 * Stamps events with the current clock and writes them to the open stream; debug text takes the
 * same path before it reaches the sink.
 */
#include "platform/time/trace.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/time/time.h"

namespace sw {

void Trace::Emit(const std::string& ev, const Fields& fields) {
  if (!out_) return;
  Fields line = Fields::object();
  line["frame"] = Time::frameCount();
  // Four decimals: 1.23456 becomes 12345.6, rounds to 12346 and is written as 1.2346.
  line["t"] = std::round(Time::timeAsDouble() * 10000.0) / 10000.0;
  line["ev"] = ev;
  // A caller's field named frame, t or ev replaces the stamped value.
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  (*out_) << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void Trace::EmitFrameLine() {
  if (!out_ || !frameLines) return;
  Emit("frame", frameProbe ? frameProbe() : Fields::object());
}

const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Normal:
      return "normal";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "normal";
}

void Debug::Write(LogLevel level, const std::string& text) {
  Trace::Emit("log", {{"level", LevelName(level)}, {"text", text}});
  if (sink) sink(level, text);
}

// The trace gets the text even when details is off; that flag holds back only the sink.
void Debug::LogDetail(const std::string& text) {
  Trace::Emit("log", {{"level", LevelName(LogLevel::Normal)}, {"text", text}});
  if (sink && details) sink(LogLevel::Normal, text);
}

}  // namespace sw
