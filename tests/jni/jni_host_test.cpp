// The Android host over JNI, against a real Java VM in this process: a headless run whose
// continue video is answered from a Java thread, texts in both directions, bursts from many
// threads, a host that throws, a host that is missing, and what a thousand messages leave behind.
//
// The VM is made once, before the first test (JNI allows one a process). It runs with
// -Xcheck:jni, and everything it prints comes through a hook: a JNI misuse it warns of fails
// the test. Under AddressSanitizer the VM needs its own SIGSEGV handling (it uses the signal for
// null checks and safepoints), so CMake runs this program with handle_segv=0 (docs/android.md).
#include "platform/backends/jni/jni_host.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/input_script.h"
#include "app/options.h"
#include "app/setup.h"
#include "host/recive_android_msg_util.h"
#include "host/send_msg_android_util.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/height_readouts.h"
#include "run/player.h"
#include "tests/balance_before_tuning.h"
#include "tests/menus_support.h"
#include "tests/run_game.h"

namespace {

using namespace seaward::test;
using Json = nlohmann::json;

JavaVM* g_vm = nullptr;
std::mutex g_printedLock;
std::string g_printed;  // everything the VM printed

jint JNICALL VmPrint(FILE* stream, const char* format, va_list args) {
  char line[2048];
  const int n = std::vsnprintf(line, sizeof line, format, args);
  std::fputs(line, stream);
  std::lock_guard lock(g_printedLock);
  g_printed += line;
  return n;
}

std::string Printed() {
  std::lock_guard lock(g_printedLock);
  return g_printed;
}

class JavaVm : public ::testing::Environment {
 public:
  void SetUp() override {
    // SEAWARD_JAVA_CLASSES in the environment: the stand-in host's classes instead.
    const char* classes = std::getenv("SEAWARD_JAVA_CLASSES");
    std::string classPath =
        std::string("-Djava.class.path=") + (classes ? classes : SEAWARD_JAVA_CLASSES);
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},  // leave SIGINT and SIGTERM to the test runner
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&VmPrint)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(std::size(options));
    args.options = options;
    JNIEnv* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
  }
};

JNIEnv* Env() {
  JNIEnv* env = nullptr;
  g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// The test's own calls into Java make local references too: each helper frees its own.
class LocalFrame {
 public:
  LocalFrame() { Env()->PushLocalFrame(16); }
  ~LocalFrame() { Env()->PopLocalFrame(nullptr); }
};

// Plain ASCII crosses JNI's modified UTF-8 unchanged, so the test may use it for names.
jstring Ascii(const std::string& s) { return Env()->NewStringUTF(s.c_str()); }
std::string FromAscii(jstring s) {
  const char* c = Env()->GetStringUTFChars(s, nullptr);
  std::string out(c);
  Env()->ReleaseStringUTFChars(s, c);
  return out;
}

jclass HelperClass() { return Env()->FindClass("com/android/boot/faker/AndroidHelper"); }

jmethodID Static(jclass cls, const char* name, const char* sig) {
  return Env()->GetStaticMethodID(cls, name, sig);
}

void ExpectNoJavaException() {
  JNIEnv* env = Env();
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    ADD_FAILURE() << "a Java exception is pending";
  }
}

int HelperInt(const char* name) {
  LocalFrame f;
  jclass h = HelperClass();
  const jint v = Env()->CallStaticIntMethod(h, Static(h, name, "()I"));
  ExpectNoJavaException();
  return v;
}

void HelperCall(const char* name) {
  LocalFrame f;
  jclass h = HelperClass();
  Env()->CallStaticVoidMethod(h, Static(h, name, "()V"));
  ExpectNoJavaException();
}

void SetReceiver(const std::string& name, long delayMillis) {
  LocalFrame f;
  jclass h = HelperClass();
  JNIEnv* env = Env();
  env->SetStaticObjectField(h, env->GetStaticFieldID(h, "receiver", "Ljava/lang/String;"),
                            Ascii(name));
  env->SetStaticLongField(h, env->GetStaticFieldID(h, "delayMillis", "J"), delayMillis);
}

