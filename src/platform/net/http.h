// Asking another machine over HTTP without ever waiting for it. A request is handed over with
// Send and goes out at once, on a thread of the backend's (the desktop) or the browser's own
// fetch; its answer is collected by Poll, on the caller's thread, so no answer ever reaches the
// game from another thread or in the middle of a step. Without a backend (a headless run, the
// verifier) every request fails, at the next Poll, with "no network here".
//
// Nothing here is ever part of a run: what an answer says may change what a menu shows, never
// a step of the game.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sw {

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // "http://host[:port]/path?query" ("https://" where the backend has it)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType;  // the body's, when there is one
  int timeoutSeconds = 30;  // to connect, and then for the whole answer
};

struct HttpResponse {
  int status = 0;  // the HTTP status; 0 when no answer came (`error` says why)
  std::string body;
  std::string error;
};

using HttpId = unsigned long long;

struct HttpDone {
  HttpId id = 0;
  HttpResponse response;
};

// What a platform provides: requests started, answers handed back when asked.
class HttpBackend {
 public:
  virtual ~HttpBackend() = default;
  // Starts the request; may be called on the game's thread only, and must not wait for it.
  virtual void Start(HttpId id, HttpRequest request) = 0;
  // Appends the answers that finished since the last call, in the order they finished.
  virtual void Collect(std::vector<HttpDone>& out) = 0;
};

class Http {
 public:
  // The program's backend (null: none). A backend taken away drops its requests unanswered.
  static void Use(std::unique_ptr<HttpBackend> backend);
  static bool HasBackend();
  // Starts a request and returns its id (never 0); its answer comes from a later Poll.
  static HttpId Send(HttpRequest request);
  // The answers finished since the last Poll.
  static std::vector<HttpDone> Poll();
};

// "scheme://host[:port]" and the rest ("/path?query", "/" when there is none) of an absolute
// http or https URL. False for anything else.
bool SplitUrl(const std::string& url, std::string& origin, std::string& rest);

// `bytes` random bytes as lower-case hex, from the system's source of randomness (the kernel's;
// in the browser, crypto.getRandomValues), never the game's seeded one: for secrets and ids
// that must differ between players.
std::string RandomHex(int bytes);

}  // namespace sw
