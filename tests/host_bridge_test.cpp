// The wire to the host application: outbound texts, the reward table, inbound parsing, the
// long-lived receiver and services hub, the configuration helpers and the development host.
#include <gtest/gtest.h>

#include <climits>

#include "host/dev_host.h"
#include "host/ext_init.h"
#include "host/logger.h"
#include "host/recive_android_msg_util.h"
#include "host/send_msg_android_util.h"
#include "platform/device/device.h"
#include "platform/objects/application.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "run/height_readouts.h"
#include "run/translator.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;
using game::SendMsgAndroidUtil;

// Boots a fresh program and loads the bridge's fixture scene. The frame runs before the sender is
// asked for, and the pointer belongs to this scene's sender, so a test that loads another scene
// has to call Instance() again.
SendMsgAndroidUtil* Bridge() {
  Boot(Fixtures());
  Load("NAV_BRIDGE");
  Step(1);
  return SendMsgAndroidUtil::Instance();
}

// Post only queues the message and a frame delivers it, hence the Step. The object name is left
// empty here, and the same helper still reaches both GetAndroidMsg and CustomReward; tests that
// care about the name call Post themselves.
void Deliver(const std::string& method, const std::string& text) {
  sw::Host::Post("", method, text);
  Step(1);
}

// The texts are the protocol with the host, so they are compared letter for letter. A flag picks
// between two fixed words, and a string argument is joined to a prefix: "Fish" goes out as
// "ClickFish", "LOADING" as "LoadLOADING". ClickPauseBtn(false) and ClickContinueGameBtn() send
// the same "ContinueGame", so the host cannot tell them apart.
TEST(HostBridge, EveryOperationSendsItsText) {
  struct Case {
    std::function<void(SendMsgAndroidUtil&)> send;
    const char* text;
  } cases[] = {
      {[](auto& s) { s.ClickOpenSettingBtn(true); }, "OpenSetting"},
      {[](auto& s) { s.ClickOpenSettingBtn(false); }, "CloseSetting"},
      {[](auto& s) { s.ClickStartGameBtn(); }, "StartGame"},
      {[](auto& s) { s.ClickPauseBtn(true); }, "PauseGame"},
      {[](auto& s) { s.ClickPauseBtn(false); }, "ContinueGame"},
      {[](auto& s) { s.ClickContinueGameBtn(); }, "ContinueGame"},
      {[](auto& s) { s.ClickQuitCurrentGameBtn(); }, "QuitCurrentGame"},
      {[](auto& s) { s.GameOver(); }, "GameOver"},
      {[](auto& s) { s.ClickRestartGameBtn(); }, "RestartGame"},
      {[](auto& s) { s.ClickExitGameBtn(); }, "ExitGame"},
      {[](auto& s) { s.ClickReturnBtn(); }, "ReturnBtn"},
      {[](auto& s) { s.ClickHomeBtn(); }, "HomeBtn"},
      {[](auto& s) { s.ClickBgMusicBtn(true); }, "OpenBgMusic"},
      {[](auto& s) { s.ClickBgMusicBtn(false); }, "CloseBgMusic"},
      {[](auto& s) { s.ClickAudioBtn(true); }, "OpenAudio"},
      {[](auto& s) { s.ClickAudioBtn(false); }, "CloseAudio"},
      {[](auto& s) { s.ClickVibrateBtn(true); }, "OpenVibrate"},
      {[](auto& s) { s.ClickVibrateBtn(false); }, "CloseVibrate"},
      {[](auto& s) { s.ClickRankBtn(true); }, "OpenRank"},
      {[](auto& s) { s.ClickRankBtn(false); }, "CloseRank"},
      {[](auto& s) { s.ClickOpenSkinBtn(true); }, "OpenSelectSkin"},
      {[](auto& s) { s.ClickOpenSkinBtn(false); }, "CloseSelectSkin"},
      {[](auto& s) { s.ClickSelectBtn("Fish"); }, "ClickFish"},
      {[](auto& s) { s.ClickConfirmBtn(); }, "ConfirmBtn"},
      {[](auto& s) { s.ClickCancleBtn(); }, "CancleBtn"},
      {[](auto& s) { s.ClickBuyBtn(); }, "BuyBtn"},
      {[](auto& s) { s.ClickStoreBtn(); }, "StoreBtn"},
      {[](auto& s) { s.ClickSkillUpBtn("Jump"); }, "SkillUpJump"},
      {[](auto& s) { s.ClickUseSkillBtn(); }, "UseSkillBtn"},
      {[](auto& s) { s.ClickOpenUIBtn("ContinuePanel", true); }, "OpenContinuePanel"},
      {[](auto& s) { s.ClickOpenUIBtn("ContinuePanel", false); }, "CloseContinuePanel"},
      {[](auto& s) { s.LoadScene("LOADING"); }, "LoadLOADING"},
  };
  SendMsgAndroidUtil* s = Bridge();
  ASSERT_NE(s, nullptr);
  for (const Case& c : cases) {
    // Emptied for each case because the whole list is compared: an operation that sent its text
    // twice, or sent a second one beside it, would fail.
    Sent().clear();
    c.send(*s);
    EXPECT_EQ(Sent(), std::vector<std::string>{c.text});
  }
}

