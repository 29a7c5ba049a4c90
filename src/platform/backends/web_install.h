// Installing the game from the page: the page keeps the browser's offer (its
// beforeinstallprompt event) while it stands, and a press on the game's Install button asks the
// browser's own question with it.
#pragma once

#include "platform/device/device.h"

namespace sw {

Device::Installer WebInstaller();

}  // namespace sw
