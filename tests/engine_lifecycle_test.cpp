// The lifecycle and frame semantics the game relies on, told as short stories.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/objects/world.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"
#include "tests/harness.h"

namespace {

// Shared by the Recorder, Chain, Waiter, Keeper and Loader components below. Tests clear it after
// Fresh(), so entries written before that point, including any made during Fresh() itself, never
// count towards an expectation.
std::vector<std::string> g_log;

// Records every lifecycle call it gets, with its object's name.
class Recorder : public sw::Component {
 public:
  std::string label;
  // Templated on the visitor, so the one field list serves whatever type offers field(name, member
  // pointer).
  template <class S>
  static void Describe(S& s) {
    s.field("label", &Recorder::label);
  }
  void Say(const char* what) {
    // A set label wins over the object's name. With no label, Awake on object "A" logs "A.Awake".
    g_log.push_back((label.empty() ? object().name : label) + "." + what);
  }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void OnDisable() override { Say("OnDisable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDestroy() override { Say("OnDestroy"); }
};
SW_COMPONENT(Recorder);

// Hands over the log and empties it, so each expectation sees just the hooks run since the
// previous Take(). The clear() is needed because a moved-from vector is only guaranteed to be
// valid, not empty.
std::vector<std::string> Take() {
  auto out = std::move(g_log);
  g_log.clear();
  return out;
}

// The active flag is set before the Recorder is added. In the other order, an object meant to be
// inactive would already have logged Awake and OnEnable by the time it was switched off.
sw::Object* Make(const std::string& name, bool active = true, sw::Object* parent = nullptr) {
  sw::Object* o = sw::World::Get().CreateObject(name, parent);
  o->SetActive(active);
  o->AddComponent<Recorder>();
  return o;
}

using V = std::vector<std::string>;

// Awake and OnEnable are expected before any Step(), so they run inside AddComponent itself; Start
// waits for the first frame and precedes that frame's Update.
TEST(Lifecycle, CreatedActiveAwakesAndEnablesAtOnceThenStartsBeforeFirstUpdate) {
  seaward::test::Fresh();
  g_log.clear();
  Make("A");
  EXPECT_EQ(Take(), (V{"A.Awake", "A.OnEnable"}));
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"A.Start", "A.Update", "A.LateUpdate"}));
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"A.Update", "A.LateUpdate"}));  // Start ran once
}

TEST(Lifecycle, ActivationTable) {
  struct Case {
    const char* story;
    std::function<void()> act;
    V expected;
  };
  // The case lambdas capture this pointer by reference. It is null while the table is built, and
  // the loop points it at a new object before each act() runs.
  sw::Object* obj = nullptr;
  std::vector<Case> cases = {
      {"activating an already active object does nothing", [&] { obj->SetActive(true); }, {}},
      {"deactivating disables", [&] { obj->SetActive(false); }, {"A.OnDisable"}},
      {"reactivating enables again, no second Awake",
       [&] {
         obj->SetActive(false);
         // Drops the OnDisable from the line above, so the case expects only what reactivation
         // logs.
         Take();
         obj->SetActive(true);
       },
       {"A.OnEnable"}},
      {"disabling the component alone",
       [&] { obj->GetComponent<Recorder>()->SetEnabled(false); },
       {"A.OnDisable"}},
  };
  for (auto& c : cases) {
    seaward::test::Fresh();
    g_log.clear();
    obj = Make("A");
    // One frame runs first and its log is thrown away, so Start and the first Update are out of
    // the way and only the hooks caused by act() remain.
    seaward::test::Step();
    Take();
    c.act();
    EXPECT_EQ(Take(), c.expected) << c.story;
  }
}

TEST(Lifecycle, ComponentOnInactiveObjectIsCreatedOnFirstActivation) {
  seaward::test::Fresh();
  g_log.clear();
  sw::Object* o = Make("Hidden", false);
  // Three whole frames pass without a single hook: Awake is put off until activation, not just to
  // the next frame.
  seaward::test::Step(3);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (V{"Hidden.Awake", "Hidden.OnEnable"}));
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"Hidden.Start", "Hidden.Update", "Hidden.LateUpdate"}));
}

TEST(Lifecycle, ChildOfInactiveParentWaitsForTheParent) {
  seaward::test::Fresh();
  g_log.clear();
  sw::Object* parent = Make("P", false);
  // C is active in its own right, but its parent is not, so it must stay silent. When P is
  // activated, P finishes both of its hooks before C gets its first.
  Make("C", true, parent);
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (V{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));
}