TEST(HostBridge, WithoutAHostNothingIsSentOrKept) {
  Boot(Fixtures());
  // Installed after Boot and before the scene loads, so the sender's search for its host meets a
  // factory that returns null and fills in the error.
  sw::Host::SetFactory([](const std::string&, std::string* e) -> std::shared_ptr<sw::HostObject> {
    *e = "no host";
    return nullptr;
  });
  Load("NAV_BRIDGE");
  Step(1);
  LogCapture log;
  // Nothing but this call runs between the start of the capture and the check for the error, so
  // Instance() itself looks for the host and reports that there is none.
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Error, "JavaObject异常"));
  // Marks the end of what the first lookup logged; the loop at the bottom judges the later lines,
  // from the sends and the delivery.
  const size_t lines = log.lines.size();
  bool ran = false;
  s->ClickStartGameBtn();
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ran = true; });
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(s->actDict, nullptr) << "a request that never reached a host keeps no callback";
  // The text matches the request above, yet with no table there is nothing to look it up in. The
  // loop below also rules out a complaint about an unregistered action.
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_FALSE(ran);
  // The sends themselves stay silent; only the lookups report the missing host.
  for (size_t i = lines; i < log.lines.size(); ++i)
    EXPECT_EQ(log.lines[i].second, "JavaObject异常");
}

// Callbacks are kept in a table under the text that was sent, and the first one registered for a
// key stays there. A later request under the same key does send its text again and allows one more
// reward, but its own callback is not stored.
TEST(HostBridge, RewardCallbacksRunPerKeyAndStay) {
  SendMsgAndroidUtil* s = Bridge();
  LogCapture log;
  int first = 0, second = 0;
  Sent().clear();
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ++first; });
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ++second; });
  EXPECT_EQ(Sent(), (std::vector<std::string>{"RewardIsContinuePlay", "RewardIsContinuePlay"}));
  // Two requests are outstanding, so two deliveries are honoured. Both run the callback already in
  // the table, which gives first == 2 and second == 0.
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_EQ(first, 2) << "the first request's callback is kept, and runs on each delivery";
  EXPECT_EQ(second, 0);
  EXPECT_EQ(log.Count("有参奖励发放!"), 2);

  // A key that was never requested is an error naming the text, and it leaves the registered
  // callback alone.
  Deliver("GetAndroidMsg", "RewardNobodyAsked");
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Error, "参数异常或未注册Action:RewardNobodyAsked"));
  EXPECT_EQ(first, 2);

  Sent().clear();
  // An empty type is refused before anything is sent or stored. Its key would have been the bare
  // "Reward", so delivering exactly that text shows that no callback was registered under it.
  s->ClickWatchAdBtn("", [&] { ++first; });
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Error, "广告类型为空!"));
  EXPECT_TRUE(Sent().empty());
  Deliver("GetAndroidMsg", "Reward");
  EXPECT_EQ(first, 2);
}

// One video, one reward: a delivery the game did not ask for (the host replays it, or sends it
// twice) is logged and grants nothing, while a request after it is rewarded as before.
TEST(HostBridge, ARewardThatIsNotPendingIsLoggedAndIgnored) {
  SendMsgAndroidUtil* s = Bridge();
  LogCapture log;
  int granted = 0;
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ++granted; });
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_EQ(granted, 1);
  // One request was made and its reward is already paid, so all three replays must be turned away:
  // the grant and its log line both stay at one.
  for (int replay = 0; replay < 3; ++replay) Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(log.Count("有参奖励发放!"), 1);
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Warning,
                        "GetAndroidMsg: RewardIsContinuePlay was not asked for; ignored"));
  // The sum shows which callback ran: the kept one takes granted from 1 to 2, while the new one
  // would have made it 101. The request still counts, since without it this delivery would be
  // ignored like the replays.
  s->ClickWatchAdBtn("IsContinuePlay", [&] { granted += 100; });  // the first callback stays
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_EQ(granted, 2);
}

