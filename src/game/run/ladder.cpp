#include "run/ladder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/ease_animation.h"
#include "run/fading_group.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(Ladder);
SW_COMPONENT(CallLadderTop);
SW_COMPONENT(Cloud);
SW_COMPONENT(ClimbedLadder);

void Ladder::OnEnable() { currExtensionPos = object().position() + sw::Vec3{0, height, 0}; }

void Ladder::Start() {
  // Runs before the label's own start (the label sits below the segment), so the label shows
  // the height given here and not the current one.
  if (Distance* label = fakeDistance.get()) {
    label->fake = true;
    label->myValue = fakeValue;
    label->Show();
    label->Fade();
  }
}

// The climbed ladder.

namespace {

void SayShow(sw::Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f) SHOW", double(p.x), double(p.y), double(p.z));
  sw::Debug::LogDetail(buf);
}

// The marker lines are worth saying only where they are heard.
bool Heard() { return sw::Trace::enabled() || (sw::Debug::sink && sw::Debug::details); }

}  // namespace

void ClimbedLadder::Awake() { current = this; }

void ClimbedLadder::Begin(int count, sw::Vec3 base) {
  count_ = std::max(count, 0);
  base_ = base;
}

void ClimbedLadder::First(sw::Object* first) {
  if (!first) {
    count_ = 0;
    return;
  }
  repr_ = first;
  reprParts_ = PartsOf(*first);
  // Heard right after segment 0's own marker, where the next segment's marker would be heard.
  if (count_ > 2) idleId_ = Player::OnIdle.Attach([this] { OnIdle(); });
}

void ClimbedLadder::BeforeLive() {
  // A run that starts on the ground has no climbed segment: its first new one is the one the
  // others come to look like, and stays whole.
  if (!repr_ && live_.empty()) liveFrom_ = 1;
  if (int(live_.size()) == liveFrom_ && !liveIdleId_)
    liveIdleId_ = Player::OnIdle.Attach([this] { OnLiveIdle(); });
}

void ClimbedLadder::AddLive(sw::Object* seg, sw::Vec3 at) {
  live_.push_back({at, {}, {}, seg});
  if (!repr_ && seg && live_.size() == 1) {
    repr_ = seg;
    reprParts_ = PartsOf(*seg);
  }
}

void ClimbedLadder::OnDestroy() {
  if (idleId_) Player::OnIdle.Detach(idleId_);
  if (liveIdleId_) Player::OnIdle.Detach(liveIdleId_);
  idleId_ = liveIdleId_ = 0;
}

sw::Vec3 ClimbedLadder::Place(int i) const {
  if (i >= count_ && i - count_ < int(live_.size())) return live_[size_t(i - count_)].at;
  return {base_.x, base_.y + float(i) * Ladder::height, base_.z};
}

sw::Vec3 ClimbedLadder::MarkerPlace(int i) const {
  if (i >= count_ && i - count_ < int(live_.size())) {
    const Live& l = live_[size_t(i - count_)];
    const sw::Object* whole = l.whole.get();
    const sw::Object* marker = whole ? whole->Find("Marker") : nullptr;
    return marker ? marker->position() : l.marker;
  }
  // The arithmetic of the segment's own placing (placed on its own, then joined to the fading
  // group keeping its place) and of its marker's position(), with segment 0's frames.
  sw::Object* first = repr_.get();
  if (!first) return {};
  const sw::WorldFrame group = first->ParentFrame();
  sw::WorldFrame seg;
  seg.placed = true;
  seg.scale = first->lossyScale();
  seg.turn = first->worldRotationZ() * sw::kDeg2Rad;
  seg.origin = group.ToWorld(group.ToLocal(Place(i)));
  const sw::Object* marker = reprParts_.marker ? reprParts_.marker->objectPtr() : nullptr;
  return seg.ToWorld(marker ? marker->localPosition : sw::Vec3{});
}

std::string ClimbedLadder::Label(int i) const {
  if (i >= count_ && i - count_ < int(live_.size())) return live_[size_t(i - count_)].label;
  return std::to_string(17 * i + 16) + "<size=3.2>M";
}

bool ClimbedLadder::IsCopy(int i) const {
  return (i >= 1 && i <= count_ - 2) ||
         (i >= count_ + liveFrom_ && i < count_ + liveFrom_ + handed_);
}

