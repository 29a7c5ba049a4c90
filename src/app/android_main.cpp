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
#include "platform/device/host.h"
#include "setup.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  // What is missing is logged when the game first asks for its host; the game plays without.
  sw::jni::Bind(vm, {seaward::kHostClass});
  return JNI_VERSION_1_6;
}

int main(int argc, char** argv) {
  // The back key arrives as a key ("Escape": the exit dialog, or the pause during a dive) rather
  // than closing the activity behind the game's back.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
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
#endif
  sw::Host::SetFactory(sw::jni::HostFactory());
  return seaward::RunDesktop(o, argc > 0 ? argv[0] : "");
}
