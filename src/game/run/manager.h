// The run manager: one run of play in the gameplay scene, from the scene's loading until it is
// left. It builds the starting ladder, owns the difficulty schedule, the checkpoints, the
// tutorial hint, the camera shake and the game-time scale, and places birds, pickups, divers,
// ladder segments and sky decorations.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class FallingAntagonist;
class Enemy;
class HazardField;
enum class CrossingType : int;

class Manager : public sw::Component {
 public:
  // Instance fields, in declared order.
  int startAtHeight = 0;
  float antDists[3] = {0, 0, 0};
  sw::Vec2 checkpointOriginalPos;
  int ForceStartingJumpTo = 0;
  bool AllowEverythingToSpawn = false;
  bool invincibleMode = false;
  int AdEvery = 3;
  int continueEvery = 2;
  int checkpointEvery = 5;
  int tier0 = 30, tier1 = 70, tier2 = 140, tier3 = 200, tier4 = 250, tier5 = 320;
  float birdsMinDistance = 0, birdsMedDistance = 0, birdsMaxDistance = 0;
  float medBirdsMinSpeed = 0, medBirdsMaxSpeed = 0;
  float bigBirdsMinSpeed = 0, bigBirdsMaxSpeed = 0;
  float smallBirdMinSpeed = 0, smallBirdMaxSpeed = 0;
  float shakeDuration = 0, shakeStrength = 0;
  int shakeVibrato = 10;
  float shakeRandomness = 90;
  bool shakeSmoothFadeOut = true;
  std::shared_ptr<sw::AudioClip> largeBird, smallBird;
  std::vector<sw::Ref<FallingAntagonist>> divers;
  std::vector<sw::Prefab> enemies;
  sw::Prefab diamond, powerup;
  sw::Ref<sw::Object> dust, splash, explosion;
  sw::Prefab ladderExtension, fakeLadder, cloudPrefab, birdPrefab;
  sw::Ref<sw::Object> continuePanel, checkpoint, tutorial, REC, GamePause, GamepauseText, texts;

  // Statics, in declared order.
  SW_STATIC(sw::Ref<Manager>, current);
  SW_STATIC(sw::Ref<sw::Object>, ladderTop);
  SW_STATIC(sw::Ref<sw::Object>, player);
  SW_STATIC(float, playerTopDif, 0);
  SW_STATIC(int, games, 0);
  SW_STATIC(bool, mustRecord, false);
  SW_STATIC(int, NextEnemyIndex, 0);
  SW_STATIC(int, maxEnemyIndex, 0);
  SW_STATIC(bool, tier0active, false);
  SW_STATIC(bool, tier1active, false);
  SW_STATIC(bool, tier2active, false);
  SW_STATIC(bool, tier3active, false);
  SW_STATIC(bool, tier4active, false);
  SW_STATIC(bool, tier5active, false);
  SW_STATIC(bool, canDiamond, false);
  SW_STATIC(bool, canPowerUp, false);
  SW_STATIC(bool, canBomb, false);
  SW_STATIC(bool, canBird, false);
  SW_STATIC(bool, canEdgeCross, false);
  SW_STATIC(int, canContinue, 0);
  SW_STATIC(int, canPopAD, 0);
  SW_STATIC(int, canIsOpenComment, 0);
  SW_STATIC(float, MedMin, 0);
  SW_STATIC(float, MedMax, 0);
  SW_STATIC(float, BigMin, 0);
  SW_STATIC(float, BigMax, 0);
  SW_STATIC(float, SmallMin, 0);
  SW_STATIC(float, SmallMax, 0);
  SW_STATIC(int, lastAntagSide, 1);
  SW_STATIC(int, AntagSideCount, 0);
  SW_STATIC(float, currAntangDist, 0);
  SW_STATIC(float, latestAntagHeight, 0);
  SW_STATIC(bool, antagPending, false);  // a bird drawn above the top, not yet placed
  SW_STATIC(float, pendingAntagHeight, 0);
  // The highest point of the last row (its bird, a twin it may bring, the pickup it carries):
  // the next row's lowest point goes no lower.
  SW_STATIC(float, latestRowTop, -INFINITY);
  SW_STATIC(int, currCheckpointCount, 0);
  SW_STATIC(int, nextCheckpoint, 0);
  SW_STATIC(int, nextBombInit, 0);
  SW_STATIC(int, currBombCount, 0);
  SW_STATIC(int, nextBirdInit, 0);
  SW_STATIC(int, currBirdCount, 0);
  SW_STATIC(int, nextDiamondInit, 0);
  SW_STATIC(int, currDiamondCount, 0);
  SW_STATIC(int, nextPowerupInit, 0);
  SW_STATIC(int, currPowerupCount, 0);
  SW_STATIC(int, nextFullcross, 0);
  SW_STATIC(int, nextMidCross, 0);
  SW_STATIC(int, nextSideCross, 0);
  SW_STATIC(int, nextEdgeCross, 0);
  SW_STATIC(int, currFullCross, 0);
  SW_STATIC(int, currMidCross, 0);
  SW_STATIC(int, currSideCross, 0);
  SW_STATIC(int, currEdgeCross, 0);

