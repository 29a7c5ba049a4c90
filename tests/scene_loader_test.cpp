// Scene data: what a good file builds, and one clear line for every kind of broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/builtin/components.h"
#include "platform/objects/world.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// A component that exists for these tests. Its described members cover plain numbers, fields
// inside held values, references to an object and to a component, an event and a list of
// templates, so one "Wired" entry in a scene can exercise each way a field is read.
class Wired : public sw::Component {
 public:
  int count = 0;
  float speed = 0;
  sw::Ref<sw::Object> buddy;
  // Written in a scene as an object's path, like buddy, but it resolves to the SpriteRenderer on
  // that object, so a path that leads to an object without one is an error too.
  sw::Ref<sw::SpriteRenderer> look;
  sw::Event onPoke;
  std::vector<sw::Prefab> spawns;
  // A value held whole (as a bird holds its flight), its fields beside the component's own.
  struct Aim {
    float angle = 0;
    struct Reach {
      int steps = 0;
    } reach;
  } aim;
  int pokes = 0;
  template <class S>
  static void Describe(S& s) {
    // The strings are the keys the scene files use and the names the error messages print, so
    // renaming one breaks the JSON and the expected texts below. "angle" and "steps" reach through
    // one and two held values by member pointers, yet stand as flat keys beside "count".
    s.field("count", &Wired::count)
        .field("speed", &Wired::speed)
        .field("angle", &Wired::aim, &Aim::angle)
        .field("steps", &Wired::aim, &Aim::reach, &Aim::Reach::steps)
        .field("buddy", &Wired::buddy)
        .field("look", &Wired::look)
        .field("onPoke", &Wired::onPoke)
        .field("spawns", &Wired::spawns)
        .op("Poke", &Wired::Poke)
        .op("Add", &Wired::Add);
  }
  void Poke() { ++pokes; }
  // Adds rather than assigns, so a second call would show in the count. The int parameter is what
  // makes "x" and 4294967296 wrong arguments in the broken files below.
  void Add(int n) { count += n; }
};
SW_COMPONENT(Wired);

// The static's initialiser runs once, so all tests in the process share one directory, and the
// process id keeps parallel runs out of each other's files. Files stay from test to test:
// BASE.json and LOOP.json are used by more than one, so each test must write what it loads.
std::string Dir() {
  static std::string d = [] {
    fs::path p = fs::temp_directory_path() / ("seaward-scenes-" + std::to_string(getpid()));
    fs::create_directories(p / "templates");
    return p.string();
  }();
  return d;
}

// The temporary stream closes at the end of the statement, so the whole text is on disk before
// anything loads it, and an older file of that name is replaced. Only the "templates" subdirectory
// is created in advance.
void Write(const std::string& rel, const std::string& text) {
  std::ofstream(Dir() + "/" + rel) << text;
}

