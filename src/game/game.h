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

// The game goes out of sight or comes back: the window's focus, the page (hidden or shown), the
// page's cover over a phone held sideways. Going away pauses on the pause panel, so nothing runs
// on unseen; resuming is the player's choice on that panel. Each reason holds until it ends.
enum class Away { Focus, Page, Cover };
void SetAway(Away a, bool away);
void OnFocusLost();
void OnFocusGained();

// A scripted moment of a headless run, for the tests of a run's states: "page hidden|shown",
// "page sideways|upright" (the page's cover over a phone held sideways, a browser replay's),
// "touch NAME" (a template made on the character, or the character put on the scene object
// NAME), "hearts N" (the hearts left, if fewer). False with the reason when it is not one.
bool ScriptedMoment(const std::string& what, std::string* why);

// A line over the whole picture that stays until the game ends: what the window says of a
// replay once it has played it.
void ShowNotice(const std::string& line);

}  // namespace game
