#include "platform/device/device.h"

#include <ctime>

#include "platform/device/input.h"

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
  if (!info_.utcDateTime.empty()) return info_.utcDateTime;
  return ClockUtcDateTime();
}

}  // namespace sw
