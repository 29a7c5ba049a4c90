// UNTESTED on the development machines (no Android SDK or NDK there): see docs/android.md.
package seaward;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, loading SDL and the game's native library ("main", whose
 * JNI_OnLoad binds the host classes). Pausing, resuming and the back key are SDL's: they reach
 * the game as a lost window focus (the pause panel), a regained one, and the key "Escape".
 */
public class SeawardActivity extends SDLActivity {
  @Override
  protected String[] getLibraries() {
    return new String[] {"SDL2", "main"};
  }
}