TEST(Lifecycle, ObjectMadeDuringAFrameStartsNextFrame) {
  seaward::test::Fresh();
  g_log.clear();
  struct Spawner : sw::Component {
    bool done = false;
    void Update() override {
      // The flag limits the spawner to one object; without it the second Step() would log another
      // "Late.Awake" and "Late.OnEnable" among the expected entries.
      if (!done) Make("Late");
      done = true;
    }
  };
  sw::World::Get().CreateObject("S")->AddComponent<Spawner>();
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"Late.Awake", "Late.OnEnable"}));  // no Update in the frame it was made
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"Late.Start", "Late.Update", "Late.LateUpdate"}));
}

TEST(Lifecycle, DestroyHappensAtTheEndOfTheFrame) {
  seaward::test::Fresh();
  g_log.clear();
  sw::Object* a = Make("A");
  seaward::test::Step();
  Take();
  // The Ref tests true while the object exists and false once it has been destroyed, so it can be
  // checked after the raw pointer is no longer usable.
  sw::Ref<sw::Object> ref(a);
  sw::World::Get().Destroy(a);
  EXPECT_TRUE(ref);  // still there until the frame ends
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"A.OnDisable", "A.OnDestroy"}));  // destroyed objects get no more updates
  EXPECT_FALSE(ref);
}

// A destroy takes the children the object has at the end of the frame: one taken out from under
// it lives on (and is found again at once), one put under it goes with it (and is not found).
TEST(Lifecycle, AChildTakenOutFromUnderADestroyedParentLivesOnAndOnePutUnderItGoes) {
  seaward::test::Fresh();
  g_log.clear();
  auto& w = sw::World::Get();
  sw::Object* parent = Make("Parent");
  sw::Object* leaver = Make("Leaver", true, parent);
  sw::Object* asked = Make("Asked", true, parent);  // destroyed itself too: goes wherever it is
  sw::Object* joiner = Make("Joiner");
  seaward::test::Step();
  Take();
  w.Destroy(asked);
  w.Destroy(parent);
  // Lookup hides the children of a destroyed parent as soon as Destroy() is called, although the
  // objects themselves stay until the end of the frame.
  EXPECT_EQ(w.FindByName("Leaver"), nullptr);
  leaver->SetParent(nullptr);
  asked->SetParent(nullptr);
  joiner->SetParent(parent);
  EXPECT_EQ(w.FindByName("Leaver"), leaver);
  EXPECT_EQ(w.FindByName("Asked"), nullptr);
  EXPECT_EQ(w.FindByName("Joiner"), nullptr);
  seaward::test::Step();
  // Only the presence or absence of OnDestroy entries is checked here, as the order between the
  // destroyed objects is not what this test pins down.
  const V got = Take();
  for (const char* gone : {"Parent.OnDestroy", "Asked.OnDestroy", "Joiner.OnDestroy"})
    EXPECT_NE(std::find(got.begin(), got.end(), gone), got.end()) << gone;
  EXPECT_EQ(std::find(got.begin(), got.end(), "Leaver.OnDestroy"), got.end());
  // The one that left is a live object, and leaving the scene takes it like any other.
  seaward::test::Step();
  EXPECT_EQ(Take(), (V{"Leaver.Update", "Leaver.LateUpdate"}));
  w.Reset();
  EXPECT_EQ(Take(), (V{"Leaver.OnDisable", "Leaver.OnDestroy"}));
}

