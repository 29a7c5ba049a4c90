// The settings store over any file in the place of settings.db: it opens (completing, moving
// aside or refusing it) and then reads and writes as ever, never crashing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/save/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir =
      fs::temp_directory_path() / ("seaward-fuzz-store-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  std::ofstream(dir / "settings.db", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::string report;
  if (auto store = sw::SettingsStore::Open(dir.string(), &report)) {
    for (const sw::SettingsEntry& e : store->List()) store->GetInt(e.key);
    store->SetInt("progress", store->GetInt("progress") + 1);
    store->SetString("name", "Gull");
    store->SetInts({{"diamonds", 3}, {"gatherDiamonsd", 4}});
  }
  return 0;
}
