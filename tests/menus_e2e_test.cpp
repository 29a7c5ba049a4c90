// The whole game around the dive, played by the built program on input scripts: every step a
// player takes through the screens must show in the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/balance_before_tuning.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Trace {
  std::vector<Json> lines;

  // Index of the first line at or after `from` that matches, or -1.
  int Find(const std::function<bool(const Json&)>& pred, int from = 0) const {
    for (int i = from; i < int(lines.size()); ++i)
      if (pred(lines[size_t(i)])) return i;
    return -1;
  }
  int Host(const std::string& text, int from = 0) const {
    return Find([&](const Json& j) { return j["ev"] == "host" && j["text"] == text; }, from);
  }
  int Scene(const std::string& name, int from = 0) const {
    return Find([&](const Json& j) { return j["ev"] == "scene" && j["name"] == name; }, from);
  }
  int Log(const std::string& text, int from = 0) const {
    return Find([&](const Json& j) { return j["ev"] == "log" && j["text"] == text; }, from);
  }
  int Save(const std::string& key, int value, int from = 0) const {
    return Find(
        [&](const Json& j) { return j["ev"] == "save" && j["key"] == key && j["value"] == value; },
        from);
  }
  int Count(const std::function<bool(const Json&)>& pred) const {
    int n = 0;
    for (auto& j : lines) n += pred(j) ? 1 : 0;
    return n;
  }
  long long FrameOf(int i) const { return lines[size_t(i)]["frame"].get<long long>(); }
  // What the run traced, for failure messages.
  std::string Summary() const {
    std::string s;
    for (auto& j : lines)
      if (j["ev"] != "frame") s += j.dump() + "\n";
    return s.size() > 6000 ? s.substr(s.size() - 6000) : s;
  }
};

class Game {
 public:
  Game() : dir_(seaward::test::TempDir("game" + std::to_string(++made_)).string()) {}
  ~Game() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // `seaward prefs set KEY VALUE` on this run's saves.
  void SetPref(const std::string& key, int value) {
    const seaward::test::GameOutput o = seaward::test::RunGame(
        {"prefs", "set", key, std::to_string(value), "--data-dir", dir_ + "/data"});
    ASSERT_EQ(o.status, 0) << o.command;
  }
  // `seaward prefs get KEY`: the value's line.
  std::string GetPref(const std::string& key) {
    const seaward::test::GameOutput o =
        seaward::test::RunGame({"prefs", "get", key, "--data-dir", dir_ + "/data"});
    EXPECT_EQ(o.status, 0) << o.command;
    std::istringstream out(o.out);
    std::string value;
    std::getline(out, value);
    return value;
  }
  Trace Run(const std::string& script, const std::vector<std::string>& args, long long frames) {
    const std::string in = dir_ + "/script.txt", out = dir_ + "/trace.jsonl";
    seaward::test::WriteFile(in, script);
    std::vector<std::string> all{"--headless", "--input", in, "--trace", out, "--trace-frames"};
    all.insert(all.end(), {"--data-dir", dir_ + "/data", "--frames", std::to_string(frames)});
    all.insert(all.end(), args.begin(), args.end());
    const seaward::test::GameOutput o = seaward::test::RunGame(all);
    EXPECT_EQ(o.status, 0) << o.command;
    Trace t;
    t.lines = seaward::test::ParseTrace(seaward::test::ReadFile(out));
    return t;
  }
  const std::string& dir() const { return dir_; }

 private:
  static inline int made_ = 0;
  std::string dir_;
};

bool IsFrame(const Json& j) { return j["ev"] == "frame"; }

// Three dives from 118 m that each end on a bird with the program's fixed seed (found by playing
// the gameplay scene with that start height): the player taps to steer into the flock.
// The scripted losses meet the birds of the column these runs were written against: the
// balance from before the first-minute tuning (docs/balance.md), pinned by --set.
std::vector<std::string> WithOldBalance(std::vector<std::string> args) {
  const std::vector<std::string> pinned = seaward::test::BalanceBeforeTuningArgs();
  args.insert(args.end(), pinned.begin(), pinned.end());
  return args;
}