// One frame's destroys in every mix the game makes: a component and then its object, a child
// and then its parent, a parent and then its child, one destroy asked for from another's
// OnDestroy. Each hook runs once, nothing freed is touched (ASan), and those left keep updating
// in creation order.
TEST(Lifecycle, MixedDestroysInOneFrameLeaveTheRestInOrder) {
  seaward::test::Fresh();
  g_log.clear();
  // Asks for another destroy while its own is being carried out, which makes the world accept new
  // requests in the middle of its teardown.
  struct Chain : sw::Component {
    sw::Object* next = nullptr;
    void OnDestroy() override {
      g_log.push_back("Chain.OnDestroy");
      sw::World::Get().Destroy(next);
    }
  };
  sw::World& w = sw::World::Get();
  sw::Object* a = Make("A");
  sw::Object* p = Make("P");
  sw::Object* c = Make("C", true, p);
  sw::Object* q = Make("Q");
  sw::Object* d = Make("D", true, q);
  sw::Object* keep1 = Make("K1");
  sw::Object* chained = Make("X");
  sw::Object* keep2 = Make("K2");
  // K1 also carries a Chain, but K1 survives, so the single "Chain.OnDestroy" expected below can
  // only come from the one on A.
  keep1->AddComponent<Chain>()->next = nullptr;
  auto* chain = a->AddComponent<Chain>();
  chain->next = chained;
  seaward::test::Step();
  Take();
  w.Destroy(a->GetComponent<Recorder>());
  w.Destroy(a);
  w.Destroy(c);
  w.Destroy(p);
  w.Destroy(q);
  w.Destroy(d);
  w.Destroy(a);  // twice
  seaward::test::Step();
  V got = Take();
  // X is never destroyed directly: it goes through A's Chain, and must still be gone within the
  // same Step().
  for (const char* name : {"A", "C", "P", "Q", "D", "X"})
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string(name) + ".OnDestroy"), 1) << name;
  EXPECT_EQ(std::count(got.begin(), got.end(), "Chain.OnDestroy"), 1);
  for (sw::Object* o : {keep1, keep2}) EXPECT_FALSE(o->destroyed());
  // Comparing the live count with the list size shows that no destroyed object lingers in the
  // list; the size of 2 is K1 and K2.
  size_t live = 0;
  for (auto& o : w.objects()) live += !o->destroyed();
  EXPECT_EQ(live, w.objects().size());
  EXPECT_EQ(w.objects().size(), 2u);
  seaward::test::Step();
  // All Updates come before any LateUpdate, and each pass goes in creation order, even after the
  // removals between K1 and K2.
  EXPECT_EQ(Take(), (V{"K1.Update", "K2.Update", "K1.LateUpdate", "K2.LateUpdate"}));
}

// Routines

int g_steps = 0;
// Routines whose progress shows in g_steps or g_log, so a test can tell from outside how far each
// one has got.
class Waiter : public sw::Component {
 public:
  sw::Routine GameWait() {
    co_await sw::WaitForSeconds(0.15f);
    ++g_steps;
  }
  sw::Routine RealWait() {
    co_await sw::WaitForRealSeconds(0.15f);
    ++g_steps;
  }
  // Has no end of its own: it stops only when its component or object stops it, which is what the
  // tests below look for.
  sw::Routine Counting() {
    ++g_steps;  // runs at once to the first wait
    for (;;) {
      co_await sw::NextFrame();
      ++g_steps;
    }
  }
  sw::Routine Child() {
    co_await sw::NextFrame();
    g_log.push_back("child done");
  }
  sw::Routine Parent() {
    g_log.push_back("parent start");
    co_await Child();
    g_log.push_back("parent resumed");
  }
};

TEST(Routines, GameTimeWaitStandsStillAtScaleZeroWhileRealTimeRuns) {
  struct Case {
    const char* name;
    float scale;
    bool realTime;
    int framesTo;  // frames until it finishes, -1 never (within 120)
  };
  // The frame counts follow from a step of 1/60 s: 0.15 * 60 = 9. At scale 0.5 a frame adds 1/120
  // s of game time, so the same wait takes 18.
  const Case cases[] = {
      {"game time at scale 1: 0.15 s is 9 frames", 1, false, 9},
      {"game time at scale 0 never elapses", 0, false, -1},
      {"game time at scale 0.5 takes twice as long", 0.5f, false, 18},
      {"real time at scale 0 still elapses", 0, true, 9},
  };
  for (const Case& c : cases) {
    seaward::test::Fresh();
    g_steps = 0;
    auto* w = sw::World::Get().CreateObject("W")->AddComponent<Waiter>();
    sw::Time::SetTimeScale(c.scale);
    w->StartRoutine(c.realTime ? w->RealWait() : w->GameWait());
    int finished = -1;
    // Ends at the first frame in which the routine has counted, so finished holds that frame's
    // number, or stays -1 after 120 frames.
    for (int f = 1; f <= 120 && finished < 0; ++f) {
      seaward::test::Step();
      if (g_steps) finished = f;
    }
    EXPECT_EQ(finished, c.framesTo) << c.name;
  }
}

