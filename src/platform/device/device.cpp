#include "platform/device/device.h"

#include <ctime>

#include "platform/device/input.h"
#include "platform/time/time.h"

namespace sw {

void Device::SetScreenSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (w == Screen::width() && h == Screen::height()) return;
  Screen::Set(w, h);
  info_.screenWidth = w;
  info_.screenHeight = h;
}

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

namespace sw {

std::string Device::ClockUtcDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string Device::UtcDateTime() {
  if (info_.utcDateTime.empty()) return ClockUtcDateTime();
  // A clock given at the start (headless, a replay) runs with the run's own time, so that a run
  // played again meets midnight at the same step.
  std::tm tm{};
  if (!strptime(info_.utcDateTime.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return info_.utcDateTime;
  const std::time_t at = timegm(&tm) + std::time_t(Time::realtimeAsDouble());
  gmtime_r(&at, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace sw
