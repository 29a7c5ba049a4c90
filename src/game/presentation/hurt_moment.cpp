#include "presentation/hurt_moment.h"

#include <algorithm>
#include <cmath>

#include "platform/base/fmath.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/time/time.h"
#include "run/height_readouts.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(HurtMoment);

namespace {

constexpr float kFlashEvery = 0.07f;  // red and white in turn, this long each
constexpr float kPopTime = 0.45f;
constexpr sw::Color kRed{1, 0.32f, 0.32f, 1};

sw::SpriteRenderer* Ghost(sw::Component& c) { return c.GetComponent<sw::SpriteRenderer>(); }

}  // namespace

void HurtMoment::Awake() {
  if (sw::SpriteRenderer* g = Ghost(*this)) g->color.a = 0;
  if (sw::Object* pop = heartPop.get()) pop->SetActive(false);
}

void HurtMoment::OnEnable() {
  dieId_ = Player::OnDie.Attach([this] { OnHit(); });
}

void HurtMoment::OnDisable() {
  Player::OnDie.Detach(dieId_);
  dieId_ = 0;
}

// Only a dive in play is watched: once the hit is reported the character is already back on
// the top, and that is not where it was struck.
void HurtMoment::LateUpdate() {
  Player* p = Player::current.get();
  if (p && Player::GameReady && p->Flying()) {
    seenAt_ = p->object().position();
    if (auto* r = p->GetComponent<sw::SpriteRenderer>()) {
      seenSprite_ = r->sprite;
      seenFlipX_ = r->flipX;
    }
  }
  // The heart comes back, dimmed, as soon as the hearts display has dropped it (or given the
  // hearts back); the stand-in has flown off by then.
  if (sw::Image* heart = lostHeart_.get())
    if (heart->color.a < 1 || hiddenFor_ > duration + 0.5f) {
      heart->object().localScale = heartScale_;
      lostHeart_ = nullptr;
    }
}

void HurtMoment::OnHit() {
  sw::SpriteRenderer* g = Ghost(*this);
  if (g && seenSprite_) {
    g->sprite = seenSprite_;
    g->flipX = seenFlipX_;
    t_ = 0;
    Update();
  }
  PopHeart();
}

void HurtMoment::PopHeart() {
  HealthUI* hearts = HealthUI::current.get();
  sw::Object* pop = heartPop.get();
  const int lost = Player::health - 1;  // the heart this hit will cost
  if (!hearts || !pop || lost < 0 || lost >= int(hearts->hearts.size())) return;
  sw::Image* heart = hearts->hearts[size_t(lost)].get();
  if (!heart || heart->color.a < 1) return;
  auto* from = heart->GetComponent<sw::RectTransform>();
  auto* to = pop->GetComponent<sw::RectTransform>();
  if (!from || !to) return;
  if (lostHeart_ && lostHeart_.get() != heart) EndPop();
  to->anchorMin = from->anchorMin;
  to->anchorMax = from->anchorMax;
  to->pivot = from->pivot;
  to->anchoredPosition = from->anchoredPosition;
  to->sizeDelta = from->sizeDelta;
  pop->localScale = heart->object().localScale;
  pop->localEuler = {};
  if (auto* img = pop->GetComponent<sw::Image>()) img->color.a = 1;
  pop->SetActive(true);
  heartScale_ = heart->object().localScale;
  heart->object().localScale = {0, 0, heartScale_.z};
  lostHeart_ = heart;
  popT_ = 0;
  hiddenFor_ = 0;
}

void HurtMoment::EndPop() {
  if (sw::Object* pop = heartPop.get()) pop->SetActive(false);
  popT_ = -1;
}

void HurtMoment::Update() {
  const float dt = sw::Time::deltaTime();
  if (lostHeart_) hiddenFor_ += dt;
  if (sw::Object* pop = heartPop.get(); pop && popT_ >= 0) {
    // Swells, jumps off to the lower right with a turn, and is gone.
    const float k = std::min(popT_ / kPopTime, 1.0f);
    const float s = 1 + 0.7f * k;
    pop->localScale = {heartScale_.x * s, heartScale_.y * s, heartScale_.z};
    pop->localEuler = {0, 0, -40 * k};
    if (auto* r = pop->GetComponent<sw::RectTransform>(); r && lostHeart_)
      if (auto* home = lostHeart_->GetComponent<sw::RectTransform>())
        r->anchoredPosition = home->anchoredPosition + sw::Vec2{60 * k, 90 * k - 260 * k * k};
    if (auto* img = pop->GetComponent<sw::Image>()) img->color.a = 1 - k * k;
    popT_ += dt;
    if (popT_ > kPopTime) EndPop();
  }

  sw::SpriteRenderer* g = Ghost(*this);
  if (!g || t_ < 0) return;
  if (t_ >= duration) {
    g->color.a = 0;
    t_ = -1;
    return;
  }
  // A jolt that dies down, a little hop, a tumble, and a fade over the last part.
  const float left = 1 - t_ / duration;
  const float shake = 0.12f * sw::fm::Sin(t_ * 70) * left;
  const float hop = 2.4f * t_ - 6 * t_ * t_;
  object().SetPosition(seenAt_ + sw::Vec3{shake, hop, 0});
  object().localEuler = {0, 0, (seenFlipX_ ? 1 : -1) * 160 * t_};
  const bool red = int(t_ / kFlashEvery) % 2 == 0;
  sw::Color c = red ? kRed : sw::Color{};
  c.a = t_ < 0.6f * duration ? 1 : left / 0.4f;
  g->color = c;
  t_ += dt;
}

}  // namespace game