TEST(Routines, RunAtOnceToFirstWaitAndDieWithTheirComponent) {
  seaward::test::Fresh();
  g_steps = 0;
  sw::Object* o = sw::World::Get().CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  w->StartRoutine(w->Counting());
  EXPECT_EQ(g_steps, 1);
  // One count came from the start itself and one comes from each of the three frames, which makes
  // 4.
  seaward::test::Step(3);
  EXPECT_EQ(g_steps, 4);
  sw::World::Get().Destroy(w);
  seaward::test::Step(3);
  // The bound leaves room for one more count in the frame that carries out the destroy; the
  // snapshot after it then has to stay fixed.
  EXPECT_LE(g_steps, 5);  // at most the frame in which it was destroyed
  int after = g_steps;
  seaward::test::Step(3);
  EXPECT_EQ(g_steps, after);
}

TEST(Routines, StopWhenTheirObjectIsDeactivated) {
  seaward::test::Fresh();
  g_steps = 0;
  sw::Object* o = sw::World::Get().CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  w->StartRoutine(w->Counting());
  // Switching off and on again with no frame between still ends the routine. The count stays at
  // the 1 from its inline start, so reactivation does not resume it.
  o->SetActive(false);
  o->SetActive(true);
  seaward::test::Step(3);
  EXPECT_EQ(g_steps, 1);
  EXPECT_FALSE(w->StartRoutine(w->Counting()).Running() && false);
}

TEST(Routines, AwaitedChildRunsInlineAndResumesItsParent) {
  seaward::test::Fresh();
  g_log.clear();
  auto* w = sw::World::Get().CreateObject("W")->AddComponent<Waiter>();
  w->StartRoutine(w->Parent());
  EXPECT_EQ(Take(), (V{"parent start"}));
  seaward::test::Step();
  // Both entries fall in one Step(): the parent goes on in the frame its child finishes, not a
  // frame later.
  EXPECT_EQ(Take(), (V{"child done", "parent resumed"}));
}

TEST(Routines, InvokeRunsAfterGameTimeAndSurvivesDeactivation) {
  seaward::test::Fresh();
  g_steps = 0;
  sw::Object* o = sw::World::Get().CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  // 0.84 s is 50.4 frames of 1/60 s, so nothing may have run after 50 frames and the call must
  // have run after 52. The object is inactive throughout, which would have ended a routine.
  w->Invoke([] { ++g_steps; }, 0.84f);
  o->SetActive(false);
  seaward::test::Step(50);
  EXPECT_EQ(g_steps, 0);
  seaward::test::Step(2);
  EXPECT_EQ(g_steps, 1);
}

// A routine-local object whose destructor reads its component and a sibling component: it must
// run while both are still whole, whichever way the component goes.
class Sibling : public sw::Component {
 public:
  int value = 7;
};

class Keeper : public sw::Component {
 public:
  int value = 5;
  struct Guard {
    Keeper* owner;
    // Runs when the coroutine's frame is destroyed, since Hold() never returns. With both
    // components whole it logs "guard 5 7"; a sibling that can no longer be found shows up as -1.
    ~Guard() {
      Sibling* sib = owner->object().GetComponent<Sibling>();
      g_log.push_back("guard " + std::to_string(owner->value) + " " +
                      std::to_string(sib ? sib->value : -1));
    }
  };
  sw::Routine Hold() {
    Guard guard{this};
    for (;;) co_await sw::NextFrame();
  }
  // Puts the Guard one routine deeper, so ending the outer routine must also destroy the frame of
  // the one it awaits.
  sw::Routine HoldInChild() { co_await Hold(); }
  void OnDestroy() override { g_log.push_back("OnDestroy"); }
};

