#include "run/player.h"

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/physics/physics.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/counters.h"
#include "run/daily_dive.h"
#include "run/game_time.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/player_state_machine.h"
#include "run/save_keys.h"

namespace game {

template <class S>
void Player::Describe(S& s) {
  s.field("shadow", &Player::shadow)
      .field("jumpPower", &Player::jumpPower)
      .field("gravity", &Player::gravity)
      .field("maxFallingSpeed", &Player::maxFallingSpeed)
      .field("lateralSpeed", &Player::lateralSpeed)
      .field("splash", &Player::splash)
      .field("dust", &Player::dust)
      .field("explosion", &Player::explosion)
      .field("gravityFactor", &Player::gravityFactor)
      .field("playerBorders", &Player::playerBorders)
      .field("moveDirection", &Player::moveDirection)
      .field("x", &Player::x)
      .field("y", &Player::y)
      .field("z", &Player::z)
      .op("Ready", &Player::Ready)
      .op("LadderTop", &Player::LadderTop)
      .op("Respawn", &Player::Respawn)
      .op("Init", &Player::Init)
      .op("Die", &Player::Die)
      .op("Win", &Player::Win);
}

SW_COMPONENT(Player);

namespace {

// The character's outline, in its own units: the standing figure without the arms' reach, so
// that a bird grazing the picture's empty corners does not count.
const std::vector<sw::Vec2> kOutline = {{-0.32f, -0.72f}, {0.32f, -0.72f}, {0.42f, -0.1f},
                                        {0.3f, 0.7f},     {-0.3f, 0.7f},   {-0.42f, -0.1f}};

}  // namespace

void Player::Raise(sw::Tracker& event, const char* name) {
  sw::Trace::Emit("player", {{"event", name}});
  event.Raise();
}

void Player::Awake() {
  current = this;
  // Every gameplay scene starts as the first one does: closed until its first Ready, whatever
  // the last scene left (a game over or Home mid-dive leaves the gate open).
  GameReady = false;
  if (!GetComponent<sw::Rigidbody>()) object().AddComponent<sw::Rigidbody>();
  auto* shape = object().AddComponent<sw::PolygonCollider>();
  shape->points = kOutline;
}

void Player::Start() {
  playerBorders = Helper::_fieldLimit.x;  // the field the tower is built in
  if (Manager* m = Manager::current.get()) {
    splash = m->splash;
    dust = m->dust;
    explosion = m->explosion;
  }
  Init(true);
}

void Player::Init(bool progress) {
  x = y = z = 0;
  gravityFactor = 1;
  state = State::idle;
  PlayerStateMachine::currState = 0;
  Manager* m = Manager::current.get();
  if (m) m->PlaceLadder(progress);
  if (progress) {
    Distance::Value += 17;
    if (m) {
      m->PlaceAntagonist();
      m->PlaceSkyObjects();
    }
  }
  Raise(OnInit, "OnInit");
  save::AddCount(save::kSumMeter, Distance::Value);
}

void Player::Ready() {
  // With no heart left the run is over (or waits on its continue offer), whatever comes back
  // onto the ladder: no more dives, and the offer's stop stays; nor while a hit (one during the
  // drop-in) has still to take its heart. Otherwise the offer's stop ends here; a pause that came
  // meanwhile (during the drop-in) still holds until its Resume.
  const bool heartLeft = health > 0 && !heartPending_;
  if (heartLeft) GameTime::SetPace(Pace::Normal);
  if (RealTimeDistance* meter = RealTimeDistance::current.get()) meter->Init();
  if (!heartLeft) return;
  GameReady = true;
  diveEnded_ = false;
  Raise(OnIdle, "OnIdle");
}

void Player::LadderTop() { Raise(OnLadderTop, "OnLadderTop"); }

void Player::Respawn() { Init(true); }

bool Player::Flying() const { return state == State::jumping || state == State::falling; }

int Player::GetTouchSide() const {
  return sw::Input::pointerPosition().x <= Helper::_screenWidth / 2 ? -1 : 1;
}

void Player::Update() {
  // Stopped, the diver neither moves nor takes a press: a key held on the pause panel is no jump.
  if (!GameReady || GameTime::Stopped()) return;
  // A touch on the interface (a button) is not play: it neither steers, crouches nor jumps. The
  // diver in the air falls on all the same; no touch holds it there.
  const bool onInterface = sw::Input::IsPointerOverUI();
  const bool pointerDown = !onInterface && sw::Input::GetPointerDown();
  const bool pointerHeld = !onInterface && sw::Input::GetPointer();
  const bool pointerUp = !onInterface && sw::Input::GetPointerUp();
  const float dt = sw::Time::deltaTime();
  // On a keyboard, Space or Up is the finger held on the screen and Left or Right a tap on
  // that half of it.
  const bool keyHeld = sw::Input::GetKey("Space") || sw::Input::GetKey("Up") ||
                       sw::Input::GetKeyDown("Space") || sw::Input::GetKeyDown("Up");
  const bool keyUp = sw::Input::GetKeyUp("Space") || sw::Input::GetKeyUp("Up");
  const int keySide = sw::Input::GetKeyDown("Left") ? -1 : sw::Input::GetKeyDown("Right") ? 1 : 0;
  if (Flying()) {
    if (state == State::jumping && GetComponent<sw::SpriteAnimator>() && y < -0.01f) {
      state = State::falling;
      gravityFactor = 1.8f;
    }
    y -= gravity * gravityFactor * dt;
    if (y < -maxFallingSpeed) y = -maxFallingSpeed;
    if (pointerDown)
      x = lateralSpeed * float(GetTouchSide());
    else if (keySide != 0)
      x = lateralSpeed * float(keySide);
  } else if (pointerDown || pointerHeld || keyHeld) {
    state = State::crouching;
    if (Manager* m = Manager::current.get()) m->RemoveTutorial();
  } else if (pointerUp || keyUp) {
    Raise(OnJump, "OnJump");
    state = State::jumping;
    y = jumpPower;
    if (!DailyDive::active) {  // the daily tower counts one jump a segment, in its plan
      Manager::currBombCount += 1;
      Manager::currBirdCount += 1;
    }
    if (sw::Object* s = shadow.get()) s->SetActive(true);
  }
  moveDirection = {x, y, z};
  sw::Object& o = object();
  o.Translate(moveDirection * dt);
  sw::Vec3 p = o.position();
  if (p.x < -playerBorders || p.x > playerBorders)
    o.SetPosition({sw::Clamp(p.x, -playerBorders, playerBorders), p.y, p.z});
}

}  // namespace game
