#include "platform/objects/application.h"

#include "platform/base/trace.h"
#include "platform/objects/statics.h"

namespace sw {

[[maybe_unused]] static const bool sw_application_reset =
    Statics::OnReset([] { Application::Reset(); });

void Application::Quit() {
  if (quit_) return;
  quit_ = true;
  Trace::Emit("quit");
}

}  // namespace sw
