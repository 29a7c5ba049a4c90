// Small parts of the world: a ladder segment (the shared segment height and where the next one
// goes), the climbed ladder of a saved tower, the tie between the ladder top's return and another
// animation, and the drifting sky decorations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/base/tracker.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/prefab.h"
#include "platform/scene/schema.h"
#include "platform/time/step_log.h"

namespace sw {
class SpriteRenderer;
class Text;
}  // namespace sw

namespace game {

class Distance;
class EaseAnimation;

class Ladder : public sw::Component {
 public:
  sw::Ref<Distance> fakeDistance;
  int fakeValue = 0;
  SW_STATIC(float, height, 5.3f);
  SW_STATIC(sw::Vec3, currExtensionPos);

  template <class S>
  static void Describe(S& s) {
    s.field("fakeDistance", &Ladder::fakeDistance).field("fakeValue", &Ladder::fakeValue);
  }
  void OnEnable() override;
  void Start() override;
};

// The ladder already climbed when a run starts, and the segments the run adds: segment i at
// base + i segment heights (climbed) or where the run placed it (added), labelled with its height.
// However tall the tower, only a few of them are objects. The lowest and the highest climbed
// segments are whole segments of their own (the highest is the one whose label still shows the
// height of the run's start until the first dive). Those between live through the same events
// from the same frame on as the lowest does, so they are copies, made from their index while
// they are within a few screens of the camera and recycled when they leave, each given the
// lowest one's looks (its alphas, its board shown or not) whenever they change; the lines their
// markers would say at a dive's start are said here, where theirs would be. A segment the run
// adds stays whole until it has been shown, dimmed and looks exactly as the lowest does; then it
// becomes a copy too.
class ClimbedLadder : public sw::Component {
 public:
  SW_STATIC(sw::Ref<ClimbedLadder>, current);
  // How far from the camera, in screen heights up and down, the copies exist.
  static constexpr float kNearScreens = 4;
  // How many copies of each kind are kept aside, unused, for the camera's next stretch.
  static constexpr int kSpareCopies = 4;

  template <class S>
  static void Describe(S&) {}
  void Awake() override;
  // The run has `count` climbed segments from `base`; First is told of segment 0 just after it
  // is placed. The run places the highest one itself.
  void Begin(int count, sw::Vec3 base);
  void First(sw::Object* first);
  // A segment the run adds after a dive: BeforeLive just before it is placed, AddLive with it
  // and the place it was placed at.
  void BeforeLive();
  void AddLive(sw::Object* seg, sw::Vec3 at);
  void OnDestroy() override;
  void LateUpdate() override;
  // The copies within kNearScreens screens (`screen` world units tall) of height y, and only
  // those, looking as segment 0 looks now.
  void KeepNear(float y, float screen);
  // Whether segment i is one of the copies and near height y; a copy made for it if it is.
  bool Near(int i, float y, float screen) const;
  bool MakeIfNear(int i, float y, float screen);

  int count() const { return count_; }             // climbed segments
  int added() const { return int(live_.size()); }  // segments the run added
  int handedOver() const { return handed_; }       // of those, copies now
  // The copies' markers, which hear nothing themselves: with the game over's listeners, as many
  // as there would be if every segment were whole.
  static size_t QuietMarkers();
  sw::Vec3 Place(int i) const;        // where segment i was placed, as the run placed it
  sw::Vec3 MarkerPlace(int i) const;  // its marker's place in the world
  std::string Label(int i) const;     // its height label
  bool IsCopy(int i) const;
  // The copies there are now, with their indices (tests).
  std::vector<std::pair<int, sw::Object*>> Copies() const;

 private:
  // The parts of a segment whose looks change in a run, and those looks.
  struct Parts {
    sw::SpriteRenderer* rail = nullptr;
    sw::Object* board = nullptr;
    sw::SpriteRenderer* boardSprite = nullptr;
    sw::Text* boardText = nullptr;
    sw::Text* value = nullptr;
    Distance* marker = nullptr;
    Ladder* ladder = nullptr;
  };
  struct Looks {
    sw::Color rail, boardSprite, boardText, boardShadow, value, valueShadow;
    bool board = false, shown = false, faded = false;
    bool operator==(const Looks&) const = default;
  };
  struct Copy {
    sw::Ref<sw::Object> root;
    Parts parts;
    int index = -1;     // -1: free
    bool live = false;  // made from the run's new segment
  };
  // A segment the run added: where, and once it is a copy, what its marker said and showed.
  struct Live {
    sw::Vec3 at, marker;
    std::string label;
    sw::Ref<sw::Object> whole;  // until it is handed over
    int value = 0;
  };
  static Parts PartsOf(sw::Object& root);
  static Looks LooksOf(const Parts& p);
  static void Give(const Looks& looks, Parts& p);
  static void Quiet(Parts& p);
  void OnIdle();
  void OnLiveIdle();
  void HandOver();
  static sw::Object* Group();  // the fading group's object, once it is awake
  bool Make(int i);            // a copy for segment i, recycled or new
  sw::Object* Made(int i) const;
  sw::Ref<sw::Object> repr_;  // the segment the copies look like: segment 0, or the first added
  Parts reprParts_;
  Looks given_;  // the looks the copies were last given
  int count_ = 0;
  sw::Vec3 base_;
  std::vector<Live> live_;
  int liveFrom_ = 0;  // the first added segment that may become a copy
  int handed_ = 0;    // added segments from liveFrom_ on that are copies now
  std::vector<Copy> copies_;
  int lo_ = 0, hi_ = -1;  // the copies' range of segments now
  sw::Tracker::Id idleId_ = 0, liveIdleId_ = 0;
};

class CallLadderTop : public sw::Component {
 public:
  sw::Ref<EaseAnimation> caller;

