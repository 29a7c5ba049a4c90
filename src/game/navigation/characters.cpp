/*
 * Loads the diver sprites, steps a carousel through them, and buys or chooses the diver on show.
 * CharacterSet fills the list and restores the remembered diver into Player::character; Character
 * copies that list in Start, so it relies on the Awake methods having run. A carousel step writes
 * the shared SelectCharacter::character and asks the current SelectCharacter to redraw its
 * buttons. BuyCharacter and Select then act on that name, so looking at a diver changes neither
 * what is owned nor who dives.
 */
#include "navigation/characters.h"

#include <algorithm>
#include <cmath>

#include "host/ext_init.h"
#include "navigation/dialogs.h"
#include "navigation/scene_loader.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/scene/resources.h"
#include "platform/time/trace.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "run/counters.h"
#include "run/ease_animation.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(CharacterSet);
SW_COMPONENT(Character);
SW_COMPONENT(SelectCharacter);

namespace {
std::string WithoutUp(std::string name) {
  // Searches again from the start after each cut until no "-up" is left: "0walter-up" gives
  // "0walter", the form used in save keys and comparisons.
  for (auto p = name.find("-up"); p != std::string::npos; p = name.find("-up")) name.erase(p, 3);
  return name;
}
}  // namespace

void CharacterSet::Awake() {
  characters = sw::Resources::LoadAllSprites("Characters");
  // A diver already set in this session wins over the saved one, so waking again does not undo a
  // choice.
  if (!Player::character.empty()) return;
  // The diver chosen last time, as long as it is still owned and still in the game.
  const std::string saved = sw::Prefs::GetString(save::kChosenCharacter);
  const bool known = std::any_of(characters.begin(), characters.end(),
                                 [&](const auto& s) { return s && WithoutUp(s->name) == saved; });
  Player::character = !saved.empty() && known && sw::Prefs::GetInt(save::CharacterKey(saved)) != 0
                          ? saved
                          : "0walter";
}

void Character::Start() {
  // The vector is copied but the sprites are shared. Without the set the list stays as it was, and
  // Step then slides without changing the picture.
  if (ExtInit* ext = ExtInit::Instance.get())
    if (auto* set = ext->object().GetComponent<CharacterSet>()) characters = set->characters;
  if (auto* r = object().GetComponent<sw::SpriteRenderer>()) {
    std::string err;
    // A sprite that fails to load leaves the renderer's present one in place and only logs a
    // warning.
    if (auto s =
            sw::Resources::LoadSprite("Characters/" + SelectCharacter::character + "-up", &err))
      r->sprite = s;
    else
      sw::Debug::LogWarning("Character: " + err);
  }
  // The carousel steps from the character it shows, not from where the last visit left it.
  for (size_t i = 0; i < characters.size(); ++i)
    if (characters[i] && WithoutUp(characters[i]->name) == SelectCharacter::character)
      index = int(i);
}

// Returns at once: the index and the looked-at character change only after the outgoing slide,
// inside Step.
void Character::Next() { StartRoutine(enumNext()); }
void Character::Previous() { StartRoutine(enumPrev()); }

// Reads the name from the sprite being drawn, not from the index; with no renderer or sprite it is
// empty.
std::string Character::SelectedCharName() const {
  auto* r = object().GetComponent<sw::SpriteRenderer>();
  const std::string shown = r && r->sprite ? r->sprite->name : std::string();
  const std::string name = WithoutUp(shown);
  sw::Debug::Log(shown + " <- | -> " + name);
  return name;
}

sw::Routine Character::enumNext() { return Step(0, 0, +1, 5, 1); }
// The wait reads the incoming slide of the other direction (animation 1), as the next step does.
sw::Routine Character::enumPrev() { return Step(2, 1, -1, -5, 3); }

// Slides the old diver out, waits, swaps the sprite, jumps to the entry side and slides the new
// one in. Next leaves with animation 0 and enters from x = 5 with animation 1; Previous leaves
// with 2 and enters from x = -5 with 3.
sw::Routine Character::Step(int outAnim, int waitAnim, int delta, float entryX, int inAnim) {
  auto* animator = object().GetComponent<EaseAnimator>();
  auto anim = [animator](int i) -> EaseAnimation* {
    // A non-null result also proves that the animator exists, which the Play calls below depend
    // on.
    if (!animator || i >= int(animator->animations.size())) return nullptr;
    return animator->animations[size_t(i)].get();
  };
  if (EaseAnimation* a = anim(outAnim)) {
    a->InitiateTween();
    animator->Play(outAnim, true);
  }
  const EaseAnimation* w = anim(waitAnim);
  // Real seconds, so the step finishes whatever the game clock does. A missing animation still
  // costs the 0.1 s.
  co_await sw::WaitForRealSeconds((w ? w->duration : 0) + 0.1f);
  const int n = int(characters.size());
  if (n > 0) {
    int i = index + delta;
    // Wraps at both ends: with 4 characters, 3 + 1 becomes 0 and 0 - 1 becomes 3.
    if (i > n - 1) i = 0;
    if (i < 0) i = n - 1;
    if (auto* r = object().GetComponent<sw::SpriteRenderer>()) r->sprite = characters[size_t(i)];
    index = i;
    // Must follow the sprite swap, since the name is read back from the renderer; UpdateButton
    // then reads the name stored here.
    SelectCharacter::character = SelectedCharName();
    if (SelectCharacter* sel = SelectCharacter::current.get()) sel->UpdateButton();
  }
  sw::Vec3 p = object().position();
  object().SetPosition({entryX, p.y, p.z});
  if (EaseAnimation* a = anim(inAnim)) {
    a->InitiateTween();
    animator->Play(inAnim, true);
  }
}

