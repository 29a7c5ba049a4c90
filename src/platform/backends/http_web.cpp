#include "platform/backends/http_web.h"

#include <emscripten.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

// Sends one request with fetch (never from the browser's HTTP cache). When it ends, its answer
// (or why none came) is copied into a buffer the game hands out and given back by id.
// clang-format off
EM_JS(void, seaward_http_fetch,
      (double id, const char* method, const char* url, const char* headers, const uint8_t* body,
       int bodySize, int hasBody, int timeoutMs), {
  var init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
              cache: 'no-store', credentials: 'omit'};
  if (hasBody) init.body = HEAPU8.slice(body, body + bodySize);
  var controller = typeof AbortController === 'function' ? new AbortController() : null;
  if (controller) init.signal = controller.signal;
  var timer = setTimeout(function() { if (controller) controller.abort(); }, timeoutMs);
  function finish(status, bytes) {
    clearTimeout(timer);
    var at = Module['_seaward_http_buffer'](bytes.length);
    if (bytes.length) HEAPU8.set(bytes, at);
    Module['_seaward_http_done'](id, status, bytes.length);
  }
  fetch(UTF8ToString(url), init).then(function(response) {
    return response.arrayBuffer().then(function(data) {
      finish(response.status, new Uint8Array(data));
    });
  }).catch(function(e) {
    var why = (e && e.name === 'AbortError') ? 'no answer in time' : String((e && e.message) || e);
    finish(0, new TextEncoder().encode(why));
  });
});
// clang-format on

namespace sw {

namespace {

class WebBackend;

// The live backend and the buffer the page copies an answer into.
struct Mailbox {
  WebBackend* backend = nullptr;
  std::vector<uint8_t> buffer;
};

Mailbox& TheMailbox() {
  static Mailbox m;
  return m;
}

class WebBackend : public HttpBackend {
 public:
  WebBackend() { TheMailbox().backend = this; }
  ~WebBackend() override {
    if (TheMailbox().backend == this) TheMailbox().backend = nullptr;
  }

  void Start(HttpId id, HttpRequest r) override {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [k, v] : r.headers) headers[k] = v;
    const bool hasBody = !r.body.empty() || r.method == "POST" || r.method == "PUT";
    if (hasBody && !r.contentType.empty()) headers["Content-Type"] = r.contentType;
    seaward_http_fetch(double(id), r.method.c_str(), r.url.c_str(), headers.dump().c_str(),
                       reinterpret_cast<const uint8_t*>(r.body.data()), int(r.body.size()),
                       hasBody ? 1 : 0, r.timeoutSeconds * 1000);
  }

  void Collect(std::vector<HttpDone>& out) override {
    for (HttpDone& d : done_) out.push_back(std::move(d));
    done_.clear();
  }

  void Arrived(HttpId id, int status, std::string bytes) {
    HttpDone d;
    d.id = id;
    d.response.status = status;
    (status ? d.response.body : d.response.error) = std::move(bytes);
    done_.push_back(std::move(d));
  }

 private:
  std::vector<HttpDone> done_;
};

}  // namespace

std::unique_ptr<HttpBackend> WebHttp() { return std::make_unique<WebBackend>(); }

}  // namespace sw

extern "C" {
EMSCRIPTEN_KEEPALIVE uint8_t* seaward_http_buffer(int size) {
  std::vector<uint8_t>& b = sw::TheMailbox().buffer;
  b.assign(size_t(size > 0 ? size : 0) + 1, 0);
  return b.data();
}
// A fetch ended: status 0 and the buffer saying why, or the answer's status and body.
EMSCRIPTEN_KEEPALIVE void seaward_http_done(double id, int status, int size) {
  sw::Mailbox& m = sw::TheMailbox();
  const std::string bytes(reinterpret_cast<const char*>(m.buffer.data()), size_t(size));
  if (m.backend) m.backend->Arrived(sw::HttpId(id), status, bytes);
}
}
