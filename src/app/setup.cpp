#include "setup.h"

#include <iostream>

#include "game/game.h"
#include "platform/device.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "platform/schema.h"
#include "platform/settings_store.h"
#include "platform/statics.h"
#include "platform/time.h"
#include "platform/world.h"

namespace seaward {

bool SetUpEngine(const Options& o, const std::string& exe, std::string* err) {
  sw::ResetProgram(o.seed);
  sw::Resources::SetRoot(sw::Resources::Locate(exe));
  sw::SceneLibrary::SetDir(sw::SceneLibrary::Locate(exe));
  sw::SceneLibrary::ClearOverrides();
  for (const std::string& s : o.sets) {
    size_t dot = s.find('.'), eq = s.find('=');
    std::string comp = s.substr(0, dot), field = s.substr(dot + 1, eq - dot - 1);
    sw::Json value;
    std::string why;
    if (!sw::ParseJson(s.substr(eq + 1), &value, &why))
      return *err = "--set " + s.substr(0, eq) + ": the value is not JSON (" + why + ")", false;
    if (!sw::SceneLibrary::AddOverride(comp, field, value, err)) {
      *err = "--set " + s + ": " + *err;
      return false;
    }
  }
  // Every label without a font of its own is drawn with this one: the game cannot run without.
  std::string fontErr;
  if (!sw::Resources::LoadFont("Fonts/seaward", &fontErr)) return *err = "font: " + fontErr, false;
  std::string locErr;
  if (!sw::Localization::LoadFolder(sw::Resources::root() + "/Localization", &locErr))
    return *err = locErr, false;

  std::string dir = o.dataDir.empty() ? sw::DefaultDataDir() : o.dataDir;
  std::string report;
  auto store = sw::SettingsStore::Open(dir, &report);
  if (!store) {
    // The saves stay where they are, untouched, for a later start; this one plays from scratch.
    report += "; playing without saving";
    store = sw::SettingsStore::Open(":memory:", nullptr);
  }
  if (!report.empty()) {
    std::cerr << "seaward: " << report << "\n";
    sw::Debug::LogWarning(report);
  }
  sw::Prefs::Use(std::move(store));

  sw::DeviceInfo d;
  d.screenWidth = o.screenWidth;
  d.screenHeight = o.screenHeight;
  if (o.headless) d.localDateTime = "2026-01-01 12:00:00";
  sw::Device::Set(d);
  sw::Screen::Set(o.screenWidth, o.screenHeight);

  if (o.headless) {
    sw::Host::SetFactory(
        [](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
          if (cls != kHostClass) return *e = "no host class " + cls, nullptr;
          return std::make_shared<sw::RecordingHost>();
        });
  }
  sw::World::Get().sceneBuilder = [](const std::string& name, std::vector<sw::Object*>& roots,
                                     std::string* e) {
    return sw::SceneLibrary::Build(name, roots, e);
  };
  game::Install(o.lang);
  return true;
}

}  // namespace seaward
