// The Android build's entry (docs/android.md). SDL's Java activity loads libmain.so from the
// application's UI thread: JNI_OnLoad binds the host classes there, while the application's
// class loader is at hand. SDL then calls main() on a thread of its own, and the game plays as in
// a window, with the application's Java class as its host.
//
// Compiled on the desktop (where a JDK is found) to keep it in step with the code it calls; it is
// linked and run only by the Android build.
#include <SDL.h>
#include <SDL_main.h>
#include <jni.h>

#include <cstdlib>
#include <string>

#include "apk_assets.h"
#include "desktop.h"
#include "options.h"
#include "platform/backends/jni/jni_host.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "setup.h"

// Another app took the sound (a call, a voice message) while the game is on screen: the game
// pauses as when the window loses its focus (SeawardActivity's audio focus listener calls this,
// from the UI thread; SDL's event queue takes events from any thread).
extern "C" JNIEXPORT void JNICALL Java_seaward_SeawardActivity_nativeAudioFocusLost(JNIEnv*,
                                                                                    jclass) {
  SDL_Window* window = SDL_GetKeyboardFocus();
  if (!window) return;  // not on screen: the activity's own pause has stopped the game already
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  // What is missing is logged when the game first asks for its host; the game plays without.
  sw::jni::Bind(vm, {seaward::kHostClass});
  return JNI_VERSION_1_6;
}

int main(int argc, char** argv) {
  // The back key arrives as a key ("Escape": the exit dialog, or the pause during a dive) rather
  // than closing the activity behind the game's back.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // The picture is 9:16: upright only. Without the hint a resizable window asks SDL's activity
  // for every rotation the sensor gives, whatever the manifest says.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
  seaward::Options o;
  o.host = "app";
#ifdef __ANDROID__
  // The saves, and the assets and scenes copied out of the package, live in the app's storage.
  const char* dir = SDL_AndroidGetInternalStoragePath();
  if (!dir) {
    SDL_Log("seaward: no storage of the app's own: %s", SDL_GetError());  // logcat
    return 2;
  }
  o.dataDir = dir;
  const std::string data = o.dataDir + "/game";
  std::string error;
  if (!seaward::UnpackAssets("", data, &error)) {
    SDL_Log("seaward: %s", error.c_str());
    return 2;
  }
  setenv("SEAWARD_ASSETS", (data + "/assets").c_str(), 1);
  setenv("SEAWARD_SCENES", (data + "/scenes").c_str(), 1);
  // The vibrate switch's buzzes, through the activity (the VIBRATE permission of the manifest).
  // Called on the game's thread, which SDL has attached to the VM.
  sw::Device::SetVibrator([](int ms) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) return;
    jclass cls = env->GetObjectClass(activity);  // the app's class loader, unlike FindClass here
    jmethodID vibrate = env->GetStaticMethodID(cls, "vibrate", "(I)V");
    if (vibrate) env->CallStaticVoidMethod(cls, vibrate, jint(ms));
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(activity);
  });
#endif
  sw::Host::SetFactory(sw::jni::HostFactory());
  return seaward::RunDesktop(o, argc > 0 ? argv[0] : "");
}
