/*
 * Decides whether a submitted replay earns its height, by checking it and playing it again in a
 * child process. Verify borrows a worker from the pool, or starts one, and Exchange sends the
 * replay down a pipe as a byte count and the bytes. On the other side RunVerifyWorker hands the
 * bytes to VerifyHere, whose Verdict travels back as one line of JSON. The pool's counters and
 * idle list are shared between calling threads under m_, while a borrowed worker belongs to one
 * call, so its pipes are used without the lock.
 */
#include "verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/headless.h"
#include "app/options.h"
#include "app/replay.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"

namespace board {
namespace {

// The longest run the board plays: half an hour of game.
constexpr long long kMaxFrames = 30LL * 60 * 60;

// Makes a reason out of what the engine printed: line ends go from the back and the prefix from
// the front, so "seaward: bad end\n" becomes "bad end".
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  const std::string prefix = "seaward: ";
  if (s.rfind(prefix, 0) == 0) s = s.substr(prefix.size());
  return s;
}

// A pipe may take only part of the bytes, so the pointer and count move on until nothing is left.
// An interrupted write is tried again.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// The names are looked up by the enum's value, so their order must follow Verdict's kinds, and
// FromJson must know the same words.
nlohmann::json ToJson(const Verdict& v) {
  static const char* kinds[] = {"accepted", "refused", "damaged", "failed"};
  return {{"kind", kinds[v.kind]},
          {"reason", v.reason},
          {"day", v.day},
          {"height", v.height},
          {"frames", v.frames}};
}

Verdict FromJson(const std::string& line) {
  Verdict v;
  // With exceptions off, a broken line gives a discarded value, which is not an object and falls
  // into the branch below.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("kind")) {
    v.reason = "the verifier answered nonsense";
    return v;
  }
  const std::string k = j.value("kind", "");
  v.kind = k == "accepted"  ? Verdict::kAccepted
           : k == "refused" ? Verdict::kRefused
           : k == "damaged" ? Verdict::kDamaged
                            : Verdict::kFailed;
  v.reason = j.value("reason", "");
  v.day = j.value("day", "");
  v.height = j.value("height", 0);
  v.frames = j.value("frames", 0LL);
  return v;
}

// The first input of a replay no player could have given: "" when there is none.
std::string ScriptedInput(const seaward::ReplayFrames& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const seaward::FrameInput in = frames[i];
    const std::string at = " at frame " + std::to_string(i + 1);
    if (!in.clicks.empty()) return "a press of " + in.clicks.front() + at;
    if (!in.hosts.empty()) return "a host message " + in.hosts.front().first + at;
    for (const std::string& m : in.moments)
      if (m.rfind("page ", 0) != 0) return "\"" + m + "\"" + at;
  }
  return {};
}

}  // namespace

Verdict VerifyHere(const std::string& text, const std::string& exe, const std::string& scratch) {
  Verdict v;
  seaward::Replay r;
  std::string err, warning;
  if (!seaward::ParseReplay(text, "the replay", r, &err)) {
    v.kind = Verdict::kDamaged;
    v.reason = err;
    return v;
  }
  if (!seaward::CheckReplayBuild(r, "the replay", sw::SceneLibrary::Locate(exe), false, &err,
                                 &warning)) {
    v.kind = Verdict::kRefused;
    v.reason = err;
    return v;
  }
  if (!r.sets.empty()) {
    // Changed editor values make another game: a sea that never kills, no birds...
    v.kind = Verdict::kRefused;
    v.reason = "the run was played with changed game values (" + r.sets.front() +
               "); the board takes only the game as it ships";
    return v;
  }
  for (const seaward::Saves* saves : {&r.saves, &r.endSaves})
    for (const auto& [key, value] : *saves)
      if (seaward::IsBoardSave(key)) {
        // A replay the board keeps is served to everyone: a player's token must never be in one.
        v.kind = Verdict::kRefused;
        v.reason = "the replay carries the board's own saves (\"" + key +
                   "\"); the game never writes them into a replay";
        return v;
      }
  if ((long long)r.frames.size() <= kMaxFrames) {
    // A player's own recording holds what the player did and what the page went through (hidden,
    // shown, turned). Button presses by name, host messages and the test scripts' moments (a
    // touch that puts the diver anywhere, hearts given back) only ever come from an input
    // script: played here they would make any height.
    const std::string scripted = ScriptedInput(r.frames);
    if (!scripted.empty()) {
      v.kind = Verdict::kRefused;
      v.reason =
          "the replay carries scripted input (" + scripted + "); the board takes only played runs";
      return v;
    }
  }
  // The limit is 30 * 60 * 60 = 108000: a replay of exactly that many frames is played, one of
  // 108001 is refused before the engine starts.
  if ((long long)r.frames.size() > kMaxFrames) {
    v.kind = Verdict::kRefused;
    v.reason = "the run is longer than the board plays (" + std::to_string(kMaxFrames) + " frames)";
    return v;
  }
  // Each run overwrites the same name. That works because a worker plays one replay at a time in a
  // directory of its own.
  const std::string file = scratch + "/submission.replay";
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
      v.reason = "the verifier cannot write its scratch copy";
      return v;
    }
  }
  seaward::Options o;
  o.headless = true;
  o.replayFile = file;
  o.dataDir = scratch;
  std::ostringstream said;
  // What the engine says on std::cerr becomes the reason. The old buffer goes back before `said`
  // is destroyed, or the stream would be left pointing at a dead one.
  std::streambuf* was = std::cerr.rdbuf(said.rdbuf());
  const int status = seaward::RunHeadless(o, exe);
  std::cerr.rdbuf(was);
  v.frames = (long long)r.frames.size();
  if (status == 1) {
    // The recording's end and the replayed end differ: edited inputs or edited saves.
    v.kind = Verdict::kRefused;
    v.reason = Trimmed(said.str());
    return v;
  }
  if (status != 0) {
    v.kind = Verdict::kDamaged;
    v.reason = Trimmed(said.str());
    return v;
  }
  const RunFacts facts = LastRunFacts();
  v.day = facts.day;
  v.height = facts.height;
  if (v.day.empty()) {
    v.kind = Verdict::kRefused;
    v.reason = "the replay is not of a daily dive";
  } else if (!facts.ended) {
    v.kind = Verdict::kRefused;
    v.reason = "the replay stops before its daily dive is over";
  } else {
    v.kind = Verdict::kAccepted;
  }
  return v;
}

