// The command line as other tools use it: exit statuses, messages, the trace, the saves.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string TempDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("seaward-cli-" + std::to_string(getpid())) / name;
  fs::create_directories(p);
  return p.string();
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the game binary with the fixture scenes; stdout and stderr captured.
Result Seaward(const std::string& args) {
  std::string dir = TempDir("io");
  std::string cmd = "SEAWARD_SCENES='" + seaward::test::Fixtures() + "' SDL_VIDEODRIVER=dummy " +
                    "SDL_AUDIODRIVER=dummy '" SEAWARD_BINARY "' " + args + " >'" + dir +
                    "/out' 2>'" + dir + "/err'";
  Result r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir + "/out");
  r.err = Slurp(dir + "/err");
  return r;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  std::string path = TempDir("files") + "/" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(CommandLine, BadArgumentsAndBadDataExitWithStatusTwoAndOneClearLine) {
  std::string badScript = WriteFile("bad.txt", "# a comment\n10 tap 100 200\n12 jump\n");
  std::string data = TempDir("bad-args");
  struct Case {
    std::string args;
    std::string expect;  // in stderr
  };
  const Case cases[] = {
      {"--headless --bogus", "unknown option --bogus"},
      {"--headless --seed abc", "bad --seed abc"},
      {"--headless --frames", "--frames needs a value"},
      {"--headless --screenshot shot.png", "expected FILE@FRAME"},
      {"--headless --set Player.jumpPower", "expected Comp.field=VALUE"},
      {"--headless --data-dir " + data + " --scene SMOKE --set Nope.x=1", "unknown component \"Nope\""},
      {"--headless --data-dir " + data + " --scene NOWHERE", "no scene named \"NOWHERE\""},
      {"--headless --data-dir " + data + " --scene SMOKE --input " + badScript,
       badScript + ":3: unknown event \"jump\""},
      {"--headless --data-dir " + data + " --scene SMOKE --input /no/such/file", "cannot read"},
      {"prefs frobnicate --data-dir " + data, "usage"},
  };
  for (const Case& c : cases) {
    Result r = Seaward(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.err;
  }
}

TEST(CommandLine, TraceIsJsonLinesWithFrameTimeAndEvent) {
  std::string script = WriteFile("click.txt", "5 click Nowhere/Button\n");
  Result r = Seaward("--headless --scene SMOKE --frames 20 --trace - --trace-frames --input " + script +
                  " --data-dir " + TempDir("trace"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> evs;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    ASSERT_TRUE(j.contains("frame") && j.contains("t") && j.contains("ev")) << line;
    evs.push_back(j);
  }
  ASSERT_GE(evs.size(), 3u);
  EXPECT_EQ(evs.front()["ev"], "scene");
  EXPECT_EQ(evs.front()["name"], "SMOKE");
  EXPECT_EQ(evs.back()["ev"], "end");
  EXPECT_EQ(evs.back()["frames"], 20);
  int frameLines = 0;
  bool warned = false;
  for (auto& e : evs) {
    if (e["ev"] == "frame") ++frameLines;
    if (e["ev"] == "log" && e["level"] == "warning" && e["frame"] == 5) warned = true;
  }
  EXPECT_EQ(frameLines, 20);
  EXPECT_TRUE(warned) << "a click on a missing button is logged in its frame";
}

TEST(CommandLine, SameSeedAndInputGiveTheSameTraceByteForByte) {
  std::string script = WriteFile("same.txt", "3 down 300 400\n9 up\n");
  auto run = [&](const std::string& tag) {
    std::string trace = TempDir("det") + "/" + tag + ".jsonl";
    Result r = Seaward("--headless --scene SMOKE --frames 120 --seed 7 --trace-frames --trace " +
                    trace + " --input " + script + " --data-dir " + TempDir("det-" + tag));
    EXPECT_EQ(r.status, 0) << r.err;
    return Slurp(trace);
  };
  std::string a = run("a"), b = run("b");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST(CommandLine, PrefsPersistAcrossProcesses) {
  std::string data = TempDir("prefs");
  EXPECT_EQ(Seaward("prefs set diamonds 250 --data-dir " + data).status, 0);
  EXPECT_EQ(Seaward("prefs set character 2captain --data-dir " + data).status, 0);
  Result get = Seaward("prefs get diamonds --data-dir " + data);
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.out, "250\n");
  Result list = Seaward("prefs list --data-dir " + data);
  EXPECT_NE(list.out.find("character=\"2captain\""), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("diamonds=250"), std::string::npos) << list.out;
  EXPECT_EQ(Seaward("prefs get nothing --data-dir " + data).status, 1);
}

}  // namespace
