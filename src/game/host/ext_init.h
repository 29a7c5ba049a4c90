// The long-lived services hub: the game's language and font, the character price, the flags of
// the continue and pause flows, and the local stand-ins for the external services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/font.h"
#include "platform/scene/schema.h"

namespace game {

class ExtInit : public sw::Component {
 public:
  SW_STATIC(sw::Ref<ExtInit>, Instance);
  int characterPrice = 0;
  std::vector<std::shared_ptr<sw::Font>> fonts;
  std::shared_ptr<sw::Font> font;
  int resurgenceVideo = 0;
  int PlayVideoAward = 0;
  bool m_gamepause = false;
  bool IsOpenHomePause = false;
  // The language every start-up forces, whatever the device says; the --lang option of the
  // program sets it before the first scene ("zh-CHS" unless asked otherwise).
  SW_STATIC(std::string, forcedLanguage, "zh-CHS");
  static std::string LanguageName(const std::string& code);

  int GetResurgenceVideo() const { return resurgenceVideo; }
  void SetResurgenceVideo(int v) { resurgenceVideo = v; }
  int GetPlayVideoAward() const { return PlayVideoAward; }
  void SetPlayVideoAward(int v) { PlayVideoAward = v; }
  bool GetGamePause() const { return m_gamepause; }
  void SetGamePause(bool v) { m_gamepause = v; }
  bool GetIsOpenHomePause() const { return IsOpenHomePause; }
  void SetIsOpenHomePause(bool v) { IsOpenHomePause = v; }

  template <class S>
  static void Describe(S& s);
  void Awake() override;

  void ShowRewardedVideo();
  void PlayVideoClose();
  void ClickPlayVideoAward();
  void playVideoAwardClose();
  void ShowVideo();
  void GameOverImmediately();
  // What the hub asks of the menus above it, in their own ways, which the menus hand it as the
  // program starts (none: nothing happens): leave for the game-over scene (GameOverImmediately),
  // and tell the player a line for some seconds (Share).
  static inline std::function<void()> toGameOver;
  static inline std::function<void(const std::string&, float)> showTip;
  // Hands the share picture of the height and its words to the device, and says what became of
  // them (the file written, the words copied).
  void Share();
  // "share-YYYYMMDD-HHMMSS.png", of the local time now.
  static std::string ShareFileName();
  void ShowLeaderboards();
  void SetLeaderboards();
  void SetAchievement();
  void RemoveAds();

 private:
  void OnErrorOK();
};

}  // namespace game
