#include "game.h"

namespace game {

void InstallGameplay();                         // run/install.cpp
void InstallServices(const std::string& lang);  // host/install.cpp

void Install(const std::string& lang) {
  InstallGameplay();
  InstallServices(lang);
}

}  // namespace game
