// The placing operations that follow every dive: the ladder and the sky.
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/daily_dive.h"
#include "run/ease_animation.h"
#include "run/fading_group.h"
#include "run/falling_antagonist.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/tower_random.h"

namespace game {

// An empty prefab yields null instead of a spawn, so callers must be ready for no object.
sw::Object* Manager::PlaceCopy(const sw::Prefab& p, sw::Vec3 at) {
  return p.empty() ? nullptr : sw::Instantiate(p.name, at);
}

sw::Vec3 Manager::DecorationPlace(const sw::Prefab& p, float lo, float hi) {
  const float x = TowerRandom::Float(-Helper::_fieldLimit.x, Helper::_fieldLimit.x);
  const float y = TowerRandom::Float(lo, hi);
  return {x, y, p.position().z};
}

sw::Object* Manager::PlaceDecoration(const sw::Prefab& p, float lo, float hi) {
  return PlaceCopy(p, DecorationPlace(p, lo, hi));
}

void Manager::PlaceSkyObjects() {
  for (auto& d : divers)
    if (FallingAntagonist* f = d.get()) f->object().SetActive(false);
  const sw::Vec3 c = Ladder::currExtensionPos;
  PlaceDecoration(cloudPrefab, c.y - 3, c.y + 3);
  if (TowerRandom::Value() <= 0.37f) {
    sw::Vec3 v;
    if (sw::Object* p = player.get())
      if (auto* ease = p->GetComponent<EaseAnimation>()) v = ease->vector;
    PlaceDecoration(birdPrefab, v.y + 1, v.y + 2.6f);
  }
  if (DailyDive::active) PlanDive();
}

void Manager::PlanDive() {
  // What this segment's dives meet from above, drawn as one dive without a loss would draw it
  // (the meter's share of the fall, the jump counted, the diver due, its place, its next wait),
  // so that the tower holds it whoever reaches it and however many tries it takes.
  DailyDive::DivePlan p;
  p.keyHeight = TowerRandom::Float(0.2f, 0.7f);
  currBombCount += 1;
  currBirdCount += 1;
  FallingAntagonist* diver = nullptr;
  if (canBomb && currBombCount > nextBombInit) {
    p.diver = 0;
    p.x = -1 - Helper::_fieldLimit.x;
    if (!divers.empty()) diver = divers[0].get();
  } else if (canBird && currBirdCount > nextBirdInit) {
    p.diver = 1;
    p.x = TowerRandom::Float(-Helper::_fieldLimit.x, Helper::_fieldLimit.x);
    if (divers.size() > 1) diver = divers[1].get();
  }
  if (p.diver >= 0) {
    const int lo = diver ? diver->minAppearance : 0, hi = diver ? diver->maxAppearance : 0;
    if (p.diver == 0) {
      currBombCount = 0;
      nextBombInit = TowerRandom::Int(lo, hi);
    } else {
      currBirdCount = 0;
      nextBirdInit = TowerRandom::Int(lo, hi);
    }
  }
  DailyDive::plan = p;
}

void Manager::PlaceLadder(bool progress) {
  ShowTutorial();
  if (progress) {
    // The new segment's enabling moves the next placement point up by one segment.
    ClimbedLadder* climbed = ClimbedLadder::current.get();
    if (climbed) climbed->BeforeLive();
    // Copied before the spawn, because enabling the segment moves currExtensionPos; AddLive below
    // needs the place actually used.
    const sw::Vec3 at = Ladder::currExtensionPos;
    sw::Object* seg = PlaceCopy(ladderExtension, at);
    if (seg)
      if (FadingGroup* g = FadingGroup::current.get()) seg->SetParent(&g->object(), true);
    // seg is null here when ladderExtension is empty.
    if (climbed) climbed->AddLive(seg, at);
    return;
  }
  if (sw::Object* top = ladderTop.get())
    if (auto* ease = top->GetComponent<EaseAnimation>()) ease->Execute(false);
}

}  // namespace game
