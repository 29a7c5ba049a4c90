/*
 * Turns Java classes into host objects and lets Java send messages back. Bind fills the shared
 * table g with class references, method ids and the registered native method; Create finds a class
 * there, or looks it up late, and wraps a new instance in a JniHostObject. That object carries its
 * own VM pointer and references, so it does not depend on g afterwards. Nothing locks g, so Bind,
 * Create and Unbind must not overlap. Failed JNI lookups leave an exception pending, which is
 * cleared before other Java work goes on.
 */
#include "jni_host.h"

#include <algorithm>
#include <memory>

#include "platform/base/log.h"
#include "platform/time/trace.h"
#include "utf16.h"

namespace sw::jni {

namespace {

// After Look exactly one of cls and problem is set. Failed classes stay in the table too, so that
// Create can repeat the reason without another lookup.
struct HostClass {
  std::string name;      // as the game names it: "com.android.boot.faker.AndroidHelper"
  jclass cls = nullptr;  // a global reference
  jmethodID ctor = nullptr, invoke = nullptr;
  std::string problem;  // why no object of it can be made; empty when it can
  bool reported = false;
};

struct Binding {
  JavaVM* vm = nullptr;
  std::vector<HostClass> classes;
  jclass bridge = nullptr;
  std::vector<std::string> unreported;  // bridge problems, logged with the first lookup
} g;

// The calling thread's environment; a native thread that has none yet is attached for good
// (on Android SDL attaches the game's thread itself).
JNIEnv* Env(JavaVM* vm) {
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) return nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

// FindClass wants slashes: "seaward.HostBridge" becomes "seaward/HostBridge".
std::string SlashName(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

std::string ToUtf8(JNIEnv* env, jstring s) {
  if (!s) return {};
  // Counts UTF-16 units, not characters: one character beyond the basic plane counts as two, which
  // is just the room the copy needs.
  const jsize length = env->GetStringLength(s);
  std::u16string units(size_t(length), u'\0');
  // A copy into our own buffer: nothing to release, and no pinning of the Java string.
  env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(units.data()));
  return Utf16ToUtf8(units);
}

// Null (with a pending exception) only when Java is out of memory.
jstring ToJava(JNIEnv* env, const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
}

// Clears the pending exception and says what it was ("java.lang.IllegalStateException: …").
// Call inside a local frame: the references made here go with it.
std::string TakeException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  // Cleared before the calls below, as JNI does not allow them while an exception is pending;
  // `thrown` keeps the object reachable.
  env->ExceptionClear();
  if (!thrown) return "an exception";
  jclass cls = env->GetObjectClass(thrown);
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  jobject text = toString ? env->CallObjectMethod(thrown, toString) : nullptr;
  if (env->ExceptionCheck()) {  // toString itself threw
    env->ExceptionClear();
    return "an exception that cannot describe itself";
  }
  return text ? ToUtf8(env, static_cast<jstring>(text)) : "an exception";
}

void Look(JNIEnv* env, HostClass& h) {
  jclass local = env->FindClass(SlashName(h.name).c_str());
  if (!local) {
    env->ExceptionClear();
    h.problem = "host: no Java class " + h.name;
    return;
  }
  h.ctor = env->GetMethodID(local, "<init>", "()V");
  if (!h.ctor) {
    env->ExceptionClear();
    h.problem = "host: the Java class " + h.name + " has no constructor without arguments";
  }
  h.invoke = env->GetMethodID(local, "invoke", "(Ljava/lang/String;)V");
  // With the constructor missing as well, the first problem is kept and the clear below removes
  // this lookup's exception.
  if (!h.invoke && h.problem.empty()) {
    env->ExceptionClear();
    h.problem = "host: the Java class " + h.name + " has no method void invoke(String)";
  }
  env->ExceptionClear();
  // FindClass gave a local reference, which dies with the native call. The global one also keeps
  // the class loaded, and with it the method ids valid.
  if (h.problem.empty()) h.cls = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
}

// seaward.HostBridge.sendMessage(String object, String operation, String text), from any Java
// thread. Only the queue is touched here; the game hears of it on its own thread.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
  Host::Post(ToUtf8(env, object), ToUtf8(env, method), ToUtf8(env, text));
}

class JniHostObject final : public HostObject {
 public:
  // Takes over `self`, which must be a global reference: the destructor deletes it.
  JniHostObject(JavaVM* vm, jobject self, jmethodID invoke, std::string className)
      : vm_(vm), self_(self), invoke_(invoke), className_(std::move(className)) {}
  ~JniHostObject() override {
    if (JNIEnv* env = Env(vm_)) env->DeleteGlobalRef(self_);
  }
  JniHostObject(const JniHostObject&) = delete;
  JniHostObject& operator=(const JniHostObject&) = delete;

  void Call(const std::string& method, const std::string& text) override {
    Trace::Emit("host", {{"method", method}, {"text", text}});
    JNIEnv* env = Env(vm_);
    if (!env) {
      Debug::LogError("host: this thread cannot reach Java; \"" + text + "\" was not sent");
      return;
    }
    // Local references made from here on, including those in Method and TakeException, are
    // released together by PopLocalFrame. Each return after this point would have to pop first.
    if (env->PushLocalFrame(8) != JNI_OK) {
      Debug::LogError("host: Java is out of memory; \"" + text + "\" was not sent");
      env->ExceptionClear();
      return;
    }
    jmethodID target = method == "invoke" ? invoke_ : Method(env, method);
    if (target) {
      jstring arg = ToJava(env, text);
      if (arg) env->CallVoidMethod(self_, target, arg);
      // Also catches a failed ToJava: the call is skipped then, and the pending out-of-memory
      // error is logged here.
      if (env->ExceptionCheck())
        Debug::LogError("host: " + className_ + "." + method + "(\"" + text + "\") threw " +
                        TakeException(env));
    }
    env->PopLocalFrame(nullptr);
  }

