// Localised labels: every visible word comes from the localisation table by key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/statics.h"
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

  // The language's font, as the services hub picks it at start: its index into a label's forced
  // fonts, and the font of the labels that force none (none yet: they keep their own).
  SW_STATIC(int, fontIndex, 0);
  SW_STATIC(std::shared_ptr<sw::Font>, languageFont);

  // The text of `key`, or the key itself when the table has none.
  static std::string Translate(const std::string& key);
};

class StringExtensions {
 public:
  // The table's text for `key`, or none: no fallback.
  static std::optional<std::string> Localize(const std::string& key);
};

}  // namespace game
