// A tap that starts and ends between two frames still gives the game a frame held and a frame
// released, so that hold-to-crouch, release-to-jump works from a touchpad's tap and a quick key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/quick_taps.h"

namespace {

using sw::InputFrame;
using sw::KeyEvent;

// One frame as the window reports it and as the game must see it. Keys are written "+Space"
// (down) and "-Space" (up).
struct Frame {
  bool pressed, released, held;
  std::vector<std::string> keys;
};

InputFrame Make(const Frame& f) {
  InputFrame in;
  in.pointerPressed = f.pressed;
  in.pointerReleased = f.released;
  in.pointerHeld = f.held;
  for (const std::string& k : f.keys) in.keys.push_back(KeyEvent{k.substr(1), k[0] == '+'});
  return in;
}

std::vector<std::string> Keys(const InputFrame& in) {
  std::vector<std::string> out;
  for (const KeyEvent& k : in.keys) out.push_back((k.down ? "+" : "-") + k.name);
  return out;
}

struct Case {
  const char* what;
  std::vector<Frame> window, game;
};

TEST(QuickTaps, AReleaseInTheFrameOfItsPressWaitsOneFrame) {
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
    seaward::QuickTaps taps;
    ASSERT_EQ(c.window.size(), c.game.size()) << c.what;
    for (size_t i = 0; i < c.window.size(); ++i) {
      InputFrame in = Make(c.window[i]);
      taps.Split(in);
      const Frame& want = c.game[i];
      EXPECT_EQ(in.pointerPressed, want.pressed) << c.what << ", frame " << i;
      EXPECT_EQ(in.pointerReleased, want.released) << c.what << ", frame " << i;
      EXPECT_EQ(in.pointerHeld, want.held) << c.what << ", frame " << i;
      EXPECT_EQ(Keys(in), want.keys) << c.what << ", frame " << i;
    }
  }
}

}  // namespace