// The table of callbacks lives with a scene's sender. Once another scene is loaded, a late reward
// meets a new sender without a table and must not run code that belongs to the old scene.
TEST(HostBridge, ARewardForThePreviousSceneIsDropped) {
  SendMsgAndroidUtil* s = Bridge();
  int ran = 0;
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ++ran; });
  Load("NAV_BRIDGE2");
  Step(1);
  LogCapture log;
  Deliver("GetAndroidMsg", "RewardIsContinuePlay");
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(log.Has("有参奖励发放!"));
  // The new scene's sender has asked for nothing yet: no table, nothing to report either.
  EXPECT_FALSE(log.Contains("参数异常"));
}

// The amount is what follows the last 'm', or the whole text if there is none: "diamondm25" has an
// 'm' inside the word as well and still gives 25, "gem7m3" gives 3, and "m25m" ends in an empty
// piece, so no amount was given. That piece must be a complete int: a blank, a lone sign, letters
// or 2147483648, one past INT_MAX, grant nothing. Negative amounts pass through, and zero grants
// nothing.
TEST(HostBridge, CustomRewardAmounts) {
  struct Case {
    std::string text;
    int granted;  // 0: nothing granted
    // Null demands no particular line; a case that grants nothing must still not log a "自定义:"
    // line.
    const char* line;
  } cases[] = {
      {"25", 25, "自定义:25"},
      {"diamondm25", 25, "自定义:25"},
      {"gem7m3", 3, "自定义:3"},
      {"钻石m12", 12, "自定义:12"},
      {"\xff\xfem4", 4, "自定义:4"},
      {"m-7", -7, "自定义:-7"},
      {"m2147483647", INT_MAX, "自定义:2147483647"},
      {"m0", 0, nullptr},
      {"m", 0, "未添加数量"},
      {"", 0, "未添加数量"},
      {"m25m", 0, "未添加数量"},
      {"mabc", 0, nullptr},
      {"m2147483648", 0, nullptr},
      {"m99999999999999999999999999", 0, nullptr},
      {"m 5", 0, nullptr},
      {"m+", 0, nullptr},
  };
  Bridge();
  auto* receiver = game::ReciveAndroidMsgUtil::Instance();
  ASSERT_NE(receiver, nullptr);
  std::vector<int> granted;
  receiver->rewardAct = [&](int n) { granted.push_back(n); };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    granted.clear();
    LogCapture log;
    Deliver("CustomReward", c.text);
    // Any nonzero amount counts as granted, so the -7 case takes this branch too.
    if (c.granted) {
      EXPECT_EQ(granted, std::vector<int>{c.granted});
    } else {
      EXPECT_TRUE(granted.empty());
      EXPECT_FALSE(log.Contains("自定义:"));
    }
    if (c.line) {
      EXPECT_TRUE(log.Has(c.line));
    }
  }
}

TEST(HostBridge, OneReceiverLivesThroughEveryLoad) {
  Boot(Fixtures());
  Load("NAV_BRIDGE");
  Step(1);
  game::ReciveAndroidMsgUtil* first = game::ReciveAndroidMsgUtil::Instance();
  ASSERT_NE(first, nullptr);
  // The last step loads NAV_BRIDGE over itself. After each load the single receiver found must be
  // the very first object, not a newer one that took its place.
  for (const char* scene : {"NAV_BRIDGE2", "NAV_BRIDGE", "NAV_BRIDGE"}) {
    Load(scene);
    Step(1);
    auto all = sw::World::Get().FindObjectsOfType<game::ReciveAndroidMsgUtil>();
    ASSERT_EQ(all.size(), 1u) << scene;
    EXPECT_EQ(all[0], first);
    EXPECT_TRUE(first->object().persistent());
  }
  first->rewardAct = [](int) {};
  LogCapture log;
  Deliver("CustomReward", "m5");
  EXPECT_EQ(log.Count("自定义:5"), 1) << "delivered once, to the one receiver";
}

