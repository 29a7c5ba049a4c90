#include "platform/base/tracker.h"

namespace sw {

Tracker::Id Tracker::Attach(std::function<void()> fn) {
  Id id = next_++;
  handlers_.push_back({id, std::move(fn)});
  return id;
}

void Tracker::Detach(Id id) {
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
    if (it->id == id) {
      handlers_.erase(it);
      return;
    }
}

void Tracker::Raise() {
  auto copy = handlers_;
  for (auto& h : copy) h.fn();
}

}  // namespace sw
