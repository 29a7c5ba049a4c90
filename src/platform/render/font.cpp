#include "platform/render/font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <unordered_map>

#include "platform/base/file_io.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace sw {

namespace {

// Glyphs are rasterised once at this many pixels per em and scaled to whatever size a label
// asks for; 64 keeps the big score digits smooth without filling the atlas too fast.
constexpr float kRasterPx = 64;
constexpr int kAtlasStart = 512;  // a screen of labels fits; it doubles as more glyphs come
constexpr int kAtlasMax = 4096;
constexpr int kPad = 1;  // transparent border inside each cell so filtering never bleeds
constexpr int kGap = 1;  // and one more pixel between cells
constexpr uint32_t kReplacement = 0xFFFD;

// ---------------------------------------------------------------------------------------------
// UTF-8 and rich text

// Reads one code point at `i` and moves past it. A malformed sequence yields U+FFFD; a bad lead
// or a missing continuation byte consumes one byte only so the next character still shows.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int n;
  uint32_t cp, min;
  if ((c & 0xE0) == 0xC0) {
    n = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= n; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  i += n + 1;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

struct Tag {
  bool closing = false;
  std::string name;  // lower case
  std::string value;
  size_t end = 0;  // index just past '>'
};

// A tag is "<name>", "</name>" or "<name=value>" with a letter-led name. Anything else (a lone
// "<" in "a < b") is ordinary text.
bool ParseTag(const std::string& s, size_t i, Tag* tag) {
  if (s[i] != '<') return false;
  size_t j = i + 1;
  Tag t;
  if (j < s.size() && s[j] == '/') {
    t.closing = true;
    ++j;
  }
  if (j >= s.size() || !std::isalpha(static_cast<unsigned char>(s[j]))) return false;
  while (j < s.size() &&
         (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == '_')) {
    t.name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[j])));
    ++j;
  }
  if (j < s.size() && s[j] == '=') {
    ++j;
    while (j < s.size() && s[j] != '>' && s[j] != '<' && s[j] != '\n') t.value += s[j++];
  }
  if (j >= s.size() || s[j] != '>') return false;
  t.end = j + 1;
  *tag = std::move(t);
  return true;
}

uint32_t ToUpper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;  // à..þ except ÷
  if (cp == 0xFF) return 0x178;                                // ÿ
  return cp;
}

struct Item {
  uint32_t cp;
  float scale;  // relative to the style's font size, from <size> tags
};

std::vector<Item> ParseRich(const std::string& text, float fontSize, bool upper) {
  std::vector<Item> items;
  items.reserve(text.size());
  std::vector<float> sizes;  // open <size> tags, absolute
  size_t i = 0;
  while (i < text.size()) {
    Tag tag;
    if (ParseTag(text, i, &tag)) {
      i = tag.end;
      if (tag.name != "size") continue;  // other tags are markup we do not draw
      if (tag.closing) {
        if (!sizes.empty()) sizes.pop_back();
        continue;
      }
      float current = sizes.empty() ? fontSize : sizes.back();
      const char* begin = tag.value.c_str();
      char* end = nullptr;
      float v = std::strtof(begin, &end);
      if (end != begin && *end == '%') v = current * v / 100.0f;
      // An unreadable size still opens a tag so that its closing tag pairs up.
      sizes.push_back(end != begin && v > 0 && std::isfinite(v) ? v : current);
      continue;
    }
    uint32_t cp = NextCodepoint(text, i);
    if (cp == '\r') continue;
    if (cp == '\t') cp = ' ';
    if (cp < 0x20 && cp != '\n') continue;
    if (upper) cp = ToUpper(cp);
    items.push_back({cp, (sizes.empty() ? fontSize : sizes.back()) / fontSize});
  }
  return items;
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000 || cp == 0xA0; }

// Scripts written without spaces, where a line may break between any two characters.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Punctuation that must not start a line.
bool NoBreakBefore(uint32_t cp) {
  switch (cp) {
    case ',':
    case '.':
    case '!':
    case '?':
    case ';':
    case ':':
    case ')':
    case ']':
    case '}':
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1B:
    case 0xFF1A:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x300B:
    case 0x3009:
    case 0x30FC:
    case 0x2026:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Font file checks

uint32_t ReadU32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) |
         uint32_t(d[at + 3]);
}
uint16_t ReadU16(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}

