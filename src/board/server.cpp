/*
 * Runs the board as a process: it reads the options, opens the store and serves HTTP until a stop
 * signal arrives. A GET or POST under /v1/ is copied into a plain Request, handed to
 * Service::Handle on one of httplib's threads, and its Response copied back. Meanwhile the calling
 * thread blocks in listen_after_bind and a watcher thread waits for the signal to stop the server.
 * Shutdown keeps an order: listening ends, the watcher is joined, then the pool is drained.
 */
#include "server.h"

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "service.h"
#include "store.h"
#include "verifier.h"

namespace board {
namespace {

const char* kUsage =
    "usage: seaward board --listen HOST:PORT --store sqlite:PATH|postgresql://... [--workers N]\n"
    "                     [--per-player N] [--per-address N]   submissions a minute (0: no "
    "limit)\n";

std::string Stamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Header names are lowered because the service looks them up in lower case. When a parameter or
// header is repeated, the last one iterated wins.
Request FromHttp(const httplib::Request& h) {
  Request r;
  r.method = h.method;
  r.path = h.path;
  for (const auto& [k, v] : h.params) r.query[k] = v;
  for (const auto& [k, v] : h.headers) {
    std::string name = k;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    r.headers[name] = v;
  }
  r.body = h.body;
  r.address = h.remote_addr;
  return r;
}

// The server being run, for the signal's thread.
httplib::Server* g_server = nullptr;

}  // namespace

int RunBoard(const std::vector<std::string>& args, const std::string& exe, std::ostream& out,
             std::ostream& err) {
  std::string listen, storeSpec;
  // hardware_concurrency may answer 0 when it cannot tell; the pool still gets one worker.
  int workers = int(std::max(1u, std::thread::hardware_concurrency()));
  Limits limits;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const bool number = a == "--workers" || a == "--per-player" || a == "--per-address";
    // Checked before a branch below reads args[++i], so a trailing "--store" ends with status 2
    // instead of reading past the end.
    if ((a == "--listen" || a == "--store" || number) && !hasValue) {
      err << "seaward board: " << a << " needs a value\n" << kUsage;
      return 2;
    }
    if (a == "--listen") {
      listen = args[++i];
    } else if (a == "--store") {
      storeSpec = args[++i];
    } else if (number) {
      const std::string& n = args[++i];
      const int least = a == "--workers" ? 1 : 0;
      // Six digits at most keep stoi inside an int, and a sign is not a digit, so "-1" is refused.
      // "0" passes for the two limits but not for --workers.
      if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(n) < least) {
        err << "seaward board: " << a << " takes a whole number from " << least << ", not \"" << n
            << "\"\n";
        return 2;
      }
      (a == "--workers"      ? workers
       : a == "--per-player" ? limits.perPlayerPerMinute
                             : limits.perAddressPerMinute) = std::stoi(n);
    } else if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else {
      err << "seaward board: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  const size_t colon = listen.rfind(':');
  if (listen.empty() || colon == std::string::npos || colon + 1 == listen.size() ||
      listen.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
    err << "seaward board: --listen takes HOST:PORT, e.g. 127.0.0.1:8787\n" << kUsage;
    return 2;
  }
  const std::string host = listen.substr(0, colon);
  const int port = std::stoi(listen.substr(colon + 1));
  if (storeSpec.empty()) {
    err << "seaward board: --store is needed\n" << kUsage;
    return 2;
  }
  std::string e;
  std::unique_ptr<Store> store = OpenStore(storeSpec, &e);
  if (!store) {
    err << "seaward board: " << e << "\n";
    return 2;
  }
  // The service keeps references to the store and the pool, so both are declared before it and
  // destroyed after it.
  WorkerPool pool(exe, workers);
  Service service(*store, pool, limits);

  httplib::Server server;
  server.set_payload_max_length(limits.maxBody);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  // One line a request: when, who, what, the answer and how long it took.
  static thread_local std::chrono::steady_clock::time_point began;
  // httplib calls this and the logger on the same thread for a given request, so a thread_local
  // start time needs no lock. Unhandled lets normal routing go on.
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    began = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  std::mutex logM;
  server.set_logger([&logM](const httplib::Request& q, const httplib::Response& s) {
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - began)
                             .count();
    // Requests end on several threads; the lock keeps each log line whole.
    std::lock_guard<std::mutex> lock(logM);
    std::cout << Stamp() << " " << q.remote_addr << " " << q.method << " " << q.path << " "
              << s.status << " " << ms << "ms" << std::endl;
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& s) {
    // Error answers made by the service already carry a body and stay as they are. Only httplib's
    // own, such as a 413 for a body over the payload limit, are filled in here.
    if (!s.body.empty()) return;
    if (s.status == 413)
      s.set_content(R"({"accepted":false,"reason":"the replay is too large"})", "application/json");
    else
      s.set_content(R"({"error":"not found"})", "application/json");
  });
  auto handle = [&service](const httplib::Request& q, httplib::Response& s) {
    const Response r = service.Handle(FromHttp(q));
    s.status = r.status;
    s.set_content(r.body, r.contentType.c_str());
  };
  server.Get(R"(/v1/.*)", handle);
  server.Post(R"(/v1/.*)", handle);
  // The game's page may be served from another origin than the board: every answer may be read
  // by any page (no cookies are involved: a player proves who they are by a header, which a
  // page can only send when it holds the token), and the preflight of a submission allows the
  // board's own headers.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  server.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& s) {
    s.status = 204;
    s.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    s.set_header("Access-Control-Allow-Headers",
                 "Content-Type, X-Seaward-Player, X-Seaward-Token, X-Seaward-Name");
    s.set_header("Access-Control-Max-Age", "86400");
  });

  // SIGINT and SIGTERM stop the server from a thread of its own, after which the requests in
  // flight are finished before the pool stops.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the watcher and httplib's threads start, since new threads inherit the mask;
  // sigwait needs the signals blocked to receive them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer then causes a failed write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  g_server = &server;
  std::atomic<bool> signalled{false};
  std::thread watcher([&stopSignals, &signalled] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    signalled = true;
    if (g_server) g_server->stop();
  });
  // Binding apart from listening lets a port in use be reported before the log says the board is
  // listening.
  if (!server.bind_to_port(host.c_str(), port)) {
    err << "seaward board: cannot listen on " << listen << "\n";
    // The watcher still sits in sigwait; without a signal sent to it, join would never return.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return 2;
  }
  std::cout << Stamp() << " board listening on " << listen << " (" << workers << " verifiers)"
            << std::endl;
  server.listen_after_bind();
  // Listening can also end without a signal, and then the watcher has to be woken the same way.
  if (!signalled) pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  g_server = nullptr;
  pool.Drain();
  std::cout << Stamp() << " board stopped" << std::endl;
  return 0;
}

}  // namespace board