  template <class S>
  static void Describe(S& s);

  void Awake() override;      // the creation sequence
  void Start() override;      // starts the start routine
  void OnDestroy() override;  // the run's game time ends with it

  // Run operations (manager.cpp).
  void UpdateDifficulty(int dist);
  // The difficulty tier at a distance up the tower (the highest of tier0…tier5 reached; -1 below
  // tier0), and the distance of a height in world units, as the birds' placing counts it.
  int TierOf(int dist) const;
  static int DistanceAt(float y);
  void Checkpoint();
  void ReInitiateCheckpoint();
  void Save();
  void ShakeCamera();
  void ShowTutorial();
  void RemoveTutorial();
  void StartRecording() {}

  // Placing operations (hazard_schedule.cpp and placement.cpp).
  void PlaceAntagonist();
  void SendDiver();
  void PlaceDiamond(sw::Vec3 pos);
  void PlacePowerUp(sw::Vec3 pos);
  void PlaceSkyObjects();
  void PlaceLadder(bool progress);
  // The daily dive: what the new segment's dives meet from above (placement.cpp).
  void PlanDive();

 private:
  int run_ = 0;                       // this run's number with the owner of game time
  friend struct HazardScheduleProbe;  // the schedule's tests reach the single steps
  // A copy of a template at a world position (none for an empty template).
  static sw::Object* PlaceCopy(const sw::Prefab& p, sw::Vec3 at);
  // A sky decoration somewhere across the field at a height drawn in [lo, hi], at the
  // template's own depth.
  static sw::Object* PlaceDecoration(const sw::Prefab& p, float lo, float hi);
  static sw::Vec3 DecorationPlace(const sw::Prefab& p, float lo, float hi);  // its draws
  sw::Routine StartRoutine_();
  // Places one bird; true when the column still needs another above it.
  bool CallAntagonist(sw::Vec3 pos);
  void ForceAntagonistSide(Enemy& antag);
  void ForceSide(int& dir);
  void FillColumn();
  void ResetCrossing(CrossingType cross);
  bool ShouldPowerUp() const;
  bool ShouldDiamond() const;
  // Where a row's shapes reach below and above its height: a bird of kind `index`, maybe the
  // twin of any kind it may bring, maybe the pickup it carries. `Lowest` is the deepest any row
  // can reach, for a height chosen before its bird is.
  sw::Vec2 RowSpan(int index, bool twin, int pickup);  // pickup: 0 none, 1 diamond, 2 power-up
  float Lowest();
  const sw::Vec2& SpanOf(const sw::Prefab& p);
  std::vector<std::pair<std::string, sw::Vec2>> spans_;

  // The store's revision at which the tutorial flag was last read as set: a held press asks the
  // store again only after a write or a new store (a failed write keeps asking, as before).
  // The start's filling of the column (the first) keeps its far birds as records.
  int fillings_ = 0;
  bool columnWhole_ = false;  // a bird of the start's filling was placed whole: so are the rest
  sw::Ref<HazardField> hazards_;

  bool tutoSeen_ = false;
  unsigned long long tutoSeenRevision_ = 0;
};

}  // namespace game
