// A saved tower's climbed ladder: however tall, only the segments near the camera are objects,
// and what the player sees on the way down and after the camera's return is the ladder that was
// climbed (every segment in its place with its height label), looking as the others do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/trace.h"
#include "run/follow_player.h"
#include "run/height_readouts.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/player.h"
#include "tests/harness.h"

namespace game {
namespace {

using seaward::test::Step;

class Climbed : public ::testing::Test {
 protected:
  void SetUp() override { seaward::test::Fresh(); }
  void TearDown() override { sw::Trace::Close(); }

  // A run on a saved tower of `segments`, without birds or divers: nothing ends a dive early.
  void Load(int segments) {
    ASSERT_TRUE(seaward::test::QuietTower(segments));
    trace_.str("");
    sw::Trace::Open(&trace_);
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  }

  static std::vector<sw::Object*> Segments() {
    std::vector<sw::Object*> out;
    for (auto& o : sw::World::Get().objects())
      if (!o->destroyed() && o->activeInHierarchy() &&
          (o->name == "FakeLadderSegment" || o->name == "LadderSegment"))
        out.push_back(o.get());
    return out;
  }
  static std::string LabelOf(sw::Object& seg) {
    sw::Object* v = seg.Find("Marker/Board/Value");
    auto* t = v ? v->GetComponent<sw::Text>() : nullptr;
    return t ? t->text : "";
  }

  // Every segment the camera can see (and a screen more either way), climbed or added, is there
  // once, in its place, with its label, drawn; a copy looks as segment 0 does.
  static void SeesTheLadder(const char* when) {
    ClimbedLadder* c = ClimbedLadder::current.get();
    ASSERT_TRUE(c);
    sw::Camera* cam = sw::Camera::main();
    ASSERT_TRUE(cam);
    const float y = cam->object().position().y, half = 2 * cam->orthographicSize;
    const std::vector<sw::Object*> segs = Segments();
    sw::Object* first = nullptr;
    for (sw::Object* s : segs)
      if (s->position().y == c->Place(0).y) first = s;
    ASSERT_TRUE(first) << when;
    const auto* firstRail = first->GetComponent<sw::SpriteRenderer>();
    const auto* firstValue = first->Find("Marker/Board/Value")->GetComponent<sw::Text>();
    for (int i = 0; i < c->count() + c->added(); ++i) {
      const sw::Vec3 at = c->Place(i);
      if (std::fabs(at.y - y) > half) continue;
      int found = 0;
      for (sw::Object* s : segs) {
        if (s->position().y != at.y) continue;
        ++found;
        EXPECT_EQ(s->position().x, at.x) << when << " segment " << i;
        EXPECT_EQ(LabelOf(*s), std::to_string(17 * i + 16) + "<size=3.2>M") << when << " " << i;
        EXPECT_EQ(s->Find("Marker")->position(), c->MarkerPlace(i)) << when << " " << i;
        auto* rail = s->GetComponent<sw::SpriteRenderer>();
        ASSERT_TRUE(rail && rail->isActiveAndEnabled()) << when << " " << i;
        if (c->IsCopy(i)) {
          EXPECT_EQ(rail->color, firstRail->color) << when << " " << i;
          sw::Object* board = s->Find("Marker/Board");
          EXPECT_TRUE(board->activeInHierarchy()) << when << " " << i;
          EXPECT_EQ(board->Find("Value")->GetComponent<sw::Text>()->color, firstValue->color)
              << when << " " << i;
        }
      }
      EXPECT_EQ(found, 1) << when << ": segment " << i << " at " << at.y;
    }
  }

  // The marker lines said since `from` in the trace, and those the ladder's segments should say
  // at a dive's start: one each, in the order the segments were placed.
  std::vector<std::string> SaidSince(size_t from) const {
    std::vector<std::string> said;
    std::istringstream lines(trace_.str().substr(from));
    for (std::string l; std::getline(lines, l);) {
      const size_t at = l.find("\"text\":\"(");
      if (at != std::string::npos && l.find(" SHOW\"") != std::string::npos)
        said.push_back(l.substr(at + 8, l.find('"', at + 8) - at - 8));
    }
    return said;
  }
  static std::vector<std::string> ShouldSay() {
    std::vector<std::string> out;
    ClimbedLadder* c = ClimbedLadder::current.get();
    for (int i = 0; c && i < c->count() + c->added(); ++i) {
      const sw::Vec3 p = c->MarkerPlace(i);
      char buf[96];
      std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f) SHOW", double(p.x), double(p.y),
                    double(p.z));
      out.push_back(buf);
    }
    return out;
  }