void SelectCharacter::Awake() {
  current.Reset(this);
  // The default diver is marked owned on each Awake, so there is a diver to choose without paying.
  sw::Prefs::SetInt("character0walter", 1);
  const int price = ExtInit::Instance ? ExtInit::Instance->characterPrice : 0;
  if (label) label->text = std::to_string(price);
  // The first visit opens on the diver in use: the default one, or the one remembered.
  character = character.empty() && Player::character.empty() ? "0walter" : Player::character;
}

void SelectCharacter::OnEnable() { UpdateButton(); }

void SelectCharacter::UpdateButton() {
  const int owned = sw::Prefs::GetInt("character" + character);
  sw::Debug::Log("character" + character + " = " + (owned == 1 ? "True" : "False"));
  const bool showBuy = owned == 0;
  if (buy) buy->object().SetActive(showBuy);
  // Follows the buy button's actual state, so one of the two shows and the other hides; without a
  // buy button ownership alone decides.
  if (choose) choose->object().SetActive(!(buy ? buy->object().activeSelf() : showBuy));
  if (nameLabel) nameLabel->text = Translator::Translate("CHAR_" + character);
}

// Buys the looked-at character without choosing it: Player::character changes only in Select. With
// 250 diamonds and a price of 200, the 50 left goes through Clamped and is saved together with the
// ownership mark.
void SelectCharacter::BuyCharacter() {
  const int price = ExtInit::Instance ? ExtInit::Instance->characterPrice : 0;
  const int diamonds = save::ReadCount(save::kDiamonds);
  if (diamonds < price) {
    // The Chinese text is its own key, so other languages can give theirs.
    if (TipMessage* tip = TipMessage::Intance()) tip->Tip(Translator::Translate("钻石不足!"), 2);
    return;
  }
  // Paid and owned in one write: a kill in between never takes diamonds for nothing.
  sw::Prefs::SetInts(
      {{save::kDiamonds, save::Clamped(save::kDiamonds, (long long)diamonds - price)},
       {save::CharacterKey(character), 1}});
  UpdateButton();
  Celebrate();
}

// The new diver's moment: a chime, a hop on the stand and a ring of sparkles, all in real time so
// that they play whatever the game's clock does.
void SelectCharacter::Celebrate() {
  sw::Debug::Log("character" + character + " bought");
  sw::Trace::Emit("purchase", {{"character", character}});
  if (auto* audio = GetComponent<sw::AudioSource>(); audio && cheer) audio->PlayOneShot(cheer);
  sw::Object* diver = stand.get();
  if (!diver) return;
  const sw::Vec3 rest = diver->localScale;
  // Two ping-pong legs of 0.14 s grow the diver by 18% and bring it back to its resting scale.
  sw::ScaleTo(diver, {rest.x * 1.18f, rest.y * 1.18f, rest.z}, 0.14f)
      .Ease(sw::ease::kOutQuad)
      .Loop(2, sw::LoopType::PingPong)
      .RealTime()
      .LiveWith(diver->LifetimeToken());
  if (!sparkle) return;
  const sw::Vec3 at = diver->position();
  for (int k = 0; k < kSparkles; ++k) {
    sw::Object* s = sw::World::Get().CreateObject("Sparkle");
    s->SetPosition(at);
    // Sizes cycle through four steps from 0.55 to 1.0 and reaches through three from 1.5 to 2.2,
    // so the ring looks uneven. Sparkle 7 of 14 has size 1.0 and flies 1.85 straight left (half a
    // turn).
    const float size = 0.55f + 0.15f * float(k % 4);
    s->localScale = {size, size, 1};
    auto* r = s->AddComponent<sw::SpriteRenderer>();
    r->sprite = sparkle;
    r->layer = 6;  // over the diver and the stand
    const float a = 6.2831853f * float(k) / float(kSparkles);
    const float reach = 1.5f + 0.35f * float(k % 3);
    sw::MoveTo(s, {at.x + reach * std::cos(a), at.y + reach * std::sin(a), at.z}, 0.6f)
        .Ease(sw::ease::kOutCubic)
        .RealTime()
        .LiveWith(s->LifetimeToken());
    // The fade ends at 0.4 + 0.35 = 0.75 s, after the 0.6 s flight, so destroying the sparkle here
    // does not cut its movement short.
    sw::Fade(r, 0, 0.35f)
        .Delay(0.4f)
        .RealTime()
        .OnComplete([s] { sw::World::Get().Destroy(s); })
        .LiveWith(s->LifetimeToken());
  }
}

// Stores the choice for this session and for the next one before the scene change. It does not
// test ownership itself; UpdateButton is what keeps the choose button hidden for a diver not
// owned.
void SelectCharacter::Select(const std::string& goTo) {
  Player::character = character;
  sw::Prefs::SetString(save::kChosenCharacter, character);
  if (auto* loader = object().GetComponentInChildren<SceneLoader>(true)) loader->GotoScene(goTo);
}

}  // namespace game
