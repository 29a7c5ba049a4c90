// The end of a dive: the water (Win) or a hazard (Die), the common way back to the ladder top
// (Finish), and what the loss of a heart leads to (the Kill routine).
#include <string>

#include "host/ext_init.h"
#include "host/logger.h"
#include "host/send_msg_android_util.h"
#include "navigation/key_answers.h"
#include "navigation/scene_loader.h"
#include "navigation/settings_menu.h"
#include "platform/base/log.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "run/best_height.h"
#include "run/counters.h"
#include "run/daily_dive.h"
#include "run/ease_animation.h"
#include "run/follow_player.h"
#include "run/game_time.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/save_keys.h"

namespace game {

namespace {

// The music lives on the long-lived services object, beside the hub.
Helper* ServicesHelper() {
  // The hub can be missing, so callers must accept null here just as when the hub carries no
  // Helper.
  ExtInit* hub = ExtInit::Instance.get();
  return hub ? hub->GetComponent<Helper>() : nullptr;
}

// Puts an ease animation's start 7 units above where its object now rests, and re-arms it.
void ArmDropIn(sw::Object& o) {
  if (auto* ease = o.GetComponent<EaseAnimation>()) {
    ease->vector = o.position() + sw::Vec3{0, 7, 0};
    ease->InitiateTween();
  }
}

// Shared by both branches of Kill that offer a continue. The host is told even when there is no
// manager or panel to show.
void OpenContinuePanel() {
  if (Manager* m = Manager::current.get())
    if (sw::Object* panel = m->continuePanel.get()) panel->SetActive(true);
  if (SendMsgAndroidUtil* host = SendMsgAndroidUtil::Instance())
    host->ClickOpenUIBtn("ContinuePanel", true);
}

}  // namespace

// Die and Win both end here. The character goes to x 0 at startingHeight with its depth kept, so
// whoever calls must have settled startingHeight first: Win raises it beforehand, Die leaves it,
// which brings the character back to the same ladder top.
void Player::Finish(bool died) {
  if (sw::Object* s = shadow.get()) s->SetActive(false);
  sw::Object& o = object();
  o.SetPosition({0, startingHeight, o.position().z});
  auto* ease = GetComponent<EaseAnimation>();
  // Read after the move above, so the drop starts 7 units over the new resting place and not over
  // the spot where the dive ended.
  if (ease) ease->vector = o.position() + sw::Vec3{0, 7, 0};
  if (FollowPlayer* cam = FollowPlayer::current.get())
    cam->StartRoutine(cam->UpdateCameraLocation(died));
  if (ease) ease->InitiateTween();
}

void Player::Die(bool explode) {
  diveEnded_ = true;
  // Stays true until Kill takes the heart 0.4 s later; in between, health still shows the count
  // from before the hit.
  heartPending_ = true;
  KeyAnswers::DiveEnded();
  GameReady = false;
  // Placed before Finish runs, because Finish moves the character away from the point of the hit.
  if (sw::Object* fx = (explode ? explosion : dust).get()) {
    fx->SetPosition(object().position());
    fx->SetActive(true);
  }
  Finish(true);
  Raise(OnDie, "OnDie");
  VibrateSwitch::OnHit();
  save::AddCount(save::kDiveDieNum, 1);
  StartRoutine(Kill());
}

void Player::Win() {
  diveEnded_ = true;
  KeyAnswers::DiveEnded();
  Raise(OnSplash, "OnSplash");
  VibrateSwitch::OnSplash();
  GameReady = false;
  if (sw::Object* fx = splash.get()) {
    fx->SetPosition(object().position());
    fx->SetActive(true);
  }
  // Must come before Finish and the ladder top's move, since both take their height from it.
  startingHeight += Ladder::height;
  Finish(false);
  if (sw::Object* top = Manager::ladderTop.get()) {
    top->SetPosition({0, startingHeight - Manager::playerTopDif, top->position().z});
    ArmDropIn(*top);
  }
  sw::Debug::Log("成功一次跳水");
  save::AddCount(save::kAchievement, 1);
  SetAchievement();
  Manager::currCheckpointCount += 1;
  if (Manager::currCheckpointCount >= Manager::nextCheckpoint)
    if (Manager* m = Manager::current.get()) m->Checkpoint();
  // Leaves the drop-in 0.84 s before the next dive is set up.
  Invoke([this] { Respawn(); }, 0.84f);
}

void Player::SetAchievement() {
  if (sw::Prefs::GetInt(save::kAchievement) == 1) Logger::LogError("开始储存跳水成功一次");
}

// Every finished run reaches DailyDive, but only a strictly higher one becomes the record: with
// 120 stored, 120 changes nothing and 121 is saved and sets NewBest::beaten.
void Player::SetHighestDive(int disMeter) {
  DailyDive::RunEnded(disMeter);
  const int best = sw::Prefs::GetInt(save::kHighMeter);
  sw::Debug::Log(std::to_string(best));
  sw::Debug::Log(std::to_string(disMeter));
  if (best < disMeter) {
    Logger::LogError("开始储存跳水最高米数");
    sw::Prefs::SetInt(save::kHighMeter, disMeter);
    NewBest::beaten = true;
  }
}

// With 2 hearts, a hit leaves 1 and the routine ends at the early Init; with 1 heart it leaves 0
// and goes on to the end of the run.
sw::Routine Player::Kill() {
  co_await sw::WaitForSeconds(0.4f);
  health -= 1;
  heartPending_ = false;
  // Every lost heart dims on the display 0.5 s after the hit, the last one too, so that the
  // continue panel never shows a heart the character no longer has.
  co_await sw::WaitForSeconds(0.1f);
  if (HealthUI* hearts = HealthUI::current.get()) hearts->UpdateLife();
  if (health > 0) {
    Init(false);
    co_return;
  }

  if (Helper* h = ServicesHelper()) h->DieAudio();
  const int comment = sw::Prefs::GetInt(save::kComment);
  sw::Debug::Log("多少米：" + std::to_string(Distance::Value) + " 储存的值," +
                 std::to_string(comment) +
                 " ,Manager.canIsOpenComment :" + std::to_string(Manager::canIsOpenComment) +
                 " , isShowVideo : " + std::to_string(sw::Prefs::GetInt(save::kIsShowVideo)) +
                 " , GetIsVideoPrepared :");
  SetHighestDive(Distance::Value);
  if (Manager::canPopAD > 2) Manager::canPopAD = 0;

  Manager* m = Manager::current.get();
  // Without a manager both limits are 0, so a canContinue of 0 no longer counts as too early and a
  // games count of 0 is enough for the video.
  const int continueEvery = m ? m->continueEvery : 0;
  const int adEvery = m ? m->AdEvery : 0;
  // Read once up front, as the branches below overwrite the stored flag.
  const bool offerPending = sw::Prefs::GetInt(save::kIsShowVideo) != 0;
  // A run of 250 with kComment at 0 is not short; any non-zero kComment makes every run count as
  // short.
  const bool shortRun = Distance::Value < 200 || comment != 0;
  // With continueEvery at 3, a short run at canContinue 2 goes to GAMEOVER, while at 3 it gets the
  // offer, unless one is already pending.
  if (shortRun && (Manager::canContinue < continueEvery || offerPending)) {
    sw::Debug::Log("health: " + std::to_string(health));
    if (sw::Prefs::GetInt(save::kNoAds) == 0 && Manager::games >= adEvery) {
      Manager::games = 0;
      if (ExtInit* hub = ExtInit::Instance.get()) hub->ShowVideo();
    }
    sw::Prefs::SetInt(save::kIsShowVideo, 0);
    if (SceneLoader* loader = SceneLoader::current.get()) loader->GotoScene("GAMEOVER");
  } else if (shortRun) {
    Manager::canContinue = 0;
    OpenContinuePanel();
    GameTime::SetPace(Pace::ContinueOffer);
    sw::Prefs::SetInt(save::kIsShowVideo, 1);
    if (ExtInit* hub = ExtInit::Instance.get()) hub->IsOpenHomePause = true;
  } else if (offerPending) {
    GameTime::SetPace(Pace::RunEnd);
    sw::Prefs::SetInt(save::kIsShowVideo, 0);
    SceneLoader::GotoGameOverScene("GAMEOVER");
  } else {
    // Longer runs get the offer whatever canContinue says, and still restart that count.
    GameTime::SetPace(Pace::ContinueOffer);
    Manager::canContinue = 0;
    Manager::canIsOpenComment = 1;
    OpenContinuePanel();
    sw::Prefs::SetInt(save::kIsShowVideo, 1);
    if (ExtInit* hub = ExtInit::Instance.get()) hub->IsOpenHomePause = true;
  }

  co_await sw::WaitForSeconds(0.15f);
  while (health < 0) co_await sw::NextFrame();
  if (Helper* h = ServicesHelper()) h->GameAudio();
  Init(false);
}

}  // namespace game
