#include "navigation/ext_call.h"

#include "host/ext_init.h"
#include "host/logger.h"
#include "host/send_msg_android_util.h"
#include "navigation/dialogs.h"
#include "navigation/pause_key.h"
#include "navigation/ranking_board.h"
#include "navigation/settings_menu.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/tween/tween.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(ExtCall);
namespace {
bool NoAds() { return sw::Prefs::GetInt("noads") != 0; }
}  // namespace

void ExtCall::Start() { StartRoutine(StartRoutine_()); }

sw::Routine ExtCall::StartRoutine_() {
  if (action != Action::RemoveAds) {
    if (AutoExecute) Execute();
    co_return;
  }
  if (NoAds()) {
    DisableRemoveAds();
    co_return;
  }
  while (!NoAds()) co_await sw::NextFrame();
  DisableRemoveAds();
  if (AutoExecute) Execute();
}

void ExtCall::DisableRemoveAds() {
  if (auto* b = object().GetComponent<sw::Button>()) b->interactable = false;
  if (auto* image = object().GetComponent<sw::Image>()) sw::Fade(image, 0.2f, 0.1f).RealTime();
}

void ExtCall::Execute() {
  ExtInit* ext = ExtInit::Instance.get();
  switch (action) {
    case Action::ShowRewardedAd:
      ContinueByVideo();
      break;
    case Action::Share:
      if (ext) ext->Share();
      break;
    case Action::RemoveAds:
      if (ext) ext->RemoveAds();
      // The button greys out; the words say what the press did.
      if (TipMessage* tip = TipMessage::Intance()) tip->Tip(Translator::Translate("NOADSDONE"), 2);
      break;
    case Action::CrossPromo:
      if (!NoAds() && !CrossPromoDone) CrossPromoDone = true;
      break;
    case Action::ReplayKit:
      Manager::mustRecord = true;
      break;
    case Action::VideoAward:
      if (ext) ext->PlayVideoAward = 1;
      break;
    case Action::Achievement:
      Logger::LogError("开始展示成就了");
      break;
    case Action::Leaderboard:
      Logger::LogError("准备开始展示排行榜了");
      if (ext) ext->ShowLeaderboards();
      // No service of the host shows a leaderboard: the board of the player's own best runs does.
      if (auto* board = sw::World::Get().FindObjectOfType<RankingBoard>()) board->Open();
      break;
    case Action::GamePause:
      ResumeWithCountdown();
      break;
    case Action::isShowVideoPanel:
      sw::Prefs::SetInt("isShowVideo", 0);
      if (ext) ext->IsOpenHomePause = false;
      break;
    case Action::play:
      if (GameUI* ui = GameUI::current.get()) ui->SetIsShowBtn(false);
      if (ext) ext->IsOpenHomePause = false;
      break;
    case Action::characters:
      if (GameUI* ui = GameUI::current.get()) ui->SetIsShowBtn(false);
      break;
    default:  // the services this game has no counterpart for
      break;
  }
}

void ExtCall::ContinueByVideo() {
  if (ExtInit* ext = ExtInit::Instance.get()) ext->resurgenceVideo = 1;
  SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance();
  if (!sender) return;
  sw::Ref<ExtCall> self(this);
  sender->ClickWatchAdBtn("IsContinuePlay", [self] {
    // The hearts first: the dive opens only with a heart to lose.
    if (HealthUI* h = HealthUI::current.get()) h->Init();
    if (Player* p = Player::current.get()) p->Ready();
    // The button sits on the continue panel: the panel goes, not just the button.
    if (self)
      if (sw::Object* panel = self->object().parent()) panel->SetActive(false);
  });
}

void ExtCall::ResumeWithCountdown() { PressResume(); }

}  // namespace game
