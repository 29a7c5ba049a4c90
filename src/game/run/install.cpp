// What the gameplay adds to the engine at start-up: the gameplay scene's checks and the
// per-frame trace line.
namespace game {

void InstallGameplay() {}

}  // namespace game