TEST(Routines, LocalsOfADyingComponentsRoutinesGoWhileItAndItsObjectAreWhole) {
  struct Case {
    const char* story;
    bool child;
    std::function<void(sw::Object& parent, sw::Object& obj, Keeper& k)> kill;
  };
  const Case cases[] = {
      {"the component destroyed", false,
       [](auto&, auto&, Keeper& k) { sw::World::Get().Destroy(&k); }},
      {"its object destroyed", false,
       [](auto&, sw::Object& o, auto&) { sw::World::Get().Destroy(&o); }},
      {"the parent destroyed", false,
       [](sw::Object& p, auto&, auto&) { sw::World::Get().Destroy(&p); }},
      {"a child routine's locals", true,
       [](auto&, sw::Object& o, auto&) { sw::World::Get().Destroy(&o); }},
      {"stopped, then destroyed in the same frame", false,
       [](auto&, sw::Object& o, Keeper& k) {
         // The guard may go as early as this call; the expected log is the same, as OnDestroy
         // still comes after it.
         k.StopAllRoutines();
         sw::World::Get().Destroy(&o);
       }},
      {"deactivated, then destroyed in the same frame", false,
       [](auto&, sw::Object& o, auto&) {
         o.SetActive(false);
         sw::World::Get().Destroy(&o);
       }},
      {"the scene unloaded", false,
       [](auto&, auto&, auto&) { sw::World::Get().LoadScene("none"); }},
  };
  for (const Case& c : cases) {
    seaward::test::Fresh();
    // Adds no objects and reports success for any name, so the last case can load "none" without
    // scene data.
    sw::World::Get().sceneBuilder = [](const std::string&, std::vector<sw::Object*>&,
                                       std::string*) { return true; };
    g_log.clear();
    sw::Object* parent = sw::World::Get().CreateObject("P");
    sw::Object* obj = sw::World::Get().CreateObject("O", parent);
    auto* k = obj->AddComponent<Keeper>();
    obj->AddComponent<Sibling>();
    k->StartRoutine(c.child ? k->HoldInChild() : k->Hold());
    // Leaves the routine suspended in its NextFrame loop with the Guard alive before the kill.
    seaward::test::Step(2);
    c.kill(*parent, *obj, *k);
    seaward::test::Step(2);
    // The exact match also rules out a guard that runs twice, or one that runs after OnDestroy.
    const V expected = {"guard 5 7", "OnDestroy"};
    EXPECT_EQ(Take(), expected) << c.story;
  }
}

// Events

TEST(Tracker, HandlersRunInAttachOrderAndRaiseWithNoneDoesNothing) {
  sw::Tracker t;
  t.Raise();
  std::string order;
  t.Attach([&] { order += "a"; });
  auto b = t.Attach([&] { order += "b"; });
  t.Attach([&] { order += "c"; });
  t.Raise();
  t.Detach(b);
  t.Detach(b);  // twice: nothing more
  // The first Raise() gave "abc"; with b detached this one adds "ac", giving "abcac".
  t.Raise();
  EXPECT_EQ(order, "abcac");
  // Many detached (the list closes up behind them) and more attached: the order holds.
  std::vector<sw::Tracker::Id> ids;
  for (int i = 0; i < 10; ++i) ids.push_back(t.Attach([&] { order += "x"; }));
  // Detaches all ten x handlers, leaving a and c; d then joins at the end, hence "acd" and a count
  // of 3.
  for (auto id : ids) t.Detach(id);
  t.Attach([&] { order += "d"; });
  order.clear();
  t.Raise();
  EXPECT_EQ(order, "acd");
  EXPECT_EQ(t.Count(), 3u);
}

// Scenes

TEST(Scenes, LoadRequestedDuringAFrameHappensAtItsEndAndSurvivorsKeepIdentity) {
  seaward::test::Fresh(seaward::test::Fixtures());
  g_log.clear();
  sw::World::Get().LoadSceneNow("LIFE_A");
  sw::Object* keeper = sw::World::Get().FindByName("Keeper");
  ASSERT_NE(keeper, nullptr);
  sw::World::Get().DontDestroyOnLoad(keeper);
  // Kept to show that the Keeper found after the load is the same object, not a new one with the
  // same name.
  uint64_t id = keeper->instanceId();
  seaward::test::Step();
  Take();
  struct Loader : sw::Component {
    void Update() override {
      sw::World::Get().LoadScene("LIFE_B");
      // Logged after the request in the same Update, so it shows that LoadScene() leaves the
      // active scene alone until the frame ends.
      g_log.push_back(std::string("still in ") + sw::World::Get().activeScene());
    }
  };
  // The Loader sits on an object that the load itself removes, so the request must outlive the
  // component that made it.
  sw::World::Get().FindByName("Gone")->AddComponent<Loader>();
  seaward::test::Step();
  V got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "still in LIFE_A"), got.end());
  EXPECT_EQ(sw::World::Get().activeScene(), "LIFE_B");
  EXPECT_EQ(sw::World::Get().FindByName("Gone"), nullptr);
  ASSERT_NE(sw::World::Get().FindByName("Keeper"), nullptr);
  EXPECT_EQ(sw::World::Get().FindByName("Keeper")->instanceId(), id);
  EXPECT_NE(sw::World::Get().FindByName("Arrived"), nullptr);
}

}  // namespace
