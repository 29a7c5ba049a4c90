// Showing a run to others: a picture and its words handed to whatever the device shares with.
// Each backend installs its way (the desktop: a file in the data folder and the text on the
// clipboard; the browser: the system's share sheet, or a download and a copy); without one a
// share is unavailable and says so.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/texture.h"

namespace sw {

struct ShareRequest {
  std::shared_ptr<const Texture> picture;  // RGBA8; may be null: the words alone
  std::string text;                        // what the player says with it
  std::string title;                       // the game's name, for sheets that show one
  std::string fileName;                    // the picture's file name, "share-....png"
};

struct ShareOutcome {
  enum class Kind { Unavailable, Saved, Handed, Failed };
  Kind kind = Kind::Unavailable;
  std::string where;  // Saved: the file written
  std::string error;  // Failed: why
  bool textCopied = false;
};

class Share {
 public:
  using Sender = std::function<ShareOutcome(const ShareRequest&)>;
  static void SetSender(Sender s) { sender_ = std::move(s); }
  static ShareOutcome Send(const ShareRequest& r) { return sender_ ? sender_(r) : ShareOutcome{}; }

 private:
  static inline Sender sender_;
};

// Writes the picture as a PNG into `folder` (made if missing) under the request's file name; a
// name already taken gets "-2", "-3"... before ".png", so no share ever replaces another. The
// text then goes to `copyText` where there is one (it answers whether the text got there).
Share::Sender SaveToFolder(std::string folder,
                           std::function<bool(const std::string&)> copyText = nullptr);

}  // namespace sw
