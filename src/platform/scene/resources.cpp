/*
 * Turns short asset paths into shared textures, sprites, sounds and fonts below one root folder.
 * The single-asset loaders follow one pattern: look the short path up in a map, otherwise join
 * root, path and extension, load, store and return the shared pointer. A failed load stores
 * nothing, so the next call tries the disk again. A sprite is made on top of LoadTexture and
 * shares its texture. The root and the caches sit in one struct, and changing the root empties the
 * caches because their keys do not include it.
 */
#include "platform/scene/resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/base/file_io.h"

namespace sw {
namespace fs = std::filesystem;

namespace {
struct Cache {
  bool keep = false;  // KeepLoaded
  std::string root = "assets";
  std::map<std::string, std::shared_ptr<Sprite>> sprites;
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  std::map<std::string, std::shared_ptr<Font>> fonts;
};
// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
Cache& C() {
  static Cache c;
  return c;
}
// "Players/0walter-up" gives "0walter-up"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
  size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}
}  // namespace

void Resources::SetRoot(const std::string& dir) {
  // Without KeepLoaded, setting even the same root again empties the caches.
  if (C().keep && C().root == dir) return;
  C().root = dir;
  Clear();
}
const std::string& Resources::root() { return C().root; }
void Resources::KeepLoaded(bool keep) { C().keep = keep; }

std::string Resources::Locate(const std::string& exe) {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("SEAWARD_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path dir = fs::path(exe).parent_path();
  // Tries the executable's folder and up to three above it. A bare "game" has an empty parent
  // path, so the loop is skipped and the fallback below decides.
  for (int i = 0; i < 4 && !dir.empty(); ++i) {
    // Asking for "Players" inside keeps an unrelated folder called "assets" from being taken.
    if (fs::is_directory(dir / "assets" / "Players", ec)) return (dir / "assets").string();
    dir = dir.parent_path();
  }
#ifdef SEAWARD_SOURCE_DIR
  return std::string(SEAWARD_SOURCE_DIR) + "/assets";
#else
  return "assets";
#endif
}

bool Resources::ReadFile(const std::string& full, std::vector<uint8_t>& out) {
  std::string why;
  return ReadWholeFile(full, &out, &why);
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path, std::string* err) {
  auto& c = C();
  if (auto it = c.textures.find(path); it != c.textures.end()) return it->second;
  std::string full = c.root + "/" + path + ".png";
  std::string e;
  // Checked whole now, decoded when first drawn.
  auto t = OpenImageFile(full, &e);
  if (!t) {
    if (err) *err = e;
    return nullptr;
  }
  t->name = BaseName(path);
  c.textures[path] = t;
  return t;
}

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& path, std::string* err) {
  auto& c = C();
  if (auto it = c.sprites.find(path); it != c.sprites.end()) return it->second;
  auto tex = LoadTexture(path, err);
  if (!tex) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->name = BaseName(path);
  s->path = path;
  s->texture = tex;
  // The sprite covers the whole picture: a 64 by 32 texture gives {0, 0, 64, 32}.
  s->rect = {0, 0, float(tex->width), float(tex->height)};
  c.sprites[path] = s;
  return s;
}

std::vector<std::shared_ptr<Sprite>> Resources::LoadAllSprites(const std::string& folder,
                                                               std::string* err) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string dir = C().root + "/" + folder;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".png") names.push_back(e.path().stem().string());
  // Only the first problem is kept, and only if the caller's string came in empty.
  if (ec && err && err->empty()) *err = dir + ": cannot read the folder: " + ec.message();
  // A directory is listed in no fixed order; sorting makes the result the same on each machine.
  std::sort(names.begin(), names.end());
  std::vector<std::shared_ptr<Sprite>> out;
  for (auto& n : names) {
    std::string e;
    if (auto s = LoadSprite(folder + "/" + n, &e))
      out.push_back(s);
    else if (err && err->empty())
      *err = e;
  }
  return out;
}

std::shared_ptr<AudioClip> Resources::LoadClip(const std::string& path, std::string* err) {
  auto& c = C();
  if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
  // Sounds ship as Ogg Vorbis; a WAV of the same name is read when there is no Ogg.
  std::string full = c.root + "/" + path + ".ogg";
  std::vector<uint8_t> bytes;
  if (!ReadFile(full, bytes)) {
    const std::string wav = c.root + "/" + path + ".wav";
    if (!ReadFile(wav, bytes)) {
      // When both reads fail the message names the Ogg, the format expected first.
      if (err) *err = "cannot read " + full;
      return nullptr;
    }
    full = wav;
  }
  std::string e;
  auto clip = DecodeSound(bytes, &e);
  if (!clip) {
    if (err) *err = full + ": " + e;
    return nullptr;
  }
  // A clip is named by its full short path, unlike textures and sprites, which take the last part.
  clip->name = path;
  c.clips[path] = clip;
  return clip;
}

std::shared_ptr<Font> Resources::LoadFont(const std::string& path, std::string* err) {
  auto& c = C();
  if (auto it = c.fonts.find(path); it != c.fonts.end()) return it->second;
  std::string full = c.root + "/" + path + ".ttf";
  std::string e;
  auto f = Font::LoadFile(full, &e);
  if (!f) {
    if (err) *err = e;
    return nullptr;
  }
  c.fonts[path] = f;
  return f;
}

std::shared_ptr<Font> Resources::DefaultFont() { return LoadFont("Fonts/seaward"); }

void Resources::Clear() {
  // Assets still held elsewhere live on through their shared pointers, but a later load of the
  // same path makes a new object.
  auto& c = C();
  c.sprites.clear();
  c.textures.clear();
  c.clips.clear();
  c.fonts.clear();
}

}  // namespace sw
