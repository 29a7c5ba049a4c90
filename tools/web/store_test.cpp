// The browser's settings store, compiled with emscripten and run under node (its files then live
// in emscripten's in-memory file system): what is written comes back byte for byte in a fresh
// store, and a file that is not exactly what the store writes is moved aside whole, never
// half-read into made-up values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/save/settings_store.h"

namespace fs = std::filesystem;

namespace {

// Counts the directories handed out so far in this process. Each FreshDir call bumps it first, so
// the first directory is /tmp/store1 and no two tests, or two rounds of a loop, share files.
int g_dirs = 0;
// Returns a path that does not exist yet: anything left there by an earlier run is deleted and
// nothing is created. SettingsStore::Open therefore has to cope with a missing directory, and
// WriteFile makes the parents itself.
std::string FreshDir() {
  const std::string dir = "/tmp/store" + std::to_string(++g_dirs);
  fs::remove_all(dir);
  return dir;
}

// Binary mode keeps the bytes unchanged. A missing file and an empty one both come back as "", so
// a test that must tell them apart needs a separate check that the file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a caller goes on to open a store on it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives full paths, so a result can go straight to ReadFile or be searched for in a report. The
// directory must exist, since directory_iterator throws otherwise.
std::vector<std::string> AsideFiles(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings.txt.corrupt-", 0) == 0) found.push_back(e.path().string());
  }
  return found;
}

using Entries = std::map<std::string, sw::SettingsEntry>;
// Keyed by name so that two stores can be compared entry by entry. A key listed twice would
// collapse into one here.
Entries Read(const sw::SettingsStore& store) {
  Entries out;
  for (const sw::SettingsEntry& e : store.List()) out[e.key] = e;
  return out;
}

// Keys and texts that would break a line- or space-separated file if lengths were not kept.
const std::string kNul("a\0b", 3);
// The value under "new\nline" is 20 bytes that look like two records of the file itself; a reader
// that split on newlines would invent the keys "abc" and "x". Strings holding a NUL are given an
// explicit length, because a plain literal would stop at the NUL.
const std::vector<std::pair<std::string, std::string>> kTexts = {
    {"skin", "Diver2"},
    {"", "the empty key"},
    {"two words", "and 12 spaces "},
    {"new\nline", "i 3 abc 4\nt 1 x 1 y\n"},
    {kNul, std::string("\xff\xfe\0", 3)},
    {"empty text", ""},
    {"unicode 高度", "16м ✓"},
};
// No key here may also appear in kTexts: the tests write both lists to one store and expect the
// sizes to add up.
const std::vector<std::pair<std::string, int>> kInts = {
    {"best", 120}, {"negative", -7}, {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}};

}  // namespace

TEST(WebSettingsStore, EveryKeyAndValueComesBackInAFreshStore) {
  const std::string dir = FreshDir();
  {
    std::string report;
    auto store = sw::SettingsStore::Open(dir, &report);
    ASSERT_TRUE(store) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(store->path(), dir + "/settings.txt");
    for (const auto& [key, value] : kTexts) store->SetString(key, value);
    for (const auto& [key, value] : kInts) store->SetInt(key, value);
  }
  std::string report;
  auto again = sw::SettingsStore::Open(dir, &report);
  ASSERT_TRUE(again);
  EXPECT_EQ(report, "") << "a file the store wrote is never taken for damaged";
  for (const auto& [key, value] : kTexts) {
    EXPECT_EQ(again->GetString(key), value) << key;
    // The fallback is 99 because no entry in kInts has that value, so getting 99 back can only
    // mean the fallback was used.
    EXPECT_EQ(again->GetInt(key, 99), 99) << "a text reads as an unset int: " << key;
  }
  for (const auto& [key, value] : kInts) {
    EXPECT_EQ(again->GetInt(key, 99), value) << key;
    EXPECT_EQ(again->GetString(key), "") << key;
  }
  const std::vector<sw::SettingsEntry> list = again->List();
  // This count is what shows that "empty text" was kept, since GetString gives "" for an int key
  // as well.
  ASSERT_EQ(list.size(), kTexts.size() + kInts.size());
  for (size_t i = 1; i < list.size(); ++i) {
    // Byte order: "\xff"-led or high UTF-8 keys sort after ASCII ones.
    const std::string& a = list[i - 1].key;
    const std::string& b = list[i].key;
    EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                             [](char x, char y) {
                                               // Plain char may be signed, and then a byte such as
                                               // 0xE9, which starts 高, would be negative and sort
                                               // before ASCII. The comparison is also strict, so a
                                               // repeated key fails the test too.
                                               return static_cast<unsigned char>(x) <
                                                      static_cast<unsigned char>(y);
                                             }))
        << "list out of byte order at " << i;
  }
  EXPECT_TRUE(AsideFiles(dir).empty());
}

