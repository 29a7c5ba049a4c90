// The gameplay scene in the test process: how a run is built from the saved height, how the
// character answers the touch, and what the loss of a heart leads to. Birds are left out
// (no bird templates), so nothing but the test touches the character.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "presentation/hurt_moment.h"
#include "presentation/steer_hint.h"
#include "run/best_height.h"
#include "run/ease_animation.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "run/translator.h"
#include "tests/harness.h"

namespace game {
namespace {

using seaward::test::Step;

// Fixture around one loaded gameplay scene. Much of the state the tests read is static (Player,
// Manager, Distance, PowerUp), so a test that runs several cases calls SetUp and Load again for
// each of them instead of relying on what the previous case left behind.
class Run : public ::testing::Test {
 protected:
  void SetUp() override { seaward::test::Fresh(); }
  // The trace was opened on the address of trace_, so it is closed here, while that member still
  // exists.
  void TearDown() override { sw::Trace::Close(); }

  // Loads the gameplay scene; `before` runs first (saves, overrides, statics).
  void Load(std::function<void()> before = nullptr) {
    // The recording host keeps what it is sent in a static list, which the last-heart test reads
    // back.
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    // A failed ASSERT in this function leaves Load alone; the test that called it runs on. Both
    // overrides have to be in place before the scene is created further down.
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "enemies", sw::Json::array(), &err));
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "divers", sw::Json::array(), &err));
    // Runs after the two empty lists are set and before the scene loads, so saves and overrides
    // made here are what the new scene starts from. The trace is emptied after it, so a second
    // Load in the same test does not find text of the first.
    if (before) before();
    trace_.str("");
    sw::Trace::Open(&trace_);
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  }
  // Meant for the callback given to Load: the override has to be registered before the scene is
  // created. A test that changes a field later writes to Manager::current directly.
  static void Set(const char* field, sw::Json v) {
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", field, v, &err)) << err;
  }
  // Steps until `done` holds (at most `frames`); false if it never did.
  static bool Until(const std::function<bool()>& done, int frames = 600) {
    // The condition is asked before each step, so one that already holds costs no frame. The check
    // after the loop covers the last step: with frames = 2 it is asked after 0, 1 and 2 steps.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // Both halves are needed. During the drop-in the state is already idle while GameReady is still
  // false, and in mid-dive GameReady is true while the state is jumping or falling.
  static bool StandingReady() {
    return Until([] { return Player::GameReady && Player::state == State::idle; });
  }
  // Sees only what was traced since trace_ was last emptied, by Load or by the test itself.
  bool Traced(const std::string& needle) const {
    return trace_.str().find(needle) != std::string::npos;
  }
  static sw::Object& Character() { return Player::current->object(); }
  // Collects the segments that carry a decorative marker and skips the others. The order is
  // whatever the world search returns, so a caller that compares values sorts them first.
  static std::vector<Ladder*> FakeSegments() {
    std::vector<Ladder*> out;
    for (Ladder* l : sw::World::Get().FindObjectsOfType<Ladder>())
      if (l->fakeDistance) out.push_back(l);
    return out;
  }
  std::stringstream trace_;
};

// The character's start height on a fresh run, and the ladder top's, in this scene.
constexpr float kFirstTop = 3.42f;

// The editor override wins when it is not zero: progress 2 with force 5 gives 5 segments, while
// force 0 leaves the 3 of the save.
TEST_F(Run, TheStartingHeightComesFromTheSaveOrTheEditorOverride) {
  struct Case {
    int progress, force;
    int segments;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{2, 5, 5}}) {
    SetUp();
    Load([&] {
      sw::Prefs::SetInt(save::kProgress, c.progress);
      Set("ForceStartingJumpTo", c.force);
    });
    // Straight after creation, before the character's first Init.
    EXPECT_EQ(Distance::Value, -1 + 17 * c.segments) << c.segments;
    // Each segment lifts the next placement by 5.3 units, and the start height with it. Three
    // segments make 15.9, so the character starts at 3.42 + 15.9 = 19.32.
    const sw::Vec3 base = Manager::current->ladderExtension.position();
    EXPECT_EQ(Ladder::currExtensionPos.y, base.y + 5.3f * float(c.segments)) << c.segments;
    EXPECT_NEAR(Player::startingHeight, kFirstTop + 5.3f * float(c.segments), 1e-4);
    // Both wait seven units up, to drop into place.
    EXPECT_NEAR(Manager::ladderTop->GetComponent<EaseAnimation>()->target.y,
                Player::startingHeight - Manager::playerTopDif, 1e-4);
    EXPECT_NEAR(Manager::ladderTop->position().y,
                Player::startingHeight - Manager::playerTopDif + 7, 1e-4);
    EXPECT_NEAR(Character().position().y, Player::startingHeight + 7, 1e-4);
    EXPECT_EQ(sw::Prefs::GetInt(save::kProgress), c.progress) << "a forced start saves nothing";
    // These frames take the run through the first Init, which raises the value by 17: from -1 to
    // 16 without segments, from 50 to 67 with three.
    Step(2);
    std::vector<int> labels;
    for (Ladder* l : FakeSegments()) labels.push_back(l->fakeDistance->myValue);
    std::sort(labels.begin(), labels.end());
    std::vector<int> expected;
    // Each decorative marker shows the height its own segment stood for: 16, 33 and 50 for three
    // segments.
    for (int i = 0; i < c.segments; ++i) expected.push_back(17 * i + 16);
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(Distance::Value, 16 + 17 * c.segments) << "the first Init adds a segment";
  }
}

TEST_F(Run, TheBirdGapsAndTheFirstBirdHeightFollowTheScreen) {
  Load();
  // The gaps run from the largest distance at index 0 to the smallest at index 2, each scaled by
  // the same factor.
  Manager& m = *Manager::current;
  // The screen's bottom edge is 8 units below the camera's start: k = 0.16.
  EXPECT_EQ(Helper::_screenLimit.y, -8);
  EXPECT_FLOAT_EQ(m.antDists[0], 0.16f * m.birdsMaxDistance);
  EXPECT_FLOAT_EQ(m.antDists[1], 0.16f * m.birdsMedDistance);
  EXPECT_FLOAT_EQ(m.antDists[2], 0.16f * m.birdsMinDistance);
  for (float d : m.antDists) EXPECT_GT(d, 0) << "the column of birds must end";
  EXPECT_EQ(Helper::_screenLimit.x, 4.0f);
}

