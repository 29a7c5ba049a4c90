// The clouds and gulls of a saved tower: however tall, only those near the camera are objects,
// and the sky the camera sees on the way down and after its return is the sky of a run whose
// clouds were all built at the start, to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "run/follow_player.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/player.h"
#include "tests/harness.h"

namespace game {
namespace {

// A frame of the one step; with g_varying, the time scale changes every 150 frames (each change
// a new run in the step log the far clouds are told from).
bool g_varying = false;
int64_t g_frames = 0;
int64_t g_changes = 0;
void Step() {
  ++g_frames;
  if (g_varying && g_frames % 150 == 0) {
    constexpr float kScales[] = {0.5f, 1.25f, 0.75f, 1.0f};
    sw::Time::SetTimeScale(kScales[(g_frames / 150) % 4]);
  }
  const float before = sw::Time::deltaTime();
  sw::World::Get().Frame(1.0 / 60.0, {});
  g_changes += sw::Time::deltaTime() != before;  // ours, and the game's own
}
void Step(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

// What a cloud is, bit for bit: place, scale, drift and alpha.
using Seen = std::vector<uint32_t>;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class Clouds : public ::testing::Test {
 protected:
  // A run on a saved tower of `segments` without birds or divers (nothing ends a dive early),
  // its start's clouds made near the camera or all at the start.
  static void Load(int segments, bool lazy) {
    seaward::test::Fresh();
    CloudField::lazy = lazy;
    ASSERT_TRUE(seaward::test::QuietTower(segments));
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  }

  static std::vector<Cloud*> Live() {
    std::vector<Cloud*> out;
    for (auto& o : sw::World::Get().objects())
      if (!o->destroyed() && o->activeInHierarchy())
        if (auto* c = o->GetComponent<Cloud>()) out.push_back(c);
    return out;
  }

  // The clouds within `screens` screens of the camera, as the player would see them.
  static std::vector<Seen> Sky(float screens) {
    const sw::Camera* cam = sw::Camera::main();
    EXPECT_TRUE(cam);
    if (!cam) return {};
    const float y = cam->object().position().y, reach = screens * 2 * cam->orthographicSize;
    std::vector<Seen> out;
    for (Cloud* c : Live()) {
      const sw::Object& o = c->object();
      const sw::Vec3 p = o.position(), s = o.lossyScale();
      if (std::fabs(p.y - y) > reach) continue;
      const auto* r = o.GetComponent<sw::SpriteRenderer>();
      out.push_back({Bits(p.x), Bits(p.y), Bits(p.z), Bits(s.x), Bits(s.y), Bits(c->drift.target.x),
                     Bits(c->drift.speed), uint32_t(c->drift.way.dir), Bits(r ? r->color.a : -1),
                     uint32_t(r && r->isActiveAndEnabled())});
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  struct Run {
    std::vector<std::vector<Seen>> skies;  // at each look
    size_t most = 0;                       // cloud objects at most
    size_t logged = 0;                     // the world's step log, at most
    int64_t changes = 0;                   // of the time scale, up to the end of the dive
  };
  // Ready, `idle` frames standing on the top, a jump, the fall to the sea and the camera's
  // return, the sky looked at every 53 frames and at every frame around the return.
  static Run Dive(int segments, bool lazy, int idle = 0) {
    Run run;
    Load(segments, lazy);
    g_frames = 0;
    g_changes = 0;
    auto look = [&] {
      run.skies.push_back(Sky(1));
      run.most = std::max(run.most, Live().size());
    };
    for (int i = 0; i < 600 && !(Player::GameReady && Player::state == State::idle); ++i) Step();
    for (int i = 0; i < idle; ++i) Step();
    look();
    seaward::test::Press();
    seaward::test::Release();
    for (int frame = 1; Player::GameReady && frame < 20000; ++frame) {
      Step();
      if (frame % 53 == 0) look();
      run.logged = std::max(run.logged, sw::World::Get().steps().runs());
    }
    run.changes = g_changes;
    bool inPlace = false;
    const sw::Tracker::Id id = FollowPlayer::OnCamInPlace.Attach([&] { inPlace = true; });
    for (int i = 0; i < 600 && !inPlace; ++i) {
      Step();
      look();
    }
    FollowPlayer::OnCamInPlace.Detach(id);
    EXPECT_TRUE(inPlace);
    for (int i = 0; i < 400; ++i) {
      Step();
      if (i < 30 || i % 37 == 0) look();
    }
    return run;
  }
};

TEST_F(Clouds, ATallTowerKeepsAsFewCloudObjectsAsAShortOne) {
  std::vector<size_t> objects;
  for (int segments : {60, 3000}) {
    Load(segments, true);
    Step(2);
    CloudField* field = sw::World::Get().FindObjectOfType<CloudField>();
    ASSERT_TRUE(field);
    EXPECT_GT(field->records(), size_t(segments)) << "a cloud a segment, and the gulls";
    objects.push_back(Live().size());
    size_t fields = 0;  // drawn in the order the start placed them
    for (Cloud* c : Live()) fields += c->object().GetComponent<sw::SpriteRenderer>()->order < 0;
    EXPECT_EQ(field->made(), fields);
    EXPECT_LE(Live().size(), fields + 2) << "no cloud of the start but the field's";
    EXPECT_FALSE(Sky(0.5f).empty()) << "the start shows clouds";
  }
  // The same near range of sky, whatever the height below it.
  EXPECT_LT(objects[1], objects[0] + 12);
  EXPECT_LT(objects[1], 120u);
}

TEST_F(Clouds, ADiveSeesTheSkyOfARunWithEveryCloudBuilt) {
  const int segments = 240;
  // The last: a long stand under the changing scale first; the log keeps a run for each change.
  for (auto [varying, idle] : {std::pair{false, 0}, {true, 0}, {true, 20000}}) {
    SCOPED_TRACE(varying ? "the time scale changing every 150 frames" : "the one step");
    SCOPED_TRACE("standing on the top for " + std::to_string(idle) + " frames first");
    g_varying = varying;
    const Run lazy = Dive(segments, true, idle);
    const Run built = Dive(segments, false, idle);
    ASSERT_EQ(lazy.skies.size(), built.skies.size()) << "the same dive";
    EXPECT_GT(lazy.skies.size(), 100u) << "a whole dive";
    size_t seen = 0;
    for (size_t i = 0; i < lazy.skies.size(); ++i) {
      EXPECT_EQ(lazy.skies[i], built.skies[i]) << "look " << i << " of " << lazy.skies.size();
      seen += lazy.skies[i].size();
    }
    EXPECT_GT(seen, 4 * lazy.skies.size()) << "clouds were seen on the way";
    EXPECT_GT(built.most, size_t(segments));
    EXPECT_LT(lazy.most, 150u) << "only the near ones are objects, all the way down and back";
    EXPECT_LE(lazy.logged, size_t(lazy.changes) + 3) << "a run for each change, no more";
  }
  g_varying = false;
}

// The camera moved by hand (its follow off), the time scale changing: down the whole tower, up
// to the middle and standing there with clouds asleep around it, a cut to the top that leaves
// them behind unwoken, and back down.
TEST_F(Clouds, CloudsLeftAsleepByACameraThatCutsAwayAreCaughtUpExactly) {
  g_varying = true;
  auto play = [](bool lazy) {
    Load(25, lazy);
    g_frames = 0;
    Step(5);
    FollowPlayer* follow = FollowPlayer::current.get();
    EXPECT_TRUE(follow);
    if (follow) follow->SetEnabled(false);
    sw::Object& cam = sw::Camera::main()->object();
    const float top = cam.localPosition.y;
    std::vector<std::vector<Seen>> skies;
    float y = top;
    // Glides (frames > 0) and cuts that then stand still (frames < 0), to a fraction of the top.
    for (auto [to, frames] :
         {std::pair{0.0f, 1500}, {0.5f, 300}, {0.5f, -5000}, {1.0f, -50}, {0.0f, 1500}}) {
      const int n = std::abs(frames);
      for (int i = 0; i < n; ++i) {
        y = frames > 0 ? y + (top * to - y) / float(n - i) : top * to;
        cam.localPosition = {cam.localPosition.x, y, cam.localPosition.z};
        Step();
        if (i % 17 == 0) skies.push_back(Sky(1));
      }
    }
    return skies;
  };
  const std::vector<std::vector<Seen>> lazy = play(true), built = play(false);
  ASSERT_EQ(lazy.size(), built.size());
  for (size_t i = 0; i < lazy.size(); ++i)
    EXPECT_EQ(lazy[i], built[i]) << "look " << i << " of " << lazy.size();
  g_varying = false;
}

// One cloud, fast enough to turn at both edges many times over: asleep far from the camera and
// woken, it is where a cloud that drifted every frame (no camera, so never far) is, to the bit,
// its heading and its turns included, whatever the scale did meanwhile and however often it
// slept.
TEST(CloudDrift, AWokenCloudIsWhereOneThatNeverSleptIs) {
  struct Case {
    const char* what;
    float speed;
    int frames;
    std::vector<int> wakes;  // frames at which the camera comes near for a frame
  } cases[] = {
      {"one long sleep", 3.1f, 7000, {}},
      {"woken now and then", 2.3f, 5000, {700, 701, 2500, 4100}},
      {"slow, across one edge", 0.4f, 9000, {8000}},
  };
  for (const Case& c : cases) {
    auto drift = [&c](bool watched) {
      seaward::test::Fresh();
      Helper::_screenLimit = {5.4f, 9.6f};
      sw::Object* cam = nullptr;
      if (watched) {
        cam = sw::World::Get().CreateObject("Camera");
        cam->AddComponent<sw::Camera>();
      }
      sw::Object* o = sw::World::Get().CreateObject("Cloud");
      o->localPosition = {1.5f, 1000, 0};
      auto* cloud = o->AddComponent<Cloud>();
      Cloud::Kept d;
      d.local = o->localPosition;
      d.scale = {1, 1, 1};
      d.drift.speed = c.speed;
      d.drift.way = {1.5f, 0, -1};
      cloud->Resume(d);
      for (int f = 1; f <= c.frames + 1; ++f) {
        if (f % 170 == 0) sw::Time::SetTimeScale(f % 340 ? 0.6f : 1.3f);
        const bool near =
            f == c.frames + 1 || std::find(c.wakes.begin(), c.wakes.end(), f) != c.wakes.end();
        if (cam) cam->localPosition = {0, near ? 1000.0f : 0.0f, -10};
        sw::World::Get().Frame(1.0 / 60.0, {});
      }
      return std::tuple{Bits(o->localPosition.x), cloud->drift.way.dir,
                        Bits(cloud->drift.target.x)};
    };
    const auto woken = drift(true), awake = drift(false);
    EXPECT_EQ(woken, awake) << c.what;
  }
}

}  // namespace
}  // namespace game