// What the Java host received, for texts the test knows to be ASCII.
std::vector<std::string> Received() {
  LocalFrame f;
  jclass h = HelperClass();
  auto all = static_cast<jobjectArray>(
      Env()->CallStaticObjectMethod(h, Static(h, "received", "()[Ljava/lang/String;")));
  ExpectNoJavaException();
  std::vector<std::string> out;
  for (jsize i = 0; i < Env()->GetArrayLength(all); ++i) {
    auto text = static_cast<jstring>(Env()->GetObjectArrayElement(all, i));
    out.push_back(FromAscii(text));
    Env()->DeleteLocalRef(text);
  }
  return out;
}

std::string ReceivedEscaped(int i) {
  LocalFrame f;
  jclass h = HelperClass();
  auto s = static_cast<jstring>(
      Env()->CallStaticObjectMethod(h, Static(h, "escaped", "(I)Ljava/lang/String;"), i));
  ExpectNoJavaException();
  return s ? FromAscii(s) : "";
}

// The host's way in, called from the test's thread as Java code would.
void SendFromJava(const std::string& object, const std::string& op, const std::string& text) {
  LocalFrame f;
  jclass bridge = Env()->FindClass("seaward/HostBridge");
  Env()->CallStaticVoidMethod(
      bridge,
      Static(bridge, "sendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
      Ascii(object), Ascii(op), Ascii(text));
  ExpectNoJavaException();
}

// A scene object that takes host messages and notes the thread they came on.
class HostSink : public sw::Component {
 public:
  template <class S>
  static void Describe(S& s) {
    s.op("Take", &HostSink::Take);
  }
  void Take(const std::string& text) {
    got.push_back(text);
    offMain += std::this_thread::get_id() != mainThread;
  }
  static inline std::vector<std::string> got;
  static inline int offMain = 0;
  static inline std::thread::id mainThread;
};
SW_COMPONENT(HostSink);

HostSink* MakeSink() {
  HostSink::got.clear();
  HostSink::offMain = 0;
  HostSink::mainThread = std::this_thread::get_id();
  return sw::World::Get().CreateObject("Sink")->AddComponent<HostSink>();
}

// Each test: a fresh program whose host is the Java class, bound as on a phone.
class JniHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_vm, nullptr);
    Boot(Fixtures());
    std::vector<std::string> problems;
    ASSERT_TRUE(sw::jni::Bind(g_vm, {seaward::kHostClass}, &problems))
        << ::testing::PrintToString(problems);
    sw::Host::SetFactory(sw::jni::HostFactory());
    HelperCall("clear");
    printedBefore_ = Printed().size();
  }
  void TearDown() override {
    sw::Trace::Close();
    sw::Host::SetFactory(nullptr);
    sw::jni::Unbind();
    ExpectNoJavaException();
    const std::string printed = Printed().substr(printedBefore_);
    EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
  }
  game::SendMsgAndroidUtil* Bridge() {
    Load("NAV_BRIDGE");
    Step(1);
    return game::SendMsgAndroidUtil::Instance();
  }

 private:
  size_t printedBefore_ = 0;
};

seaward::ScriptEvent Event(seaward::ScriptEvent::Kind kind, float x = 0, float y = 0) {
  seaward::ScriptEvent e;
  e.kind = kind;
  e.x = x, e.y = y;
  return e;
}

constexpr const char* kGranted = "有参奖励发放!";

std::vector<std::string> TracedHostTexts(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    Json j = Json::parse(line, nullptr, false);
    if (j.is_object() && j["ev"] == "host") out.push_back(j["text"]);
  }
  return out;
}

