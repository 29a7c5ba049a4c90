// The Android application as the game's host, over JNI. A host object is an instance of the
// application's Java class (made with its constructor without arguments); every outbound
// message is one call of its method "invoke(String)". Inbound, the application calls the static
// native method seaward.HostBridge.sendMessage(object, operation, text) from any thread; the
// message is queued (sw::Host::Post) and delivered on the game's main thread at the next frame.
//
// Texts cross as real UTF-8 and UTF-16 both ways (see utf16.h), never as JNI's modified UTF-8.
// Every local reference is released before a call returns, so a game thread that never goes
// back to Java does not pile them up. A Java exception thrown by "invoke" is cleared and logged.
// A class or method that cannot be found is logged once, and the game goes on as with no host.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "platform/device/host.h"

namespace sw::jni {

// The Java class that carries the native inbound method.
constexpr const char* kBridgeClass = "seaward.HostBridge";

// Call once the VM is known, on a thread whose class loader sees the application's classes: on
// Android that is JNI_OnLoad, which runs on the Java thread loading the library; the game's own
// thread would only see the system's classes there. Looks up each host class with its
// constructor and "invoke", and gives the bridge class its native method. False with `problems`
// (also logged when first used) when something is missing; what was found still works.
bool Bind(JavaVM* vm, const std::vector<std::string>& hostClasses,
          std::vector<std::string>* problems = nullptr, const char* bridgeClass = kBridgeClass);

// Makes host objects of the bound classes (for sw::Host::SetFactory). A class not bound
// beforehand is looked up on the calling thread.
Host::Factory HostFactory();

// Drops every global reference and the native method; host objects still alive keep working.
void Unbind();

}  // namespace sw::jni
