// The desktop's HTTP: cpp-httplib's client (https too, through OpenSSL) on threads of its own.
// Answers wait in a mailbox until the game's thread collects them (Http::Poll).
#pragma once

#include <memory>

#include "platform/net/http.h"

namespace sw {

// `threads` requests go out at once; more wait their turn. Ending the backend cuts the requests
// in flight short (their sockets are shut) and drops the ones waiting: the game never waits for
// the network to quit.
std::unique_ptr<HttpBackend> DesktopHttp(int threads = 2);

}  // namespace sw
