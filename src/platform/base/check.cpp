/*
 * Reports a broken invariant on stderr, flushing before abort, which need not write out buffered
 * text.
 */
#include "platform/base/check.h"

#include <cstdio>
#include <cstdlib>

namespace sw {

void InvariantBroken(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: engine invariant broken: %s (%s)\n", file, line, what, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace sw
