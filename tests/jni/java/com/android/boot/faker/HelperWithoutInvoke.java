package com.android.boot.faker;

/** A host class of the wrong shape: its invoke takes a number, not a text. */
public class HelperWithoutInvoke {
  public void invoke(int code) {}
}
