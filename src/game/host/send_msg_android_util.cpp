/*
 * Turns button presses and game events into short texts and passes them to one method of a host
 * object. Plain messages are sent and forgotten. A reward request also records a callback and a
 * count under the text it sends, and ReciveAndroidMsgUtil::GetAndroidMsg later looks up the same
 * text, lowers the count and runs the callback. The component reference and the host object are
 * shared statics, filled on first use.
 */
#include "host/send_msg_android_util.h"

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/objects/world.h"

namespace game {

// ClickOpenUIBtn and ClickWatchAdBtn are not listed, so they are reached from code and not by
// operation name.
template <class S>
void SendMsgAndroidUtil::Describe(S& s) {
  // The messages without a caller in code are here so buttons in the scenes can send them.
  s.op("ClickOpenSettingBtn", &SendMsgAndroidUtil::ClickOpenSettingBtn)
      .op("ClickStartGameBtn", &SendMsgAndroidUtil::ClickStartGameBtn)
      .op("ClickPauseBtn", &SendMsgAndroidUtil::ClickPauseBtn)
      .op("ClickContinueGameBtn", &SendMsgAndroidUtil::ClickContinueGameBtn)
      .op("ClickQuitCurrentGameBtn", &SendMsgAndroidUtil::ClickQuitCurrentGameBtn)
      .op("GameOver", &SendMsgAndroidUtil::GameOver)
      .op("ClickRestartGameBtn", &SendMsgAndroidUtil::ClickRestartGameBtn)
      .op("ClickExitGameBtn", &SendMsgAndroidUtil::ClickExitGameBtn)
      .op("ClickReturnBtn", &SendMsgAndroidUtil::ClickReturnBtn)
      .op("ClickHomeBtn", &SendMsgAndroidUtil::ClickHomeBtn)
      .op("ClickBgMusicBtn", &SendMsgAndroidUtil::ClickBgMusicBtn)
      .op("ClickAudioBtn", &SendMsgAndroidUtil::ClickAudioBtn)
      .op("ClickVibrateBtn", &SendMsgAndroidUtil::ClickVibrateBtn)
      .op("ClickRankBtn", &SendMsgAndroidUtil::ClickRankBtn)
      .op("ClickOpenSkinBtn", &SendMsgAndroidUtil::ClickOpenSkinBtn)
      .op("ClickSelectBtn", &SendMsgAndroidUtil::ClickSelectBtn)
      .op("ClickConfirmBtn", &SendMsgAndroidUtil::ClickConfirmBtn)
      .op("ClickCancleBtn", &SendMsgAndroidUtil::ClickCancleBtn)
      .op("ClickBuyBtn", &SendMsgAndroidUtil::ClickBuyBtn)
      .op("ClickStoreBtn", &SendMsgAndroidUtil::ClickStoreBtn)
      .op("ClickSkillUpBtn", &SendMsgAndroidUtil::ClickSkillUpBtn)
      .op("ClickUseSkillBtn", &SendMsgAndroidUtil::ClickUseSkillBtn)
      .op("LoadScene", &SendMsgAndroidUtil::LoadScene);
}

SW_COMPONENT(SendMsgAndroidUtil);
// Looks up the component and creates the host object in the same pass. The two are independent:
// the result is null when the world has no such component, yet the host may have been created, and
// a failed creation still returns the component. While the reference holds, neither step is
// repeated.
SendMsgAndroidUtil* SendMsgAndroidUtil::Instance() {
  if (instance) return instance.get();
  instance.Reset(sw::World::Get().FindObjectOfType<SendMsgAndroidUtil>());
  std::string error;
  if (auto obj = sw::Host::Create(JavaClassStr, &error))
    javaObj = std::move(obj);
  else
    sw::Debug::LogError("JavaObject异常");
  return instance.get();
}

void SendMsgAndroidUtil::Send(const std::string& text) {
  // A button wired straight to this component may be the scene's first use of the bridge.
  if (!javaObj) Instance();
  // With no host the message is dropped silently, so callers need no check of their own.
  if (!javaObj) return;
  javaObj->Call(methodNameStr, text);
}

void SendMsgAndroidUtil::ClickOpenSettingBtn(bool isOpen) {
  Send(isOpen ? "OpenSetting" : "CloseSetting");
}
void SendMsgAndroidUtil::ClickStartGameBtn() { Send("StartGame"); }
// Resuming through this toggle sends the same text as ClickContinueGameBtn, so the host cannot
// tell the two apart.
void SendMsgAndroidUtil::ClickPauseBtn(bool isPause) {
  Send(isPause ? "PauseGame" : "ContinueGame");
}
void SendMsgAndroidUtil::ClickContinueGameBtn() { Send("ContinueGame"); }
void SendMsgAndroidUtil::ClickQuitCurrentGameBtn() { Send("QuitCurrentGame"); }
void SendMsgAndroidUtil::GameOver() { Send("GameOver"); }
void SendMsgAndroidUtil::ClickRestartGameBtn() { Send("RestartGame"); }
void SendMsgAndroidUtil::ClickExitGameBtn() { Send("ExitGame"); }
void SendMsgAndroidUtil::ClickReturnBtn() { Send("ReturnBtn"); }
void SendMsgAndroidUtil::ClickHomeBtn() { Send("HomeBtn"); }
void SendMsgAndroidUtil::ClickBgMusicBtn(bool isOpen) {
  Send(isOpen ? "OpenBgMusic" : "CloseBgMusic");
}
void SendMsgAndroidUtil::ClickAudioBtn(bool isOpen) { Send(isOpen ? "OpenAudio" : "CloseAudio"); }
void SendMsgAndroidUtil::ClickVibrateBtn(bool isOpen) {
  Send(isOpen ? "OpenVibrate" : "CloseVibrate");
}
void SendMsgAndroidUtil::ClickRankBtn(bool isOpen) { Send(isOpen ? "OpenRank" : "CloseRank"); }
void SendMsgAndroidUtil::ClickOpenSkinBtn(bool isOpen) {
  Send(isOpen ? "OpenSelectSkin" : "CloseSelectSkin");
}
// The name is joined on with no separator or check: "Skin" is sent as "ClickSkin". The skill, UI
// and scene messages are built the same way.
void SendMsgAndroidUtil::ClickSelectBtn(const std::string& btnName) { Send("Click" + btnName); }
void SendMsgAndroidUtil::ClickConfirmBtn() { Send("ConfirmBtn"); }
void SendMsgAndroidUtil::ClickCancleBtn() { Send("CancleBtn"); }
void SendMsgAndroidUtil::ClickBuyBtn() { Send("BuyBtn"); }
void SendMsgAndroidUtil::ClickStoreBtn() { Send("StoreBtn"); }
void SendMsgAndroidUtil::ClickSkillUpBtn(const std::string& skillName) {
  Send("SkillUp" + skillName);
}
void SendMsgAndroidUtil::ClickUseSkillBtn() { Send("UseSkillBtn"); }
void SendMsgAndroidUtil::ClickOpenUIBtn(const std::string& uiName, bool isOpen) {
  // The parentheses choose the prefix before the name is added: "Shop" with false gives
  // "CloseShop".
  Send((isOpen ? "Open" : "Close") + uiName);
}

void SendMsgAndroidUtil::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
  if (adType.empty()) {
    sw::Debug::LogError("广告类型为空!");
    return;
  }
  // One key serves as callback entry, counter and message, so the host has to answer with exactly
  // this text: "Revive" asks for, and is answered by, "RewardRevive".
  const std::string key = "Reward" + adType;
  // Without a host no video can ever answer, so the callback would only wait for nothing.
  if (!javaObj) return;
  if (!actDict) actDict = std::make_unique<std::map<std::string, std::function<void()>>>();
  // The first request of a kind keeps its callback: a repeated press must not replace the
  // continue the host is already showing a video for.
  actDict->emplace(key, std::move(act));
  // A new key starts at 0, and the count stops at 1000 however often the button is pressed. It is
  // raised before Send because GetAndroidMsg refuses a reward whose count is 0, and an answer
  // could come while the call is still running.
  if (pendingRewards[key] < 1000) ++pendingRewards[key];
  Send(key);
}

// LoadingSceneAds::Start calls this with its scene's name, so "Home" is reported as "LoadHome".
void SendMsgAndroidUtil::LoadScene(const std::string& scenceName) { Send("Load" + scenceName); }

}  // namespace game