  static void StandReady() {
    for (int i = 0; i < 600 && !(Player::GameReady && Player::state == State::idle); ++i) Step();
    ASSERT_TRUE(Player::GameReady);
  }
  // A jump from the top, the fall to the sea (the ladder looked at every 97 frames) and the
  // camera's return to the top; the most segment objects there were on the way.
  static size_t Dive() {
    seaward::test::Press();
    seaward::test::Release();
    size_t most = 0;
    int frame = 0;
    while (Player::GameReady && frame < 20000) {
      Step();
      ++frame;
      most = std::max(most, Segments().size());
      if (frame % 97 == 0) SeesTheLadder("diving");
    }
    EXPECT_GT(frame, 30);
    bool inPlace = false;
    const sw::Tracker::Id id = FollowPlayer::OnCamInPlace.Attach([&] { inPlace = true; });
    for (int i = 0; i < 600 && !inPlace; ++i) Step();
    FollowPlayer::OnCamInPlace.Detach(id);
    EXPECT_TRUE(inPlace);
    SeesTheLadder("back at the top");
    Step();
    SeesTheLadder("a frame later");
    return most;
  }

  std::stringstream trace_;
};

TEST_F(Climbed, ATallTowerIsBuiltWithAsFewSegmentsAsAShortOne) {
  std::vector<size_t> made;
  for (int segments : {60, 3000}) {
    SetUp();
    Load(segments);
    ClimbedLadder* c = ClimbedLadder::current.get();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count(), segments);
    // Where the next segment goes and where the run starts: as if every segment were placed.
    const float H = Ladder::height;
    EXPECT_EQ(Ladder::currExtensionPos, (c->Place(segments - 1) + sw::Vec3{0, H, 0}));
    EXPECT_NEAR(Player::startingHeight, 3.42f + H * float(segments), 1e-2);
    Step(2);
    made.push_back(Segments().size());
    SeesTheLadder("at the start");
  }
  EXPECT_EQ(made[0], made[1]);
  EXPECT_LT(made[1], 40u);
}

TEST_F(Climbed, ADiveDownATallTowerAndTheCameraBackUpSeeEverySegmentInItsPlace) {
  const int segments = 160;
  Load(segments);
  StandReady();
  // Said at the dive's start by every segment, climbed and new, in order.
  EXPECT_EQ(SaidSince(0), ShouldSay());
  EXPECT_EQ(ShouldSay()[1], "(-1.45, 7.00, 0.00) SHOW");
  EXPECT_LT(Dive(), 40u);
  // Back at the top, the copies left at the sea are gone but for a few kept aside.
  size_t all = 0;
  for (auto& o : sw::World::Get().objects())
    if (!o->destroyed() && (o->name == "FakeLadderSegment" || o->name == "LadderSegment")) ++all;
  EXPECT_LE(all, Segments().size() + 2 * ClimbedLadder::kSpareCopies);
}

TEST_F(Climbed, TheSegmentsARunAddsBecomeCopiesOnceTheyLookAsTheClimbedOnesDo) {
  // A start on the ground too: there the run's first segment is the one the others look like.
  for (int segments : {0, 30}) {
    SetUp();
    Load(segments);
    for (int dive = 0; dive < 6; ++dive) {
      const size_t from = trace_.str().size();
      StandReady();  // the dive's start has been said
      EXPECT_EQ(SaidSince(from), ShouldSay()) << segments << " dive " << dive;
      Dive();
    }
    ClimbedLadder* c = ClimbedLadder::current.get();
    ASSERT_TRUE(c);
    EXPECT_GE(c->added(), 6) << segments;
    EXPECT_GE(c->handedOver(), 3) << segments;
    size_t whole = 0;
    for (sw::Object* s : Segments())
      if (s->name == "LadderSegment" && s->GetComponentInChildren<Distance>()->enabled()) ++whole;
    EXPECT_EQ(whole, size_t(c->added() - c->handedOver())) << segments;
  }
}

}  // namespace
}  // namespace game
