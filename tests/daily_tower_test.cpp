// The daily dive's tower is the day's alone: dived on another screen, by another player (hit
// or not, continued or not), after other draws of the program, it holds the same birds with the
// same orders, the same pickups and the same divers, to the bit, 60 dives up.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/daily_dive.h"
#include "run/enemy.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

using game::DailyDive;
using game::Enemy;
using game::Player;
using seaward::test::Step;

// Everything the tower held, as the birds and pickups were made and each segment's dive planned.
struct Tower {
  std::vector<std::string> birds, pickups, dives;
  int segments = 0;
  int hits = 0, continues = 0;
};

std::string Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return std::to_string(u);
}
std::string Bits(sw::Vec3 v) { return Bits(v.x) + "," + Bits(v.y); }

// How a player dives: how long they crouch, which dives end on a hit, whether they take the
// continue, and how much else the program draws between dives (shakes, clouds).
struct Style {
  const char* name;
  int hold;
  std::set<int> hitOn;  // the dives (counted from 0) that a hit ends
  bool takeContinue;
  int drawsPerDive;
};

Tower Dive(int w, int h, const Style& st, const std::string& utcNow, const std::string& localNow,
           int segments = 60) {
  seaward::test::Boot();
  sw::Device::SetScreenSize(w, h);
  sw::DeviceInfo d = sw::Device::info();
  d.utcDateTime = utcNow;
  d.localDateTime = localNow;
  sw::Device::Set(d);
  sw::Random::Seed(uint64_t(w) * 7 + uint64_t(h));  // another program before the run
  // Birds touch nobody here: the hits are the style's own, wherever the diver is.
  std::string err;
  EXPECT_TRUE(sw::SceneLibrary::AddOverride("Manager", "invincibleMode", true, &err)) << err;
  // The continue is offered on the first run already.
  EXPECT_TRUE(sw::SceneLibrary::AddOverride("Manager", "continueEvery", 1, &err)) << err;
  DailyDive::pending = true;
  sw::World::Get().LoadSceneNow("GAMEPLAY");

  Tower t;
  std::set<const void*> seenPickups;
  int lastDistance = -1000, dive = 0;
  bool hitThisDive = false;
  const int goal = 16 + 17 * segments;
  for (int frame = 0; frame < 60 * 60 * 12 && game::Distance::Value < goal; ++frame) {
    if (game::Distance::Value != lastDistance) {
      lastDistance = game::Distance::Value;
      const DailyDive::DivePlan& p = DailyDive::plan;
      t.dives.push_back(Bits(p.keyHeight) + " " + std::to_string(p.diver) + " " + Bits(p.x));
    }
    for (game::Diamond* c : sw::World::Get().FindObjectsOfType<game::Diamond>())
      if (seenPickups.insert(c).second)
        t.pickups.push_back("diamond " + Bits(c->object().position()));
    for (game::PowerUp* c : sw::World::Get().FindObjectsOfType<game::PowerUp>())
      if (seenPickups.insert(c).second)
        t.pickups.push_back("power " + Bits(c->object().position()));

    game::Manager* m = game::Manager::current.get();
    if (st.takeContinue && m && m->continuePanel && m->continuePanel->activeInHierarchy()) {
      // The player watches the video: the host's reward lets the run go on.
      m->continuePanel->SetActive(false);
      sw::Time::SetTimeScale(1);
      Player::health = 3;
      if (Player* p = Player::current.get()) p->Ready();
      ++t.continues;
    }
    Player* p = Player::current.get();
    if (!p) break;
    if (Player::GameReady && Player::state == game::State::idle) {
      seaward::test::Press();
      seaward::test::Hold(540, 960, st.hold);
      seaward::test::Release();
      for (int i = 0; i < st.drawsPerDive; ++i) sw::Random::Value();
      hitThisDive = st.hitOn.count(dive) > 0;
      ++dive;
      continue;
    }
    if (Player::state == game::State::falling) {
      sw::Object& o = p->object();
      if (hitThisDive && o.position().y < Player::startingHeight - 3) {
        hitThisDive = false;
        ++t.hits;
        p->Die(false);  // as a bird's touch ends it
      } else if (!hitThisDive && o.position().y > -2) {
        // Down to just above the sea at once: the dive's length is no part of the tower.
        o.SetPosition({o.position().x, -2, o.position().z});
      }
    }
    Step();
  }
  t.segments = (game::Distance::Value - 16) / 17;
  for (Enemy* e : sw::World::Get().FindObjectsOfType<Enemy>())
    t.birds.push_back(
        std::to_string(e->flight.birdIndex) + " " + std::to_string(int(e->flight.type)) + " " +
        std::to_string(int(e->flight.cross)) + " " + std::to_string(e->flight.isMirror) + " " +
        Bits(e->flight.pointA) + " " + Bits(e->flight.pointB) + " " + Bits(e->flight.speed) + " " +
        std::to_string(e->flight.diamondTime) + std::to_string(e->flight.powerUpTime));
  sw::Device::SetScreenSize(1080, 1920);
  return t;
}

void ExpectSame(const Tower& a, const Tower& b, const std::string& what) {
  ASSERT_EQ(a.segments, b.segments) << what;
  ASSERT_EQ(a.birds.size(), b.birds.size()) << what;
  for (size_t i = 0; i < a.birds.size(); ++i)
    EXPECT_EQ(a.birds[i], b.birds[i]) << what << " bird " << i;
  EXPECT_EQ(a.pickups, b.pickups) << what;
  EXPECT_EQ(a.dives, b.dives) << what;
}

const Style kClean{"no hits", 6, {}, false, 0};

TEST(DailyTower, TheSameOnEveryScreenForEveryPlayerAndEveryClock) {
  const std::string utc = "2027-01-03 12:00:00";
  const Tower ref = Dive(1080, 1920, kClean, utc, utc);
  ASSERT_EQ(ref.segments, 60);
  ASSERT_GT(ref.birds.size(), 20u);
  ASSERT_FALSE(ref.pickups.empty());
  int divers = 0;
  for (const std::string& d : ref.dives) divers += d.find(" -1 ") == std::string::npos;
  EXPECT_GT(divers, 3) << "bombs and diving birds are part of the tower";

  struct Screen {
    int w, h;
  } screens[] = {{1080, 2340}, {1080, 2520}, {768, 1024}, {405, 720}};
  for (const Screen& s : screens)
    ExpectSame(ref, Dive(s.w, s.h, kClean, utc, utc),
               std::to_string(s.w) + "x" + std::to_string(s.h));

  const Style others[] = {
      {"two hits", 2, {4, 11}, false, 5},
      {"three hits and the continue", 12, {1, 2, 3}, true, 17},
  };
  for (const Style& st : others) {
    const Tower t = Dive(1080, 1920, st, utc, utc);
    EXPECT_EQ(t.hits, int(st.hitOn.size())) << st.name;
    if (st.takeContinue) {
      EXPECT_EQ(t.continues, 1) << st.name;
    }
    ExpectSame(ref, t, st.name);
  }

  // The same instant on Kiritimati (UTC+14) and on Pago Pago (UTC−11): a day apart on the wall.
  ExpectSame(ref, Dive(1080, 1920, kClean, utc, "2027-01-04 02:00:00"), "Kiritimati");
  ExpectSame(ref, Dive(1080, 1920, kClean, utc, "2027-01-03 01:00:00"), "Pago Pago");

  const Tower nextDay = Dive(1080, 1920, kClean, "2027-01-04 12:00:00", utc, 5);
  EXPECT_NE(nextDay.birds.front(), ref.birds.front()) << "another day, another tower";
}

}  // namespace
