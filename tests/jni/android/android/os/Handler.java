package android.os;

/**
 * Android's Handler as far as the stand-in host uses it, for running that host on a desktop
 * Java VM: each posted task runs once its delay has passed, on a thread of its own (on a phone,
 * the main thread's loop).
 */
public class Handler {
  public Handler(Looper looper) {}

  public final boolean postDelayed(Runnable r, long delayMillis) {
    Thread t = new Thread(() -> {
      try {
        Thread.sleep(delayMillis);
      } catch (InterruptedException e) {
        return;
      }
      r.run();
    }, "looper");
    t.setDaemon(true);
    t.start();
    return true;
  }
}