// The host sends its rewards to the receiver by the object's name, whichever scene the program
// started in and wherever it has gone since.
TEST(HostBridge, TheHostReachesTheReceiverByNameFromAnyFirstScene) {
  // Boot() is called without the fixtures here, so these are the game's own scenes, each taken as
  // the first one loaded.
  for (const char* first :
       {"LOADING", "HOME", "GAMEPLAY", "GAMEOVER", "CHARACTERS", "CHARACTERS2"}) {
    SCOPED_TRACE(first);
    Boot();
    Load(first);
    Step(1);
    // The receiver is tried in the starting scene and again after moving to GAMEOVER. When
    // GAMEOVER is itself the start, the second pass runs without a load.
    for (const char* then : {first, "GAMEOVER"}) {
      if (std::string(then) != first) {
        Load(then);
        Step(1);
      }
      auto* receiver = game::ReciveAndroidMsgUtil::Instance();
      ASSERT_NE(receiver, nullptr);
      EXPECT_EQ(receiver->object().name, game::ReciveAndroidMsgUtil::kObjectName);
      int granted = 0;
      // Adds instead of assigning, so a message delivered twice would show as 10.
      receiver->rewardAct = [&](int n) { granted += n; };
      LogCapture log;
      sw::Host::Post(game::ReciveAndroidMsgUtil::kObjectName, "CustomReward", "m5");
      Step(1);
      EXPECT_EQ(granted, 5) << "in " << then;
      EXPECT_FALSE(log.Contains("found no receiver"));
      // The receiver outlives this pass of the loop, while the lambda holds a reference to the
      // local granted, so it is taken off before that variable goes away.
      receiver->rewardAct = nullptr;
    }
  }
}

TEST(HostBridge, LoadingSceneReportsItsNameThenOpensHome) {
  Boot();
  Load("LOADING");
  // Cleared between the load and the first frame, so the scene's name has to be sent by that
  // frame, and nothing else with it.
  Sent().clear();
  Step(1);
  EXPECT_EQ(Sent(), std::vector<std::string>{"LoadLOADING"});
  EXPECT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "HOME"; }, 200));
}

TEST(ServicesHub, ForcesItsLanguageAndSurvivesAsOne) {
  Boot(Fixtures());
  sw::DeviceInfo d;
  d.systemLanguage = "French";
  sw::Device::Set(d);
  // Device and current language are both French, so neither could produce the expected zh-CHS. The
  // device's language ends up in the log line alone.
  sw::Localization::SetLanguage("fr");
  LogCapture log;
  Load("NAV_SERVICES");
  // No Step comes before these checks: the hub has registered itself and applied the language and
  // font by the time Load returns.
  game::ExtInit* hub = game::ExtInit::Instance.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(sw::Localization::language(), "zh-CHS");
  EXPECT_EQ(game::Translator::fontIndex, 1);
  EXPECT_EQ(game::Translator::languageFont, hub->font);
  EXPECT_NE(hub->font, nullptr);
  EXPECT_TRUE(hub->IsOpenHomePause);
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Warning, "当期的语言：French"));
  Load("NAV_SERVICES");
  Step(1);
  EXPECT_EQ(game::ExtInit::Instance.get(), hub);
  EXPECT_EQ(sw::World::Get().FindObjectsOfType<game::ExtInit>().size(), 1u);

  // The command line's choice is the language forced from then on.
  Boot(Fixtures());
  // Set before the load, because the hub applies the forced language while its scene loads.
  game::ExtInit::forcedLanguage = "en";
  Load("NAV_SERVICES");
  EXPECT_EQ(sw::Localization::language(), "en");
}

TEST(ServicesHub, LocalServices) {
  Boot(Fixtures());
  Load("NAV_SERVICES");
  game::ExtInit* hub = game::ExtInit::Instance.get();
  sw::Prefs::SetInt("diamonds", 3);
  // From 3 diamonds, two calls of 5 make 13. videoIsOpenTime reads 1 after both, so it is not a
  // count of the calls.
  hub->playVideoAwardClose();
  hub->playVideoAwardClose();
  EXPECT_EQ(sw::Prefs::GetInt("diamonds"), 13) << "5 a call, asked for or not";
  EXPECT_EQ(sw::Prefs::GetInt("videoIsOpenTime"), 1);
  hub->RemoveAds();
  EXPECT_EQ(sw::Prefs::GetInt("noads"), 1);

  sw::Localization::Set("test", "SHAREDEC", "I dove |m!");
  sw::Localization::Set("test", "TAVRINTITLE", "Seaward");
  sw::Localization::SetLanguage("test");
  game::Distance::Value = 123;
  LogCapture log;
  hub->Share();
  EXPECT_TRUE(log.Has("分享的文字：I dove 123m!|Seaward"));
  sw::Localization::Set("test", "SHAREDEC", "no bar");
  hub->Share();
  EXPECT_TRUE(log.Has("分享的文字：no bar123|Seaward"));
}

