// Shared set-up of the menu and services tests: a fresh program with the game's scenes and
// texts, a recording host, and a capture of the debug log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/ext_init.h"
#include "platform/base/log.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/localization.h"
#include "tests/harness.h"

namespace seaward::test {

inline void InstallRecordingHost() {
  sw::Host::SetFactory(
      [](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
        if (cls != "com.android.boot.faker.AndroidHelper")
          return *e = "no host class " + cls, nullptr;
        return std::make_shared<sw::RecordingHost>();
      });
}

// A fresh program on the given scenes, with the game's texts and a host that records.
inline void Boot(const std::string& scenesDir = SourceDir() + "/scenes") {
  Fresh(scenesDir);
  std::string err;
  sw::Localization::LoadFolder(SourceDir() + "/assets/Localization", &err);
  InstallRecordingHost();
}

class LogCapture {
 public:
  LogCapture() {
    sw::Debug::sink = [this](sw::LogLevel l, const std::string& t) { lines.emplace_back(l, t); };
  }
  ~LogCapture() { sw::Debug::sink = nullptr; }
  bool Has(const std::string& text) const { return Count(text) > 0; }
  int Count(const std::string& text) const {
    int n = 0;
    for (auto& [l, t] : lines) n += t == text ? 1 : 0;
    return n;
  }
  bool HasAt(sw::LogLevel level, const std::string& text) const {
    for (auto& [l, t] : lines)
      if (l == level && t == text) return true;
    return false;
  }
  bool Contains(const std::string& part) const {
    for (auto& [l, t] : lines)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::pair<sw::LogLevel, std::string>> lines;
};

inline std::vector<std::string>& Sent() { return sw::RecordingHost::sent; }

inline void Load(const std::string& scene) { sw::World::Get().LoadSceneNow(scene); }

// Frames until `done` holds; false after `maxFrames`.
inline bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(1);
  }
  return done();
}

inline sw::Object* At(const std::string& path) { return sw::World::Get().FindByPath(path); }

inline void Click(const std::string& path) {
  sw::Object* o = At(path);
  ASSERT_NE(o, nullptr) << path;
  auto* b = o->GetComponent<sw::Button>();
  ASSERT_NE(b, nullptr) << path;
  b->Click();
}

}  // namespace seaward::test