size_t ClimbedLadder::QuietMarkers() {
  const ClimbedLadder* c = current.get();
  return c ? size_t(std::max(c->count_ - 2, 0) + c->handed_) : 0;
}

std::vector<std::pair<int, sw::Object*>> ClimbedLadder::Copies() const {
  std::vector<std::pair<int, sw::Object*>> out;
  for (const Copy& c : copies_)
    if (c.index >= 0 && c.root) out.push_back({c.index, c.root.get()});
  return out;
}

void ClimbedLadder::OnIdle() {
  if (!Heard()) return;
  for (int i = 1; i < count_ - 1; ++i) SayShow(MarkerPlace(i));
}

void ClimbedLadder::OnLiveIdle() {
  if (!Heard()) return;
  for (int k = liveFrom_; k < liveFrom_ + handed_; ++k) SayShow(live_[size_t(k)].marker);
}

ClimbedLadder::Parts ClimbedLadder::PartsOf(sw::Object& root) {
  Parts p;
  p.rail = root.GetComponent<sw::SpriteRenderer>();
  p.ladder = root.GetComponent<Ladder>();
  if (sw::Object* marker = root.Find("Marker")) p.marker = marker->GetComponent<Distance>();
  p.board = root.Find("Marker/Board");
  if (p.board) {
    p.boardSprite = p.board->GetComponent<sw::SpriteRenderer>();
    p.boardText = p.board->GetComponent<sw::Text>();
  }
  if (sw::Object* v = root.Find("Marker/Board/Value")) p.value = v->GetComponent<sw::Text>();
  return p;
}

ClimbedLadder::Looks ClimbedLadder::LooksOf(const Parts& p) {
  Looks l;
  if (p.rail) l.rail = p.rail->color;
  if (p.board) l.board = p.board->activeSelf();
  if (p.boardSprite) l.boardSprite = p.boardSprite->color;
  if (p.boardText) {
    l.boardText = p.boardText->color;
    l.boardShadow = p.boardText->shadowColor;
  }
  if (p.value) {
    l.value = p.value->color;
    l.valueShadow = p.value->shadowColor;
  }
  if (p.marker) {
    l.shown = p.marker->shown;
    l.faded = p.marker->faded;
  }
  return l;
}

void ClimbedLadder::Give(const Looks& l, Parts& p) {
  if (p.rail) p.rail->color = l.rail;
  if (p.board && p.board->activeSelf() != l.board) p.board->SetActive(l.board);
  if (p.boardSprite) p.boardSprite->color = l.boardSprite;
  if (p.boardText) {
    p.boardText->color = l.boardText;
    p.boardText->shadowColor = l.boardShadow;
  }
  if (p.value) {
    p.value->color = l.value;
    p.value->shadowColor = l.valueShadow;
  }
  if (p.marker) {
    p.marker->shown = l.shown;
    p.marker->faded = l.faded;
  }
}

// A segment whose behaviour is done here: it keeps its looks and values, hears nothing.
void ClimbedLadder::Quiet(Parts& p) {
  if (p.ladder) p.ladder->SetEnabled(false);
  if (p.marker) p.marker->SetEnabled(false);
}

bool ClimbedLadder::Make(int i) {
  const bool live = i >= count_;
  Copy* slot = nullptr;
  for (Copy& c : copies_)
    if (c.index < 0 && c.live == live && c.root) {
      slot = &c;
      break;
    }
  if (slot) {
    sw::Object* root = slot->root.get();
    root->localPosition = root->ParentFrame().ToLocal(Place(i));
    root->SetActive(true);
  } else {
    Manager* m = Manager::current.get();
    const sw::Prefab* from = m ? (live ? &m->ladderExtension : &m->fakeLadder) : nullptr;
    if (!from || from->empty()) return false;
    // Made as the segments are, and then left with their looks only: the next placement point
    // stays where it was, and the segment and its marker are switched off before they start
    // (the marker hears nothing); a climbed copy joins the fading group at its start, as the
    // climbed segments do, a new one at once, as the run's new segments do.
    const sw::Vec3 next = Ladder::currExtensionPos;
    sw::Object* root = sw::Instantiate(from->name, Place(i));
    Ladder::currExtensionPos = next;
    if (!root) return false;
    Parts parts = PartsOf(*root);
    Quiet(parts);
    if (parts.marker) parts.marker->fake = !live;
    if (sw::Object* group = Group()) root->SetParent(group, true);
    copies_.push_back({root, parts, -1, live});
    slot = &copies_.back();
  }
  slot->index = i;
  // What the segment would hold: its label's value, and the looks all climbed segments share.
  Parts& p = slot->parts;
  const int value = live ? live_[size_t(i - count_)].value : 17 * i + 16;
  if (p.ladder && !live) p.ladder->fakeValue = value;
  if (p.marker) p.marker->myValue = value;
  if (p.value) p.value->text = Label(i);
  Give(LooksOf(reprParts_), p);
  return true;
}