// stb_truetype trusts the file's offsets, so check the table directory against the file size
// before handing it over: a truncated download must be an error, not a crash.
bool CheckFontDirectory(const std::vector<uint8_t>& d, int* offset, std::string* why) {
  if (d.size() < 12) {
    *why = "file is too short to be a font";
    return false;
  }
  size_t at = 0;
  if (std::memcmp(d.data(), "ttcf", 4) == 0) {
    if (d.size() < 16 || ReadU32(d, 8) == 0) {
      *why = "font collection has no faces";
      return false;
    }
    at = ReadU32(d, 12);
    if (at + 12 > d.size()) {
      *why = "font collection points outside the file";
      return false;
    }
  }
  uint32_t tag = ReadU32(d, at);
  if (tag != 0x00010000 && std::memcmp(&d[at], "OTTO", 4) != 0 &&
      std::memcmp(&d[at], "true", 4) != 0) {
    *why = "not a TrueType or OpenType font";
    return false;
  }
  size_t numTables = ReadU16(d, at + 4);
  if (numTables == 0 || at + 12 + numTables * 16 > d.size()) {
    *why = "font table directory is truncated";
    return false;
  }
  for (size_t t = 0; t < numTables; ++t) {
    size_t rec = at + 12 + t * 16;
    uint64_t off = ReadU32(d, rec + 8), len = ReadU32(d, rec + 12);
    if (off + len > d.size()) {
      *why = "font table '" + std::string(reinterpret_cast<const char*>(&d[rec]), 4) +
             "' runs past the end of the file";
      return false;
    }
  }
  *offset = static_cast<int>(at);
  return true;
}

// The font file in memory, in a window of readable zero bytes. stb_truetype follows the
// 16-bit offsets inside the tables without looking at their ends (GPOS class records alone can
// reach 8 GB past their table); what the checks below cannot rule out reads zeros instead of
// someone else's memory, which is a blank or odd glyph rather than a crash.
class FontBytes {
 public:
  explicit FontBytes(const std::vector<uint8_t>& file) : size_(file.size()) {
#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
    const size_t page = 4096, body = (file.size() + page - 1) / page * page;
    span_ = kGuardBefore + body + kGuardAfter;
    void* m = mmap(nullptr, span_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m != MAP_FAILED) {
      base_ = static_cast<uint8_t*>(m);
      uint8_t* at = base_ + kGuardBefore;
      if (body == 0 || mprotect(at, body, PROT_READ | PROT_WRITE) == 0) {
        std::memcpy(at, file.data(), file.size());
        if (body) mprotect(at, body, PROT_READ);
        data_ = at;
        return;
      }
      munmap(base_, span_);
      base_ = nullptr;
    }
#endif
    // Without a guard window the table checks stand alone; a little zero padding still covers
    // the short reads past a table's end.
    copy_.assign(file.begin(), file.end());
    copy_.resize(file.size() + 256 * 1024, 0);
    data_ = copy_.data();
  }
  ~FontBytes() {
#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
    if (base_) munmap(base_, span_);
#endif
  }
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  size_t size_;
#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
  static constexpr size_t kGuardBefore = size_t(1) << 20;
  static constexpr size_t kGuardAfter = size_t(9) << 30;
  uint8_t* base_ = nullptr;
  size_t span_ = 0;
#endif
  const uint8_t* data_ = nullptr;
  std::vector<uint8_t> copy_;
};

struct Table {
  uint32_t offset = 0, length = 0;
  bool found = false;
};

Table FindTable(const std::vector<uint8_t>& d, size_t dir, const char* tag) {
  const size_t numTables = ReadU16(d, dir + 4);
  for (size_t t = 0; t < numTables; ++t) {
    const size_t rec = dir + 12 + t * 16;
    if (std::memcmp(&d[rec], tag, 4) == 0) return {ReadU32(d, rec + 8), ReadU32(d, rec + 12), true};
  }
  return {};
}

// Whether [at, at + n) lies inside the table.
bool Inside(const Table& t, uint64_t at, uint64_t n) {
  return at >= t.offset && at + n <= uint64_t(t.offset) + t.length;
}

