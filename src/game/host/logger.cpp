/*
 * Thin wrappers that send log lines to the engine and keep small strings in the preferences under
 * keys the caller chooses. The error path depends on the debug switch, while plain logging does
 * not.
 */
#include "host/logger.h"

#include "platform/base/log.h"
#include "platform/base/md5.h"
#include "platform/base/statics.h"
#include "platform/device/device.h"
#include "platform/save/prefs.h"

namespace game {

void Logger::Log(const std::string& info) { sw::Debug::Log(info); }

void Logger::LogError(const std::string& info) {
  if (bDebug) sw::Debug::LogWarning(info);
}

std::string GameConfig::GetMD5Hash(const std::string& input) { return sw::Md5Hex(input); }

std::string GameConfig::GetIdentifier() { return sw::Device::info().uniqueId; }

std::string GameConfig::AcquireCurrentDataTime() {
  std::string now = sw::Device::LocalDateTime();
  const auto blank = now.find(' ');
  // Keeps the part before the first blank, so "YYYY-MM-DD HH:MM:SS" gives "YYYY-MM-DD"; a text
  // without a blank is returned whole.
  return blank == std::string::npos ? now : now.substr(0, blank);
}

void GameConfig::SeveCurrentDataTime(const std::string& Key) {
  sw::Prefs::SetString(Key, AcquireCurrentDataTime());
}

std::string GameConfig::GetCurrentDataTime(const std::string& Key) {
  return sw::Prefs::GetString(Key);
}

void GameConfig::SeveSpecialGiftBag(const std::string& Key, const std::string& Value) {
  sw::Prefs::SetString(Key, Value);
}

std::string GameConfig::GetSpecialGiftBag(const std::string& Key) {
  return sw::Prefs::GetString(Key);
}

}  // namespace game
