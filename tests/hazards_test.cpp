// The danger schedule and the hazards themselves: the difficulty tiers, which bird carries
// what and crosses how, the side-forcing, the divers, the birds' paths and twins, and the
// effects that time themselves in game time.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/time/time.h"
#include "presentation/small_effects.h"
#include "presentation/tavrin_easing.h"
#include "run/enemy.h"
#include "run/falling_antagonist.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/player_shadow.h"
#include "run/player_state_machine.h"
#include "tests/harness.h"

namespace game {

// The single steps of the schedule, which the manager keeps to itself.
struct HazardScheduleProbe {
  // The bool it returns is the schedule step's own answer, which Place keeps in more_ for the
  // fixture.
  static bool Call(Manager& m, sw::Vec3 p) { return m.CallAntagonist(p); }
  static void Force(Manager& m, Enemy& e) { m.ForceAntagonistSide(e); }
};

}  // namespace game

namespace {

using game::BirdType;
using game::CrossingType;
using game::Enemy;
using game::FallingAntagonist;
using game::HazardScheduleProbe;
using game::Manager;

// The tables below write their expected positions out for this width: 2 and -2 are half of it, 4
// and -4 the edges. Changing it means working those numbers out again.
constexpr float kL = 4;  // the half-width of the playing field in every test here

// A manager whose own creation and start stay out of the way: its object is never active, so
// the tests set the schedule by hand and call the steps themselves.
class Schedule : public ::testing::Test {
 protected:
  // Many tests call this again inside their loops to begin each case afresh, so whatever a case
  // may have changed has to be reset here or by the Fresh call at the top. A value set in neither
  // place would leak from one case into the next.
  void SetUp() override {
    seaward::test::Fresh();
    // Field and screen get the same limits, so the edges of both lie at x = -4 and x = 4 and a
    // test need not say which one it means.
    game::Helper::_screenLimit = game::Helper::_fieldLimit = {kL, -8};
    host_ = sw::World::Get().CreateObject("Manager");
    // The object is switched off before the components are added. Added to an active object, the
    // manager could run its own start and fill the schedule in before the values below are set.
    host_->SetActive(false);
    cry_ = host_->AddComponent<sw::AudioSource>();
    m_ = host_->AddComponent<Manager>();
    Manager::current = m_;
    // The order matters: the schedule's index picks from this list, and 0, 1 and 2 must agree with
    // the medium, big and small values of BirdType.
    m_->enemies = {{"bird_medium"}, {"bird_big"}, {"bird_small"}};
    m_->diamond = {"diamond"};
    m_->powerup = {"powerup"};
    // Each gap is 0.8 times the one before it: 4, 3.2, 2.56. Three different values let a test
    // tell from the gap alone which height band was applied.
    m_->antDists[0] = 4;
    m_->antDists[1] = 3.2f;
    m_->antDists[2] = 2.56f;
    // No two of these six bounds are equal, so a tier that raised the maximum of the wrong size
    // would show up as a wrong number.
    m_->medBirdsMinSpeed = 1, m_->medBirdsMaxSpeed = 2;
    m_->bigBirdsMinSpeed = 3, m_->bigBirdsMaxSpeed = 4;
    m_->smallBirdMinSpeed = 5, m_->smallBirdMaxSpeed = 6;
    // The start of a run, with nothing due.
    Manager::maxEnemyIndex = 1;
    // The next bird is of kind 0, medium, and the speed maxima below start low: a tier that opens
    // a range has to raise them, for example MedMax from 1 to 2.
    Manager::NextEnemyIndex = 0;
    Manager::MedMax = 1, Manager::BigMax = 3, Manager::SmallMax = 5;
    // With counters that start from zero, a threshold of 9 keeps pickups and special crossings
    // away from the first few birds. A test makes one due by raising its counter or lowering its
    // threshold.
    Manager::nextDiamondInit = Manager::nextPowerupInit = 9;
    Manager::nextFullcross = Manager::nextMidCross = Manager::nextSideCross = 9;
    Manager::nextEdgeCross = 9;
    Manager::currAntangDist = 4;
    // The column is continued from this height, so the first bird of a fill stands one gap above
    // it: with a gap of 4 at -6.4.
    Manager::latestAntagHeight = -10.4f;
    game::Player::startingHeight = 0;  // one bird fills the column below y = 0
    // Well under the 300 at which the gap between diamonds shortens.
    game::Distance::Value = 16;
    // The lambda holds a pointer to this fixture, so it must not outlive it; TearDown takes it
    // away again.
    sw::Debug::sink = [this](sw::LogLevel, const std::string& t) { log_.push_back(t); };
    sw::Debug::details = true;  // the crossing names are lines of detail
  }
  void TearDown() override {
    // The sink goes first, so that nothing logged while the program is reset, or by the next test,
    // reaches the log of a fixture that is about to be destroyed.
    sw::Debug::sink = nullptr;
    sw::Debug::details = false;
    sw::ResetProgram();
  }

  // One bird at (x, y) by the schedule; the bird made.
  Enemy* Place(float x, float y = 1) {
    // Cleared for each bird, so that afterwards log_ holds the lines of this placement alone.
    log_.clear();
    more_ = HazardScheduleProbe::Call(*m_, {x, y, 0});
    // Relies on the search returning birds in the order they were made, newest last. No frame is
    // stepped here, so the flight data still is what the schedule wrote, before the bird's own
    // start has acted on it.
    return sw::World::Get().FindObjectsOfType<Enemy>().back();
  }

  // Counts by exact name. Destroyed objects can still be in the world's list, so they are passed
  // over; switched-off ones are counted like any other.
  static int Count(const std::string& name) {
    int n = 0;
    for (auto& o : sw::World::Get().objects())
      if (!o->destroyed() && o->name == name) ++n;
    return n;
  }

