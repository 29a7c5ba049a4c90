// Texts by key per language, from assets/Localization/<language>.json ({"KEY": "text", …}).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/base/statics.h"

namespace sw {

class Localization {
 public:
  // Loads every language file of the folder; false with a message naming the file on bad data.
  static bool LoadFolder(const std::string& dir, std::string* err);
  static void SetLanguage(const std::string& lang) { language_ = lang; }
  static const std::string& language() { return language_; }
  static std::optional<std::string> Get(const std::string& key);  // none when missing
  static void Set(const std::string& lang, const std::string& key, const std::string& text);
  static void Clear() { table_.clear(); }

 private:
  SW_STATIC(std::string, language_, "zh-CHS");
  static inline std::map<std::string, std::map<std::string, std::string>> table_;
};

}  // namespace sw
