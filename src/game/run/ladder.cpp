#include "run/ladder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/log.h"
#include "platform/base/trace.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "platform/render/ui.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "player/height_readouts.h"
#include "player/player.h"
#include "presentation/ease_animation.h"
#include "presentation/fading_group.h"
#include "run/helper.h"
#include "run/manager.h"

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
    KeepNear(cam->object().position().y, 2 * cam->orthographicSize);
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
  const float f = sw::Random::Float(0.3f, 1);
  object().localScale = object().localScale * f;
  dir = sw::Random::Value() <= 0.5f ? 1 : -1;
  speed = sw::Random::Float(0.02f, speed);
  sw::Vec3 p = object().position();
  target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
}

// A tall tower has well over a hundred of these drifting every frame: the parent's placement is
// taken once for the read, the move and the read back (the same arithmetic as position() and
// SetPosition(), so the same places).
void Cloud::Update() {
  const float dt = sw::Time::deltaTime();
  if (const sw::Camera* cam = sw::Camera::main()) {
    const float camY = cam->object().position().y;
    const float far = 6 * cam->orthographicSize;
    if (asleep_) {
      if (std::fabs(asleepY_ - camY) > far) {
        missed_ += dt;
        SleepWhileFar(asleepY_, far);
        return;
      }
      asleep_ = false;
      CatchUp(missed_);
      missed_ = 0;
    } else {
      const float y = object().position().y;
      if (std::fabs(y - camY) > far) {
        asleep_ = true;
        asleepY_ = y;
        missed_ = dt;
        SleepWhileFar(asleepY_, far);
        return;
      }
    }
  }
  sw::Object& o = object();
  const sw::WorldFrame parent = o.ParentFrame();
  const sw::Vec3 from = parent.ToWorld(o.localPosition);
  o.localPosition = parent.ToLocal(sw::MoveTowards(from, target, speed * sw::Time::deltaTime()));
  const sw::Vec3 p = parent.ToWorld(o.localPosition);
  if (OutOfScreen(p.x)) {
    dir = -dir;
    target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
  }
}

// The frames slept through count as they would have one by one (the same sum, bit for bit); the
// way is gone in the next Update, which also looks again whether the camera is near.
void Cloud::OnWake(const sw::MissedSteps& missed) { missed_ = missed.Accumulate(missed_); }

void Cloud::CatchUp(float seconds) {
  sw::Object& o = object();
  const sw::WorldFrame parent = o.ParentFrame();
  sw::Vec3 p = parent.ToWorld(o.localPosition);
  const float edge = Helper::_screenLimit.x + 2;
  if (!(edge > 0) || !(speed > 0) || !(seconds > 0)) return;
  // Back and forth between the two edges: one round is four edge-to-centre widths.
  float way = std::fmod(speed * seconds, 4 * edge);
  for (int turn = 0; turn < 4 && way > 0; ++turn) {
    const float room = std::max(0.0f, dir > 0 ? edge - p.x : p.x + edge);
    if (way <= room) {
      p.x += float(dir) * way;
      break;
    }
    p.x += float(dir) * room;
    way -= room;
    dir = -dir;
  }
  target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
  o.localPosition = parent.ToLocal(p);
}

bool Cloud::OutOfScreen(float x) const {
  const float edge = Helper::_screenLimit.x + 2;
  return dir == -1 ? x < -edge : x > edge;
}

bool Cloud::WentOutOfScreen() const { return OutOfScreen(object().position().x); }

}  // namespace game
