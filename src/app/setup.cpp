#include "setup.h"

#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "game/game.h"
#include "host/dev_host.h"
#include "platform/backends/sdl_clipboard.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/notice.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/device/share.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"
#include "run/board.h"
#include "run/daily_dive.h"

namespace seaward {

std::string HostKind(const Options& o) {
  if (!o.host.empty()) return o.host;
  return o.headless ? "recording" : "dev";
}

namespace {
// A picture is decoded into a buffer of megabytes and let go once its copy is made. The C
// library would, after the first such buffer is freed, take later ones from the heap, which it
// seldom gives back: the memory of every decoded picture would stay with the game. Large blocks
// always come and go whole instead, and the threads share two heaps rather than one each.
void LargeBlocksGoBack() {
#if defined(__GLIBC__)
  static const bool set = [] {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024);
    return true;
  }();
  (void)set;
#endif
}
}  // namespace

bool SetUpEngine(const Options& o, const std::string& exe, std::string* err) {
  LargeBlocksGoBack();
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
  if (!game::CheckAssets(err)) return false;

  std::string dir = o.storeInMemory     ? ":memory:"
                    : o.dataDir.empty() ? sw::DefaultDataDir()
                                        : o.dataDir;
  std::string report;
  auto store = sw::SettingsStore::Open(dir, &report);
  // Said once on screen as well, in the player's language, once the texts are in place.
  std::string notice;
  if (!store) {
    // The saves stay where they are, untouched, for a later start; this one plays from scratch.
    report += "; playing without saving";
    store = sw::SettingsStore::Open(":memory:", nullptr);
    notice = "NOSAVES";
  } else if (o.scratchSaves) {
    auto scratch = sw::SettingsStore::Open(":memory:", nullptr);
    for (const sw::SettingsEntry& e : store->List()) {
      if (e.isInt)
        scratch->SetInt(e.key, int(e.intValue));
      else
        scratch->SetString(e.key, e.textValue);
    }
    store = std::move(scratch);
    report += std::string(report.empty() ? "" : "; ") +
              "settings: playing on a copy of the saves, which keeps nothing of this run";
    notice = "SCRATCHSAVES";
  }
  if (!report.empty()) {
    std::cerr << "seaward: " << report << "\n";
    sw::Debug::LogWarning(report);
  }
  sw::Prefs::Use(std::move(store));
  // A share's picture goes into the data folder beside the saves, its words to the clipboard
  // where a window has one; saves kept only in memory have no folder to put it in, and an
  // application around the game (Android) has its own ways, which no message asks of it.
  const bool ownShare = !o.storeInMemory && HostKind(o) != "app";
  sw::Share::SetSender(ownShare ? sw::SaveToFolder(dir, sw::SdlCopyText) : sw::Share::Sender());

  sw::DeviceInfo d;
  if (o.device) d = *o.device;
  d.screenWidth = o.screenWidth;
  d.screenHeight = o.screenHeight;
  // A headless run's clock is fixed at its start (and runs with the run): the same run each time;
  // so is a page's given one (?clock=).
  if ((o.headless || !o.clock.empty()) && !o.device)
    d.localDateTime = d.utcDateTime = o.clock.empty() ? "2026-01-01 12:00:00" : o.clock;
  sw::Device::Set(d);
  sw::Screen::Set(o.screenWidth, o.screenHeight);

  // Headless runs talk to a host that only records; the window's stand-in for the Android
  // application logs every message and plays a pretend rewarded video.
  // "app": the application around the game installed its own before start (Android: JNI).
  const bool dev = HostKind(o) == "dev";
  if (HostKind(o) != "app")
    sw::Host::SetFactory(
        [dev](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
          if (cls != kHostClass) return *e = "no host class " + cls, nullptr;
          if (dev) return std::make_shared<game::DevHost>();
          return std::make_shared<sw::RecordingHost>();
        });
  sw::World::Get().sceneBuilder = [](const std::string& name, std::vector<sw::Object*>& roots,
                                     std::string* e) {
    return sw::SceneLibrary::Build(name, roots, e);
  };
  game::Install(o.lang);
  if (notice == "NOSAVES")
    sw::Notice::Say(notice, "The saves cannot be used: this game is not saved.");
  else if (!notice.empty())
    sw::Notice::Say(notice, "Playing on a copy of the saves: nothing of this game is kept.");
  if (!o.daily.empty()) {
    // Every daily dive of this session is that day's, and the first run is one.
    game::DailyDive::forcedDay = o.daily;
    game::DailyDive::pending = true;
  }
  // The daily board, where one was given. A game played with changed values (--set, a link's
  // ?set=) is not the day's game: the board would refuse its dives, so it is not shown.
  game::Board::SetAddress(o.sets.empty() ? o.board : std::string());
  return true;
}

}  // namespace seaward