  // The world owns the object and its components. These pointers are good until the next SetUp or
  // reset, which replaces them.
  sw::Object* host_ = nullptr;
  sw::AudioSource* cry_ = nullptr;
  Manager* m_ = nullptr;
  bool more_ = false;
  std::vector<std::string> log_;
};

// The tier table: only the highest row reached is looked at, once per run.
TEST_F(Schedule, EachTierRowAppliesItsOwnEntryOnly) {
  // One distance and the whole state expected after it, starting from a fresh schedule.
  struct Row {
    int dist;
    int tier;  // the row applied, -1 none
    bool diamond, edge, powerUp, bomb, bird;
    int maxIndex, nextIndex, nextDiamondInit, nextPowerupInit;
    float medMax, bigMax, smallMax;
  };
  // Each distance is reached in one jump, with the lower rows never applied. At 140 the diamond
  // flag and MedMax 2 hold all the same, so a row restates what the lower ones unlocked. One-off
  // effects stay with their own row: nextIndex 1 belongs to row 1, nextDiamondInit 0 to row 0,
  // nextPowerupInit 0 to row 3. The first row needs more than 30, while 70 itself is enough for
  // the second.
  const Row rows[] = {
      {30, -1, false, false, false, false, false, 1, 0, 9, 9, 1, 3, 5},  // equal to tier0
      {31, 0, true, false, false, false, false, 1, 0, 0, 9, 1, 3, 5},
      {70, 1, true, false, false, false, false, 2, 1, 9, 9, 2, 3, 5},  // equal to tier1
      {139, 1, true, false, false, false, false, 2, 1, 9, 9, 2, 3, 5},
      {140, 2, true, true, false, false, false, 3, 2, 9, 9, 2, 4, 5},
      {200, 3, true, true, true, false, false, 3, 0, 9, 0, 2, 4, 6},
      {250, 4, true, true, true, true, false, 3, 0, 9, 9, 2, 4, 6},
      {320, 5, true, true, true, true, true, 3, 0, 9, 9, 2, 4, 6},
      {100000, 5, true, true, true, true, true, 3, 0, 9, 9, 2, 4, 6},
  };
  for (const Row& r : rows) {
    // A row applies just once, so without a fresh start a later distance of the same tier, such as
    // 139 after 70, would change nothing.
    SetUp();
    m_->UpdateDifficulty(r.dist);
    SCOPED_TRACE("dist " + std::to_string(r.dist));
    // Copied into an array in tier order, so that the index can be compared with the row's tier. A
    // tier of -1 matches no index and therefore expects all six to be off.
    const bool active[6] = {Manager::tier0active, Manager::tier1active, Manager::tier2active,
                            Manager::tier3active, Manager::tier4active, Manager::tier5active};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(active[t], t == r.tier) << "tier" << t;
    EXPECT_EQ(Manager::canDiamond, r.diamond);
    EXPECT_EQ(Manager::canEdgeCross, r.edge);
    EXPECT_EQ(Manager::canPowerUp, r.powerUp);
    EXPECT_EQ(Manager::canBomb, r.bomb);
    EXPECT_EQ(Manager::canBird, r.bird);
    EXPECT_EQ(Manager::maxEnemyIndex, r.maxIndex);
    EXPECT_EQ(Manager::NextEnemyIndex, r.nextIndex);
    EXPECT_EQ(Manager::nextDiamondInit, r.nextDiamondInit);
    EXPECT_EQ(Manager::nextPowerupInit, r.nextPowerupInit);
    EXPECT_EQ(Manager::MedMax, r.medMax);
    EXPECT_EQ(Manager::BigMax, r.bigMax);
    EXPECT_EQ(Manager::SmallMax, r.smallMax);
    EXPECT_EQ(Manager::MedMin, 1);
    EXPECT_EQ(Manager::BigMin, 3);
    EXPECT_EQ(Manager::SmallMin, 5);
    // Every bird counts towards every pickup and crossing, whatever the row.
    for (int c : {Manager::currDiamondCount, Manager::currPowerupCount, Manager::currMidCross,
                  Manager::currFullCross, Manager::currEdgeCross, Manager::currSideCross})
      EXPECT_EQ(c, 1);
  }
}

TEST_F(Schedule, ARowAppliesOnceAndAnActiveTopRowHidesTheRowsBelow) {
  m_->UpdateDifficulty(70);
  ASSERT_EQ(Manager::NextEnemyIndex, 1);
  // Undoes by hand two things row 1 has just set. If the row were applied a second time at 80, the
  // index would return to 1 and MedMax to 2.
  Manager::NextEnemyIndex = 0;
  Manager::MedMax = 0;
  m_->UpdateDifficulty(80);  // still row 1, already applied
  EXPECT_EQ(Manager::NextEnemyIndex, 0);
  EXPECT_EQ(Manager::MedMax, 0);

  SetUp();
  // Marks the top row as done without its effects. At 400 it is the row looked at, and since it
  // counts as applied, nothing runs: the bomb stays locked and no lower row fills in for it.
  Manager::tier5active = true;
  m_->UpdateDifficulty(400);
  EXPECT_FALSE(Manager::tier4active);
  EXPECT_FALSE(Manager::canBomb);
  EXPECT_EQ(Manager::maxEnemyIndex, 1);
}

TEST_F(Schedule, TheGapNarrowsWithHeight) {
  // Pairs on both sides of each limit: 100 still has the first gap and 101 the second, 200 still
  // the second and 201 the third. These limits are separate from the tier rows, where 200 already
  // belongs to the next row.
  const std::pair<int, float> cases[] = {{0, 4}, {100, 4}, {101, 3.2f}, {200, 3.2f}, {201, 2.56f}};
  for (auto [dist, gap] : cases) {
    m_->UpdateDifficulty(dist);
    EXPECT_EQ(Manager::currAntangDist, gap) << "dist " << dist;
  }
}

TEST_F(Schedule, ThePowerUpGoesFirstAndTheDiamondWaitsForTheNextBird) {
  Manager::canPowerUp = Manager::canDiamond = true;
  // Both pickups are due, 5 against 3 and 5 against 2, so the order between them decides.
  Manager::currPowerupCount = 5, Manager::nextPowerupInit = 3;
  Manager::currDiamondCount = 5, Manager::nextDiamondInit = 2;
  Enemy* first = Place(-1);
  EXPECT_TRUE(first->flight.powerUpTime);
  EXPECT_FALSE(first->flight.diamondTime);
  EXPECT_EQ(Manager::currPowerupCount, 0);
  EXPECT_GE(Manager::nextPowerupInit, 4);
  EXPECT_LT(Manager::nextPowerupInit, 8);
  // The diamond passed over is counted on, from 5 to 6, and not reset. The power-up's count is
  // back at 0 with at least 4 birds to wait, so the second bird is free to take the diamond.
  EXPECT_EQ(Manager::currDiamondCount, 6);  // still due

  Enemy* second = Place(-1);
  EXPECT_FALSE(second->flight.powerUpTime);
  EXPECT_TRUE(second->flight.diamondTime);
  EXPECT_EQ(Manager::currDiamondCount, 0);
}

TEST_F(Schedule, PickupsWaitForTheirFlagAndComeWithTheFirstBirdAfterIt) {
  // A threshold of 0 would give the very first bird a diamond; only the closed flag holds it back.
  Manager::nextDiamondInit = 0;
  for (int i = 0; i < 3; ++i) {
    Enemy* e = Place(1);
    EXPECT_FALSE(e->flight.diamondTime || e->flight.powerUpTime) << "bird " << i;
  }
  // The birds were counted although the flag was closed, which is why the next bird gets the
  // diamond at once when it opens.
  EXPECT_EQ(Manager::currDiamondCount, 3);
  Manager::canDiamond = true;
  EXPECT_TRUE(Place(1)->flight.diamondTime);
  EXPECT_EQ(Manager::currDiamondCount, 0);
}

TEST_F(Schedule, TheDiamondGapShortensFrom300Metres) {
  // From 300 m up the next diamond comes after 2 to 5 birds, below after 3 to 7.
  for (int value : {299, 300}) {
    // The range of the next gap follows the distance readout, not the height of the bird, which
    // stays at 1 throughout.
    game::Distance::Value = value;
    Manager::canDiamond = true;
    // Both start outside the possible draws, so the first bird sets them.
    int lo = 100, hi = -1;
    for (int i = 0; i < 60; ++i) {
      // Makes a diamond due for each bird, whatever gap was drawn last, so each of the 60
      // placements draws a new one. With five equally likely values the chance that 60 draws miss
      // a given end is (4/5)^60, under one in half a million, so the exact ends can be asserted.
      Manager::currDiamondCount = 50;
      Place(1);
      lo = std::min(lo, Manager::nextDiamondInit);
      hi = std::max(hi, Manager::nextDiamondInit);
    }
    if (value < 300)
      EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(3, 7));
    else
      EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(2, 5));
  }
}

