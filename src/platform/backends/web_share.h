// The browser's share: the system's share sheet with the picture and its words (the Web Share
// API), or, where the browser cannot share files, the picture as a download and the words
// copied.
#pragma once

#include "platform/device/share.h"

namespace sw {

Share::Sender WebShare();

}  // namespace sw
