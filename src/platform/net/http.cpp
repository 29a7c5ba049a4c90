#include "platform/net/http.h"

#include <random>

namespace sw {

namespace {

// The program's backend and the requests that failed without one: configuration and a
// mailbox, not state of a run.
struct Channel {
  std::unique_ptr<HttpBackend> backend;
  HttpId next = 1;
  std::vector<HttpDone> unsent;  // failed before they went out, answered at the next Poll
};

Channel& TheChannel() {
  static Channel c;
  return c;
}

}  // namespace

void Http::Use(std::unique_ptr<HttpBackend> backend) { TheChannel().backend = std::move(backend); }

bool Http::HasBackend() { return TheChannel().backend != nullptr; }

HttpId Http::Send(HttpRequest request) {
  Channel& c = TheChannel();
  const HttpId id = c.next++;
  std::string origin, rest;
  if (!c.backend) {
    c.unsent.push_back({id, {0, {}, "no network here"}});
  } else if (!SplitUrl(request.url, origin, rest)) {
    c.unsent.push_back({id, {0, {}, "not an http:// or https:// address: " + request.url}});
  } else {
    c.backend->Start(id, std::move(request));
  }
  return id;
}

std::vector<HttpDone> Http::Poll() {
  Channel& c = TheChannel();
  std::vector<HttpDone> out;
  out.swap(c.unsent);
  if (c.backend) c.backend->Collect(out);
  return out;
}

bool SplitUrl(const std::string& url, std::string& origin, std::string& rest) {
  size_t scheme = 0;
  if (url.rfind("http://", 0) == 0)
    scheme = 7;
  else if (url.rfind("https://", 0) == 0)
    scheme = 8;
  else
    return false;
  const size_t slash = url.find_first_of("/?#", scheme);
  origin = url.substr(0, slash);
  if (origin.size() == scheme) return false;  // no host
  for (size_t i = scheme; i < origin.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(origin[i]);
    if (ch <= ' ' || ch == '@' || ch == '\\' || ch >= 0x7f) return false;
  }
  rest = slash == std::string::npos ? "/" : url.substr(slash);
  if (rest[0] != '/') rest = "/" + rest;
  const size_t hash = rest.find('#');
  if (hash != std::string::npos) rest.resize(hash);
  return true;
}

std::string RandomHex(int bytes) {
  // std::random_device is the system's source: the processor's or the kernel's on the desktop,
  // crypto.getRandomValues in the browser (emscripten's /dev/urandom).
  std::random_device source;
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    const unsigned v = source() & 0xffu;
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

}  // namespace sw
