// Requests to the daily board: the first line is "METHOD PATH?QUERY", then header lines
// "Name: value" up to a blank line, then the body, as a client would send them. The service
// answers each from a store in memory; a body that reads as a replay is played as the board's
// verifier plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "board/service.h"
#include "board/store.h"
#include "board/verifier.h"

namespace {

struct Playing : board::Verifier {
  board::Verdict Verify(const std::string& replay) override {
    return board::VerifyHere(replay, SEAWARD_SOURCE_DIR "/build/fuzz/fuzz/board_http_fuzz", "/tmp");
  }
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<board::Store> store = [] {
    std::string err;
    auto s = board::OpenSqliteStore(":memory:", &err);
    if (!s) __builtin_trap();
    return s;
  }();
  static Playing verifier;
  // A fixed noon, so that the day of a seed's request stays open.
  static board::Service service(*store, verifier, board::Limits{}, [] { return 1798977600.0; });

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  board::Request r;
  std::string line;
  std::getline(in, line);
  const size_t space = line.find(' ');
  r.method = line.substr(0, space);
  std::string target = space == std::string::npos ? "" : line.substr(space + 1);
  const size_t q = target.find('?');
  r.path = target.substr(0, q);
  if (q != std::string::npos) {
    std::istringstream query(target.substr(q + 1));
    for (std::string kv; std::getline(query, kv, '&');) {
      const size_t eq = kv.find('=');
      r.query[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
  }
  while (std::getline(in, line) && !line.empty()) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    r.headers[Lower(line.substr(0, colon))] = line.substr(v);
  }
  const std::streamoff at = in.tellg();
  const size_t body = at < 0 ? size : size_t(at);
  r.body = text.substr(std::min(body, text.size()));
  r.address = "127.0.0.1";
  const board::Response answer = service.Handle(r);
  if (answer.status < 200 || answer.status > 599) __builtin_trap();
  return 0;
}
