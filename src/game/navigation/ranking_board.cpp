/*
 * Keeps the best runs as one string in the settings store and writes them onto a panel's rows. No
 * list is held between calls: Record parses the stored text, puts the new run in its place and
 * writes the whole list back through Format, and Fill parses it again for display. The rows
 * therefore show what was stored when the panel last started or opened.
 */
#include "navigation/ranking_board.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "host/logger.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/tween/tween.h"
#include "run/daily_dive.h"
#include "run/height_readouts.h"
#include "run/save_keys.h"

namespace game {

SW_COMPONENT(RankingBoard);

std::vector<RankingBoard::Run> RankingBoard::Parse(const std::string& stored) {
  std::vector<Run> runs;
  std::stringstream in(stored);
  for (std::string entry; std::getline(in, entry, ';');) {
    const size_t blank = entry.find(' ');
    // Both halves must be there: " 152", "152" and "152 " are all skipped.
    if (blank == 0 || blank == std::string::npos || blank + 1 >= entry.size()) continue;
    const std::string digits = entry.substr(0, blank);
    // Nine digits stay below 1,000,000,000, so atoi cannot overflow a 32-bit int; a sign fails the
    // digit test too.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string date = entry.substr(blank + 1);
    if (date.find_first_of(" ;") != std::string::npos) continue;
    runs.push_back({std::atoi(digits.c_str()), date});
  }
  // A stable sort leaves equal heights in their stored order, which is how the older run stays
  // ahead.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.height > b.height; });
  if (runs.size() > kKept) runs.resize(kKept);
  return runs;
}

std::string RankingBoard::Format(const std::vector<Run>& runs) {
  std::string out;
  for (const Run& r : runs)
    out += (out.empty() ? "" : ";") + std::to_string(r.height) + " " + r.date;
  return out;
}

std::vector<RankingBoard::Run> RankingBoard::Kept() {
  return Parse(sw::Prefs::GetString(save::kRanking));
}

void RankingBoard::Record(int height, const std::string& date) {
  // A blank or ";" inside the date would split the entry wrongly when it is next parsed.
  if (height <= 0 || date.empty() || date.find_first_of(" ;") != std::string::npos) return;
  std::vector<Run> runs = Kept();
  // The first strictly lower run marks the place: 150 entered into 200, 150, 90 goes to index 2,
  // behind its equal. With none lower it goes to the end, and a full list then turns it away.
  auto at = std::find_if(runs.begin(), runs.end(), [&](const Run& r) { return r.height < height; });
  if (size_t(at - runs.begin()) >= kKept) return;
  runs.insert(at, {height, date});
  if (runs.size() > kKept) runs.resize(kKept);
  sw::Prefs::SetString(save::kRanking, Format(runs));
}

void RankingBoard::RunEnded() {
  // A daily dive's line carries the day it was dived on, as its best does.
  Record(Distance::Value,
         DailyDive::active ? DailyDive::day : GameConfig::AcquireCurrentDataTime());
}

void RankingBoard::Start() {
  // A hidden panel can wait, as Open fills it before showing it.
  if (sw::Object* p = panel.get(); p && !p->activeSelf()) return;
  Fill();
}

bool RankingBoard::IsOpen() const { return panel && panel->activeInHierarchy(); }

void RankingBoard::Open() {
  sw::Object* p = panel.get();
  if (!p) return;
  Fill();
  p->SetActive(true);
  const sw::Vec3 size = p->localScale;
  p->localScale = size * 0.85f;
  sw::ScaleTo(p, size, 0.25f).Ease(27).RealTime();
}

void RankingBoard::Close() {
  if (sw::Object* p = panel.get()) p->SetActive(false);
}

void RankingBoard::Fill() {
  const std::vector<Run> runs = Kept();
  // Rows past the last kept run are blanked rather than skipped, and `dates` may be shorter than
  // `rows`.
  for (size_t i = 0; i < rows.size(); ++i) {
    sw::Text* row = rows[i].get();
    sw::Text* date = i < dates.size() ? dates[i].get() : nullptr;
    const bool kept = i < runs.size();
    if (row)
      row->text = kept ? std::to_string(i + 1) + ".  " + std::to_string(runs[i].height) + "M" : "";
    if (date) date->text = kept ? runs[i].date : "";
  }
  if (sw::Text* e = empty.get()) e->object().SetActive(runs.empty());
}

}  // namespace game
