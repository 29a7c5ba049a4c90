// The host application around the game: an object of a named class with one method that takes
// one text, and messages the host sends back to a named scene object.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/statics.h"

namespace sw {

class HostObject {
 public:
  virtual ~HostObject() = default;
  virtual void Call(const std::string& method, const std::string& text) = 0;
};

class Host {
 public:
  // Each backend installs how host objects are made (headless: a recording host).
  using Factory =
      std::function<std::shared_ptr<HostObject>(const std::string& className, std::string* error)>;
  static void SetFactory(Factory f) { factory_ = std::move(f); }
  // Null (with `error`) when the class cannot be made.
  static std::shared_ptr<HostObject> Create(const std::string& className, std::string* error);

  // Inbound: queued from any thread (a host calls in on its own), delivered on the main thread
  // at the start of a frame by calling the named operation (one text argument) on the object of
  // that name, in the order they were queued; one sender's messages keep their order.
  static void Post(const std::string& objectName, const std::string& method,
                   const std::string& text);
  static void Deliver();

 private:
  struct Message {
    std::string object, method, text;
    bool operator==(const Message&) const = default;
  };
  static inline Factory factory_;  // installed by the program's setup
  static inline std::mutex inboxLock_;
  SW_STATIC(std::vector<Message>, inbox_);  // guarded by inboxLock_
};

// Records every outbound message in the trace (headless runs).
class RecordingHost final : public HostObject {
 public:
  void Call(const std::string& method, const std::string& text) override;
  SW_STATIC(std::vector<std::string>, sent);  // for tests
};

}  // namespace sw
