/*
 * Gives the local date and time as text, preferring a preset value to the system clock.
 */
#include "device.h"

#include <ctime>

namespace sw {

std::string Device::LocalDateTime() {
  if (!info_.localDateTime.empty()) return info_.localDateTime;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace sw
