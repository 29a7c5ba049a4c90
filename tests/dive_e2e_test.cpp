// Whole dives through the built program, read back from its trace: the command line and the
// trace lines are the contract. Variants of the gameplay scene (a few hit zones in the drop,
// no birds) are written to a scratch scenes folder so every run is the same run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What one run of the game left behind: its exit status, its trace parsed line by line, and its
// stderr for failure messages. Status stays -1 until Run fills it, so an unfilled Result cannot
// pass for a success.
struct Result {
  int status = -1;
  std::vector<Json> lines;
  std::string err;

  std::vector<Json> Of(const std::string& ev) const { return seaward::test::Events(lines, ev); }
  // Frame of the n-th (0-based) line of `ev` whose `key` is `value`; -1 when there is none.
  long long FrameOf(const std::string& ev, const std::string& key, const Json& value,
                    int n = 0) const {
    // The order of the tests matters: n is decremented only once event, key and value have
    // matched, so it counts matching lines and not lines read. With n = 1 the first match lowers
    // it to 0 and the second one returns its frame.
    for (const Json& l : lines)
      if (l.value("ev", "") == ev && l.contains(key) && l[key] == value && n-- == 0)
        return l["frame"].get<long long>();
    return -1;
  }
  // Rests on FrameOf's -1 for no match, so an event on frame 0 still counts as present.
  bool Has(const std::string& ev, const std::string& key, const Json& value) const {
    return FrameOf(ev, key, value) >= 0;
  }
  std::vector<std::string> PlayerEvents() const {
    std::vector<std::string> out;
    for (const Json& l : Of("player")) out.push_back(l["event"].get<std::string>());
    return out;
  }
  // The values written under `key`, oldest first and with repeats kept, so a test can check the
  // whole history and not just the final value.
  std::vector<int> Saves(const std::string& key) const {
    std::vector<int> out;
    for (const Json& l : Of("save"))
      if (l["key"] == key) out.push_back(l["value"].get<int>());
    return out;
  }
  // The pointer leads into `lines`, so it is good only while this Result lives and its lines are
  // unchanged. Frame lines are what the tests ask for with --trace-frames; a frame without one
  // gives null.
  const Json* FrameLine(long long frame) const {
    for (const Json& l : lines)
      if (l.value("ev", "") == "frame" && l["frame"] == frame) return &l;
    return nullptr;
  }
};

// Scenes, scripts, dumps and save data share one scratch directory. Two calls of Run within a test
// therefore see the same saves, which the checkpoint test needs and the hearts test has to undo.
class DiveRun : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = seaward::test::TempDir("dive"); }
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of the game's scenes whose gameplay scene has no birds and, at these heights, thin
  // hit zones across the whole drop; `edit` may change it further.
  std::string Scenes(const std::vector<float>& hazards, std::function<void(Json&)> edit = {}) {
    fs::path out = dir_ / "scenes";
    // No overwrite option is given, so copying onto files that are already there throws. Tests
    // that run twice keep the returned path, and the loops that build scenes per case call SetUp
    // first.
    fs::copy(seaward::test::SourceDir() + "/scenes", out, fs::copy_options::recursive);
    std::ifstream in(out / "GAMEPLAY.json");
    Json scene = Json::parse(in);
    // Looks at top-level objects only; a Manager on a child object would keep its birds and
    // divers.
    for (Json& o : scene["objects"])
      if (o.contains("components"))
        for (Json& c : o["components"])
          if (c.value("type", "") == "Manager") c["enemies"] = c["divers"] = Json::array();
    // A zone is 12 wide and 0.3 high, centred on x 0 at the given height. Zones with an odd index
    // get `explode`, so a list of three covers both settings: off, on, off.
    for (size_t i = 0; i < hazards.size(); ++i)
      scene["objects"].push_back({{"name", "Hit" + std::to_string(i)},
                                  {"position", {0, hazards[i], 0}},
                                  {"components",
                                   {{{"type", "BoxCollider"}, {"size", {12, 0.3}}},
                                    {{"type", "RespawnPlayer"}, {"explode", i % 2 == 1}}}}});
    // Runs last, so an edit sees the scene with the birds already gone and the hit zones added.
    if (edit) edit(scene);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a game is started on it.
    std::ofstream(out / "GAMEPLAY.json") << scene.dump(1);
    return out.string();
  }

  std::string Script(const std::string& text) {
    // The counter gives a second script in the same test its own file, starting at script1.txt.
    fs::path p = dir_ / ("script" + std::to_string(++scripts_) + ".txt");
    seaward::test::WriteFile(p, text);
    return p.string();
  }

  std::string Data() const { return (dir_ / "data").string(); }

  Result Run(const std::vector<std::string>& args, const std::string& scenes = "") {
    // The trace goes to stdout, which is why the lines are parsed from o.out below while messages
    // are read from o.err.
    std::vector<std::string> all{"--headless", "--scene",    "GAMEPLAY", "--trace",
                                 "-",          "--data-dir", Data()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env;
    if (!scenes.empty()) env.push_back("SEAWARD_SCENES=" + scenes);
    const seaward::test::GameOutput o = seaward::test::RunGame(all, env);
    Result r;
    r.status = o.status;
    r.lines = seaward::test::ParseTrace(o.out);
    r.err = o.err;
    return r;
  }

  void Prefs(const std::string& key, int value) {
    // Goes through the game's own prefs command on the same data directory, so the value is stored
    // the way the next Run reads it. A failed ASSERT here leaves this helper but not the calling
    // test.
    const seaward::test::GameOutput o =
        seaward::test::RunGame({"prefs", "set", key, std::to_string(value), "--data-dir", Data()});
    ASSERT_EQ(o.status, 0) << o.err;
  }

  fs::path dir_;
  int scripts_ = 0;
};

