/*
 * Keeps one services object alive across scenes and holds the state other code reads from it.
 * Start-up picks the language and the font and hands both to the translation code. After that,
 * scene buttons and other code call in by operation: some flip the video and pause flags, some
 * write to the saves, and sharing builds a text and a picture, sends them and reports the outcome.
 * Leaving for game over and showing a tip go through callbacks that may be unset.
 */
#include "host/ext_init.h"

#include <sstream>

#include "host/logger.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/device/device.h"
#include "platform/device/share.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "run/counters.h"
#include "run/ease_animation.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

template <class S>
void ExtInit::Describe(S& s) {
  s.field("characterPrice", &ExtInit::characterPrice)
      .field("fonts", &ExtInit::fonts)
      .op("ShowRewardedVideo", &ExtInit::ShowRewardedVideo)
      .op("PlayVideoClose", &ExtInit::PlayVideoClose)
      .op("ClickPlayVideoAward", &ExtInit::ClickPlayVideoAward)
      .op("playVideoAwardClose", &ExtInit::playVideoAwardClose)
      .op("ShowVideo", &ExtInit::ShowVideo)
      .op("GameOverImmediately", &ExtInit::GameOverImmediately)
      .op("Share", &ExtInit::Share)
      .op("ShowLeaderboards", &ExtInit::ShowLeaderboards)
      .op("SetLeaderboards", &ExtInit::SetLeaderboards)
      .op("SetAchievement", &ExtInit::SetAchievement)
      .op("RemoveAds", &ExtInit::RemoveAds);
}

SW_COMPONENT(ExtInit);
void ExtInit::Awake() {
  // The first instance stays and a later scene's copy is destroyed. AchievementWatch::InUse
  // compares its own object with the one kept here, so this choice also decides which watcher
  // works.
  if (Instance && Instance.get() != this) {
    sw::World::Get().Destroy(&object());
  } else {
    Instance.Reset(this);
    sw::World::Get().DontDestroyOnLoad(&object());
  }
  // The localisation table is program-wide in this engine: nothing to keep alive by hand.
  Logger::LogError("当期的语言：" + sw::Device::info().systemLanguage);
  sw::Debug::LogError("语言:======" + LanguageName(forcedLanguage));
  // The index is fixed at 1, so the second entry of fonts is the one used. A list with a single
  // entry fails the test below (1 < 1) and the default font is taken, as it is when the second
  // entry is null.
  const int fontIndex = Translator::fontIndex = 1;
  sw::Localization::SetLanguage(forcedLanguage);
  if (fontIndex < int(fonts.size()) && fonts[size_t(fontIndex)])
    font = fonts[size_t(fontIndex)];
  else
    font = sw::Resources::DefaultFont();  // the one CJK-capable font covers both languages
  Translator::languageFont = font;
  IsOpenHomePause = true;
}

std::string ExtInit::LanguageName(const std::string& code) {
  if (code == "zh-CHS") return "ChineseSimplified";
  if (code == "en") return "English";
  return code;
}

void ExtInit::ShowRewardedVideo() { resurgenceVideo = 1; }

// Ends the continue video. The health display, the manager, its panel and the panel's animator may
// each be absent; their step is then skipped, but both flags are still reset.
void ExtInit::PlayVideoClose() {
  resurgenceVideo = 0;
  if (HealthUI* h = HealthUI::current.get()) h->Init();
  if (Manager* m = Manager::current.get(); m && m->continuePanel)
    if (auto* anim = m->continuePanel->GetComponent<EaseAnimator>()) anim->Play(0, true);
  IsOpenHomePause = false;
}

void ExtInit::ClickPlayVideoAward() { PlayVideoAward = 1; }

void ExtInit::playVideoAwardClose() {
  PlayVideoAward = 0;
  const int diamonds = save::ReadCount(save::kDiamonds);
  // The sum is made in long long because an int near its limit would overflow before Clamped sees
  // it: 2147483645 + 5 is 2147483650, above the int maximum of 2147483647. Diamonds and the video
  // mark go in through one call.
  sw::Prefs::SetInts({{save::kDiamonds, save::Clamped(save::kDiamonds, (long long)diamonds + 5)},
                      {save::kVideoIsOpenTime, 1}});
}

void ExtInit::ShowVideo() { sw::Debug::Log("showAd"); }

void ExtInit::GameOverImmediately() {
  // Calling an empty std::function throws, hence the test.
  if (toGameOver) toGameOver();
}

void ExtInit::OnErrorOK() { GameOverImmediately(); }

void ExtInit::Share() {
  std::vector<std::string> pieces;
  // The translation is a template split at "|", with the height put between the first two parts:
  // "Up |m!" at 120 gives "Up 120m!". Parts after the second are ignored, and an empty translation
  // yields no part at all, which the padding below covers.
  std::stringstream in(Translator::Translate("SHAREDEC"));
  for (std::string piece; std::getline(in, piece, '|');) pieces.push_back(piece);
  // A translation without its "|" still shares the height, with nothing after it.
  while (pieces.size() < 2) pieces.emplace_back();
  const std::string words = pieces[0] + std::to_string(Distance::Value) + pieces[1];
  const std::string title = Translator::Translate("TAVRINTITLE");
  sw::Debug::Log("分享的文字：" + words + "|" + title);

  // The picture of the height goes with the words; the player is told what became of them.
  const sw::ShareOutcome out =
      sw::Share::Send({Helper::Create(Distance::Value), words, title, ShareFileName()});
  std::string said;
  switch (out.kind) {
    case sw::ShareOutcome::Kind::Saved:
      sw::Debug::Log("share: the picture is in " + out.where);
      said = Translator::Translate("SHARESAVED");
      // Only the first "{0}" is replaced by the saved location; 3 is the length of that marker. A
      // translation without it is shown unchanged.
      if (const size_t at = said.find("{0}"); at != std::string::npos)
        said.replace(at, 3, out.where);
      if (out.textCopied) said += "\n" + Translator::Translate("SHARECOPIED");
      break;
    case sw::ShareOutcome::Kind::Failed:
      sw::Debug::LogWarning("share: " + out.error);
      said = Translator::Translate("SHAREFAILED");
      break;
    case sw::ShareOutcome::Kind::Handed:  // the device's own share sheet says the rest
    case sw::ShareOutcome::Kind::Unavailable:
      break;
  }
  // Handed and Unavailable leave the text empty, so no tip appears for them.
  if (!said.empty() && showTip) showTip(said, 4);
}

std::string ExtInit::ShareFileName() {
  // "YYYY-MM-DD HH:MM:SS" -> "share-YYYYMMDD-HHMMSS.png"
  std::string digits;
  for (char c : sw::Device::LocalDateTime())
    if (c >= '0' && c <= '9') digits += c;
  // Pads with zeros so both substr calls have enough digits: "substr(8, 6)" throws if fewer than 8
  // are present. A time text holding just "12" becomes "share-12000000-000000.png".
  if (digits.size() < 14) digits.resize(14, '0');
  return "share-" + digits.substr(0, 8) + "-" + digits.substr(8, 6) + ".png";
}

void ExtInit::ShowLeaderboards() { Logger::LogError("开始展示排行榜了"); }
void ExtInit::SetLeaderboards() { Logger::LogError("开始储存排行版了"); }
void ExtInit::SetAchievement() { Logger::LogError("开始储存成就了"); }
void ExtInit::RemoveAds() { sw::Prefs::SetInt("noads", 1); }

}  // namespace game