// Each key changes type twice, one ending as an int and the other as a text. Two entries at the
// end mean that a write of the other type replaces the old entry instead of standing beside it.
TEST(WebSettingsStore, TheLastWriteOfAKeyWinsWhateverItsType) {
  const std::string dir = FreshDir();
  {
    auto store = sw::SettingsStore::Open(dir, nullptr);
    ASSERT_TRUE(store);
    store->SetInt("audio", 1);
    store->SetString("audio", "off");
    store->SetInt("audio", 0);
    store->SetString("name", "a");
    store->SetInt("name", 5);
    store->SetString("name", "b");
  }
  auto store = sw::SettingsStore::Open(dir, nullptr);
  ASSERT_TRUE(store);
  const auto audio = store->Find("audio");
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->isInt);
  EXPECT_EQ(audio->intValue, 0);
  EXPECT_EQ(store->GetInt("audio", 7), 0) << "a stored 0 is not unset";
  EXPECT_EQ(store->GetString("name"), "b");
  EXPECT_FALSE(store->Has("never"));
  EXPECT_EQ(store->List().size(), 2u);
}

TEST(WebSettingsStore, OnWriteSeesEveryWriteAsJson) {
  auto store = sw::SettingsStore::Open(FreshDir(), nullptr);
  ASSERT_TRUE(store);
  std::vector<std::string> seen;
  store->onWrite = [&](const std::string& key, const std::string& json) {
    seen.push_back(key + "=" + json);
  };
  store->SetInt("best", -3);
  store->SetString("skin", "say \"hi\"\n");
  // The key arrives raw and only the value is JSON: an int is bare digits, while a text is quoted
  // with its quotes escaped and its newline turned into a backslash and an n.
  EXPECT_EQ(seen, (std::vector<std::string>{"best=-3", "skin=\"say \\\"hi\\\"\\n\""}));
}

TEST(WebSettingsStore, InMemoryStoreWritesNoFile) {
  const std::string dir = FreshDir();
  auto store = sw::SettingsStore::Open(":memory:", nullptr);
  ASSERT_TRUE(store);
  store->SetInt("best", 3);
  EXPECT_EQ(store->GetInt("best"), 3);
  // The special name must not be taken for a folder, nor may the file land in the working
  // directory. The second check relies on no settings.txt being there beforehand.
  EXPECT_FALSE(fs::exists(":memory:/settings.txt"));
  EXPECT_FALSE(fs::exists("settings.txt"));
}

// Files that are not what the store writes: each is moved aside byte for byte, and the store
// starts empty with one report line naming both files.
TEST(WebSettingsStore, AForeignOrDamagedFileIsMovedAsideWhole) {
  // A header line with the format number, then one record per line: type, key length, key, and
  // value, with a text's own length before it. In "t 4 skin 6 Diver2", 4 counts "skin" and 6
  // counts "Diver2".
  const std::string good = "seaward-settings 1\ni 4 best 120\nt 4 skin 6 Diver2\n";
  // Where a case has a sound record before the damage, as with the missing last newline, that
  // record must not survive either: "best" is intact there, yet the store has to start empty.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"another program's file", "SQLite format 3\0\0\0"},
      {"a newer format", "seaward-settings 2\ni 4 best 120\n"},
      {"no newline after the last value", good.substr(0, good.size() - 1)},
      {"a key longer than the file", "seaward-settings 1\ni 99 best 120\n"},
      {"a key length that overflows", "seaward-settings 1\ni 99999999999999999999 best 1\n"},
      {"an int beyond 64 bits", "seaward-settings 1\ni 4 best 1234567890123456789012\n"},
      {"an unknown type", "seaward-settings 1\nf 4 best 1.5\n"},
      {"an int that is not a number", "seaward-settings 1\ni 4 best twelve\n"},
      {"a text shorter than its length", "seaward-settings 1\nt 4 skin 60 Diver2\n"},
      {"junk after a value", "seaward-settings 1\ni 4 best 120 x\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/settings.txt", c.bytes);
    std::string report;
    auto store = sw::SettingsStore::Open(dir, &report);
    ASSERT_TRUE(store) << c.what << ": " << report;
    EXPECT_TRUE(store->List().empty()) << c.what;
    const std::vector<std::string> aside = AsideFiles(dir);
    // Has to be an ASSERT, because the next lines index aside[0].
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(ReadFile(aside[0]), c.bytes) << c.what << ": the old file is kept as it was";
    EXPECT_NE(report.find(aside[0]), std::string::npos) << c.what << ": " << report;
    EXPECT_NE(report.find("settings.txt"), std::string::npos) << report;
    store->SetInt("best", 5);
    // The same report string still holds the message from the first Open, so finding it empty
    // afterwards shows that Open clears it.
    auto again = sw::SettingsStore::Open(dir, &report);
    ASSERT_TRUE(again);
    EXPECT_EQ(report, "") << c.what << ": the fresh file is healthy";
    EXPECT_EQ(again->GetInt("best"), 5) << c.what;
  }
}

