// At a keyboard, Escape or P during a dive stops the game on the pause panel, as the button does.
#include <gtest/gtest.h>

#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "tests/harness.h"

namespace {

TEST(PauseKey, EscapeOrPStopsTheDiveOnThePanelAndDoesNothingWhenStopped) {
  for (const char* key : {"Escape", "P"}) {
    seaward::test::Fresh();
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    seaward::test::Step(40);
    sw::Object* panel = sw::World::Get().FindByPath("Canvas/PausePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->activeSelf());
    sw::RecordingHost::sent.clear();
    seaward::test::PressKey(key);
    EXPECT_EQ(sw::Time::timeScale(), 0.0f) << key;
    EXPECT_TRUE(panel->activeSelf()) << key;
    EXPECT_EQ(sw::RecordingHost::sent, (std::vector<std::string>{"PauseGame"})) << key;
    seaward::test::PressKey(
        key);  // already stopped: the panel stays and the host hears nothing more
    EXPECT_TRUE(panel->activeSelf()) << key;
    EXPECT_EQ(sw::RecordingHost::sent.size(), 1u) << key;
  }
}

}  // namespace
