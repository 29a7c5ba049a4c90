// The headless game built for the browser's engine and run under node: the same code as
// `seaward --headless` (src/app/headless.cpp: a script or a replay played at the fixed step, its
// trace, the replay's end check), compiled by emscripten with the browser build's own objects,
// reading and writing the machine's files. tools/web/cross_test.mjs plays desktop replays with it
// and compares the traces byte for byte.
//
//   node --no-experimental-fetch build/web/node/seaward_headless.js --replay F --trace OUT
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Always headless: there is no window to open here.
  if (std::find(args.begin(), args.end(), "--headless") == args.end())
    args.insert(args.begin(), "--headless");
  seaward::Options o;
  std::string err;
  if (!seaward::ParseOptions(args, o, &err)) {
    std::cerr << "seaward: " << err << "\n" << seaward::Usage();
    return 2;
  }
  if (o.help) {
    std::cout << seaward::Usage();
    return 0;
  }
  // argv[0] is this script's path: the assets and scenes are found beside the checkout it is in.
  return seaward::RunHeadless(o, argv[0]);
}
