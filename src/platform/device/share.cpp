/*
 * Builds a sender that writes the picture as a PNG under a free name and then offers the text to
 * the copy callback. A failed write returns early, so the text is copied only after a saved
 * picture or when there is none.
 */
#include "platform/device/share.h"

#include <filesystem>
#include <system_error>

namespace sw {

namespace {

std::string FreeName(const std::filesystem::path& folder, const std::string& name) {
  const std::string stem =
      name.size() > 4 && name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
  std::error_code ec;
  std::string candidate = stem + ".png";
  // With share.png and share-2.png already in the folder, n takes 2 and then 3, and share-3.png is
  // the result.
  for (int n = 2; std::filesystem::exists(folder / candidate, ec) && n < 1000; ++n)
    candidate = stem + "-" + std::to_string(n) + ".png";
  return (folder / candidate).string();
}

}  // namespace

Share::Sender SaveToFolder(std::string folder, std::function<bool(const std::string&)> copyText) {
  return [folder = std::move(folder),
          copyText = std::move(copyText)](const ShareRequest& r) -> ShareOutcome {
    ShareOutcome out;
    if (r.picture) {
      const Texture& t = *r.picture;
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      const std::string path =
          FreeName(folder, r.fileName.empty() ? std::string("share.png") : r.fileName);
      if (!t.Need() || !WritePng(path, t.width, t.height, t.rgba.data())) {
        out.kind = ShareOutcome::Kind::Failed;
        out.error = "could not write " + path;
        std::filesystem::remove(path, ec);  // no half picture left behind (a full disk)
        return out;
      }
      out.kind = ShareOutcome::Kind::Saved;
      out.where = path;
    }
    out.textCopied = copyText && !r.text.empty() && copyText(r.text);
    // Words alone count as Handed once copied; otherwise the kind stays Unavailable.
    if (!r.picture) out.kind = out.textCopied ? ShareOutcome::Kind::Handed : out.kind;
    return out;
  };
}

}  // namespace sw
