// A tap that starts and ends between two frames still gives the game a frame held and a frame
// released, so that hold-to-crouch, release-to-jump works from a touchpad's tap and a quick key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/quick_taps.h"
#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "platform/scene/scene_loader.h"
#include "run/player.h"
#include "tests/harness.h"

namespace {

using sw::InputFrame;
using sw::KeyEvent;

// One frame as the window reports it and as the game must see it. Keys are written "+Space"
// (down) and "-Space" (up).
struct Frame {
  // Pressed and released are events within the frame, held is the state at its end. A whole tap is
  // therefore {true, true, false}, while {true, true, true} is an earlier press let go and a new
  // one begun that is still down.
  bool pressed, released, held;
  // In the order they happened, and the order counts: "-Left", "+Left" ends with the key down, the
  // reverse with it up.
  std::vector<std::string> keys;
};

// The first character gives the direction and the rest the name, so "+Space" becomes {"Space",
// true}. Anything but a plus reads as up, and an empty string would throw from substr.
InputFrame Make(const Frame& f) {
  InputFrame in;
  in.pointerPressed = f.pressed;
  in.pointerReleased = f.released;
  in.pointerHeld = f.held;
  for (const std::string& k : f.keys) in.keys.push_back(KeyEvent{k.substr(1), k[0] == '+'});
  return in;
}

// The inverse of Make for keys, so a failed comparison prints in the notation of the table.
std::vector<std::string> Keys(const InputFrame& in) {
  std::vector<std::string> out;
  for (const KeyEvent& k : in.keys) out.push_back((k.down ? "+" : "-") + k.name);
  return out;
}

struct Case {
  const char* what;
  // Both lists run frame by frame and must be equally long. Input held back comes out in a later
  // frame, so a case that ends on a tap needs further empty frames for it to appear.
  std::vector<Frame> window, game;
};

TEST(QuickTaps, AReleaseInTheFrameOfItsPressWaitsOneFrame) {
  // An up may share a frame with the next down, but not with its own. Four Up events in one frame
  // come out as "+Up", then "-Up" with "+Up", then "-Up".
  const Case cases[] = {
      {"a slow click passes as it is",
       {{true, false, true, {}}, {false, false, true, {}}, {false, true, false, {}}},
       {{true, false, true, {}}, {false, false, true, {}}, {false, true, false, {}}}},
      {"a tap-to-click",
       {{true, true, false, {}}, {false, false, false, {}}},
       {{true, false, true, {}}, {false, true, false, {}}}},
      {"two taps in two frames",
       {{true, true, false, {}}, {true, true, false, {}}, {false, false, false, {}}},
       {{true, false, true, {}}, {true, true, true, {}}, {false, true, false, {}}}},
      {"the release of an earlier press with a new press is no tap",
       {{true, false, true, {}}, {true, true, true, {}}, {false, false, true, {}}},
       {{true, false, true, {}}, {true, true, true, {}}, {false, false, true, {}}}},
      {"a quick key",
       {{false, false, false, {"+Space", "-Space"}}, {false, false, false, {}}},
       {{false, false, false, {"+Space"}}, {false, false, false, {"-Space"}}}},
      {"a key let go that went down before passes",
       {{false, false, false, {"+Left"}},
        {false, false, false, {"-Left", "+Right", "-Right"}},
        {false, false, false, {}}},
       {{false, false, false, {"+Left"}},
        {false, false, false, {"-Left", "+Right"}},
        {false, false, false, {"-Right"}}}},
      {"a key tapped twice keeps its order over three frames",
       {{false, false, false, {"+Up", "-Up", "+Up", "-Up"}},
        {false, false, false, {}},
        {false, false, false, {}}},
       {{false, false, false, {"+Up"}},
        {false, false, false, {"-Up", "+Up"}},
        {false, false, false, {"-Up"}}}},
      {"held back keys come before the next frame's own",
       {{false, false, false, {"+Space", "-Space"}}, {false, false, false, {"+Left"}}},
       {{false, false, false, {"+Space"}}, {false, false, false, {"-Space", "+Left"}}}},
  };
  for (const Case& c : cases) {
    // New for each case, since it carries held-back input from one frame to the next.
    seaward::QuickTaps taps;
    ASSERT_EQ(c.window.size(), c.game.size()) << c.what;
    for (size_t i = 0; i < c.window.size(); ++i) {
      InputFrame in = Make(c.window[i]);
      // Split rewrites the frame in place, so the checks below read what the game would get.
      taps.Split(in);
      const Frame& want = c.game[i];
      EXPECT_EQ(in.pointerPressed, want.pressed) << c.what << ", frame " << i;
      EXPECT_EQ(in.pointerReleased, want.released) << c.what << ", frame " << i;
      EXPECT_EQ(in.pointerHeld, want.held) << c.what << ", frame " << i;
      EXPECT_EQ(Keys(in), want.keys) << c.what << ", frame " << i;
    }
  }
}

// Keyboard play: Space or Up held crouches and its release jumps; Left and Right in the air steer
// as a tap on that half of the screen does.
TEST(KeyboardPlay, HoldReleaseAndSteerLikeTheTouch) {
  struct Case {
    const char* hold;
    // Null means that no steering key is pressed.
    const char* steer;
    float side;  // where the character ends up: -1 left of the ladder, +1 right
  };
  const Case cases[] = {{"Space", "Right", 1}, {"Up", "Left", -1}, {"Space", nullptr, 0}};
  for (const Case& c : cases) {
    seaward::test::Fresh();
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    // With no enemies and no divers in the run, the steering key alone should move the character
    // sideways.
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "enemies", sw::Json::array(), &err));
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "divers", sw::Json::array(), &err));
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    using game::Player;
    using game::State;
    // Waits until the player can act, for at most 600 frames, so a start that never comes fails
    // the check below instead of hanging.
    for (int i = 0; i < 600 && !(Player::GameReady && Player::state == State::idle); ++i)
      seaward::test::Step();
    ASSERT_EQ(Player::state, State::idle) << c.hold;

    // Each call sends one event in a frame of its own, so a down and its up never share one.
    auto key = [](const char* name, bool down) {
      InputFrame f;
      f.keys.push_back(KeyEvent{name, down});
      seaward::test::Step(1, f);
    };
    key(c.hold, true);
    // No key event is sent in these frames: the single down must keep the crouch going.
    seaward::test::Step(20);
    EXPECT_EQ(Player::state, State::crouching) << c.hold << " held";
    key(c.hold, false);
    EXPECT_EQ(Player::state, State::jumping) << c.hold << " let go";
    // Taken after the release, so only sideways movement in the air is measured.
    const float startX = Player::current->object().position().x;
    seaward::test::Step(5);
    if (c.steer) {
      key(c.steer, true);
      key(c.steer, false);
    }
    seaward::test::Step(20);
    const float moved = Player::current->object().position().x - startX;
    // Multiplying by side folds both directions into one check: a move of -1.5 with side -1 gives
    // 1.5 and passes, while 1.5 gives -1.5 and fails.
    if (c.side == 0)
      EXPECT_EQ(moved, 0) << "no steering key";
    else
      EXPECT_GT(moved * c.side, 1.0f) << c.steer;
  }
}

}  // namespace
