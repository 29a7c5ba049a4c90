// The gameplay scene's balance from before the first-minute tuning (docs/balance.md): the bird
// gaps, the tiers and the birds' top speeds. Tests that script lost hearts against particular
// birds were worked out on that tower and pin it: what they check (the menus' flow, the
// schedule in the trace, the host's continue, the day's tower) does not depend on where the
// birds are.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/scene_loader.h"
#include "platform/scene/schema.h"

namespace seaward::test {

inline const std::vector<std::string>& BalanceBeforeTuning() {
  static const std::vector<std::string> sets = {"Manager.birdsMaxDistance=30",
                                                "Manager.birdsMedDistance=24",
                                                "Manager.birdsMinDistance=18",
                                                "Manager.tier1=70",
                                                "Manager.tier2=140",
                                                "Manager.tier3=200",
                                                "Manager.tier4=250",
                                                "Manager.tier5=320",
                                                "Manager.medBirdsMaxSpeed=2.6",
                                                "Manager.bigBirdsMaxSpeed=2.0",
                                                "Manager.smallBirdMaxSpeed=3.4"};
  return sets;
}

// As the game's own command line takes them: a --set before each.
inline std::vector<std::string> BalanceBeforeTuningArgs() {
  std::vector<std::string> args;
  for (const std::string& s : BalanceBeforeTuning()) args.insert(args.end(), {"--set", s});
  return args;
}

// In the test's own program, the overrides --set would make (after Fresh, which clears them).
inline bool PinBalanceBeforeTuning(std::string* err) {
  for (const std::string& s : BalanceBeforeTuning()) {
    const size_t dot = s.find('.'), eq = s.find('=');
    sw::Json value;
    if (!sw::ParseJson(s.substr(eq + 1), &value, err) ||
        !sw::SceneLibrary::AddOverride(s.substr(0, dot), s.substr(dot + 1, eq - dot - 1), value,
                                       err))
      return false;
  }
  return true;
}

}  // namespace seaward::test