// A headless run from 220 m that loses three hearts on birds and takes the continue offer; the
// Java host answers the video request 150 ms later from its own thread. The script is the one
// of the recorded-host test of the same flow, without its scripted answer.
TEST_F(JniHost, TheContinueVideoIsAnsweredFromJavaAndAppliedOnTheMainThread) {
  seaward::Options o;
  o.headless = true;
  o.scene = "GAMEPLAY";
  // The script's lost hearts meet the birds of the column from before the first-minute tuning
  // (docs/balance.md), as in the recorded-host test.
  o.sets = seaward::test::BalanceBeforeTuning();
  o.sets.insert(o.sets.begin(), "Manager.ForceStartingJumpTo=12");
  o.dataDir = TempDir("data").string();
  o.host = "app";  // as on a phone: the host installed before start stays
  std::string err;
  std::ostringstream trace;
  sw::Trace::Open(&trace);
  ASSERT_TRUE(seaward::SetUpEngine(o, SEAWARD_BINARY, &err)) << err;
  seaward::InputScript script;
  ASSERT_TRUE(seaward::ParseInputScript(
      "60 down 540 900\n74 up\n84 tap 880 900\n95 tap 880 900\n117 tap 880 900\n"
      "137 tap 200 900\n620 down 540 900\n633 up\n641 tap 880 900\n662 tap 200 900\n"
      "684 tap 880 900\n1180 down 540 900\n1213 up\n1228 tap 200 900\n1246 tap 200 900\n"
      "1254 tap 200 900\n1279 tap 200 900\n1299 tap 200 900\n1320 tap 200 900\n",
      "continue.txt", script, &err))
      << err;

  // What happens in which frame, and where in it: the reward's log line must come before the
  // frame's updates, at the step where host messages are delivered.
  struct Seen {
    long long frame;
    std::string what;
    bool onMain;
  };
  std::vector<Seen> seen;
  long long frame = 0;
  const auto main = std::this_thread::get_id();
  sw::Debug::sink = [&](sw::LogLevel, const std::string& text) {
    seen.push_back({frame, text, std::this_thread::get_id() == main});
  };
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  SetReceiver(game::ReciveAndroidMsgUtil::Instance()->object().name, 150);

  sw::InputFrame input;
  long long rewardFrame = 0, jumpFrame = 0;
  int heightAsked = 0, heightAfter = 0, heartsAfter = 0;
  float scaleAsked = -1, scaleAfter = -1;
  // The Java host answers from a thread of its own whenever that thread gets to run, which on a
  // busy machine may be late: the frames wait for its answer however long it takes. From the
  // moment it has answered the run is counted in frames: the reward in the next, the jump after.
  long long lastFrame = LLONG_MAX;
  for (frame = 1; !jumpFrame && frame <= lastFrame; ++frame) {
    input.pointerPressed = input.pointerReleased = false;
    if (auto it = script.byFrame.find(frame); it != script.byFrame.end())
      for (const seaward::ScriptEvent& e : it->second) {
        if (e.kind == seaward::ScriptEvent::Down) {
          input.pointerPressed = input.pointerHeld = true;
          input.pointerPos = {e.x, e.y};
        } else if (e.kind == seaward::ScriptEvent::Up) {
          input.pointerReleased = true;
          input.pointerHeld = false;
        }
      }
    if (frame == 1500) {
      ASSERT_TRUE(At("Canvas/ContinuePanel")->activeInHierarchy()) << "no continue offer";
      heightAsked = game::Distance::Value;
      scaleAsked = sw::Time::timeScale();
      Click("Canvas/ContinuePanel/Continue");
    }
    sw::World::Get().Frame(1.0 / 60.0, input);
    seen.push_back({frame, "update", true});
    if (frame > 1500 && !rewardFrame) {
      if (std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.what == kGranted; })) {
        rewardFrame = frame;
        heartsAfter = game::Player::health;
        heightAfter = game::Distance::Value;
        scaleAfter = sw::Time::timeScale();
        input = {};
        script.byFrame[frame + 60].push_back(Event(seaward::ScriptEvent::Down, 540, 900));
        script.byFrame[frame + 80].push_back(Event(seaward::ScriptEvent::Up));
      } else if (lastFrame == LLONG_MAX && HelperInt("answered") > 0) {
        lastFrame = frame + 200;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the video plays
      }
    }
    if (rewardFrame && game::Player::state == game::State::jumping) jumpFrame = frame;
  }
  sw::Debug::sink = nullptr;
  sw::Trace::Close();

  ASSERT_GT(rewardFrame, 1500) << "the reward never came";
  EXPECT_EQ(scaleAsked, 0.0f) << "the game stands still while the video plays";
  EXPECT_EQ(heartsAfter, 3);
  EXPECT_EQ(heightAfter, heightAsked);
  EXPECT_EQ(scaleAfter, 1.0f);
  EXPECT_GT(jumpFrame, rewardFrame) << "the run goes on";
  EXPECT_EQ(HelperInt("answered"), 1);
  int granted = -1;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].what == kGranted) granted = int(i);
  ASSERT_GE(granted, 0);
  EXPECT_TRUE(seen[size_t(granted)].onMain);
  EXPECT_EQ(seen[size_t(granted)].frame, rewardFrame);
  int lastUpdate = granted;
  while (lastUpdate >= 0 && seen[size_t(lastUpdate)].what != "update") --lastUpdate;
  ASSERT_GE(lastUpdate, 0);
  EXPECT_EQ(seen[size_t(lastUpdate)].frame, rewardFrame - 1)
      << "delivered after the updates of its frame began";

  // Everything the game sent is what the Java host received, and what the trace shows.
  const std::vector<std::string> received = Received();
  EXPECT_EQ(received, TracedHostTexts(trace.str()));
  const std::vector<std::string> expected = {"OpenContinuePanel", "RewardIsContinuePlay"};
  EXPECT_EQ(std::vector<std::string>(received.end() - std::min<size_t>(received.size(), 2),
                                     received.end()),
            expected);
}

