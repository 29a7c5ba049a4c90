/*
 * Performs HTTP requests on a fixed group of worker threads. Start queues a job, a worker takes
 * the oldest one and runs it with a client of its own, and the answer goes to done_, from which
 * Collect moves it to the caller. One mutex guards the queue, the answers, the set of clients in
 * flight and the stop flag; it is not held during the transfer, so Start and Collect do not wait
 * for the network.
 */
#include "platform/backends/http_desktop.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace sw {

namespace {

// An answer larger than this is cut off and reported as no answer: nothing the game asks for
// is anywhere near it, and a peer must not fill the memory.
constexpr size_t kMostAnswerBytes = 4u << 20;

class DesktopBackend : public HttpBackend {
 public:
  explicit DesktopBackend(int threads) {
    // Set in full before the first thread starts, because a worker counts itself out when it ends.
    // Fewer than one thread becomes one, or queued jobs would have nobody to take them.
    working_ = threads < 1 ? 1 : threads;
    for (int i = 0; i < working_; ++i)
      workers_.emplace_back([this] {
        Work();
        std::lock_guard<std::mutex> lock(m_);
        --working_;
      });
  }

  ~DesktopBackend() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
      waiting_.clear();
    }
    wake_.notify_all();
    // A socket shut just before its request connected would let that request run on: shut
    // again until every worker has seen the end.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_);
        if (working_ == 0) break;
        // The pointers are good while m_ is held: Fetch takes its client out of active_ under the
        // same lock before the client is destroyed.
        for (httplib::Client* c : active_) c->stop();
      }
      // Slept without the lock, which the workers need to leave active_ and to lower working_.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (std::thread& t : workers_) t.join();
  }

  void Start(HttpId id, HttpRequest request) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      waiting_.push_back({id, std::move(request)});
    }
    wake_.notify_one();
  }

  void Collect(std::vector<HttpDone>& out) override {
    std::lock_guard<std::mutex> lock(m_);
    for (HttpDone& d : done_) out.push_back(std::move(d));
    done_.clear();
  }

 private:
  struct Job {
    HttpId id;
    HttpRequest request;
  };

  void Work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        job = std::move(waiting_.front());
        waiting_.pop_front();
      }
      HttpResponse answer = Fetch(job.request);
      std::lock_guard<std::mutex> lock(m_);
      if (stopping_) return;
      done_.push_back({job.id, std::move(answer)});
    }
  }

  HttpResponse Fetch(const HttpRequest& r) {
    HttpResponse answer;
    std::string origin, rest;
    if (!SplitUrl(r.url, origin, rest)) {
      answer.error = "not an http:// or https:// address";
      return answer;
    }
    httplib::Client client(origin);
    if (!client.is_valid()) {
      answer.error = "cannot reach " + origin;
      return answer;
    }
    client.set_connection_timeout(r.timeoutSeconds, 0);
    client.set_read_timeout(r.timeoutSeconds, 0);
    client.set_write_timeout(r.timeoutSeconds, 0);
    {
      std::lock_guard<std::mutex> lock(m_);
      // Tested under the same lock as the insert: either this worker sees the stop, or the
      // destructor finds the client in active_.
      if (stopping_) return answer;
      active_.insert(&client);
    }
    httplib::Request q;
    q.method = r.method;
    q.path = rest;
    for (const auto& [k, v] : r.headers) q.headers.emplace(k, v);
    if (!r.body.empty() || r.method == "POST" || r.method == "PUT") {
      q.body = r.body;
      q.headers.emplace("Content-Type",
                        r.contentType.empty() ? "application/octet-stream" : r.contentType);
    }
    bool tooLarge = false;
    std::string body;
    q.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
      // Exactly 4,194,304 bytes still pass; one more sets the flag and returns false, which makes
      // send give up.
      if (body.size() + n > kMostAnswerBytes) return tooLarge = true, false;
      body.append(data, n);
      return true;
    };
    httplib::Response s;
    httplib::Error e = httplib::Error::Success;
    const bool ok = client.send(q, s, e);
    {
      std::lock_guard<std::mutex> lock(m_);
      active_.erase(&client);
    }
    // Asked before ok, since the cut-off also makes send fail and its own error would hide the
    // reason. A 404 is no failure here: it arrives as a status with its body.
    if (tooLarge) {
      answer.error = "the answer is larger than " + std::to_string(kMostAnswerBytes) + " bytes";
    } else if (!ok) {
      answer.error = httplib::to_string(e);
    } else {
      answer.status = s.status;
      answer.body = std::move(body);
    }
    return answer;
  }

  std::mutex m_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int working_ = 0;  // workers not yet returned
  std::deque<Job> waiting_;
  std::vector<HttpDone> done_;
  std::set<httplib::Client*> active_;
  std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<HttpBackend> DesktopHttp(int threads) {
  return std::make_unique<DesktopBackend>(threads);
}

}  // namespace sw
