// The built game as other programs see it: started with arguments and an environment, its exit
// status, what it printed, and the JSON Lines trace it wrote.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/file_io.h"

extern char** environ;

namespace seaward::test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// An empty folder `name` of the running test's own. The process id keeps parallel ctest runs
// apart and the test's name keeps the tests of one process apart; calling again empties it.
inline fs::path TempDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test =
      info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
  fs::path p = fs::temp_directory_path() / ("seaward-" + std::to_string(getpid())) / test / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The whole file; empty when there is none, which the checks on its contents then report.
inline std::string ReadFile(const fs::path& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!sw::ReadWholeFile(path.string(), &bytes, &why)) return "";
  return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One JSON value a line. A line that is not JSON, a blank one too, fails the test: other tools
// read the trace line by line.
inline std::vector<Json> ParseTrace(const std::string& text) {
  std::vector<Json> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded())
      ADD_FAILURE() << "a trace line that is not JSON: " << line;
    else
      out.push_back(std::move(j));
  }
  return out;
}

// The lines of the trace whose "ev" is `ev`, in their order.
inline std::vector<Json> Events(const std::vector<Json>& trace, const std::string& ev) {
  std::vector<Json> out;
  for (const Json& l : trace)
    if (l.is_object() && l.value("ev", "") == ev) out.push_back(l);
  return out;
}

struct GameOutput {
  int status = -1;  // the exit status; -1 when the game did not start or did not exit by itself
  std::string out, err;
  std::string command;  // as a shell would take it, for failure messages
};

// The game binary, started straight away with `args`, each one argument as it stands (no shell
// in between, so paths with spaces or quotes need nothing). The environment is the test's own
// with SDL's dummy video and sound drivers, so nothing needs a display or a sound card, and
// `env` ("NAME=value") on top, which may name other drivers.
class GameProcess {
 public:
  explicit GameProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {})
      : out_(std::tmpfile()), err_(std::tmpfile()) {
    command_ = Quoted(SEAWARD_BINARY);
    for (const std::string& a : args) command_ += " " + Quoted(a);
    if (!out_ || !err_) return;
    std::vector<std::string> overrides{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    overrides.insert(overrides.end(), env.begin(), env.end());
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
      if (!Overridden(*e, overrides)) vars.push_back(*e);
    for (size_t i = 0; i < overrides.size(); ++i)
      if (!Overridden(overrides[i], {overrides.begin() + long(i) + 1, overrides.end()}))
        vars.push_back(overrides[i]);

    std::vector<char*> argv{const_cast<char*>(SEAWARD_BINARY)}, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fileno(out_), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, fileno(err_), STDERR_FILENO);
    if (posix_spawn(&pid_, SEAWARD_BINARY, &files, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      Reap(0);
    }
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
  }

  pid_t pid() const { return pid_; }
  // Whether the game has exited, without waiting for it.
  bool Ended() {
    if (pid_ > 0 && !ended_) Reap(WNOHANG);
    return pid_ <= 0 || ended_;
  }
  GameOutput Wait() {
    if (pid_ > 0 && !ended_) Reap(0);
    GameOutput o;
    o.command = command_;
    o.status = status_;
    o.out = Contents(out_);
    o.err = Contents(err_);
    return o;
  }
  // Ends the game at once with SIGKILL, as a phone that kills the app does, and waits for it.
  GameOutput Kill() {
    if (!Ended()) kill(pid_, SIGKILL);
    return Wait();
  }
  // Asks the game to quit as a window manager's close would (SDL turns SIGTERM into its quit
  // event), then waits for it.
  GameOutput Stop() {
    if (!Ended()) kill(pid_, SIGTERM);
    return Wait();
  }

 private:
  static bool Overridden(const std::string& var, const std::vector<std::string>& by) {
    const size_t eq = var.find('=');
    const std::string name = eq == std::string::npos ? var + "=" : var.substr(0, eq + 1);
    for (const std::string& b : by)
      if (b.compare(0, name.size(), name) == 0) return true;
    return false;
  }
  static std::string Quoted(const std::string& s) {
    if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_./=@:,+") == std::string::npos)
      return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  static std::string Contents(FILE* f) {
    std::string s;
    if (!f) return s;
    std::rewind(f);
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
  }
  void Reap(int flags) {
    int raw = 0;
    pid_t r;
    do r = waitpid(pid_, &raw, flags);
    while (r < 0 && errno == EINTR);
    if (r == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (r == pid_ || r < 0) ended_ = true;
  }

  FILE* out_;
  FILE* err_;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string command_;
};

// Runs the game to its end (see GameProcess for the arguments and environment).
inline GameOutput RunGame(const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
  return GameProcess(args, env).Wait();
}

}  // namespace seaward::test
