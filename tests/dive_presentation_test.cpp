// Ease animations, the fading group and the camera's way back, each on a few objects made in
// code: what moves, from where to where, and on which clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "run/ease_animation.h"
#include "run/fading_group.h"
#include "run/follow_player.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/player.h"
#include "tests/harness.h"

namespace game {
namespace {

using seaward::test::Fresh;
using seaward::test::Step;

sw::Object* Make(const char* name, sw::Vec3 at = {}) {
  sw::Object* o = sw::World::Get().CreateObject(name);
  o->localPosition = at;
  return o;
}

// The editor fills an animation before it is created; so does this.
EaseAnimation* Animate(sw::Object* o, AnimType type, AnimDirection dir, sw::Vec3 vector,
                       float duration, bool relative = false) {
  o->SetActive(false);
  auto* a = o->AddComponent<EaseAnimation>();
  a->animType = type;
  a->direction = dir;
  a->vector = vector;
  a->duration = duration;
  a->relative = relative;
  a->easeType = 1;  // linear, so midpoints are easy to state
  o->SetActive(true);
  return a;
}

void Seconds(float s) { Step(int(s * 60 + 0.5f)); }

TEST(EaseAnimation, FromAndToTakeTheirTargetWhenCreated) {
  Fresh();
  // From an absolute zero scale: it vanishes at once and grows back to its own scale.
  sw::Object* pop = Make("Pop");
  pop->localScale = {2, 2, 1};
  EaseAnimation* grow = Animate(pop, AnimType::Scale, AnimDirection::From, {0, 0, 0}, 0.5f);
  EXPECT_EQ(pop->localScale, (sw::Vec3{0, 0, 0}));
  grow->Execute(true);
  Seconds(1);
  EXPECT_EQ(pop->localScale, (sw::Vec3{2, 2, 1}));
  // Played again without InitiateTween: from that scale to the same one, no motion.
  grow->Execute(true);
  Step(10);
  EXPECT_EQ(pop->localScale, (sw::Vec3{2, 2, 1}));
  // InitiateTween first: it jumps back to nothing.
  grow->InitiateTween();
  EXPECT_EQ(pop->localScale, (sw::Vec3{0, 0, 0}));

  // To, relative: seven above where it stood when created, however often it plays.
  sw::Object* lift = Make("Lift", {1, 2, 0});
  EaseAnimation* up = Animate(lift, AnimType::Position, AnimDirection::To, {0, 7, 0}, 0.2f, true);
  EXPECT_EQ(lift->localPosition, (sw::Vec3{1, 2, 0}));
  for (int play = 0; play < 2; ++play) {
    up->Execute(true);
    Seconds(0.5f);
    EXPECT_EQ(lift->localPosition, (sw::Vec3{1, 9, 0}));
  }
}

TEST(EaseAnimation, FadeFromKeepsTheSpritesColourAndRestoresItsAlpha) {
  Fresh();
  sw::Object* o = Make("Sprite");
  o->SetActive(false);
  auto* r = o->AddComponent<sw::SpriteRenderer>();
  r->color = {1, 0.5f, 0.2f, 1};
  o->SetActive(true);
  EaseAnimation* fade = Animate(o, AnimType::fade, AnimDirection::From, {0, 0, 0}, 0.4f);
  EXPECT_EQ(r->color, (sw::Color{1, 0.5f, 0.2f, 0}));
  fade->Execute(true);
  Seconds(0.2f + 1 / 60.0f);  // one frame of delay, then half of the fade
  EXPECT_NEAR(r->color.a, 0.5f, 0.05f);
  Seconds(0.5f);
  EXPECT_EQ(r->color, (sw::Color{1, 0.5f, 0.2f, 1}));
}

TEST(EaseAnimation, RestartLoopsAddTheChangeAgainAndPingPongComesBack) {
  struct Case {
    LoopingType loop;
    int times;
    float endX;
  };
  for (const Case& c : {Case{LoopingType::Restart, 3, 3}, Case{LoopingType::PingPong, 2, 0},
                        Case{LoopingType::PingPong, 3, 1}}) {
    Fresh();
    sw::Object* o = Make("Mover");
    o->SetActive(false);
    auto* a = o->AddComponent<EaseAnimation>();
    a->animType = AnimType::Position;
    a->vector = {1, 0, 0};
    a->relative = true;
    a->duration = 0.25f;
    a->loopType = c.loop;
    a->loopTimes = c.times;
    o->SetActive(true);
    EXPECT_TRUE(a->autoKill) << "looping tweens are disposed when done";
    a->Execute(true);
    Seconds(2);
    EXPECT_NEAR(o->localPosition.x, c.endX, 1e-4) << int(c.loop) << " x" << c.times;
  }
}

TEST(EaseAnimation, RealTimePlaysRunWhileTheGameIsPausedGameTimePlaysWait) {
  Fresh();
  sw::Object* a = Make("Real", {0, 0, 0});
  sw::Object* b = Make("Game", {0, 0, 0});
  EaseAnimation* real = Animate(a, AnimType::Position, AnimDirection::To, {0, 1, 0}, 0.3f);
  EaseAnimation* game = Animate(b, AnimType::Position, AnimDirection::To, {0, 1, 0}, 0.3f);
  sw::Time::SetTimeScale(0);
  real->Execute(true);
  game->Execute(false);
  Seconds(1);
  EXPECT_EQ(a->localPosition.y, 1);
  EXPECT_EQ(b->localPosition.y, 0);
  sw::Time::SetTimeScale(1);
  Seconds(1);
  EXPECT_EQ(b->localPosition.y, 1);
}

TEST(EaseAnimator, CascadeDelaysAddUpSkippingInactiveEntriesAndCompletionWaitsForGameTime) {
  Fresh();
  std::vector<sw::Object*> objs;
  sw::Object* host = Make("Cascade");
  auto* animator = host->AddComponent<EaseAnimator>();
  const float delays[] = {0.2f, 0.3f, 0.5f, 0.1f};
  std::vector<float> started;
  for (int i = 0; i < 4; ++i) {
    sw::Object* o = Make("Step");
    EaseAnimation* a = Animate(o, AnimType::Position, AnimDirection::To, {1, 0, 0}, 0.4f);
    a->delay = a->effectiveDelay = delays[i];
    a->OnPlay.AddListener([&started] { started.push_back(sw::Time::realtimeSinceStartup()); });
    animator->animations.push_back(a);
    objs.push_back(o);
  }
  objs[2]->SetActive(false);
  int completed = 0;
  animator->onComplete.AddListener([&completed] { ++completed; });
  const float t0 = sw::Time::realtimeSinceStartup();
  animator->Play(-1, true);
  Seconds(1.2f);
  ASSERT_EQ(started.size(), 3u);
  const float expected[] = {0.2f, 0.5f, 0.6f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(started[i] - t0, expected[i], 1.5f / 60) << i;
  EXPECT_EQ(objs[2]->localPosition.x, 0) << "the inactive entry does not play";
  // 0.6 s of delay, 0.4 s of its own, and half a second more, in game time.
  sw::Time::SetTimeScale(0);
  Seconds(2);
  EXPECT_EQ(completed, 0);
  sw::Time::SetTimeScale(1);
  Seconds(0.35f);
  EXPECT_EQ(completed, 1);
}

// A fading group of sprites with the given alphas, and the alpha of each after `seconds`.
struct Group {
  sw::Object* root;
  std::vector<sw::SpriteRenderer*> sprites;
};
Group MakeGroup(std::vector<float> alphas) {
  Group g{Make("World"), {}};
  g.root->AddComponent<FadingGroup>();
  for (float a : alphas) {
    sw::Object* o = sw::World::Get().CreateObject("Sprite", g.root);
    auto* r = o->AddComponent<sw::SpriteRenderer>();
    r->color.a = a;
    g.sprites.push_back(r);
  }
  return g;
}

TEST(FadingGroup, ARisingFadeOnlyRaisesAndAFallingOneOnlyLowers) {
  Fresh();
  Group g = MakeGroup({0, 0, 1});
  FadingGroup::current->Fade(1, 0.6f, true);
  Seconds(0.3f);
  EXPECT_GT(g.sprites[0]->color.a, 0.3f);
  EXPECT_LT(g.sprites[0]->color.a, 1);
  EXPECT_EQ(g.sprites[2]->color.a, 1) << "the opaque one stays opaque";
  Seconds(0.5f);
  // The sprites follow the group a frame behind: the frame the tween ends, the fade is over.
  EXPECT_NEAR(g.sprites[0]->color.a, 1, 0.01);

  Fresh();
  Group f = MakeGroup({1, 0.3f});
  FadingGroup::SetTransparency(1);
  FadingGroup::current->Fade(0, 0.8f, false);
  bool heldWhileAbove = true;
  for (int i = 0; i < 60; ++i) {
    Step();
    if (FadingGroup::transparency() > 0.31f && f.sprites[1]->color.a != 0.3f)
      heldWhileAbove = false;
  }
  EXPECT_TRUE(heldWhileAbove) << "the dim sprite waits until the group passes below it";
  EXPECT_NEAR(f.sprites[0]->color.a, 0, 0.01);
  EXPECT_NEAR(f.sprites[1]->color.a, 0, 0.01);
}

// The camera cuts back to the ladder top under a faded world: the picture after the cut shows
// the world settled, every sprite of it in full at once, and no fade left running.
TEST(FadingGroup, TheCameraInPlaceEndsTheFadeOutWithTheWorldSettled) {
  Fresh();
  Group g = MakeGroup({1, 0.3f});
  FadingGroup::SetTransparency(1);
  FadingGroup::current->Fade(0, FadingGroup::fadingOutDuration, false);
  Seconds(0.15f);
  ASSERT_LT(g.sprites[0]->color.a, 0.8f);
  FollowPlayer::OnCamInPlace.Raise();
  auto* group = g.root->GetComponent<FadingGroup>();
  EXPECT_FALSE(group->isFadingIn || group->isFadingOut);
  EXPECT_EQ(FadingGroup::transparency(), 1);
  for (auto* s : g.sprites) EXPECT_EQ(s->color.a, 1);
  Seconds(0.5f);
  for (auto* s : g.sprites) EXPECT_EQ(s->color.a, 1) << "the fade-out is over";
}

// Under a stopped game (the continue panel sets the time scale to 0) a fade still ends, and a
// sprite that joins the group halfway through fades with it.
TEST(FadingGroup, AFadeEndsUnderAStoppedGameAndTakesSpritesThatJoinOnTheWay) {
  Fresh();
  Group g = MakeGroup({0});
  sw::Time::SetTimeScale(0);
  FadingGroup::current->Fade(1, 0.6f, true);
  Seconds(0.3f);
  sw::Object* late = sw::World::Get().CreateObject("Late", g.root);
  auto* r = late->AddComponent<sw::SpriteRenderer>();
  r->color.a = 0;
  Seconds(0.5f);
  auto* group = g.root->GetComponent<FadingGroup>();
  EXPECT_FALSE(group->isFadingIn || group->isFadingOut) << "the fade is over";
  EXPECT_NEAR(g.sprites[0]->color.a, 1, 0.01);
  EXPECT_NEAR(r->color.a, 1, 0.01);
  sw::Time::SetTimeScale(1);
}

// A cloud far from the camera stands still and, once the camera comes near, is where it would
// have drifted to, turning at the screen's edges on the way.
TEST(Cloud, AFarCloudIsWhereItWouldHaveDriftedOnceTheCameraComesNear) {
  Fresh();
  Helper::_screenLimit = {4.5f, 8};
  sw::Object* eye = Make("Camera");
  eye->AddComponent<sw::Camera>();
  auto cloudAt = [](float y) {
    auto* c = Make("Cloud", {0, y, 0})->AddComponent<Cloud>();
    c->drift.speed = 2;
    return c;
  };
  Cloud* near = cloudAt(0);
  Cloud* far = cloudAt(300);
  Step();  // their starts draw a scale, a heading and a speed: the same for both from here
  for (Cloud* c : {near, far}) {
    c->drift.speed = 2;
    c->drift.way.dir = 1;
    c->drift.target = {4.5f + 3, c->object().position().y, 0};
  }
  Seconds(9);  // 18 units: out to the right edge (6.5), turned, and back most of the way left
  const float nearX = near->object().position().x;
  EXPECT_EQ(far->object().position().x, 0) << "far away it does not move";
  eye->localPosition = {eye->localPosition.x, 300, eye->localPosition.z};
  Step();
  const float step = 2.0f / 60;
  EXPECT_EQ(far->drift.way.dir, near->drift.way.dir);
  EXPECT_EQ(near->drift.way.dir, -1);
  EXPECT_NEAR(far->object().position().x, nearX - step, 3 * step);
}

// The camera's way back after a dive: a glide up to ten units, a cut behind a fade beyond.
class CameraReturn : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    farTraject_ = inPlace_count_ = 0;
    Player::startingHeight = 20;
    cam_ = Make("Camera");
    cam_->AddComponent<sw::Camera>();
    follow_ = cam_->AddComponent<FollowPlayer>();
    follow_->offset = 4;
    Step();  // start: the camera publishes itself
    far_ = FollowPlayer::OnFarTraject.Attach([this] { ++farTraject_; });
    inPlace_ = FollowPlayer::OnCamInPlace.Attach([this] { ++inPlace_count_; });
  }
  // Runs a return from `fromY` and records the camera's heights frame by frame.
  std::vector<float> Return(float fromY, bool death = false) {
    cam_->localPosition = {cam_->localPosition.x, fromY, cam_->localPosition.z};
    follow_->StartRoutine(follow_->UpdateCameraLocation(death));
    std::vector<float> ys;
    for (int i = 0; i < 90; ++i) {
      Step();
      ys.push_back(cam_->localPosition.y);
    }
    return ys;
  }
  sw::Object* cam_ = nullptr;
  FollowPlayer* follow_ = nullptr;
  int farTraject_ = 0, inPlace_count_ = 0;
  sw::Tracker::Id far_ = 0, inPlace_ = 0;
};

TEST_F(CameraReturn, StartsAtTheLadderTopAndNeverGoesBelowTheSea) {
  EXPECT_EQ(follow_->FollowHeight(20), 16);
  EXPECT_EQ(follow_->FollowHeight(3), 0) << "near the sea the camera stops at y 0";
  EXPECT_EQ(follow_->FollowHeight(-8), 0);
}

TEST_F(CameraReturn, ExactlyTenUnitsGlidesAndAnyMoreCuts) {
  struct Case {
    float from;
    bool cut;
  };
  for (const Case& c : {Case{6, false}, Case{5.99f, true}, Case{26, false}, Case{16, false}}) {
    SetUp();
    std::vector<float> ys = Return(c.from);
    const float target = 16;
    EXPECT_EQ(ys.back(), target) << c.from;
    EXPECT_EQ(farTraject_, c.cut ? 1 : 0) << c.from;
    EXPECT_EQ(inPlace_count_, 1) << c.from;
    // Nothing moves for half a second; a glide then takes about 0.2 s, a cut waits the fade.
    EXPECT_EQ(ys[28], c.from) << c.from;
    int arrived = 0;
    while (ys[size_t(arrived)] != target) ++arrived;
    if (c.from == target) continue;
    if (c.cut)
      EXPECT_NEAR(arrived, 29 + 18, 2) << c.from;
    else
      EXPECT_NEAR(arrived, 29 + 11, 2) << c.from;
    bool between = false;
    for (float y : ys) between |= (y != c.from && y != target);
    EXPECT_EQ(between, !c.cut) << "a cut jumps, a glide passes through";
  }
}

TEST_F(CameraReturn, AfterTheLastHeartTheCameraHoldsUntilHeartsComeBack) {
  Player::health = 0;
  std::vector<float> ys = Return(0, true);
  EXPECT_EQ(ys.back(), 0);
  EXPECT_EQ(inPlace_count_, 0);
  Player::health = 3;
  Seconds(2);
  EXPECT_EQ(cam_->localPosition.y, 16);
  EXPECT_EQ(farTraject_, 1);
}

}  // namespace
}  // namespace game
