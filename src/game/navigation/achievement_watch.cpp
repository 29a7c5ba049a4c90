#include "navigation/achievement_watch.h"

#include <string_view>

#include "host/ext_init.h"
#include "navigation/characters.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "presentation/achievement_toast.h"
#include "run/achievements.h"
#include "run/counters.h"
#include "run/enemy.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "run/save_keys.h"

namespace game {

SW_COMPONENT(AchievementWatch);

namespace {

// Play time reaches the saves this often while a run plays (what a run left behind goes in with
// the next run's, so that a run left paused saves nothing), and when the game closes.
constexpr double kPlaySaveEvery = 10;

bool AllDiversOwned(const sw::Object& services) {
  const auto* set = services.GetComponent<CharacterSet>();
  if (!set || set->characters.empty()) return false;
  for (const auto& s : set->characters) {
    if (!s) continue;
    std::string name = s->name;
    if (name.ends_with("-up")) name.resize(name.size() - 3);
    if (name != "0walter" && sw::Prefs::GetInt(save::CharacterKey(name)) == 0) return false;
  }
  return true;
}

bool AllDivers() {
  ExtInit* ext = ExtInit::Instance.get();
  return ext && AllDiversOwned(ext->object());
}

}  // namespace

bool AchievementWatch::InUse() const {
  // A copy that a later scene brings goes with its object; only the kept one watches.
  ExtInit* ext = ExtInit::Instance.get();
  return ext && &ext->object() == &object();
}

void AchievementWatch::OnEnable() {
  splashHandler_ = Player::OnSplash.Attach([this] {
    if (!InUse()) return;
    ++run.splashes;
    if (run.birdsPassed >= 3) Achievements::Earn("SlowMoBirds");
    run.birdsPassed = 0;
    run.seenBelow.clear();
  });
  dieHandler_ = Player::OnDie.Attach([this] {
    if (!InUse()) return;
    ++run.heartsLost;
    run.birdsPassed = 0;
    run.seenBelow.clear();
  });
  jumpHandler_ = Player::OnJump.Attach([] {
    run.birdsPassed = 0;
    run.seenBelow.clear();
  });
}

void AchievementWatch::OnDisable() {
  Player::OnSplash.Detach(splashHandler_);
  Player::OnDie.Detach(dieHandler_);
  Player::OnJump.Detach(jumpHandler_);
  if (InUse()) SavePlayTime();
}

void AchievementWatch::Start() {
  if (!InUse()) return;
  // What the saves met while the game was not looking (an earlier session's last moments).
  Achievements::CheckSaves(AllDivers());
  seenRevision_ = sw::Prefs::Revision();
  AchievementToast::Intance();
}

void AchievementWatch::Update() {
  if (!InUse()) return;
  const Manager* m = Manager::current.get();
  const uint64_t manager = m ? m->object().instanceId() : 0;
  if (manager != manager_) {
    manager_ = manager;
    inRun_ = manager != 0;
    if (inRun_) RunStarted();
  }
  if (inRun_) {
    WatchRun();
    ClockPlay();
  }
  if (sw::Prefs::Revision() != seenRevision_) {
    Achievements::CheckSaves(AllDivers());
    seenRevision_ = sw::Prefs::Revision();
  }
}

void AchievementWatch::RunStarted() {
  run = RunGoals{};
  save::AddCount(save::kGamesPlayed, 1);
}

void AchievementWatch::WatchRun() {
  if (run.splashes > 0) {
    for (const Goal& g : kGoals)
      if (std::string_view(g.id).starts_with("Height") && Distance::Value >= g.target)
        Achievements::Earn(g.id);
    if (run.heartsLost == 0 && Distance::Value > 200) Achievements::Earn("Untouched200");
  }
  // Birds passed in slow motion: each seen below the diver, then above.
  const Player* p = Player::current.get();
  const bool diving = Player::state == State::jumping || Player::state == State::falling;
  if (!p || !diving || PowerUp::remainningDuration <= 0) return;
  if (++sinceBirdLook_ < 3) return;  // a bird crosses a diver's height over many frames
  sinceBirdLook_ = 0;
  const float y = p->object().position().y;
  for (Enemy* e : sw::World::Get().FindObjectsOfType<Enemy>()) {
    const uint64_t id = e->object().instanceId();
    if (e->object().position().y < y)
      run.seenBelow.insert(id);
    else if (run.seenBelow.erase(id) > 0)
      ++run.birdsPassed;
  }
}

void AchievementWatch::ClockPlay() {
  if (sw::Time::timeScale() <= 0) return;  // paused, or a continue offer open
  unsaved_ += sw::Time::unscaledDeltaTime();
  if (unsaved_ >= kPlaySaveEvery) SavePlayTime();
}

void AchievementWatch::SavePlayTime() {
  const long long whole = (long long)unsaved_;
  if (whole <= 0) return;
  // No goal counts play time: saves looked through before it need no new look for it (every
  // saved goal read again, and every badge by the toast, each ten seconds of play).
  const unsigned long long before = sw::Prefs::Revision();
  save::AddCount(save::kPlaySeconds, whole);
  unsaved_ -= double(whole);
  const unsigned long long after = sw::Prefs::Revision();
  if (seenRevision_ == before) seenRevision_ = after;
  if (AchievementToast* toast = AchievementToast::intance.get())
    toast->EarnedNothing(before, after);
}

}  // namespace game