TEST(SceneData, GoodSceneFillsFieldsReferencesEventsAndTemplates) {
  // "Eye" is a path from the template's own root, and each copy of the template must find its own
  // child there. The count of 7 differs from the scene's 3, which tells the two sources apart.
  Write("templates/thing.json",
        R"({"name": "Thing", "components": [{"type": "Wired", "buddy": "Eye", "count": 7}],
            "children": [{"name": "Eye", "components": [{"type": "SpriteRenderer"}]}]})");
  // A refers to "B/C", which comes later in the file, so references can only be resolved once the
  // objects they name exist.
  Write("GOOD.json", R"({"objects": [
    {"name": "A", "position": [1, 2, 0], "components": [
      {"type": "Wired", "count": 3, "speed": 2.5, "angle": 30, "steps": 4, "buddy": "B/C",
       "look": "B/C",
       "spawns": ["thing"],
       "onPoke": [{"target": "B", "component": "Wired", "op": "Add", "arg": 4},
                  {"target": "B/C", "component": "Object", "op": "SetActive", "arg": false}]}]},
    {"name": "B", "components": [{"type": "Wired"}], "children": [
      {"name": "C", "components": [{"type": "SpriteRenderer", "sprite": "UI/heart"}]}]},
    {"name": "T", "template": "thing", "position": [0, 5, 0]}
  ]})");
  seaward::test::Fresh(Dir());
  sw::World::Get().LoadSceneNow("GOOD");
  auto& w = sw::World::Get();
  // Stops here if the load failed, because the lines below dereference what they find in the
  // scene.
  ASSERT_EQ(w.activeScene(), "GOOD");
  auto* a = w.FindByName("A")->GetComponent<Wired>();
  EXPECT_EQ(a->count, 3);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_FLOAT_EQ(a->aim.angle, 30);
  EXPECT_EQ(a->aim.reach.steps, 4);
  // Checks the opposite direction: the described field reads 4 out of the live component, through
  // the same two-step path that filled it.
  EXPECT_EQ(a->info()->FindField("steps")->write(a), 4) << "written back from where it was read";
  EXPECT_EQ(a->buddy.get(), w.FindByPath("B/C"));
  EXPECT_EQ(a->look.get(), w.FindByPath("B/C")->GetComponent<sw::SpriteRenderer>());
  // Runs both listeners: Add(4) takes B's count from 0 to 4, and SetActive(false), aimed at
  // "Object" instead of a component type, switches C off.
  a->onPoke.Invoke();
  EXPECT_EQ(w.FindByName("B")->GetComponent<Wired>()->count, 4);
  // An inactive object must still be found by its path.
  EXPECT_FALSE(w.FindByPath("B/C")->activeSelf());
  // A template placed in the scene resolves its references inside itself.
  auto* t = w.FindByName("T")->GetComponent<Wired>();
  EXPECT_EQ(t->count, 7);
  // The scene's name "T" replaces the template's "Thing", and the reference follows the placed
  // copy's own child.
  EXPECT_EQ(t->buddy.get(), w.FindByPath("T/Eye"));
  EXPECT_FLOAT_EQ(w.FindByName("T")->position().y, 5);
  // And at run time.
  sw::Object* spawned = sw::Instantiate(a->spawns[0].name, {3, 4, 0});
  ASSERT_NE(spawned, nullptr);
  // By now T has a child named "Eye" as well; the spawned copy must point at its own.
  EXPECT_EQ(spawned->GetComponent<Wired>()->buddy.get(), spawned->Find("Eye"));
  EXPECT_FLOAT_EQ(spawned->position().x, 3);
}

