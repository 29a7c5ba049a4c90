// Program-lifetime values: a program reset brings every one back, and none is declared where the
// reset cannot see it.
#include "platform/base/statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/ext_init.h"
#include "platform/builtin/components.h"
#include "platform/device/host.h"
#include "platform/objects/application.h"
#include "platform/program/program.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

bool Names(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& s) { return s.rfind(name + " (", 0) == 0; });
}

TEST(Statics, AProgramResetPutsEveryValueBackToItsStart) {
  using namespace seaward::test;
  Boot();
  game::ExtInit::forcedLanguage = "en";  // what --lang en sets
  Load("GAMEPLAY");
  for (int jump = 0; jump < 30; ++jump) {
    Press();
    Hold(540, 960, 8);
    Release();
    Step(12);
  }
  Press();  // held as the session ends
  sw::AudioListener::SetVolume(0);
  sw::Host::Post("Nobody", "Hear", "late");
  sw::Application::Quit();

  const std::vector<std::string> moved = sw::Statics::NotAtStart();
  for (const char* name : {"forcedLanguage", "current", "c_", "s_", "volume_", "inbox_", "quit_"})
    EXPECT_TRUE(Names(moved, name)) << name << " should have moved during the session";

  sw::ResetProgram();
  EXPECT_EQ(sw::Statics::NotAtStart(), std::vector<std::string>{});
  EXPECT_EQ(game::ExtInit::forcedLanguage, "zh-CHS");
}

// What the program's setup installs once, and the engine's own subsystems that ResetProgram
// rebuilds itself: the only mutable statics not declared with SW_STATIC.
const std::set<std::string> kNotState = {
    "factory_",      // host factory, installed by the backend
    "inboxLock_",    // the lock of the host's inbox
    "sink",          // log sink, installed by the program
    "echoToStderr",  // log echo, an option of the program
    "details",       // lines of detail in the log file, an option of the program
    "live",          // the live sprites, labels, canvases, cameras: emptied as the world is
    "frameProbe",    // the game's per-frame trace contents, installed once
    "toGameOver",    // the services hub's way to the game-over scene, set at start
    "showTip",       // the services hub's way to tell the player a line, set at start
    "frameLines",    // --trace-frames
    "out_",          // the trace's stream
    "table_",        // the texts, loaded at start-up
    "info_",         // device facts, set by the backend
    "sender_",       // the share's way out, installed by the backend
    "installer_",    // the way to install the game, installed by the backend
    "w_",            // the screen size, set by the backend every frame
    "g_out",         // the sound output, set by the backend
    "g_silent",      // the stand-in output when there is none
    "g_store",       // the settings store: ResetProgram swaps in a fresh one
    "g_nextId",      // object ids, unique for the program run
    "g_revision",    // the count of settings writes: only grows, caches compare it
    "s",             // the random source's state: ResetProgram seeds it
};

TEST(Statics, EveryMutableStaticIsDeclaredWithSwStatic) {
  namespace fs = std::filesystem;
  // Class-scope `static inline` and namespace-scope variables that are neither const nor
  // constexpr; function-local statics are caches and registries, not state of the game.
  const std::regex inlineStatic(
      R"(^\s*static\s+inline\s+(?!constexpr\b|const\b)[^(]*?\b(\w+)\s*(=|\{|;))");
  const std::regex global(
      R"(^(?![^=]*\bconst\b)(?:static\s+)?(?!return\b|using\b|namespace\b|typedef\b|friend\b|struct\b|class\b|enum\b|template\b|extern\b|const\b|constexpr\b|inline\b|static\s+const)[A-Za-z_][\w:<>, *&]*\s(\w+)(\[[^\]]*\])?\s*(=[^=]|\{[^}]*\};|;))");
  std::vector<std::string> undeclared;
  for (const char* dir : {"src/game", "src/platform"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(seaward::test::SourceDir() + "/" + dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      if (entry.path().filename() == "statics.h") continue;  // the macro itself
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, inlineStatic) && !std::regex_search(line, m, global))
          continue;
        if (kNotState.count(m[1].str())) continue;
        undeclared.push_back(entry.path().string() + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  EXPECT_EQ(undeclared, std::vector<std::string>{})
      << "declare these with SW_STATIC, so that a program reset puts them back";
}

}  // namespace
