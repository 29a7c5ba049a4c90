// The run manager's own operations: building the run when the scene loads, the reset of the
// schedule on start, the difficulty tiers, checkpoints, the tutorial hint and the camera shake. The
// placing operations are in placement.cpp and hazard_schedule.cpp.
#include "run/manager.h"

#include <string>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/best_height.h"
#include "run/counters.h"
#include "run/daily_dive.h"
#include "run/ease_animation.h"
#include "run/fading_group.h"
#include "run/falling_antagonist.h"
#include "run/game_time.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/pickups.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "run/tower_random.h"

namespace game {

template <class S>
void Manager::Describe(S& s) {
  s.field("startAtHeight", &Manager::startAtHeight)
      .field("checkpointOriginalPos", &Manager::checkpointOriginalPos)
      .field("ForceStartingJumpTo", &Manager::ForceStartingJumpTo)
      .field("AllowEverythingToSpawn", &Manager::AllowEverythingToSpawn)
      .field("invincibleMode", &Manager::invincibleMode)
      .field("AdEvery", &Manager::AdEvery)
      .field("continueEvery", &Manager::continueEvery)
      .field("checkpointEvery", &Manager::checkpointEvery)
      .field("tier0", &Manager::tier0)
      .field("tier1", &Manager::tier1)
      .field("tier2", &Manager::tier2)
      .field("tier3", &Manager::tier3)
      .field("tier4", &Manager::tier4)
      .field("tier5", &Manager::tier5)
      .field("birdsMinDistance", &Manager::birdsMinDistance)
      .field("birdsMedDistance", &Manager::birdsMedDistance)
      .field("birdsMaxDistance", &Manager::birdsMaxDistance)
      .field("medBirdsMinSpeed", &Manager::medBirdsMinSpeed)
      .field("medBirdsMaxSpeed", &Manager::medBirdsMaxSpeed)
      .field("bigBirdsMinSpeed", &Manager::bigBirdsMinSpeed)
      .field("bigBirdsMaxSpeed", &Manager::bigBirdsMaxSpeed)
      .field("smallBirdMinSpeed", &Manager::smallBirdMinSpeed)
      .field("smallBirdMaxSpeed", &Manager::smallBirdMaxSpeed)
      .field("shakeDuration", &Manager::shakeDuration)
      .field("shakeStrength", &Manager::shakeStrength)
      .field("shakeVibrato", &Manager::shakeVibrato)
      .field("shakeRandomness", &Manager::shakeRandomness)
      .field("shakeSmoothFadeOut", &Manager::shakeSmoothFadeOut)
      .field("largeBird", &Manager::largeBird)
      .field("smallBird", &Manager::smallBird)
      .field("divers", &Manager::divers)
      .field("enemies", &Manager::enemies)
      .field("diamond", &Manager::diamond)
      .field("powerup", &Manager::powerup)
      .field("dust", &Manager::dust)
      .field("splash", &Manager::splash)
      .field("explosion", &Manager::explosion)
      .field("ladderExtension", &Manager::ladderExtension)
      .field("fakeLadder", &Manager::fakeLadder)
      .field("cloudPrefab", &Manager::cloudPrefab)
      .field("birdPrefab", &Manager::birdPrefab)
      .field("continuePanel", &Manager::continuePanel)
      .field("checkpoint", &Manager::checkpoint)
      .field("tutorial", &Manager::tutorial)
      .field("REC", &Manager::REC)
      .field("GamePause", &Manager::GamePause)
      .field("GamepauseText", &Manager::GamepauseText)
      .field("texts", &Manager::texts)
      .op("Checkpoint", &Manager::Checkpoint)
      .op("ReInitiateCheckpoint", &Manager::ReInitiateCheckpoint)
      .op("Save", &Manager::Save)
      .op("ShakeCamera", &Manager::ShakeCamera)
      .op("ShowTutorial", &Manager::ShowTutorial)
      .op("RemoveTutorial", &Manager::RemoveTutorial)
      .op("StartRecording", &Manager::StartRecording)
      .op("PlaceSkyObjects", &Manager::PlaceSkyObjects)
      .op("PlaceLadder", &Manager::PlaceLadder)
      .op("PlaceAntagonist", &Manager::PlaceAntagonist)
      .op("SendDiver", &Manager::SendDiver);
}

SW_COMPONENT(Manager);

namespace {

// Gives the object's ease animation a vector 7 units above where the object stands now, and does
// nothing without one. It reads the current position, so it must be called after the object has
// been moved.
void SetDropInStart(sw::Object& o) {
  if (auto* ease = o.GetComponent<EaseAnimation>()) ease->vector = o.position() + sw::Vec3{0, 7, 0};
}

}  // namespace

void Manager::Awake() {
  run_ = GameTime::BeginRun();
  if (Helper::_isIOS10 && REC) REC->SetActive(true);
  current = this;
  NewBest::beaten = false;  // a new run has beaten nothing yet

  // The day's dive builds the day's tower from the first ladder, whatever was saved.
  const bool daily = DailyDive::TakeRun();
  startAtHeight =
      daily ? 0
      : ForceStartingJumpTo != 0
          ? save::Clamped("Manager.ForceStartingJumpTo", ForceStartingJumpTo, save::kMaxProgress)
          : save::ReadCount(save::kProgress, save::kMaxProgress);
  sw::Debug::Log(std::to_string(startAtHeight));
  Distance::Value = -1;
  Distance::Value += 17 * startAtHeight;

  games += 1;
  canContinue += 1;
  canPopAD += 1;
  canIsOpenComment += 1;

  sw::World& w = sw::World::Get();
  ladderTop = w.FindWithTag("Respawn");
  player = w.FindWithTag("Player");
  if (!ladderTop || !player) return;  // the scene check names what is missing
  playerTopDif = player->position().y - ladderTop->position().y;

  const float H = Ladder::height;
  const sw::Vec3 base = ladderExtension.position();
  Ladder::currExtensionPos = base + sw::Vec3{0, float(startAtHeight) * H, 0};

  // The ladder already climbed: decorative segments labelled 16, 33, 50, … with their sky. The
  // lowest and the highest are placed whole; the climbed ladder makes the others near the camera,
  // those in sight of the start now, where they come in the order of placing.
  ClimbedLadder* climbed = object().AddComponent<ClimbedLadder>();
  const sw::Camera* cam = sw::Camera::main();
  const float screen = 2 * (cam ? cam->halfHeight() : 8.0f);
  const float startY = player->position().y + float(startAtHeight) * H;
  climbed->Begin(startAtHeight, {base.x, base.y, base.z});
  CloudField* sky = nullptr;
  for (int i = 0; i < startAtHeight; ++i) {
    const float y = base.y + float(i) * H;
    if (i == 0 || i == startAtHeight - 1) {
      sw::Object* seg = PlaceCopy(fakeLadder, {base.x, y, base.z});
      if (seg)
        if (auto* l = seg->GetComponent<Ladder>()) l->fakeValue = 17 * i + 16;
      if (i == 0) climbed->First(seg);
    } else {
      climbed->MakeIfNear(i, startY, screen);
    }
    // Its sky: with the lazy field, the same draws kept as records instead of objects.
    if (!CloudField::lazy) {
      PlaceDecoration(cloudPrefab, y - 3, y + 3);
      if (TowerRandom::Value() <= 0.37f) PlaceDecoration(birdPrefab, y, y + 4);
      continue;
    }
    if (!sky) sky = object().AddComponent<CloudField>();  // it starts where the first cloud did
    const sw::Vec3 cloudAt = DecorationPlace(cloudPrefab, y - 3, y + 3);
    if (!cloudPrefab.empty()) sky->Add(cloudPrefab, cloudAt);
    if (TowerRandom::Value() <= 0.37f) {
      const sw::Vec3 gullAt = DecorationPlace(birdPrefab, y, y + 4);
      if (!birdPrefab.empty()) sky->Add(birdPrefab, gullAt);
    }
  }

  sw::Vec3 p = player->position();
  player->SetPosition({p.x, p.y + float(startAtHeight) * H, p.z});
  Player::startingHeight = player->position().y;
  SetDropInStart(*player);

  ladderTop->SetPosition({0, Player::startingHeight - playerTopDif, ladderTop->position().z});
  SetDropInStart(*ladderTop);

  // The gaps between birds scale with the height of the 9:16 screen, whatever the phone's shape:
  // a taller one shows more sky, not a gentler tower.
  const float k = -0.02f * Helper::_fieldLimit.y;
  antDists[0] = k * birdsMaxDistance;
  antDists[1] = k * birdsMedDistance;
  antDists[2] = k * birdsMinDistance;
  currAntangDist = antDists[0];
  latestAntagHeight = 1.3f * Helper::_fieldLimit.y;
  latestRowTop = -INFINITY;
  antagPending = false;

  if (AllowEverythingToSpawn) tier5 = 0;
}

void Manager::Start() { StartRoutine(StartRoutine_()); }

sw::Routine Manager::StartRoutine_() {
  PowerUp::remainningDuration = 0;
  AntagSideCount = 0;
  maxEnemyIndex = 1;
  NextEnemyIndex = TowerRandom::Int(0, maxEnemyIndex);
  tier0active = tier1active = tier2active = tier3active = tier4active = tier5active = false;
  canEdgeCross = canPowerUp = canBird = canBomb = canDiamond = false;
  MedMax = medBirdsMinSpeed;
  BigMax = bigBirdsMinSpeed;
  SmallMax = smallBirdMinSpeed;
  currPowerupCount = currDiamondCount = currBirdCount = currBombCount = 0;
  nextBombInit = TowerRandom::Int(2, 4);
  nextBirdInit = TowerRandom::Int(2, 4);
  nextDiamondInit = TowerRandom::Int(2, 4);
  nextPowerupInit = TowerRandom::Int(4, 9);
  currSideCross = currEdgeCross = currFullCross = currMidCross = 0;
  nextFullcross = TowerRandom::Int(4, 7);
  nextMidCross = TowerRandom::Int(3, 6);
  nextSideCross = TowerRandom::Int(1, 3);
  nextEdgeCross = TowerRandom::Int(2, 4);
  if (sw::Object* panel = checkpoint.get())
    if (auto* r = panel->GetComponent<sw::RectTransform>())
      checkpointOriginalPos = r->anchoredPosition;
  currCheckpointCount = 0;
  nextCheckpoint = checkpointEvery;
  // The run's world is there from its first picture.
  if (FadingGroup* g = FadingGroup::current.get()) g->Settle();
  co_return;
}

// Tests from the highest threshold down and takes the first one reached. With the default
// thresholds, 210 fails 320 and 250, passes 200 at i = 2 and gives 5 - 2 = 3. Tiers 1 to 5 include
// their threshold, but tier 0 begins just above its own: 30 gives -1 and 31 gives 0.
int Manager::TierOf(int dist) const {
  const int from[] = {tier5, tier4, tier3, tier2, tier1};
  for (int i = 0; i < 5; ++i)
    if (dist >= from[i]) return 5 - i;
  return dist > tier0 ? 0 : -1;
}

// Counts 16 to a segment, with one segment added: height 0 gives 16 and one segment height gives
// 32. The fraction is cut off towards zero. The labels set in Awake use a different step, 17.
int Manager::DistanceAt(float y) {
  const float H = Ladder::height;
  return int(16 * (y + H) / H);
}

// Sets the bird gap from the distance, applies the tier's changes once, and moves the crossing and
// pickup counts on by one. The counts advance on each call, whatever the tier, so calling it more
// often speeds up the schedule.
void Manager::UpdateDifficulty(int dist) {
  BigMin = bigBirdsMinSpeed;
  MedMin = medBirdsMinSpeed;
  SmallMin = smallBirdMinSpeed;

  // With tier3 at 200, distances up to 100 use the widest setting, 101 to 200 the middle one and
  // anything above the narrowest. Exactly 200 is already tier 3 but still has the middle gap.
  if (dist > tier3)
    currAntangDist = antDists[2];
  else if (dist > tier3 / 2)
    currAntangDist = antDists[1];
  else
    currAntangDist = antDists[0];

  auto allMaxSpeeds = [this] {
    MedMax = medBirdsMaxSpeed;
    BigMax = bigBirdsMaxSpeed;
    SmallMax = smallBirdMaxSpeed;
  };
  // Only the highest tier reached is looked at, and only the first time it is reached.
  const int tier = TierOf(dist);
  // A run that starts high may never pass through the lower tiers, so each block sets the
  // permissions it needs itself instead of relying on earlier ones. Only tier 5 allows canBird.
  // Permissions are never withdrawn here; the reset does that.
  if (tier == 5) {
    if (!tier5active) {
      canEdgeCross = canBird = canBomb = canPowerUp = canDiamond = true;
      allMaxSpeeds();
      maxEnemyIndex = 3;
      tier5active = true;
    }
  } else if (tier == 4) {
    if (!tier4active) {
      canEdgeCross = canBomb = canPowerUp = canDiamond = true;
      allMaxSpeeds();
      maxEnemyIndex = 3;
      tier4active = true;
    }
  } else if (tier == 3) {
    if (!tier3active) {
      canEdgeCross = canPowerUp = canDiamond = true;
      // Replaces the count drawn at the start. A run that goes straight to tier 4 or 5 skips this
      // and keeps its drawn count.
      nextPowerupInit = 0;
      allMaxSpeeds();
      maxEnemyIndex = 3;
      tier3active = true;
    }
  } else if (tier == 2) {
    if (!tier2active) {
      canEdgeCross = canDiamond = true;
      MedMax = medBirdsMaxSpeed;
      BigMax = bigBirdsMaxSpeed;
      maxEnemyIndex = 3;
      // Sets the next enemy outright, overriding the earlier choice, as tier 1 does with index 1.
      // SmallMax is left alone, so small birds keep their single speed until tier 3.
      NextEnemyIndex = 2;
      tier2active = true;
    }
  } else if (tier == 1) {
    if (!tier1active) {
      canDiamond = true;
      MedMax = medBirdsMaxSpeed;
      maxEnemyIndex = 2;
      NextEnemyIndex = 1;
      tier1active = true;
    }
  } else if (tier == 0) {
    if (!tier0active) {
      canDiamond = true;
      nextDiamondInit = 0;
      tier0active = true;
    }
  }

  // The bomb and bird counts are not advanced here.
  currDiamondCount += 1;
  currPowerupCount += 1;
  currMidCross += 1;
  currFullCross += 1;
  currEdgeCross += 1;
  currSideCross += 1;
}

void Manager::Checkpoint() {
  if (sw::Object* panel = checkpoint.get()) panel->SetActive(true);
}

// Undoes Checkpoint: the panel goes back to its remembered place and is hidden, ready to be shown
// again from there.
void Manager::ReInitiateCheckpoint() {
  sw::Object* panel = checkpoint.get();
  if (!panel) return;
  if (auto* r = panel->GetComponent<sw::RectTransform>())
    r->anchoredPosition = checkpointOriginalPos;
  panel->SetActive(false);
}

// Adds nextCheckpoint, which the start sets to checkpointEvery, to the stored number of climbed
// segments: progress 10 with the default 5 becomes 15, limited by kMaxProgress. The value read
// first is only logged. On a daily dive the checkpoint count is left as it is too.
void Manager::Save() {
  if (DailyDive::active) return;  // the day's dive keeps the saved progress as it was
  const int progress = save::ReadCount(save::kProgress, save::kMaxProgress);
  sw::Debug::Log("1111" + std::to_string(progress));
  sw::Debug::Log("2222" + std::to_string(nextCheckpoint));
  save::AddCount(save::kProgress, nextCheckpoint, save::kMaxProgress);
  currCheckpointCount = 0;
}

void Manager::OnDestroy() { GameTime::EndRun(run_); }

void Manager::ShakeCamera() {
  if (shakeDuration <= 0) return;
  if (sw::Camera* cam = sw::Camera::main())
    sw::Shake(&cam->object(), shakeDuration, shakeStrength, shakeVibrato, shakeRandomness,
              shakeSmoothFadeOut);
}

// Plays the hint's first three animations, but only while the hint is active and the stored flag
// says the tutorial has not been done.
void Manager::ShowTutorial() {
  sw::Object* hint = tutorial.get();
  if (!hint || !hint->activeSelf() || sw::Prefs::GetInt(save::kTuto) != 0) return;
  if (auto* anim = hint->GetComponent<EaseAnimator>())
    for (int i = 0; i < 3; ++i) anim->Play(i, true);
}

// Plays the hint's last animation and records that the tutorial is done. An inactive or absent
// hint ends it early, so the flag is not written then.
void Manager::RemoveTutorial() {
  sw::Object* hint = tutorial.get();
  if (!hint || !hint->activeSelf()) return;
  if (auto* anim = hint->GetComponent<EaseAnimator>())
    anim->Play(int(anim->animations.size()) - 1, true);
  // Called on every frame of a press: the store only hears of the first, and is read only when
  // something may have changed the flag since it was last seen set.
  if (tutoSeen_ && tutoSeenRevision_ == sw::Prefs::Revision()) return;
  // Over a held press, the first call finds the flag unset and writes it, the second reads it back
  // as 1 and remembers the store's revision, and later ones return above until that revision
  // changes.
  if (sw::Prefs::GetInt(save::kTuto) != 1) {
    sw::Prefs::SetInt(save::kTuto, 1);
    tutoSeen_ = false;  // read back on the next frame: a failed write leaves the old value
    return;
  }
  tutoSeen_ = true;
  tutoSeenRevision_ = sw::Prefs::Revision();
}

}  // namespace game
