// The game's door to the settings store. Every write is traced ("save" lines), but for the
// daily board's ("board." keys: the player's token, the dives waiting to be sent), which are no
// part of any run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sw {

class SettingsStore;

class Prefs {
 public:
  static int GetInt(const std::string& key, int unsetValue = 0);
  static void SetInt(const std::string& key, int value);
  // Several ints in one write (all or none).
  static void SetInts(const std::vector<std::pair<std::string, int>>& values);
  static std::string GetString(const std::string& key);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  // Counts the writes made through here and the stores put in place, so that a display can
  // follow the saves without reading the store every frame. Writes made straight to store() and
  // by other programs are not counted.
  static unsigned long long Revision();
  // The program's store; an in-memory one until a backend opens the real one.
  static void Use(std::unique_ptr<SettingsStore> store);
  static SettingsStore& store();
  static void ResetToMemory();
  // Takes the program's store out (an in-memory one takes its place): a program reset that must
  // keep the player's saves as they are puts it back with Use.
  static std::unique_ptr<SettingsStore> Take();
};

}  // namespace sw
