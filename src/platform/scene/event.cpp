#include "platform/scene/event.h"

#include "platform/scene/schema.h"

namespace sw {

void Event::Invoke() {
  // Copies: a handler may add listeners or end the scene.
  auto calls_ = calls;
  for (auto& c : calls_) {
    Object* o = c.target.get();
    if (!o) continue;
    if (c.component == "Object") {
      o->SetActive(c.arg.get<bool>());
      continue;
    }
    Component* comp = o->GetComponentByName(c.component);
    if (!comp) continue;
    if (const OpInfo* op = comp->info()->FindOp(c.op)) op->call(comp, c.arg);
  }
  auto ls = listeners_;
  for (auto& fn : ls) fn();
}

}  // namespace sw
