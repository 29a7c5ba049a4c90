#include "navigation/key_answers.h"

#include <algorithm>

#include "navigation/settings_menu.h"
#include "platform/base/statics.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"

namespace game {

SW_COMPONENT(KeyAnswers);

namespace {

// The answers in view, in the order they came into view.
SW_STATIC(std::vector<KeyAnswers*>, g_shown);
SW_STATIC(bool, g_escapeTaken, false);

}  // namespace

bool KeyAnswers::EscapeTaken() {
  if (g_escapeTaken && !sw::Input::GetKey("Escape")) g_escapeTaken = false;
  return g_escapeTaken;
}

void KeyAnswers::DiveEnded() { diveEndedAt = sw::Time::realtimeAsDouble(); }

void KeyAnswers::OnEnable() {
  g_shown.push_back(this);
  fresh_ = true;
  focus_ = -1;
  const bool jumpHeld = sw::Input::GetKey("Space") || sw::Input::GetKey("Up");
  spaceDeaf_ = jumpHeld || sw::Time::realtimeAsDouble() - diveEndedAt < kJumpKeyDeafAfterDive;
}

void KeyAnswers::OnDisable() {
  g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end());
  if (sw::Object* r = ring_.get()) r->SetActive(false);
}

void KeyAnswers::OnDestroy() {
  g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end());
}

// A settings panel stays in the scene when it is put away: it answers only while it is out.
bool KeyAnswers::Listening() const {
  if (auto* menu = GetComponent<SettingsMenu>(); menu && !menu->isOpen) return false;
  for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it) {
    KeyAnswers* a = *it;
    if (a == this) return true;
    if (auto* menu = a->GetComponent<SettingsMenu>(); menu && !menu->isOpen) continue;
    return false;  // another one is over this one
  }
  return false;
}

sw::Button* KeyAnswers::Focused() const {
  if (focus_ >= 0 && focus_ < int(buttons.size())) return buttons[size_t(focus_)].get();
  sw::Button* c = confirm.get();
  if (c && c->object().activeInHierarchy()) return c;
  // The default answer is not on screen (a choice shown only sometimes): the first one that is.
  for (const auto& b : buttons)
    if (b && b->object().activeInHierarchy()) return b.get();
  return c;
}

void KeyAnswers::Update() {
  if (sw::Input::GetPointerDown()) keyboard = false;
  if (fresh_) {
    fresh_ = false;
    return;
  }
  if (!Listening()) {
    if (sw::Object* r = ring_.get()) r->SetActive(false);
    return;
  }
  auto down = [](const char* k) { return sw::Input::GetKeyDown(k); };
  const int step = (down("Right") || down("Down") || down("Tab")) ? 1
                   : (down("Left") || down("Up"))                 ? -1
                                                                  : 0;
  const bool press = down("Return") || (down("Space") && !spaceDeaf_);
  const bool escape = down("Escape") && back;
  if (step || press || escape) keyboard = true;
  if (step && !buttons.empty()) {
    int from = focus_;
    if (from < 0) {
      from = 0;
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == Focused()) from = int(i);
    }
    // The next button along that can be pressed; a hidden or greyed one is passed over.
    const int n = int(buttons.size());
    for (int k = 1; k <= n; ++k) {
      const int i = ((from + step * k) % n + n) % n;
      sw::Button* b = buttons[size_t(i)].get();
      if (b && b->interactable && b->object().activeInHierarchy()) {
        Focus(i);
        break;
      }
    }
  }
  ShowRing();
  if (escape) {
    g_escapeTaken = true;
    back->Click();
  } else if (press) {
    if (sw::Button* b = Focused(); b && b->interactable && b->object().activeInHierarchy())
      b->Click();
  }
}

void KeyAnswers::Focus(int i) { focus_ = i; }

void KeyAnswers::ShowRing() {
  sw::Button* b = keyboard ? Focused() : nullptr;
  const bool show = b && b->object().activeInHierarchy() && Listening();
  sw::Object* r = ring_.get();
  if (!show) {
    if (r) r->SetActive(false);
    return;
  }
  if (!r) {
    r = sw::World::Get().CreateObject("Focus");
    auto* rect = r->AddComponent<sw::RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    auto* image = r->AddComponent<sw::Image>();
    image->raycastTarget = false;
    ring_ = r;
  }
  if (r->parent() != &b->object()) r->SetParent(&b->object(), false);
  auto* rect = r->GetComponent<sw::RectTransform>();
  auto* own = b->GetComponent<sw::RectTransform>();
  const bool wide = own && own->sizeDelta.x > 1.5f * own->sizeDelta.y;
  if (auto* image = r->GetComponent<sw::Image>()) image->sprite = wide ? ringWide : ringRound;
  if (rect && own) rect->sizeDelta = own->sizeDelta * 0.16f;
  r->localPosition = {};
  r->localScale = {1, 1, 1};
  r->SetActive(true);
}

}  // namespace game
