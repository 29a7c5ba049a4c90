// What the services add to the engine at start-up: the language every start forces.
#include <string>

#include "host/ext_init.h"

namespace game {

void InstallServices(const std::string& lang) {
  // The game speaks Simplified Chinese whatever the device says; a player who reads none can
  // ask for English on the command line, and that choice is what the services hub then forces.
  ExtInit::forcedLanguage = lang == "en" ? "en" : "zh-CHS";
}

}  // namespace game