// One hold and release on the first ladder; every dive reaches the water.
const char* kOneDive = "60 down 540 900\n75 up\n";

TEST_F(DiveRun, AFirstDiveReachesTheWaterAndTheNextOpensOneSegmentHigher) {
  Result r = Run({"--trace-frames", "--frames", "400", "--input", Script(kOneDive)}, Scenes({}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The second OnInit, OnLadderTop and OnIdle belong to the next dive, which gets ready without
  // input and then waits, as the script holds just one press.
  EXPECT_EQ(r.PlayerEvents(),
            (std::vector<std::string>{"OnInit", "OnLadderTop", "OnIdle", "OnJump", "OnSplash",
                                      "OnInit", "OnLadderTop", "OnIdle"}));
  const long long jump = r.FrameOf("player", "event", "OnJump");
  const long long splash = r.FrameOf("player", "event", "OnSplash");
  EXPECT_EQ(r.FrameOf("log", "text", "成功一次跳水"), splash);
  EXPECT_EQ(r.Saves("Achievement"), std::vector<int>{1});
  // About two seconds from the release to the water, the peak clearly above the ladder top.
  EXPECT_GE(splash - jump, 90);
  EXPECT_LE(splash - jump, 150);
  // The frame before the jump gives the resting height on the ladder, against which the peak is
  // measured.
  float peak = -100, top = r.FrameLine(jump - 1)->at("player")[1].get<float>();
  for (long long f = jump; f < splash; ++f)
    peak = std::max(peak, r.FrameLine(f)->at("player")[1].get<float>());
  EXPECT_GT(peak - top, 1.5f);
  // The character stays in view all the way down.
  for (long long f = jump; f < splash; ++f) {
    const Json& l = *r.FrameLine(f);
    EXPECT_LT(std::abs(l["player"][1].get<float>() - l["camera"][1].get<float>()), 7.2f) << f;
  }
  // The height: 16 for the first dive, 33 from the next Init; the total grows at every Init.
  const long long secondInit = r.FrameOf("player", "event", "OnInit", 1);
  EXPECT_EQ(r.FrameLine(secondInit - 1)->at("distance"), 16);
  EXPECT_EQ(r.FrameLine(secondInit)->at("distance"), 33);
  // The total adds the height of the dive being opened: 16, then 16 + 33 = 49.
  EXPECT_EQ(r.Saves("SumMeter"), (std::vector<int>{16, 49}));
}

TEST_F(DiveRun, AStartThreeSegmentsUpBuildsTheLadderBelowAndOpensAt67) {
  fs::path dump = dir_ / "dump.json";
  Result r = Run({"--trace-frames", "--frames", "60", "--set", "Manager.ForceStartingJumpTo=3",
                  "--dump", dump.string() + "@40"},
                 Scenes({}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(dump);
  Json world = Json::parse(in);
  std::vector<std::string> labels;
  float playerY = 0, topY = 0;
  for (const Json& o : world) {
    const std::string path = o["path"];
    if (path == "Player") playerY = o["position"][1];
    if (path == "World/LadderTop") topY = o["position"][1];
    if (path.find("FakeLadderSegment/Marker/Board/Value") != std::string::npos)
      for (const Json& c : o["components"])
        if (c["type"] == "Text") labels.push_back(c["text"]);
  }
  // Labels climb by 17 from 16, so three segments are marked 16, 33 and 50, and the dive itself
  // opens at 16 + 3 * 17 = 67.
  EXPECT_EQ(labels, (std::vector<std::string>{"16<size=3.2>M", "33<size=3.2>M", "50<size=3.2>M"}));
  // A segment is 5.3 units high, so three of them lift the player from 3.42 to 19.32 and the
  // ladder top from 2.7 to 18.6.
  EXPECT_NEAR(playerY, 3.42f + 3 * 5.3f, 1e-3);
  EXPECT_NEAR(topY, 2.7f + 3 * 5.3f, 1e-3);
  const long long idle = r.FrameOf("player", "event", "OnIdle");
  // FrameOf gives -1 when the event never came; stopping here keeps that from being looked up as a
  // frame.
  ASSERT_GT(idle, 0);
  EXPECT_EQ(r.FrameLine(idle)->at("distance"), 67);
}

// Three hit zones below the top: each dive loses a heart on the next one down.
std::vector<float> HitsBelow(float top) { return {top - 2.42f, top - 3.92f, top - 5.42f}; }
// Three short holds of 5 frames, 160 frames apart, which leaves time for a hit and the return to
// the ladder before the next press.
const char* kThreeDives =
    "60 down 540 900\n65 up\n220 down 540 900\n225 up\n380 down 540 900\n385 up\n";

TEST_F(DiveRun, EachHitCostsAHeartWhichDimsHalfASecondLaterAndTheLastEndsTheRun) {
  // With the top at 3.42 the zones lie at 1.0, -0.5 and -2.0.
  const std::string scenes = Scenes(HitsBelow(3.42f));
  const std::string script = Script(kThreeDives);
  Result r = Run({"--trace-frames", "--frames", "700", "--input", script}, scenes);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.Saves("DiveDieNum"), (std::vector<int>{1, 2, 3}));
  std::vector<int> health;
  // Keeps a value only when it differs from the one before, so hundreds of frame lines shrink to
  // the steps 3, 2, 1, 0. A heart lost twice or given back would show up as a different list.
  for (const Json& l : r.Of("frame"))
    if (health.empty() || health.back() != l["health"]) health.push_back(l["health"]);
  EXPECT_EQ(health, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(r.Has("host", "text", "GameOver"));
  EXPECT_TRUE(r.Has("scene", "name", "GAMEOVER"));

  // The same run again, looking at the hearts just before and just after half a second.
  std::vector<std::string> args{"--frames", "700", "--input", script};
  std::vector<long long> hits;
  for (int i = 0; i < 3; ++i) {
    // The hit frames come from the first run and place the dumps of the second, which works
    // because the same script on the same scenes repeats frame for frame.
    hits.push_back(r.FrameOf("player", "event", "OnDie", i));
    for (int d : {29, 31}) {
      args.push_back("--dump");
      args.push_back((dir_ / ("h" + std::to_string(i) + "-" + std::to_string(d))).string() + "@" +
                     std::to_string(hits.back() + d));
    }
  }
  // The first run left saves behind; without wiping them the second would start from another state
  // and might not be the same run. The scenes and the script lie outside this folder and stay.
  fs::remove_all(Data());
  Result again = Run(args, scenes);
  ASSERT_EQ(again.status, 0) << again.err;
  for (int i = 0; i < 3; ++i) {
    for (int d : {29, 31}) {
      std::ifstream in(dir_ / ("h" + std::to_string(i) + "-" + std::to_string(d)));
      Json world = Json::parse(in);
      int bright = 0;
      for (const Json& o : world)
        if (o["path"].get<std::string>().rfind("Canvas/HUD/Hearts/Heart", 0) == 0)
          for (const Json& c : o["components"])
            if (c["type"] == "Image" && c["color"][3].get<float>() > 0.5f) ++bright;
      // Half a second is 30 frames, so the dumps sit one frame to either side. For the first hit 3
      // hearts are bright at +29 and 2 at +31; for the last, 1 and then 0.
      EXPECT_EQ(bright, d == 29 ? 3 - i : 2 - i) << "hit " << i << " +" << d << " frames";
    }
  }
}

TEST_F(DiveRun, TheLastHeartLeadsToEachOfItsFourOutcomes) {
  struct Case {
    const char* name;
    int segments;                    // ForceStartingJumpTo: 12 starts at 220 m, a long run
    int pending;                     // "isShowVideo" before the run
    std::vector<std::string> extra;  // further --set
    bool gameOver;
    bool gameOverMessage;  // through the exit animation, with "GameOver" to the host
  };
  const Case cases[] = {
      {"short run, game over", 0, 0, {}, true, true},
      {"short run, continue offer", 0, 0, {"--set", "Manager.continueEvery=1"}, false, false},
      {"long run, game over", 12, 1, {}, true, false},
      {"long run, continue offer", 12, 0, {}, false, false},
  };
  for (const Case& c : cases) {
    // Sets the directory up again for the case, because the scenes, the script and the saves,
    // "isShowVideo" among them, all live under it.
    SetUp();
    if (c.pending) Prefs("isShowVideo", c.pending);
    // The zones must follow the raised ladder: 12 segments put the top at 3.42 + 63.6 = 67.02, and
    // the zones between about 64.6 and 61.6.
    const float top = 3.42f + 5.3f * float(c.segments);
    std::vector<std::string> args{"--trace-frames", "--frames", "640", "--set",
                                  "Manager.ForceStartingJumpTo=" + std::to_string(c.segments)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--input", Script(kThreeDives)});
    Result r = Run(args, Scenes(HitsBelow(top)));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(r.Saves("DiveDieNum").size(), 3u) << c.name;
    EXPECT_EQ(r.Has("scene", "name", "GAMEOVER"), c.gameOver) << c.name;
    EXPECT_EQ(r.Has("host", "text", "GameOver"), c.gameOverMessage) << c.name;
    EXPECT_EQ(r.Has("host", "text", "OpenContinuePanel"), !c.gameOver) << c.name;
    // Only the last write counts: a game over leaves 0 and an offer leaves 1. That is why the long
    // run ends in a game over when it starts with 1 and in an offer when it starts with 0.
    const std::vector<int> pending = r.Saves("isShowVideo");
    ASSERT_FALSE(pending.empty()) << c.name;
    EXPECT_EQ(pending.back(), c.gameOver ? 0 : 1) << c.name;
    if (!c.gameOver) {
      // The offer stops game time, and the last traced frame shows it still stopped.
      EXPECT_EQ(r.Of("frame").back()["timeScale"], 0) << c.name;
    }
  }
}

TEST_F(DiveRun, ASavedCheckpointStartsTheNextRunThatManySegmentsHigher) {
  const std::string scenes = Scenes({});
  fs::path before = dir_ / "before.json", after = dir_ / "after.json";
  // An offer after every second dive puts the panel up once the second splash is past. The click
  // comes on frame 460, and the dumps on 459 and 461 catch the panel just before and just after
  // it.
  Result r = Run({"--frames", "480", "--set", "Manager.checkpointEvery=2", "--input",
                  Script("60 down 540 900\n75 up\n300 down 540 900\n315 up\n"
                         "460 click Canvas/CheckpointPanel/Save\n"),
                  "--dump", before.string() + "@459", "--dump", after.string() + "@461"},
                 scenes);
  ASSERT_EQ(r.status, 0) << r.err;
  auto panelActive = [](const fs::path& p) {
    std::ifstream in(p);
    for (const Json& o : Json::parse(in))
      if (o["path"] == "Canvas/CheckpointPanel") return o["active"].get<bool>();
    // A dump without the panel object reads as inactive; the check on `before` is what proves that
    // the path is right.
    return false;
  };
  EXPECT_EQ(r.Saves("Achievement"), (std::vector<int>{1, 2}));
  EXPECT_TRUE(panelActive(before));
  EXPECT_FALSE(panelActive(after));
  EXPECT_EQ(r.Saves("progress"), std::vector<int>{2});
  EXPECT_TRUE(r.Has("log", "text", "11110"));
  EXPECT_TRUE(r.Has("log", "text", "22222"));

  // Same data directory and no --set, so the saved progress of 2 is what raises the start: 16 + 2
  // * 17 = 50.
  Result next = Run({"--trace-frames", "--frames", "60"}, scenes);
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(next.Has("log", "text", "2")) << "the run starts with two segments";
  EXPECT_EQ(next.FrameLine(next.FrameOf("player", "event", "OnIdle"))->at("distance"), 50);
}

TEST_F(DiveRun, AGameplaySceneWithoutItsCharacterLadderTopOrManagerIsRefusedAtLoad) {
  struct Case {
    const char* missing;
    std::function<void(Json&)> edit;
  };
  // Makes an edit that strips the tag wherever it occurs, children included, since the tagged
  // object may be nested. `walk` is a std::function so that it can call itself.
  auto untag = [](const char* tag) {
    return [tag](Json& s) {
      std::function<void(Json&)> walk = [&](Json& o) {
        if (o.value("tag", "") == tag) o.erase("tag");
        if (o.contains("children"))
          for (Json& ch : o["children"]) walk(ch);
      };
      for (Json& o : s["objects"]) walk(o);
    };
  };
  // For the two tags the quotes are part of the text looked for, so the message has to quote the
  // tag and not merely contain the word.
  const Case cases[] = {{"\"Player\"", untag("Player")},
                        {"\"Respawn\"", untag("Respawn")},
                        {"Manager", [](Json& s) {
                           for (Json& o : s["objects"]) {
                             if (!o.contains("components")) continue;
                             // Builds a new list of the components to keep, as erasing from the
                             // array while looping over it would invalidate the loop.
                             Json keep = Json::array();
                             for (Json& c : o["components"])
                               if (c.value("type", "") != "Manager") keep.push_back(c);
                             o["components"] = keep;
                           }
                         }}};
  for (const Case& c : cases) {
    SetUp();
    Result r = Run({"--frames", "5"}, Scenes({}, c.edit));
    EXPECT_EQ(r.status, 2) << c.missing;
    // The message has to name both the scene and what it lacks.
    EXPECT_NE(r.err.find("GAMEPLAY"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
    EXPECT_TRUE(r.Of("frame").empty()) << "no frame runs";
  }
}

// Hearts lost one after another in one run, to the deadly sea (every dive-end zone a death) and
// to the birds: each death costs a heart, the diver comes back up, and the third ends the run.
// The zone that killed vanishes with its hazard; the sea stays, so the next dive meets it again.
TEST_F(DiveRun, TwoAndThreeHeartsGoInOneRunToTheDeadlySeaAndToBirds) {
  std::string dives;  // a jump every 170 frames: the last death is back on the ladder by then
  for (int k = 0; k < 12; ++k)
    dives +=
        std::to_string(40 + 170 * k) + " down 540 900\n" + std::to_string(45 + 170 * k) + " up\n";
  // The heights where the diver was on each of the run's deaths.
  const auto deaths = [](const Result& r) {
    std::vector<float> at;
    float y = 0;
    for (const Json& l : r.lines) {
      if (l.value("ev", "") == "frame") y = l["player"][1].get<float>();
      if (l.value("ev", "") == "player" && l["event"] == "OnDie") at.push_back(y);
    }
    return at;
  };
  const std::string script = Script(dives);

  Result sea = Run(
      {"--trace-frames", "--frames", "800", "--set", "RespawnPlayer.win=false", "--input", script});
  ASSERT_EQ(sea.status, 0) << sea.err;
  EXPECT_EQ(sea.Saves("DiveDieNum"), (std::vector<int>{1, 2, 3}));
  for (float y : deaths(sea)) EXPECT_LT(y, -3.0f) << "in the sea";
  EXPECT_TRUE(sea.Has("scene", "name", "GAMEOVER"));

  // Birds only (no bomb, no diving bird), close together, from a tower with birds on every dive.
  SetUp();
  Result birds = Run({"--trace-frames", "--frames", "800", "--set", "Manager.divers=[]", "--set",
                      "Manager.ForceStartingJumpTo=6", "--set", "Manager.birdsMaxDistance=4",
                      "--input", Script(dives)});
  ASSERT_EQ(birds.status, 0) << birds.err;
  EXPECT_EQ(birds.Saves("DiveDieNum"), (std::vector<int>{1, 2, 3}));
  for (float y : deaths(birds)) EXPECT_GT(y, 0.0f) << "a bird, above the water";
  EXPECT_TRUE(birds.Has("scene", "name", "GAMEOVER"));
}

}  // namespace
