#include "game.h"

namespace game {

void Install(const std::string& /*lang*/) {}

}  // namespace game