// A simple glyph's points lie inside its own bytes: stb_truetype walks its flags and then its x
// and y coordinates (none, one or two bytes each, as each point's flags say) by the counts the
// glyph itself gives, so a damaged glyph would read past it. It also looks one point ahead when a
// contour begins off the curve, so a glyph whose walk begins a contour at its last point, off
// the curve, would be read one point past its end.
bool SimpleGlyphFits(const std::vector<uint8_t>& d, uint64_t begin, uint64_t end, int contours) {
  const uint64_t endPoints = begin + 10;
  uint64_t at = endPoints + 2ull * contours;
  if (at + 2 > end) return false;
  const uint32_t points = uint32_t(ReadU16(d, at - 2)) + 1;  // the last contour's end, plus one
  at += 2 + ReadU16(d, at);                                  // past the instructions
  uint64_t coordinates = 0;
  std::vector<bool> onCurve(points);
  for (uint32_t i = 0; i < points;) {
    if (at >= end) return false;
    const uint8_t flags = d[at++];
    uint32_t repeat = 1;
    if (flags & 8) {
      if (at >= end) return false;
      repeat += d[at++];
    }
    repeat = std::min(repeat, points - i);
    coordinates += repeat * uint64_t(((flags & 2)    ? 1
                                      : (flags & 16) ? 0
                                                     : 2) +
                                     ((flags & 4)    ? 1
                                      : (flags & 32) ? 0
                                                     : 2));
    for (uint32_t r = 0; r < repeat; ++r) onCurve[i + r] = flags & 1;
    i += repeat;
  }
  if (at + coordinates > end) return false;
  // The contour walk as the rasteriser does it: a contour begins where the last one's end point
  // says, if the walk has not passed it; one that begins off the curve on an on-curve point
  // takes that point as its start and steps over it.
  uint32_t next = 0;
  int contour = 0;
  for (uint32_t i = 0; i < points; ++i) {
    if (i != next) continue;
    if (!onCurve[i]) {
      if (i + 1 == points) return false;
      if (onCurve[i + 1]) ++i;
    }
    next = contour < contours ? uint32_t(ReadU16(d, endPoints + 2ull * contour)) + 1 : points;
    ++contour;
  }
  return true;
}

