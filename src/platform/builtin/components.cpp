/*
 * Connects components to the screen, the sound output, the clock and the tween engine. Camera
 * turns its world size into a pixel scale that both point conversions use. Sound sources pass
 * commands to one shared output and judge from their own start time whether they still play.
 * Animators derive a frame from summed time. Tweens read and write an object through closures tied
 * to its lifetime, and TweenAnimation builds on those helpers: Awake must record the starting
 * value before Play uses it.
 */
#include "platform/builtin/components.h"

#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace sw {

SW_COMPONENT(SpriteRenderer);
SW_COMPONENT(Camera);
SW_COMPONENT(AudioSource);
SW_COMPONENT(SpriteAnimator);
SW_COMPONENT(TweenAnimation);

// Camera

Camera* Camera::main() {
  // The first made of the live cameras. While a scene wakes, its camera may not be live yet for
  // the objects before it: then the first enabled one on an active object, as it will be.
  Camera* first = nullptr;
  for (Camera* c : live.items())
    if (!first || c->object().instanceId() < first->object().instanceId()) first = c;
  if (first) return first;
  for (auto& o : World::Get().objects())
    if (!o->destroyed() && o->activeInHierarchy())
      if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

float Camera::aspect() const {
  return Screen::height() ? float(Screen::width()) / Screen::height() : 1;
}

float Camera::halfHeight() const {
  if (orthographicSize <= 0 || !Screen::NarrowerThanLayout()) return orthographicSize;
  // Cross-multiplied to compare the two proportions, in 64 bits so that the products cannot
  // overflow an int. With a 9:16 layout, a 1080 by 2400 screen gives 21600 / 17280 = 1.25, so a
  // size of 8 becomes 10.
  const auto w = static_cast<long long>(Screen::width()) * Screen::kLayoutH;
  const auto h = static_cast<long long>(Screen::height()) * Screen::kLayoutW;
  return orthographicSize * static_cast<float>(h) / static_cast<float>(w);
}

float Camera::PixelsPerUnit() const {
  // At size 8 on a 1080 by 1920 screen this is 1920 / 16 = 120. The fallback of 1 avoids dividing
  // by a zero size.
  return orthographicSize > 0 ? Screen::height() / (2 * halfHeight()) : 1;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  Vec3 c = object().position();
  float ppu = PixelsPerUnit();
  return {c.x + (s.x - Screen::width() / 2.0f) / ppu, c.y + (s.y - Screen::height() / 2.0f) / ppu,
          s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  Vec3 c = object().position();
  float ppu = PixelsPerUnit();
  return {Screen::width() / 2.0f + (w.x - c.x) * ppu, Screen::height() / 2.0f + (w.y - c.y) * ppu,
          w.z};
}

// Audio

namespace {
AudioOut* g_out = nullptr;
SilentAudio g_silent;
}  // namespace

void AudioSource::SetOutput(AudioOut* out) { g_out = out; }
AudioOut* AudioSource::output() { return g_out ? g_out : &g_silent; }

void AudioListener::SetVolume(float v) {
  volume_ = v;
  AudioSource::output()->SetListenerVolume(v);
}

// The address is unique among living sources. One-shots play under a changed id, so Stop, which
// sends this one, does not name them.
uint64_t AudioSource::sourceId() const { return reinterpret_cast<uintptr_t>(this); }

void AudioSource::Play() {
  if (!clip) return;
  startedAt_ = Time::realtimeAsDouble();
  output()->Play(sourceId(), clip, loop, volume);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c) {
  if (!c) return;
  // One-shots get a voice of their own so they do not cut the source's clip.
  output()->Play(sourceId() ^ 0x5eed, c, false, volume);
}

void AudioSource::Stop() {
  startedAt_ = -1;
  output()->Stop(sourceId());
}

bool AudioSource::isPlaying() const {
  // Worked out from the clock, without asking the output: a 2 second clip started at 10 plays
  // until 12 unless it loops. A negative start means stopped.
  if (!clip || startedAt_ < 0) return false;
  return loop || Time::realtimeAsDouble() - startedAt_ < clip->Length();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  if (startedAt_ >= 0) Stop();
}

// Frame animation

void SpriteAnimator::Update() {
  if (frames.empty() || fps <= 0) return;
  time_ += Time::deltaTime();
  Show();
  if (!sleepsWhileFar) return;
  if (const Camera* cam = Camera::main()) {
    // Three full screen heights, since halfHeight is half of one: 48 units when it is 8. Only the
    // vertical distance counts.
    const float y = object().position().y, reach = 6 * cam->halfHeight();
    if (std::fabs(y - cam->object().position().y) > reach) SleepWhileFar(y, reach);
  }
}

// The frame is a function of the summed steps: asleep, the sum is taken at once.
void SpriteAnimator::OnWake(const MissedSteps& missed) {
  if (frames.empty() || fps <= 0) return;
  time_ = missed.Accumulate(time_);
  Show();
}

void SpriteAnimator::Show() {
  // At 10 frames a second, 0.57 s gives 5; with 4 frames that is frame 1 when looping and the
  // last, 3, when not. Callers check that there are frames, as i % 0 is undefined.
  int i = int(time_ * fps);
  int n = int(frames.size());
  i = loop ? i % n : std::min(i, n - 1);
  SpriteRenderer* r = renderer_.get();
  if (!r || r->objectPtr() != objectPtr()) renderer_ = r = GetComponent<SpriteRenderer>();
  if (r && r->sprite != frames[i]) r->sprite = frames[i];
}

// Alpha of whatever shows the object.

float* AlphaField(Component* c) {
  if (auto* g = dynamic_cast<CanvasGroup*>(c)) return &g->alpha;
  if (auto* s = dynamic_cast<SpriteRenderer*>(c)) return &s->color.a;
  if (auto* i = dynamic_cast<Image*>(c)) return &i->color.a;
  if (auto* t = dynamic_cast<Text*>(c)) return &t->color.a;
  return nullptr;
}

float GetAlpha(Component* c) {
  const float* a = AlphaField(c);
  return a ? *a : 1;
}

void SetAlpha(Component* c, float a) {
  if (float* field = AlphaField(c)) *field = a;
}

Tween Fade(Component* c, float alpha, float duration) {
  if (!c) return {};
  Ref<Component> ref(c);
  // The field lies inside the component, so both closures test ref before they touch it.
  float* field = AlphaField(c);
  return World::Get()
      .tweens()
      .To([ref, field] { return ref ? (field ? *field : 1.0f) : 0.0f; },
          [ref, field](float a) {
            if (ref && field) *field = a;
          },
          alpha, duration)
      .LiveWith(c->LifetimeToken());
}

Tween MoveTo(Object* o, Vec3 world, float duration) {
  // The closures hold a bare pointer; the lifetime token is what ends the tween before they could
  // use a dead object. Unlike Fade, a null object is not accepted.
  return World::Get()
      .tweens()
      .To([o] { return o->position(); }, [o](Vec3 v) { o->SetPosition(v); }, world, duration)
      .LiveWith(o->LifetimeToken());
}

Tween LocalMoveTo(Object* o, Vec3 local, float duration) {
  return World::Get()
      .tweens()
      .To([o]() -> Vec3 { return o->localPosition; }, [o](Vec3 v) { o->localPosition = v; }, local,
          duration)
      .LiveWith(o->LifetimeToken());
}

Tween ScaleTo(Object* o, Vec3 s, float duration) {
  return World::Get()
      .tweens()
      .To([o]() -> Vec3 { return o->localScale; }, [o](Vec3 v) { o->localScale = v; }, s, duration)
      .LiveWith(o->LifetimeToken());
}

Tween RotateTo(Object* o, Vec3 e, float duration) {
  return World::Get()
      .tweens()
      .Rotate([o]() -> Vec3 { return o->localEuler; }, [o](Vec3 v) { o->localEuler = v; }, e,
              duration)
      .LiveWith(o->LifetimeToken());
}

Tween Shake(Object* o, float duration, float strength, int vibrato, float randomness,
            bool fadeOut) {
  return World::Get()
      .tweens()
      .Shake([o]() -> Vec3 { return o->localPosition; }, [o](Vec3 v) { o->localPosition = v; },
             duration, strength, vibrato, randomness, fadeOut,
             [](float a, float b) { return Random::Float(a, b); })
      .LiveWith(o->LifetimeToken());
}

Tween TweenFloat(std::function<float()> get, std::function<void(float)> set, float end,
                 float duration, std::weak_ptr<void> link) {
  auto t = World::Get().tweens().To(std::move(get), std::move(set), end, duration);
  // A default or already expired link leaves the tween untied, and the caller must then keep alive
  // whatever get and set touch.
  if (!link.expired()) t.LiveWith(std::move(link));
  return t;
}

// Configured tweens

void TweenAnimation::Awake() {
  Object& o = object();
  // Taken here and not in Play, so a later replay starts from the same place however far the
  // object has moved.
  switch (kind) {
    case LocalMove:
      initial_ = o.localPosition;
      break;
    case Scale:
      initial_ = o.localScale;
      break;
    case Rotate:
      initial_ = o.localEuler;
      break;
    case AnchorMove:
      if (auto* r = GetComponent<RectTransform>())
        initial_ = {r->anchoredPosition.x, r->anchoredPosition.y, 0};
      break;
    case Fade:
      for (auto& c : o.components())
        if (dynamic_cast<SpriteRenderer*>(c.get()) || dynamic_cast<Image*>(c.get()) ||
            dynamic_cast<Text*>(c.get()) || dynamic_cast<CanvasGroup*>(c.get()))
          initialAlpha_ = GetAlpha(c.get());
      break;
  }
}

void TweenAnimation::Start() {
  if (autoPlay) Play();
}

void TweenAnimation::Play() {
  if (tween_.IsActive() && !tween_.IsComplete()) {
    tween_.Play();
    return;
  }
  Object* o = &object();
  // From (2, 0, 0) with an end value of (0, 1, 0), relative moves to (2, 1, 0); with from also set
  // it starts there and comes back to (2, 0, 0).
  Vec3 start = initial_, end = relative ? initial_ + endValue : endValue;
  if (from) std::swap(start, end);
  Tween t;
  switch (kind) {
    case LocalMove:
      // Set at once, so the object already stands at its start while the delay runs.
      o->localPosition = start;
      t = LocalMoveTo(o, end, duration);
      break;
    case Scale:
      o->localScale = start;
      t = ScaleTo(o, end, duration);
      break;
    case Rotate:
      o->localEuler = start;
      t = RotateTo(o, end, duration);
      break;
    case AnchorMove:
      if (auto* r = GetComponent<RectTransform>()) {
        r->anchoredPosition = {start.x, start.y};
        t = AnchorTo(r, {end.x, end.y}, duration);
      }
      break;
    case Fade: {
      // Only x of the end value counts, and relative is ignored: the alpha is taken as absolute.
      float a0 = from ? endValue.x : initialAlpha_, a1 = from ? initialAlpha_ : endValue.x;
      for (auto& c : o->components())
        if (dynamic_cast<SpriteRenderer*>(c.get()) || dynamic_cast<Image*>(c.get()) ||
            dynamic_cast<Text*>(c.get()) || dynamic_cast<CanvasGroup*>(c.get())) {
          SetAlpha(c.get(), a0);
          t = sw::Fade(c.get(), a1, duration);  // Fade alone names the kind here
        }
      break;
    }
  }
  t.Ease(ease).Delay(delay).RealTime(ignoreTimeScale).KeepAtEnd();
  if (loops != 1) t.Loop(loops, LoopType(loopType));
  tween_ = t;
}

}  // namespace sw
