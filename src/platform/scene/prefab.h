// A template (an object tree saved in scenes/templates/NAME.json), by name: what a Prefab field
// of a component holds.
#pragma once

#include <string>

#include "platform/base/math.h"

namespace sw {

struct Prefab {
  std::string name;
  bool empty() const { return name.empty(); }
  // Where the template's root is saved (its "position"; (0, 0, 0) when it has none or the
  // template cannot be read): copies are often placed relative to it, or at its depth.
  Vec3 position() const;
  // The heights its root's collision shapes (boxes and circles) reach below and above the root,
  // as `lo` ≤ `hi`, with the root's own scale. False when it has none or cannot be read.
  bool ShapeSpan(float& lo, float& hi) const;
};

}  // namespace sw