// The parts of the tables that stb_truetype reads with offsets or counts taken from the file:
// their sizes, the character map it will use, the glyph locations, and composite glyphs (one
// that contains itself would be drawn for ever).
bool CheckFontTables(const std::vector<uint8_t>& d, size_t dir, std::string* why) {
  const Table head = FindTable(d, dir, "head"), hhea = FindTable(d, dir, "hhea"),
              maxp = FindTable(d, dir, "maxp"), hmtx = FindTable(d, dir, "hmtx"),
              cmap = FindTable(d, dir, "cmap"), loca = FindTable(d, dir, "loca"),
              glyf = FindTable(d, dir, "glyf");
  auto fail = [why](const std::string& w) { return *why = w, false; };
  if (!glyf.found || !loca.found) return fail("only TrueType outlines are supported");
  if (!head.found || head.length < 54) return fail("font table 'head' is missing or short");
  if (!hhea.found || hhea.length < 36) return fail("font table 'hhea' is missing or short");
  if (!maxp.found || maxp.length < 6) return fail("font table 'maxp' is missing or short");
  if (!cmap.found || cmap.length < 4) return fail("font table 'cmap' is missing or short");
  if (!hmtx.found) return fail("font table 'hmtx' is missing");
  if (ReadU16(d, head.offset + 12) == 0 || ReadU16(d, head.offset + 18) == 0)
    return fail("font table 'head' has no units per em");
  const uint32_t glyphs = ReadU16(d, maxp.offset + 4);
  const int locFormat = int16_t(ReadU16(d, head.offset + 50));
  if (glyphs == 0) return fail("font has no glyphs");
  if (locFormat != 0 && locFormat != 1)
    return fail("font table 'head' has a bad glyph index format");
  const uint32_t longMetrics = ReadU16(d, hhea.offset + 34);
  if (longMetrics == 0 ||
      !Inside(hmtx, hmtx.offset,
              4ull * longMetrics + 2ull * (glyphs > longMetrics ? glyphs - longMetrics : 0)))
    return fail("font table 'hmtx' is shorter than its glyphs need");

  // The character map: every encoding record, and each subtable's own length.
  const uint32_t encodings = ReadU16(d, cmap.offset + 2);
  if (!Inside(cmap, cmap.offset + 4, 8ull * encodings))
    return fail("font table 'cmap' is truncated");
  for (uint32_t e = 0; e < encodings; ++e) {
    const uint64_t sub = uint64_t(cmap.offset) + ReadU32(d, cmap.offset + 4 + 8 * e + 4);
    if (!Inside(cmap, sub, 2)) return fail("font character map points outside its table");
    const uint16_t format = ReadU16(d, sub);
    uint64_t need = 0;
    if (format == 0) {
      need = 262;
    } else if (format == 4) {
      if (!Inside(cmap, sub, 14)) return fail("font character map is truncated");
      const uint64_t segments = ReadU16(d, sub + 6) / 2;
      if (segments == 0) return fail("font character map has no segments");
      need = 16 + 8 * segments;
    } else if (format == 6) {
      if (!Inside(cmap, sub, 10)) return fail("font character map is truncated");
      need = 10 + 2ull * ReadU16(d, sub + 8);
    } else if (format == 12 || format == 13) {
      if (!Inside(cmap, sub, 16)) return fail("font character map is truncated");
      need = 16 + 12ull * ReadU32(d, sub + 12);
    } else {
      // A map the reader would pick (Unicode, or Windows' Unicode encodings) in a format it
      // cannot read stops it on an assertion, or maps every character to nothing.
      const uint16_t platform = ReadU16(d, cmap.offset + 4 + 8 * e),
                     encoding = ReadU16(d, cmap.offset + 4 + 8 * e + 2);
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
        return fail("font character map " + std::to_string(e) + " has format " +
                    std::to_string(format) + ", which the reader cannot use");
      continue;  // not one stb_truetype reads
    }
    if (!Inside(cmap, sub, need)) return fail("font character map runs past its table");
  }

  // Glyph locations: in order and inside 'glyf'.
  const uint64_t entry = locFormat == 0 ? 2 : 4;
  if (!Inside(loca, loca.offset, entry * (glyphs + 1ull)))
    return fail("font table 'loca' is shorter than its glyphs need");
  std::vector<uint32_t> where(glyphs + 1);
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const size_t at = loca.offset + g * entry;
    where[g] = locFormat == 0 ? 2u * ReadU16(d, at) : ReadU32(d, at);
    if (where[g] > glyf.length || (g > 0 && where[g] < where[g - 1]))
      return fail("font glyph " + std::to_string(g) + " lies outside table 'glyf'");
  }

  // Simple glyphs hold the points they count; composite glyphs: the components they name exist,
  // and none contains itself.
  std::vector<std::vector<uint16_t>> parts(glyphs);
  for (uint32_t g = 0; g < glyphs; ++g) {
    const uint64_t begin = uint64_t(glyf.offset) + where[g],
                   end = uint64_t(glyf.offset) + where[g + 1];
    if (end == begin) continue;  // no outline
    const int contours = end - begin < 10 ? 0 : int16_t(ReadU16(d, begin));
    if (end - begin < 10 || (contours > 0 && !SimpleGlyphFits(d, begin, end, contours)))
      return fail("font glyph " + std::to_string(g) + " is truncated");
    if (contours >= 0) continue;
    uint64_t at = begin + 10;
    for (bool more = true; more;) {
      if (at + 4 > end) return fail("font glyph " + std::to_string(g) + " is truncated");
      const uint16_t flags = ReadU16(d, at), part = ReadU16(d, at + 2);
      if (part >= glyphs) return fail("font glyph " + std::to_string(g) + " names a missing glyph");
      parts[g].push_back(part);
      at += 4 + ((flags & 1) ? 4 : 2);
      at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      if (at > end) return fail("font glyph " + std::to_string(g) + " is truncated");
      more = (flags & 0x20) != 0;
    }
  }
  // Depth-first, without recursion: 0 unseen, 1 on the current path, 2 done.
  std::vector<uint8_t> state(glyphs, 0);
  for (uint32_t root = 0; root < glyphs; ++root) {
    if (state[root] || parts[root].empty()) continue;
    std::vector<std::pair<uint32_t, size_t>> path{{root, 0}};
    state[root] = 1;
    while (!path.empty()) {
      auto& [g, next] = path.back();
      if (next == parts[g].size()) {
        state[g] = 2;
        path.pop_back();
        continue;
      }
      const uint32_t child = parts[g][next++];
      if (state[child] == 1 || path.size() > 16)
        return fail("font glyph " + std::to_string(root) + " is made of itself");
      if (state[child] == 0) {
        state[child] = 1;
        path.emplace_back(child, 0);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

struct Glyph {
  int index = 0;
  float advance = 0;     // em
  float ox = 0, oy = 0;  // cell top-left relative to the pen on the baseline, em, y down
  int w = 0, h = 0;      // cell size in atlas pixels, padding included; 0 for blank glyphs
  int ax = 0, ay = 0;    // cell position in the atlas
  bool placed = false;   // has a cell in the current atlas
};

struct Line {
  size_t begin, end;  // items
  float width;
  float scale;  // the largest tag scale on the line: its height follows the biggest glyph
};

class StbFont final : public Font {
 public:
  StbFont(std::unique_ptr<FontBytes> data, int offset, std::string name)
      : data_(std::move(data)), name_(std::move(name)) {
    stbtt_InitFont(&info_, data_->data(), offset);
    emScale_ = stbtt_ScaleForMappingEmToPixels(&info_, 1.0f);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info_, &asc, &desc, &gap);
    ascent_ = asc * emScale_;
    descent_ = desc * emScale_;
    lineGap_ = gap * emScale_;
    hasKerning_ = info_.kern != 0 || info_.gpos != 0;
    atlas_ = std::make_shared<Texture>(kAtlasStart, kAtlasStart);
    atlas_->name = "font atlas " + name_;
    ClearAtlasPixels();
    atlas_->Apply();
  }

  bool Usable() const { return emScale_ > 0 && std::isfinite(emScale_) && ascent_ > descent_; }

  std::string name() const override { return name_; }
  uint64_t atlasEpoch() const override { return epoch_; }

  TextLayout Layout(const std::string& text, float boxW, float boxH,
                    const TextStyle& style) override {
    TextLayout out;
    out.atlas = atlas_.get();
    if (!(style.fontSize > 0) || !std::isfinite(style.fontSize)) return out;
    std::vector<Item> items = ParseRich(text, style.fontSize, style.upperCase);
    PrepareGlyphs(items);

    float size = style.fontSize;
    if (style.autoSize) size = ChooseSize(items, boxW, boxH, style);
    out.chosenSize = size;
    std::vector<Line> lines = BreakLines(items, size, boxW, style.wrap);

    float totalH = TextHeight(lines, size);
    float y = 0;
    if (style.vAlign == VAlign::Middle) y = (boxH - totalH) * 0.5f;
    if (style.vAlign == VAlign::Bottom) y = boxH - totalH;
    out.height = totalH;
    const float aw = static_cast<float>(atlas_->width), ah = static_cast<float>(atlas_->height);
    for (const Line& line : lines) {
      out.width = std::max(out.width, line.width);
      float x = 0;
      if (style.hAlign == HAlign::Center) x = (boxW - line.width) * 0.5f;
      if (style.hAlign == HAlign::Right) x = boxW - line.width;
      const float lineSize = size * line.scale;
      const float baseline = y + ascent_ * lineSize;
      int prev = -1;
      for (size_t i = line.begin; i < line.end; ++i) {
        const Glyph& g = glyphs_[items[i].cp];
        const float s = size * items[i].scale;
        x += Kern(prev, g.index) * s;
        prev = g.index;
        if (g.placed && g.w > 0) {
          GlyphQuad q;
          q.dst = Rect{x + g.ox * s, baseline + g.oy * s, g.w / kRasterPx * s, g.h / kRasterPx * s};
          q.uv = Rect{g.ax / aw, g.ay / ah, g.w / aw, g.h / ah};
          out.glyphs.push_back(q);
        }
        x += g.advance * s;
      }
      y += (ascent_ - descent_ + lineGap_) * lineSize;
    }
    out.atlasEpoch = epoch_;
    return out;
  }

 private:
  // Rasterises every glyph the text needs before any uv is computed, so that an atlas that
  // grows on the way does not leave this layout with stale coordinates.
  void PrepareGlyphs(const std::vector<Item>& items) {
    auto placeAll = [&] {
      for (const Item& it : items) {
        if (it.cp == '\n') continue;
        Glyph& g = GlyphFor(it.cp);
        if (!g.placed && !Place(g)) return false;
      }
      return true;
    };
    if (placeAll()) return;
    // The atlas is full at its largest size: start it afresh with only this text's glyphs (the
    // others come back as their labels are laid out again, which the epoch tells them to do).
    // If even that is not enough, the glyphs left over are simply not drawn.
    ResetAtlas();
    placeAll();
  }

  Glyph& GlyphFor(uint32_t cp) {
    auto found = glyphs_.find(cp);
    if (found != glyphs_.end()) return found->second;
    Glyph g;
    g.index = stbtt_FindGlyphIndex(&info_, static_cast<int>(cp));
    if (g.index == 0 && cp == kReplacement) g.index = stbtt_FindGlyphIndex(&info_, '?');
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&info_, g.index, &adv, &lsb);
    g.advance = adv * emScale_;
    if (IsSpace(cp)) {
      g.placed = true;  // nothing to draw
    } else {
      const float scale = emScale_ * kRasterPx;
      int x0, y0, x1, y1;
      stbtt_GetGlyphBitmapBox(&info_, g.index, scale, scale, &x0, &y0, &x1, &y1);
      // A box many ems wide is damage, not a glyph: it is left blank rather than rasterised.
      const long long kMaxCell = 8 * static_cast<long long>(kRasterPx);
      if (x1 > x0 && y1 > y0 && (long long)x1 - x0 <= kMaxCell && (long long)y1 - y0 <= kMaxCell) {
        g.w = x1 - x0 + 2 * kPad;
        g.h = y1 - y0 + 2 * kPad;
        g.ox = (x0 - kPad) / kRasterPx;
        g.oy = (y0 - kPad) / kRasterPx;
      } else {
        g.placed = true;
      }
    }
    return glyphs_.emplace(cp, g).first->second;
  }

  bool Place(Glyph& g) {
    if (g.w + kGap > atlas_->width) return false;
    for (;;) {
      if (penX_ + g.w > atlas_->width) {
        penX_ = 0;
        penY_ += shelfH_ + kGap;
        shelfH_ = 0;
      }
      if (penY_ + g.h <= atlas_->height) break;
      if (!Grow()) return false;
    }
    g.ax = penX_;
    g.ay = penY_;
    penX_ += g.w + kGap;
    shelfH_ = std::max(shelfH_, g.h);

    const float scale = emScale_ * kRasterPx;
    const int iw = g.w - 2 * kPad, ih = g.h - 2 * kPad;
    coverage_.assign(static_cast<size_t>(iw) * ih, 0);
    stbtt_MakeGlyphBitmap(&info_, coverage_.data(), iw, ih, iw, scale, scale, g.index);
    for (int y = 0; y < ih; ++y) {
      uint8_t* row =
          &atlas_->rgba[(static_cast<size_t>(g.ay + kPad + y) * atlas_->width + g.ax + kPad) * 4];
      for (int x = 0; x < iw; ++x) row[x * 4 + 3] = coverage_[static_cast<size_t>(y) * iw + x];
    }
    g.placed = true;
    atlas_->Apply();
    return true;
  }

  // Doubles the atlas in place (the Texture object stays, so pointers held elsewhere stay
  // valid); glyphs keep their pixel positions but their uv change.
  bool Grow() {
    int w = atlas_->width, h = atlas_->height;
    if (h < w) {
      h *= 2;
    } else {
      w *= 2;
    }
    if (w > kAtlasMax || h > kAtlasMax) return false;
    std::vector<uint8_t> grown(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < grown.size(); i += 4) grown[i] = grown[i + 1] = grown[i + 2] = 255;
    for (int y = 0; y < atlas_->height; ++y) {
      std::memcpy(&grown[static_cast<size_t>(y) * w * 4],
                  &atlas_->rgba[static_cast<size_t>(y) * atlas_->width * 4],
                  static_cast<size_t>(atlas_->width) * 4);
    }
    atlas_->rgba.swap(grown);
    atlas_->width = w;
    atlas_->height = h;
    atlas_->Apply();
    ++epoch_;
    return true;
  }

  void ResetAtlas() {
    for (auto& [cp, g] : glyphs_) {
      if (g.w > 0) g.placed = false;
    }
    ClearAtlasPixels();
    penX_ = penY_ = shelfH_ = 0;
    atlas_->Apply();
    ++epoch_;
  }

  void ClearAtlasPixels() {
    auto& px = atlas_->rgba;
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = px[i + 1] = px[i + 2] = 255;
      px[i + 3] = 0;
    }
  }

  float Kern(int prev, int next) {
    if (!hasKerning_ || prev < 0) return 0;
    uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(prev)) << 32) | static_cast<uint32_t>(next);
    auto found = kerning_.find(key);
    if (found != kerning_.end()) return found->second;
    float k = stbtt_GetGlyphKernAdvance(&info_, prev, next) * emScale_;
    kerning_.emplace(key, k);
    return k;
  }

  float Advance(const std::vector<Item>& items, size_t i, int prev, float size) {
    const Glyph& g = glyphs_[items[i].cp];
    return (Kern(prev, g.index) + g.advance) * size * items[i].scale;
  }

  float Width(const std::vector<Item>& items, size_t b, size_t e, float size) {
    float w = 0;
    int prev = -1;
    for (size_t i = b; i < e; ++i) {
      w += Advance(items, i, prev, size);
      prev = glyphs_[items[i].cp].index;
    }
    return w;
  }

  std::vector<Line> BreakLines(const std::vector<Item>& items, float size, float boxW, bool wrap) {
    std::vector<Line> lines;
    const float slack = 1e-3f * std::max(1.0f, std::fabs(boxW));
    auto emit = [&](size_t b, size_t e, bool trim, float fallbackScale) {
      if (trim) {
        while (e > b && IsSpace(items[e - 1].cp)) --e;
      }
      float scale = 0;
      for (size_t i = b; i < e; ++i) scale = std::max(scale, items[i].scale);
      lines.push_back({b, e, Width(items, b, e, size), scale > 0 ? scale : fallbackScale});
    };
    size_t paraBegin = 0;
    while (paraBegin <= items.size()) {
      size_t paraEnd = paraBegin;
      while (paraEnd < items.size() && items[paraEnd].cp != '\n') ++paraEnd;
      // An empty line is as tall as the size in force where it stands.
      const float paraScale = paraEnd < items.size() ? items[paraEnd].scale
                              : paraBegin < paraEnd  ? items[paraBegin].scale
                              : items.empty()        ? 1.0f
                                                     : items.back().scale;
      size_t ls = paraBegin;
      bool first = true;
      for (;;) {
        if (!first) {
          while (ls < paraEnd && IsSpace(items[ls].cp)) ++ls;
          if (ls == paraEnd) break;
        }
        first = false;
        size_t breakEnd = 0, breakNext = 0;
        bool haveBreak = false;
        float w = 0;
        int prev = -1;
        size_t i = ls;
        for (; i < paraEnd; ++i) {
          const uint32_t cp = items[i].cp;
          const float adv = Advance(items, i, prev, size);
          if (wrap && i > ls && !IsSpace(cp) && w + adv > boxW + slack) break;
          w += adv;
          prev = glyphs_[cp].index;
          const bool nextOk = i + 1 >= paraEnd || !NoBreakBefore(items[i + 1].cp);
          if (IsSpace(cp) && i > ls) {
            haveBreak = true, breakEnd = i, breakNext = i + 1;
          } else if (nextOk && i + 1 < paraEnd && (IsCjk(cp) || IsCjk(items[i + 1].cp)) &&
                     !IsSpace(items[i + 1].cp)) {
            haveBreak = true, breakEnd = i + 1, breakNext = i + 1;
          }
        }
        if (i == paraEnd) {
          emit(ls, paraEnd, !(ls == paraBegin), paraScale);
          break;
        }
        if (haveBreak) {
          emit(ls, breakEnd, true, paraScale);
          ls = breakNext;
        } else {
          emit(ls, i, true, paraScale);
          ls = i;
        }
      }
      paraBegin = paraEnd + 1;
    }
    return lines;
  }

  float TextHeight(const std::vector<Line>& lines, float size) const {
    float h = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const float s = size * lines[i].scale;
      h += (ascent_ - descent_) * s;
      if (i + 1 < lines.size()) h += lineGap_ * s;
    }
    return h;
  }

  bool Fits(const std::vector<Item>& items, float size, float boxW, float boxH, bool wrap) {
    std::vector<Line> lines = BreakLines(items, size, boxW, wrap);
    const float slackW = 1e-3f * std::max(1.0f, std::fabs(boxW));
    const float slackH = 1e-3f * std::max(1.0f, std::fabs(boxH));
    for (const Line& l : lines) {
      if (l.width > boxW + slackW) return false;
    }
    return TextHeight(lines, size) <= boxH + slackH;
  }

  // The largest size in [minSize, maxSize] that fits. Whole sizes when the bounds are whole
  // (interface text in canvas pixels), otherwise a fine bisection (world-space labels are a few
  // units tall).
  float ChooseSize(const std::vector<Item>& items, float boxW, float boxH, const TextStyle& style) {
    float lo = std::min(style.minSize, style.maxSize);
    float hi = std::max(style.minSize, style.maxSize);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= 0) return style.fontSize;
    lo = std::max(lo, 1e-3f);
    if (Fits(items, hi, boxW, boxH, style.wrap)) return hi;
    if (!Fits(items, lo, boxW, boxH, style.wrap)) return lo;
    const bool whole = lo == std::floor(lo) && hi == std::floor(hi) && hi - lo >= 2;
    if (whole) {
      int a = static_cast<int>(lo), b = static_cast<int>(hi);  // a fits, b does not
      while (b - a > 1) {
        int m = a + (b - a) / 2;
        if (Fits(items, static_cast<float>(m), boxW, boxH, style.wrap)) {
          a = m;
        } else {
          b = m;
        }
      }
      return static_cast<float>(a);
    }
    for (int step = 0; step < 24 && hi - lo > 1e-4f * hi; ++step) {
      float m = 0.5f * (lo + hi);
      if (Fits(items, m, boxW, boxH, style.wrap)) {
        lo = m;
      } else {
        hi = m;
      }
    }
    return lo;
  }

  std::unique_ptr<FontBytes> data_;
  std::string name_;
  stbtt_fontinfo info_{};
  float emScale_ = 0;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // em
  bool hasKerning_ = false;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, float> kerning_;
  std::shared_ptr<Texture> atlas_;
  std::vector<uint8_t> coverage_;
  int penX_ = 0, penY_ = 0, shelfH_ = 0;
  uint64_t epoch_ = 1;
};

}  // namespace

