// The birds, diamonds and power-ups of a saved tower: however tall, only those near the camera
// and the character are objects, and a dive meets the hazards of a run whose hazards were all
// built at the start, to the bit, in the same order of contacts.
#include "run/hazard_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/program/program.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/enemy.h"
#include "run/follow_player.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "tests/harness.h"

namespace game {
namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A hazard as the player meets it, bit for bit: kind, place, scale, flight, picture, shape.
using Seen = std::vector<uint32_t>;

class Hazards : public ::testing::Test {
 protected:
  void TearDown() override {
    sw::Trace::Close();
    sw::ResetProgram();
  }

  // A run on a saved tower of `segments`, its start's hazards kept far away or all built.
  static void Load(int segments, bool lazy, bool invincible) {
    seaward::test::Fresh();
    HazardField::lazy = lazy;
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "ForceStartingJumpTo", segments, &err));
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "invincibleMode", invincible, &err));
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  }

  static size_t Objects() {
    size_t n = 0;
    for (auto& o : sw::World::Get().objects())
      if (!o->destroyed() &&
          (o->GetComponent<Enemy>() || o->GetComponent<Diamond>() || o->GetComponent<PowerUp>()))
        ++n;
    return n;
  }

  // The hazards within `screens` screens of the camera or of the character.
  static std::vector<Seen> Near(float screens) {
    const sw::Camera* cam = sw::Camera::main();
    EXPECT_TRUE(cam && Player::current);
    if (!cam || !Player::current) return {};
    const float reach = screens * 2 * cam->orthographicSize;
    const float ys[] = {cam->object().position().y, Player::current->object().position().y};
    std::vector<Seen> out;
    for (auto& o : sw::World::Get().objects()) {
      if (o->destroyed() || !o->activeInHierarchy()) continue;
      const auto* e = o->GetComponent<Enemy>();
      const uint32_t kind = e                            ? 1
                            : o->GetComponent<Diamond>() ? 2
                            : o->GetComponent<PowerUp>() ? 3
                                                         : 0;
      if (!kind) continue;
      const sw::Vec3 p = o->position(), s = o->localScale;
      if (std::fabs(p.y - ys[0]) > reach && std::fabs(p.y - ys[1]) > reach) continue;
      Seen v{kind, Bits(p.x), Bits(p.y), Bits(p.z), Bits(s.x), Bits(s.y)};
      if (e) {
        for (float f : {e->flight.pointA.x, e->flight.pointB.x, e->flight.speed})
          v.push_back(Bits(f));
        v.push_back(uint32_t(e->flight.dir));
        v.push_back(uint32_t(e->flight.cross));
        v.push_back(uint32_t(e->flight.type) * 2 + uint32_t(e->flight.isMirror));
      }
      if (const auto* r = o->GetComponent<sw::SpriteRenderer>()) {
        v.push_back(uint32_t(r->flipX));
        if (const auto* wings = o->GetComponent<sw::SpriteAnimator>()) {
          const auto& f = wings->frames;  // the picture shown: a frame of the wings' beat
          v.push_back(uint32_t(std::find(f.begin(), f.end(), r->sprite) - f.begin()));
        }
      }
      for (const auto* c : o->GetComponents<sw::Collider>()) v.push_back(uint32_t(c->enabled()));
      out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  struct Run {
    std::string trace;
    std::vector<std::vector<Seen>> looks;
    size_t most = 0;  // hazard objects at most
    int dives = 0;
    size_t logged = 0;    // the world's step log, at most
    int64_t changes = 0;  // of the scaled step
  };

  // Dives from the top (a jump, taps left and right in the air), each to its end and the
  // camera's return; the hazards looked at every 41 frames. Below `mortalBelow` a hazard ends the
  // dive; above it nothing does. Before the first jump the character stands `idle` frames.
  static Run Play(int segments, bool lazy, float mortalBelow, int dives, bool varying,
                  int idle = 0) {
    Run run;
    Load(segments, lazy, true);
    std::ostringstream trace;
    sw::Trace::frameLines = true;
    sw::Trace::Open(&trace);
    const sw::Tracker::Id id = Player::OnIdle.Attach([&] { ++run.dives; });
    int64_t frame = 0;
    auto step = [&](sw::InputFrame in = {}) {
      ++frame;
      if (varying && frame % 150 == 0) {  // a new run in the step log at each change
        constexpr float kScales[] = {0.5f, 1.25f, 0.75f, 1.0f};
        sw::Time::SetTimeScale(kScales[(frame / 150) % 4]);
      }
      const double dt = 1.0 / 60.0;
      in.pointerPos = in.pointerPos.x == 0 ? sw::Vec2{540, 960} : in.pointerPos;
      if (Manager* m = Manager::current.get())
        m->invincibleMode = !(Player::current->object().position().y < mortalBelow);
      const float before = sw::Time::deltaTime();
      sw::World::Get().Frame(dt, in);
      run.changes += sw::Time::deltaTime() != before;  // ours, and the game's own (a hit's)
      if (frame % 41 == 0) run.looks.push_back(Near(2));
      run.most = std::max(run.most, Objects());
      if (frame % 97 == 0) {
        size_t logged = sw::World::Get().steps().runs();
        run.logged = std::max(run.logged, logged);
      }
    };
    for (int d = 0; d < dives; ++d) {
      const int ready = run.dives;
      for (int i = 0; i < 900 && run.dives == ready; ++i) step();
      for (int i = 0; i < (d == 0 ? idle : 0) + 30; ++i) step();
      sw::InputFrame in;
      in.pointerPressed = in.pointerHeld = true;
      step(in);
      for (int i = 0; i < 20; ++i) {
        in.pointerPressed = false;
        step(in);
      }
      in = {};
      in.pointerReleased = true;
      step(in);
      for (int i = 0; i < 40000 && Player::GameReady; ++i) {
        sw::InputFrame tap;
        if (i % 150 == 60 || i % 150 == 61) {
          tap.pointerPos = {i % 300 < 150 ? 200.0f : 880.0f, 960};
          (i % 150 == 60 ? tap.pointerPressed : tap.pointerReleased) = true;
          tap.pointerHeld = i % 150 == 60;
        }
        step(tap);
      }
    }
    for (int i = 0; i < 400; ++i) step();
    Player::OnIdle.Detach(id);
    sw::Trace::Close();
    // A power-up says its object's id, which counts every object made before it.
    run.trace = std::regex_replace(trace.str(), std::regex("Collected by: [0-9]+"), "Collected by");
    return run;
  }

  static void Same(const Run& lazy, const Run& built) {
    ASSERT_EQ(lazy.looks.size(), built.looks.size()) << "the same run";
    size_t seen = 0;
    for (size_t i = 0; i < lazy.looks.size(); ++i) {
      EXPECT_EQ(lazy.looks[i], built.looks[i]) << "look " << i << " of " << lazy.looks.size();
      seen += lazy.looks[i].size();
    }
    EXPECT_GT(seen, 3 * lazy.looks.size()) << "hazards were met on the way";
    EXPECT_TRUE(lazy.trace == built.trace) << "the traces part at byte "
                                           << std::mismatch(lazy.trace.begin(), lazy.trace.end(),
                                                            built.trace.begin(), built.trace.end())
                                                      .first -
                                                  lazy.trace.begin();
  }
};

TEST_F(Hazards, ATallTowerKeepsAsFewHazardObjectsAsAShortOne) {
  std::vector<size_t> objects;
  for (int segments : {60, 3000}) {
    Load(segments, true, true);
    seaward::test::Step(3);
    objects.push_back(Objects());
    const HazardField* field = sw::World::Get().FindObjectOfType<HazardField>();
    if (segments == 60) {
      EXPECT_FALSE(field) << "a tower of a few dozen segments builds every hazard";
      continue;
    }
    ASSERT_TRUE(field);
    EXPECT_GT(field->records(), size_t(segments / 2)) << "a bird every few units, and more";
    EXPECT_EQ(field->made(), 0u) << "all of them far below the start";
  }
  EXPECT_LT(objects[1], objects[0] + 80) << "the same near range of hazards at any height";
}

// Dives that a hazard ends once they are deep in the tower, among the kept ones: the bird that
// hit shrinks away (and stays so while it is no object), the diamonds and power-ups taken on the
// way stay taken, and the character's return to the top meets the hazards there.
TEST_F(Hazards, DivesEndedByHazardsMeetThoseOfARunWithEveryHazardBuilt) {
  const int segments = 400;
  const float deep = 0.4f * float(segments) * Ladder::height;
  const Run lazy = Play(segments, true, deep, 2, false);
  const Run built = Play(segments, false, deep, 2, false);
  Same(lazy, built);
  size_t hits = 0;
  for (size_t at = lazy.trace.find("OnDie"); at != std::string::npos;
       at = lazy.trace.find("OnDie", at + 1))
    ++hits;
  EXPECT_EQ(hits, 2u) << "both dives ended by a hazard";
  EXPECT_LT(lazy.most, built.most * 2 / 3) << "the hazards far from the camera and the character";
}

// A whole dive to the sea through every hazard of the tower (none ends it) and the camera's
// return, at the one step; and two with the time scale changing every few seconds (the second
// dive meets the hazards the first made and put back), once after a long stand on the top: the
// step log keeps a run for each change.
TEST_F(Hazards, AWholeDiveMeetsTheHazardsOfARunWithEveryHazardBuilt) {
  const int segments = 600;
  for (auto [varying, idle] : {std::pair{false, 0}, {true, 0}, {true, 20000}}) {
    SCOPED_TRACE(varying ? "the time scale changing every 150 frames" : "the one step");
    SCOPED_TRACE("standing on the top for " + std::to_string(idle) + " frames first");
    const Run lazy = Play(segments, true, -INFINITY, varying ? 2 : 1, varying, idle);
    const Run built = Play(segments, false, -INFINITY, varying ? 2 : 1, varying, idle);
    Same(lazy, built);
    EXPECT_LE(lazy.logged, size_t(lazy.changes) + 1) << "a run for each change, no more";
    EXPECT_NE(lazy.trace.find("OnSplash"), std::string::npos) << "the dive reached the sea";
    EXPECT_NE(lazy.trace.find("Collected by"), std::string::npos) << "a power-up was taken";
    EXPECT_GT(built.most, 250u);
    EXPECT_LT(lazy.most, built.most / 2) << "only the near ones are objects, down and back";
  }
}

// The camera moved by hand (its follow off), the time scale changing: down the whole tower, up
// to the middle and standing there with birds asleep around it, a cut to the top that leaves
// them behind unwoken, and back down. And once with no sky: the clouds' field keeps the frames
// since its start in the world's log for its own records, and so keeps them for the birds' as
// well; without it the birds' field alone must keep the frames its records were last told.
TEST_F(Hazards, BirdsLeftAsleepByACameraThatCutsAwayAreMadeAgainExactly) {
  auto play = [](bool lazy, bool sky) {
    Load(120, lazy, true);
    int64_t frame = 0;
    auto step = [&frame] {
      ++frame;
      if (frame % 150 == 0) sw::Time::SetTimeScale(frame % 300 ? 0.5f : 1.25f);
      sw::World::Get().Frame(1.0 / 60.0, {});
    };
    step();  // the run's start places the sky's records and the hazards'
    if (!sky)
      if (CloudField* clouds = sw::World::Get().FindObjectOfType<CloudField>())
        sw::World::Get().Destroy(clouds);  // gone once its start is over
    for (int i = 1; i < 5; ++i) step();
    FollowPlayer* follow = FollowPlayer::current.get();
    EXPECT_TRUE(follow);
    if (follow) follow->SetEnabled(false);
    sw::Object& cam = sw::Camera::main()->object();
    const float top = cam.localPosition.y;
    std::vector<std::vector<Seen>> looks;
    float y = top;
    // Glides (frames > 0) and cuts that then stand still (frames < 0), to a fraction of the top.
    for (auto [to, frames] :
         {std::pair{0.0f, 2500}, {0.5f, 400}, {0.5f, -6000}, {1.0f, -50}, {0.0f, 2500}}) {
      const int n = std::abs(frames);
      for (int i = 0; i < n; ++i) {
        y = frames > 0 ? y + (top * to - y) / float(n - i) : top * to;
        cam.localPosition = {cam.localPosition.x, y, cam.localPosition.z};
        step();
        if (i % 17 == 0) looks.push_back(Near(1));
      }
    }
    return looks;
  };
  for (bool sky : {true, false}) {
    SCOPED_TRACE(sky ? "with the sky" : "with no sky");
    const std::vector<std::vector<Seen>> lazy = play(true, sky), built = play(false, sky);
    ASSERT_EQ(lazy.size(), built.size());
    for (size_t i = 0; i < lazy.size(); ++i)
      EXPECT_EQ(lazy[i], built[i]) << "look " << i << " of " << lazy.size();
  }
}

}  // namespace
}  // namespace game
