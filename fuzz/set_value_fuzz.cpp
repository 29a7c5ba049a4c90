// --set values: any text as the value of any field of any component kind. The first two bytes
// pick the component kind and its field; the rest is the value as it would follow "=". The value
// is parsed, applied to a scene of one object with that component, and built.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  if (size < 2) return 0;
  static const std::vector<const sw::ComponentInfo*> kinds = [] {
    std::vector<const sw::ComponentInfo*> out;
    for (const sw::ComponentInfo* i : sw::AllComponentInfos())
      if (i->create && !i->fields.empty()) out.push_back(i);
    return out;
  }();
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("seaward-fuzz-set-" + std::to_string(getpid()));
    fs::create_directories(d / "templates");
    return d;
  }();
  const sw::ComponentInfo* kind = kinds[data[0] % kinds.size()];
  const sw::FieldInfo& field = kind->fields[data[1] % kind->fields.size()];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  sw::ResetProgram(1);
  sw::Resources::SetRoot(std::string(SEAWARD_SOURCE_DIR) + "/assets");
  sw::SceneLibrary::SetDir(dir.string());
  sw::SceneLibrary::ClearOverrides();
  sw::Json value;
  std::string err;
  if (!sw::ParseJson(text, &value, &err)) return 0;
  if (!sw::SceneLibrary::AddOverride(kind->name, field.name, value, &err)) return 0;
  const char* typeKey = kind->FindField("type") ? "component" : "type";
  std::ofstream(dir / "SET.json", std::ios::trunc)
      << R"({"objects": [{"name": "A", "components": [{")" << typeKey << R"(": ")" << kind->name
      << R"("}]}]})";
  std::vector<sw::Object*> roots;
  sw::SceneLibrary::Build("SET", roots, &err);
  sw::World::Get().DiscardBuilt(roots);
  return 0;
}
