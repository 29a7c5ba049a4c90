package com.android.boot.faker;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import seaward.HostBridge;

/**
 * A stand-in for the host application's class, for the JNI host's test: it records every message
 * the game sends, answers a reward request ("Reward" + type) from a thread of its own after a
 * delay, and throws on "ClickThrow". The test reads it through its static methods.
 */
public class AndroidHelper {
  public static volatile String receiver = "";
  public static volatile long delayMillis = 100;

  private static final List<String> received = new ArrayList<>();
  private static final List<WeakReference<String>> texts = new ArrayList<>();
  private static final List<WeakReference<AndroidHelper>> instances = new ArrayList<>();
  private static final AtomicInteger answered = new AtomicInteger();

  public AndroidHelper() {
    synchronized (instances) {
      instances.add(new WeakReference<>(this));
    }
  }

  public void invoke(String text) {
    synchronized (received) {
      // A copy: the game's own string must be free to go once the call returns.
      received.add(new String(text));
      texts.add(new WeakReference<>(text));
    }
    if (text.equals("ClickThrow")) throw new IllegalStateException("the host refused " + text);
    if (text.startsWith("Reward")) {
      final String target = receiver;
      final long delay = delayMillis;
      Thread t = new Thread(() -> {
        try {
          Thread.sleep(delay);
        } catch (InterruptedException e) {
          return;
        }
        HostBridge.sendMessage(target, "GetAndroidMsg", text);
        answered.incrementAndGet();
      }, "host-reward");
      t.setDaemon(true);
      t.start();
    }
  }

  public static void clear() {
    synchronized (received) {
      received.clear();
      texts.clear();
    }
    answered.set(0);
  }

  public static int answered() {
    return answered.get();
  }

  public static String[] received() {
    synchronized (received) {
      return received.toArray(new String[0]);
    }
  }

  /** The i-th text in ASCII, every other UTF-16 unit written as backslash-u and four hex digits. */
  public static String escaped(int i) {
    String s;
    synchronized (received) {
      s = received.get(i);
    }
    StringBuilder b = new StringBuilder();
    for (char c : s.toCharArray()) {
      if (c >= 0x20 && c < 0x7f) b.append(c);
      else b.append(String.format("\\u%04x", (int) c));
    }
    return b.toString();
  }

  private static void collect() {
    for (int i = 0; i < 3; ++i) {
      System.gc();
      try {
        Thread.sleep(10);
      } catch (InterruptedException e) {
        return;
      }
    }
  }

  /** How many of the strings the game passed to invoke are still reachable after a collection. */
  public static int liveTexts() {
    collect();
    int n = 0;
    synchronized (received) {
      for (WeakReference<String> w : texts) n += w.get() != null ? 1 : 0;
    }
    return n;
  }

  /** How many objects of this class are still reachable after a collection. */
  public static int liveInstances() {
    collect();
    int n = 0;
    synchronized (instances) {
      for (WeakReference<AndroidHelper> w : instances) n += w.get() != null ? 1 : 0;
    }
    return n;
  }

  /** Texts that are hard to carry: beyond the basic plane, lone surrogates, a NUL. */
  public static void sendHardTexts(String object, String operation) {
    String[] hard = {"\u9c7c\u8dc3", "\ud83d\udc1f!", "a\ud800b", "\udc00", "x\u0000y", ""};
    for (String s : hard) HostBridge.sendMessage(object, operation, s);
    HostBridge.sendMessage(object, operation, null);
  }

  /** {@code threads} threads each send {@code each} texts "thread:k", k counting from 0. */
  public static Thread[] burst(String object, String operation, int threads, int each) {
    Thread[] all = new Thread[threads];
    for (int t = 0; t < threads; ++t) {
      final int id = t;
      all[t] = new Thread(() -> {
        for (int k = 0; k < each; ++k) HostBridge.sendMessage(object, operation, id + ":" + k);
      }, "host-burst-" + t);
      all[t].setDaemon(true);
    }
    for (Thread t : all) t.start();
    return all;
  }

  public static boolean finished(Thread[] threads) {
    for (Thread t : threads)
      if (t.isAlive()) return false;
    return true;
  }
}
