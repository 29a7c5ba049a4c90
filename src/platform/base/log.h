// The debug log. Every line also reaches the trace of a headless run, exactly as written.
#pragma once

#include <functional>
#include <string>

namespace sw {

enum class LogLevel { Normal, Warning, Error };

class Debug {
 public:
  static void Log(const std::string& text) { Write(LogLevel::Normal, text); }
  static void LogWarning(const std::string& text) { Write(LogLevel::Warning, text); }
  static void LogError(const std::string& text) { Write(LogLevel::Error, text); }
  // A line of fine detail, said many times a dive (one per ladder segment, one per bird): traced
  // like any line, but given to the sink only when `details` is on (SEAWARD_LOG=detail).
  static void LogDetail(const std::string& text);
  static void Write(LogLevel level, const std::string& text);
  // A line that a person must act on (a scene that cannot load): written as any other, and
  // also told to the person at the console, which hears nothing else of the log.
  static void Tell(LogLevel level, const std::string& text) {
    Write(level, text);
    if (tell) tell(level, text);
  }
  // Where lines go besides the trace: the desktop keeps every line in its log file.
  static inline std::function<void(LogLevel, const std::string&)> sink;
  // Where told lines go: the desktop prints them on stderr.
  static inline std::function<void(LogLevel, const std::string&)> tell;
  static inline bool echoToStderr = false;
  static inline bool details = false;
};

const char* LevelName(LogLevel l);

}  // namespace sw
