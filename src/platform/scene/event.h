// A configurable event: calls bound in the scene data ("onClick": [{"target": …, "component": …,
// "op": …, "arg": …}]), then handlers added by code.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/objects/object.h"
#include "platform/objects/ref.h"

namespace sw {

class Event {
 public:
  struct Call {
    Ref<Object> target;
    std::string component;  // a component type on the target, or "Object"
    std::string op;
    nlohmann::json arg;  // null: no argument
  };
  std::vector<Call> calls;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void Invoke();

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace sw
