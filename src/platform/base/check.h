// The engine's invariants, checked in debug builds (the sanitizer tests build in debug): a broken
// one names itself, the file and the line on stderr and stops the program at once, where the
// fault is. Release builds compile the checks away.
#pragma once

namespace sw {
[[noreturn]] void InvariantBroken(const char* condition, const char* what, const char* file,
                                  int line);
}  // namespace sw

#ifdef NDEBUG
#define SW_ASSERT(condition, what) ((void)0)
#else
#define SW_ASSERT(condition, what) \
  ((condition) ? (void)0 : ::sw::InvariantBroken(#condition, what, __FILE__, __LINE__))
#endif
