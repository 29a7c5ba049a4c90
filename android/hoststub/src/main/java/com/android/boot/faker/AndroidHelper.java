// Driven on the desktop by tests/jni (the JniStandInHost test, over stand-ins of the Android
// classes it uses); never run on a phone here: see docs/android.md.
package com.android.boot.faker;

import android.os.Handler;
import android.os.Looper;
import android.util.Log;

/**
 * A stand-in for the host application's class, for an APK built without the host's library: it
 * writes every message to the log and grants every reward two seconds after it was asked for, as
 * if a rewarded video had been watched to the end. The real host replaces this class.
 */
public class AndroidHelper {
  /**
   * The scene object that takes the host's messages: its name in scenes/*.json (the component on
   * it is ReciveAndroidMsgUtil, but messages go to objects by name).
   */
  public static final String RECEIVER = "AndroidMsgReceiver";

  private static final Handler main = new Handler(Looper.getMainLooper());

  public void invoke(String text) {
    Log.i("SeawardHost", text);
    if (text.startsWith("Reward")) {
      main.postDelayed(() -> seaward.HostBridge.sendMessage(RECEIVER, "GetAndroidMsg", text), 2000);
    }
  }
}
