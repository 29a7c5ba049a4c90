/*
 * Applies a tablet's own scale or position on waking, and gives a group of labels one common font
 * size.
 */
#include "presentation/device_adaptation.h"

#include <vector>

#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "run/helper.h"

namespace game {

SW_COMPONENT(ipadAdapt);
SW_COMPONENT(FontSizeRegulator);

void ipadAdapt::Awake() {
  if (!Helper::_isIpad) return;
  switch (adapt) {
    case AdaptType::scale:
      object().localScale = to;
      break;
    case AdaptType::position:
      object().SetPosition(to);
      break;
  }
}

void FontSizeRegulator::Start() {
  std::vector<sw::Text*> labels;
  object().GetComponentsInChildren<sw::Text>(labels);
  float min = 5000;
  for (sw::Text* t : labels) {
    const float size = t->ForceLayout();
    if (size < min) min = size;
  }
  // Needs the minimum over all labels first: fitted sizes of 40, 32 and 36 all become 32, with
  // auto-sizing off to keep it.
  for (sw::Text* t : labels) {
    t->autoSize = false;
    t->fontSize = min;
  }
}

}  // namespace game
