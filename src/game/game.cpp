/*
 * Runs the gameplay and service installers in turn, and tries to load the pictures named here,
 * stopping at the first failure.
 */
#include "game.h"

#include "platform/scene/resources.h"

namespace game {

void InstallGameplay();                         // run/install.cpp
void InstallServices(const std::string& lang);  // host/install.cpp

void Install(const std::string& lang) {
  InstallGameplay();
  InstallServices(lang);
}

bool CheckAssets(std::string* err) {
  for (const char* folder : {"Characters", "Button", "Digits"}) {
    std::string why;
    const auto sprites = sw::Resources::LoadAllSprites(folder, &why);
    // A folder that loads without error but yields no sprites fails too.
    if (why.empty() && sprites.empty())
      why = sw::Resources::root() + "/" + folder + ": no pictures";
    if (!why.empty()) return *err = why, false;
  }
  std::string why;
  if (!sw::Resources::LoadTexture("ShareImg", &why)) return *err = why, false;
  return true;
}

}  // namespace game
