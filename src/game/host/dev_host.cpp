/*
 * Simulates a rewarded video for a game running without its real host. A message that asks for a
 * reward makes the overlay and puts a clock component on its root; that component's per-frame
 * update counts down and posts the reward text back, while the close button ends it without
 * posting. Both endings share the remaining time and the reference to the overlay on show, which
 * admits one overlay at a time.
 */
#include "host/dev_host.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "platform/time/time.h"

namespace game {

SW_COMPONENT(DevHostVideo);

namespace {
// The overlay now on show. Both endings clear it in the call that asks for destruction, so the
// next request is accepted without depending on when the object really goes.
SW_STATIC(sw::Ref<DevHostVideo>, g_showing);

sw::Object* Child(sw::Object* parent, const std::string& name, sw::Vec2 pos, sw::Vec2 size,
                  sw::Vec2 anchorMin = {0.5f, 0.5f}, sw::Vec2 anchorMax = {0.5f, 0.5f}) {
  sw::Object* o = sw::World::Get().CreateObject(name, parent);
  auto* r = o->AddComponent<sw::RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return o;
}

sw::Text* Label(sw::Object* o, const std::string& s, float size, sw::Color c) {
  auto* t = o->AddComponent<sw::Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->font = sw::Resources::DefaultFont();
  return t;
}

// Rounds up, so the display reaches 0 only when the time is spent: 1.2 gives "2", 0.05 gives "1",
// and a negative remainder gives "0".
std::string Seconds(float remaining) {
  return std::to_string(int(std::ceil(remaining > 0 ? remaining : 0)));
}
}  // namespace

void DevHost::Call(const std::string& method, const std::string& text) {
  sw::Debug::Log("host " + method + ": " + text);
  // The log line above comes first so that ignored messages are recorded too. A bare "Reward" (6
  // characters) names no kind and starts nothing; "RewardX" passes.
  if (text.rfind("Reward", 0) != 0 || text.size() == 6) return;
  if (!DevHostVideo::Show(text))
    sw::Debug::LogWarning("development host: a video is already showing; " + text + " ignored");
}

bool DevHostVideo::Showing() { return bool(g_showing); }

sw::Object* DevHostVideo::Show(const std::string& reward) {
  if (g_showing) return nullptr;
  sw::World& w = sw::World::Get();
  sw::Object* root = w.CreateObject("DevHostVideo");
  w.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<sw::Canvas>();
  canvas->sortingOrder = 5000;  // over the game and its tips

  // A black screen, as a video player shows, that hides the game and keeps taps away from it.
  sw::Object* shade = Child(root, "Shade", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  auto* dim = shade->AddComponent<sw::Image>();
  dim->color = {0, 0, 0, 1};
  dim->raycastTarget = true;

  // The picture of a video about to play, with the seconds it has left.
  sw::Object* frame = Child(root, "Frame", {0, 120}, {900, 506});
  frame->AddComponent<sw::Image>()->color = {0.10f, 0.12f, 0.16f, 1};
  sw::Object* play = Child(frame, "Play", {0, 0}, {220, 220});
  auto* playImage = play->AddComponent<sw::Image>();
  playImage->sprite = sw::Resources::LoadSprite("UI/icon-play");
  playImage->preserveAspect = true;
  Label(Child(root, "Title", {0, 520}, {1000, 120}),
        sw::Localization::Get("VIDEO").value_or("Video"), 72, {1, 1, 1, 1});
  sw::Object* clock = Child(root, "Countdown", {0, -260}, {600, 160});
  sw::Text* count = Label(clock, Seconds(DevHost::kVideoSeconds), 120, {1, 0.824f, 0.247f, 1});

  sw::Object* close = Child(root, "Close", {-80, -80}, {130, 130}, {1, 1}, {1, 1});
  auto* closeImage = close->AddComponent<sw::Image>();
  closeImage->sprite = sw::Resources::LoadSprite("UI/icon-close");
  // Without its sprite the button becomes a plain red square, so it can still be seen on the black
  // shade.
  if (!closeImage->sprite) closeImage->color = {0.9f, 0.3f, 0.3f, 1};
  auto* closeButton = close->AddComponent<sw::Button>();

  auto* video = root->AddComponent<DevHostVideo>();
  video->reward = reward;
  video->remaining = DevHost::kVideoSeconds;
  video->countdown.Reset(count);
  // The listener holds a reference and tests it, not a raw pointer, because a click may arrive
  // once the component is gone.
  sw::Ref<DevHostVideo> self(video);
  closeButton->onClick.AddListener([self] {
    if (self) self->Close();
  });
  g_showing.Reset(video);
  sw::Debug::Log("development host: showing a video for " + reward);
  return root;
}

void DevHostVideo::Update() {
  // Time at or below zero marks an overlay that has already ended. Close leaves it at zero as
  // well, so the reward is posted at most once and never after an early close.
  if (remaining <= 0) return;
  // Real time: the game is often paused (time scale 0) while a video is asked for.
  remaining -= sw::Time::unscaledDeltaTime();
  if (countdown) countdown->text = Seconds(remaining);
  if (remaining > 0) return;
  sw::Debug::Log("development host: video watched, granting " + reward);
  // Posted while g_showing is still set: a Show called from within this post returns null and does
  // not stack a second overlay.
  sw::Host::Post("", "GetAndroidMsg", reward);
  g_showing.Reset();
  sw::World::Get().Destroy(&object());
}

void DevHostVideo::Close() {
  if (remaining <= 0) return;
  remaining = 0;
  sw::Debug::Log("development host: video closed early, no reward for " + reward);
  g_showing.Reset();
  sw::World::Get().Destroy(&object());
}

}  // namespace game
