/*
 * Makes outbound host objects through the installed factory and carries inbound messages to
 * components in the scene. Post only appends to the locked inbox, and Deliver takes the whole
 * inbox and then searches the world with the lock released. On the receiving object, the first
 * live component with a matching text operation gets the message.
 */
#include "platform/device/host.h"

#include "platform/base/log.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/schema.h"
#include "platform/time/trace.h"

namespace sw {

std::shared_ptr<HostObject> Host::Create(const std::string& className, std::string* error) {
  if (!factory_) {
    if (error) *error = "no host application provides " + className;
    return nullptr;
  }
  return factory_(className, error);
}

void Host::Post(const std::string& objectName, const std::string& method, const std::string& text) {
  std::lock_guard lock(inboxLock_);
  inbox_.push_back({objectName, method, text});
}

void Host::Deliver() {
  std::vector<Message> batch;
  {
    // Messages that arrive while this batch is delivered wait for the next frame.
    std::lock_guard lock(inboxLock_);
    // The swap leaves the inbox empty and ends the locked part before an operation runs, so an
    // operation that itself calls Post does not block on a mutex its own thread holds.
    batch.swap(inbox_);
  }
  for (auto& m : batch) {
    // An empty name reaches the first object that answers the operation.
    Object* o = m.object.empty() ? nullptr : World::Get().FindByName(m.object);
    if (m.object.empty())
      for (auto& op : World::Get().objects())
        if (!op->destroyed())
          for (auto& c : op->components())
            if (!o && c->info() && !c->destroyed() && c->info()->FindOp(m.method)) o = op.get();
    bool delivered = false;
    if (o) {
      for (auto& c : o->components()) {
        if (c->destroyed() || !c->info()) continue;
        // A matching name with another argument kind is passed over, and the search goes on to the
        // next component.
        if (const OpInfo* op = c->info()->FindOp(m.method); op && op->arg == ArgKind::String) {
          op->call(c.get(), Json(m.text));
          delivered = true;
          break;
        }
      }
    }
    if (!delivered)
      Debug::LogWarning("host message " + m.method + " to \"" + m.object + "\" found no receiver");
  }
}

void RecordingHost::Call(const std::string& method, const std::string& text) {
  sent.push_back(text);
  Trace::Emit("host", {{"method", method}, {"text", text}});
}

}  // namespace sw
