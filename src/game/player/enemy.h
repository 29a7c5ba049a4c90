// A bird: flies back and forth across the drop at a fixed height for as long as the scene
// lives. The run manager gives it a crossing pattern, a heading and maybe a pickup to lay;
// the bird works out its two turning points on its first frame, may bring a mirrored
// companion on the other side, and takes its speed from the difficulty in force.
#pragma once

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/statics.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"
#include "platform/time/step_log.h"

namespace sw {
class SpriteRenderer;
}

namespace game {

enum class BirdType : int { Medium = 0, Big = 1, Small = 2 };
enum class CrossingType : int { Random = 0, Full = 1, Side = 2, Mid = 3, Edge = 4 };

class Enemy : public sw::Component {
 public:
  BirdType type = BirdType::Medium;
  CrossingType cross = CrossingType::Random;
  int dir = 1;  // -1 or +1; turned round at the start of every leg
  float speed = 0;
  sw::Vec3 pointA;
  sw::Vec3 pointB;  // the first leg flies here
  bool isMirror = false;
  int birdIndex = 0;
  bool diamondTime = false;
  bool powerUpTime = false;

  SW_STATIC(float, speedFactor, 1);

  template <class S>
  static void Describe(S& s) {
    s.field("type", &Enemy::type)
        .field("cross", &Enemy::cross)
        .field("dir", &Enemy::dir)
        .field("speed", &Enemy::speed)
        .field("pointA", &Enemy::pointA)
        .field("pointB", &Enemy::pointB)
        .field("isMirror", &Enemy::isMirror)
        .field("birdIndex", &Enemy::birdIndex)
        .field("diamondTime", &Enemy::diamondTime)
        .field("powerUpTime", &Enemy::powerUpTime);
  }

  void Awake() override;
  void Start() override;  // the start routine: turning points, companion, pickup, endless legs

  void PlaceAmirroredEnemy();
  bool MirrorSpaceAvailable() const;
  sw::Vec3 GetItemPos() const;
  void SetSpeed();
  void HandleItemPlacement();

  // The two turning points of the crossing pattern, from the bird's place and heading now.
  void ComputeTurningPoints();

 private:
  sw::Routine Fly();
  // The flight, one frame at a time: the legs as they have always been flown. Tick is one
  // frame's move (false once the bird has nowhere to go); Ticks is `n` frames at one step, the
  // same bits as `n` Ticks, skipping whole rounds (there and back) once the bird is back on
  // pointA: from there the flight repeats itself exactly while the step stays the same.
  void BeginLeg();
  bool Tick(float step);
  bool Ticks(int64_t n, float step);
  bool CatchUp(const sw::MissedSteps& missed);
  int64_t RoundFrames(float step);
  bool Far(float& y, float& reach) const;
  sw::SpriteRenderer* sprite_ = nullptr;
  sw::Vec3 legTarget_;
  bool legToB_ = true, firstLeg_ = true;
  float roundStep_ = 0;
  int64_t roundFrames_ = -1;
};

}  // namespace game
