/*
 * Turns the argument list into an Options and refuses what cannot be run. One pass goes through
 * the arguments from left to right, an option that needs a value also consuming the argument after
 * it. The checks of which options go together wait until the pass is over, so they do not depend
 * on the order on the command line. The first problem found is put in the error string and ends
 * the parse, with the Options left partly filled.
 */
#include "options.h"

#include <cstdlib>

#include "platform/net/http.h"

namespace seaward {

const char* Usage() {
  return "usage: seaward [--headless] [--scene NAME] [--seed N] [--frames N] [--input FILE]\n"
         "               [--trace FILE|-] [--trace-frames] [--data-dir DIR] [--set Comp.field=V]\n"
         "               [--screenshot FILE@FRAME] [--dump FILE@FRAME] [--lang en|zh-CHS]\n"
         "               [--screen WxH] [--record FILE] [--replay FILE [--replay-anyway]]\n"
         "               [--daily [YYYY-MM-DD]] [--clock 'YYYY-MM-DD HH:MM:SS'] [--board URL]\n"
         "       seaward prefs list|get KEY|set KEY VALUE [--data-dir DIR]\n";
}

namespace {
// The whole string must be a base 10 number from `lo` to `hi`. strtoll stops at the first
// character it cannot use, so "12x" leaves `end` at the x and is refused. An empty string would
// pass as 0, hence the check in front. `v` is written only on success.
bool ParseInt(const std::string& s, long long& v, long long lo, long long hi) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but never resets it, so an older error left there would
  // refuse a good number.
  errno = 0;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || x < lo || x > hi) return false;
  v = x;
  return true;
}
bool ParseShot(const std::string& s, FrameShot& out) {
  size_t at = s.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  out.file = s.substr(0, at);
  return ParseInt(s.substr(at + 1), out.frame, 1, 100000000);
}
}  // namespace

bool IsDay(const std::string& s) {
  // The length is tested first because the indexes here and the substr calls below rely on it.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  long long y, m, d;
  return ParseInt(s.substr(0, 4), y, 1, 9999) && ParseInt(s.substr(5, 2), m, 1, 12) &&
         ParseInt(s.substr(8, 2), d, 1, 31);
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string* err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` onto the value, so the loop goes on after it. Whatever comes next is taken, even
    // with a leading dash, which lets "--trace -" work. `a` still refers to the option itself, for
    // the messages.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return *err = a + " needs a value", false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--trace-frames")
      o.traceFrames = true;
    else if (a == "--replay-anyway")
      o.replayAnyway = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--seed") {
      long long x;
      if (!value(v)) return false;
      if (!ParseInt(v, x, 0, 0x7fffffffffffffffLL)) return *err = "bad --seed " + v, false;
      o.seed = (unsigned long long)x;
      // The seed has a default of its own, so only this flag tells the replay check below that one
      // was given.
      o.seedGiven = true;
    } else if (a == "--frames") {
      long long x;
      if (!value(v)) return false;
      if (!ParseInt(v, x, 0, 100000000)) return *err = "bad --frames " + v, false;
      // Zero differs from no --frames at all: a headless run then plays no frame, where without
      // the option it plays 600 past the script's last one.
      o.frames = x;
    } else if (a == "--input") {
      if (!value(o.inputFile)) return false;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return false;
    } else if (a == "--replay") {
      if (!value(o.replayFile)) return false;
    } else if (a == "--trace") {
      if (!value(o.traceFile)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--set") {
      if (!value(v)) return false;
      // Without a dot, find gives npos, which is greater than any position, so one comparison
      // refuses both a missing dot and one after the '='. "A.b=1.5" passes, its first dot at 1 and
      // its '=' at 3.
      if (v.find('=') == std::string::npos || v.find('.') > v.find('='))
        return *err = "bad --set " + v + " (expected Comp.field=VALUE)", false;
      o.sets.push_back(v);
    } else if (a == "--screenshot" || a == "--dump") {
      FrameShot s;
      if (!value(v)) return false;
      if (!ParseShot(v, s)) return *err = "bad " + a + " " + v + " (expected FILE@FRAME)", false;
      (a == "--dump" ? o.dumps : o.screenshots).push_back(s);
    } else if (a == "--daily") {
      // The day is optional: without one, today's tower by the clock of the whole world.
      if (i + 1 < args.size() && IsDay(args[i + 1]))
        o.daily = args[++i];
      else if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-')
        return *err = "bad --daily " + args[i + 1] + " (expected YYYY-MM-DD)", false;
      else
        o.daily = sw::Device::ClockUtcDateTime().substr(0, 10);
    } else if (a == "--clock") {
      if (!value(o.clock)) return false;
      if (o.clock.size() != 19 || !IsDay(o.clock.substr(0, 10)) || o.clock[10] != ' ' ||
          o.clock[13] != ':' || o.clock[16] != ':')
        return *err = "bad --clock " + o.clock + " (expected 'YYYY-MM-DD HH:MM:SS', UTC)", false;
    } else if (a == "--board") {
      std::string origin, rest;
      if (!value(o.board)) return false;
      if (!sw::SplitUrl(o.board, origin, rest) || rest.find_first_of("?#") != std::string::npos)
        return *err = "bad --board " + o.board + " (expected http://HOST[:PORT][/PATH])", false;
    } else if (a == "--lang") {
      if (!value(o.lang)) return false;
      if (o.lang != "en" && o.lang != "zh-CHS") return *err = "bad --lang " + o.lang, false;
    } else if (a == "--screen") {
      if (!value(v)) return false;
      // Splits at the first 'x'; a second one stays in the height's text and makes ParseInt refuse
      // it.
      size_t x = v.find('x');
      long long w, h;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w, 16, 16384) ||
          !ParseInt(v.substr(x + 1), h, 16, 16384))
        return *err = "bad --screen " + v + " (expected WxH)", false;
      o.screenWidth = int(w);
      o.screenHeight = int(h);
    } else {
      return *err = "unknown option " + a, false;
    }
  }
  if (!o.headless && (!o.inputFile.empty() || o.frames))
    return *err = "--input and --frames need --headless", false;
  if (!o.replayFile.empty()) {
    // A replay brings its own run: the seed, the first scene, the overrides and the input.
    if (!o.recordFile.empty()) return *err = "--replay and --record do not go together", false;
    if (!o.inputFile.empty() || o.frames || !o.sets.empty() || o.seedGiven || !o.scene.empty())
      return *err = "--replay brings its own seed, scene, overrides and input: drop " +
                    std::string("--input, --frames, --set, --seed and --scene"),
             false;
  } else if (o.replayAnyway) {
    return *err = "--replay-anyway goes with --replay", false;
  }
  if (!o.board.empty() && o.headless)
    return *err = "--board is for a window: a headless run never talks to the board", false;
  if (!o.board.empty() && !o.replayFile.empty())
    return *err = "a replay is watched, not sent: drop --board", false;
  if (!o.clock.empty() && !o.headless) return *err = "--clock needs --headless", false;
  if (!o.clock.empty() && !o.replayFile.empty())
    return *err = "a replay brings its own clock: drop --clock", false;
  if (!o.daily.empty()) {
    if (!o.replayFile.empty()) return *err = "a replay brings its own day: drop --daily", false;
    // Filled in after the loop, so a --scene given later than --daily still wins.
    if (o.scene.empty()) o.scene = "GAMEPLAY";
  }
  return true;
}

}  // namespace seaward
