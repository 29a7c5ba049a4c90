// Input scripts: any bytes are parsed into events or refused with a line number, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  seaward::InputScript script;
  std::string err;
  seaward::ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt",
                            script, &err);
  return 0;
}