// A file cut short anywhere (a tab closed mid-write on a store without rename) never yields a
// value that was not written: cut at a line end it holds the earlier entries, anywhere else it
// is moved aside.
TEST(WebSettingsStore, AFileCutShortAnywhereGivesOnlyWhatWasWritten) {
  std::string full;
  {
    const std::string dir = FreshDir();
    auto store = sw::SettingsStore::Open(dir, nullptr);
    ASSERT_TRUE(store);
    for (const auto& [key, value] : kTexts) store->SetString(key, value);
    for (const auto& [key, value] : kInts) store->SetInt(key, value);
    // Read while the store is still open, so every Set call must have reached the file by the time
    // it returns.
    full = ReadFile(dir + "/settings.txt");
  }
  Entries written;
  {
    const std::string dir = FreshDir();
    WriteFile(dir + "/settings.txt", full);
    auto store = sw::SettingsStore::Open(dir, nullptr);
    written = Read(*store);
  }
  // Cutting "i 3 max 2147483647" after "21" leaves a well-formed number that was never stored;
  // only the missing newline gives it away. A cut after the newline inside the 20-byte text leaves
  // 10 bytes, so the length gives that one away.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/settings.txt", full.substr(0, cut));
    std::string report;
    auto store = sw::SettingsStore::Open(dir, &report);
    ASSERT_TRUE(store) << cut;
    for (const auto& [key, entry] : Read(*store)) {
      auto it = written.find(key);
      ASSERT_NE(it, written.end()) << "cut at " << cut << " made up key " << key;
      EXPECT_EQ(entry.isInt, it->second.isInt) << cut;
      EXPECT_EQ(entry.intValue, it->second.intValue) << cut;
      EXPECT_EQ(entry.textValue, it->second.textValue) << cut;
    }
    // An empty report means the shortened file was accepted. The test does not fix which cuts
    // those are, only that each outcome is consistent: nothing set aside, or one file set aside
    // and no entries.
    if (report.empty()) {
      EXPECT_TRUE(AsideFiles(dir).empty());
    } else {
      ASSERT_EQ(AsideFiles(dir).size(), 1u) << cut;
      EXPECT_TRUE(Read(*store).empty()) << cut;
    }
  }
}

TEST(WebSettingsStore, AFailedWriteKeepsTheOldValueAndTheStoreGoesOn) {
  const std::string dir = FreshDir();
  auto store = sw::SettingsStore::Open(dir, nullptr);
  ASSERT_TRUE(store);
  store->SetInt("best", 10);
  // A folder where the new file should be: writing it aside must fail.
  fs::create_directory(dir + "/settings.txt.new");
  // The file inside keeps the folder from being empty, so a plain remove or a rename over it fails
  // as well.
  WriteFile(dir + "/settings.txt.new/keep", "x");
  int writes = 0;
  // Hooked up after the first SetInt, so the count starts with the write that is meant to fail.
  store->onWrite = [&](const std::string&, const std::string&) { ++writes; };
  testing::internal::CaptureStderr();
  store->SetInt("best", 20);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not save \"best\""), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(store->GetInt("best"), 10) << "the value that could not be kept is not shown either";
  EXPECT_EQ(writes, 0);
  // Compares the whole file, so a half-finished save or a changed format would both show up here.
  EXPECT_EQ(ReadFile(dir + "/settings.txt"), "seaward-settings 1\ni 4 best 10\n");
  fs::remove_all(dir + "/settings.txt.new");
  store->SetInt("best", 30);
  // One, not two: the failed write never reached the hook, and the store recovers without being
  // reopened once the folder is gone.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(sw::SettingsStore::Open(dir, nullptr)->GetInt("best"), 30);
}