const char* kThreeLostHearts =
    "60 down 540 900\n97 up\n118 tap 200 900\n134 tap 880 900\n154 tap 880 900\n"
    "620 down 540 900\n660 up\n679 tap 200 900\n703 tap 200 900\n720 tap 200 900\n"
    "1180 down 540 900\n1214 up\n";

std::string Shifted(const std::string& script, long long by) {
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const auto sp = line.find(' ');
    out += std::to_string(std::stoll(line.substr(0, sp)) + by) + line.substr(sp) + "\n";
  }
  return out;
}

// The splash is short, and a tap on it goes on at once: neither waits on the player nor drops
// what they pressed.
TEST(MenusEndToEnd, TheSplashEndsSoonOrAtATap) {
  const struct {
    const char* script;
    long long latestHome;  // frame
  } cases[] = {
      {"", 40},                       // half a second, then home
      {"5 down 540 960\n7 up\n", 9},  // the tap's release moves on
  };
  for (const auto& c : cases) {
    Game g;
    Trace t = g.Run(c.script, {}, 60);
    const int home = t.Scene("HOME");
    ASSERT_GT(home, 0) << c.script << t.Summary();
    EXPECT_LE(t.FrameOf(home), c.latestHome) << c.script;
    EXPECT_GE(t.FrameOf(home), c.script[0] ? 7 : 25) << c.script;
  }
}

TEST(MenusEndToEnd, LoadingHomePlayGameOverHome) {
  Game g;
  // The gameplay scene is loaded in frame 254 (play pressed at 200, the home exit takes 54).
  const std::string script =
      "200 click Canvas/Play\n" + Shifted(kThreeLostHearts, 254) + "1900 click Canvas/Home\n";
  Trace t = g.Run(script, WithOldBalance({"--set", "Manager.ForceStartingJumpTo=6"}), 2000);
  SCOPED_TRACE(t.Summary());

  int i = t.Scene("LOADING");
  ASSERT_EQ(i, 0);
  i = t.Host("LoadLOADING", i);
  ASSERT_GE(i, 0);
  i = t.Scene("HOME", i);
  ASSERT_GT(i, 0);
  // The home screen's entry stores the achievements and the leaderboard, in that order.
  int ach = t.Log("开始储存成就了", i), lb = t.Log("开始储存排行版了", i);
  ASSERT_GT(ach, i);
  ASSERT_GT(lb, ach);
  i = t.Host("StartGame", lb);
  ASSERT_GT(i, 0);
  const int play = i;
  i = t.Scene("GAMEPLAY", i);
  ASSERT_GT(i, 0);
  EXPECT_GE(t.FrameOf(i) - t.FrameOf(play), 30) << "the home screen eases out before the load";
  int jumps = t.Count([](const Json& j) { return j["ev"] == "player" && j["event"] == "OnJump"; });
  EXPECT_GE(jumps, 3);
  i = t.Host("GameOver", i);
  ASSERT_GT(i, 0);
  i = t.Scene("GAMEOVER", i);
  ASSERT_GT(i, 0);
  const int over = t.Find([](const Json& j) { return j["ev"] == "gameover"; }, i);
  ASSERT_GT(over, 0);
  EXPECT_EQ(t.lines[size_t(over)]["score"], 118);
  i = t.Host("HomeBtn", over);
  ASSERT_GT(i, 0);
  EXPECT_GT(t.Scene("HOME", i), i);
}