  template <class S>
  static void Describe(S& s) {
    s.field("caller", &CallLadderTop::caller).op("BringLadderTop", &CallLadderTop::BringLadderTop);
  }
  void Awake() override;
  void BringLadderTop();
};

class Cloud : public sw::Component {
 public:
  // A cloud drifts across the screen and back for ever: from the x it set off from (its start,
  // or the edge it last turned at) along `dir`, for the game time summed frame by frame since.
  // Its place is a function of that, so a cloud that slept through frames and is told their
  // steps comes out where one that drifted every frame is, the turns at the edges included.
  struct Way {
    float from = 0, time = 0;
    int dir = 1;
  };
  // Everything a cloud is but its place and size: its speed and way, the edge it drifts to, and
  // the frame it is accounted up to (drifted, or slept through).
  struct Drift {
    sw::Vec3 target;
    float speed = 0;
    Way way;
    bool asleep = false;  // far from the camera: only its way is kept
    float asleepY = 0;    // the height it fell asleep at
    int64_t accountedUpTo = 0;
  };
  Drift drift;

  template <class S>
  static void Describe(S& s) {
    s.field("target", &Cloud::drift, &Drift::target)
        .field("speed", &Cloud::drift, &Drift::speed)
        .field("dir", &Cloud::drift, &Drift::way, &Way::dir);
  }
  void Start() override;
  void Update() override;
  void OnWake(const sw::MissedSteps& missed) override;

  // A cloud of the sky field while it is no object: its drift, its place and its size.
  struct Kept {
    Drift drift;
    sw::Vec3 local, scale;
  };
  Kept Keep() const;
  // Given its drift (its looks and speed already drawn: its start draws nothing).
  void Resume(const Kept& k);
  // One frame's drift, as Update does it with the camera at camY (no camera: `watched` false).
  void Step(float dt, bool watched, float camY, float far);
  bool asleep() const { return drift.asleep; }
  // `way` after frames of `dt`: one frame, or `n` frames of one step (the same bits as n single
  // frames, turning where they would turn), at `speed` between the edges at -edge and edge.
  static void Drift1(Way& way, float speed, float dt, float edge);
  static void DriftRun(Way& way, float speed, float dt, int64_t n, float edge);
  static void DriftMissed(Way& way, float speed, const sw::MissedSteps& missed, float edge);
  static float Edge();  // where the clouds turn: a little beyond the screen's side

 private:
  void Place();  // the object where its way puts it, and its target the edge it drifts to
  // Far from the camera (more than three screens up or down) a cloud is not moved: it sleeps
  // (out of the frame's updates) and only its way is kept, to be shown once the camera is near.
  bool setOff_ = false;  // its way begins where its first frame finds it
  bool drawn_ = false;   // its looks and speed are given, not drawn in its start
  bool started_ = false;
};

// The clouds and gulls the start places up the whole climbed tower. Each one's place, looks and
// drift are drawn where and in the order they always were (its place in the start's loop, the
// rest at the first frame's starts), but kept as a record; it is an object only while within
// kNearScreens screens of the camera, made from its record as it would be now (asleep far away a
// cloud only counts the time it misses, and so does its record, bit for bit), and its record
// again once it is asleep beyond kFarScreens. Their alphas follow the fading group's as its
// sprites' do; their draw order within their layer is their order of placing.
class CloudField : public sw::Component {
 public:
  SW_STATIC(bool, lazy, true);  // off: every cloud of the start is an object, as it was
  static constexpr float kNearScreens = 5;
  static constexpr float kFarScreens = 6;
  static constexpr int kSpare = 8;  // free objects kept of each kind

  template <class S>
  static void Describe(S&) {}
  // In the start's loop, in its order: a cloud of template `p` at `at`.
  void Add(const sw::Prefab& p, sw::Vec3 at);
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  size_t records() const { return recs_.size(); }
  size_t objects() const { return objs_.size(); }  // cloud objects, in use or spare
  size_t made() const;                             // of those, in use

 private:
  struct Kind {
    std::string name;
    sw::Vec3 scale;
    float speed = 0, alpha = 0;
    bool known = false;
  };
  struct Rec {
    Cloud::Kept k;
    int kind = 0;
    int obj = -1;       // its object now, if any
    bool fresh = true;  // never an object yet: as its start left it
  };
  struct Obj {
    sw::Ref<sw::Object> root;
    Cloud* cloud = nullptr;
    sw::SpriteRenderer* sprite = nullptr;
    int kind = 0;
    int rec = -1;  // -1: free
  };
  bool Learn(int kind, int rec);
  void Make(int r);
  void Free(int o);
  std::vector<Kind> kinds_;
  std::vector<Rec> recs_;
  std::vector<int> byY_;  // the records by height
  std::vector<Obj> objs_;
  std::vector<float> alphas_;  // one per kind, pulled by the fading group
  int64_t startFrame_ = -1;    // the frame of the clouds' starts
  int64_t heldAfter_ = -1;     // the world's log keeps the frames after this one for the records
  float camY_ = 0, far_ = 0, screen_ = 0, dt_ = 0;
  bool watched_ = false, stepped_ = false;
  float lastY_ = 0, lastScreen_ = 0;
  float sameFrom_ = 0, sameTo_ = 0;  // camera heights with the same near range (exclusive)
  bool lastWatched_ = false, waiting_ = true;
  size_t lo_ = 0, hi_ = 0;  // the near range's records, by height
};

}  // namespace game
