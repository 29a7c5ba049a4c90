// The engine's own components: sprites, the camera, sound, frame animation and configured tweens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/live_set.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"
#include "platform/tween/tween.h"

namespace sw {

class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color;
  bool flipX = false, flipY = false;
  int layer = 0;  // sorting layer: lower draws first
  int order = 0;  // order within the layer
  template <class S>
  static void Describe(S& s) {
    s.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("layer", &SpriteRenderer::layer)
        .field("order", &SpriteRenderer::order);
  }
  void OnEnable() override { live.Add(this); }
  void OnDisable() override { live.Remove(this); }
  static inline LiveSet<SpriteRenderer> live;  // the draw list's sprites
  size_t liveSlot = LiveSet<SpriteRenderer>::kNone;
};

// An orthographic camera looking along +z; the first enabled one is the main camera.
class Camera : public Component {
 public:
  // Half the visible height in world units on a 9:16 screen or a wider one. A narrower screen (a
  // tall phone) keeps the width that gives at 9:16 and sees more height: `halfHeight()`.
  float orthographicSize = 8;
  Color backgroundColor{0.45f, 0.75f, 0.95f, 1};
  template <class S>
  static void Describe(S& s) {
    s.field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor);
  }
  static Camera* main();
  void OnEnable() override { live.Add(this); }
  void OnDisable() override { live.Remove(this); }
  static inline LiveSet<Camera> live;
  size_t liveSlot = LiveSet<Camera>::kNone;
  float aspect() const;
  // Half the height the camera shows, in world units: what everything that reaches "a screen"
  // away from the camera measures by.
  float halfHeight() const;
  // Screen pixels (origin bottom-left) to world and back.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  float PixelsPerUnit() const;
};

class AudioListener {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v);

 private:
  SW_STATIC(float, volume_, 1);
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;  // starts its clip whenever it is enabled
  float volume = 1;
  template <class S>
  static void Describe(S& s) {
    s.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
  }
  void Play();
  void Stop();
  void PlayOneShot(std::shared_ptr<AudioClip> c);
  bool isPlaying() const;
  void OnEnable() override;
  void OnDisable() override;
  uint64_t sourceId() const;

  static void SetOutput(AudioOut* out);  // the backend's mixer; silent when null
  static AudioOut* output();

 private:
  double startedAt_ = -1;
};

// Frame-by-frame sprite animation driving the object's SpriteRenderer while enabled.
class SpriteAnimator : public Component {
 public:
  std::vector<std::shared_ptr<Sprite>> frames;
  float fps = 10;
  bool loop = true;
  template <class S>
  static void Describe(S& s) {
    s.field("frames", &SpriteAnimator::frames)
        .field("fps", &SpriteAnimator::fps)
        .field("loop", &SpriteAnimator::loop);
  }
  // Set by a component that knows its object keeps its height (a bird): more than three screens
  // from the camera nobody sees the frames change, and the animator sleeps there.
  bool sleepsWhileFar = false;
  void OnEnable() override { time_ = 0; }
  void Update() override;
  void OnWake(const MissedSteps& missed) override;
  // The summed steps that choose the frame: what keeps a far bird without its object keeps this
  // and gives it back when the bird is made again.
  float clock() const { return time_; }
  void SetClock(float t) {
    time_ = t;
    if (!frames.empty() && fps > 0) Show();
  }

 private:
  void Show();
  float time_ = 0;
  Ref<SpriteRenderer> renderer_;  // found once: every bird of the tower animates each frame
};

// A tween set up in the scene data and played by name (the effects' pop, the title's bob).
class TweenAnimation : public Component {
 public:
  enum Kind { LocalMove = 0, Scale = 1, Rotate = 2, Fade = 3, AnchorMove = 4 };
  int kind = Scale;
  Vec3 endValue{1, 1, 1};
  float duration = 0.3f;
  float delay = 0;
  int ease = 6;
  int loops = 1;
  int loopType = 0;  // LoopType: 0 restart, 1 ping-pong, 2 incremental
  bool relative = false;
  bool from = false;  // tween from endValue back to the value at creation
  bool autoPlay = false;
  bool ignoreTimeScale = false;
  template <class S>
  static void Describe(S& s) {
    s.field("kind", &TweenAnimation::kind)
        .field("endValue", &TweenAnimation::endValue)
        .field("duration", &TweenAnimation::duration)
        .field("delay", &TweenAnimation::delay)
        .field("ease", &TweenAnimation::ease)
        .field("loops", &TweenAnimation::loops)
        .field("loopType", &TweenAnimation::loopType)
        .field("relative", &TweenAnimation::relative)
        .field("from", &TweenAnimation::from)
        .field("autoPlay", &TweenAnimation::autoPlay)
        .field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
        .op("Play", &TweenAnimation::Play);
  }
  void Awake() override;
  void Start() override;
  // Starts the tween, resumes it when paused, replays it when it has finished.
  void Play();

 private:
  Vec3 initial_;
  float initialAlpha_ = 1;
  Tween tween_;
};

// Tweens of an object's place, size, turn and shake, and of a component's alpha. All die with
// their object (TweenFloat: with `link`, when given).
Tween MoveTo(Object* o, Vec3 world, float duration);
Tween LocalMoveTo(Object* o, Vec3 local, float duration);
Tween ScaleTo(Object* o, Vec3 scale, float duration);
Tween RotateTo(Object* o, Vec3 euler, float duration);
Tween Shake(Object* o, float duration, float strength, int vibrato, float randomness, bool fadeOut);
Tween TweenFloat(std::function<float()> get, std::function<void(float)> set, float end,
                 float duration, std::weak_ptr<void> link);
// Alpha of a sprite renderer, an image, a text label or a canvas group.
Tween Fade(Component* c, float alpha, float duration);
float GetAlpha(Component* c);
void SetAlpha(Component* c, float a);
// The alpha GetAlpha and SetAlpha read and write on that component (null: none; GetAlpha then
// reads 1), found once for a fade that writes it every frame. Valid while the component lives.
float* AlphaField(Component* c);

}  // namespace sw
