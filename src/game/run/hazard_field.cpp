#include "run/hazard_field.h"

#include <algorithm>
#include <cmath>

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"
#include "run/manager.h"
#include "run/pickups.h"

namespace game {

SW_COMPONENT(HazardField);
SW_COMPONENT(HazardFieldTwins);

namespace {

// The heights that look for hazards (the camera's and the bodies', as the sleepers' watchers)
// and a screen's height. False without a camera.
bool Watchers(std::vector<sw::Watcher>& out, float& screen) {
  if (!sw::World::Get().Watchers(out)) return false;
  screen = 2 * sw::Camera::main()->halfHeight();
  return true;
}

}  // namespace

bool HazardField::FarAtStart(float y) {
  std::vector<sw::Watcher> w;
  float screen = 0;
  if (!lazy || !Watchers(w, screen)) return false;
  for (const sw::Watcher& at : w)
    if (!(at.y - y > kNearScreens * screen)) return false;  // near, above, or not a number
  return true;
}

int HazardField::Template(const std::string& name, bool bird) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  // A bird's orders start as its template's: learnt from one copy, which goes at once (it never
  // starts, so it draws nothing).
  Enemy::Kept k;
  if (sw::Object* o = bird ? sw::Instantiate(name, {0, 0, 0}) : nullptr) {
    if (Enemy* e = o->GetComponent<Enemy>()) k = e->Keep();
    sw::World::Get().Destroy(o);
  }
  names_.push_back(name);
  defaults_.push_back(k);
  return int(names_.size()) - 1;
}

HazardField::Rec& HazardField::Add(const std::string& name, bool bird, sw::Vec3 at) {
  Rec r;
  r.tmpl = Template(name, bird);
  r.bird = bird;
  if (bird) r.k = defaults_[size_t(r.tmpl)];
  r.k.at = at;
  // Its places: where its object would have been made, now.
  r.shapes = sw::World::Get().physics().ReserveOrder();
  r.order = nextOrder_++;
  recs_.push_back(r);
  return recs_.back();
}

Enemy::Kept* HazardField::AddBird(const std::string& name, sw::Vec3 at) {
  Rec& r = Add(name, true, at);
  column_ = recs_.size();
  return &r.k;
}

void HazardField::Close(float y) { firstWhole_ = std::min(firstWhole_, y); }

void HazardField::Start() {
  // Every record is accounted up to a frame from the one before this on: the world's log keeps
  // those frames (it grows by a run only where the time scale changes).
  heldAfter_ = sw::Time::frameCount() - 1;
  sw::World::Get().steps().Hold(heldAfter_);
  // In the first kept bird's place among the starts: each kept bird's start, in order.
  const float step = sw::Time::deltaTime();
  twinsFrom_ = recs_.size();
  for (size_t i = 0; i < column_; ++i) BeginBird(i, step);
  twinsTo_ = recs_.size();
  if (!helper_) Ready();
}

void HazardField::OnDestroy() {
  if (heldAfter_ >= 0) sw::World::Get().steps().Release(heldAfter_);
  heldAfter_ = -1;
}

void HazardField::StartTwins() {
  const float step = sw::Time::deltaTime();
  inTwins_ = true;  // a twin's twin (none flies so) would have no start left to draw in
  for (size_t i = twinsFrom_; i < twinsTo_; ++i)
    if (recs_[i].bird) BeginBird(i, step);
  inTwins_ = false;
  if (sw::Component* h = helper_.get()) sw::World::Get().Destroy(h);
  helper_ = nullptr;
  Ready();
}

void HazardFieldTwins::Start() {
  if (HazardField* f = field.get()) f->StartTwins();
}

void HazardField::BeginBird(size_t i, float step) {
  Enemy::Kept k = recs_[i].k;  // the records grow meanwhile
  Enemy::Begin(
      k, step, [this](const Enemy::Kept& of) { Twin(of); },
      [this](bool power, sw::Vec3 at) { Pickup(power, at); });
  const int64_t frame = sw::Time::frameCount();
  k.flight.accountedUpTo = frame - 1;  // this frame's end-of-frame move is still to come
  Rec& r = recs_[i];
  r.k = k;
  r.wings.accountedUpTo = frame - 1;  // its wings beat from this frame's update on
}

