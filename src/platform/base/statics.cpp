/*
 * Keeps one list of enrolled values, each reduced to a closure that restores its start and one
 * that compares it, so values of different types share the list and are reset in enrolment order.
 */
#include "platform/base/statics.h"

namespace sw {

namespace {
struct Entry {
  const char* name;
  const char* file;
  std::function<void()> reset;
  std::function<bool()> atStart;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> e;  // made on first use: enrolment runs during static initialisation
  return e;
}
}  // namespace

bool Statics::Enrol(const char* name, const char* file, std::function<void()> reset,
                    std::function<bool()> atStart) {
  // The two pointers are stored uncopied, so they must outlive the list, as SW_STATIC's literals
  // do.
  Entries().push_back({name, file, std::move(reset), std::move(atStart)});
  return true;
}

void Statics::ResetAll() {
  for (Entry& e : Entries()) e.reset();
}

std::vector<std::string> Statics::NotAtStart() {
  std::vector<std::string> out;
  for (Entry& e : Entries())
    if (!e.atStart()) out.push_back(std::string(e.name) + " (" + e.file + ")");
  return out;
}

std::vector<std::string> Statics::Names() {
  std::vector<std::string> out;
  for (Entry& e : Entries()) out.push_back(std::string(e.name) + " (" + e.file + ")");
  return out;
}

}  // namespace sw