TEST(SceneData, EveryBrokenFileGivesOneLineWithFileAndPointer) {
  struct Case {
    const char* what;
    const char* json;
    const char* expect;  // must appear in the message
  };
  // Paths in the expected texts are JSON pointers with indices from 0, so
  // /objects/0/components/0/count is the count of the first component of the first object. The
  // rows that name BASE or LOOP rely on the files written just below the table.
  const Case cases[] = {
      {"bad JSON", "{\"objects\": [ {\"name\": }", "BROKEN.json:1:"},
      {"no objects", "{\"things\": []}", "expected {\"objects\""},
      {"unknown component", R"({"objects": [{"components": [{"type": "Wizard"}]}]})",
       "/objects/0/components/0/type: unknown component \"Wizard\""},
      {"unknown field", R"({"objects": [{"components": [{"type": "Wired", "cuont": 1}]}]})",
       "/objects/0/components/0/cuont: Wired has no field \"cuont\""},
      {"wrong type", R"({"objects": [{"components": [{"type": "Wired", "count": "three"}]}]})",
       "/objects/0/components/0/count: expected an integer, got \"three\""},
      {"float for an int", R"({"objects": [{"components": [{"type": "Wired", "count": 1.5}]}]})",
       "/objects/0/components/0/count: expected an integer"},
      {"a held value's field of the wrong type",
       R"({"objects": [{"components": [{"type": "Wired", "steps": "far"}]}]})",
       "/objects/0/components/0/steps: expected an integer, got \"far\""},
      {"dangling reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired", "buddy": "Nobody"}]}]})",
       "no object at path \"Nobody\""},
      {"reference to a missing component",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired", "look": "A"}]}]})",
       "object \"A\" has no SpriteRenderer"},
      {"unknown operation",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired",
           "onPoke": [{"target": "A", "component": "Wired", "op": "Tickle"}]}]}]})",
       "/objects/0/components/0/onPoke: [0]: Wired has no operation \"Tickle\""},
      {"operation with the wrong argument",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired",
           "onPoke": [{"target": "A", "component": "Wired", "op": "Add", "arg": "x"}]}]}]})",
       "Wired.Add takes an integer argument"},
      {"missing template",
       R"({"objects": [{"components": [{"type": "Wired", "spawns": ["ghost"]}]}]})",
       "there is no template named \"ghost\""},
      {"missing sprite",
       R"({"objects": [{"components": [{"type": "SpriteRenderer", "sprite": "Nope/none"}]}]})",
       "/objects/0/components/0/sprite: sprite \"Nope/none\""},
      {"unknown object key", R"({"objects": [{"nmae": "A"}]})", "/objects/0/nmae: unknown key"},
      {"bad position", R"({"objects": [{"position": [1, 2]}]})",
       "/objects/0/position: expected an array of 3 numbers"},
      {"a base that is no scene", R"({"extends": "NOPE"})",
       "/extends: expected the name of another scene, got \"NOPE\""},
      {"a scene that extends itself", R"({"extends": "BROKEN"})",
       "/extends: a cycle, BROKEN extends BROKEN"},
      {"a cycle through another scene", R"({"extends": "LOOP"})",
       "/extends: a cycle, BROKEN extends LOOP extends BROKEN"},
      {"a change at no place",
       R"({"extends": "BASE", "changes": [{"at": "/objects/5", "value": 1}]})",
       "/changes/0/at: \"/objects/5\" is no place in BASE"},
      {"a change without a value", R"({"extends": "BASE", "changes": [{"at": "/objects/0"}]})",
       "/changes/0: expected"},
      {"a changed value that is bad data",
       R"({"extends": "BASE", "changes": [{"at": "/objects/0/components/0/count", "value": "x"}]})",
       "/objects/0/components/0/count: expected an integer"},
  };
  // BASE has one object, so /objects/5 is no place while /objects/0/components/0/count is one. A
  // bad value put there is reported at its place in the merged scene, not at its place in
  // "changes".
  Write("BASE.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Wired", "count": 1}]}]})");
  // This closes a cycle only while BROKEN extends LOOP, which is the case in a single row.
  Write("LOOP.json", R"({"extends": "BROKEN"})");
  for (const Case& c : cases) {
    Write("BROKEN.json", c.json);
    seaward::test::Fresh(Dir());
    std::vector<sw::Object*> roots;
    std::string err;
    // Build is called directly because it hands back the message, which the checks below read.
    EXPECT_FALSE(sw::SceneLibrary::Build("BROKEN", roots, &err)) << c.what;
    // Whatever Build put into roots has to be discarded even after a failure, before the world is
    // checked for being empty.
    sw::World::Get().DiscardBuilt(roots);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("BROKEN.json"), std::string::npos) << c.what << ": " << err;
    // Some of the inputs span two lines, and the message must still be one.
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.what;
    EXPECT_TRUE(sw::World::Get().objects().empty()) << c.what << ": nothing is left behind";
  }
}