TEST(MenusEndToEnd, CharactersBrowseBuyAndChoose) {
  const std::string browse =
      "60 click Canvas/Bottom/Characters\n"
      "200 click Canvas/Next\n"      // 1marina
      "300 click Canvas/Previous\n"  // 0walter
      "400 click Canvas/Previous\n"  // wraps to 4yeti
      "500 click Canvas/Actions/Buy\n";
  {
    Game g;
    Trace t = g.Run(browse, {"--scene", "HOME"}, 700);
    SCOPED_TRACE(t.Summary());
    int i = t.Host("OpenSelectCharacter");
    ASSERT_GE(i, 0);
    i = t.Scene("CHARACTERS", i);
    ASSERT_GT(i, 0);
    i = t.Log("1marina-up <- | -> 1marina", i);
    ASSERT_GT(i, 0);
    i = t.Log("0walter-up <- | -> 0walter", i);
    ASSERT_GT(i, 0);
    i = t.Log("4yeti-up <- | -> 4yeti", i);
    ASSERT_GT(i, 0);
    EXPECT_GT(t.Log("character4yeti = False", i), i);
    const int tip = t.Find([](const Json& j) { return j["ev"] == "tip"; }, i);
    ASSERT_GT(tip, i) << "no diamonds: the tip shows";
    EXPECT_EQ(t.lines[size_t(tip)]["text"], "钻石不足!");
    EXPECT_EQ(t.Find([](const Json& j) { return j["ev"] == "save" && j["key"] == "diamonds"; }),
              -1);
    EXPECT_EQ(
        t.Find([](const Json& j) { return j["ev"] == "save" && j["key"] == "character4yeti"; }),
        -1);
  }
  {
    Game g;
    g.SetPref("diamonds", 100);
    const std::string script = browse +
                               "600 click Canvas/Actions/Choose\n"
                               "800 click Canvas/Play\n";
    Trace t = g.Run(script, {"--scene", "HOME", "--dump", g.dir() + "/dive.json@900"}, 900);
    SCOPED_TRACE(t.Summary());
    int i = t.Save("diamonds", 70);
    ASSERT_GT(i, 0) << "the price is 30 diamonds";
    i = t.Save("character4yeti", 1, i);
    ASSERT_GT(i, 0);
    i = t.Log("character4yeti = True", i);
    ASSERT_GT(i, 0);
    EXPECT_EQ(t.Find([](const Json& j) { return j["ev"] == "tip"; }), -1);
    i = t.Host("CloseSelectCharacter", i);
    ASSERT_GT(i, 0);
    i = t.Scene("HOME", i);
    ASSERT_GT(i, 0);
    i = t.Scene("GAMEPLAY", i);
    ASSERT_GT(i, 0);
    // The next dive shows the character just chosen.
    std::ifstream f(g.dir() + "/dive.json");
    Json dump = Json::parse(f, nullptr, false);
    ASSERT_TRUE(dump.is_array());
    std::string sprite;
    for (auto& o : dump)
      if (o["path"] == "Player")
        for (auto& c : o["components"])
          if (c["type"] == "SpriteRenderer") sprite = c["sprite"].get<std::string>();
    EXPECT_EQ(sprite.rfind("Players/4yeti", 0), 0u) << sprite;
  }
}

TEST(MenusEndToEnd, ContinueByVideoKeepsTheHeightWithThreeHearts) {
  Game g;
  // From 220 m: three hearts lost on birds, then the continue offer.
  const std::string script =
      "60 down 540 900\n74 up\n84 tap 880 900\n95 tap 880 900\n117 tap 880 900\n"
      "137 tap 200 900\n620 down 540 900\n633 up\n641 tap 880 900\n662 tap 200 900\n"
      "684 tap 880 900\n1180 down 540 900\n1213 up\n1228 tap 200 900\n1246 tap 200 900\n"
      "1254 tap 200 900\n1279 tap 200 900\n1299 tap 200 900\n1320 tap 200 900\n"
      "1500 click Canvas/ContinuePanel/Continue\n"
      "1560 host GetAndroidMsg RewardIsContinuePlay\n"
      "1700 down 540 900\n1720 up\n";
  Trace t = g.Run(
      script, WithOldBalance({"--scene", "GAMEPLAY", "--set", "Manager.ForceStartingJumpTo=12"}),
      1800);
  SCOPED_TRACE(t.Summary());
  int i = t.Host("OpenContinuePanel");
  ASSERT_GT(i, 0) << "the last heart lost at 220 m offers a continue";
  i = t.Host("RewardIsContinuePlay", i);
  ASSERT_GT(i, 0);
  const int asked = i;
  i = t.Log("有参奖励发放!", i);
  ASSERT_GT(i, 0);
  // Between the offer and the reward the game stands still; after it: three hearts, same height.
  const int after = t.Find(IsFrame, i);
  ASSERT_GT(after, 0);
  EXPECT_EQ(t.lines[size_t(after)]["health"], 3);
  EXPECT_EQ(t.lines[size_t(after)]["distance"], 220);
  EXPECT_EQ(t.lines[size_t(after)]["timeScale"], 1.0);
  const int before = t.Find(IsFrame, asked);
  EXPECT_EQ(t.lines[size_t(before)]["timeScale"], 0.0);
  // And the run goes on.
  EXPECT_GT(t.Find([](const Json& j) { return j["ev"] == "player" && j["event"] == "OnJump"; }, i),
            i);
}

