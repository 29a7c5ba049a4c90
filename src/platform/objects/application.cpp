/*
 * Latches the request to quit; repeated calls trace nothing more.
 */
#include "platform/objects/application.h"

#include "platform/time/trace.h"

namespace sw {

void Application::Quit() {
  if (quit_) return;
  quit_ = true;
  Trace::Emit("quit");
}

}  // namespace sw
