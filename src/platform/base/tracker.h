// A parameterless multicast event: handlers run in the order they were attached.
#pragma once

#include <cstddef>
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
  bool HasHandlers() const { return Count() > 0; }
  size_t Count() const { return handlers_.size() - empty_; }
  void Clear() {
    handlers_.clear();
    empty_ = 0;
  }

 private:
  struct Entry {
    Id id;
    std::function<void()> fn;
  };
  std::vector<Entry> handlers_;  // by id; a detached entry has no fn until the list closes up
  size_t empty_ = 0;
  Id next_ = 1;
};

}  // namespace sw