void ClimbedLadder::HandOver() {
  // The oldest of the run's new segments that is still whole, once it has been shown and dimmed
  // and looks exactly as the representative does: from then on the two hear the same events
  // (a dive's start changes neither, the game over fades both alike), so it can be a copy.
  const int k = liveFrom_ + handed_;
  if (!repr_ || k >= int(live_.size()) - 1) return;
  sw::Object* seg = live_[size_t(k)].whole.get();
  if (!seg) return;
  Parts p = PartsOf(*seg);
  if (!p.marker || !p.marker->shown || !p.marker->faded || !p.value) return;
  if (!(LooksOf(p) == LooksOf(reprParts_))) return;
  Live& l = live_[size_t(k)];
  l.marker = p.marker->object().position();
  l.label = p.value->text;
  l.value = p.marker->myValue;
  l.whole = {};
  Quiet(p);
  copies_.push_back({seg, p, count_ + k, true});
  ++handed_;
  lo_ = 0;  // the range is looked at again
  hi_ = -1;
}

void ClimbedLadder::LateUpdate() {
  HandOver();
  // After the camera's own moves of the frame (its follow, a return's jump): the segments it
  // shows are there when the frame is drawn.
  if (const sw::Camera* cam = sw::Camera::main())
    KeepNear(cam->object().position().y, 2 * cam->halfHeight());
}

bool ClimbedLadder::MakeIfNear(int i, float y, float screen) {
  return Near(i, y, screen) && Made(i) == nullptr && Make(i);
}

sw::Object* ClimbedLadder::Made(int i) const {
  for (const Copy& c : copies_)
    if (c.index == i) return c.root.get();
  return nullptr;
}

bool ClimbedLadder::Near(int i, float y, float screen) const {
  const float reach = kNearScreens * screen;
  const float at = Place(i).y;
  return IsCopy(i) && at >= y - reach && at <= y + reach;
}

void ClimbedLadder::KeepNear(float y, float screen) {
  if (!repr_ || (count_ <= 2 && handed_ == 0)) return;
  // The range of copies moves only when the camera has gone by a segment; the looks are given
  // again only when the representative's change. A frame in between costs two comparisons.
  const float reach = kNearScreens * screen;
  const float H = Ladder::height;
  const int top = count_ + int(live_.size()) - 1;
  const int lo = std::max(int(std::ceil((y - reach - base_.y) / H)), 1);
  const int hi = std::min(int(std::floor((y + reach - base_.y) / H)), top);
  if (lo != lo_ || hi != hi_) {
    for (Copy& c : copies_)
      if (c.index >= 0 && (c.index < lo || c.index > hi)) {
        c.index = -1;
        if (sw::Object* r = c.root.get()) r->SetActive(false);
      }
    for (int i = lo; i <= hi; ++i)
      if (IsCopy(i) && !Made(i) && !Make(i)) break;
    lo_ = lo;
    hi_ = hi;
    // A few free copies of each kind are kept for the camera's next stretch; the rest go (after
    // a jump back to the top, and the run's handed-over segments once the camera leaves them).
    int spare[2] = {0, 0};
    for (Copy& c : copies_)
      if (c.index < 0 && c.root && ++spare[c.live] > kSpareCopies) {
        sw::World::Get().Destroy(c.root.get());
        c.root = {};
      }
    copies_.erase(
        std::remove_if(copies_.begin(), copies_.end(), [](const Copy& c) { return !c.root; }),
        copies_.end());
  }
  const Looks now = LooksOf(reprParts_);
  if (now == given_) return;
  given_ = now;
  for (Copy& c : copies_)
    if (c.index >= 0 && c.root) Give(now, c.parts);
}

