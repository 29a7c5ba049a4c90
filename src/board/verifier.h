// Proving a submitted run: the board plays the replay with the game's own engine, headless, and
// believes only the height the run reaches and the saves it ends with. The engine keeps its
// state in statics, so each run is played in a worker process of its own (the board's program
// started again as "seaward board-verify"), a pool of them as wide as the machine; a worker that
// crashes or runs too long is replaced and the submission answered as failed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "service.h"

namespace board {

// What the game says of the daily dive it last played in this process.
struct RunFacts {
  std::string day;  // empty: not a daily dive
  int height = 0;   // metres at the loss of the last heart
  bool ended = false;
};
RunFacts LastRunFacts();

// Plays one replay in this process and says what it showed. The engine is set up afresh for it.
Verdict VerifyHere(const std::string& replay, const std::string& executable,
                   const std::string& scratchDir);

// The worker's loop: requests on stdin ("<bytes>\n" then the replay), one JSON line each on
// stdout. Returns the exit status.
int RunVerifyWorker(const std::string& executable);

class WorkerPool : public Verifier {
 public:
  // `workers` processes of `executable`, started when first needed.
  WorkerPool(std::string executable, int workers, double timeoutSeconds = 20);
  ~WorkerPool() override;
  Verdict Verify(const std::string& replay) override;
  // Waits for the verifications in flight and stops the workers.
  void Drain();

 private:
  struct Worker {
    int pid = -1, in = -1, out = -1;
  };
  bool Start(Worker& w);
  void Stop(Worker& w);
  bool Exchange(Worker& w, const std::string& replay, std::string& line);

  std::string exe_;
  double timeout_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Worker> idle_;
  int free_ = 0, busy_ = 0;
  bool draining_ = false;
};

}  // namespace board
