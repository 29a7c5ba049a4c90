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
};

}  // namespace sw
