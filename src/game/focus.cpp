// The game out of sight: the window without focus, the page hidden, the phone held sideways
// under the page's cover. Each is a stop of its own that holds while it lasts, and where the
// pause button would show the pause panel it shows it too, so the player comes back to the
// panel and resumes through its countdown. Without a panel to show (or over a screen that is a
// stop of its own: the continue offer) the game simply goes on when the last of them ends.
#include "game.h"
#include "host/ext_init.h"
#include "host/send_msg_android_util.h"
#include "navigation/pause_key.h"
#include "navigation/settings_menu.h"
#include "platform/base/statics.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "run/game_time.h"
#include "run/manager.h"
#include "run/pickups.h"

namespace game {

namespace {
Stop StopOf(Away a) {
  switch (a) {
    case Away::Focus:
      return Stop::FocusLost;
    case Away::Page:
      return Stop::PageHidden;
    case Away::Cover:
      return Stop::Cover;
  }
  return Stop::FocusLost;
}
}  // namespace

void SetAway(Away a, bool away) {
  const Stop s = StopOf(a);
  if (GameTime::Holds(s) == away) return;
  GameTime::Hold(s, away);
  if (away) PressPause();
}

void OnFocusLost() { SetAway(Away::Focus, true); }
void OnFocusGained() { SetAway(Away::Focus, false); }

}  // namespace game