TEST_F(JniHost, TextsReachJavaAsUtf16) {
  struct Case {
    std::string sent;
    const char* java;
  } cases[] = {
      {"鱼跃", "Click\\u9c7c\\u8dc3"},
      {"🐟", "Click\\ud83d\\udc1f"},  // beyond the basic plane: a surrogate pair
      {std::string("a\0b", 3), "Clicka\\u0000b"},
      {"\xff", "Click\\ufffd"},
      {"\xe9\xb1", "Click\\ufffd"},                    // cut short
      {"\xed\xa0\x80", "Click\\ufffd\\ufffd\\ufffd"},  // an encoded surrogate
      {"\xc0\xaf!", "Click\\ufffd\\ufffd!"},           // overlong
  };
  game::SendMsgAndroidUtil* s = Bridge();
  ASSERT_NE(s, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].java);
    s->ClickSelectBtn(cases[i].sent);
    EXPECT_EQ(ReceivedEscaped(int(i)), cases[i].java);
  }
}

TEST_F(JniHost, TextsFromJavaArriveAsUtf8) {
  Load("NAV_BRIDGE");
  MakeSink();
  {
    LocalFrame f;
    jclass h = HelperClass();
    Env()->CallStaticVoidMethod(
        h, Static(h, "sendHardTexts", "(Ljava/lang/String;Ljava/lang/String;)V"), Ascii("Sink"),
        Ascii("Take"));
    ExpectNoJavaException();
  }
  EXPECT_TRUE(HostSink::got.empty()) << "nothing before the next frame";
  Step(1);
  const std::vector<std::string> expected = {"鱼跃",
                                             "🐟!",
                                             "a\xEF\xBF\xBD"
                                             "b",
                                             "\xEF\xBF\xBD",
                                             std::string("x\0y", 3),
                                             "",
                                             ""};
  EXPECT_EQ(HostSink::got, expected);
  EXPECT_EQ(HostSink::offMain, 0);
}