TEST_F(Run, SavingACheckpointAddsItsSegmentsToTheSavedProgress) {
  Load([] { sw::Prefs::SetInt(save::kProgress, 4); });
  Step();
  // The counters are set by hand in place of five successful dives. Save adds the count to the
  // stored progress, 4 + 5 = 9, and sets it back to 0, so a further save does not add the same
  // segments again.
  Manager::nextCheckpoint = 5;
  Manager::currCheckpointCount = 5;
  Manager::current->Save();
  EXPECT_EQ(sw::Prefs::GetInt(save::kProgress), 9);
  EXPECT_EQ(Manager::currCheckpointCount, 0);
  EXPECT_TRUE(Traced("\"text\":\"11114\""));
  EXPECT_TRUE(Traced("\"text\":\"22225\""));
}

// With a checkpoint every 2 successes, the first Win shows nothing and the second opens the panel.
// The third opens it again because nothing was saved in between: the count goes on past the limit
// instead of starting over.
TEST_F(Run, TheCheckpointPanelShowsFromTheNthSuccessUntilSaved) {
  Load([] { Set("checkpointEvery", 2); });
  sw::Object* panel = Manager::current->checkpoint.get();
  ASSERT_TRUE(panel);
  std::vector<bool> shown;
  for (int dive = 0; dive < 3; ++dive) {
    ASSERT_TRUE(StandingReady());
    Player::current->Win();
    shown.push_back(panel->activeSelf());
    // Put away by hand, so the next reading shows what that Win did and not a panel left open from
    // the dive before.
    panel->SetActive(false);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
  // Saving sets the count back to 0, so the next success is the first of a new pair and opens
  // nothing.
  Manager::current->Save();
  ASSERT_TRUE(StandingReady());
  Player::current->Win();
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Run, ACheckpointPanelGoesBackWhereItWasWhenPutAway) {
  Load();
  Step();
  sw::Object* panel = Manager::current->checkpoint.get();
  auto* rect = panel->GetComponent<sw::RectTransform>();
  const sw::Vec2 home = rect->anchoredPosition;
  Manager::current->Checkpoint();
  EXPECT_TRUE(panel->activeSelf());
  // Moves the panel away from its place, so that hiding it is not enough to pass: putting it away
  // has to restore the position as well.
  rect->anchoredPosition = {300, 300};
  Manager::current->ReInitiateCheckpoint();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(rect->anchoredPosition, home);
}

TEST_F(Run, NoShakeWithoutADuration) {
  Load([] { Set("shakeDuration", 0); });
  ASSERT_TRUE(StandingReady());
  Player::GameReady = false;  // a hit: the camera no longer follows
  sw::Object& cam = sw::Camera::main()->object();
  const sw::Vec3 before = cam.position();
  Manager::current->ShakeCamera();
  Step();
  EXPECT_EQ(cam.position(), before);
  // Changed on the running Manager, not through an override, so the duration has to be read when
  // the shake starts.
  Manager::current->shakeDuration = 0.2f;
  Manager::current->ShakeCamera();
  Step();
  EXPECT_NE(cam.position(), before);
  // At 60 frames a second, 30 frames are half a second, well past the 0.2 s shake. The comparison
  // after it is exact: the last offset must be taken off completely, or the camera would drift a
  // little with each hit.
  Step(30);
  EXPECT_EQ(cam.position(), before) << "a shake ends where it started";
}

TEST_F(Run, TheTutorialShowsUntilTheFirstPressAndNeverAgain) {
  Load();
  ASSERT_TRUE(StandingReady());
  auto* group = Manager::current->tutorial->GetComponent<sw::CanvasGroup>();
  EXPECT_GT(group->alpha, 0.9f);
  EXPECT_EQ(sw::Prefs::GetInt(save::kTuto), 0);
  seaward::test::Press();
  // Half a second of holding leaves time for the fade. The flag is written by the press, the alpha
  // follows over the frames.
  seaward::test::Hold(540, 960, 30);
  EXPECT_EQ(sw::Prefs::GetInt(save::kTuto), 1);
  EXPECT_LT(group->alpha, 0.05f);

  // A second run with the flag already saved. Here the alpha must be exactly 0, since the tutorial
  // is not shown at all, whereas after the press above it only has to have faded below 0.05.
  SetUp();
  Load([] { sw::Prefs::SetInt(save::kTuto, 1); });
  ASSERT_TRUE(StandingReady());
  EXPECT_EQ(Manager::current->tutorial->GetComponent<sw::CanvasGroup>()->alpha, 0);
}

// A held press does not read the store every frame; what it remembers must follow the store.
TEST_F(Run, AHeldPressSetsTheTutorialFlagAgainWhenTheStoreLosesIt) {
  Load();
  ASSERT_TRUE(StandingReady());
  seaward::test::Press();
  seaward::test::Hold(540, 960, 5);
  ASSERT_EQ(sw::Prefs::GetInt(save::kTuto), 1);

  // The flag is taken away behind the back of the held press. If the press only remembered having
  // written it once, the value would stay 0.
  sw::Prefs::SetInt(save::kTuto, 0);  // cleared while the finger stays down
  seaward::test::Hold(540, 960, 2);
  EXPECT_EQ(sw::Prefs::GetInt(save::kTuto), 1) << "a cleared flag is written again";

  std::string report;
  // Replaces the whole store instead of one value. The check that the key is absent makes sure the
  // 1 read afterwards was written by the touch that is still down.
  sw::Prefs::Use(sw::SettingsStore::Open(":memory:", &report));  // a fresh store behind it
  ASSERT_FALSE(sw::Prefs::HasKey(save::kTuto));
  seaward::test::Hold(540, 960, 2);
  EXPECT_EQ(sw::Prefs::GetInt(save::kTuto), 1) << "a new store hears of the press too";
}

TEST_F(Run, TheSteerHintShowsOnEveryFallUntilThePlayerFirstSteers) {
  Load();
  // Plays one whole dive and returns the hint's alpha 20 frames after the jump. The reading is
  // taken before the optional steer, which is why the second dive still reports a visible hint
  // although the lesson is learnt during it.
  auto dive = [&](bool steer) {
    auto* hint = sw::World::Get().FindObjectOfType<SteerHint>();
    EXPECT_NE(hint, nullptr);
    // An ASSERT cannot be used in a lambda that returns a value, so a missing hint is reported by
    // the EXPECT and the dive is left here.
    if (!hint) return 0.0f;
    auto* group = hint->GetComponent<sw::CanvasGroup>();
    EXPECT_TRUE(StandingReady());
    EXPECT_LT(group->alpha, 0.01f) << "not while standing";
    seaward::test::Release();
    Step(20);
    const float shown = group->alpha;
    // A press left of the middle at x = 540, made in the air, counts as the first steer.
    if (steer) seaward::test::Press(100, 900);
    EXPECT_TRUE(Until([] { return !Player::GameReady; }));
    Step(30);
    EXPECT_LT(group->alpha, 0.01f) << "gone once the dive is over";
    return shown;
  };
  EXPECT_GT(dive(false), 0.9f) << "the first fall";
  EXPECT_EQ(sw::Prefs::GetInt(save::kTutoSteer), 0) << "a fall without a steer teaches nothing";
  EXPECT_GT(dive(true), 0.9f) << "the second fall, still not steered";
  EXPECT_EQ(sw::Prefs::GetInt(save::kTutoSteer), 1);
  EXPECT_LT(dive(false), 0.01f) << "learnt for good";

  SetUp();
  Load([] { sw::Prefs::SetInt(save::kTutoSteer, 1); });
  EXPECT_LT(dive(false), 0.01f) << "nor in a later run";
}

// A dive's end fades the hint out, but the checkpoint panel that opens on a splash puts it away
// at once: under the panel, with its arrows above the panel's top edge, it has nothing to say.
TEST_F(Run, TheSteerHintGoesAtOnceWhenTheCheckpointPanelOpens) {
  // Two successes to a checkpoint, so the same run gives one splash without the panel and one with
  // it.
  Load([] { Set("checkpointEvery", 2); });
  auto* hint = sw::World::Get().FindObjectOfType<SteerHint>();
  ASSERT_NE(hint, nullptr);
  auto* group = hint->GetComponent<sw::CanvasGroup>();
  sw::Object* panel = Manager::current->checkpoint.get();
  ASSERT_NE(panel, nullptr);
  // The largest alpha seen from the splash on, while the panel is up and while it is not.
  auto dive = [&](float& underPanel, float& without) {
    underPanel = without = 0;
    EXPECT_TRUE(StandingReady());
    seaward::test::Release();
    EXPECT_TRUE(Until([] { return !Player::GameReady; }));
    // The alpha is read before each step, so the very frame in which the dive ended is counted
    // too. A hint still visible for a single frame under the panel would make the exact comparison
    // with 0 fail.
    for (int i = 0; i < 30; ++i) {
      // The panel's state is asked anew each frame, so a panel that opened late would leave the
      // earlier frames in the other maximum.
      float& seen = panel->activeInHierarchy() ? underPanel : without;
      seen = std::max(seen, group->alpha);
      Step();
    }
  };
  float under = 0, fading = 0;
  dive(under, fading);
  EXPECT_FALSE(panel->activeInHierarchy()) << "no checkpoint after the first splash";
  EXPECT_GT(fading, 0.5f) << "without a panel the hint fades out";
  dive(under, fading);
  EXPECT_TRUE(panel->activeInHierarchy()) << "the second splash is a checkpoint";
  EXPECT_EQ(under, 0.0f);
  // Hiding the hint must not count as steering. Neither dive was steered, so the flag stays 0 and
  // the hint is still due on the next fall.
  EXPECT_EQ(sw::Prefs::GetInt(save::kTutoSteer), 0) << "the lesson is still to be learnt";
}

// The touch.

TEST_F(Run, AReleaseWithoutACrouchFrameStillJumps) {
  Load();
  ASSERT_TRUE(StandingReady());
  // The release comes with no press before it, so the crouching state never had a frame. The jump,
  // the first upward movement and both counters have to happen all the same, within the frame of
  // the release.
  seaward::test::Release();
  EXPECT_EQ(Player::state, State::jumping);
  EXPECT_GT(Character().position().y, kFirstTop);
  EXPECT_EQ(Manager::currBombCount, 1);
  EXPECT_EQ(Manager::currBirdCount, 1);
  EXPECT_TRUE(Player::current->shadow->activeSelf());
}

// The border between the halves is x = 540 on a screen 1080 wide, and it belongs to the left:
// 539.9 and 540 steer to -1, 540.1 to 1.
TEST_F(Run, ATapSteersByScreenHalfAndTheCharacterStaysInsideTheBorders) {
  struct Case {
    float x;
    int side;
  };
  for (const Case& c :
       {Case{539.9f, -1}, Case{540, -1}, Case{540.1f, 1}, Case{1079, 1}, Case{0, -1}}) {
    SetUp();
    Load();
    ASSERT_TRUE(StandingReady());
    seaward::test::Release();
    seaward::test::Press(c.x, 900);
    EXPECT_EQ(Player::current->x, Player::current->lateralSpeed * float(c.side)) << c.x;
    float widest = 0;
    // Stops early if the dive ends, since from then on the position is no longer the result of the
    // steering.
    for (int i = 0; i < 40 && Player::GameReady; ++i) {
      Step();
      widest = std::max(widest, std::fabs(Character().position().x));
    }
    // Equality checks two things at once: the widest point never passed the border, and the
    // character did get as far as the border within these frames.
    EXPECT_EQ(widest, Player::current->playerBorders) << "slides along the border, never past";
  }
}

TEST_F(Run, TheFallStopsAtTerminalSpeed) {
  // Four segments raise the start by 21.2 units, to 24.62, which leaves the fall room to reach its
  // top speed and stay at it for ten more frames.
  Load([] { sw::Prefs::SetInt(save::kProgress, 4); });
  ASSERT_TRUE(StandingReady());
  seaward::test::Release();
  ASSERT_TRUE(Until([] { return Player::state == State::falling; }));
  EXPECT_EQ(Player::current->gravityFactor, 1.8f);
  // An exact comparison works here because the speed is cut off at the limit; a speed that only
  // came near it would let this wait run out.
  ASSERT_TRUE(Until([] { return Player::current->y == -Player::current->maxFallingSpeed; }));
  for (int i = 0; i < 10; ++i) {
    Step();
    EXPECT_EQ(Player::current->y, -Player::current->maxFallingSpeed);
  }
}

// The checkpoint panel, up from a success, over the lower third of the next fall: a press on it
// that is not on its buttons is play (it jumps, it steers) and puts the panel away; a press on a
// button is not play, but no touch holds the diver in the air.
TEST_F(Run, TheCheckpointPanelGivesWayToPlay) {
  Load();
  ASSERT_TRUE(StandingReady());
  sw::Object* panel = Manager::current->checkpoint.get();
  // Works out to y = 680, well above the buttons: the Save button pressed later is at y = 390.
  const float onPanel = 960 - 380 + 100;  // on the panel, above its buttons
  Manager::current->Checkpoint();
  Step();
  ASSERT_TRUE(panel->activeSelf());
  // The press that starts the dive, on the panel.
  seaward::test::Press(540, onPanel);
  EXPECT_FALSE(panel->activeSelf()) << "put away by the first press of play";
  EXPECT_EQ(Player::state, State::crouching);
  seaward::test::Release(540, onPanel);
  EXPECT_EQ(Player::state, State::jumping);
  Step(5);

  // Up again in the air: a tap on it steers.
  Manager::current->Checkpoint();
  Step();
  ASSERT_TRUE(panel->activeSelf());
  seaward::test::Press(900, onPanel);
  // x = 900 is in the right half, so the same tap that puts the panel away also sets a positive
  // sideways speed. The press is not used up by closing the panel.
  EXPECT_GT(Player::current->x, 0);
  EXPECT_FALSE(panel->activeSelf());
  seaward::test::Release(900, onPanel);

  // A touch held on a button neither steers nor stops the fall.
  Manager::current->Checkpoint();
  Step();
  // Works out to x = 350, y = 390. The x lies in the left half, so a press that wrongly reached
  // the steering would turn the rightward speed negative.
  const sw::Vec2 save = {540 - 190, 960 - 380 - 190};  // the Save button
  const float x0 = Player::current->x;
  float y = Character().position().y, vy = Player::current->y;
  seaward::test::Press(save.x, save.y);
  // Makes sure the press really is on the interface. Without this, a moved button would let the
  // loop below check an ordinary touch.
  ASSERT_TRUE(sw::Input::IsPointerOverUI());
  for (int i = 0; i < 20; ++i) {
    seaward::test::Hold(save.x, save.y);
    // Each frame is compared with the one before, so the speed has to keep falling for all 20
    // frames. The position is only required to change, since the diver may still be rising when
    // the press begins.
    EXPECT_LT(Player::current->y, vy) << "gravity goes on, frame " << i;
    EXPECT_NE(Character().position().y, y) << "the diver moves, frame " << i;
    vy = Player::current->y;
    y = Character().position().y;
  }
  EXPECT_EQ(Player::current->x, x0) << "a press on a button does not steer";
  EXPECT_TRUE(panel->activeSelf()) << "a press on a button is the button's";
}

// The end of a dive.

TEST_F(Run, ReachingTheWaterGrowsTheLadderAndOpensTheNextDiveHigher) {
  Load();
  ASSERT_TRUE(StandingReady());
  seaward::test::Release();
  ASSERT_TRUE(Until([] { return !Player::GameReady; }));
  EXPECT_TRUE(Traced("成功一次跳水"));
  EXPECT_EQ(sw::Prefs::GetInt(save::kAchievement), 1);
  // The start height grows with the success itself, to 3.42 + 5.3 = 8.72, while Distance::Value
  // still reads 16. It goes to 33 in the Init of the next dive.
  EXPECT_NEAR(Player::startingHeight, kFirstTop + 5.3f, 1e-4);
  EXPECT_EQ(Distance::Value, 16);
  ASSERT_TRUE(StandingReady());
  EXPECT_EQ(Distance::Value, 33);
  EXPECT_NEAR(Character().position().y, kFirstTop + 5.3f, 1e-4);
  EXPECT_NEAR(Manager::ladderTop->position().y, Player::startingHeight - Manager::playerTopDif,
              1e-4);
  // Each Init adds its height to the sum: 16 for the first dive and 33 for the second, 49
  // together.
  EXPECT_EQ(sw::Prefs::GetInt(save::kSumMeter), 16 + 33);
  // The meter counts the new height once the ladder top is in place.
  EXPECT_EQ(sw::World::Get().FindByPath("Canvas/HUD/Meter")->GetComponent<sw::Text>()->text,
            "0/33");
}

TEST_F(Run, OnlyTheFirstSuccessEverIsLoggedAsSuch) {
  Load();
  for (int dive = 0; dive < 2; ++dive) {
    ASSERT_TRUE(StandingReady());
    // Win is called directly, so the two successes need no fall. Waiting for readiness before each
    // call matters, because a dive can end only once.
    Player::current->Win();
  }
  EXPECT_EQ(sw::Prefs::GetInt(save::kAchievement), 2);
  const std::string t = trace_.str();
  size_t first = t.find("开始储存跳水成功一次");
  ASSERT_NE(first, std::string::npos);
  // Searches from one position past the first match, so a second line of the same text would be
  // found even directly behind it.
  EXPECT_EQ(t.find("开始储存跳水成功一次", first + 1), std::string::npos);
}

TEST_F(Run, AHeartGoesHalfASecondAfterEachHitAndTheRunGoesOnFromTheSameTop) {
  Load();
  auto* hearts = HealthUI::current.get();
  ASSERT_EQ(hearts->hearts.size(), 3u);
  // Two hits only: a third would take the last heart and end the run. Hearts go from the right, so
  // hit 1 dims index 2 and hit 2 dims index 1.
  for (int hit = 1; hit <= 2; ++hit) {
    ASSERT_TRUE(StandingReady());
    Player::current->Die(false);
    EXPECT_EQ(sw::Prefs::GetInt(save::kDiveDieNum), hit);
    // Half a second is 30 frames. After 29 the heart must still be full, and two more frames take
    // the count to 31, past the moment.
    Step(29);
    EXPECT_EQ(hearts->hearts[3 - hit]->color.a, 1) << "not yet, hit " << hit;
    Step(2);
    EXPECT_EQ(hearts->hearts[3 - hit]->color.a, 0.2f) << "hit " << hit;
    EXPECT_EQ(Player::health, 3 - hit);
  }
  // A death adds no segment, so both the start height of 3.42 and the value of 16 are those of the
  // first dive.
  ASSERT_TRUE(StandingReady());
  EXPECT_NEAR(Character().position().y, kFirstTop, 1e-4);
  EXPECT_EQ(Distance::Value, 16);
}

TEST_F(Run, AHitShowsAtOnceWhereItHappenedAndTheHeartPopsOffBeforeItDims) {
  Load();
  auto* moment = sw::World::Get().FindObjectOfType<HurtMoment>();
  ASSERT_NE(moment, nullptr);
  auto* ghost = moment->GetComponent<sw::SpriteRenderer>();
  sw::Object* pop = moment->heartPop.get();
  ASSERT_TRUE(ghost && pop);
  ASSERT_TRUE(StandingReady());
  seaward::test::Release();
  Step(40);
  // Position and heart are taken before the hit, because the checks that follow compare with where
  // the character was and with the heart that is about to go.
  const sw::Vec3 struck = Character().position();
  sw::Image* heart = HealthUI::current->hearts[2].get();
  Player::current->Die(false);
  Step();
  EXPECT_GT(ghost->color.a, 0.9f) << "the stand-in shows on the frame of the hit";
  EXPECT_NEAR(moment->object().position().x, struck.x, 0.2f);
  EXPECT_NEAR(moment->object().position().y, struck.y, 0.5f) << "where the character was struck";
  EXPECT_TRUE(pop->activeSelf()) << "the heart pops off at once";
  EXPECT_EQ(heart->object().localScale.x, 0) << "and leaves its place";
  EXPECT_EQ(heart->color.a, 1) << "while the hearts display keeps its own timing";
  // With the single step above this makes 31 frames since the hit, just past the half second after
  // which the heart is lost.
  Step(30);
  EXPECT_EQ(heart->color.a, 0.2f);
  EXPECT_EQ(heart->object().localScale.x, 1) << "back, as an empty heart";
  EXPECT_FALSE(pop->activeSelf());
  EXPECT_EQ(ghost->color.a, 0) << "the moment is over";
  EXPECT_EQ(Player::health, 2);
}

// Contacts of one dive: whatever the character touches in the frame its dive ends, and on the
// way back up, it has one end only.
TEST_F(Run, ADiveEndsOnceHoweverManyZonesItTouches) {
  // Describes the zones by their creation order, and the first of them decides how the dive ends:
  // water then hazard is a success, hazard then water a death.
  struct Case {
    const char* name;
    std::vector<bool> wins;  // the zones touched in one frame, in creation order
    int deaths, successes;
  };
  const Case cases[] = {
      {"two hazards", {false, false}, 1, 0},
      {"three hazards", {false, false, false}, 1, 0},
      {"water then hazard", {true, false}, 0, 1},
      {"hazard then water", {false, true}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load();
    ASSERT_TRUE(StandingReady());
    seaward::test::Release();
    Step(10);
    // Taken in mid-dive, after the first Init has added its height, so the difference seen later
    // belongs to the next Init alone.
    const int sumBefore = sw::Prefs::GetInt(save::kSumMeter);
    std::vector<sw::Object*> zones;
    for (bool win : c.wins) {
      sw::Object* z = sw::World::Get().CreateObject("Zone");
      // All zones are put on the character's own position, so each of them overlaps it in the same
      // physics step.
      z->SetPosition(Character().position());
      z->AddComponent<sw::CircleCollider>()->radius = 0.5f;
      z->AddComponent<RespawnPlayer>()->win = win;
      zones.push_back(z);
    }
    // Emptied in mid-air, so the count of OnIdle below starts after the first dive and holds just
    // the one that follows.
    trace_.str("");
    Step();  // every zone's contact begins in this frame
    ASSERT_FALSE(Player::GameReady);
    ASSERT_TRUE(StandingReady());
    // One second more once the character stands again. A second end that was only delayed, or a
    // second next dive, would show up in the counts and in the health.
    Step(60);
    const std::string t = trace_.str();
    auto count = [&](const std::string& needle) {
      int n = 0;
      for (size_t at = t.find(needle); at != std::string::npos; at = t.find(needle, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\"OnDie\""), c.deaths);
    EXPECT_EQ(count("\"OnSplash\""), c.successes);
    EXPECT_EQ(count("\"OnIdle\""), 1) << "one next dive";
    EXPECT_EQ(sw::Prefs::GetInt(save::kDiveDieNum), c.deaths);
    EXPECT_EQ(sw::Prefs::GetInt(save::kAchievement), c.successes);
    EXPECT_EQ(Player::health, 3 - c.deaths);
    // The next Init adds the height once: the same height after a death, one segment more after
    // a success.
    EXPECT_EQ(sw::Prefs::GetInt(save::kSumMeter), sumBefore + Distance::Value);
    // Only the zone that ended the dive vanished; the others were not touched at all.
    int hidden = 0;
    // A hazard that kills shrinks to scale 0, while water keeps its size. So one hidden zone is
    // expected after a death, even with three hazards touched, and none after a success.
    for (sw::Object* z : zones) hidden += z->localScale == sw::Vec3{0, 0, 0} ? 1 : 0;
    EXPECT_EQ(hidden, c.deaths);
  }
}

TEST_F(Run, EveryGameplaySceneStartsClosedUntilItsCharacterStandsReady) {
  Load();
  ASSERT_TRUE(StandingReady());
  seaward::test::Release();
  Step(20);
  // The precondition that gives the test its point: GameReady is static and still true when the
  // next scene loads, so it stays open unless the new scene closes it.
  ASSERT_TRUE(Player::GameReady) << "left mid-dive, the gate is still open";
  // The next game, as after Home mid-dive or a short run's game over.
  trace_.str("");
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  EXPECT_FALSE(Player::GameReady);
  const sw::Vec3 camera = sw::Camera::main()->object().position();
  // A press and release during the drop-in: the character is not there yet, nothing jumps.
  seaward::test::Press();
  // Three frames of holding fall within the drop-in, when the state is already idle. Only the
  // closed gate can keep this touch from starting a jump.
  seaward::test::Hold(540, 960, 3);
  seaward::test::Release();
  Step();
  EXPECT_FALSE(Player::GameReady);
  EXPECT_EQ(Player::state, State::idle);
  EXPECT_EQ(sw::Camera::main()->object().position(), camera) << "the camera waits for the dive";
  ASSERT_TRUE(StandingReady());
  EXPECT_FALSE(Traced("\"OnJump\""));
  EXPECT_NEAR(Character().position().y, Player::startingHeight, 1e-4);
}

TEST_F(Run, TheHeartsDisplayDimsFromTheLastHeartDownToTheHealthLeft) {
  Load();
  auto* hearts = HealthUI::current.get();
  for (int health : {3, 2, 0}) {
    // Lights all hearts again, so that each case starts from a full row. Health 2 then gives 1, 1,
    // 0.2, and health 0 gives 0.2 three times.
    hearts->Init();
    Player::health = health;
    hearts->UpdateLife();
    std::vector<float> alphas;
    for (auto& h : hearts->hearts) alphas.push_back(h->color.a);
    std::vector<float> expected(3, 1.0f);
    for (int i = health; i < 3; ++i) expected[size_t(i)] = 0.2f;
    EXPECT_EQ(alphas, expected) << health;
  }
}

// What the loss of the last heart leads to, by height, the pending offer and the counters.
struct LastHeart {
  const char* name;
  int height;   // Distance.Value when the last heart goes
  int comment;  // "Comment"
  int pending;  // "isShowVideo"
  // For a short run, 1 is still too few for an offer and 2 is enough. Once the offer is made, the
  // counter is back at 0.
  int runs;     // Manager.canContinue
  int noads;    // "noads"
  // A short run that ends with 3 here shows an advert and sets it to 0. With "noads" set there is
  // no advert and the 3 stays.
  int games;    // Manager.games
  // Expected:
  bool gameOver;     // else the continue offer
  bool eased;        // game over through the exit animation ("GameOver" to the host)
  bool advert;       // "showAd"
  int pendingAfter;  // "isShowVideo"
  int gamesAfter;
};

TEST_F(Run, TheLastHeartEndsTheRunOrOffersAContinue) {
  // Height 199 counts as short and 200 as long. A long run gets the offer even with a run count of
  // 0, unless "Comment" is set. An offer already pending is not made twice: the run ends and the
  // mark goes back to 0, through the exit animation when short and without it when long.
  const LastHeart cases[] = {
      {"short, too soon for an offer", 199, 0, 0, 1, 0, 1, true, true, false, 0, 1},
      {"short, offer due", 199, 0, 0, 2, 0, 1, false, false, false, 1, 1},
      {"short, offer pending", 50, 0, 1, 5, 0, 1, true, true, false, 0, 1},
      {"short, advert due", 16, 0, 0, 1, 0, 3, true, true, true, 0, 0},
      {"short, advert due, no ads", 16, 0, 0, 1, 1, 3, true, true, false, 0, 3},
      {"long at exactly 200", 200, 0, 0, 0, 0, 9, false, false, false, 1, 9},
      {"long, offer pending", 500, 0, 1, 0, 0, 9, true, false, false, 0, 9},
      {"long but Comment set", 500, 1, 0, 0, 0, 1, true, true, false, 0, 1},
  };
  for (const LastHeart& c : cases) {
    SetUp();
    Load([&] {
      sw::Prefs::SetInt(save::kComment, c.comment);
      sw::Prefs::SetInt(save::kIsShowVideo, c.pending);
      sw::Prefs::SetInt(save::kNoAds, c.noads);
    });
    ASSERT_TRUE(StandingReady()) << c.name;
    // Written after the character stands ready, because the first Init sets Distance::Value itself
    // and would overwrite an earlier value. Health 1 makes the next death the last one.
    Distance::Value = c.height;
    Manager::canContinue = c.runs;
    Manager::games = c.games;
    Player::health = 1;
    // The list is static and may hold messages from loading the scene or from an earlier case;
    // only what the death causes should be counted.
    sw::RecordingHost::sent.clear();
    Player::current->Die(true);
    Step(31);
    const auto& sent = sw::RecordingHost::sent;
    auto said = [&](const char* m) { return std::count(sent.begin(), sent.end(), m) > 0; };
    EXPECT_EQ(said("GameOver"), c.eased) << c.name;
    EXPECT_EQ(said("OpenContinuePanel"), !c.gameOver) << c.name;
    // Manager::current is checked first because an end without the exit animation may already have
    // replaced the gameplay scene by now.
    EXPECT_EQ(Manager::current && Manager::current->continuePanel->activeSelf(), !c.gameOver)
        << c.name;
    EXPECT_EQ(Traced("\"text\":\"showAd\""), c.advert) << c.name;
    EXPECT_EQ(sw::Prefs::GetInt(save::kIsShowVideo), c.pendingAfter) << c.name;
    EXPECT_EQ(Manager::games, c.gamesAfter) << c.name;
    if (!c.gameOver) {
      // The offer stops the game's time, so no game-over scene is to be waited for and the case
      // ends here.
      EXPECT_EQ(sw::Time::timeScale(), 0) << c.name;
      EXPECT_EQ(Manager::canContinue, 0) << c.name;
      continue;
    }
    // Both ways end on the game-over scene: at once, or once the exit animation is over.
    ASSERT_TRUE(Until([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 240)) << c.name;
  }
}

TEST_F(Run, TheBestHeightIsKeptOnlyWhenBeaten) {
  Load([] { sw::Prefs::SetInt(save::kHighMeter, 50); });
  Step();
  // A height below the best and one equal to it: neither may write, so the comparison has to be
  // strict.
  for (int h : {40, 50}) {
    Player::current->SetHighestDive(h);
    EXPECT_EQ(sw::Prefs::GetInt(save::kHighMeter), 50);
  }
  Player::current->SetHighestDive(51);
  EXPECT_EQ(sw::Prefs::GetInt(save::kHighMeter), 51);
}

TEST_F(Run, GameOverShowsTheBestAndABeatenBestPopsIn) {
  struct Case {
    int best;  // "HighMeter" before the run
    bool beaten;
    int shown;  // the best on the screen
  };
  // The run ends on its first dive, at height 16. A best of 10 is beaten and 16 is shown, an equal
  // 16 shows the same number without the badge, and 100 stays.
  for (const Case& c : {Case{10, true, 16}, Case{16, false, 16}, Case{100, false, 100}}) {
    SetUp();
    Load([&] { sw::Prefs::SetInt(save::kHighMeter, c.best); });
    ASSERT_TRUE(StandingReady());
    Player::health = 1;
    Player::current->Die(false);
    ASSERT_TRUE(Until([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 240));
    auto* moment = sw::World::Get().FindObjectOfType<NewBest>();
    ASSERT_NE(moment, nullptr);
    // A second and a half on the game-over scene, enough for the badge to have grown to nearly
    // full size.
    Step(90);
    sw::Object* badge = moment->badge.get();
    EXPECT_EQ(badge->activeSelf(), c.beaten) << c.best;
    if (c.beaten) {
      EXPECT_GT(badge->localScale.x, 0.9f) << "popped in";
    }
    auto* best = sw::World::Get().FindObjectOfType<BestHeight>();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->GetComponent<sw::Text>()->text,
              Translator::Translate("BEST") + std::to_string(c.shown) + "M");
    EXPECT_FALSE(NewBest::beaten) << "the moment shows once";
  }
}

TEST_F(Run, ADeathZoneInInvincibleModeOnlyEndsTheSlowMotion) {
  Load([] { Set("invincibleMode", true); });
  ASSERT_TRUE(StandingReady());
  sw::Object* zone = sw::World::Get().CreateObject("Bird");
  zone->AddComponent<sw::CircleCollider>()->radius = 0.5f;
  auto* kill = zone->AddComponent<RespawnPlayer>();
  // Pretends that a slow motion is running. The contact is then passed to the handler by hand, so
  // the outcome does not depend on where the zone or the character is.
  PowerUp::remainningDuration = 2;
  kill->OnTriggerEnter(Character());
  EXPECT_EQ(PowerUp::remainningDuration, 0);
  EXPECT_TRUE(Player::GameReady);
  EXPECT_EQ(zone->localScale, (sw::Vec3{1, 1, 1}));
  // Switched off on the running Manager, with the same zone: the mode is looked at on each
  // contact, not fixed when the zone is made.
  Manager::current->invincibleMode = false;
  kill->OnTriggerEnter(*Manager::ladderTop);  // not the character: nothing
  EXPECT_TRUE(Player::GameReady);
  kill->OnTriggerEnter(Character());
  EXPECT_FALSE(Player::GameReady);
  EXPECT_EQ(zone->localScale, (sw::Vec3{0, 0, 0}));
}

// Pickups and the sky.

TEST_F(Run, ADiamondCountsOnceAndOnlyForTheCharacter) {
  Load();
  Step();
  sw::Object* gem = sw::Instantiate("diamond", {0, 0, 0});
  ASSERT_TRUE(gem);
  auto* d = gem->GetComponent<Diamond>();
  // Touched by something other than the character, the diamond must stay collectable: nothing
  // counted and the collider still on.
  d->OnTriggerEnter(*Manager::ladderTop);
  EXPECT_EQ(sw::Prefs::GetInt(save::kDiamonds), 0);
  EXPECT_TRUE(gem->GetComponent<sw::CircleCollider>()->enabled());
  d->OnTriggerEnter(Character());
  EXPECT_EQ(sw::Prefs::GetInt(save::kDiamonds), 1);
  EXPECT_EQ(sw::Prefs::GetInt(save::kGatherDiamonds), 1);
  // With its collider off, the diamond cannot be touched a second time; the scale of 0 only hides
  // it.
  EXPECT_FALSE(gem->GetComponent<sw::CircleCollider>()->enabled());
  EXPECT_EQ(gem->localScale, (sw::Vec3{0, 0, 0}));
  EXPECT_EQ(sw::World::Get().FindByPath("Canvas/HUD/Diamonds")->GetComponent<sw::Text>()->text,
            "1");
}

TEST_F(Run, SlowMotionLastsItsDurationInRealTimeAndASecondOneExtendsIt) {
  Load();
  ASSERT_TRUE(StandingReady());
  sw::Object* a = sw::Instantiate("powerup", {0, 0, 0});
  sw::Object* b = sw::Instantiate("powerup", {0, 0, 0});
  auto* first = a->GetComponent<PowerUp>();
  // The field is a percentage of normal speed, so 50 would mean a time scale of 0.5.
  const float slow = float(first->slowMoPercent) * 0.01f;
  const float t0 = sw::Time::realtimeSinceStartup();
  first->OnTriggerEnter(Character());
  EXPECT_FLOAT_EQ(sw::Time::timeScale(), slow);
  EXPECT_EQ(a->localScale, (sw::Vec3{0, 0, 0}));
  // One second of real time passes before the second pickup. It adds its full duration to what is
  // left: with a duration of 3 that would be 2 + 3, so the end comes 6 seconds after the first
  // contact, twice the duration.
  Step(60);
  b->GetComponent<PowerUp>()->OnTriggerEnter(Character());
  ASSERT_TRUE(Until([] { return sw::Time::timeScale() == 1; }, 1200));
  const float lasted = sw::Time::realtimeSinceStartup() - t0;
  EXPECT_NEAR(lasted, 2 * first->effectDuration, 0.25f);
  EXPECT_EQ(PowerUp::remainningDuration, 0);
}

// A pause during slow motion, whichever frame of the slow motion's tenth-of-a-second steps it
// lands on: the slow motion neither runs down nor lets go of the scale behind the pause panel,
// and goes on at its own scale after the resume countdown.
TEST_F(Run, APauseHoldsTheSlowMotionWhereItIs) {
  // A tenth of a second is six frames, so the phases 0 to 5 try a pause at each offset within a
  // step.
  for (int phase = 0; phase < 6; ++phase) {
    SCOPED_TRACE("paused " + std::to_string(phase) + " frames into a step");
    SetUp();
    Load();
    ASSERT_TRUE(StandingReady());
    sw::Object* a = sw::Instantiate("powerup", {0, 0, 0});
    auto* p = a->GetComponent<PowerUp>();
    const float slow = float(p->slowMoPercent) * 0.01f;
    p->OnTriggerEnter(Character());
    Step(30 + phase);
    const float left = PowerUp::remainningDuration;
    ASSERT_GT(left, 0.5f);
    sw::World::Get().FindByPath("Canvas/PauseButton")->GetComponent<sw::Button>()->Click();
    ASSERT_EQ(sw::Time::timeScale(), 0);
    // Four seconds of pause. What is left may drop by one step of 0.1 at most, for the step
    // already under way when the button was clicked.
    Step(240);
    EXPECT_EQ(sw::Time::timeScale(), 0) << "still paused";
    EXPECT_NEAR(PowerUp::remainningDuration, left, 0.1f + 1e-4f);
    sw::World::Get()
        .FindByPath("Canvas/PausePanel/Window/Resume")
        ->GetComponent<sw::Button>()
        ->Click();
    // Stops at the first frame in which the scale is no longer 0, so the next check sees the very
    // first scale after the countdown. A short return to full speed before the slow motion would
    // fail it.
    ASSERT_TRUE(Until([] { return sw::Time::timeScale() > 0; }, 400));
    EXPECT_FLOAT_EQ(sw::Time::timeScale(), slow) << "play goes on in slow motion";
    // And the slow motion runs out as it would have: what was left, in real time.
    const float t0 = sw::Time::realtimeSinceStartup();
    ASSERT_TRUE(Until([] { return sw::Time::timeScale() == 1; }, 1200));
    EXPECT_NEAR(sw::Time::realtimeSinceStartup() - t0, left, 0.2f);
  }
}

TEST_F(Run, ACloudTurnsTwoUnitsPastTheEdgeNotBefore) {
  Load();
  Step();
  sw::Object* o = sw::Instantiate("cloud", {0, 0, 0});
  Step();  // its start
  auto* cloud = o->GetComponent<Cloud>();
  const float edge = Helper::_screenLimit.x + 2;
  // Half a unit short of the turn line, a unit a second: the line is reached in half a second.
  Cloud::Kept d = cloud->Keep();
  d.drift.speed = 1;
  d.drift.way = {edge - 0.5f, 0, 1};
  cloud->Resume(d);
  Step(29);
  EXPECT_EQ(cloud->drift.way.dir, 1) << "short of the turn line it keeps going";
  EXPECT_LT(o->position().x, edge);
  Step(2);
  EXPECT_EQ(cloud->drift.way.dir, -1) << "turned at the line";
  EXPECT_LE(o->position().x, edge);
  EXPECT_GT(o->position().x, edge - 0.05f);
  EXPECT_EQ(cloud->drift.target.x, -(Helper::_screenLimit.x + 3));
}

TEST_F(Run, EnablingASegmentAnywhereMovesTheNextPlacementAboveIt) {
  Load();
  Step();
  sw::Object* seg = sw::Instantiate("ladder_segment", {2, 40, 0});
  EXPECT_EQ(Ladder::currExtensionPos.x, 2);
  EXPECT_FLOAT_EQ(Ladder::currExtensionPos.y, 40 + Ladder::height);
  // The segment is moved while inactive, so enabling it is what updates the placement. It goes
  // down from above 40 to above 10: the segment enabled last counts, not the highest.
  seg->SetActive(false);
  seg->localPosition = {0, 10, 0};
  seg->SetActive(true);
  EXPECT_EQ(Ladder::currExtensionPos.x, 0);
  EXPECT_FLOAT_EQ(Ladder::currExtensionPos.y, 10 + Ladder::height);
}

TEST_F(Run, AMarkerDimsOnlyOnceTheTopIsHigherAndADecorativeOneKeepsItsValue) {
  Load([] { sw::Prefs::SetInt(save::kProgress, 1); });
  ASSERT_TRUE(StandingReady());
  std::vector<Distance*> markers = sw::World::Get().FindObjectsOfType<Distance>();
  ASSERT_EQ(markers.size(), 2u);
  // The two markers are told apart by their flag, so the order in which the search returns them
  // does not matter.
  Distance* top = markers[0]->fake ? markers[1] : markers[0];
  Distance* fake = markers[0]->fake ? markers[0] : markers[1];
  EXPECT_EQ(fake->myValue, 16);
  EXPECT_TRUE(fake->faded);
  EXPECT_EQ(top->myValue, 33);
  // Raises the event of a new dive three times without a success in between. The top's value of 33
  // equals the current height each time, so no repetition may dim it.
  for (int i = 0; i < 3; ++i) Player::OnIdle.Raise();
  EXPECT_TRUE(top->shown);
  EXPECT_FALSE(top->faded) << "a marker at the current height never dims";
  EXPECT_EQ(top->dist[0]->text, "33<size=3.2>M");
}

TEST_F(Run, TheMeterStartsWithTheHeightTheFirstDiveWillHave) {
  Load([] { sw::Prefs::SetInt(save::kProgress, 2); });
  // Read without a single step after loading. Distance::Value is still 33 at that point, so the
  // meter has to count the 17 of the coming Init in advance to show 50.
  EXPECT_EQ(sw::World::Get().FindByPath("Canvas/HUD/Meter")->GetComponent<sw::Text>()->text,
            "0/50");
}

TEST_F(Run, TheMusicRestartsOnlyWhenItChangesTheJingleAlways) {
  Load();
  Step(2);
  Helper* h = sw::World::Get().FindObjectOfType<Helper>();
  ASSERT_TRUE(h && h->backgroundTrack);
  int restarts = 0;
  auto count = [&] {
    // A restart switches the track off for the moment and a later frame switches it on again. The
    // count therefore has to be taken right after the call, before the next Step.
    if (!h->backgroundTrack->enabled()) ++restarts;
  };
  h->GameAudio();  // already the music: nothing
  count();
  Step();
  h->DieAudio();
  count();
  Step();
  // The jingle is already playing and restarts all the same. The calls give 0, 1, 1 and 1
  // restarts, which makes the 3 expected below.
  h->DieAudio();
  count();
  Step();
  h->GameAudio();
  count();
  Step();
  EXPECT_EQ(restarts, 3);
  EXPECT_EQ(h->backgroundTrack->clip, h->loop);
  EXPECT_TRUE(h->backgroundTrack->loop);
  EXPECT_TRUE(h->backgroundTrack->enabled());
  // A single space is not empty; a null string is treated as empty.
  EXPECT_FALSE(Helper::IsEmptyString(std::string(" ")));
  EXPECT_TRUE(Helper::IsEmptyString(std::string()));
  EXPECT_TRUE(Helper::IsEmptyString(nullptr));
}

}  // namespace
}  // namespace game
