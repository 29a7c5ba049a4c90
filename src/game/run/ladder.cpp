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

void ClimbedLadder::Begin(sw::Object* first, int count, sw::Vec3 base) {
  current = this;
  first_ = first;
  if (first) firstParts_ = PartsOf(*first);
  count_ = first ? count : 0;
  base_ = base;
  // Heard right after segment 0's own marker, where the next segment's marker would be heard.
  if (count_ > 2) idleId_ = Player::OnIdle.Attach([this] { OnIdle(); });
}

void ClimbedLadder::OnDestroy() {
  if (idleId_) Player::OnIdle.Detach(idleId_);
  idleId_ = 0;
}

sw::Vec3 ClimbedLadder::Place(int i) const {
  return {base_.x, base_.y + float(i) * Ladder::height, base_.z};
}

sw::Vec3 ClimbedLadder::MarkerPlace(int i) const {
  // The arithmetic of the segment's own placing (placed on its own, then joined to the fading
  // group keeping its place) and of its marker's position(), with segment 0's frames.
  sw::Object* first = first_.get();
  if (!first) return {};
  const sw::WorldFrame group = first->ParentFrame();
  sw::WorldFrame seg;
  seg.placed = true;
  seg.scale = first->lossyScale();
  seg.turn = first->worldRotationZ() * sw::kDeg2Rad;
  seg.origin = group.ToWorld(group.ToLocal(Place(i)));
  const sw::Object* marker = firstParts_.marker ? firstParts_.marker->objectPtr() : nullptr;
  return seg.ToWorld(marker ? marker->localPosition : sw::Vec3{});
}

std::string ClimbedLadder::Label(int i) { return std::to_string(17 * i + 16) + "<size=3.2>M"; }

std::vector<std::pair<int, sw::Object*>> ClimbedLadder::Copies() const {
  std::vector<std::pair<int, sw::Object*>> out;
  for (const Copy& c : copies_)
    if (c.index >= 0 && c.root) out.push_back({c.index, c.root.get()});
  return out;
}

void ClimbedLadder::OnIdle() {
  // What each segment's marker says at a dive's start; worth saying only where it is heard.
  if (!sw::Trace::enabled() && !(sw::Debug::sink && sw::Debug::details)) return;
  char buf[96];
  for (int i = 1; i < count_ - 1; ++i) {
    const sw::Vec3 p = MarkerPlace(i);
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f) SHOW", double(p.x), double(p.y),
                  double(p.z));
    sw::Debug::LogDetail(buf);
  }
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

bool ClimbedLadder::Make(int i) {
  Copy* slot = nullptr;
  for (Copy& c : copies_)
    if (c.index < 0 && c.root) {
      slot = &c;
      break;
    }
  if (slot) {
    sw::Object* root = slot->root.get();
    root->localPosition = root->ParentFrame().ToLocal(Place(i));
    root->SetActive(true);
  } else {
    Manager* m = Manager::current.get();
    if (!m || m->fakeLadder.empty()) return false;
    // Made as the segments are, and then left with their looks only: the next placement point
    // stays where it was, and the segment and its marker are switched off before they start
    // (the marker hears nothing); the copy joins the fading group at its start, as they do.
    const sw::Vec3 next = Ladder::currExtensionPos;
    sw::Object* root = sw::Instantiate(m->fakeLadder.name, Place(i));
    Ladder::currExtensionPos = next;
    if (!root) return false;
    Parts parts = PartsOf(*root);
    if (parts.ladder) parts.ladder->SetEnabled(false);
    if (parts.marker) {
      parts.marker->SetEnabled(false);
      parts.marker->fake = true;
    }
    if (sw::Object* group = Group()) root->SetParent(group, true);
    copies_.push_back({root, parts, -1});
    slot = &copies_.back();
  }
  slot->index = i;
  // What the segment would hold: its label's value, and the looks all climbed segments share.
  Parts& p = slot->parts;
  if (p.ladder) p.ladder->fakeValue = 17 * i + 16;
  if (p.marker) p.marker->myValue = 17 * i + 16;
  if (p.value) p.value->text = Label(i);
  Give(LooksOf(firstParts_), p);
  return true;
}

void ClimbedLadder::LateUpdate() {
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
  const float at = base_.y + float(i) * Ladder::height;
  return i > 0 && i < count_ - 1 && at >= y - reach && at <= y + reach;
}

void ClimbedLadder::KeepNear(float y, float screen) {
  if (count_ <= 2 || !first_) return;
  // The range of copies moves only when the camera has gone by a segment; the looks are given
  // again only when segment 0's change. A frame in between costs two comparisons.
  const float reach = kNearScreens * screen;
  const float H = Ladder::height;
  const int lo = std::max(int(std::ceil((y - reach - base_.y) / H)), 1);
  const int hi = std::min(int(std::floor((y + reach - base_.y) / H)), count_ - 2);
  if (lo != lo_ || hi != hi_) {
    for (Copy& c : copies_)
      if (c.index >= 0 && (c.index < lo || c.index > hi)) {
        c.index = -1;
        if (sw::Object* r = c.root.get()) r->SetActive(false);
      }
    for (int i = lo; i <= hi; ++i)
      if (!Made(i) && !Make(i)) break;
    lo_ = lo;
    hi_ = hi;
  }
  const Looks now = LooksOf(firstParts_);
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
