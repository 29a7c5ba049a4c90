// The browser's side of the saves. The web build has no SQLite: its SettingsStore keeps the
// key-values in one small file in a folder that the browser backs with IndexedDB, and hands the
// file to IndexedDB in the same task as every write, so that a best height survives a reload or
// a page closed at once.
#pragma once

namespace sw {

// Where the browser keeps the saves; also what DefaultDataDir() says in the web build.
constexpr const char* kBrowserSavesDir = "/saves";

// Mounts the IndexedDB-backed folder and starts copying what the browser kept into it. The copy
// finishes later, between frames: open the store only once BrowserSavesState() is no longer
// kPending.
void MountBrowserSaves();

enum class BrowserSaves {
  kPending,      // still reading from IndexedDB
  kReady,        // the saves of the last visit are in the folder
  kUnavailable,  // no IndexedDB (a private window, storage switched off): saves last this visit
};
BrowserSaves BrowserSavesState();

// Copies the whole folder to IndexedDB in the background; for a page that is being hidden or
// closed.
void FlushBrowserSaves();

}  // namespace sw
