// The browser's HTTP: the page's own fetch. An answer arrives in the browser's event loop,
// between animation frames, and waits in a mailbox until the game collects it (Http::Poll).
#pragma once

#include <memory>

#include "platform/net/http.h"

namespace sw {

std::unique_ptr<HttpBackend> WebHttp();

}  // namespace sw
