// Assets by resource path ("Players/0walter-up" is assets/Players/0walter-up.png), loaded on
// first use and cached for the program run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"

namespace sw {

class Resources {
 public:
  static void SetRoot(const std::string& assetsDir);
  // A process that plays run after run from the same assets (the board's verifiers) keeps what
  // it decoded: setting the same root again then keeps the cache. Configuration, not state.
  static void KeepLoaded(bool keep);
  static const std::string& root();
  // Finds the assets folder: $SEAWARD_ASSETS, next to the executable, or the source tree.
  static std::string Locate(const std::string& executablePath);

  static std::shared_ptr<Sprite> LoadSprite(const std::string& path, std::string* err = nullptr);
  // Every sprite of a folder, sorted by name (so "0walter" and the digit "0" come first).
  // Every picture of the folder, in name order. A file that cannot be read is left out and, with
  // `err`, named there (a missing folder too), so a shorter list never passes unnoticed.
  static std::vector<std::shared_ptr<Sprite>> LoadAllSprites(const std::string& folder,
                                                             std::string* err = nullptr);
  static std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* err = nullptr);
  static std::shared_ptr<AudioClip> LoadClip(const std::string& path, std::string* err = nullptr);
  static std::shared_ptr<Font> LoadFont(const std::string& path, std::string* err = nullptr);
  static std::shared_ptr<Font> DefaultFont();  // "Fonts/seaward"
  static bool ReadFile(const std::string& fullPath, std::vector<uint8_t>& out);
  static void Clear();
};

}  // namespace sw
