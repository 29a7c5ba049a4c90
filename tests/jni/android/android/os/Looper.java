package android.os;

/** Android's main looper as far as the stand-in host needs one: there is only the one. */
public final class Looper {
  private static final Looper main = new Looper();

  private Looper() {}

  public static Looper getMainLooper() {
    return main;
  }
}