// With debug off, LogError, LogWarning and LogException are silent, so five calls leave two lines.
// LogError writes at Warning level, which the first comparison pins down.
TEST(ConfigAndLogging, SwitchableErrorsAndHelpers) {
  Boot(Fixtures());
  {
    LogCapture log;
    game::Logger::LogError("on");
    game::Logger::SetDebug(false);
    game::Logger::LogError("off");
    game::Logger::LogWarning("never");
    game::Logger::LogException("never");
    game::Logger::SetDebug(true);
    game::Logger::Log("always");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(sw::LogLevel::Warning, std::string("on")));
    EXPECT_EQ(log.lines[1], std::make_pair(sw::LogLevel::Normal, std::string("always")));
  }
  // The well-known MD5 of empty input, which also fixes the format as 32 lowercase hex digits.
  EXPECT_EQ(game::GameConfig::GetMD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  sw::DeviceInfo d;
  d.localDateTime = "2026-05-04 08:09:10";
  d.uniqueId = "abc123";
  sw::Device::Set(d);
  // Stores the device's local date under the given key; the time of day is cut off, so "2026-05-04
  // 08:09:10" reads back as "2026-05-04".
  game::GameConfig::SeveCurrentDataTime("when");
  EXPECT_EQ(game::GameConfig::GetCurrentDataTime("when"), "2026-05-04");
  EXPECT_EQ(game::GameConfig::GetIdentifier(), "abc123");
  game::GameConfig::SeveSpecialGiftBag("bag", "x|y");
  EXPECT_EQ(game::GameConfig::GetSpecialGiftBag("bag"), "x|y");
  EXPECT_EQ(game::GameConfig::GetSpecialGiftBag("unset"), "");
}

TEST(DevelopmentHost, AWatchedVideoGrantsTheRewardAClosedOneDoesNot) {
  Boot(Fixtures());
  sw::Host::SetFactory([](const std::string&, std::string*) -> std::shared_ptr<sw::HostObject> {
    return std::make_shared<game::DevHost>();
  });
  Load("NAV_BRIDGE");
  Step(1);
  SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
  int granted = 0;
  s->ClickWatchAdBtn("IsContinuePlay", [&] { ++granted; });
  ASSERT_TRUE(game::DevHostVideo::Showing());
  sw::Object* overlay = sw::World::Get().FindByPath("DevHostVideo");
  ASSERT_NE(overlay, nullptr);
  sw::Text* count = overlay->Find("Countdown")->GetComponent<sw::Text>();
  EXPECT_EQ(count->text, "2");
  // It looks like a video about to play, and nothing of the game shows through it.
  EXPECT_EQ(overlay->Find("Shade")->GetComponent<sw::Image>()->color.a, 1.0f);
  EXPECT_NE(overlay->Find("Frame/Play"), nullptr);
  EXPECT_EQ(overlay->Find("Note"), nullptr) << "no note for developers";
  // The game waits on its continue panel with time stopped; the video counts real time.
  sw::Time::SetTimeScale(0);
  // Asked for while the first video is still up. The countdown below goes on to 1 and the first
  // reward arrives on time, so this request neither restarts nor replaces it.
  s->ClickWatchAdBtn("Other", [] {});  // one video at a time
  // 70 frames bring the count from 2 to 1 and the next 60 finish it, all with the time scale at 0;
  // a countdown on game time would never move.
  Step(70);
  EXPECT_EQ(count->text, "1");
  EXPECT_EQ(granted, 0);
  Step(60);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(game::DevHostVideo::Showing());
  EXPECT_EQ(sw::World::Get().FindByPath("DevHostVideo"), nullptr);

  // The empty callback is not the one at stake: the counting lambda from the first request is
  // still stored under this key, so a reward sent by mistake would raise granted to 2.
  s->ClickWatchAdBtn("IsContinuePlay", [] {});
  ASSERT_TRUE(game::DevHostVideo::Showing());
  Step(30);
  Click("DevHostVideo/Close");
  // Longer than the 130 frames a whole video took above, so a reward that was merely delayed by
  // closing would have arrived by now.
  Step(200);
  EXPECT_EQ(granted, 1) << "closed early: no reward";
  EXPECT_FALSE(game::DevHostVideo::Showing());
}

}  // namespace
