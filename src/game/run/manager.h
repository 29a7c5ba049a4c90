// The run manager: one run of play in the gameplay scene, from the scene's loading until it is
// left. It builds the starting ladder, owns the difficulty schedule, the checkpoints, the
// tutorial hint, the camera shake and the game-time scale, and places birds, pickups, divers,
// ladder segments and sky decorations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class FallingAntagonist;
class Enemy;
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
  static inline sw::Ref<Manager> current;
  static inline sw::Ref<sw::Object> ladderTop;
  static inline sw::Ref<sw::Object> player;
  static inline float playerTopDif = 0;
  static inline int games = 0;
  static inline bool mustRecord = false;
  static inline int NextEnemyIndex = 0;
  static inline int maxEnemyIndex = 0;
  static inline bool tier0active = false, tier1active = false, tier2active = false,
                     tier3active = false, tier4active = false, tier5active = false;
  static inline bool canDiamond = false, canPowerUp = false, canBomb = false, canBird = false,
                     canEdgeCross = false;
  static inline int canContinue = 0;
  static inline int canPopAD = 0;
  static inline int canIsOpenComment = 0;
  static inline float MedMin = 0, MedMax = 0, BigMin = 0, BigMax = 0, SmallMin = 0, SmallMax = 0;
  static inline int lastAntagSide = 1;
  static inline int AntagSideCount = 0;
  static inline float currAntangDist = 0;
  static inline float latestAntagHeight = 0;
  static inline int currCheckpointCount = 0;
  static inline int nextCheckpoint = 0;
  static inline int nextBombInit = 0, currBombCount = 0;
  static inline int nextBirdInit = 0, currBirdCount = 0;
  static inline int nextDiamondInit = 0, currDiamondCount = 0;
  static inline int nextPowerupInit = 0, currPowerupCount = 0;
  static inline int nextFullcross = 0, nextMidCross = 0, nextSideCross = 0, nextEdgeCross = 0;
  static inline int currFullCross = 0, currMidCross = 0, currSideCross = 0, currEdgeCross = 0;

  template <class S>
  static void Describe(S& s);

  void Awake() override;  // the creation sequence
  void Start() override;  // starts the start routine

  // Run operations (manager.cpp).
  void UpdateDifficulty(int dist);
  void Checkpoint();
  void ReInitiateCheckpoint();
  void Save();
  void SetTimeScale(int scale);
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

 private:
  friend struct HazardScheduleProbe;  // the schedule's tests reach the single steps
  // A copy of a template at a world position (none for an empty template).
  static sw::Object* PlaceCopy(const sw::Prefab& p, sw::Vec3 at);
  // A sky decoration somewhere across the field at a height drawn in [lo, hi], at the
  // template's own depth.
  static sw::Object* PlaceDecoration(const sw::Prefab& p, float lo, float hi);
  sw::Routine StartRoutine_();
  // Places one bird; true when the column still needs another above it.
  bool CallAntagonist(sw::Vec3 pos);
  void ForceAntagonistSide(Enemy& antag);
  void ResetCrossing(CrossingType cross);
  bool ShouldPowerUp() const;
  bool ShouldDiamond() const;
};

}  // namespace game
