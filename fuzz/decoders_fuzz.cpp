// The decoders of the files the game reads from its assets: the first byte picks one (image,
// sound, font), the rest is the file. Each decodes or refuses; a font that loads lays out text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"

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
      }
      break;
    }
  }
  return 0;
}
