// The decoders of the files the game reads from its assets: the first byte picks one (image,
// sound, font), the rest is the file. Each decodes or refuses; a font that loads draws every
// character the game's texts use (the shipped font holds those and ASCII), since a glyph that
// is never drawn never reaches the rasteriser.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"

namespace {

// Printable ASCII and both languages' texts (run from the repository's root, as tools/fuzz.sh
// does; elsewhere ASCII alone).
const std::string& EveryCharacter() {
  static const std::string all = [] {
    std::string s;
    for (char c = 0x20; c < 0x7f; ++c) s += c;
    for (const char* f : {"assets/Localization/en.json", "assets/Localization/zh-CHS.json"}) {
      std::ifstream in(f, std::ios::binary);
      s.append(std::istreambuf_iterator<char>(in), {});
    }
    return s;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  std::string err;
  switch (data[0] % 3) {
    case 0:
      sw::DecodeImage(bytes, &err);
      break;
    case 1:
      sw::DecodeSound(bytes, &err);
      break;
    default: {
      static const std::string path = "/tmp/seaward-fuzz-font-" + std::to_string(getpid()) + ".ttf";
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (auto font = sw::Font::LoadFile(path, &err)) {
        sw::TextStyle style;
        style.wrap = true;
        font->Layout("Seaward 海上 0123 AVAWTo <size=30>M</size>", 900, 400, style);
        style.autoSize = true;
        font->Layout("上 17M", 300, 100, style);
        style.autoSize = false;
        font->Layout(EveryCharacter(), 4000, 4000, style);
      }
      break;
    }
  }
  return 0;
}
