// Localised labels: every visible word comes from the localisation table by key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/objects/component.h"
#include "platform/render/font.h"
#include "platform/scene/schema.h"

namespace game {

class Translator : public sw::Component {
 public:
  std::vector<std::string> keys;
  std::vector<std::shared_ptr<sw::Font>> forcedFonts;

  template <class S>
  static void Describe(S& s) {
    s.field("keys", &Translator::keys).field("forcedFonts", &Translator::forcedFonts);
  }
  void Awake() override;

  // The text of `key`, or the key itself when the table has none.
  static std::string Translate(const std::string& key);
};

class StringExtensions {
 public:
  // The table's text for `key`, or none: no fallback.
  static std::optional<std::string> Localize(const std::string& key);
};

}  // namespace game