TEST_F(JniHost, ABurstFromManyThreadsArrivesWholeInOrderOnTheMainThread) {
  constexpr int kThreads = 8, kEach = 200;
  Load("NAV_BRIDGE");
  MakeSink();
  jobject threads = nullptr;
  {
    LocalFrame f;
    jclass h = HelperClass();
    jobject local = Env()->CallStaticObjectMethod(
        h, Static(h, "burst", "(Ljava/lang/String;Ljava/lang/String;II)[Ljava/lang/Thread;"),
        Ascii("Sink"), Ascii("Take"), kThreads, kEach);
    ExpectNoJavaException();
    threads = Env()->NewGlobalRef(local);
  }
  // Frames go on while the threads send, however late a busy machine starts or resumes them;
  // once Java says they have all ended, one more frame takes the last of them.
  int frames = 0;
  for (bool done = false; !done; ++frames) {
    LocalFrame f;
    jclass h = HelperClass();
    done =
        Env()->CallStaticBooleanMethod(h, Static(h, "finished", "([Ljava/lang/Thread;)Z"), threads);
    ExpectNoJavaException();
    Step(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Env()->DeleteGlobalRef(threads);
  std::vector<int> per(kThreads, 0);
  for (const std::string& text : HostSink::got) ++per[size_t(std::stoi(text))];
  ASSERT_EQ(HostSink::got.size(), size_t(kThreads * kEach))
      << "after " << frames << " frames, by thread: " << ::testing::PrintToString(per);
  EXPECT_EQ(HostSink::offMain, 0);
  std::vector<int> next(kThreads, 0);
  for (const std::string& text : HostSink::got) {
    const int t = std::stoi(text.substr(0, text.find(':')));
    const int k = std::stoi(text.substr(text.find(':') + 1));
    ASSERT_EQ(k, next[size_t(t)]) << "thread " << t << " out of order";
    ++next[size_t(t)];
  }
}

TEST_F(JniHost, MessagesToNobodyAreLoggedAndIgnored) {
  Load("NAV_BRIDGE");
  MakeSink();
  LogCapture log;
  SendFromJava("Nobody", "GetAndroidMsg", "RewardIsContinuePlay");
  SendFromJava("Sink", "Explode", "now");
  SendFromJava("Sink", "Take", "still here");
  Step(2);
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Warning,
                        "host message GetAndroidMsg to \"Nobody\" found no receiver"));
  EXPECT_TRUE(
      log.HasAt(sw::LogLevel::Warning, "host message Explode to \"Sink\" found no receiver"));
  EXPECT_EQ(HostSink::got, std::vector<std::string>{"still here"});
}

TEST_F(JniHost, AnExceptionInInvokeIsClearedAndLogged) {
  game::SendMsgAndroidUtil* s = Bridge();
  ASSERT_NE(s, nullptr);
  LogCapture log;
  s->ClickSelectBtn("Throw");
  ExpectNoJavaException();
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Error,
                        "host: com.android.boot.faker.AndroidHelper.invoke(\"ClickThrow\") threw "
                        "java.lang.IllegalStateException: the host refused ClickThrow"))
      << ::testing::PrintToString(log.lines);
  s->ClickSelectBtn("Fish");
  EXPECT_EQ(Received(), (std::vector<std::string>{"ClickThrow", "ClickFish"}));
}

