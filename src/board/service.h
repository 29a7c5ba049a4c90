// The daily board's HTTP interface, apart from any HTTP library: a request in, a response out.
// The server (server.cpp) carries requests to it; tests and the fuzzer call it straight.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "store.h"

namespace board {

struct Request {
  std::string method, path;  // path without the query
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body, address;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

// What replaying a submitted run showed.
struct Verdict {
  enum Kind { kAccepted, kRefused, kDamaged, kFailed } kind = kFailed;
  std::string reason;  // why, when not accepted
  std::string day;     // the daily dive's day the run was played on ("YYYY-MM-DD")
  int height = 0;      // metres the run reached
  long long frames = 0;
};

class Verifier {
 public:
  virtual ~Verifier() = default;
  virtual Verdict Verify(const std::string& replay) = 0;
};

struct Limits {
  size_t maxBody = 1 << 20;    // bytes of a replay
  int perPlayerPerMinute = 6;  // submissions
  int perAddressPerMinute = 30;
  int topMax = 100;
};

// Counts events per key over the last minute.
class RateLimit {
 public:
  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}
  // Counts one for `key` at `now` (seconds) unless it is over its limit: false then.
  bool Take(const std::string& key, double now);

 private:
  int perMinute_;
  std::mutex m_;
  std::map<std::string, std::deque<double>> seen_;
};

class Service {
 public:
  // `now` gives the time in seconds since 1970 (UTC).
  Service(Store& store, Verifier& verifier, Limits limits = {},
          std::function<double()> now = nullptr);
  Response Handle(const Request& r);

  // "YYYY-MM-DD" of a time in seconds since 1970, in UTC.
  static std::string DayOf(double secondsSince1970);
  static bool ValidDay(const std::string& day);
  static bool ValidId(const std::string& id);      // 32 lower-case hex digits
  static bool ValidToken(const std::string& t);    // 64 lower-case hex digits
  static bool ValidName(const std::string& name);  // 1-16 letters, digits, spaces, - _ .
  // The stored form of a token: hex SHA-256 of the salt and the token.
  static std::string HashToken(const std::string& salt, const std::string& token);

 private:
  Response Submit(const Request& r, const std::string& day);
  Response Top(const Request& r, const std::string& day);
  Response PlayerLine(const std::string& day, const std::string& id);
  Response ReplayOf(const std::string& day, const std::string& rank);

  Store& store_;
  Verifier& verifier_;
  Limits limits_;
  std::function<double()> now_;
  RateLimit perPlayer_, perAddress_;
  std::mutex busyM_;
  std::set<std::string> busy_;  // players with a verification running
};

}  // namespace board