void HazardField::Twin(const Enemy::Kept& of) {
  // As the bird's own start places its twin.
  Manager* m = Manager::current.get();
  if (!m) return;
  const int i = Manager::NextEnemyIndex;
  if (i < 0 || i >= int(m->enemies.size()) || m->enemies[size_t(i)].empty()) return;
  const std::string& name = m->enemies[size_t(i)].name;
  const sw::Vec3 at{-of.flight.pointA.x, of.at.y, of.at.z};
  // The kept twins are drawn before every bird made whole; in truth after the column's, so a twin
  // within a screen of the lowest whole one is made whole, and so is every twin after it.
  const sw::Camera* cam = sw::Camera::main();
  const float screen = cam ? 2 * cam->halfHeight() : 0;
  if (twinsKept_ && (inTwins_ || !(of.at.y < firstWhole_ - screen))) twinsKept_ = false;
  if (!twinsKept_) {
    sw::Object* copy = sw::Instantiate(name, at);
    if (!copy) return;
    if (auto* twin = copy->GetComponent<Enemy>()) {
      twin->flight.isMirror = true;
      twin->flight.dir = -of.flight.dir;
    }
    return;
  }
  Rec& r = Add(name, true, at);
  r.k.flight.isMirror = true;
  r.k.flight.dir = -of.flight.dir;
  if (!helper_) {
    // Where this twin's start would come among the next frame's starts.
    auto* h = object().AddComponent<HazardFieldTwins>();
    h->field = this;
    helper_ = h;
  }
}

void HazardField::Pickup(bool power, sw::Vec3 at) {
  // As the schedule places them: a copy of the template at the diamonds' depth.
  Manager* m = Manager::current.get();
  if (!m) return;
  const sw::Prefab& p = power ? m->powerup : m->diamond;
  if (p.empty()) return;
  Add(p.name, false, {at.x, at.y, m->diamond.position().z});
}

void HazardField::Ready() {
  byY_.resize(recs_.size());
  for (size_t i = 0; i < recs_.size(); ++i) byY_[i] = i;
  std::stable_sort(byY_.begin(), byY_.end(),
                   [this](size_t a, size_t b) { return recs_[a].k.at.y < recs_[b].k.at.y; });
  ready_ = true;
  waiting_ = true;
}

bool HazardField::NearAny(float y, float reach) const {
  for (const sw::Watcher& w : watchers_)
    if (!(std::fabs(y - w.y) > reach)) return true;
  return false;
}

void HazardField::LateUpdate() {
  if (!ready_) return;
  float screen = 0;
  const bool watched = Watchers(watchers_, screen);
  // Nothing to look at while no watcher has moved far since the last look.
  bool look = waiting_ || watchers_.size() != seen_.size() || screen != seenScreen_;
  for (size_t i = 0; !look && i < watchers_.size(); ++i)
    look = !(std::fabs(watchers_[i].y - seen_[i].y) <= kSlackScreens * screen);
  if (!look) return;
  seen_ = watchers_;
  seenScreen_ = screen;
  waiting_ = false;
  if (!watched) {
    // Without a camera nothing is far.
    for (size_t i = 0; i < recs_.size(); ++i)
      if (!recs_[i].isMade) Make(i);
    return;
  }
  const float near = kNearScreens * screen, far = kFarScreens * screen;
  for (size_t j = 0; j < made_.size();) {
    const size_t i = made_[j];
    const bool stays = NearAny(recs_[i].k.at.y, far);
    if (stays || !Free(i)) {
      if (!stays) waiting_ = true;  // once it is at rest
      ++j;
      continue;
    }
    made_[j] = made_.back();
    made_.pop_back();
  }
  auto at = [this](size_t j) { return recs_[byY_[j]].k.at.y; };
  for (const sw::Watcher& watcher : watchers_) {
    const float w = watcher.y;
    size_t lo = 0, hi = byY_.size();
    {
      size_t a = 0, b = byY_.size();
      while (a < b) {
        const size_t mid = (a + b) / 2;
        if (at(mid) < w - near)
          a = mid + 1;
        else
          b = mid;
      }
      lo = a;
    }
    for (size_t j = lo; j < hi && at(j) <= w + near; ++j)
      if (!recs_[byY_[j]].isMade) Make(byY_[j]);
  }
}

