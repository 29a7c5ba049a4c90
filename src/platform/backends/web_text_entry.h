// The page's field for typing a line of text: an <input> laid over the picture where the game
// draws its field, so that the player's tap on it focuses it and a phone brings up its keyboard
// (a browser opens one only for a tap on a field, not for a field focused by a script). The game
// keeps drawing the text; the field itself shows nothing but takes the keys.
#pragma once

namespace sw {

void InstallWebTextField();

}  // namespace sw
