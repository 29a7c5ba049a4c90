/*
 * Fills a text label once, on Awake, from its localisation keys, and picks its font: a forced font
 * by the language's index, else the language's own. Both statics must therefore be set before a
 * label wakes.
 */
#include "run/translator.h"

#include "platform/base/log.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/scene/localization.h"

namespace game {

SW_COMPONENT(Translator);

std::string Translator::Translate(const std::string& key) {
  if (auto text = sw::Localization::Get(key)) return *text;
  return key;
}

std::optional<std::string> StringExtensions::Localize(const std::string& key) {
  return sw::Localization::Get(key);
}

void Translator::Awake() {
  sw::Text* label = object().GetComponent<sw::Text>();
  if (!label) return;
  if (!forcedFonts.empty()) {
    const int i = fontIndex;
    if (i >= 0 && i < int(forcedFonts.size()))
      label->font = forcedFonts[size_t(i)];
    else
      sw::Debug::LogWarning("Translator on " + object().name + ": no forced font for index " +
                            std::to_string(i));
  } else if (languageFont) {
    label->font = languageFont;
  }
  label->upperCase = true;
  std::string text;
  // Joined with no separator; a key without a translation shows as itself, while an empty list
  // blanks the label.
  for (const auto& k : keys) text += Translate(k);
  label->text = text;
}

}  // namespace game
