// The game's font is cut down to the characters our texts use (tools/subset_font.sh). A text
// written later in a character the font lacks would show as a blank box on every phone: this
// finds it and names the file it came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
const fs::path kSource = SEAWARD_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The code points of valid UTF-8 sequences above ASCII; anything else is skipped.
std::vector<uint32_t> WideCharacters(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n == 0 || i + n >= s.size()) {
      ++i;
      continue;
    }
    uint32_t cp = c & (0x3F >> n);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      ok = ok && (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += ok ? n + 1 : 1;
    if (ok) out.push_back(cp);
  }
  return out;
}

TEST(GameFont, HasEveryCharacterTheTextsUse) {
  const std::string font = ReadAll(kSource / "assets/Fonts/seaward.ttf");
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(font.data()), 0));

  std::vector<fs::path> files;
  for (const char* dir : {"assets/Localization", "scenes", "src/game"})
    for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".json" || ext == ".cpp" || ext == ".h"))
        files.push_back(e.path());
    }
  ASSERT_FALSE(files.empty());
  std::map<uint32_t, std::string> missing;  // character -> a file that uses it
  for (const fs::path& f : files)
    for (uint32_t cp : WideCharacters(ReadAll(f)))
      if (cp != 0xFFFD && cp != 0xFEFF && stbtt_FindGlyphIndex(&info, int(cp)) == 0)
        missing.emplace(cp, fs::relative(f, kSource).string());
  std::string report;
  for (const auto& [cp, file] : missing) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
    report += std::string("  ") + hex + " in " + file + "\n";
  }
  EXPECT_TRUE(missing.empty()) << "the font lacks " << missing.size()
                               << " characters (run tools/subset_font.sh):\n"
                               << report;
}

}  // namespace
