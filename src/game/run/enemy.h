// A bird: flies back and forth across the drop at a fixed height for as long as the scene
// lives. The run manager gives it a crossing pattern, a heading and maybe a pickup to lay;
// the bird works out its two turning points on its first frame, may bring a mirrored
// companion on the other side, and takes its speed from the difficulty in force.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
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
  // The leg being flown: its target, whether it goes to pointB, whether it is the first.
  struct Leg {
    sw::Vec3 target;
    bool toB = true, first = true;
  };
  // Everything a bird is but its place: its orders (what the run manager and the scene give it),
  // the leg it flies, and the frame its end-of-frame moves are accounted up to.
  struct Flight {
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
    Leg leg;
    bool flying = true;  // false: it hovers where it is for good
    int64_t accountedUpTo = 0;
  };
  Flight flight;

  SW_STATIC(float, speedFactor, 1);

  template <class S>
  static void Describe(S& s) {
    s.field("type", &Enemy::flight, &Flight::type)
        .field("cross", &Enemy::flight, &Flight::cross)
        .field("dir", &Enemy::flight, &Flight::dir)
        .field("speed", &Enemy::flight, &Flight::speed)
        .field("pointA", &Enemy::flight, &Flight::pointA)
        .field("pointB", &Enemy::flight, &Flight::pointB)
        .field("isMirror", &Enemy::flight, &Flight::isMirror)
        .field("birdIndex", &Enemy::flight, &Flight::birdIndex)
        .field("diamondTime", &Enemy::flight, &Flight::diamondTime)
        .field("powerUpTime", &Enemy::flight, &Flight::powerUpTime);
  }

  void Awake() override;
  void Start() override;  // the start routine: turning points, companion, pickup, endless legs

  void PlaceAmirroredEnemy();
  bool MirrorSpaceAvailable() const;
  sw::Vec3 GetItemPos() const;
  void HandleItemPlacement();

  // The two turning points of the crossing pattern, from the bird's place and heading now.
  void ComputeTurningPoints();

  // A bird while it is no object (a far bird of a tall tower): its flight and its place.
  struct Kept {
    Flight flight;
    sw::Vec3 at;
  };
  Kept Keep() const;
  // Becomes the bird `k` is, flies the frames it missed since (`missed`: the frames after the
  // one its flight is accounted up to) and flies on from the next end-of-frame step, as if it
  // had flown all along.
  void Resume(const Kept& k, const sw::MissedSteps& missed);
  // The start of the flight of a bird that is no object, as Start begins it on an object: the
  // same draws in the same order at the start's step `step`; `twin` is asked for the companion
  // on the other side, `item(power, at)` for the pickup it lays.
  static void Begin(Kept& k, float step, const std::function<void(const Kept&)>& twin,
                    const std::function<void(bool power, sw::Vec3 at)>& item);

 private:
  // The flight's steps, the same for a bird and for a kept one.
  template <class B, class Twin, class Item>
  static bool BeginOf(B& b, float step, Twin&& twin, Item&& item);
  // Draws the speed from the range of the bird's class, as the ranges stand now.
  template <class B>
  static void SetSpeed(B& b);
  template <class B>
  static void TurningPointsOf(B& b);
  template <class B>
  static sw::Vec3 ItemPosOf(const B& b);
  template <class B, class Place>
  static void ItemOf(const B& b, Place&& place);
  template <class B>
  static void BeginLegOf(B& b);
  template <class B>
  static bool TickOf(B& b, float step);
  template <class B>
  static bool TicksOf(B& b, int64_t n, float step, float& roundStep, int64_t& roundFrames);
  static int64_t RoundOf(sw::Vec3 a, sw::Vec3 b, float step, float& cachedStep, int64_t& cached);
  static sw::Vec3 PosOf(const Enemy& e);
  static sw::Vec3 PosOf(const Kept& k) { return k.at; }
  static void SetPosOf(Enemy& e, sw::Vec3 p);
  static void SetPosOf(Kept& k, sw::Vec3 p) { k.at = p; }
  static void TurnedOf(Enemy& e);
  static void TurnedOf(Kept&) {}

  sw::Routine Fly();
  // The flight, one frame at a time: the legs as they have always been flown. Tick is one
  // frame's move (false once the bird has nowhere to go); Ticks is `n` frames at one step, the
  // same bits as `n` Ticks, skipping whole rounds (there and back) once the bird is back on
  // pointA: from there the flight repeats itself exactly while the step stays the same.
  bool Tick(float step);
  bool Ticks(int64_t n, float step);
  bool FlyMissed(const sw::MissedSteps& missed);  // the frames slept through, in one go
  bool Far(float& y, float& reach) const;
  sw::SpriteRenderer* sprite_ = nullptr;
  float roundStep_ = 0;
  int64_t roundFrames_ = -1;
  bool resumed_ = false;  // given its flight by Resume: its start draws nothing
};

}  // namespace game
