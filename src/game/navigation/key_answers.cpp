#include "navigation/key_answers.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The flag holds for as long as Escape is down and is cleared by the first call after its release,
// so it relies on being asked regularly, as ExitApp::Update does.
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
  // The list holds raw pointers, so none may outlive its component; removing one that is already
  // gone changes nothing.
  g_shown.erase(std::remove(g_shown.begin(), g_shown.end(), this), g_shown.end());
}

// A settings panel stays in the scene when it is put away: it answers only while it is out.
bool KeyAnswers::Listening() const {
  if (auto* menu = GetComponent<SettingsMenu>(); menu && !menu->isOpen) return false;
  // Searched from the newest back. Put-away settings panels are passed over, so they do not block
  // the panel beneath them.
  for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it) {
    KeyAnswers* a = *it;
    if (a == this) return true;
    if (auto* menu = a->GetComponent<SettingsMenu>(); menu && !menu->isOpen) continue;
    return false;  // another one is over this one
  }
  return false;
}

// A focus chosen by key wins, even if that button has since been hidden. Otherwise it is the
// visible confirm button, then the first visible button. The last resort may be null or hidden, so
// callers check again before using it.
sw::Button* KeyAnswers::Focused() const {
  if (focus_ >= 0 && focus_ < int(buttons.size())) return buttons[size_t(focus_)].get();
  sw::Button* c = confirm.get();
  if (c && c->object().activeInHierarchy()) return c;
  // The default answer is not on screen (a choice shown only sometimes): the first one that is.
  for (const auto& b : buttons)
    if (b && b->object().activeInHierarchy()) return b.get();
  return c;
}

namespace {

bool Pressable(const sw::Button* b) {
  return b && b->interactable && b->object().activeInHierarchy();
}

// The centre of a button where it is drawn, in its canvas's units (y up).
sw::Vec2 Centre(const sw::Button& b) {
  auto* rt = b.GetComponent<sw::RectTransform>();
  if (!rt) return {};
  const sw::Rect r = rt->CanvasRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

int KeyAnswers::IndexOf(const sw::Button* b) const {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].get() == b) return int(i);
  return -1;
}

// The button an arrow leads to: the nearest one that way on screen, within 60 degrees of the
// arrow; distance across it counts twice, so Down goes to the button below rather than to one
// below and far to the side. None that way: the focus stays.
int KeyAnswers::Nearest(int from, sw::Vec2 way) const {
  const sw::Vec2 at = Centre(*buttons[size_t(from)]);
  int best = -1;
  float bestScore = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const sw::Button* b = buttons[i].get();
    if (int(i) == from || !Pressable(b)) continue;
    const sw::Vec2 c = Centre(*b);
    const float dx = c.x - at.x, dy = c.y - at.y;
    const float along = dx * way.x + dy * way.y;
    const float across = std::fabs(dx * way.y - dy * way.x);
    if (along <= 1 || across > along * 1.732f) continue;
    const float score = along + 2 * across;
    if (best < 0 || score < bestScore) {
      best = int(i);
      bestScore = score;
    }
  }
  return best;
}

// Tab goes through the buttons as a page is read: row by row from the top, left to right.
int KeyAnswers::NextInReadingOrder(int from, int step) const {
  std::vector<int> order;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (Pressable(buttons[i].get()) || int(i) == from) order.push_back(int(i));
  if (order.size() < 2) return -1;
  const auto key = [this](int i) {
    const sw::Vec2 c = Centre(*buttons[size_t(i)]);
    return std::pair<long, float>{std::lround(-c.y / 60.0f), c.x};
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  const int n = int(order.size());
  const int at = int(std::find(order.begin(), order.end(), from) - order.begin());
  return order[size_t(((at + step) % n + n) % n)];
}

void KeyAnswers::Update() {
  if (fresh_) {
    fresh_ = false;
    return;
  }
  if (!Listening()) {
    if (sw::Object* r = ring_.get()) r->SetActive(false);
    return;
  }
  auto down = [](const char* k) { return sw::Input::GetKeyDown(k); };
  sw::Vec2 way{};
  if (down("Right")) way = {1, 0};
  if (down("Left")) way = {-1, 0};
  if (down("Up")) way = {0, 1};
  if (down("Down")) way = {0, -1};
  const int tab = down("Tab") ? (sw::Input::GetKey("Shift") ? -1 : 1) : 0;
  const bool arrow = way.x != 0 || way.y != 0;
  const bool press = down("Return") || (down("Space") && !spaceDeaf_);
  const bool escape = down("Escape") && back;
  if ((arrow || tab) && !buttons.empty()) {
    int from = IndexOf(Focused());
    if (from < 0) from = 0;
    const int to = !buttons[size_t(from)] ? -1
                   : arrow                ? Nearest(from, way)
                                          : NextInReadingOrder(from, tab);
    if (to >= 0) Focus(to);
  }
  ShowRing();
  if (escape) {
    g_escapeTaken = true;
    back->Click();
  } else if (press) {
    if (sw::Button* b = Focused(); Pressable(b)) b->Click();
  }
}

void KeyAnswers::Focus(int i) { focus_ = i; }

void KeyAnswers::ShowRing() {
  sw::Button* b = sw::Input::KeyboardInUse() ? Focused() : nullptr;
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