 private:
  // Another method than "invoke", by name with one text argument; missing: reported once.
  jmethodID Method(JNIEnv* env, const std::string& name) {
    for (auto& [n, id] : others_)
      if (n == name) return id;
    jclass cls = env->GetObjectClass(self_);
    jmethodID id = env->GetMethodID(cls, name.c_str(), "(Ljava/lang/String;)V");
    if (!id) {
      env->ExceptionClear();
      Debug::LogError("host: the Java class " + className_ + " has no method void " + name +
                      "(String)");
    }
    // A missing method is remembered with a null id, so the next call with that name finds it
    // above and returns null without a second lookup or log line.
    others_.emplace_back(name, id);
    return id;
  }

  JavaVM* vm_;
  jobject self_;
  jmethodID invoke_;
  std::string className_;
  std::vector<std::pair<std::string, jmethodID>> others_;
};

std::shared_ptr<HostObject> Create(const std::string& className, std::string* error) {
  // Bind only collects the bridge's problems; they are logged here once and then forgotten.
  for (const std::string& p : g.unreported) Debug::LogError(p);
  g.unreported.clear();
  JNIEnv* env = Env(g.vm);
  if (!env) {
    if (error) *error = "host: no Java VM";
    return nullptr;
  }
  auto it = std::find_if(g.classes.begin(), g.classes.end(),
                         [&](const HostClass& h) { return h.name == className; });
  if (it == g.classes.end()) {
    g.classes.push_back(HostClass{className, nullptr, nullptr, nullptr, {}, false});
    // Taken anew because push_back may have moved the vector's elements.
    it = g.classes.end() - 1;
    Look(env, *it);
  }
  HostClass& h = *it;
  if (!h.problem.empty()) {
    // The log gets the problem once per class, while the caller gets it in `error` on every try.
    if (!h.reported) Debug::LogError(h.problem);
    h.reported = true;
    if (error) *error = h.problem;
    return nullptr;
  }
  if (env->PushLocalFrame(8) != JNI_OK) {
    env->ExceptionClear();
    if (error) *error = "host: Java is out of memory";
    return nullptr;
  }
  jobject local = env->NewObject(h.cls, h.ctor);
  std::shared_ptr<HostObject> made;
  if (env->ExceptionCheck() || !local) {
    const std::string why = "host: new " + h.name + "() threw " + TakeException(env);
    Debug::LogError(why);
    if (error) *error = why;
  } else {
    // The global reference is made before the frame is popped, since `local` ends with the frame.
    made = std::make_shared<JniHostObject>(g.vm, env->NewGlobalRef(local), h.invoke, h.name);
  }
  env->PopLocalFrame(nullptr);
  return made;
}

}  // namespace

bool Bind(JavaVM* vm, const std::vector<std::string>& hostClasses,
          std::vector<std::string>* problems, const char* bridgeClass) {
  // Binding again starts from an empty table, with the references of the earlier binding released.
  Unbind();
  g.vm = vm;
  JNIEnv* env = Env(vm);
  std::vector<std::string> found;
  if (!env) {
    found.push_back("host: no Java VM");
  } else {
    for (const std::string& name : hostClasses) {
      g.classes.push_back(HostClass{name, nullptr, nullptr, nullptr, {}, false});
      Look(env, g.classes.back());
      // Not put in g.unreported: Create logs a class's problem itself when that class is first
      // asked for.
      if (!g.classes.back().problem.empty()) found.push_back(g.classes.back().problem);
    }
    jclass bridge = env->FindClass(SlashName(bridgeClass).c_str());
    static const JNINativeMethod kNatives[] = {
        {const_cast<char*>("sendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
    };
    if (!bridge) {
      env->ExceptionClear();
      found.push_back(std::string("host: no Java class ") + bridgeClass +
                      "; the host's messages cannot reach the game");
      g.unreported.push_back(found.back());
    } else if (env->RegisterNatives(bridge, kNatives, 1) != JNI_OK) {
      // RegisterNatives throws NoSuchMethodError when the class does not declare the method, so
      // the exception must go before the next JNI call.
      env->ExceptionClear();
      found.push_back(std::string("host: the Java class ") + bridgeClass +
                      " has no native method static void sendMessage(String, String, String)");
      g.unreported.push_back(found.back());
    } else {
      g.bridge = static_cast<jclass>(env->NewGlobalRef(bridge));
    }
    if (bridge) env->DeleteLocalRef(bridge);
  }
  // Overwritten even on success, so a list reused by the caller comes back empty.
  if (problems) *problems = found;
  return found.empty();
}

Host::Factory HostFactory() { return &Create; }

void Unbind() {
  // Before the first Bind the VM is null, Env gives null and only the reset below runs.
  if (JNIEnv* env = Env(g.vm)) {
    for (HostClass& h : g.classes)
      if (h.cls) env->DeleteGlobalRef(h.cls);
    if (g.bridge) {
      env->UnregisterNatives(g.bridge);
      env->DeleteGlobalRef(g.bridge);
    }
  }
  // The VM pointer goes too: until the next Bind, Create answers "host: no Java VM".
  g = Binding{};
}

}  // namespace sw::jni
