#include "run/daily_ghost.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "run/daily_dive.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(DailyGhost);
SW_COMPONENT(GhostSwitch);

namespace {

constexpr float kUnit = 1000;  // a path is kept in thousandths of a world unit

int32_t Milli(float v) {
  const float m = std::round(v * kUnit);
  return m > 2e9f ? 2000000000 : m < -2e9f ? -2000000000 : int32_t(m);
}

}  // namespace

namespace {
// Kept apart from the program's values: the dive it is for may start from a fresh program.
std::string& RacePath() {
  static std::string path;
  return path;
}
}  // namespace

void DailyGhost::RaceNext(const std::string& path) { RacePath() = path; }

bool DailyGhost::Racing() {
  DailyGhost* g = current.get();
  return g && g->racing_ && g->showing_;
}

bool DailyGhost::Wanted() { return sw::Prefs::GetInt(save::kGhost, 1) != 0; }

std::string DailyGhost::Encode(const std::string& day, const std::vector<int32_t>& xy) {
  // "DAY|x,y;dx,dy;*n;…": the first place, then each step's move; "*n" repeats the last move
  // n more times (standing still, and the steady fall, are most of a dive).
  std::string out = day + "|";
  int64_t px = 0, py = 0, lastDx = 0, lastDy = 0;
  long repeat = 0;
  auto flush = [&] {
    if (repeat > 0) out += "*" + std::to_string(repeat) + ";";
    repeat = 0;
  };
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const int64_t dx = int64_t(xy[i]) - px, dy = int64_t(xy[i + 1]) - py;
    px = xy[i];
    py = xy[i + 1];
    if (i > 0 && dx == lastDx && dy == lastDy) {
      ++repeat;
      continue;
    }
    flush();
    out += std::to_string(dx) + "," + std::to_string(dy) + ";";
    lastDx = dx;
    lastDy = dy;
  }
  flush();
  return out;
}

bool DailyGhost::Decode(const std::string& text, std::string& day, std::vector<int32_t>& xy) {
  xy.clear();
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return false;
  day = text.substr(0, bar);
  int64_t px = 0, py = 0, dx = 0, dy = 0;
  bool any = false;
  constexpr size_t kMostSteps = size_t(60) * 60 * 60;  // an hour of diving
  for (size_t at = bar + 1; at < text.size();) {
    const size_t end = text.find(';', at);
    if (end == std::string::npos) return false;
    const std::string tok = text.substr(at, end - at);
    at = end + 1;
    char* stop = nullptr;
    long n = 1;
    if (!tok.empty() && tok[0] == '*') {
      n = std::strtol(tok.c_str() + 1, &stop, 10);
      if (!any || *stop || n < 1) return false;
    } else {
      dx = std::strtoll(tok.c_str(), &stop, 10);
      if (*stop != ',') return false;
      dy = std::strtoll(stop + 1, &stop, 10);
      if (*stop) return false;
    }
    if (xy.size() / 2 + size_t(n) > kMostSteps) return false;
    for (long k = 0; k < n; ++k) {
      px += dx;
      py += dy;
      if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return false;
      xy.push_back(int32_t(px));
      xy.push_back(int32_t(py));
    }
    any = true;
  }
  return true;
}

void DailyGhost::Awake() {
  current = this;
  sprite_ = GetComponent<sw::SpriteRenderer>();
  if (sprite_) sprite_->SetEnabled(false);
  if (!DailyDive::active) return;
  std::string day;
  std::vector<int32_t> xy;
  const std::string race = std::exchange(RacePath(), std::string());
  if (!race.empty()) {
    racing_ = Decode(race, day, xy) && day == DailyDive::day;
    if (!racing_) xy.clear();
  }
  // A kept path that cannot be read is no ghost; the dive goes on without one.
  if (!racing_ && (!Wanted() || !Decode(sw::Prefs::GetString(save::kDailyGhost), day, xy) ||
                   day != DailyDive::day))
    return;
  best_ = std::move(xy);
  showing_ = !best_.empty() && sprite_;
}

void DailyGhost::LateUpdate() {
  if (!DailyDive::active) return;
  // One step a frame in which game time moves: a pause holds the ghost where it is.
  if (sw::Time::deltaTime() <= 0) return;
  const sw::Object* diver = Manager::player.get();
  if (!diver) return;
  const sw::Vec3 at = diver->position();
  path_.push_back(Milli(at.x));
  path_.push_back(Milli(at.y));
  const size_t i = step_++;
  if (!showing_) return;
  if (2 * i + 1 >= best_.size()) {
    sprite_->SetEnabled(false);  // the best dive had ended by now
    return;
  }
  object().SetPosition(
      {float(best_[2 * i]) / kUnit, float(best_[2 * i + 1]) / kUnit, object().position().z});
  // It wears the diver's picture of the moment, faint.
  if (auto* look = diver->GetComponent<sw::SpriteRenderer>()) {
    sprite_->sprite = look->sprite;
    sprite_->flipX = look->flipX;
  }
  sprite_->color.a = alpha;
  sprite_->SetEnabled(true);
}

void DailyGhost::KeepAsBest(const std::string& day) {
  const std::string path = PathOfThisDive(day);
  if (!path.empty()) sw::Prefs::SetString(save::kDailyGhost, path);
}

std::string DailyGhost::PathOfThisDive(const std::string& day) {
  DailyGhost* g = current.get();
  if (!g || g->path_.empty()) return "";
  return Encode(day, g->path_);
}

void GhostSwitch::Start() { Show(); }

void GhostSwitch::SwitchGhost() {
  sw::Prefs::SetInt(save::kGhost, DailyGhost::Wanted() ? 0 : 1);
  Show();
}

void GhostSwitch::Show() {
  std::vector<sw::Text*> labels;
  object().GetComponentsInChildren<sw::Text>(labels);
  const std::string text = Translator::Translate(DailyGhost::Wanted() ? "GHOSTON" : "GHOSTOFF");
  for (sw::Text* t : labels) t->text = text;
}

}  // namespace game
