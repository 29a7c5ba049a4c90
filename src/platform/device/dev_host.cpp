/*
 * Plays the host's part in development by showing a mock reward video. Call logs each request, and
 * a text that names a reward opens a full-screen DevHostVideo. Its Update counts down and posts
 * the reward back when time runs out, while Close ends it early without one. g_showing holds the
 * current video, so only one can be open, and both endings clear it.
 */
#include "platform/device/dev_host.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "platform/render/ui.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "platform/time/time.h"

namespace sw {

SW_COMPONENT(DevHostVideo);

namespace {
SW_STATIC(Ref<DevHostVideo>, g_showing);

Object* Child(Object* parent, const std::string& name, Vec2 pos, Vec2 size,
              Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}) {
  Object* o = World::Get().CreateObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return o;
}

Text* Label(Object* o, const std::string& s, float size, Color c) {
  auto* t = o->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->font = Resources::DefaultFont();
  return t;
}

// Rounded up, so 2.1 seconds left shows 3 and 0 appears only when the time is up.
std::string Seconds(float remaining) {
  return std::to_string(int(std::ceil(remaining > 0 ? remaining : 0)));
}
}  // namespace

void DevHost::Call(const std::string& method, const std::string& text) {
  Debug::Log("host " + method + ": " + text);
  // The text must begin with "Reward" and have something after it: "RewardCoins" passes, while
  // "Reward" alone, six characters long, is only logged.
  if (text.rfind("Reward", 0) != 0 || text.size() == 6) return;
  if (!DevHostVideo::Show(text))
    Debug::LogWarning("development host: a video is already showing; " + text + " ignored");
}

bool DevHostVideo::Showing() { return bool(g_showing); }

Object* DevHostVideo::Show(const std::string& reward) {
  // Checked before anything is created, so a refused request leaves no objects behind.
  if (g_showing) return nullptr;
  World& w = World::Get();
  Object* root = w.CreateObject("DevHostVideo");
  // A scene change during the video must not remove it, or the countdown would never reach its
  // reward.
  w.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 5000;  // over the game and its tips

  // A black screen, as a video player shows, that hides the game and keeps taps away from it.
  Object* shade = Child(root, "Shade", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  auto* dim = shade->AddComponent<Image>();
  dim->color = {0, 0, 0, 1};
  dim->raycastTarget = true;

  // The picture of a video about to play, with the seconds it has left.
  Object* frame = Child(root, "Frame", {0, 120}, {900, 506});
  frame->AddComponent<Image>()->color = {0.10f, 0.12f, 0.16f, 1};
  Object* play = Child(frame, "Play", {0, 0}, {220, 220});
  auto* playImage = play->AddComponent<Image>();
  playImage->sprite = Resources::LoadSprite("UI/icon-play");
  playImage->preserveAspect = true;
  Label(Child(root, "Title", {0, 520}, {1000, 120}), Localization::Get("VIDEO").value_or("Video"),
        72, {1, 1, 1, 1});
  Object* clock = Child(root, "Countdown", {0, -260}, {600, 160});
  Text* count = Label(clock, Seconds(DevHost::kVideoSeconds), 120, {1, 0.824f, 0.247f, 1});

  Object* close = Child(root, "Close", {-80, -80}, {130, 130}, {1, 1}, {1, 1});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->sprite = Resources::LoadSprite("UI/icon-close");
  // With no icon the button becomes a plain red square, so there is still something visible to
  // tap.
  if (!closeImage->sprite) closeImage->color = {0.9f, 0.3f, 0.3f, 1};
  auto* closeButton = close->AddComponent<Button>();

  auto* video = root->AddComponent<DevHostVideo>();
  video->reward = reward;
  video->remaining = DevHost::kVideoSeconds;
  video->countdown.Reset(count);
  // The listener holds a Ref and tests it, so a tap that comes after the video has gone does
  // nothing.
  Ref<DevHostVideo> self(video);
  closeButton->onClick.AddListener([self] {
    if (self) self->Close();
  });
  g_showing.Reset(video);
  Debug::Log("development host: showing a video for " + reward);
  return root;
}

void DevHostVideo::Update() {
  // Zero or less means the video has already ended, by either route. Without this test a further
  // Update before the object is gone would grant the reward again.
  if (remaining <= 0) return;
  // Real time: the game is often paused (time scale 0) while a video is asked for.
  remaining -= Time::unscaledDeltaTime();
  if (countdown) countdown->text = Seconds(remaining);
  if (remaining > 0) return;
  Debug::Log("development host: video watched, granting " + reward);
  // The text of the request goes back unchanged, so a call with "RewardCoins" is answered with
  // "RewardCoins".
  Host::Post("", "GetAndroidMsg", reward);
  // Cleared here rather than left to the destruction of the object, so another video can be shown
  // straight away.
  g_showing.Reset();
  World::Get().Destroy(&object());
}

void DevHostVideo::Close() {
  if (remaining <= 0) return;
  // Setting this to zero makes any later Update return at its first line, so a video closed early
  // cannot pay out. It also makes a second Close do nothing.
  remaining = 0;
  Debug::Log("development host: video closed early, no reward for " + reward);
  g_showing.Reset();
  World::Get().Destroy(&object());
}

}  // namespace sw
