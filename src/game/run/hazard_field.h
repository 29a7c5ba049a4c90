// The hazards the start places up the whole climbed tower: the birds of the column, their twins
// and the diamonds and power-ups they lay. However tall the tower, only those near the camera or
// the character are objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/physics/physics.h"
#include "platform/scene/schema.h"
#include "platform/time/sleepers.h"
#include "platform/time/step_log.h"
#include "run/enemy.h"

namespace game {

// The birds of the start's column far below the camera and the character (a prefix of the
// column: placed first, lowest), their twins and their pickups are kept as records. Every random
// draw stays where and in the order it always was: the column's in the schedule's loop, the
// birds' own at the next frame's starts, where the first kept bird's start was (this field
// starts there), the twins' a frame later (its helper starts where the first kept twin's start
// was). A record is an object while within kNearScreens screens of the camera or the character,
// made as it would be now (its record flies the frames it missed, bit for bit), and a record
// again once it is beyond kFarScreens (a pickup once its sound and effect are over). A made one
// takes the place in the order of contacts and the draw order within its layer its object would
// have had.
class HazardField : public sw::Component {
 public:
  SW_STATIC(bool, lazy, true);  // off: every hazard of the start is an object, as it was
  // Far enough that a tower of a few dozen segments keeps every hazard an object, as it always
  // did; a made bird beyond three screens sleeps at once and costs nothing a frame.
  static constexpr float kNearScreens = 20;
  static constexpr float kFarScreens = 22;
  // A watcher that moved less than this since the field last looked changes nothing.
  static constexpr float kSlackScreens = 0.5f;

  template <class S>
  static void Describe(S&) {}

  // Whether a bird of the start's column at height y would be kept as a record: far below the
  // camera and the character (nothing is far without a camera).
  static bool FarAtStart(float y);
  // A bird of the start's column from template `name` at `at`, in the schedule's loop: its
  // record, for the schedule's orders (valid until the next bird is added).
  Enemy::Kept* AddBird(const std::string& name, sw::Vec3 at);
  // The first bird of the column placed whole, just placed at height y: the kept ones are below.
  void Close(float y);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void StartTwins();  // the helper's start: the kept twins' starts

  size_t records() const { return recs_.size(); }
  size_t made() const { return made_.size(); }  // records that are objects now

 private:
  struct Rec {
    int tmpl = 0;  // into names_
    bool bird = true;
    Enemy::Kept k;  // a bird's; a pickup's place is k.at
    struct Wings {
      float clock = 0;  // the animator's clock, its steps summed up to the frame below
      int64_t accountedUpTo = 0;
    } wings;
    sw::Vec3 scale{1, 1, 1};
    bool scaled = false;  // `scale` was kept from an object (a fresh one has its template's)
    bool shapesOn = true;
    sw::ShapeOrder shapes;
    int order = 0;  // the sprites' order within their layer
    sw::Ref<sw::Object> obj;
    bool isMade = false;
  };
  int Template(const std::string& name, bool bird);
  Rec& Add(const std::string& name, bool bird, sw::Vec3 at);
  void BeginBird(size_t i, float step);
  void Twin(const Enemy::Kept& of);
  void Pickup(bool power, sw::Vec3 at);
  void Ready();
  void Make(size_t i);
  bool Free(size_t i);
  bool NearAny(float y, float reach) const;

  std::vector<std::string> names_;
  std::vector<Enemy::Kept> defaults_;  // each template's bird, as its template makes it
  std::vector<Rec> recs_;
  size_t column_ = 0;     // the column's birds: the first records
  size_t twinsFrom_ = 0;  // the kept twins: from here, up to twinsTo_
  size_t twinsTo_ = 0;
  std::vector<size_t> byY_;   // the records by height
  std::vector<size_t> made_;  // the records that are objects now
  // Objects put away, kept for the next records of their template (at most kSpare of each), and
  // each template's scale as a fresh copy has it.
  static constexpr size_t kSpare = 4;
  std::vector<std::vector<sw::Ref<sw::Object>>> spare_;
  std::vector<sw::Vec3> freshScale_;
  float firstWhole_ = INFINITY;  // the lowest bird of the column placed whole
  bool twinsKept_ = true;        // twins are still kept as records (a prefix of them)
  int nextOrder_ = -(1 << 30);
  sw::Ref<sw::Component> helper_;
  bool ready_ = false, waiting_ = true, inTwins_ = false;
  std::vector<sw::Watcher> watchers_, seen_;
  float seenScreen_ = 0;
  int64_t heldAfter_ = -1;  // the world's log keeps the frames after this one for the records
};

// Starts where the first kept twin's start would have been, a frame after the field's.
class HazardFieldTwins : public sw::Component {
 public:
  sw::Ref<HazardField> field;
  template <class S>
  static void Describe(S&) {}
  void Start() override;
};

}  // namespace game
