package android.util;

/** Android's log as far as the stand-in host uses it: the lines go to standard output. */
public final class Log {
  private Log() {}

  public static int i(String tag, String msg) {
    System.out.println(tag + ": " + msg);
    return 0;
  }
}
