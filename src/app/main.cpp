// seaward: play in a window, run headless with a script and a trace, or edit the saves.
#include <iostream>
#include <string>
#include <vector>

#include "board/server.h"
#include "board/verifier.h"
#include "bot.h"
#include "desktop.h"
#include "headless.h"
#include "options.h"
#include "platform/backends/http_desktop.h"
#include "platform/net/http.h"
#include "platform/save/prefs_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "prefs")
    return sw::RunPrefsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                               std::cerr);
  if (!args.empty() && args[0] == "board")
    return board::RunBoard(std::vector<std::string>(args.begin() + 1, args.end()), argv[0],
                           std::cout, std::cerr);
  // A verifier of the board's: replays read from stdin, verdicts on stdout.
  if (!args.empty() && args[0] == "board-verify") return board::RunVerifyWorker(argv[0]);
  if (!args.empty() && args[0] == "bot")
    return seaward::RunBot(std::vector<std::string>(args.begin() + 1, args.end()), argv[0],
                           std::cout, std::cerr);
  seaward::Options o;
  std::string err;
  if (!seaward::ParseOptions(args, o, &err)) {
    std::cerr << "seaward: " << err << "\n" << seaward::Usage();
    return 2;
  }
  if (o.help) {
    std::cout << seaward::Usage();
    return 0;
  }
  if (o.headless) return seaward::RunHeadless(o, argv[0]);
  // The window talks to the daily board, where one is given, on threads of its own.
  if (!o.board.empty()) sw::Http::Use(sw::DesktopHttp());
  const int status = seaward::RunDesktop(o, argv[0]);
  sw::Http::Use(nullptr);
  return status;
}