int RunVerifyWorker(const std::string& exe) {
  // The answers go out on the first stdout; whatever the engine prints goes to stderr.
  const int answers = dup(1);
  // Every run reads the same pictures, sounds and font: decoded once, for all of them.
  sw::Resources::KeepLoaded(true);
  dup2(2, 1);
  char tmpl[] = "/tmp/seaward-verify-XXXXXX";
  const char* scratch = mkdtemp(tmpl);
  if (answers < 0 || !scratch) return 1;
  std::string line;
  while (std::getline(std::cin, line)) {
    // For "5\nhello" getline eats the newline and the read below takes exactly five bytes. A size
    // below 0 or above 64 MiB ends the worker.
    const long long n = std::atoll(line.c_str());
    if (n < 0 || n > (64LL << 20)) break;
    std::string body(size_t(n), '\0');
    if (!std::cin.read(body.data(), n)) break;
    // dump() without an indent stays on one line and escapes line breaks inside strings, so the
    // added newline is the one Exchange waits for.
    const std::string out = ToJson(VerifyHere(body, exe, scratch)).dump() + "\n";
    if (!WriteAll(answers, out.data(), out.size())) break;
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}

// No process starts here: free_ counts the workers that may still be started, at least one so that
// Verify has something to wait for.
WorkerPool::WorkerPool(std::string executable, int workers, double timeoutSeconds)
    : exe_(std::move(executable)), timeout_(timeoutSeconds), free_(workers < 1 ? 1 : workers) {}

WorkerPool::~WorkerPool() { Drain(); }

bool WorkerPool::Start(Worker& w) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps other workers from inheriting these ends; a stray copy of the write end
  // would stop this worker from seeing its input close.
  if (pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]), close(toChild[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    execl(exe_.c_str(), exe_.c_str(), "board-verify", static_cast<char*>(nullptr));
    // Reached only when the exec fails. _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  w.pid = pid;
  w.in = toChild[1];
  w.out = fromChild[0];
  return true;
}

void WorkerPool::Stop(Worker& w) {
  if (w.in >= 0) close(w.in);
  if (w.out >= 0) close(w.out);
  if (w.pid > 0) {
    kill(w.pid, SIGKILL);
    waitpid(w.pid, nullptr, 0);
  }
  // The pid of -1 tells Verify to count the slot as free again.
  w = Worker{};
}

bool WorkerPool::Exchange(Worker& w, const std::string& replay, std::string& line) {
  const std::string head = std::to_string(replay.size()) + "\n";
  if (!WriteAll(w.in, head.data(), head.size()) || !WriteAll(w.in, replay.data(), replay.size()))
    return false;
  // One deadline covers all the reads, so an answer that arrives in pieces gains no time with each
  // piece.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_);
  line.clear();
  char buf[4096];
  while (line.empty() || line.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{w.out, POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(w.out, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    line.append(buf, size_t(n));
  }
  return true;
}

Verdict WorkerPool::Verify(const std::string& replay) {
  Worker w;
  {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return draining_ || !idle_.empty() || free_ > 0; });
    if (draining_) {
      Verdict v;
      v.reason = "the board is shutting down";
      return v;
    }
    if (!idle_.empty()) {
      w = idle_.back();
      idle_.pop_back();
    } else {
      --free_;
    }
    ++busy_;
  }
  std::string line;
  const bool ok = (w.pid > 0 || Start(w)) && Exchange(w, replay, line);
  Verdict v;
  if (ok) {
    v = FromJson(line);
  } else {
    // A late answer could still arrive in the pipe and be taken for the next replay's, so the
    // worker is ended rather than reused.
    Stop(w);
    v.reason = "the run could not be verified (the verifier stopped or took too long)";
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    if (w.pid > 0)
      idle_.push_back(w);
    else
      ++free_;
    --busy_;
  }
  // Verify and Drain wait on the same variable for different conditions; waking just one could
  // pick a waiter that cannot go on.
  cv_.notify_all();
  return v;
}

void WorkerPool::Drain() {
  std::unique_lock<std::mutex> lock(m_);
  // With busy_ at zero each living worker is in idle_, so the loop below reaches them all.
  cv_.wait(lock, [this] { return busy_ == 0; });
  draining_ = true;
  for (Worker& w : idle_) {
    // Closing its input ends a worker's loop; it is waited for.
    close(w.in);
    w.in = -1;
    if (w.out >= 0) close(w.out);
    w.out = -1;
    waitpid(w.pid, nullptr, 0);
  }
  idle_.clear();
  cv_.notify_all();
}

}  // namespace board
