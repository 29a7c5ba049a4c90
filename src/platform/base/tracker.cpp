#include "platform/base/tracker.h"

#include <algorithm>

namespace sw {

Tracker::Id Tracker::Attach(std::function<void()> fn) {
  Id id = next_++;
  if (fn) handlers_.push_back({id, std::move(fn)});
  return id;
}

void Tracker::Detach(Id id) {
  // Ids only grow, so the list is sorted by them. A detached entry is emptied where it stands and
  // the list closed up once half of it is empty: a scene of thousands of listeners leaves in
  // linear time.
  auto it = std::lower_bound(handlers_.begin(), handlers_.end(), id,
                             [](const Entry& e, Id v) { return e.id < v; });
  if (it == handlers_.end() || it->id != id || !it->fn) return;
  it->fn = nullptr;
  if (++empty_ * 2 > handlers_.size()) {
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return !e.fn; }),
        handlers_.end());
    empty_ = 0;
  }
}

void Tracker::Raise() {
  // The handlers attached when the raise begins, even if one of them detaches another.
  std::vector<std::function<void()>> copy;
  copy.reserve(Count());
  for (auto& h : handlers_)
    if (h.fn) copy.push_back(h.fn);
  for (auto& fn : copy) fn();
}

}  // namespace sw