TEST(MenusEndToEnd, SettingsAndSoundReportToTheHost) {
  Game g;
  const std::string script =
      "60 click Canvas/Top/Sound\n"
      "90 click Canvas/Top/Sound\n"
      "120 click Canvas/Bottom/Settings\n"
      "400 click Canvas/SettingsPanel/Close\n"
      "700 click Canvas/Top/Sound\n";
  Trace t = g.Run(script, {"--scene", "HOME"}, 720);
  SCOPED_TRACE(t.Summary());
  int i = t.Host("CloseAudio");
  ASSERT_GT(i, 0);
  i = t.Save("audio", 0, i);
  ASSERT_GT(i, 0);
  i = t.Host("OpenAudio", i);
  ASSERT_GT(i, 0);
  i = t.Save("audio", 1, i);
  ASSERT_GT(i, 0);
  i = t.Host("OpenSettingPanel", i);
  ASSERT_GT(i, 0);
  i = t.Host("CloseSettingPanel", i);
  ASSERT_GT(i, 0);
  // After the panel has gone, the home screen is back and its buttons answer again.
  EXPECT_GT(t.Host("CloseAudio", i), i);
  EXPECT_EQ(t.Scene("HOME", 1), -1) << "the settings panel never leaves the home scene";

  // The choice is kept for the next start.
  Trace again = g.Run("", {"--scene", "HOME"}, 30);
  EXPECT_EQ(again.Find([](const Json& j) { return j["ev"] == "save" && j["key"] == "audio"; }), -1);
  EXPECT_EQ(g.GetPref("audio"), "0");
}

TEST(MenusEndToEnd, PauseStopsGameTimeUntilTheCountdownEnds) {
  Game g;
  const std::string script =
      "60 click Canvas/PauseButton\n"
      "120 click Canvas/PausePanel/Window/Resume\n";
  Trace t = g.Run(script, {"--scene", "GAMEPLAY"}, 400);
  SCOPED_TRACE(t.Summary());
  ASSERT_GE(t.Host("PauseGame"), 0);
  ASSERT_GE(t.Host("ContinueGame"), 0);
  double paused = -1;
  long long resumed = -1;
  for (auto& j : t.lines) {
    if (!IsFrame(j)) continue;
    const long long f = j["frame"];
    const double time = j["t"];
    if (f == 61) paused = time;
    if (f > 61 && paused >= 0 && resumed < 0 && time > paused) resumed = f;
  }
  ASSERT_GE(paused, 0);
  ASSERT_GT(resumed, 0) << "game time never ran again";
  // Pressed at frame 120: 3, 2, 1 over 2.26 s of real time, then game time runs.
  const double wait = double(resumed - 120) / 60.0;
  EXPECT_GE(wait, 2.26);
  EXPECT_LE(wait, 2.26 + 3.0 / 60.0);
}

