// The characters a player dives as: the list of them, the carousel that shows one at a time, and
// the selector that buys and chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace sw {
class Button;
class Text;
}  // namespace sw

namespace game {

class CharacterSet : public sw::Component {
 public:
  std::vector<std::shared_ptr<sw::Sprite>> characters;

  template <class S>
  static void Describe(S&) {}
  void Awake() override;
};

class Character : public sw::Component {
 public:
  std::vector<std::shared_ptr<sw::Sprite>> characters;

  template <class S>
  static void Describe(S& s) {
    s.op("Next", &Character::Next).op("Previous", &Character::Previous);
  }
  void Start() override;
  void Next();
  void Previous();
  std::string SelectedCharName() const;

  static int CurrentIndex() { return index; }  // for tests
  static void SetIndex(int i) { index = i; }

 private:
  SW_STATIC(int, index, 0);
  sw::Routine enumNext();
  sw::Routine enumPrev();
  sw::Routine Step(int outAnim, int waitAnim, int delta, float entryX, int inAnim);
};

class SelectCharacter : public sw::Component {
 public:
  SW_STATIC(sw::Ref<SelectCharacter>, current);
  SW_STATIC(std::string, character);
  sw::Ref<sw::Button> buy;
  sw::Ref<sw::Button> choose;
  sw::Ref<sw::Text> label;
  // Optional: shows the looked-at character's name (localisation key "CHAR_" + name).
  sw::Ref<sw::Text> nameLabel;
  // The moment of a purchase: the diver on the stand (`stand`: the carousel) hops, `sparkle`s
  // burst around it and `cheer` plays (on this object's audio source). All optional.
  sw::Ref<sw::Object> stand;
  std::shared_ptr<sw::Sprite> sparkle;
  std::shared_ptr<sw::AudioClip> cheer;

  template <class S>
  static void Describe(S& s) {
    s.field("buy", &SelectCharacter::buy)
        .field("choose", &SelectCharacter::choose)
        .field("label", &SelectCharacter::label)
        .field("nameLabel", &SelectCharacter::nameLabel)
        .field("stand", &SelectCharacter::stand)
        .field("sparkle", &SelectCharacter::sparkle)
        .field("cheer", &SelectCharacter::cheer)
        .op("UpdateButton", &SelectCharacter::UpdateButton)
        .op("BuyCharacter", &SelectCharacter::BuyCharacter)
        .op("Select", &SelectCharacter::Select);
  }
  void Awake() override;
  void OnEnable() override;
  void UpdateButton();
  void BuyCharacter();
  void Select(const std::string& goTo);

  static constexpr int kSparkles = 14;

 private:
  void Celebrate();
};

}  // namespace game
