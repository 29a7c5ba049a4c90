/*
 * Keeps one line of UTF-8 text, limited in code points, and tells the backend's field, if
 * installed, when entry starts and stops. Edits and Enter have no effect outside an active entry,
 * and Stop drops an Enter not yet taken.
 */
#include "platform/device/text_entry.h"

#include <utility>

namespace sw {

namespace {

TextEntry::Field& TheField() {
  static TextEntry::Field field;  // installed once by the backend
  return field;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `text` cut to its first `most` code points, never inside one.
std::string FirstChars(const std::string& text, size_t most) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Continuation(text[i])) continue;
    // The cut falls on the first byte of the character after the last one kept: "aéb" with a limit
    // of 2 stops at byte 3 and keeps bytes 0 to 2.
    if (count++ == most) return text.substr(0, i);
  }
  return text;
}

}  // namespace

void TextEntry::Start(const std::string& text, size_t maxChars, Rect where) {
  maxChars_ = maxChars;
  text_ = FirstChars(text, maxChars);
  active_ = true;
  entered_ = false;
  if (TheField().show) TheField().show(text_, where);
}

void TextEntry::Stop() {
  if (!active_) return;
  active_ = false;
  entered_ = false;
  if (TheField().hide) TheField().hide();
}

bool TextEntry::TakeEntered() { return std::exchange(entered_, false); }

void TextEntry::Type(const std::string& utf8) {
  if (active_) text_ = FirstChars(text_ + utf8, maxChars_);
}

void TextEntry::Erase() {
  if (!active_ || text_.empty()) return;
  // Steps back to the character's first byte, so a multi-byte one goes whole.
  size_t end = text_.size() - 1;
  while (end > 0 && Continuation(text_[end])) --end;
  text_.erase(end);
}

void TextEntry::Replace(const std::string& text) {
  if (active_) text_ = FirstChars(text, maxChars_);
}

void TextEntry::Enter() {
  if (active_) entered_ = true;
}

void TextEntry::SetField(Field field) { TheField() = std::move(field); }
bool TextEntry::HasField() { return bool(TheField().show); }

}  // namespace sw
