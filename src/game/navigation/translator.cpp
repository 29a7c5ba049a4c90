/*
 * Gives a label its font and its translated text once, on Awake.
 */
#include "navigation/translator.h"

#include "host/ext_init.h"
#include "platform/base/log.h"
#include "platform/objects/object.h"
#include "platform/render/ui.h"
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
  // A forced font list takes precedence over the hub's font. With an index outside the list the
  // label keeps its own font and a warning is logged; the hub's font is not tried.
  if (!forcedFonts.empty()) {
    const int i = ExtInit::fontIndex;
    if (i >= 0 && i < int(forcedFonts.size()))
      label->font = forcedFonts[size_t(i)];
    else
      sw::Debug::LogWarning("Translator on " + object().name + ": no forced font for index " +
                            std::to_string(i));
  } else if (ExtInit* ext = ExtInit::Instance.get()) {
    if (ext->font) label->font = ext->font;
  }
  label->upperCase = true;
  std::string text;
  // The translations are joined without a separator, so any space must come from the texts
  // themselves. Without keys the label becomes empty.
  for (const auto& k : keys) text += Translate(k);
  label->text = text;
}

}  // namespace game
