// The game's one entry point for the program: what it adds to the engine at start-up.
#pragma once

#include <string>

namespace game {

// Registers the game's scene checks and trace probe; `lang` "en" switches texts to English.
void Install(const std::string& lang);

// Reads the pictures the game lists by folder (characters, dialog buttons, digits) and the share
// picture: a damaged or missing one is named in `err` before anything runs, instead of a shorter
// list or a missing picture later on.
bool CheckAssets(std::string* err);

// The window lost or regained the player's attention: the game pauses and shows its pause panel,
// so nothing runs on unseen; resuming is the player's choice on that panel.
void OnFocusLost();
void OnFocusGained();

}  // namespace game