TEST(SceneData, AnExtendedSceneIsItsBaseWithItsChanges) {
  // Replaces the one-object BASE of the test above; the second object is there to be renamed.
  Write("BASE.json", R"({"objects": [{"name": "A", "components": [{"type": "Wired", "count": 1}]},
                                     {"name": "B"}]})");
  Write("EXTENDED.json", R"({"extends": "BASE", "changes": [
      {"at": "/objects/0/components/0/count", "value": 7}, {"at": "/objects/1/name", "value": "C"}]})");
  // Only the name changes here, so the count of 7 has to come through EXTENDED, and "D" must win
  // over the "C" set one level down.
  Write("TWICE.json",
        R"({"extends": "EXTENDED", "changes": [{"at": "/objects/1/name", "value": "D"}]})");
  // BASE comes last to show that loading the scenes built on it left its own data at 1 and "B".
  for (const auto& [scene, count, second] :
       {std::tuple{"EXTENDED", 7, "C"}, std::tuple{"TWICE", 7, "D"}, std::tuple{"BASE", 1, "B"}}) {
    seaward::test::Fresh(Dir());
    sw::World::Get().LoadSceneNow(scene);
    ASSERT_EQ(sw::World::Get().activeScene(), scene);
    EXPECT_EQ(sw::World::Get().FindByPath("A")->GetComponent<Wired>()->count, count) << scene;
    EXPECT_NE(sw::World::Get().FindByPath(second), nullptr) << scene;
  }
  // Eight scenes extending one another are a chain; a ninth is said to be one too many.
  Write("DEEP0.json", R"({"objects": [{"name": "A"}]})");
  // Each DEEP file extends the one numbered below it. DEEP8 follows eight links down to DEEP0 and
  // builds; DEEP9 would need nine and fails.
  for (int i = 1; i <= 9; ++i)
    Write("DEEP" + std::to_string(i) + ".json",
          R"({"extends": "DEEP)" + std::to_string(i - 1) + R"("})");
  seaward::test::Fresh(Dir());
  std::vector<sw::Object*> eight, nine;
  std::string err;
  EXPECT_TRUE(sw::SceneLibrary::Build("DEEP8", eight, &err)) << err;
  sw::World::Get().DiscardBuilt(eight);
  EXPECT_FALSE(sw::SceneLibrary::Build("DEEP9", nine, &err));
  sw::World::Get().DiscardBuilt(nine);
  EXPECT_NE(err.find("more than 8 scenes extending one another, from DEEP9"), std::string::npos)
      << err;
}

// Data that once crashed the loader or escaped it as an exception: each is one line too.
TEST(SceneData, HostileValuesAreReportedNotCrashedOn) {
  // The brackets balance, so depth is the only thing wrong with this value.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  struct Case {
    const char* what;
    // A std::string, not a pointer, because the last row is joined at run time and a pointer into
    // that temporary would dangle.
    std::string json;
    const char* expect;
  };
  // The numbers fail at different stages. 1e999 is past double and stops the parser, while 1e300
  // parses and then does not fit a float. 4294967296 is 2^32, which a plain cut to 32 bits would
  // turn into 0. In the last row 56 characters and 5 open levels come before the brackets, so the
  // 196th bracket opens level 201, at column 252.
  const Case cases[] = {
      {"a negative component index",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired", "look": "A#-1"}]}]})",
       "/objects/0/components/0/look: expected PATH or PATH#INDEX"},
      {"a component index past int",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired", "look": "A#99999999999"}]}]})",
       "/objects/0/components/0/look: expected PATH or PATH#INDEX"},
      {"a number beyond double",
       R"({"objects": [{"components": [{"type": "Wired", "speed": 1e999}]}]})",
       "BROKEN.json:1:57: bad JSON: number overflow"},
      {"a number beyond float",
       R"({"objects": [{"components": [{"type": "Wired", "speed": 1e300}]}]})",
       "/objects/0/components/0/speed: number out of range"},
      {"a rotation beyond float", R"({"objects": [{"rotation": -1e300}]})",
       "/objects/0/rotation: number out of range"},
      {"an unsigned number past int",
       R"({"objects": [{"components": [{"type": "Wired", "count": 18446744073709551615}]}]})",
       "/objects/0/components/0/count: integer out of range"},
      {"an operation argument past int",
       R"({"objects": [{"name": "A", "components": [{"type": "Wired",
           "onPoke": [{"target": "A", "component": "Wired", "op": "Add", "arg": 4294967296}]}]}]})",
       "Wired.Add takes an integer argument"},
      {"a value nested a million deep",
       R"({"objects": [{"components": [{"type": "Wired", "count": )" + deep + "}]}]}",
       "BROKEN.json:1:252: bad JSON: nested deeper than 200 levels"},
  };
  for (const Case& c : cases) {
    Write("BROKEN.json", c.json);
    seaward::test::Fresh(Dir());
    std::vector<sw::Object*> roots;
    std::string err;
    EXPECT_FALSE(sw::SceneLibrary::Build("BROKEN", roots, &err)) << c.what;
    sw::World::Get().DiscardBuilt(roots);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << c.what;
    // The message must not quote the input whole: the last row is over two million characters
    // long.
    EXPECT_LT(err.size(), 300u) << c.what;
  }
}

