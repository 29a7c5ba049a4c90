/*
 * Watches the saves for a badge that is earned but not yet toasted and slides a band in to
 * announce it. Awake builds the canvas and its hidden band; Update scans the goals only when the
 * saves' revision has moved and no toast runs, then hands one badge to Show. Show keeps showing_
 * filled until the band is gone, which holds Update back from starting a second toast, and then
 * resets lookedAt_ so that the scan resumes. A stored badge value of 1 means a toast is owed, 2
 * that it was given.
 */
#include "presentation/achievement_toast.h"

#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/scene/resources.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "run/achievements.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(AchievementToast);
SW_COMPONENT(ToastPlace);

namespace {

// The band hangs from its top edge, so at 260 up, with a height of 210, its bottom is still 50
// above the screen.
constexpr float kInY = -30, kOutY = 260;  // the band's top below the screen's top, and hidden
constexpr float kOutX = 2400;             // beside the screen, whatever its shape
constexpr float kHeight = 210;

sw::RectTransform* Rect(sw::Object* o, sw::Vec2 aMin, sw::Vec2 aMax, sw::Vec2 pivot, sw::Vec2 at,
                        sw::Vec2 size) {
  auto* r = o->AddComponent<sw::RectTransform>();
  r->anchorMin = aMin;
  r->anchorMax = aMax;
  r->pivot = pivot;
  r->anchoredPosition = at;
  r->sizeDelta = size;
  return r;
}

// The text shrinks from `size` towards 28 to fit a long translation, and does not grow past
// `size`.
sw::Text* Label(sw::Object* o, float size, sw::Color colour) {
  auto* t = o->AddComponent<sw::Text>();
  t->font = sw::Resources::DefaultFont();
  t->fontSize = t->maxSize = size;
  t->minSize = 28;
  t->autoSize = true;
  t->wrap = true;
  t->hAlign = 0;
  t->vAlign = 1;
  t->color = colour;
  return t;
}

}  // namespace

AchievementToast* AchievementToast::Intance() {
  if (!intance) {
    sw::Object* o = sw::World::Get().CreateObject("AchievementToast");
    sw::World::Get().DontDestroyOnLoad(o);
    intance.Reset(o->AddComponent<AchievementToast>());
  }
  return intance.get();
}

void AchievementToast::Awake() {
  auto& world = sw::World::Get();
  sw::Object* c = world.CreateObject("ToastCanvas");
  world.DontDestroyOnLoad(c);
  auto* cv = c->AddComponent<sw::Canvas>();
  cv->referenceHeight = 1920;
  cv->sortingOrder = 1001;  // over every scene's interface and the tips

  // A band across the top, inset from the sides whatever the screen's shape.
  sw::Object* b = world.CreateObject("band");
  b->SetParent(c, false);
  band.Reset(Rect(b, {0, 1}, {1, 1}, {0.5f, 1}, {0, kOutY}, {-80, kHeight}));
  auto* backing = b->AddComponent<sw::Image>();
  backing->color = {0.11f, 0.17f, 0.31f, 0.94f};
  backing->raycastTarget = false;

  sw::Object* icon = world.CreateObject("badge");
  icon->SetParent(b, false);
  Rect(icon, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {25, 0}, {170, 170});
  badge.Reset(icon->AddComponent<sw::Image>());
  badge->preserveAspect = true;
  badge->raycastTarget = false;

  sw::Object* head = world.CreateObject("headline");
  head->SetParent(b, false);
  // The text starts at 215, which is 20 past the badge's right edge (25 + 170 = 195); a width of
  // -240 then leaves 25 free on the right.
  Rect(head, {0, 1}, {1, 1}, {0, 1}, {215, -18}, {-240, 64});
  headline.Reset(Label(head, 44, {1, 0.82f, 0.25f, 1}));

  sw::Object* n = world.CreateObject("name");
  n->SetParent(b, false);
  Rect(n, {0, 0}, {1, 0}, {0, 0}, {215, 18}, {-240, 110});
  name.Reset(Label(n, 66, {1, 1, 1, 1}));
  b->SetActive(false);
}

void AchievementToast::Update() {
  if (!showing_.empty() || sw::Prefs::Revision() == lookedAt_) return;
  lookedAt_ = sw::Prefs::Revision();
  // Stops at the first badge owed, so several earned together are shown one after another.
  for (const Goal& g : kGoals)
    if (sw::Prefs::GetInt(save::BadgeKey(g.id)) == 1) {
      StartRoutine(Show(g.id));
      return;
    }
}

sw::Routine AchievementToast::Show(std::string id) {
  showing_ = id;
  sw::Prefs::SetInt(save::BadgeKey(id), 2);  // toasted: never again, whatever comes next
  std::string err;
  if (badge) badge->sprite = sw::Resources::LoadSprite("Badges/" + id, &err);
  if (headline) headline->text = Translator::Translate("BADGEEARNED");
  if (name) name->text = Translator::Translate("BADGE_" + id);
  sw::Object& b = band->object();
  b.SetActive(true);
  // Down from the top of the screen, or in from the side where a screen with its own interface
  // at the top keeps room for it.
  const ToastPlace* place = ToastPlace::current.get();
  const sw::RectTransform* at = place ? place->object().GetComponent<sw::RectTransform>() : nullptr;
  band->anchorMin = at ? at->anchorMin : sw::Vec2{0, 1};
  band->anchorMax = at ? at->anchorMax : sw::Vec2{1, 1};
  band->pivot = at ? at->pivot : sw::Vec2{0.5f, 1};
  // Only the height changes here: the width keeps the -80 set in Awake, and the place's own x
  // offset is not used.
  band->sizeDelta.y = at ? at->sizeDelta.y : kHeight;
  const sw::Vec2 in{0, at ? at->anchoredPosition.y : kInY};
  const sw::Vec2 out = at ? sw::Vec2{kOutX, in.y} : sw::Vec2{0, kOutY};
  band->anchoredPosition = out;
  sw::AnchorTo(band.get(), in, 0.35f).Ease(27).RealTime();
  // Counted from the start of the slide, so the band rests for about 3.0 - 0.35 = 2.65 seconds.
  co_await sw::WaitForRealSeconds(kShownFor);
  sw::AnchorTo(band.get(), out, 0.25f).Ease(26).RealTime();
  // Slightly longer than the 0.25 second slide, so the band is out of sight before it is switched
  // off.
  co_await sw::WaitForRealSeconds(0.3f);
  b.SetActive(false);
  showing_.clear();
  lookedAt_ = ~0ull;  // the next one owed, if any
}

}  // namespace game
