// `seaward board`: the daily board as an HTTP service (docs/board.md).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace board {

// seaward board --listen HOST:PORT --store sqlite:PATH|postgresql://... [--workers N]
// Serves until SIGINT or SIGTERM, then finishes the verifications in flight. Exit status 2 for
// bad options or a store that cannot be opened.
int RunBoard(const std::vector<std::string>& args, const std::string& executable, std::ostream& out,
             std::ostream& err);

}  // namespace board