TEST(SceneData, AFailedLoadKeepsTheCurrentScene) {
  Write("KEEP.json", R"({"objects": [{"name": "Here"}]})");
  // This file exists but names an unknown component, while NOSUCH has no file at all, so two
  // different failures are tried in turn.
  Write("BAD.json", R"({"objects": [{"components": [{"type": "Wizard"}]}]})");
  seaward::test::Fresh(Dir());
  sw::World::Get().LoadSceneNow("KEEP");
  sw::World::Get().LoadSceneNow("BAD");
  sw::World::Get().LoadSceneNow("NOSUCH");
  EXPECT_EQ(sw::World::Get().activeScene(), "KEEP");
  // The objects must survive as well as the scene's name.
  EXPECT_NE(sw::World::Get().FindByName("Here"), nullptr);
}

TEST(SceneData, OverridesApplyToEveryComponentOfTheKind) {
  // A sets its own count and B leaves the default of 0. Both must end at 20, so the override beats
  // the file's value as well as the class's.
  Write("OVR.json", R"({"objects": [{"name": "A", "components": [{"type": "Wired", "count": 1}]},
                                    {"name": "B", "components": [{"type": "Wired"}]}]})");
  seaward::test::Fresh(Dir());
  std::string err;
  ASSERT_TRUE(sw::SceneLibrary::AddOverride("Wired", "count", 20, &err));
  // An unknown field and an unknown component are refused when the override is added, before any
  // scene is loaded.
  EXPECT_FALSE(sw::SceneLibrary::AddOverride("Wired", "nope", 1, &err));
  EXPECT_FALSE(sw::SceneLibrary::AddOverride("Nope", "count", 1, &err));
  sw::World::Get().LoadSceneNow("OVR");
  EXPECT_EQ(sw::World::Get().FindByName("A")->GetComponent<Wired>()->count, 20);
  EXPECT_EQ(sw::World::Get().FindByName("B")->GetComponent<Wired>()->count, 20);
}

// The loop modes keep the numbers the scene files carry, and ignoreTimeScale plays on real time.
TEST(SceneData, ATweenAnimationsLoopTypeNumbersKeepTheirMeaning) {
  // Each cycle moves x by 1. Type 0 starts the second cycle over and ends at 1, type 1 runs it
  // backwards to 0, and type 2 goes on from where the first ended, to 2.
  struct Case {
    int loopType;
    float endX;  // two cycles of +1 from 0
  } cases[] = {{0, 1}, {1, 0}, {2, 2}};
  for (const Case& c : cases) {
    Write("LOOP.json", R"({"objects": [{"name": "M", "components": [{"type": "TweenAnimation",
        "kind": 0, "endValue": [1, 0, 0], "duration": 0.25, "ease": 1, "loops": 2,
        "relative": true, "autoPlay": true, "ignoreTimeScale": true, "loopType": )" +
                           std::to_string(c.loopType) + "}]}]}");
    seaward::test::Fresh(Dir());
    sw::World::Get().LoadSceneNow("LOOP");
    // With game time stopped, only a tween that runs on real time can get anywhere.
    sw::Time::SetTimeScale(0);
    // The steps must cover both cycles, 2 x 0.25 = 0.5 seconds, because the check is on the final
    // resting place.
    seaward::test::Step(60);
    sw::Object* m = sw::World::Get().FindByName("M");
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->localPosition.x, c.endX, 1e-4) << "loopType " << c.loopType;
  }
}

}  // namespace
