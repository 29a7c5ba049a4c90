// What the services add to the engine at start-up: the host application and the language.
#include <string>

namespace game {

void InstallServices(const std::string& /*lang*/) {}

}  // namespace game