sw::Object* ClimbedLadder::Group() {
  FadingGroup* g = FadingGroup::current.get();
  return g && g->isActiveAndEnabled() ? &g->object() : nullptr;
}

void CallLadderTop::Awake() {
  if (EaseAnimation* c = caller.get()) c->OnPlay.AddListener([this] { BringLadderTop(); });
}

void CallLadderTop::BringLadderTop() {
  if (sw::Object* top = Manager::ladderTop.get())
    if (auto* ease = top->GetComponent<EaseAnimation>()) ease->Execute(false);
}

void Cloud::Start() {
  started_ = true;
  if (drawn_) return;
  const float f = sw::Random::Float(0.3f, 1);
  object().localScale = object().localScale * f;
  const int dir = sw::Random::Value() <= 0.5f ? 1 : -1;
  drift.speed = sw::Random::Float(0.02f, drift.speed);
  sw::Vec3 p = object().position();
  drift.target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
  drift.way = {0, 0, dir};  // it sets off from where its first frame finds it
}

void Cloud::Update() {
  const sw::Camera* cam = sw::Camera::main();
  Step(sw::Time::deltaTime(), cam != nullptr, cam ? cam->object().position().y : 0,
       cam ? 6 * cam->halfHeight() : 0);
}

float Cloud::Edge() { return Helper::_screenLimit.x + 2; }

namespace {

// Turns at the edge the way has reached, as often as it has (a step longer than the screen is
// wide turns more than once).
void Turn(Cloud::Way& w, float speed, float edge) {
  for (int i = 0; i < 4; ++i) {
    const float room = w.dir > 0 ? edge - w.from : w.from + edge;
    if (!(speed * w.time >= room)) return;
    w.time -= room > 0 ? room / speed : 0;
    w.from = float(w.dir) * edge;
    w.dir = -w.dir;
  }
}

}  // namespace

void Cloud::Drift1(Way& w, float speed, float dt, float edge) {
  w.time += dt;
  if (speed > 0 && edge > 0) Turn(w, speed, edge);
}

void Cloud::DriftRun(Way& w, float speed, float dt, int64_t n, float edge) {
  if (!(speed > 0 && edge > 0)) {  // nothing to turn at
    w.time = sw::AddRepeated(w.time, dt, n);
    return;
  }
  if (!(dt >= 0)) {
    for (; n > 0; --n) Drift1(w, speed, dt, edge);
    return;
  }
  while (n > 0) {
    // The frame of the run at which the way reaches its edge: the sums of the step are the
    // frame-by-frame sums (sw::AddRepeated), and reaching only comes later as they grow.
    const float room = w.dir > 0 ? edge - w.from : w.from + edge;
    auto reaches = [&](int64_t k) { return speed * sw::AddRepeated(w.time, dt, k) >= room; };
    if (!reaches(n)) {
      w.time = sw::AddRepeated(w.time, dt, n);
      return;
    }
    int64_t lo = 0, hi = n;  // lo does not reach (or is none), hi does
    const double guess = dt > 0 ? std::ceil((double(room) / speed - w.time) / dt) : 1;
    const int64_t g = guess < 1 ? 1 : guess > double(n) ? n : int64_t(guess);
    int64_t stride = 1;
    if (reaches(g)) {
      hi = g;
      while (hi - stride > lo && reaches(hi - stride)) {
        hi -= stride;
        stride *= 2;
      }
      if (hi - stride > lo) lo = hi - stride;
    } else {
      lo = g;
      while (lo + stride < hi && !reaches(lo + stride)) {
        lo += stride;
        stride *= 2;
      }
      if (lo + stride < hi) hi = lo + stride;
    }
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (reaches(mid) ? hi : lo) = mid;
    }
    w.time = sw::AddRepeated(w.time, dt, hi);
    Turn(w, speed, edge);
    n -= hi;
  }
}

void Cloud::DriftMissed(Way& w, float speed, const sw::MissedSteps& missed, float edge) {
  missed.ForEachRun([&](float dt, int64_t n) { DriftRun(w, speed, dt, n, edge); });
}

