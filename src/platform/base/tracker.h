// A parameterless multicast event: handlers run in the order they were attached.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sw {

class Tracker {
 public:
  using Id = uint64_t;
  Id Attach(std::function<void()> fn);
  void Detach(Id id);
  void Raise();
  bool HasHandlers() const { return !handlers_.empty(); }
  size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  struct Entry {
    Id id;
    std::function<void()> fn;
  };
  std::vector<Entry> handlers_;
  Id next_ = 1;
};

}  // namespace sw
