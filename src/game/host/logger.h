// The switchable logger of the service code, and configuration helpers.
#pragma once
#include <string>

#include "platform/base/statics.h"

namespace game {

class Logger {
 public:
  // Gates LogError alone: Log writes whatever the switch says.
  SW_STATIC(bool, bDebug, true);
  static void SetDebug(bool bValue) { bDebug = bValue; }
  static void Log(const std::string& info);
  static void LogError(const std::string& info);  // warning level, while bDebug
  // This and LogException drop their text, whatever bDebug holds.
  static void LogWarning(const std::string&) {}
  static void LogException(const std::string&) {}
};

class GameConfig {
 public:
  static std::string GetMD5Hash(const std::string& input);
  static std::string GetIdentifier();
  // Stores today's day under Key. GetCurrentDataTime reads that stored text back and does not
  // consult the clock; AcquireCurrentDataTime does.
  static void SeveCurrentDataTime(const std::string& Key);
  static std::string AcquireCurrentDataTime();
  static std::string GetCurrentDataTime(const std::string& Key);
  static void SeveSpecialGiftBag(const std::string& Key, const std::string& Value);
  static std::string GetSpecialGiftBag(const std::string& Key);
};

}  // namespace game
