#include "desktop.h"

#include <iostream>

#include "headless.h"

namespace seaward {

int RunDesktop(const Options& o, const std::string& exe) {
  std::cerr << "seaward: the window is not built yet; running headless\n";
  Options h = o;
  h.headless = true;
  return RunHeadless(h, exe);
}

}  // namespace seaward