// Made at the late update of frame T: a bird as it would be after frame T's update, its flight
// flown up to frame T - 1 (its routine's move of frame T comes at the end of this frame, or it
// falls asleep there, as the bird it stands for would); a pickup as it was left.
void HazardField::Make(size_t i) {
  Rec& r = recs_[i];
  const size_t t = size_t(r.tmpl);
  if (spare_.size() < names_.size()) spare_.resize(names_.size());
  if (freshScale_.size() < names_.size()) freshScale_.resize(names_.size(), {NAN, NAN, NAN});
  sw::Object* o = nullptr;
  while (!o && !spare_[t].empty()) {
    o = spare_[t].back().get();  // one put away, as a fresh copy would be but for its place
    spare_[t].pop_back();
  }
  if (o) {
    o->SetPosition(r.k.at);
    o->localScale = freshScale_[t];
    o->SetActive(true);
  } else {
    o = sw::Instantiate(names_[t], r.k.at);
    if (!o) {
      r.isMade = true;  // nothing to make: looked at no more
      return;
    }
    freshScale_[t] = o->localScale;
  }
  sw::World::Get().physics().PlaceShapes(*o, r.shapes);
  if (auto* sprite = o->GetComponentInChildren<sw::SpriteRenderer>(true)) sprite->order = r.order;
  if (r.scaled) o->localScale = r.scale;
  for (auto* c : o->GetComponents<sw::Collider>()) c->SetEnabled(r.shapesOn);
  const int64_t now = sw::Time::frameCount();
  const sw::StepLog& log = sw::World::Get().steps();
  if (r.bird) {
    if (auto* wings = o->GetComponentInChildren<sw::SpriteAnimator>(true)) {
      r.wings.clock = sw::MissedSteps(log, r.wings.accountedUpTo, now).Accumulate(r.wings.clock);
      r.wings.accountedUpTo = now;
      wings->SetClock(r.wings.clock);
    }
    if (Enemy* e = o->GetComponent<Enemy>())
      e->Resume(r.k, sw::MissedSteps(log, r.k.flight.accountedUpTo, now - 1));
  }
  r.obj = o;
  r.isMade = true;
  made_.push_back(i);
}

// Back to its record: a bird at once, a pickup once its sound and its effect are over.
bool HazardField::Free(size_t i) {
  Rec& r = recs_[i];
  sw::Object* o = r.obj.get();
  if (!o) {
    r.isMade = false;
    return true;
  }
  // At a late update a bird's flight is whole up to a frame (its last move, or the frame before
  // it fell asleep): awake or asleep, what it is now is its record.
  Enemy* e = r.bird ? o->GetComponent<Enemy>() : nullptr;
  if (!r.bird) {
    if (auto* a = o->GetComponent<sw::AudioSource>(); a && a->isPlaying()) return false;
    if (auto* p = o->GetComponent<PowerUp>(); p && p->Busy()) return false;
  }
  if (e) r.k = e->Keep();
  r.scale = o->localScale;
  r.scaled = true;
  r.shapesOn = true;
  for (auto* c : o->GetComponents<sw::Collider>()) r.shapesOn = r.shapesOn && c->enabled();
  // Put away: its wings told the steps they slept through, then read.
  o->SetActive(false);
  if (auto* wings = o->GetComponentInChildren<sw::SpriteAnimator>(true)) {
    r.wings.clock = wings->clock();
    r.wings.accountedUpTo = sw::Time::frameCount();
  }
  std::vector<sw::Ref<sw::Object>>& kept = spare_[size_t(r.tmpl)];
  if (kept.size() < kSpare)
    kept.push_back(o);
  else
    sw::World::Get().Destroy(o);
  r.obj = nullptr;
  r.isMade = false;
  return true;
}

}  // namespace game
