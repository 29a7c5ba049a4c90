// The game's one entry point for the program: what it adds to the engine at start-up.
#pragma once

#include <string>

namespace game {

// Registers the game's scene checks and trace probe; `lang` "en" switches texts to English.
void Install(const std::string& lang);

}  // namespace game
