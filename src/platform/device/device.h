// Facts about the device the game runs on, set by the backend at start-up.
#pragma once

#include <functional>
#include <string>

namespace sw {

struct DeviceInfo {
  std::string model = "Seaward Desktop";
  std::string operatingSystem = "Linux";
  std::string systemLanguage = "English";
  std::string uniqueId = "0000000000000000";
  int screenWidth = 1080, screenHeight = 1920;
  std::string localDateTime;  // "2026-12-22 10:30:00"; empty: the clock's
  std::string utcDateTime;    // the same instant in UTC at the start; empty: the clock's
};

class Device {
 public:
  static const DeviceInfo& info() { return info_; }
  static void Set(const DeviceInfo& d) { info_ = d; }
  // The picture the game draws into changed size (a window resized): the screen and the
  // device's screen facts follow it. Sizes of zero or less are ignored.
  static void SetScreenSize(int w, int h);
  // Local date and time as text, "YYYY-MM-DD HH:MM:SS".
  static std::string LocalDateTime();
  // The same in UTC: the day everyone on earth shares. A start given in the device facts runs on
  // with the real time the run has played.
  static std::string UtcDateTime();
  // UTC date and time of the clock now, whatever the device was told.
  static std::string ClockUtcDateTime();
  // A short buzz of the phone, in milliseconds, where the device has one. The backend that can
  // buzz installs how; without one (the desktop, headless runs) the call does nothing.
  static void Vibrate(int ms) {
    if (vibrator_ && ms > 0) vibrator_(ms);
  }
  static void SetVibrator(std::function<void(int)> f) { vibrator_ = std::move(f); }

  // Installing the game as an app of the phone, where its browser offers that. The backend that
  // can install says whether the offer stands now and how to take it up (the browser asks the
  // player its own question); elsewhere (the desktop, headless runs, a browser without the offer,
  // the game already installed) there is no offer and asking does nothing.
  struct Installer {
    std::function<bool()> offered;
    std::function<void()> ask;
  };
  static void SetInstaller(Installer i) { installer_ = std::move(i); }
  static bool InstallOffered() { return installer_.offered && installer_.offered(); }
  static void AskToInstall() {
    if (InstallOffered() && installer_.ask) installer_.ask();
  }

 private:
  static inline DeviceInfo info_;
  static inline std::function<void(int)> vibrator_;
  static inline Installer installer_;
};

}  // namespace sw