TEST_F(Schedule, CrossingsAreTakenInOrderAndEdgesOnlyWhenAllowed) {
  // Whether edges are allowed, which of the four patterns are due, and the pattern and log line
  // expected from that.
  struct Case {
    bool canEdge, edge, full, mid, side;
    CrossingType expect;
    const char* line;
  };
  // The order of preference is edge, full, mid, side, with random when nothing is due. The second
  // and third rows differ only in the edge flag: with all four due, the edge wins when allowed and
  // the full crossing when not.
  const Case cases[] = {
      {true, false, false, false, false, CrossingType::Random, "RANDOM"},
      {true, true, true, true, true, CrossingType::Edge, "EDGE"},
      {false, true, true, true, true, CrossingType::Full, "FULL"},
      {false, true, false, true, true, CrossingType::Mid, "MID"},
      {true, false, false, false, true, CrossingType::Side, "SIDE"},
      {false, true, false, false, false, CrossingType::Random, "RANDOM"},
  };
  for (const Case& c : cases) {
    SetUp();
    Manager::canEdgeCross = c.canEdge;
    // A counter equal to its threshold is due once this bird has counted.
    Manager::nextEdgeCross = Manager::nextFullcross = Manager::nextMidCross = 3;
    Manager::nextSideCross = 3;
    // A due counter goes from 3 to 4 with this bird, an idle one from 0 to 1; the idle one stays
    // below the threshold of 3.
    Manager::currEdgeCross = c.edge ? 3 : 0;
    Manager::currFullCross = c.full ? 3 : 0;
    Manager::currMidCross = c.mid ? 3 : 0;
    Manager::currSideCross = c.side ? 3 : 0;
    Enemy* e = Place(2);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(e->flight.cross, c.expect);
    EXPECT_EQ(log_, std::vector<std::string>{c.line});
    // The pattern taken starts counting again; the ones passed over stay due.
    const std::pair<CrossingType, int> counters[] = {{CrossingType::Edge, Manager::currEdgeCross},
                                                     {CrossingType::Full, Manager::currFullCross},
                                                     {CrossingType::Mid, Manager::currMidCross},
                                                     {CrossingType::Side, Manager::currSideCross}};
    const bool due[] = {c.edge, c.full, c.mid, c.side};
    // Traced for the MID row: edge was due but not allowed and stands at 4, full was idle and
    // stands at 1, mid was taken and is back at 0, side was due but came later in the order and
    // stands at 4.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(counters[i].second, counters[i].first == c.expect ? 0 : (due[i] ? 4 : 1));
  }
}

TEST_F(Schedule, AnEdgeThatWaitedIsTakenOnceEdgesAreAllowed) {
  // Both patterns are due, but edges are not allowed yet, so the first bird takes the full
  // crossing. The edge counter keeps growing meanwhile and wins as soon as the flag opens.
  Manager::currEdgeCross = 3, Manager::nextEdgeCross = 2;
  Manager::currFullCross = 3, Manager::nextFullcross = 2;
  EXPECT_EQ(Place(1)->flight.cross, CrossingType::Full);
  Manager::canEdgeCross = true;
  EXPECT_EQ(Place(1)->flight.cross, CrossingType::Edge);
}