TEST_F(JniHost, AMissingClassOrMethodIsReportedOnceAndTheGamePlaysOn) {
  struct Case {
    const char* javaClass;
    const char* report;
  } cases[] = {
      {"com.android.boot.faker.Nowhere", "host: no Java class com.android.boot.faker.Nowhere"},
      {"com.android.boot.faker.HelperWithoutInvoke",
       "host: the Java class com.android.boot.faker.HelperWithoutInvoke has no method void "
       "invoke(String)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.javaClass);
    Boot();
    std::vector<std::string> problems;
    EXPECT_FALSE(sw::jni::Bind(g_vm, {c.javaClass}, &problems));
    EXPECT_EQ(problems, std::vector<std::string>{c.report});
    // The game asks for its class by name; here it finds the broken one in its place.
    sw::Host::SetFactory(
        [javaClass = std::string(c.javaClass)](const std::string&, std::string* e) {
          return sw::jni::HostFactory()(javaClass, e);
        });
    LogCapture log;
    for (int round = 0; round < 2; ++round) {  // each round's HOME looks for the host anew
      Load("HOME");
      Step(30);
      Click("Canvas/Play");
      ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEPLAY"; }));
      Step(30);
    }
    EXPECT_EQ(log.Count(c.report), 1);
    EXPECT_EQ(log.Count("JavaObject异常"), 2);
  }
  // Without the bridge class the host's answers cannot come in; the game is told once.
  Boot(Fixtures());
  std::vector<std::string> problems;
  EXPECT_FALSE(sw::jni::Bind(g_vm, {seaward::kHostClass}, &problems, "seaward.Nowhere"));
  sw::Host::SetFactory(sw::jni::HostFactory());
  LogCapture log;
  game::SendMsgAndroidUtil* s = Bridge();
  ASSERT_NE(s, nullptr);
  s->ClickStartGameBtn();
  Load("NAV_BRIDGE");
  Step(1);
  game::SendMsgAndroidUtil::Instance()->ClickStartGameBtn();
  EXPECT_EQ(log.Count("host: no Java class seaward.Nowhere; the host's messages cannot reach the "
                      "game"),
            1);
  EXPECT_EQ(Received(), (std::vector<std::string>{"StartGame", "StartGame"}));
}

// Every string and host object the game made is free for Java's collector afterwards: no local
// or global reference is left behind (AddressSanitizer watches the native side of the same run).
TEST_F(JniHost, AThousandMessagesLeaveNothingBehind) {
  game::SendMsgAndroidUtil* s = Bridge();
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 1000; ++i) s->ClickSelectBtn("鱼" + std::to_string(i));
  for (int i = 0; i < 1000; ++i) {
    std::string e;
    auto host = sw::Host::Create(seaward::kHostClass, &e);
    ASSERT_TRUE(host) << e;
    if (i % 100 == 0) host->Call("invoke", "again");
  }
  EXPECT_EQ(Received().size(), 1010u);
  EXPECT_EQ(HelperInt("liveTexts"), 0);
  EXPECT_LE(HelperInt("liveInstances"), 1) << "the game's own host object may live on";
}

// The stand-in host that android/hoststub ships, itself: a continue video asked of it is granted
// two seconds later, to the scene object that takes the host's messages on every scene.
class JniStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_vm, nullptr);
    Boot(Fixtures());
    std::vector<std::string> problems;
    ASSERT_TRUE(sw::jni::Bind(g_vm, {seaward::kHostClass}, &problems))
        << ::testing::PrintToString(problems);
    sw::Host::SetFactory(sw::jni::HostFactory());
  }
  void TearDown() override {
    sw::Host::SetFactory(nullptr);
    sw::jni::Unbind();
    ExpectNoJavaException();
  }
};

TEST_F(JniStandIn, ItsRewardReachesTheScenesReceiver) {
  Load("NAV_BRIDGE");
  Step(1);
  game::SendMsgAndroidUtil* s = game::SendMsgAndroidUtil::Instance();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(At(game::ReciveAndroidMsgUtil::kObjectName), nullptr);
  LogCapture log;
  bool rewarded = false;
  s->ClickWatchAdBtn("IsContinuePlay", [&] { rewarded = true; });
  // Frames go on while the stand-in's two seconds pass, as they would on a phone; a reward that
  // finds no receiver is logged and the loop runs out.
  for (int frame = 0; frame < 1500 && !rewarded && !log.Contains("found no receiver"); ++frame) {
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string said;
  for (const auto& [level, text] : log.lines) said += text + "\n";
  EXPECT_TRUE(rewarded) << said;
  EXPECT_FALSE(log.Contains("found no receiver")) << said;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new JavaVm);
  return RUN_ALL_TESTS();
}
