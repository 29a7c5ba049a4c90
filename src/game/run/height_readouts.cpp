/*
 * Turns the run's height and health into text and heart images, driven by the player's events.
 * Distance::Value is the height that the ladder markers, the live meter and the score screen read.
 * Idle events first show a marker and later dim it; the game over fades it out. The meter needs
 * Init for its scale and OnLadderTop to start it, then Update turns the character's fall into
 * metres until the total is reached. HealthUI resets health to 3 and dims hearts from the last one
 * down.
 */
#include "run/height_readouts.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/daily_dive.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/tower_random.h"

namespace game {

template <class S>
void Distance::Describe(S& s) {
  s.field("myTextIndex", &Distance::myTextIndex)
      .field("myValue", &Distance::myValue)
      .field("dist", &Distance::dist)
      .field("shown", &Distance::shown)
      .field("faded", &Distance::faded)
      .field("fake", &Distance::fake)
      .op("Show", &Distance::Show)
      .op("Fade", &Distance::Fade);
}

template <class S>
void RealTimeDistance::Describe(S& s) {
  s.field("factor", &RealTimeDistance::factor)
      .field("ladderTopInPlace", &RealTimeDistance::ladderTopInPlace)
      .field("diverSent", &RealTimeDistance::diverSent);
}

template <class S>
void HealthUI::Describe(S& s) {
  s.field("hearts", &HealthUI::hearts).op("Init", &HealthUI::Init);
}

SW_COMPONENT(Distance);
SW_COMPONENT(RealTimeDistance);
SW_COMPONENT(Score);
SW_COMPONENT(HealthUI);

namespace {

constexpr float kFadeTime = 0.3f;

sw::Text* ParentLabel(sw::Text* label) {
  sw::Object* parent = label ? label->object().parent() : nullptr;
  return parent ? parent->GetComponent<sw::Text>() : nullptr;
}

std::string Position(sw::Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
  return buf;
}

sw::Object* Character() {
  Player* p = Player::current.get();
  return p ? &p->object() : Manager::player.get();
}

}  // namespace

// Distance: the height marker on a ladder segment.

void Distance::Start() {
  // A fake marker keeps the myValue it was given from outside; the others take the height current
  // at their start.
  if (!fake) myValue = Value;
  myTextIndex = 0;
  if (myTextIndex < int(dist.size()))
    if (sw::Text* label = dist[myTextIndex].get())
      label->text = std::to_string(myValue) + "<size=3.2>M";
}

void Distance::OnEnable() {
  idleId_ = Player::OnIdle.Attach([this] { OnIdle(); });
  overId_ = Player::OnGameOver.Attach([this] { OnGameOver(); });
}

void Distance::OnDisable() {
  Player::OnIdle.Detach(idleId_);
  Player::OnGameOver.Detach(overId_);
}

void Distance::OnIdle() {
  sw::Debug::LogDetail(Position(object().position()) + " SHOW");
  if (shown)
    Fade();
  else
    Show();
}

void Distance::Show() {
  if (myTextIndex < int(dist.size()))
    if (sw::Text* label = dist[myTextIndex].get())
      if (sw::Object* parent = label->object().parent()) parent->SetActive(true);
  shown = true;
}

void Distance::Fade() {
  // A marker at the current height stays bright: with myValue 33 it returns while Value is 33 and
  // leaves faded unset, so an idle after Value reaches 50 dims it.
  if (faded || myValue >= Value) return;
  sw::Text* label = myTextIndex < int(dist.size()) ? dist[myTextIndex].get() : nullptr;
  sw::Fade(label, 0.5f, kFadeTime);
  sw::Fade(ParentLabel(label), 0.5f, kFadeTime);
  faded = true;
}

void Distance::OnGameOver() {
  sw::Text* label = myTextIndex < int(dist.size()) ? dist[myTextIndex].get() : nullptr;
  sw::Fade(label, 0, kFadeTime);
  sw::Fade(ParentLabel(label), 0, kFadeTime);
}

// RealTimeDistance: the live meter, which also times the falling hazards.

void RealTimeDistance::Awake() {
  current = this;
  // 17 is also the step between neighbouring labels in ClimbedLadder; with Value 33 this reads
  // 0/50.
  if (auto* t = GetComponent<sw::Text>()) t->text = "0/" + std::to_string(Distance::Value + 17);
}

void RealTimeDistance::Start() { seaLevel = -3.8f; }

void RealTimeDistance::OnEnable() {
  topId_ = Player::OnLadderTop.Attach([this] { OnLadderTop(); });
}

void RealTimeDistance::OnDisable() { Player::OnLadderTop.Detach(topId_); }

void RealTimeDistance::OnLadderTop() { ladderTopInPlace = true; }

void RealTimeDistance::Init() {
  sw::Object* c = Character();
  initialDistance = (c ? c->position().y : 0) - seaLevel;
  // Metres per world unit. From y 6.2 over a sea level of -3.8 the distance is 10, so Value 50
  // gives 5; at y 2.2 Update has 6 left and shows 5 * (10 - 6) = 20. The check avoids dividing by
  // zero.
  factor = initialDistance != 0 ? float(Distance::Value) / initialDistance : 0;
  diverSent = false;
  // The daily tower drew it for this segment; any other run draws it at every try.
  keyHeight = DailyDive::active ? DailyDive::plan.keyHeight : TowerRandom::Float(0.2f, 0.7f);
}

void RealTimeDistance::Update() {
  // Metres fallen against world units: the diver comes somewhere in the first part of the fall.
  if (!diverSent && currDistance > initialDistance * keyHeight) {
    // Set before the state is looked at, so crossing the height counts once per Init even when the
    // character is not falling.
    diverSent = true;
    if (Player::state == State::falling)
      if (Manager* m = Manager::current.get()) m->SendDiver();
  }
  if (!ladderTopInPlace) return;
  sw::Object* c = Character();
  const float left = (c ? c->position().y : 0) - seaLevel;
  currDistance = sw::Clamp(factor * (initialDistance - left), 0.0f, float(Distance::Value));
  const std::string shown = std::to_string(int(std::lround(currDistance)));
  const std::string total = std::to_string(Distance::Value);
  if (auto* t = GetComponent<sw::Text>()) t->text = shown + "/" + total;
  // The rounded texts are compared, so 49.5 of 50 already ends the count; Update then leaves the
  // text alone until the next OnLadderTop.
  if (shown == total) ladderTopInPlace = false;
}

// Score: the height on the game-over screen.

void Score::OnEnable() {
  if (auto* t = GetComponent<sw::Text>()) t->text = std::to_string(Distance::Value) + "<size=50>M";
}

// HealthUI: the three hearts.

void HealthUI::Awake() {
  current = this;
  Init();
}

void HealthUI::Init() {
  // The hearts are made opaque first because UpdateLife only dims: raising health alone would not
  // light one again.
  for (auto& h : hearts)
    if (sw::Image* img = h.get()) img->color.a = 1;
  Player::health = 3;
  UpdateLife();
}

void HealthUI::UpdateLife() {
  // Heart i stays lit while i < health: health 2 dims only index 2 of three, and 0 dims them all.
  for (int i = int(hearts.size()) - 1; i >= 0 && i >= Player::health; --i)
    if (sw::Image* img = hearts[i].get()) img->color.a = 0.2f;
}

}  // namespace game
