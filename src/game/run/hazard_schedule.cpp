// The schedule of danger: which birds fill the column above the sea, how each one crosses,
// which of them carry a diamond or a power-up, and when a bomb or a diving bird comes down
// on a falling character. The difficulty tiers that unlock all this are in manager.cpp.
#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/daily_dive.h"
#include "run/enemy.h"
#include "run/falling_antagonist.h"
#include "run/hazard_field.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/tower_random.h"

namespace game {

void Manager::PlaceAntagonist() {
  FillColumn();
  ++fillings_;
}

void Manager::FillColumn() {
  // Each bird says whether the column needs another above it. Taking them one after another
  // here, rather than letting every bird start the next placement itself, keeps the same order
  // of draws and effects while the stack stays flat however tall the tower is.
  bool placed = false;
  for (;;) {
    const float x = TowerRandom::Float(-Helper::_fieldLimit.x, Helper::_fieldLimit.x);
    // No row's shapes reach down into the row below: boxes of different birds never share a
    // height, and no pickup lies in another bird's band.
    const float y =
        antagPending ? pendingAntagHeight
                     : std::max(latestAntagHeight + TowerRandom::Float(currAntangDist, antDists[0]),
                                latestRowTop - Lowest());
    const float top = Player::startingHeight - 1;
    if (y > top) {
      // No bird beside the ladder top, where the diver stands waiting between dives, nor above
      // it, where it would meet them there dives later. A gap that reaches past the top ends
      // the column there instead of pressing a bird just under it; the bird waits at its own
      // height until the tower has grown past it.
      antagPending = true;
      pendingAntagHeight = y;
      latestAntagHeight = top;
      auto* cry = GetComponent<sw::AudioSource>();
      if (placed && cry) cry->Play();  // the topmost bird of this filling
      return;
    }
    antagPending = false;
    const float z = enemies.empty() ? 0.0f : enemies[0].position().z;
    const float below = latestAntagHeight;
    if (!CallAntagonist({x, y, z})) return;
    placed = true;
    if (!(latestAntagHeight > below)) {
      // Gaps that are not positive would never reach the top.
      sw::Debug::LogWarning("bird gaps must be positive; the column stops here");
      return;
    }
  }
}

bool Manager::CallAntagonist(sw::Vec3 pos) {
  UpdateDifficulty(DistanceAt(pos.y));

  const int index = NextEnemyIndex;
  // The bird: an object, or (far below the start of a tall tower) the record of one, given the
  // same orders.
  Enemy* e = nullptr;
  Enemy::Kept* kept = nullptr;
  if (index >= 0 && index < int(enemies.size()) && !enemies[size_t(index)].empty()) {
    const std::string& name = enemies[size_t(index)].name;
    if (fillings_ == 0 && !columnWhole_ && object().activeInHierarchy() &&
        HazardField::FarAtStart(pos.y)) {
      HazardField* field = hazards_.get();
      if (!field) {
        // It starts where this bird's start would have been.
        field = object().AddComponent<HazardField>();
        hazards_ = field;
      }
      kept = field->AddBird(name, pos);
    } else {
      if (sw::Object* bird = sw::Instantiate(name, pos)) e = bird->GetComponent<Enemy>();
      if (fillings_ == 0 && !columnWhole_) {
        columnWhole_ = true;  // the birds above are objects too
        if (HazardField* field = hazards_.get()) field->Close(pos.y);
      }
    }
  }
  // The bird's orders, whichever it is.
  Enemy::Flight* flight = e ? &e->flight : kept ? &kept->flight : nullptr;
  if (flight) flight->birdIndex = index;

  NextEnemyIndex = TowerRandom::Int(0, maxEnemyIndex);
  latestAntagHeight = pos.y;

  auto* cry = GetComponent<sw::AudioSource>();
  if (cry && flight) {
    const BirdType type = flight->type;
    if (type == BirdType::Small)
      cry->clip = smallBird;
    else if (type == BirdType::Big)
      cry->clip = largeBird;
    else
      cry->clip = nullptr;
  }

  // At most one pickup a bird; a power-up that is due goes first and the diamond waits.
  if (ShouldPowerUp()) {
    if (flight) flight->powerUpTime = true;
    currPowerupCount = 0;
    nextPowerupInit = TowerRandom::Int(4, 8);
  } else if (ShouldDiamond()) {
    if (flight) flight->diamondTime = true;
    currDiamondCount = 0;
    nextDiamondInit = Distance::Value < 300 ? TowerRandom::Int(3, 8) : TowerRandom::Int(2, 6);
  }

  // The first pattern that is due, in this order; the others stay due for the next birds.
  CrossingType pattern = CrossingType::Random;
  if (canEdgeCross && currEdgeCross > nextEdgeCross)
    pattern = CrossingType::Edge;
  else if (currFullCross > nextFullcross)
    pattern = CrossingType::Full;
  else if (currMidCross > nextMidCross)
    pattern = CrossingType::Mid;
  else if (currSideCross > nextSideCross)
    pattern = CrossingType::Side;
  if (flight) flight->cross = pattern;
  ResetCrossing(pattern);
  if (flight) {
    const bool power = flight->powerUpTime;
    const bool gem = flight->diamondTime;
    // Only a bird of a random crossing may bring a twin (of whatever kind comes next).
    latestRowTop = pos.y + RowSpan(index, pattern == CrossingType::Random,
                                   power ? 2
                                   : gem ? 1
                                         : 0)
                               .y;
  }

  if (flight) {
    flight->dir = pos.x < 0 ? 1 : -1;  // towards the other side
    if (pattern == CrossingType::Edge || pattern == CrossingType::Side) ForceSide(flight->dir);
  }

  if (latestAntagHeight < Player::startingHeight - antDists[0] - 1) return true;
  if (cry) cry->Play();  // once per filling, the cry of the topmost bird
  return false;
}

void Manager::ResetCrossing(CrossingType cross) {
  switch (cross) {
    case CrossingType::Full:
      sw::Debug::LogDetail("FULL");
      currFullCross = 0;
      nextFullcross = TowerRandom::Int(4, 7);
      break;
    case CrossingType::Side:
      sw::Debug::LogDetail("SIDE");
      currSideCross = 0;
      nextSideCross = TowerRandom::Int(1, 4);
      break;
    case CrossingType::Mid:
      sw::Debug::LogDetail("MID");
      currMidCross = 0;
      nextMidCross = TowerRandom::Int(3, 6);
      break;
    case CrossingType::Edge:
      sw::Debug::LogDetail("EDGE");
      currEdgeCross = 0;
      nextEdgeCross = TowerRandom::Int(2, 6);
      break;
    case CrossingType::Random:
    default:
      sw::Debug::LogDetail("RANDOM");
      break;
  }
}

void Manager::ForceAntagonistSide(Enemy& antag) { ForceSide(antag.flight.dir); }

void Manager::ForceSide(int& dir) {
  // Two side or edge birds in a row heading the same way make a wall; the second is turned.
  if (lastAntagSide == dir) {
    AntagSideCount += 1;
    if (AntagSideCount < 2) return;
    dir = -lastAntagSide;
  }
  AntagSideCount = 0;
}

const sw::Vec2& Manager::SpanOf(const sw::Prefab& p) {
  for (const auto& [name, span] : spans_)
    if (name == p.name) return span;
  sw::Vec2 span;
  if (!p.ShapeSpan(span.x, span.y)) span = {0, 0};
  spans_.emplace_back(p.name, span);
  return spans_.back().second;
}

sw::Vec2 Manager::RowSpan(int index, bool twin, int pickup) {
  sw::Vec2 r{INFINITY, -INFINITY};
  auto with = [&r](sw::Vec2 s) {
    r.x = std::min(r.x, s.x);
    r.y = std::max(r.y, s.y);
  };
  for (int i = 0; i < int(enemies.size()); ++i)
    if (i == index || twin) with(SpanOf(enemies[size_t(i)]));
  if (pickup == 1) with(SpanOf(diamond));
  if (pickup == 2) with(SpanOf(powerup));
  if (r.x > r.y) r = {0, 0};
  return r;
}

float Manager::Lowest() {
  float lo = RowSpan(-1, true, 0).x;
  lo = std::min(lo, SpanOf(diamond).x);
  return std::min(lo, SpanOf(powerup).x);
}

bool Manager::ShouldPowerUp() const { return canPowerUp && currPowerupCount > nextPowerupInit; }

bool Manager::ShouldDiamond() const { return canDiamond && currDiamondCount > nextDiamondInit; }

void Manager::SendDiver() {
  FallingAntagonist* diver = nullptr;
  float x = 0;
  if (DailyDive::active) {
    // The tower's plan for this segment: the same diver at every try.
    const DailyDive::DivePlan& p = DailyDive::plan;
    if (p.diver < 0 || size_t(p.diver) >= divers.size()) return;
    diver = divers[size_t(p.diver)].get();
    x = p.x;
  } else if (canBomb && currBombCount > nextBombInit) {
    if (!divers.empty()) diver = divers[0].get();
    x = -1 - Helper::_fieldLimit.x;  // just past the left edge: it drifts in
  } else if (canBird && currBirdCount > nextBirdInit) {
    if (divers.size() > 1) diver = divers[1].get();
    x = TowerRandom::Float(-Helper::_fieldLimit.x, Helper::_fieldLimit.x);
  } else {
    return;
  }
  if (!diver) return;
  sw::Object& o = diver->object();
  const float y = (player ? player->position().y : Player::startingHeight) + 3.5f;
  o.SetPosition({x, y, o.position().z});
  o.SetActive(true);  // a diver already on its way is only moved
}

void Manager::PlaceDiamond(sw::Vec3 pos) {
  if (!diamond.empty()) sw::Instantiate(diamond.name, {pos.x, pos.y, diamond.position().z});
}

void Manager::PlacePowerUp(sw::Vec3 pos) {
  // Power-ups sit at the diamonds' depth.
  if (!powerup.empty()) sw::Instantiate(powerup.name, {pos.x, pos.y, diamond.position().z});
}

}  // namespace game
