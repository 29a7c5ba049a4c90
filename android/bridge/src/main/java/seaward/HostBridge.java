package seaward;

/**
 * The way from the host application into the game. The game's native library gives this class
 * its method when it is loaded (see src/platform/backends/jni/jni_host.h).
 */
public final class HostBridge {
  private HostBridge() {}

  /**
   * Sends {@code text} to the operation {@code operation} ("GetAndroidMsg" for an earned reward,
   * "CustomReward" for an amount) of the game's scene object named {@code object}. Safe from any
   * thread: the message waits in a queue and the game hears it on its own thread at its next
   * frame, after the messages sent before it.
   */
  public static native void sendMessage(String object, String operation, String text);
}
