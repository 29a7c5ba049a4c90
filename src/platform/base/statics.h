// Program-lifetime values. Each is declared once, with SW_STATIC, which gives it its start value
// and enrols it with the reset: ResetProgram (program/program.h) puts every one back to its start,
// so that a test (or a second run in the same process) starts from a fresh program.
//
//   class Ladder : public sw::Component {
//    public:
//     SW_STATIC(float, height, 5.3f);        // static inline float height{5.3f}, and enrolled
//     SW_STATIC(sw::Ref<Ladder>, current);   // value-initialised: empty
//   };
//   namespace { SW_STATIC(bool, g_resumeOnFocus, false); }
//
// A mutable static of the game's state declared any other way is a value the reset misses (a
// test reads the sources for them). What the program's setup installs once (log sinks, host
// factories, loaded tables, the trace's stream) is configuration, not state, and is not reset.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sw {

class Statics {
 public:
  // Called by SW_STATIC during static initialisation; returns true.
  static bool Enrol(const char* name, const char* file, std::function<void()> reset,
                    std::function<bool()> atStart);
  static void ResetAll();
  // Tests: the enrolled values that differ from their start ("name (file)").
  static std::vector<std::string> NotAtStart();
  static std::vector<std::string> Names();

  // Whether a value equals its start value, for the types statics have.
  template <class T>
  static bool Same(const T& now, const T& start) {
    if constexpr (std::equality_comparable<T>)
      return now == start;
    else if constexpr (requires { now.HasHandlers(); })
      return now.HasHandlers() == start.HasHandlers();
    else
      static_assert(sizeof(T) == 0, "SW_STATIC: say here how this type is compared");
  }

  template <class T, class Make>
  static bool EnrolValue(T* value, Make make, const char* name, const char* file) {
    return Enrol(
        name, file, [value, make] { *value = make(); },
        [value, make] { return Same(*value, make()); });
  }
};

}  // namespace sw

#define SW_STATIC(type, name, ...)                                                           \
  static inline type name{__VA_ARGS__};                                                      \
  [[maybe_unused]] static inline const bool sw_static_##name##_ = ::sw::Statics::EnrolValue( \
      &name, [] { return type{__VA_ARGS__}; }, #name, __FILE__)
