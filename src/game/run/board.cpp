#include "run/board.h"

#include <utility>

#include "platform/save/prefs.h"

namespace game {

// A first cut: no board is ever given, so nothing about it shows. The client follows.
namespace {
std::string& AddressValue() {
  static std::string address;  // configuration, set once by the program's setup
  return address;
}

Board::Fake*& FakeBoard() {
  static Board::Fake* fake = nullptr;
  return fake;
}

// Requests waiting for the fake board's answer.
std::vector<std::function<void()>>& Waiting() {
  static std::vector<std::function<void()>> waiting;
  return waiting;
}

constexpr const char* kOn = "board.on";
constexpr const char* kAsked = "board.asked";
constexpr const char* kName = "board.name";

// The next code point of UTF-8 text at `i` (moved past it), or -1 for a broken sequence.
long NextCodePoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const int n = c < 0x80 ? 0 : c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
  if (n < 0 || i + size_t(n) >= s.size()) return -1;
  long cp = n == 0 ? c : c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((d & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (d & 0x3F);
  }
  i += size_t(n) + 1;
  return cp;
}
}  // namespace

bool Board::Available() { return !AddressValue().empty(); }
void Board::SetAddress(const std::string& url) { AddressValue() = url; }
const std::string& Board::Address() { return AddressValue(); }
bool Board::On() { return sw::Prefs::GetInt(kOn) != 0; }
void Board::SetOn(bool on) { sw::Prefs::SetInt(kOn, on ? 1 : 0); }
bool Board::Asked() { return sw::Prefs::GetInt(kAsked) != 0; }
void Board::SetAsked() { sw::Prefs::SetInt(kAsked, 1); }
std::string Board::Name() { return sw::Prefs::GetString(kName); }

// The board's own rule: 1-16 letters (accented Latin, Greek, Cyrillic, kana, CJK, Hangul),
// digits, spaces, - _ and ., not starting or ending with a space.
bool Board::ValidName(const std::string& name) {
  size_t i = 0;
  int count = 0;
  bool visible = false;
  while (i < name.size()) {
    const long cp = NextCodePoint(name, i);
    if (cp < 0) return false;
    const bool ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                       (cp >= '0' && cp <= '9') || cp == ' ' || cp == '-' || cp == '_' || cp == '.';
    const bool letter = (cp >= 0xc0 && cp <= 0x24f && cp != 0xd7 && cp != 0xf7) ||
                        (cp >= 0x370 && cp <= 0x4ff) || (cp >= 0x3040 && cp <= 0x30ff) ||
                        (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7a3);
    if (!ascii && !letter) return false;
    if (cp != ' ') visible = true;
    if (++count > 16) return false;
  }
  return visible && name.front() != ' ' && name.back() != ' ';
}

bool Board::SetName(const std::string& name) {
  if (!ValidName(name)) return false;
  sw::Prefs::SetString(kName, name);
  return true;
}

void Board::SubmitEndedDive(const std::string& day) {
  if (Fake* f = FakeBoard()) f->submitted.push_back(day);
}

BoardStanding Board::Standing(const std::string&) {
  if (Fake* f = FakeBoard()) return f->standing;
  return {};
}

void Board::FetchTop(const std::string&, int, std::function<void(const BoardTop&)> done) {
  if (!done) return;
  if (FakeBoard()) {
    Waiting().push_back([done = std::move(done)] {
      if (Fake* f = FakeBoard()) done(f->top);
    });
    return;
  }
  BoardTop t;
  t.error = "no board";
  done(t);
}

void Board::FetchGhost(const std::string&, int,
                       std::function<void(bool, const std::string&, const std::string&)> done) {
  if (!done) return;
  if (FakeBoard()) {
    Waiting().push_back([done = std::move(done)] {
      if (Fake* f = FakeBoard()) done(f->ghostOk, f->ghost, f->why);
    });
    return;
  }
  done(false, {}, "no board");
}

void Board::Poll() {
  Fake* f = FakeBoard();
  if (!f || f->held) return;
  std::vector<std::function<void()>> answers;
  answers.swap(Waiting());
  for (auto& answer : answers) answer();
}

Board::Hooks& Board::hooks() {
  static Hooks h;
  return h;
}

void Board::SetFake(Fake* fake) {
  FakeBoard() = fake;
  Waiting().clear();
}

}  // namespace game