// Home on the pause panel mid-dive: the character would reach the water 0.3 s of game time
// after the pause. The dive stays frozen behind the screen's exit, which plays in real time; the
// splash never comes, nothing is saved, and the one scene change goes where the button says.
TEST(MenusEndToEnd, HomeFromThePausePanelLeavesTheFrozenDiveAsItIs) {
  Game g;
  const std::string script =
      "60 down 540 900\n70 up\n"  // the splash would be at frame 173
      "150 click Canvas/PauseButton\n"
      "155 click Canvas/PausePanel/Window/Home\n";
  Trace t = g.Run(script, {"--scene", "GAMEPLAY"}, 400);
  SCOPED_TRACE(t.Summary());
  const int home = t.Find([](const Json& j) { return j["ev"] == "scene" && j["name"] == "HOME"; });
  ASSERT_GT(home, 0);
  const long long loaded = t.FrameOf(home);
  // The exit takes its 0.8 s in real time.
  EXPECT_GE(loaded, 155 + 48);
  EXPECT_LE(loaded, 155 + 50);
  EXPECT_EQ(t.Scene("GAMEOVER"), -1);
  EXPECT_EQ(t.Count([](const Json& j) { return j["ev"] == "host" && j["text"] == "GameOver"; }), 1);
  EXPECT_EQ(t.Find([](const Json& j) { return j["ev"] == "player" && j["event"] == "OnSplash"; }),
            -1);
  const int paused = t.Host("PauseGame");
  ASSERT_GT(paused, 0);
  EXPECT_EQ(t.Find([](const Json& j) { return j["ev"] == "save"; }, paused), -1)
      << "nothing saved after the pause";
  Json where;
  for (const Json& j : t.lines) {
    if (!IsFrame(j)) continue;
    const long long f = j["frame"];
    if (f < 150 || f >= loaded) continue;
    EXPECT_EQ(j["timeScale"], 0.0) << "frame " << f;
    if (where.is_null()) where = j["player"];
    EXPECT_EQ(j["player"], where) << "frame " << f;
  }
  // Home runs as ever: its entry is stored and game time goes.
  EXPECT_GT(t.Log("开始储存成就了", home), home);
  const int last = t.Find([&](const Json& j) { return IsFrame(j) && j["frame"] == 399; });
  ASSERT_GT(last, home);
  EXPECT_EQ(t.lines[size_t(last)]["timeScale"], 1.0);
  EXPECT_GT(t.lines[size_t(last)]["t"].get<double>(), 2.5 + 3.0);
}

TEST(MenusEndToEnd, BackKeyAsksBeforeQuitting) {
  Game g;
  const std::string script =
      "30 click Canvas/Exit/Dialog/Window/No\n"  // closed: nothing to press
      "40 key Escape down\n50 key Escape up\n"
      "60 click Canvas/Exit/Dialog/Window/No\n"
      "80 key Escape down\n90 key Escape up\n"
      "100 click Canvas/Exit/Dialog/Window/Yes\n";
  Trace t = g.Run(script, {"--scene", "HOME"}, 300);
  SCOPED_TRACE(t.Summary());
  auto warnAt = [&](long long frame) {
    return t.Find([&](const Json& j) {
      return j["ev"] == "log" && j["frame"] == frame && j["level"] == "warning" &&
             j["text"].get<std::string>().find("no active button") != std::string::npos;
    });
  };
  EXPECT_GE(warnAt(30), 0) << "the dialog is closed before the back key";
  EXPECT_EQ(warnAt(60), -1) << "the back key opened it";
  EXPECT_EQ(warnAt(100), -1) << "the back key opened it again after No";
  const int quit = t.Find([](const Json& j) { return j["ev"] == "quit"; });
  ASSERT_GE(quit, 0);
  EXPECT_EQ(t.FrameOf(quit), 100);
  EXPECT_EQ(t.Find([](const Json& j) { return IsFrame(j) && j["frame"] > 100; }), -1)
      << "the program ends with the frame in which Yes was pressed";
}

TEST(MenusEndToEnd, EnglishOnRequest) {
  Game g;
  Trace zh = g.Run("", {"--scene", "HOME"}, 5);
  Trace en = g.Run("", {"--scene", "HOME", "--lang", "en"}, 5);
  EXPECT_GE(zh.Log("语言:======ChineseSimplified"), 0);
  EXPECT_GE(en.Log("语言:======English"), 0);
}

}  // namespace
