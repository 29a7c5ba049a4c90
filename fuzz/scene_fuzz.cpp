// Scene and template data: the input is a scene file whose objects may place the game's own
// templates and a fuzzed template of its own. It builds, or is refused with one line; it never
// crashes, hangs or throws.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/device/input_state.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"

namespace {
namespace fs = std::filesystem;

const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("seaward-fuzz-scenes-" + std::to_string(getpid()));
    fs::create_directories(d / "templates");
    // The game's own templates, so that fuzzed scenes can place them.
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(std::string(SEAWARD_SOURCE_DIR) + "/scenes/templates", ec))
      fs::copy_file(e.path(), d / "templates" / e.path().filename(),
                    fs::copy_options::overwrite_existing, ec);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // "\x00" splits the input: a scene, then a template called "fuzzed".
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  std::ofstream(Dir() / "FUZZ.json", std::ios::binary | std::ios::trunc) << all.substr(0, cut);
  std::ofstream(Dir() / "templates/fuzzed.json", std::ios::binary | std::ios::trunc)
      << (cut == std::string::npos ? "{}" : all.substr(cut + 1));
  sw::ResetProgram(1);
  sw::Resources::SetRoot(std::string(SEAWARD_SOURCE_DIR) + "/assets");
  sw::SceneLibrary::SetDir(Dir().string());
  std::vector<sw::Object*> roots;
  std::string err;
  const bool built = sw::SceneLibrary::Build("FUZZ", roots, &err);
  sw::World::Get().DiscardBuilt(roots);
  if (built) {
    sw::World::Get().sceneBuilder = [](const std::string& n, std::vector<sw::Object*>& r,
                                       std::string* e) { return sw::SceneLibrary::Build(n, r, e); };
    sw::World::Get().LoadSceneNow("FUZZ");
    sw::InputFrame in;
    for (int i = 0; i < 3; ++i) sw::World::Get().Frame(1.0 / 60.0, in);
  }
  return 0;
}
