// The components of one kind that are live (enabled on an active object), kept as they enable
// and disable, so that a frame never searches the world for them. A member `liveSlot` on the
// kind holds its place; the set has no order of its own (users sort what they take from it).
#pragma once

#include <cstddef>
#include <vector>

namespace sw {

template <class T>
class LiveSet {
 public:
  static constexpr size_t kNone = size_t(-1);
  void Add(T* t) {
    if (t->liveSlot != kNone) return;
    t->liveSlot = items_.size();
    items_.push_back(t);
  }
  void Remove(T* t) {
    const size_t i = t->liveSlot;
    if (i >= items_.size() || items_[i] != t) return;
    items_[i] = items_.back();
    items_[i]->liveSlot = i;
    items_.pop_back();
    t->liveSlot = kNone;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace sw
