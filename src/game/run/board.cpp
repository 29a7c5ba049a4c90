#include "run/board.h"

namespace game {

// A first cut: no board is ever given, so nothing about it shows. The client follows.
namespace {
std::string& AddressValue() {
  static std::string address;  // configuration, set once by the program's setup
  return address;
}
}  // namespace

bool Board::Available() { return !AddressValue().empty(); }
void Board::SetAddress(const std::string& url) { AddressValue() = url; }
const std::string& Board::Address() { return AddressValue(); }
bool Board::On() { return false; }
void Board::SetOn(bool) {}
bool Board::Asked() { return false; }
void Board::SetAsked() {}
std::string Board::Name() { return {}; }
bool Board::ValidName(const std::string& name) { return !name.empty() && name.size() <= 64; }
bool Board::SetName(const std::string& name) { return ValidName(name); }
void Board::SubmitEndedDive(const std::string&) {}
BoardStanding Board::Standing(const std::string&) { return {}; }
void Board::FetchTop(const std::string&, int, std::function<void(const BoardTop&)> done) {
  BoardTop t;
  t.error = "no board";
  if (done) done(t);
}
void Board::FetchGhost(const std::string&, int,
                       std::function<void(bool, const std::string&, const std::string&)> done) {
  if (done) done(false, {}, "no board");
}
void Board::Poll() {}
Board::Hooks& Board::hooks() {
  static Hooks h;
  return h;
}

}  // namespace game
