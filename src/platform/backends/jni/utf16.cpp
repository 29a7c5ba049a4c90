/*
 * Converts between UTF-8 and UTF-16 in one forward pass each way, without failing on bad input.
 * Decoding collects a code point from a lead byte and its continuation bytes, then writes one unit
 * or a surrogate pair; encoding joins pairs back and lets Append choose the byte count. Neither
 * direction keeps state between calls, so a character split over two calls is not put together.
 */
#include "utf16.h"

#include <cstdint>

namespace sw {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The valid range of the second byte after a lead byte (Unicode table 3-7): it rules out
// overlong forms, encoded surrogates and values past U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t b) {
  // For example ED A0 would begin U+D800, a surrogate, and F4 90 would begin U+110000.
  switch (lead) {
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return Continuation(b);
  }
}

// Writes the shortest form. U+20AC takes the three-byte branch and gives E2 82 AC. Callers pass no
// surrogates.
void Append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = s[i];
    if (lead < 0x80) {
      out += char16_t(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07;
    } else {  // a stray continuation byte, C0, C1 or F5..FF
      out += kReplacement;
      ++i;
      continue;
    }
    // Take continuation bytes while they fit; a misfit ends the sequence before that byte.
    size_t taken = 1;
    while (taken < length && i + taken < n) {
      const uint8_t b = s[i + taken];
      if (taken == 1 ? !SecondByteFits(lead, b) : !Continuation(b)) break;
      cp = (cp << 6) | (b & 0x3F);
      ++taken;
    }
    // Skips only the bytes that fitted: E2 82 41 advances by 2, gives one U+FFFD, and 41 is then
    // read afresh as "A".
    i += taken;
    if (taken < length) {
      out += kReplacement;
    } else if (cp >= 0x10000) {
      // U+1F600 leaves F600 here, whose upper ten bits are 3D and lower ten 200, giving D83D DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The reverse: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex. The extra step below skips
      // the second half.
      Append(out, 0x10000 + ((u - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      Append(out, kReplacement);
    } else {
      Append(out, u);
    }
  }
  return out;
}

}  // namespace sw