TEST_F(Schedule, ASecondSideBirdTheSameWayIsTurned) {
  // The directions the birds come with, the directions they leave with, and AntagSideCount after
  // each bird.
  struct Case {
    std::vector<int> dirs, turned, counts;
  };
  // The count follows birds heading right in a row. For 1, 1, 1 the first makes it 1, the second
  // is turned left and puts it back to 0, and the third flies right and makes it 1 again. A bird
  // heading left by itself also clears the count, and two heading left are both let through.
  const Case cases[] = {
      {{1, 1}, {1, -1}, {1, 0}},
      {{1, 1, 1}, {1, -1, 1}, {1, 0, 1}},
      {{-1, 1, 1}, {-1, 1, -1}, {0, 1, 0}},
      {{1, -1, 1}, {1, -1, 1}, {1, 0, 1}},
      {{-1, -1}, {-1, -1}, {0, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (size_t i = 0; i < c.dirs.size(); ++i) {
      Enemy* e = Place(1);
      // Overwrites the direction that placement chose, so the step is tested on the table's input
      // alone.
      e->flight.dir = c.dirs[i];
      HazardScheduleProbe::Force(*m_, *e);
      EXPECT_EQ(e->flight.dir, c.turned[i]) << "bird " << i;
      EXPECT_EQ(Manager::AntagSideCount, c.counts[i]) << "bird " << i;
    }
  }
}

TEST_F(Schedule, OnlySideAndEdgeBirdsCountTowardsTheTurn) {
  // Counter and threshold are equal, so the next bird's own count makes the side crossing due. It
  // has to be called before each side bird, because taking the pattern restarts its counter.
  auto sideDue = [] { Manager::currSideCross = Manager::nextSideCross = 5; };
  sideDue();
  Enemy* a = Place(-2);  // left of the centre: heads right
  EXPECT_EQ(a->flight.cross, CrossingType::Side);
  EXPECT_EQ(a->flight.dir, 1);
  // A full crossing from the same place comes between the two side birds. It leaves the count at
  // 1, so the next side bird heading right is still treated as the second in a row and turned.
  Manager::currFullCross = Manager::nextFullcross = 5;
  Enemy* b = Place(-2);
  EXPECT_EQ(b->flight.cross, CrossingType::Full);
  EXPECT_EQ(Manager::AntagSideCount, 1);
  sideDue();
  Enemy* c = Place(-2);
  EXPECT_EQ(c->flight.cross, CrossingType::Side);
  EXPECT_EQ(c->flight.dir, -1);
  EXPECT_EQ(Manager::AntagSideCount, 0);
  Enemy* d = Place(2);  // right of the centre: heads left, never forced
  EXPECT_EQ(d->flight.dir, -1);
}

TEST_F(Schedule, TheBirdKindTheIndexAndTheCryComeFromTheSchedule) {
  // Two empty clips are enough: the check compares which clip the audio source points to, not what
  // it would play.
  m_->largeBird = std::make_shared<sw::AudioClip>();
  m_->smallBird = std::make_shared<sw::AudioClip>();
  const std::pair<int, std::shared_ptr<sw::AudioClip>> kinds[] = {
      {0, nullptr}, {1, m_->largeBird}, {2, m_->smallBird}};
  for (auto& [index, clip] : kinds) {
    Manager::NextEnemyIndex = index;
    // The next index is drawn from zero up to but not including this number, so with 1 it can only
    // be 0, which makes the check on NextEnemyIndex exact.
    Manager::maxEnemyIndex = 1;
    Enemy* e = Place(1);
    EXPECT_EQ(int(e->flight.type), index);  // the templates are in the order medium, big, small
    EXPECT_EQ(e->flight.birdIndex, index);
    EXPECT_EQ(cry_->clip, clip);
    EXPECT_EQ(Manager::NextEnemyIndex, 0);
    EXPECT_EQ(Manager::latestAntagHeight, 1);
  }
}

TEST_F(Schedule, TheBirdThatUnlocksAKindIsOfThatKind) {
  const float H = game::Ladder::height;
  // dist 70 and 140: trunc(16 (y + H) / H).
  const std::pair<float, BirdType> cases[] = {{70.5f * H / 16 - H, BirdType::Big},
                                              {140.5f * H / 16 - H, BirdType::Small}};
  // Aiming at 70.5 and 140.5 leaves half a metre on each side, so float rounding in y cannot drop
  // the truncated distance to 69 or 139. The tier is applied before the kind is chosen: the bird
  // that reaches 70 is itself the first big one.
  for (auto [y, kind] : cases) {
    SetUp();
    EXPECT_EQ(Place(0, y)->flight.type, kind) << "y " << y;
  }
}

TEST_F(Schedule, FillingTheColumnStopsAtTheTopWithTheRightGaps) {
  game::Player::startingHeight = 100 * game::Ladder::height;
  Manager::latestAntagHeight = -10.4f;
  m_->PlaceAntagonist();
  // The walk below needs the birds from the bottom up, which is the order they were placed in.
  auto birds = sw::World::Get().FindObjectsOfType<Enemy>();
  ASSERT_GT(birds.size(), 100u);
  float below = -10.4f;
  for (Enemy* e : birds) {
    const float y = e->object().position().y;
    // The bird's distance picks one of the three gaps, so each step up must lie between the
    // smallest, 2.56, and the largest, 4. The small margin is for float sums.
    EXPECT_GE(y - below, 2.56f - 1e-3f);
    EXPECT_LE(y - below, 4 + 1e-3f);
    EXPECT_LE(std::fabs(e->object().position().x), kL);
    below = y;
  }
  // The last bird has to reach this height and the one before it has to lie below it. Together the
  // two checks show that the fill neither stops early nor adds a bird after it has arrived.
  const float top = game::Player::startingHeight - 4 - 1;
  EXPECT_GE(below, top);
  EXPECT_LT(birds[birds.size() - 2]->object().position().y, top);
  EXPECT_EQ(Manager::latestAntagHeight, below);
}

// Gaps wider than a ladder segment: the column still ends just below the top, where the diver
// waits between dives, both when it is filled and when the top has risen over a full column.
TEST_F(Schedule, NoBirdIsPlacedBesideOrAboveTheLadderTop) {
  // The height of the ladder's top, and the height the column had reached before the fill.
  struct Case {
    float startingHeight, latest;
  };
  // In the first case the next bird would stand at -10.4 + 19.2 = 8.8, far over a top of 1.72. The
  // second starts where the first must end, at 0.72, after the top has risen to 7.02. In the third
  // just 0.1 is left below the limit of 39.
  for (const Case c : {Case{1.72f, -10.4f}, Case{7.02f, 0.72f}, Case{40, 38.9f}}) {
    SCOPED_TRACE(c.startingHeight);
    sw::ResetProgram();
    SetUp();
    m_->antDists[0] = Manager::currAntangDist = 19.2f;  // over three segments
    game::Player::startingHeight = c.startingHeight;
    Manager::latestAntagHeight = c.latest;
    m_->PlaceAntagonist();
    for (Enemy* e : sw::World::Get().FindObjectsOfType<Enemy>())
      EXPECT_LE(e->object().position().y, c.startingHeight - 1 + 1e-4f);
    // The height is checked as well as the birds, because a case may place no bird at all and then
    // the loop above proves nothing.
    EXPECT_FLOAT_EQ(Manager::latestAntagHeight, c.startingHeight - 1);
  }
}

// A gap that reaches past the top ends the column there; the bird it drew waits at its own
// height and is placed once the tower has grown past it, with nothing pressed under the top.
TEST_F(Schedule, ABirdDrawnAboveTheTopWaitsForTheTowerToGrow) {
  // The one bird drawn belongs at -10.4 + 19.2 = 8.8, while the limit under a top of 1.72 is 0.72.
  m_->antDists[0] = Manager::currAntangDist = 19.2f;
  game::Player::startingHeight = 1.72f;
  Manager::latestAntagHeight = -10.4f;
  m_->PlaceAntagonist();
  EXPECT_TRUE(sw::World::Get().FindObjectsOfType<Enemy>().empty());
  // The top is now 13.72 and the limit 12.72, so the waiting bird at 8.8 fits. A further one would
  // stand at 28, which is why exactly one is expected.
  game::Player::startingHeight += 12;
  m_->PlaceAntagonist();
  const auto birds = sw::World::Get().FindObjectsOfType<Enemy>();
  ASSERT_EQ(birds.size(), 1u);
  // Measured from the old height of -10.4. Had the gap been counted from the column's end at 0.72,
  // the bird would stand at 19.92.
  EXPECT_FLOAT_EQ(birds[0]->object().position().y, -10.4f + 19.2f);
  EXPECT_FLOAT_EQ(Manager::latestAntagHeight, -10.4f + 19.2f) << "the column goes on from it";
}

// A tower far taller than any run reaches, placed on a thread with a small stack: placement
// must not recurse once per bird.
TEST_F(Schedule, AVeryTallColumnIsPlacedOnASmallStack) {
  game::Player::startingHeight = 2000;
  // All three gaps are 1, so the column keeps that spacing however high it gets and needs more
  // than 2000 birds.
  m_->antDists[0] = m_->antDists[1] = m_->antDists[2] = 1;
  Manager::currAntangDist = 1;
  Manager* m = m_;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 192 KiB shared among 2000 nested calls would leave each under 100 bytes, so placement that
  // recursed per bird would crash here instead of passing unnoticed on a large main stack.
  pthread_attr_setstacksize(&attr, 192 << 10);  // a bird a level would need several times it
  pthread_t t;
  // It captures nothing, so it converts to the plain function pointer pthread_create wants; the
  // manager travels through the void pointer.
  auto run = [](void* p) -> void* {
    static_cast<Manager*>(p)->PlaceAntagonist();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, m), 0);
  // The world is read only after the thread has ended, so the two never touch it at the same time.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_GT(sw::World::Get().FindObjectsOfType<Enemy>().size(), 2000u);
  EXPECT_GE(Manager::latestAntagHeight, game::Player::startingHeight - 2);
}

// Adds the player the divers are aimed above and the two divers themselves, built from their
// templates and still switched off.
class Divers : public Schedule {
 protected:
  void SetUp() override {
    Schedule::SetUp();
    player_ = sw::World::Get().CreateObject("Player");
    // Divers start 3.5 above the player, so a height of 50 gives the 53.5 expected below.
    player_->SetPosition({0, 50, 0});
    Manager::player = player_;
    // The order fixes the places in the manager's list, bomb at 0 and bird at 1, and the two
    // accessors below rely on it.
    for (const char* name : {"hazard_bomb", "hazard_diver"}) {
      sw::Object* o = sw::Instantiate(name, {0, 0, 2});
      ASSERT_TRUE(o && !o->activeSelf());
      m_->divers.push_back(o->GetComponent<FallingAntagonist>());
    }
  }
  sw::Object* bomb() { return &m_->divers[0]->object(); }
  sw::Object* bird() { return &m_->divers[1]->object(); }
  sw::Object* player_ = nullptr;
};

TEST_F(Divers, NothingIsSentUntilADiverIsDue) {
  struct Case {
    bool canBomb, canBird;
    int bombCount, birdCount;
  };
  // The first row has counts far past the threshold of 3 but both flags closed. The second has
  // open flags and counts equal to 3, so equal is not yet due. The third mixes the two reasons.
  const Case cases[] = {{false, false, 9, 9}, {true, true, 3, 3}, {false, true, 9, 3}};
  for (const Case& c : cases) {
    SetUp();
    Manager::canBomb = c.canBomb, Manager::canBird = c.canBird;
    Manager::currBombCount = c.bombCount, Manager::currBirdCount = c.birdCount;
    Manager::nextBombInit = Manager::nextBirdInit = 3;
    m_->SendDiver();
    EXPECT_FALSE(bomb()->activeSelf());
    EXPECT_FALSE(bird()->activeSelf());
    EXPECT_EQ(bomb()->position(), (sw::Vec3{0, 0, 2}));
    EXPECT_EQ(Manager::currBombCount, c.bombCount);
    EXPECT_EQ(Manager::currBirdCount, c.birdCount);
    EXPECT_EQ(Manager::nextBombInit, 3);
  }
}

TEST_F(Divers, TheBombWinsStartsPastTheLeftEdgeAndRestartsItsCount) {
  Manager::canBomb = Manager::canBird = true;
  Manager::currBombCount = Manager::currBirdCount = 4;
  Manager::nextBombInit = Manager::nextBirdInit = 3;
  m_->SendDiver();
  ASSERT_TRUE(bomb()->activeSelf());
  EXPECT_FALSE(bird()->activeSelf());
  // One unit outside the left edge, -1 - 4 = -5, and 50 + 3.5 up. The depth of 2 given when the
  // diver was made is kept.
  EXPECT_EQ(bomb()->position(), (sw::Vec3{-1 - kL, 53.5f, 2}));
  EXPECT_EQ(Manager::currBombCount, 0);
  EXPECT_GE(Manager::nextBombInit, 2);  // the template's appearance range [2, 5)
  EXPECT_LT(Manager::nextBombInit, 5);
  // The bird was due as well, but its count is neither reset nor used up, so it stays due for a
  // later call.
  EXPECT_EQ(Manager::currBirdCount, 4);

  // Sent again while still on its way: moved, not restarted.
  Manager::currBombCount = 7, Manager::nextBombInit = 0;
  // The bomb is still active and due again, 7 against 0. The lower player shows that the bomb is
  // moved, to 40 + 3.5, while the untouched 7 and 0 show that this did not count as a new
  // appearance.
  player_->SetPosition({0, 40, 0});
  m_->SendDiver();
  EXPECT_EQ(bomb()->position().y, 43.5f);
  EXPECT_EQ(Manager::currBombCount, 7);
  EXPECT_EQ(Manager::nextBombInit, 0);
}

TEST_F(Divers, TheDivingBirdComesAcrossTheFieldWhenOnlyItIsDue) {
  Manager::canBird = true;
  Manager::currBirdCount = 4, Manager::nextBirdInit = 3;
  m_->SendDiver();
  ASSERT_TRUE(bird()->activeSelf());
  EXPECT_FALSE(bomb()->activeSelf());
  // Its place across the field is drawn at random, so only the range can be checked, unlike the
  // bomb's fixed start.
  EXPECT_LE(std::fabs(bird()->position().x), kL);
  EXPECT_EQ(bird()->position().y, 53.5f);
  EXPECT_EQ(Manager::currBirdCount, 0);
  EXPECT_GE(Manager::nextBirdInit, 3);
  EXPECT_LT(Manager::nextBirdInit, 6);
}

// The falling hazards on their own.
class Fallers : public Schedule {
 protected:
  // The falling hazards take their speed from the current player. Its object is switched off so
  // that the player does not act by itself, and the static pointer is set by hand.
  void SetUp() override {
    Schedule::SetUp();
    sw::Object* p = sw::World::Get().CreateObject("Character");
    p->SetActive(false);
    auto* pl = p->AddComponent<game::Player>();
    pl->maxFallingSpeed = 10;
    game::Player::current = pl;
  }
  // The templates come switched off, so the hazard has to be activated here before it will move.
  FallingAntagonist* Make(const char* name, sw::Vec3 at) {
    sw::Object* o = sw::Instantiate(name, at);
    o->SetActive(true);
    return o->GetComponent<FallingAntagonist>();
  }
};

TEST_F(Fallers, SpeedIsTheCharactersTerminalSpeedPlusAShare) {
  const std::pair<int, float> cases[] = {{0, 10}, {25, 12.5f}, {-20, 8}};
  for (auto [percent, speed] : cases) {
    sw::Object* o = sw::Instantiate("hazard_diver", {0, 20, 0});
    auto* f = o->GetComponent<FallingAntagonist>();
    // Set before the hazard is activated, because the speed is worked out when it starts. With a
    // terminal speed of 10, 25 percent gives 10 * 1.25 = 12.5 and -20 percent gives 8.
    f->FasterThanPlayerByPercent = percent;
    o->SetActive(true);
    seaward::test::Step();
    EXPECT_FLOAT_EQ(f->speed, speed) << percent << "%";
  }
}

TEST_F(Fallers, TheBombStartsJustOffTheLeftEdgeAndDriftsIn) {
  FallingAntagonist* bomb = Make("hazard_bomb", {-1 - kL, 20, 0});
  // The start lies one unit outside the field and must not count as gone, or the bomb would switch
  // itself off before it ever came in.
  EXPECT_FALSE(bomb->IsOutOfScreen());
  seaward::test::Step();
  ASSERT_TRUE(bomb->object().activeSelf());
  const sw::Vec3 p = bomb->object().position();
  // The fall of one frame at 60 frames a second. The sideways drift to the right is a fifth of it.
  const float step = bomb->speed / 60;
  EXPECT_NEAR(p.x, -1 - kL + 0.2f * step, 1e-4f);
  EXPECT_NEAR(p.y, 20 - step, 1e-4f);
}

TEST_F(Fallers, TheDivingBirdFallsStraightAndSwitchesOffBelowTheFirstScreen) {
  FallingAntagonist* diver = Make("hazard_diver", {1.5f, -7, 0});
  sw::Vec3 last = diver->object().position();
  int frames = 0;
  // The frame limit ends the loop if the diver never switches off, so the test fails on the next
  // assertion instead of hanging.
  while (diver->object().activeSelf() && frames < 600) {
    last = diver->object().position();
    seaward::test::Step();
    ++frames;
  }
  ASSERT_FALSE(diver->object().activeSelf());
  // It went off on the first frame that began below the floor, without moving on that frame.
  EXPECT_EQ(diver->object().position(), last);
  EXPECT_LT(last.y, -9);
  // One frame's fall earlier the diver was still at or above the floor of -9, so it was switched
  // off on the first frame possible and not some frames later.
  EXPECT_GE(last.y + diver->speed / 60, -9 - 1e-4f);
  EXPECT_EQ(last.x, 1.5f);
}

TEST_F(Fallers, AHazardThatHitGrowsBackWhenSentAgain) {
  FallingAntagonist* bomb = Make("hazard_bomb", {0, 20, 0});
  sw::Object* body = bomb->object().Find("Body");
  ASSERT_NE(body, nullptr);
  // Half a second is enough to grow to full size, so the zero scale set next can only be undone by
  // a new growth.
  seaward::test::Step(30);
  body->localScale = {0, 0, 0};  // what a hit does to the zone's object
  // Switching off and on again is what being sent a second time amounts to for the hazard.
  bomb->object().SetActive(false);
  bomb->object().SetActive(true);
  seaward::test::Step(30);
  EXPECT_EQ(body->localScale, (sw::Vec3{1, 1, 1}));
}

// Birds on their own.
class Birds : public Schedule {
 protected:
  // Makes a bird without the schedule. The flight data is filled in before any frame runs, because
  // the bird's first frame reads it to work out its turning points, its twin and its pickup.
  Enemy* Bird(const char* tmpl, float x, CrossingType cross, int dir, bool mirror = false) {
    sw::Object* o = sw::Instantiate(tmpl, {x, 3, 0.5f});
    Enemy* e = o->GetComponent<Enemy>();
    e->flight.cross = cross;
    e->flight.dir = dir;
    e->flight.isMirror = mirror;
    return e;
  }
};

TEST_F(Birds, EachCrossingHasItsTurningPoints) {
  struct Case {
    CrossingType cross;
    int dir;
    float x, a, b;
  };
  // With a half-width of 4: full goes from edge to edge, side from 0.5 past the centre to the edge
  // ahead, mid between the two half-width marks, edge from the edge behind to the half-width mark.
  // The direction flips all signs. The bird's own x plays no part: mid from x = 3 still gives 2
  // and -2.
  const Case cases[] = {
      {CrossingType::Full, 1, -2, -4, 4},   {CrossingType::Full, -1, 2, 4, -4},
      {CrossingType::Side, 1, -2, 0.5f, 4}, {CrossingType::Side, -1, 2, -0.5f, -4},
      {CrossingType::Mid, 1, -2, -2, 2},    {CrossingType::Mid, -1, 3, 2, -2},
      {CrossingType::Edge, 1, -3, -4, -2},  {CrossingType::Edge, -1, 3, 4, 2},
  };
  for (const Case& c : cases) {
    Enemy* e = Bird("bird_medium", c.x, c.cross, c.dir);
    e->ComputeTurningPoints();
    EXPECT_EQ(e->flight.pointA, (sw::Vec3{c.a, 3, 0.5f})) << int(c.cross) << " dir " << c.dir;
    EXPECT_EQ(e->flight.pointB, (sw::Vec3{c.b, 3, 0.5f})) << int(c.cross) << " dir " << c.dir;
  }
}

TEST_F(Birds, ARandomCrossingReachesHalfToOneAndAHalfWidthsFromWhereItIs) {
  // From the centre heading right: the second point lies between L/2 and L, often clamped at L.
  // A pattern number outside the table is a random crossing too.
  int clamped = 0;
  for (int i = 0; i < 200; ++i) {
    Enemy* e = Bird("bird_medium", 0, i % 2 ? CrossingType::Random : CrossingType(7), 1);
    e->ComputeTurningPoints();
    EXPECT_EQ(e->flight.pointA.x, 0);
    EXPECT_GE(e->flight.pointB.x, 0.5f * kL);
    EXPECT_LE(e->flight.pointB.x, kL);
    // The reach is drawn between 2 and 6 and the field ends at 4, so about half of the 200 birds
    // should be held at the edge. The limits of 20 and 180 are wide enough that chance will not
    // break the test.
    clamped += e->flight.pointB.x == kL;
  }
  EXPECT_GT(clamped, 20);
  EXPECT_LT(clamped, 180);
}

TEST_F(Birds, ABirdFliesItsLegsForeverMirroredOnEveryOtherLeg) {
  // Equal ends leave the random speed one possible value, 2, so positions can be worked out from
  // time alone.
  Manager::MedMin = Manager::MedMax = 2;
  Enemy* e = Bird("bird_medium", 0, CrossingType::Full, 1);
  auto* sprite = e->object().GetComponent<sw::SpriteRenderer>();
  struct Check {
    int frames;  // since the first frame
    float x;
    bool flipped;
  };
  // To +4 (2 s), to -4 (4 s), to +4 (4 s), and on.
  const Check checks[] = {
      {60, 2, true}, {180, 2, false}, {420, -2, true}, {660, 2, false}, {900, -2, true}};
  int done = 0;
  for (const Check& c : checks) {
    // Frame 420 is 7 s: the bird reaches 4 at 2 s and -4 at 6 s, and one second later it is at -2
    // on its third leg, mirrored again. By frame 900 it has turned four times, and four lost
    // frames of 2/60 each make 0.13, which the tolerance of 0.15 covers.
    seaward::test::Step(c.frames - done);
    done = c.frames;
    // Each leg ends exactly on its point, so a turn may cost up to a frame.
    EXPECT_NEAR(e->object().position().x, c.x, 0.15f) << "frame " << c.frames;
    EXPECT_EQ(sprite->flipX, c.flipped) << "frame " << c.frames;
    EXPECT_EQ(e->object().position().y, 3);
  }
  EXPECT_EQ(e->flight.speed, 2);
}

TEST_F(Birds, SpeedComesFromTheRangeOfTheBirdsSize) {
  // Each range is narrowed to one value, and the three values differ, so a bird that drew from
  // another size's range would be seen.
  Manager::MedMin = Manager::MedMax = 1.5f;
  Manager::BigMin = Manager::BigMax = 2.5f;
  Manager::SmallMin = Manager::SmallMax = 3.5f;
  const std::pair<const char*, float> cases[] = {
      {"bird_medium", 1.5f}, {"bird_big", 2.5f}, {"bird_small", 3.5f}};
  std::vector<std::pair<Enemy*, float>> birds;
  for (auto [tmpl, speed] : cases) birds.push_back({Bird(tmpl, 0, CrossingType::Full, 1), speed});
  seaward::test::Step();
  for (auto [e, speed] : birds) EXPECT_EQ(e->flight.speed, speed) << e->object().name;
}

TEST_F(Birds, ARandomBirdOnOneSideOftenBringsATwinThatNeverBringsAnother) {
  Manager::NextEnemyIndex = 2;
  const int n = 60;
  std::vector<Enemy*> originals;
  for (int i = 0; i < n; ++i) {
    // From -3 heading left, the shortest reach of 2 already passes the edge, so the span is always
    // -3 to -4 and there is always room for a twin. Whether one comes is then left to chance
    // alone.
    Enemy* e = Bird("bird_medium", -3, CrossingType::Random, -1);
    e->flight.diamondTime = true;
    originals.push_back(e);
  }
  seaward::test::Step();
  std::vector<Enemy*> twins;
  for (Enemy* e : sw::World::Get().FindObjectsOfType<Enemy>())
    if (e->flight.isMirror) twins.push_back(e);
  // A twin in about seven cases out of ten; the others lay their diamond instead.
  EXPECT_GT(twins.size(), 30u);
  EXPECT_LT(twins.size(), 55u);
  // Each original either brings a twin or lays its diamond, never both, so the two counts must add
  // up to 60.
  EXPECT_EQ(Count("Diamond"), n - int(twins.size()));
  for (Enemy* t : twins) {
    EXPECT_EQ(t->flight.type, BirdType::Small);  // the kind the schedule drew for its next bird
    EXPECT_EQ(t->object().position().y, 3);
    EXPECT_FALSE(t->MirrorSpaceAvailable());
  }
  // Gives the twins their own first frames. If a twin could bring another, the total would grow
  // here.
  seaward::test::Step(3);
  EXPECT_EQ(sw::World::Get().FindObjectsOfType<Enemy>().size(), n + twins.size());
}

TEST_F(Birds, ATwinStartsOppositeHeadsTheMirroredWayWithAShorterReach) {
  Manager::NextEnemyIndex = 0;
  // Heading right from -3.5, a bird keeps to the left half only on a short reach: then it may
  // bring a twin at +3.5 heading left.
  for (int i = 0; i < 120; ++i) Bird("bird_big", -3.5f, CrossingType::Random, 1);
  seaward::test::Step(2);  // the originals' first frame, then their twins'
  std::vector<Enemy*> twins;
  for (Enemy* e : sw::World::Get().FindObjectsOfType<Enemy>())
    if (e->flight.isMirror) twins.push_back(e);
  ASSERT_GT(twins.size(), 5u);
  for (Enemy* t : twins) {
    EXPECT_EQ(t->flight.pointA.x, 3.5f);
    // The originals are big; the twin is medium because the schedule's next index is 0.
    EXPECT_EQ(t->flight.type, BirdType::Medium);
    EXPECT_EQ(t->flight.cross, CrossingType::Random);  // the template's pattern
    // Half a width to one width to the left; an original may reach one and a half.
    EXPECT_GE(t->flight.pointB.x, 3.5f - kL - 1e-4f);
    EXPECT_LE(t->flight.pointB.x, 3.5f - 0.5f * kL + 1e-4f);
  }
  // Mirrored birds never look for room for a twin of their own.
  for (int i = 0; i < 40; ++i) Bird("bird_medium", -3.9f, CrossingType::Random, -1, true);
  // Taken before the new birds' first frame. From -3.9 heading left they would have room, so it is
  // the mirror flag alone that keeps the number unchanged.
  const size_t before = sw::World::Get().FindObjectsOfType<Enemy>().size();
  seaward::test::Step(2);
  EXPECT_EQ(sw::World::Get().FindObjectsOfType<Enemy>().size(), before);
}

TEST_F(Birds, RoomForATwinNeedsBothPointsWellOffCentreOnOneSide) {
  struct Case {
    float a, b;
    bool mirror, room;
  };
  // Both points must lie on the same side and well away from the centre: -1 is far enough, 0.5 and
  // -0.7 are not, and -3 to 2 crosses over. A bird that is itself a twin is refused even with the
  // span that passes for an original.
  const Case cases[] = {{0.5f, 3, false, false}, {-1, -3, false, true},     {1, 3, false, true},
                        {-1, -3, true, false},   {-0.7f, -3, false, false}, {-3, 2, false, false}};
  for (const Case& c : cases) {
    Enemy* e = Bird("bird_medium", 0, CrossingType::Random, 1, c.mirror);
    e->flight.pointA = {c.a, 0, 0};
    e->flight.pointB = {c.b, 0, 0};
    EXPECT_EQ(e->MirrorSpaceAvailable(), c.room) << c.a << ".." << c.b << " mirror " << c.mirror;
  }
}

TEST_F(Birds, APickupGoesBesideTheSpanAndInsideTheField) {
  struct Case {
    float a, b;
    float lo, hi;  // where it may land
  };
  // The pickup lies at least half a width, 2, beyond the end of the span that faces the roomier
  // side. For 0.5 to 4 that is 0.5 - 2 = -1.5 or further left; for -4 to -2 it is 0 or further
  // right. For -2 to 2 it is exactly the edge, 2 + 2 = 4, and a full crossing would give 6 and is
  // held at 4.
  const Case cases[] = {
      {-4, 4, 4, 4},  // a full crossing leaves no room: pushed onto the edge
      {0.5f, 4, -4, -1.5f}, {-4, -0.5f, 1.5f, 4}, {-2, 2, 4, 4}, {1, 3, -4, -1}, {-4, -2, 0, 4},
  };
  for (const Case& c : cases) {
    Enemy* e = Bird("bird_medium", 0, CrossingType::Mid, 1);
    e->flight.pointA = {c.a, 3, 0.5f};
    e->flight.pointB = {c.b, 3, 0.5f};
    // The position is drawn at random, so one call could land inside the range by luck.
    for (int i = 0; i < 50; ++i) {
      const sw::Vec3 p = e->GetItemPos();
      EXPECT_GE(p.x, c.lo) << c.a << ".." << c.b;
      EXPECT_LE(p.x, c.hi) << c.a << ".." << c.b;
      EXPECT_LE(std::fabs(p.x), kL);
      EXPECT_EQ(p.y, 3);
    }
  }
}

TEST_F(Birds, PickupsFollowTheirFlagsAndNeverComeWithAFullCrossing) {
  struct Case {
    CrossingType cross;
    bool power, diamond;
    int powerUps, diamonds;
  };
  // When both flags are set, the power-up comes and the diamond does not. Random crossings are
  // left out, since such a bird may bring a twin in place of its pickup.
  const Case cases[] = {
      {CrossingType::Side, true, true, 1, 0},   {CrossingType::Mid, false, true, 0, 1},
      {CrossingType::Edge, true, false, 1, 0},  {CrossingType::Full, true, true, 0, 0},
      {CrossingType::Side, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Enemy* e = Bird("bird_medium", -1, c.cross, 1);
    e->flight.powerUpTime = c.power;
    e->flight.diamondTime = c.diamond;
    seaward::test::Step();
    EXPECT_EQ(Count("PowerUp"), c.powerUps) << int(c.cross);
    EXPECT_EQ(Count("Diamond"), c.diamonds) << int(c.cross);
  }
}

// The character's look.
TEST_F(Schedule, TheCharacterShowsItsPictureByState) {
  struct Case {
    const char* character;
    game::State state;
    const char* picture;  // null: the falling animation drives it
  };
  const Case cases[] = {
      {"1marina", game::State::crouching, "Players/1marina-down"},
      {"1marina", game::State::falling, "Players/1marina-up"},
      {"1marina", game::State::idle, "Players/1marina-up"},
      {"0walter", game::State::crouching, "Players/0walter-down"},
      {"0walter", game::State::jumping, "Players/0walter-up"},
      {"0walter", game::State::falling, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    game::Player::character = c.character;
    sw::Object* o = sw::World::Get().CreateObject("Character");
    auto* sprite = o->AddComponent<sw::SpriteRenderer>();
    auto* anim = o->AddComponent<sw::SpriteAnimator>();
    anim->frames = {sw::Resources::LoadSprite("Players/0walter-fall-0"),
                    sw::Resources::LoadSprite("Players/0walter-fall-1")};
    o->AddComponent<game::PlayerStateMachine>();
    // Checked before any frame has run: adding the state machine is enough to switch the animator
    // off, so the falling frames cannot show until the state asks for them.
    EXPECT_FALSE(anim->enabled());
    game::Player::state = c.state;
    seaward::test::Step(2);
    SCOPED_TRACE(std::string(c.character) + " " + std::to_string(int(c.state)));
    EXPECT_EQ(game::PlayerStateMachine::currState, c.state == game::State::crouching ? 1 : 0);
    EXPECT_EQ(anim->enabled(), c.picture == nullptr);
    // For the animated case either frame may be showing after two steps, so only the start of the
    // path is compared; rfind from position 0 finds a match nowhere else.
    if (c.picture)
      EXPECT_EQ(sprite->sprite->path, c.picture);
    else
      EXPECT_EQ(sprite->sprite->path.rfind("Players/0walter-fall-", 0), 0u);
  }
}

TEST_F(Schedule, TheShadowFollowsAcrossAndShrinksWithHeight) {
  sw::Object* character = sw::World::Get().CreateObject("Character");
  Manager::player = character;
  sw::Object* shadow = sw::World::Get().CreateObject("Shadow");
  shadow->SetPosition({0, -2, 1});
  shadow->AddComponent<game::PlayerShadow>();
  // The sizes fit one divided by the height above the shadow's -2, held between 0.2 and 1. At 0.5
  // the height is 2.5 and the size 0.4; at 3 it is 5 and the size 0.2. At -1.5 the quotient would
  // be 2 and is held at 1, and below the shadow the smallest size is used.
  const std::pair<sw::Vec3, float> cases[] = {{{1, -1, 0}, 1},
                                              {{-2, 0.5f, 0}, 0.4f},
                                              {{3, 3, 0}, 0.2f},
                                              {{0, -3, 0}, 0.2f},
                                              {{0, -1.5f, 0}, 1}};
  for (auto [at, size] : cases) {
    character->SetPosition(at);
    seaward::test::Step();
    EXPECT_EQ(shadow->position(), (sw::Vec3{at.x, -2, 1}));
    EXPECT_FLOAT_EQ(shadow->localScale.x, size) << "at height " << at.y;
  }
}

// Effects in game time.
TEST_F(Schedule, FadeOnJumpDimsOverSevenTenthsOfGameTime) {
  sw::Object* o = sw::World::Get().CreateObject("Sea");
  auto* sprite = o->AddComponent<sw::SpriteRenderer>();
  // Neither the opaque nor the dimmed value, so the jump to 1 on the first frame is visible.
  sprite->color.a = 0.2f;
  o->AddComponent<game::FadeOnJump>();
  seaward::test::Step();
  EXPECT_EQ(sprite->color.a, 1);  // enabled: opaque at once, whatever the character does
  sw::Time::SetTimeScale(0.5f);
  game::Player::OnJump.Raise();
  // At half speed the fade is only half done here. Timed in real time it would already have
  // arrived at 0.5, which the next check rules out.
  seaward::test::Step(42);  // 0.7 s of real time is only 0.35 s of game time
  EXPECT_GT(sprite->color.a, 0.55f);
  // 85 frames in all are 0.708 s of game time, just past the 0.7 s the fade takes.
  seaward::test::Step(43);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
  game::Player::OnIdle.Raise();
  seaward::test::Step();
  EXPECT_EQ(sprite->color.a, 1);
  // Once switched off the effect must no longer listen: a jump followed by 90 frames leaves the
  // colour opaque.
  o->SetActive(false);
  game::Player::OnJump.Raise();
  seaward::test::Step(90);
  EXPECT_EQ(sprite->color.a, 1);
}

TEST_F(Schedule, AnEffectHidesItselfWhenItsSoundEndsInGameTime) {
  sw::Object* o = sw::World::Get().CreateObject("Splash");
  // Switched off while it is put together, so that the sound and its timing begin with SetActive
  // in the loop.
  o->SetActive(false);
  auto* a = o->AddComponent<sw::AudioSource>();
  a->clip = std::make_shared<sw::AudioClip>();
  a->clip->samples.assign(size_t(1.2 * 44100), 0);  // 1.2 s
  o->AddComponent<game::EffectHandler>();
  sw::Time::SetTimeScale(0.5f);
  // The second round shows that the object can be used again: the timing starts over when it is
  // switched on, and the position has to be set anew because hiding moved it away.
  for (int round = 0; round < 2; ++round) {
    o->SetPosition({1, 2, 3});
    o->SetActive(true);
    seaward::test::Step(138);  // 2.3 s of real time, 1.15 s of game time
    EXPECT_TRUE(o->activeSelf()) << "round " << round;
    EXPECT_EQ(o->position(), (sw::Vec3{1, 2, 3}));
    // 146 frames are 1.217 s of game time, just past the 1.2 s of the sound.
    seaward::test::Step(8);
    EXPECT_FALSE(o->activeSelf()) << "round " << round;
    EXPECT_EQ(o->position(), (sw::Vec3{100, 100, 100}));
  }
}

TEST_F(Schedule, RotateIndefinitelyTurnsClockwiseInGameTime) {
  sw::Object* o = sw::World::Get().CreateObject("Bomb");
  o->AddComponent<game::RotateIndefinitely>()->speed = 90;
  seaward::test::Step(60);
  EXPECT_NEAR(o->localEuler.z, -90, 1e-3f);
  // With game time stopped, another 60 frames must not turn it any further.
  sw::Time::SetTimeScale(0);
  seaward::test::Step(60);
  EXPECT_NEAR(o->localEuler.z, -90, 1e-3f);
}

TEST_F(Schedule, TavrinEasingPlaysOnItsChosenEventsTowardsOneTarget) {
  sw::Object* o = sw::World::Get().CreateObject("Title");
  // The event flags are filled in while the object is off, so that they are already set when it is
  // switched on and starts listening.
  o->SetActive(false);
  auto* ease = o->AddComponent<game::TavrinEasing>();
  ease->animType = game::AnimType::Position;
  ease->vector = {0, 5, 0};
  ease->duration = 0.25f;
  ease->onJump = ease->onSplash = ease->onGameover = true;
  o->SetActive(true);
  struct Case {
    sw::Tracker* event;
    bool plays;
  };
  const Case cases[] = {{&game::Player::OnJump, true},   {&game::Player::OnDie, false},
                        {&game::Player::OnSplash, true}, {&game::Player::OnIdle, false},
                        {&game::Player::OnJump, true},   {&game::Player::OnGameOver, true}};
  for (const Case& c : cases) {
    // Back to the origin before each event, so a height of 5 proves that this event played and 0
    // that it did not. The target is a fixed place, not a step added on.
    o->localPosition = {0, 0, 0};
    log_.clear();
    c.event->Raise();
    // Half a second, twice the length of the animation, so it has certainly finished.
    seaward::test::Step(30);
    EXPECT_EQ(o->localPosition.y, c.plays ? 5 : 0);
    // Only the game over event writes a line, the object's name. It comes last in the table, so
    // the line is still in the log after the loop.
    EXPECT_EQ(log_.size(), c.event == &game::Player::OnGameOver ? 1u : 0u);
  }
  EXPECT_EQ(log_, std::vector<std::string>{"Title"});
  // Switched off, it no longer listens.
  o->SetActive(false);
  o->localPosition = {0, 0, 0};
  game::Player::OnJump.Raise();
  // The jump was raised while the object was off. Switching it on again must neither catch up on
  // that event nor continue an earlier play.
  o->SetActive(true);
  seaward::test::Step(30);
  EXPECT_EQ(o->localPosition.y, 0);
}

}  // namespace