// A tall tower has well over a hundred of these drifting every frame: the parent's placement is
// taken once for the read and the write (the same arithmetic as position() and SetPosition(),
// so the same places).
void Cloud::Place() {
  sw::Object& o = object();
  const sw::WorldFrame parent = o.ParentFrame();
  sw::Vec3 p = parent.ToWorld(o.localPosition);
  p.x = drift.way.from + float(drift.way.dir) * (drift.speed * drift.way.time);
  o.localPosition = parent.ToLocal(p);
  drift.target = {float(drift.way.dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
}

void Cloud::Step(float dt, bool watched, float camY, float far) {
  if (!setOff_) {
    drift.way.from = object().position().x;
    setOff_ = true;
  }
  Drift1(drift.way, drift.speed, dt, Edge());
  drift.accountedUpTo = sw::Time::frameCount();
  if (watched) {
    if (drift.asleep) {
      if (std::fabs(drift.asleepY - camY) > far) {
        if (started_) SleepWhileFar(drift.asleepY, far);
        return;
      }
      drift.asleep = false;
    } else {
      const float y = object().position().y;
      if (std::fabs(y - camY) > far) {
        drift.asleep = true;
        drift.asleepY = y;
        if (started_) SleepWhileFar(drift.asleepY, far);
        return;
      }
    }
  }
  Place();
}

Cloud::Kept Cloud::Keep() const { return {drift, object().localPosition, object().localScale}; }

void Cloud::Resume(const Kept& k) {
  drawn_ = true;
  setOff_ = true;
  drift = k.drift;
  object().localPosition = k.local;
  object().localScale = k.scale;
}

// The frames slept through, drifted as they would have been one by one (the same sums, the same
// turns); shown in the next Update, which also looks again whether the camera is near.
void Cloud::OnWake(const sw::MissedSteps& missed) {
  DriftMissed(drift.way, drift.speed, missed, Edge());
  drift.accountedUpTo += missed.frames();
}

}  // namespace game

namespace game {

SW_COMPONENT(CloudField);

void CloudField::Add(const sw::Prefab& p, sw::Vec3 at) {
  int kind = 0;
  while (kind < int(kinds_.size()) && kinds_[size_t(kind)].name != p.name) ++kind;
  if (kind == int(kinds_.size())) kinds_.push_back({p.name, {}, 0, 0, false});
  Rec r;
  r.k.local = at;
  r.kind = kind;
  recs_.push_back(r);
}

// Where the clouds' own starts drew, the same draws in the same order; the template's scale and
// speed come from the first object of each kind (made for the first cloud of that kind).
void CloudField::Start() {
  startFrame_ = sw::Time::frameCount();
  // Every record drifts from this frame on: the world's log keeps the frames since (it grows
  // by a run only where the time scale changes).
  heldAfter_ = startFrame_ - 1;
  sw::World::Get().steps().Hold(heldAfter_);
  alphas_.assign(kinds_.size(), 0);
  for (size_t i = 0; i < recs_.size(); ++i) {
    Rec& r = recs_[i];
    Kind& k = kinds_[size_t(r.kind)];
    if (!k.known && !Learn(r.kind, int(i))) continue;
    const float f = sw::Random::Float(0.3f, 1);
    r.k.scale = k.scale * f;
    r.k.drift.way.dir = sw::Random::Value() <= 0.5f ? 1 : -1;
    r.k.drift.speed = sw::Random::Float(0.02f, k.speed);
    r.k.drift.target = {float(r.k.drift.way.dir) * (Helper::_screenLimit.x + 3), r.k.local.y,
                        r.k.local.z};
  }
  for (size_t i = 0; i < kinds_.size(); ++i) alphas_[i] = kinds_[i].alpha;
  if (FadingGroup* g = FadingGroup::current.get()) g->unbuilt = &alphas_;
  byY_.resize(recs_.size());
  for (size_t i = 0; i < recs_.size(); ++i) byY_[i] = int(i);
  std::stable_sort(byY_.begin(), byY_.end(), [this](int a, int b) {
    return recs_[size_t(a)].k.local.y < recs_[size_t(b)].k.local.y;
  });
}

bool CloudField::Learn(int kind, int rec) {
  Kind& k = kinds_[size_t(kind)];
  sw::Object* o = sw::Instantiate(k.name, recs_[size_t(rec)].k.local);
  Cloud* c = o ? o->GetComponent<Cloud>() : nullptr;
  auto* s = o ? o->GetComponent<sw::SpriteRenderer>() : nullptr;
  if (!c || !s) {
    if (o) sw::World::Get().Destroy(o);
    return false;
  }
  c->Resume(c->Keep());  // its start draws nothing
  k.scale = o->localScale;
  k.speed = c->drift.speed;
  k.alpha = s->color.a;
  k.known = true;
  o->SetActive(false);
  objs_.push_back({o, c, s, kind, -1});
  return true;
}

void CloudField::OnDestroy() {
  if (FadingGroup* g = FadingGroup::current.get())
    if (g->unbuilt == &alphas_) g->unbuilt = nullptr;
  if (heldAfter_ >= 0) sw::World::Get().steps().Release(heldAfter_);
  heldAfter_ = -1;
}

void CloudField::Update() {
  const sw::Camera* cam = sw::Camera::main();
  const float dt = sw::Time::deltaTime();
  dt_ = dt;
  watched_ = cam != nullptr;
  camY_ = cam ? cam->object().position().y : 0;
  const float halfHeight = cam ? cam->halfHeight() : 0;
  far_ = 6 * halfHeight;
  screen_ = 2 * halfHeight;
  stepped_ = true;
}

size_t CloudField::made() const {
  size_t n = 0;
  for (const Obj& o : objs_) n += o.rec >= 0;
  return n;
}

void CloudField::LateUpdate() {
  if (!stepped_) return;  // no update step yet this run
  // The records near the camera (everything without a camera), by height. A frame whose camera
  // has not moved, with nothing waiting to go, costs two comparisons.
  const sw::Camera* cam = sw::Camera::main();
  const float y = cam ? cam->object().position().y : camY_;
  if (screen_ != lastScreen_ || watched_ != lastWatched_) waiting_ = true;  // looked at anew
  if (!waiting_ && y == lastY_) return;
  lastY_ = y;
  lastWatched_ = watched_;
  lastScreen_ = screen_;
  const float near = kNearScreens * screen_, far = kFarScreens * screen_;
  auto below = [this](float h) {
    return size_t(
        std::lower_bound(byY_.begin(), byY_.end(), h,
                         [this](int r, float v) { return recs_[size_t(r)].k.local.y < v; }) -
        byY_.begin());
  };
  // Between the records next to the range's two ends the range is the same: a moving camera
  // looks it up again only when it comes near one of them.
  if (!waiting_ && watched_ && y > sameFrom_ && y < sameTo_) return;
  const size_t lo = watched_ ? below(y - near) : 0;
  const size_t hi = watched_ ? below(y + near) : byY_.size();
  if (watched_) {
    auto recY = [this](size_t i) { return recs_[size_t(byY_[i])].k.local.y; };
    const float margin = 0.01f;
    sameFrom_ = -INFINITY;
    sameTo_ = INFINITY;
    if (lo > 0) sameFrom_ = std::max(sameFrom_, recY(lo - 1) + near + margin);
    if (lo < byY_.size()) sameTo_ = std::min(sameTo_, recY(lo) + near - margin);
    if (hi > 0) sameFrom_ = std::max(sameFrom_, recY(hi - 1) - near + margin);
    if (hi < byY_.size()) sameTo_ = std::min(sameTo_, recY(hi) - near - margin);
  } else {
    sameFrom_ = sameTo_ = 0;
  }
  if (lo == lo_ && hi == hi_ && !waiting_) return;
  // Beyond the far range: back to its record once it is asleep (it falls asleep in its next
  // update after a jump of the camera).
  waiting_ = false;
  bool gone = false;
  for (size_t o = 0; o < objs_.size(); ++o) {
    const Obj& ob = objs_[o];
    if (ob.rec < 0 || !ob.root || !watched_) continue;  // without a camera nothing is far
    const float at = recs_[size_t(ob.rec)].k.local.y;
    if (std::fabs(at - y) <= far || std::fabs(at - camY_) <= far) continue;
    if (ob.cloud->asleep()) {
      Free(int(o));
      gone = true;
    } else {
      waiting_ = true;
    }
  }
  // Those that came into the near range (the rest of it is made already: nothing within it goes).
  auto make = [this](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      Rec& r = recs_[size_t(byY_[i])];
      if (r.obj < 0 && kinds_[size_t(r.kind)].known) Make(byY_[i]);
    }
  };
  if (hi_ <= lo_ || hi <= lo_ || lo >= hi_) {
    make(lo, hi);
  } else {
    make(lo, std::min(lo_, hi));
    make(std::max(hi_, lo), hi);
  }
  lo_ = lo;
  hi_ = hi;
  if (!gone) return;
  // A few free objects of each kind are kept for the camera's next stretch; the rest go, and
  // the records' indices of their objects are mended.
  int spare[2] = {0, 0};
  size_t w = 0;
  for (size_t o = 0; o < objs_.size(); ++o) {
    Obj& ob = objs_[o];
    if (ob.root && ob.rec < 0 && ++spare[ob.kind > 0] > kSpare) {
      sw::World::Get().Destroy(ob.root.get());
      ob.root = {};
    }
    if (!ob.root) continue;
    if (ob.rec >= 0) recs_[size_t(ob.rec)].obj = int(w);
    objs_[w++] = ob;
  }
  objs_.resize(w);
}

void CloudField::Free(int o) {
  Obj& ob = objs_[size_t(o)];
  Rec& r = recs_[size_t(ob.rec)];
  r.k = ob.cloud->Keep();
  r.obj = -1;
  ob.rec = -1;
  if (sw::Object* root = ob.root.get()) root->SetActive(false);
}

// Made as it would be after this frame's update: a fresh one as its start left it and, past the
// frame of the starts, asleep since (it was beyond the near range then); a kept one as it was
// kept; the steps missed since counted on, then this frame's step as its Update would take it.
void CloudField::Make(int ri) {
  Rec& r = recs_[size_t(ri)];
  int o = -1;
  for (size_t i = 0; i < objs_.size() && o < 0; ++i)
    if (objs_[i].rec < 0 && objs_[i].kind == r.kind && objs_[i].root) o = int(i);
  if (o < 0) {
    sw::Object* made = sw::Instantiate(kinds_[size_t(r.kind)].name, r.k.local);
    Cloud* c = made ? made->GetComponent<Cloud>() : nullptr;
    auto* s = made ? made->GetComponent<sw::SpriteRenderer>() : nullptr;
    if (!c || !s) {
      if (made) sw::World::Get().Destroy(made);
      return;
    }
    c->Resume(c->Keep());
    objs_.push_back({made, c, s, r.kind, -1});
    o = int(objs_.size()) - 1;
  }
  Obj& ob = objs_[size_t(o)];
  sw::Object& root = *ob.root.get();
  sw::Object* group = nullptr;
  if (FadingGroup* g = FadingGroup::current.get()) group = &g->object();
  const int64_t now = sw::Time::frameCount();
  Cloud::Kept kept = r.k;
  if (r.fresh) {
    // Placed at the root as the start placed it, then joined to the fading group at its start;
    // it sets off from there in the frame of the starts, and past that frame it has been asleep
    // since (it was beyond the near range then).
    root.SetParent(nullptr, false);
    root.SetPosition(r.k.local);
    root.localScale = r.k.scale;
    if (group) root.SetParent(group, true);
    kept.local = root.localPosition;
    kept.scale = root.localScale;
    kept.drift.way.from = root.position().x;
    kept.drift.way.time = 0;
    kept.drift.accountedUpTo = startFrame_ - 1;
    kept.drift.asleep = now > startFrame_;
    if (kept.drift.asleep) kept.drift.asleepY = root.position().y;
    r.fresh = false;
  } else if (group) {
    root.SetParent(group, false);
  }
  if (kept.drift.accountedUpTo < now - 1) {
    Cloud::DriftMissed(kept.drift.way, kept.drift.speed,
                       sw::MissedSteps(sw::World::Get().steps(), kept.drift.accountedUpTo, now - 1),
                       Cloud::Edge());
    kept.drift.accountedUpTo = now - 1;
  }
  ob.cloud->Resume(kept);
  ob.sprite->color.a = alphas_[size_t(r.kind)];
  ob.sprite->order = ri - int(recs_.size());
  root.SetActive(true);
  r.obj = o;
  ob.rec = ri;
  ob.cloud->Step(dt_, watched_, camY_, far_);
}

}  // namespace game