std::shared_ptr<Font> Font::LoadFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  std::vector<uint8_t> data;
  std::string why;
  if (!ReadWholeFile(path, &data, &why)) return fail(why);
  int offset = 0;
  if (!CheckFontDirectory(data, &offset, &why)) return fail(why);
  if (!CheckFontTables(data, size_t(offset), &why)) return fail(why);
  auto bytes = std::make_unique<FontBytes>(data);
  stbtt_fontinfo probe{};
  if (!stbtt_InitFont(&probe, bytes->data(), offset)) return fail("font tables are missing");
  // The character map must be of a kind the glyph lookup reads (0, 4, 6, 12, 13); any other
  // (a damaged one) would stop the lookup at its first character.
  const size_t map = size_t(probe.index_map);
  if (map + 2 > data.size()) return fail("the character map runs past the end of the file");
  const int format = (data[map] << 8) | data[map + 1];
  if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13)
    return fail("the character map is of a kind " + std::to_string(format) +
                " that no font of this game uses");
  if (stbtt_FindGlyphIndex(&probe, '0') == 0 && stbtt_FindGlyphIndex(&probe, 'A') == 0 &&
      stbtt_FindGlyphIndex(&probe, 0x4E00) == 0) {
    return fail("font has no usable characters");
  }
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  auto font = std::make_shared<StbFont>(std::move(bytes), offset, base);
  if (!font->Usable()) return fail("font metrics are unusable");
  return font;
}

std::string StripRichText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    Tag tag;
    if (ParseTag(text, i, &tag)) {
      i = tag.end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace sw
