#include "platform/save/prefs_command.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/save/settings_store.h"

namespace sw {
namespace {

constexpr const char* kUsage =
    "usage: seaward prefs list | get KEY | set KEY VALUE [--data-dir DIR]\n";

// A value is stored as an int only when it reads back exactly as written would suggest: plain
// decimal, optional sign, within 32 bits. "1e3", " 5", "0x10" and "99999999999" stay texts.
bool ParseInt32(const std::string& text, int* value) {
  std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (digits == text.size()) return false;
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < std::numeric_limits<int>::min() ||
      parsed > std::numeric_limits<int>::max()) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

std::string JsonString(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool HasControlBytes(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// A key as `list` prints it: as it stands, unless a control byte, a quote or an "=" in it could
// make it read as another line or another key; then as a JSON string.
std::string ListedKey(const std::string& key) {
  if (key.empty() || HasControlBytes(key) || key.find_first_of("=\"") != std::string::npos)
    return JsonString(key);
  return key;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dataDir;
  bool haveDataDir = false;
  std::vector<std::string> words;
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsDone) {
      words.push_back(arg);
    } else if (arg == "--") {
      // Lets a key or value that looks like an option through.
      optionsDone = true;
    } else if (arg == "--data-dir" || arg.rfind("--data-dir=", 0) == 0) {
      if (haveDataDir) {
        err << kUsage;
        return 2;
      }
      if (arg == "--data-dir") {
        if (i + 1 >= args.size()) {
          err << kUsage;
          return 2;
        }
        dataDir = args[++i];
      } else {
        dataDir = arg.substr(std::string("--data-dir=").size());
      }
      if (dataDir.empty()) {
        err << kUsage;
        return 2;
      }
      haveDataDir = true;
    } else {
      words.push_back(arg);
    }
  }

  const std::string command = words.empty() ? std::string() : words[0];
  const std::size_t expected = command == "list"  ? 1
                               : command == "get" ? 2
                               : command == "set" ? 3
                                                  : 0;
  if (expected == 0 || words.size() != expected) {
    err << kUsage;
    return 2;
  }

  std::string report;
  std::unique_ptr<SettingsStore> store =
      SettingsStore::Open(haveDataDir ? dataDir : DefaultDataDir(), &report);
  if (!report.empty()) err << report << '\n';
  if (!store) return 2;

  if (command == "list") {
    for (const SettingsEntry& entry : store->List()) {
      out << ListedKey(entry.key) << '='
          << (entry.isInt ? std::to_string(entry.intValue) : JsonString(entry.textValue)) << '\n';
    }
    return 0;
  }

  const std::string& key = words[1];
  if (command == "set" && HasControlBytes(key)) {
    err << "prefs: a key may not hold control characters: " << JsonString(key) << '\n';
    return 2;
  }
  if (command == "get") {
    const std::optional<SettingsEntry> entry = store->Find(key);
    if (!entry) {
      err << ListedKey(key) << " is not set\n";
      return 1;
    }
    if (entry->isInt) {
      out << entry->intValue << '\n';
    } else {
      out << entry->textValue << '\n';
    }
    return 0;
  }

  // The store reports its own failures on stderr; onWrite tells us whether the value landed.
  bool written = false;
  store->onWrite = [&written](const std::string&, const std::string&) { written = true; };
  int number = 0;
  if (ParseInt32(words[2], &number)) {
    store->SetInt(key, number);
  } else {
    store->SetString(key, words[2]);
  }
  return written ? 0 : 1;
}

}  // namespace sw
