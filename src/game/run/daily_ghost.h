// The ghost of the day's best: in a daily dive, a faint copy of the diver goes where the diver of
// the day's best dive was at the same moment of that dive (the same tower, so it shows how that
// dive went). It is drawn and nothing else: no shape, no draw of chance, no save while it plays.
// The dive itself keeps its diver's path; a dive that beats the day's best keeps it as the
// day's ghost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class SpriteRenderer;
struct Sprite;
class Image;
}  // namespace sw

namespace game {

class DailyGhost : public sw::Component {
 public:
  float alpha = 0.35f;  // how faint the ghost is

  SW_STATIC(sw::Ref<DailyGhost>, current);

  template <class S>
  static void Describe(S& s) {
    s.field("alpha", &DailyGhost::alpha);
  }
  void Awake() override;
  void LateUpdate() override;

  // Whether the player wants the ghost (the settings switch; unset reads as on).
  static bool Wanted();
  // The next daily dive races `path` (a path in the kept form, e.g. the board's best dive of the
  // day) instead of the kept best, whatever the switch says: the player asked for it. Taken by
  // that dive alone; "" forgets it.
  static void RaceNext(const std::string& path);
  static bool Racing();  // the ghost shown is the one raced
  // The dive being played beat the day's best: its path becomes the day's ghost.
  static void KeepAsBest(const std::string& day);
  // The path of the dive being played so far, kept as `day`'s ("" without a dive).
  static std::string PathOfThisDive(const std::string& day);
  // A path as kept: its day, then its places in thousandths of a unit, a step at a time.
  static std::string Encode(const std::string& day, const std::vector<int32_t>& xy);
  static bool Decode(const std::string& text, std::string& day, std::vector<int32_t>& xy);

  bool showing() const { return showing_; }
  size_t steps() const { return step_; }

 private:
  sw::SpriteRenderer* sprite_ = nullptr;
  std::vector<int32_t> best_;  // the day's best: x, y pairs, one a step of game time
  std::vector<int32_t> path_;  // this dive's
  size_t step_ = 0;
  bool showing_ = false;
  bool racing_ = false;
};

// The settings panel's ghost switch; its labels follow the switch.
class GhostSwitch : public sw::Component {
 public:
  template <class S>
  static void Describe(S& s) {
    s.op("SwitchGhost", &GhostSwitch::SwitchGhost);
  }
  void Start() override;
  void SwitchGhost();

 private:
  void Show();
};

}  // namespace game
