/*
 * Fills one static table, language then key to text, from a folder of JSON files and answers
 * lookups in the current language only, with no fallback to another. Loading adds to the table: a
 * key met again is overwritten, and texts stored before a failure stay.
 */
#include "platform/scene/localization.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sw {

bool Localization::LoadFolder(const std::string& dir, std::string* err) {
  std::error_code ec;
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".json") continue;
    ++files;
    std::ifstream f(e.path());
    // Exceptions are off, so bad syntax yields a discarded value, caught below.
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      *err = e.path().string() + ": expected a JSON object of \"KEY\": \"text\"";
      return false;
    }
    // "zh-CHS.json" fills "zh-CHS"; language_ must match that stem exactly.
    std::string lang = e.path().stem().string();
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it->is_string()) {
        *err = e.path().string() + ": /" + it.key() + ": expected a string";
        return false;
      }
      table_[lang][it.key()] = it->get<std::string>();
    }
  }
  // Without its texts the game would show empty labels: that is an error, not a quiet start.
  if (ec) return *err = dir + ": cannot read the texts: " + ec.message(), false;
  if (files == 0) return *err = dir + ": no texts (no .json files)", false;
  return true;
}

// Uses find, not operator[], so a miss adds no empty entry.
std::optional<std::string> Localization::Get(const std::string& key) {
  auto l = table_.find(language_);
  if (l == table_.end()) return std::nullopt;
  auto k = l->second.find(key);
  if (k == l->second.end()) return std::nullopt;
  return k->second;
}

void Localization::Set(const std::string& lang, const std::string& key, const std::string& text) {
  table_[lang][key] = text;
}

}  // namespace sw
