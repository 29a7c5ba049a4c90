// Outbound messages to the host application, all through its one method "invoke", and the
// table of reward callbacks that the host's answers run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/base/statics.h"
#include "platform/device/host.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class SendMsgAndroidUtil : public sw::Component {
 public:
  SW_STATIC(sw::Ref<SendMsgAndroidUtil>, instance);
  SW_STATIC(std::shared_ptr<sw::HostObject>, javaObj);
  static constexpr const char* JavaClassStr = "com.android.boot.faker.AndroidHelper";
  static constexpr const char* methodNameStr = "invoke";
  std::unique_ptr<std::map<std::string, std::function<void()>>> actDict;
  // Requests sent and not yet rewarded, by key: a reward the host delivers beyond them (a replay,
  // a late duplicate) grants nothing.
  std::map<std::string, int> pendingRewards;

  template <class S>
  static void Describe(S& s);
  static SendMsgAndroidUtil* Instance();

  void ClickOpenSettingBtn(bool isOpen);
  void ClickStartGameBtn();
  void ClickPauseBtn(bool isPause);
  void ClickContinueGameBtn();
  void ClickQuitCurrentGameBtn();
  void GameOver();
  void ClickRestartGameBtn();
  void ClickExitGameBtn();
  void ClickReturnBtn();
  void ClickHomeBtn();
  void ClickBgMusicBtn(bool isOpen);
  void ClickAudioBtn(bool isOpen);
  void ClickVibrateBtn(bool isOpen);
  void ClickRankBtn(bool isOpen);
  void ClickOpenSkinBtn(bool isOpen);
  void ClickSelectBtn(const std::string& btnName);
  void ClickConfirmBtn();
  void ClickCancleBtn();
  void ClickBuyBtn();
  void ClickStoreBtn();
  void ClickSkillUpBtn(const std::string& skillName);
  void ClickUseSkillBtn();
  void ClickOpenUIBtn(const std::string& uiName, bool isOpen);
  void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
  void LoadScene(const std::string& scenceName);

 private:
  void Send(const std::string& text);
};

}  // namespace game
