// Texts between the game (UTF-8) and Java (UTF-16). JNI's own "UTF" calls use modified UTF-8,
// which writes characters beyond the basic plane as two encoded surrogates and a NUL as two
// bytes, so the bridge converts itself, with these, and hands Java plain UTF-16.
//
// Bad input never fails: each ill-formed part of a UTF-8 text (the longest start of a valid
// sequence, or one stray byte) becomes one U+FFFD, and so does each unpaired surrogate of a
// UTF-16 text. Everything else crosses unchanged, NUL included.
#pragma once

#include <string>

namespace sw {

std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const char16_t* text, size_t length);
inline std::string Utf16ToUtf8(const std::u16string& text) {
  return Utf16ToUtf8(text.data(), text.size());
}

}  // namespace sw
