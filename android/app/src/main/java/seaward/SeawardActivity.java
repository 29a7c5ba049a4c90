// UNTESTED on the development machines (no Android SDK or NDK there): see docs/android.md.
package seaward;

import android.content.Context;
import android.media.AudioManager;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.view.View;
import org.libsdl.app.SDL;
import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, loading SDL and the game's native library ("main", whose
 * JNI_OnLoad binds the host classes). Pausing, resuming and the back key are SDL's: they reach
 * the game as a lost window focus (the pause panel), a regained one, and the key "Escape".
 * Besides: the picture fills the screen with the system bars hidden (immersive), another app
 * taking the sound (a call, a voice message) pauses the game as a lost focus does, and the
 * vibrate switch's buzzes come through {@link #vibrate}.
 */
public class SeawardActivity extends SDLActivity {
  private AudioManager audio;

  private final AudioManager.OnAudioFocusChangeListener onAudioFocus = change -> {
    if (change == AudioManager.AUDIOFOCUS_LOSS
        || change == AudioManager.AUDIOFOCUS_LOSS_TRANSIENT) {
      nativeAudioFocusLost();
    }
  };

  @Override
  protected String[] getLibraries() {
    return new String[] {"SDL2", "main"};
  }

  @Override
  @SuppressWarnings("deprecation") // AudioFocusRequest needs API 26; minSdk is 21
  protected void onResume() {
    super.onResume();
    audio = (AudioManager) getSystemService(Context.AUDIO_SERVICE);
    if (audio != null) {
      audio.requestAudioFocus(onAudioFocus, AudioManager.STREAM_MUSIC, AudioManager.AUDIOFOCUS_GAIN);
    }
  }

  @Override
  @SuppressWarnings("deprecation")
  protected void onPause() {
    if (audio != null) audio.abandonAudioFocus(onAudioFocus);
    super.onPause();
  }

  @Override
  @SuppressWarnings("deprecation") // WindowInsetsController needs API 30
  public void onWindowFocusChanged(boolean hasFocus) {
    super.onWindowFocusChanged(hasFocus);
    if (!hasFocus) return;
    getWindow().getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
        | View.SYSTEM_UI_FLAG_FULLSCREEN | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION
        | View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION
        | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN);
  }

  /** A buzz of {@code ms} milliseconds; called by the game only while its vibrate switch is on. */
  @SuppressWarnings("deprecation")
  public static void vibrate(int ms) {
    Context context = SDL.getContext();
    Vibrator v = context == null ? null : (Vibrator) context.getSystemService(VIBRATOR_SERVICE);
    if (v == null || !v.hasVibrator()) return;
    if (Build.VERSION.SDK_INT >= 26) {
      v.vibrate(VibrationEffect.createOneShot(ms, VibrationEffect.DEFAULT_AMPLITUDE));
    } else {
      v.vibrate(ms);
    }
  }

  /** Pauses the game as a lost window focus does (src/app/android_main.cpp). */
  private static native void nativeAudioFocusLost();
}
