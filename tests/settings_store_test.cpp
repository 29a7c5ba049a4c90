/*
 * Exercises a SQLite-backed settings store and the prefs command built on it, mainly against real
 * files in throwaway folders. Simple value rules run on an in-memory store, while durability cases
 * fork writers that die without cleanup and then reopen their folder. Damage cases plant a bad
 * settings.db, call Open, and compare the folder, the report and the reopened store with what was
 * there before. A store is closed before its file is reread, reopened or carried near a fork, so
 * the order of scopes and resets matters throughout.
 */
#include "platform/save/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/save/prefs_command.h"
#include "tests/full_disk.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards even if a case made it read-only.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters inside this buffer, so it needs a writable string. If
    // it fails, path_ stays empty.
    std::string pattern = (fs::temp_directory_path() / "seaward-settings-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  // Removing an entry needs write permission on the folder that holds it, so owner rights are put
  // back on the contents and then on the root before remove_all. The error_code overloads keep a
  // failed permission change or removal from throwing out of a destructor.
  ~TempDir() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A missing or unreadable file gives an empty string rather than an error, so callers that must
// tell a missing file from an empty one check fs::exists as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes are in place for whoever opens the file next. Old content is dropped, not appended to.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The aside copies of the database itself (not their -wal/-shm companions), full paths, sorted.
std::vector<std::string> AsideDatabases(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the start, which makes this a prefix test. The live
    // settings.db has no such suffix and is skipped too.
    if (name.rfind("settings.db.corrupt-", 0) != 0) continue;
    if (EndsWith(name, "-wal") || EndsWith(name, "-shm") || EndsWith(name, "-journal")) continue;
    found.push_back(entry.path().string());
  }
  // Directory order is unspecified, so sorting keeps the result stable between runs. A folder that
  // does not exist gives an empty list through ec.
  std::sort(found.begin(), found.end());
  return found;
}

// The expectations here do not stop a test, and a failed Open still returns null, so callers
// assert the pointer before they use it.
std::unique_ptr<sw::SettingsStore> OpenMemory() {
  std::string report;
  auto store = sw::SettingsStore::Open(":memory:", &report);
  EXPECT_TRUE(store) << report;
  EXPECT_EQ(report, "");
  return store;
}

// Runs `child` in a forked process and returns its exit code (or -1 if it did not exit).
// Only async-signal-safe habits in the child: no gtest assertions, leave with _exit.
int RunInChild(const std::function<int()>& child) {
  const pid_t pid = fork();
  // _exit skips the destructors of objects copied from the parent's stack. Without it the child
  // would run its copy of TempDir's destructor and delete the folder the parent is still using.
  if (pid == 0) _exit(child());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal has no exit code and maps to -1. Children use a different small
  // number for each failed check, so the value seen by the parent tells which one failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SettingsStore, UnsetKeysReadTheirDefaults) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("bestHeight"), 0);
  EXPECT_EQ(store->GetInt("bestHeight", 17), 17);
  EXPECT_EQ(store->GetInt("bestHeight", -1), -1);
  EXPECT_EQ(store->GetString("playerName"), "");
  // Reading with a fallback must not store it: after the reads with 17 and -1 above, the key is
  // still unset and the list still empty.
  EXPECT_FALSE(store->Has("bestHeight"));
  EXPECT_FALSE(store->Find("bestHeight"));
  EXPECT_TRUE(store->List().empty());
}

TEST(SettingsStore, KeysAreCaseSensitive) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  store->SetInt("best", 1);
  store->SetInt("Best", 2);
  store->SetString("BEST", "three");
  EXPECT_EQ(store->GetInt("best"), 1);
  EXPECT_EQ(store->GetInt("Best"), 2);
  EXPECT_EQ(store->GetString("BEST"), "three");
  // A spelling that was never written stays unset although three keys differing from it only in
  // case exist.
  EXPECT_FALSE(store->Has("bEST"));
  EXPECT_EQ(store->List().size(), 3u);
}

TEST(SettingsStore, IntAndTextOverwriteEachOther) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  store->SetInt("k", 5);
  store->SetString("k", "hi");
  EXPECT_EQ(store->GetInt("k", -1), -1) << "a text must not read as an int";
  EXPECT_EQ(store->GetString("k"), "hi");
  store->SetInt("k", -3);
  EXPECT_EQ(store->GetString("k"), "") << "an int must not read as a text";
  EXPECT_EQ(store->GetInt("k", 99), -3);
  // Changing the type replaces the row instead of adding a second one, so after int, text and int
  // again there is one entry, and it is marked as an int.
  ASSERT_EQ(store->List().size(), 1u);
  EXPECT_TRUE(store->List()[0].isInt);

  // Values that a careless binding would clip or cut short.
  store->SetInt("min", INT_MIN);
  store->SetInt("max", INT_MAX);
  // The explicit length keeps the embedded NUL. Built from the literal alone, the string would end
  // after "a" and the test would prove nothing about values with NUL bytes.
  const std::string withNul("a\0b", 3);
  // Holds a two-byte and a four-byte UTF-8 sequence. The letter w is not a hex digit, so it ends
  // the escape before it.
  const std::string utf8 = "M\xC3\xB6we \xF0\x9F\x8C\x8A";
  store->SetString("nul", withNul);
  store->SetString("utf8", utf8);
  store->SetString("empty", "");
  EXPECT_EQ(store->GetInt("min"), INT_MIN);
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  EXPECT_EQ(store->GetString("nul"), withNul);
  EXPECT_EQ(store->GetString("utf8"), utf8);
  EXPECT_TRUE(store->Has("empty")) << "an empty text is still set";
}

TEST(SettingsStore, KeysThatLookLikeSqlAreJustKeys) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  // Pasted into a statement, the quote would close the literal after x and the rest would run as
  // SQL. Bound as a parameter, the whole text is one key, which is why "x" must stay unset below.
  const std::string nasty = "x'); DROP TABLE settings; --";
  store->SetString(nasty, "still here");
  store->SetInt("other", 4);
  EXPECT_EQ(store->GetString(nasty), "still here");
  EXPECT_EQ(store->GetInt("other"), 4);
  EXPECT_FALSE(store->Has("x"));
}

TEST(SettingsStore, ListIsSortedByKeyBytes) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  store->SetInt("b", 1);
  store->SetString("a", "x");
  store->SetInt("B", 2);
  store->SetInt("aa", 3);
  store->SetString("_", "y");
  const std::vector<sw::SettingsEntry> list = store->List();
  std::vector<std::string> keys;
  for (const auto& e : list) keys.push_back(e.key);
  // Plain byte order puts B (0x42) before _ (0x5F) before a (0x61), and a prefix before the longer
  // key, so "a" comes before "aa". A case-insensitive or locale collation would give another
  // order.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "_", "a", "aa", "b"}));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_TRUE(list[0].isInt);
  EXPECT_EQ(list[0].intValue, 2);
  EXPECT_FALSE(list[1].isInt);
  EXPECT_EQ(list[1].textValue, "y");
}

TEST(SettingsStore, OnWriteSeesEveryWriteAsJson) {
  auto store = OpenMemory();
  ASSERT_TRUE(store);
  std::vector<std::pair<std::string, std::string>> seen;
  // The callback captures seen by reference, so the vector has to be alive for each setter call.
  // It is compared right after the last setter, which requires the calls to happen inside the
  // setters, in write order.
  store->onWrite = [&seen](const std::string& key, const std::string& json) {
    seen.emplace_back(key, json);
  };
  store->SetInt("best", 42);
  store->SetInt("depth", -17);
  store->SetString("name", "say \"hi\"\n");
  store->SetString("blank", "");
  // Ints arrive as bare numbers and texts as quoted JSON strings with quotes and newlines escaped,
  // so an empty text is two quote characters and not nothing.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"best", "42"},
      {"depth", "-17"},
      {"name", "\"say \\\"hi\\\"\\n\""},
      {"blank", "\"\""},
  };
  EXPECT_EQ(seen, expected);
}

TEST(SettingsStore, ValuesSurviveTheProcessThatWroteThem) {
  TempDir dir;
  const std::string dataDir = dir / "nested/data";  // parents are created too

  // The writer leaves without closing the store, as a killed game would: whatever a setter
  // returned from must already be on disk.
  const int written = RunInChild([&dataDir] {
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    if (!store) return 10;
    store->SetInt("bestHeight", 136);
    store->SetString("playerName", "Gull");
    store->SetInt("soundOn", 0);
    // Leaves from inside the lambda, so the store's destructor never runs and nothing gets a last
    // chance to write on close.
    _exit(0);
  });
  ASSERT_EQ(written, 0);

  {
    std::string report;
    auto store = sw::SettingsStore::Open(dataDir, &report);
    ASSERT_TRUE(store) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(store->path(), dataDir + "/settings.db");
    EXPECT_EQ(store->GetInt("bestHeight"), 136);
    EXPECT_EQ(store->GetString("playerName"), "Gull");
    // The stored value is 0, the same as the default, so GetInt could not show whether the write
    // survived. Has can.
    EXPECT_TRUE(store->Has("soundOn"));
    store->SetInt("bestHeight", 153);
    // Closed before forking again: SQLite connections must not be carried across fork().
  }

  // A second process reads the values, so nothing cached in this one can hide a lost write. It
  // also has to see 153, the overwrite, and not the first process's 136.
  const int read = RunInChild([&dataDir] {
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    if (!store) return 10;
    if (store->GetInt("bestHeight") != 153) return 11;
    if (store->GetString("playerName") != "Gull") return 12;
    return 0;
  });
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(AsideDatabases(dataDir).empty());
}

// Saves do not wait for the disk, yet a kill -9 in the middle of a stream of them loses none
// that had been reported written: the writer says each value on a pipe after SetInt returns,
// and is killed at a random moment of its stream (past a checkpoint or two).
TEST(SettingsStore, KillNineLosesNoWriteThatWasReported) {
  TempDir dir;
  const std::string dataDir = dir / "data";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child keeps only the write end and the parent only the read end. If the parent kept its
    // write end open, its read would never see end-of-file after an early child death and the test
    // would hang.
    close(fds[0]);
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    if (!store) _exit(10);
    for (int i = 1;; ++i) {
      store->SetInt("sumMeter", i);
      store->SetString("last", std::to_string(i));
      // Reported after both setters of the step have returned, so a number in the pipe vouches for
      // both. An int is far below the size up to which pipe writes are atomic, so the reader never
      // gets half of one.
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(11);
    }
  }
  ASSERT_GT(pid, 0);
  close(fds[1]);
  // reported takes the last number read, and the loop ends at 2500 or when the child dies first.
  // The assertion on 2500 below catches the second case.
  int reported = 0, v = 0;
  while (reported < 2500 && read(fds[0], &v, sizeof v) == sizeof v) reported = v;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  // Proves that the writer was stopped by the signal. Had it failed by itself, it would have left
  // with code 10 or 11.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(reported, 2500);
  const int read = RunInChild([&dataDir, reported] {
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    if (!store) return 10;
    const int n = store->GetInt("sumMeter");
    // The writer may be ahead of the pipe when it dies, so a larger number is fine and a smaller
    // one means a lost write. Killed between the two setters of step 3000, for example, it leaves
    // sumMeter at 3000 and last at "2999".
    if (n < reported) return 11;
    // The two writes of a step are each whole: the text is the number or the one before it.
    const std::string last = store->GetString("last");
    if (last != std::to_string(n) && last != std::to_string(n - 1)) return 12;
    return 0;
  });
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(AsideDatabases(dataDir).empty());
}

// How a damaged or foreign file comes to be at <dir>/settings.db.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& dir)> make;
  bool needsNonRoot = false;  // root reads through permission bits
};

// Reads a file even if a case has taken its read permission away, leaving the bits as they were.
std::string ReadLocked(const std::string& path) {
  std::error_code ec;
  // The old bits are put back after the read so that Open meets the file exactly as the case left
  // it.
  const fs::perms old = fs::status(path, ec).permissions();
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::add, ec);
  const std::string bytes = ReadFile(path);
  fs::permissions(path, old, ec);
  return bytes;
}

// ASSERT macros return from the enclosing function, so this has to be void. A failure here ends
// the helper but not the test that called it.
void MakeSqliteFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A fixed linear congruential sequence, so a seed gives the same bytes in each run and a failure
// can be repeated. Unsigned overflow wraps by definition. Seed 1 becomes 1103527590, which shifted
// right by 16 is 16838, and its low byte, 0xC6, is the first byte written.
std::string Garbage(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}

const DamageCase kDamageCases[] = {
    {"garbage bytes with garbage companions",
     [](const std::string& dir) {
       WriteFile(dir + "/settings.db", Garbage(5000, 1));
       // Different seeds and sizes for the three files let a mix-up between the database and its
       // companions show as a content mismatch.
       WriteFile(dir + "/settings.db-wal", Garbage(700, 2));
       WriteFile(dir + "/settings.db-shm", Garbage(300, 3));
     }},
    {"truncated real database",
     [](const std::string& dir) {
       {
         // The inner block closes the store before the file is read. SQLite folds a write-ahead
         // log into the main file when the last connection closes, so the copy taken below holds
         // the rows.
         auto store = sw::SettingsStore::Open(dir, nullptr);
         ASSERT_TRUE(store);
         for (int i = 0; i < 200; ++i) {
           store->SetString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
         }
       }
       const std::string whole = ReadFile(dir + "/settings.db");
       // The 200 texts of 100 bytes come to 20000 bytes before any overhead. The size check makes
       // sure that cutting the file in half really removes pages of data and leaves more than a
       // bare header.
       ASSERT_GT(whole.size(), 8192u);
       WriteFile(dir + "/settings.db", whole.substr(0, whole.size() / 2));
     }},
    {"another program's database",
     [](const std::string& dir) {
       MakeSqliteFile(dir + "/settings.db",
                      "CREATE TABLE scores (name TEXT, points INTEGER);"
                      "INSERT INTO scores VALUES ('ann', 12);");
     }},
    {"another program's settings table",
     [](const std::string& dir) {
       // The table has the store's own table name but belongs to someone else, so finding a table
       // called settings is not enough to accept a file.
       MakeSqliteFile(dir + "/settings.db",
                      "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT);"
                      "INSERT INTO settings VALUES ('volume', '11');");
     }},
    {"a directory in the file's place",
     [](const std::string& dir) { fs::create_directory(dir + "/settings.db"); }},
    {"another program's empty database",
     [](const std::string& dir) {
       // There are no tables to lose here, yet the foreign application id alone marks the file as
       // someone else's. A table-free database without such an id is completed in place instead,
       // as a later test checks.
       MakeSqliteFile(dir + "/settings.db", "PRAGMA application_id = 42; VACUUM;");
     }},
};

TEST(SettingsStore, DamagedFileIsMovedAsideAndReplacedByAFreshStore) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && geteuid() == 0) continue;
    TempDir dir;
    c.make(dir.path());
    const std::string dbPath = dir / "settings.db";
    const bool wasDirectory = fs::is_directory(dbPath);
    // The state is recorded before Open, because afterwards the original sits under another name
    // and a new database has taken its place.
    const std::string before = wasDirectory ? "" : ReadLocked(dbPath);
    const std::string walBefore = ReadFile(dbPath + "-wal");
    const bool hadWal = fs::exists(dbPath + "-wal");
    const bool hadShm = fs::exists(dbPath + "-shm");

    std::string report;
    auto store = sw::SettingsStore::Open(dir.path(), &report);
    ASSERT_TRUE(store) << report;

    const std::vector<std::string> aside = AsideDatabases(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    if (wasDirectory) {
      EXPECT_TRUE(fs::is_directory(aside[0]));
    } else {
      EXPECT_EQ(ReadLocked(aside[0]), before) << "the damaged file must be kept exactly";
    }
    // The companions must move together with the database and keep their suffixes. SQLite pairs
    // these files by name, so one left behind would be taken for part of the new store.
    EXPECT_EQ(fs::exists(aside[0] + "-wal"), hadWal);
    EXPECT_EQ(fs::exists(aside[0] + "-shm"), hadShm);
    if (hadWal) {
      EXPECT_EQ(ReadFile(aside[0] + "-wal"), walBefore);
    }
    EXPECT_NE(report.find(dbPath), std::string::npos) << report;
    EXPECT_NE(report.find(aside[0]), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << "one line: " << report;

    EXPECT_TRUE(store->List().empty());
    store->SetInt("bestHeight", 51);
    EXPECT_EQ(store->GetInt("bestHeight"), 51);
    store.reset();

    // The replacement is a healthy store: it reopens quietly with its value.
    store = sw::SettingsStore::Open(dir.path(), &report);
    ASSERT_TRUE(store) << report;
    // report still holds the message from the first Open, so this also checks that Open clears the
    // string when it has nothing to say.
    EXPECT_EQ(report, "");
    EXPECT_EQ(store->GetInt("bestHeight"), 51);
    EXPECT_EQ(AsideDatabases(dir.path()).size(), 1u);
  }
}

TEST(SettingsStore, EachDamageGetsItsOwnAsideName) {
  TempDir dir;
  const std::string first = Garbage(2000, 7), second = Garbage(3000, 8), third = Garbage(900, 9);
  std::vector<std::string> reports;
  for (const std::string& bytes : {first, second, third}) {
    WriteFile(dir / "settings.db", bytes);
    std::string report;
    // The returned store is a temporary and closes at the end of this statement, so the next round
    // overwrites settings.db with no connection open on it.
    ASSERT_TRUE(sw::SettingsStore::Open(dir.path(), &report)) << report;
    reports.push_back(report);
  }
  // Usually all three land in the same second, so the -1, -2 names are what keeps them apart.
  const std::vector<std::string> aside = AsideDatabases(dir.path());
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> contents;
  for (const std::string& path : aside) contents.push_back(ReadFile(path));
  // Name order need not be creation order, so both lists are sorted and compared as sets of
  // contents. The three sizes and seeds differ, so one copy overwriting another would show.
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second, third};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  for (const std::string& path : aside) {
    int mentioned = 0;
    for (const std::string& report : reports) mentioned += report.find(path) != std::string::npos;
    // At least one and not exactly one, because this is a substring search: a name without a
    // number is also found in a report that mentions the same name followed by -1.
    EXPECT_GE(mentioned, 1) << path;
  }
}

// make prepares a folder in which Open must fail and returns the path to open, which may lie below
// tmp or be tmp itself.
struct UnusableCase {
  const char* name;
  bool needsNonRoot;                                    // root writes through permission bits
  std::function<std::string(const TempDir& tmp)> make;  // returns the data dir to open
};

TEST(SettingsStore, ReturnsNullWithAReportWhenNoStoreCanBeMade) {
  const UnusableCase cases[] = {
      {"a file where a parent folder should be", false,
       [](const TempDir& tmp) {
         WriteFile(tmp / "blocker", "x");
         // A path cannot continue below a regular file, so creating this folder fails for root
         // too. That is why this case runs for any user.
         return tmp / "blocker/seaward";
       }},
      {"a folder we may not write", true,
       [](const TempDir& tmp) {
         fs::create_directory(tmp / "locked");
         // Read and execute still allow listing and entering the folder, but creating a file in it
         // needs write permission.
         fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return tmp / "locked";
       }},
      {"a file we may not read", true,
       [](const TempDir& tmp) {
         MakeSqliteFile(tmp / "settings.db", "CREATE TABLE t (x);");
         // The folder stays writable, so a rename would succeed. Open has to decide by itself that
         // a file it cannot read is not proven damaged and must stay where it is.
         fs::permissions(tmp / "settings.db", fs::perms::none);
         return tmp.path();
       }},
      {"a damaged file in a folder we may not write", true,
       [](const TempDir& tmp) {
         fs::create_directory(tmp / "locked");
         WriteFile(tmp / "locked/settings.db", "not a database at all, not even close....");
         // Moving the damaged file aside is a rename, which needs write permission on the folder.
         // With no way to keep the old bytes under another name, Open must give up and not write
         // over them.
         fs::permissions(tmp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return tmp / "locked";
       }},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && geteuid() == 0) continue;
    TempDir tmp;
    const std::string dataDir = c.make(tmp);
    const std::string before = ReadFile(dataDir + "/settings.db");
    std::string report;
    EXPECT_FALSE(sw::SettingsStore::Open(dataDir, &report));
    EXPECT_NE(report, "");
    EXPECT_EQ(ReadFile(dataDir + "/settings.db"), before) << "nothing may be lost on the way";
    EXPECT_TRUE(AsideDatabases(dataDir).empty());
  }
  // Placed after the loop so that root still runs the case that does not depend on permissions
  // before the test is marked as skipped.
  if (geteuid() == 0) GTEST_SKIP() << "permission cases need a non-root user";
}

// A store whose creation was cut short holds nothing yet: it is finished where it lies, without
// a word, and works like any other.
TEST(SettingsStore, HalfMadeStoreIsCompletedInPlaceQuietly) {
  const DamageCase cases[] = {
      {"an empty file", [](const std::string& dir) { WriteFile(dir + "/settings.db", ""); }},
      {"a database without tables",
       [](const std::string& dir) { MakeSqliteFile(dir + "/settings.db", "VACUUM;"); }},
      {"our id but no table yet",
       [](const std::string& dir) {
         // The same shape as the foreign empty database above, which carried id 42 and was moved
         // aside. With the store's own id the file is kept and finished.
         MakeSqliteFile(dir + "/settings.db", "PRAGMA application_id = 1398228017; VACUUM;");
       }},
      {"an empty file with an empty journal",
       [](const std::string& dir) {
         WriteFile(dir + "/settings.db", "");
         WriteFile(dir + "/settings.db-journal", "");
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir.path());
    std::string report;
    auto store = sw::SettingsStore::Open(dir.path(), &report);
    ASSERT_TRUE(store) << report;
    EXPECT_EQ(report, "");
    // An aside copy would mean the leftovers were treated as damage, even if the new store worked.
    EXPECT_TRUE(AsideDatabases(dir.path()).empty());
    store->SetInt("progress", 3);
    store.reset();
    store = sw::SettingsStore::Open(dir.path(), &report);
    ASSERT_TRUE(store) << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(store->GetInt("progress"), 3);
  }
}

// Whenever the game dies while it first creates its store, the next start finds a store it can
// use as it is: nothing moved aside, nothing said.
TEST(SettingsStore, KillsDuringFirstCreationLeaveAUsableStore) {
  TempDir dir;
  int delayUs = 0;
  for (int round = 0; round < 60; ++round) {
    // A new folder per round makes each creation start from nothing instead of reopening an
    // earlier round's store.
    const std::string dataDir = dir / ("round" + std::to_string(round));
    const pid_t pid = fork();
    if (pid == 0) {
      auto store = sw::SettingsStore::Open(dataDir, nullptr);
      if (store) store->SetInt("tuto", 1);
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    // Spread the kills over the creation: from before the file exists to after it is done.
    delayUs = (round * 7919) % 4000;
    usleep(static_cast<useconds_t>(delayUs));
    // A child that has already finished stays a zombie until waitpid, so its pid cannot have been
    // reused and the signal cannot hit another process. Waiting also makes sure its file locks are
    // gone before Open.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    std::string report;
    auto store = sw::SettingsStore::Open(dataDir, &report);
    ASSERT_TRUE(store) << "round " << round << ": " << report;
    EXPECT_EQ(report, "") << "round " << round << " (killed after " << delayUs << " us)";
    EXPECT_TRUE(AsideDatabases(dataDir).empty()) << "round " << round;
    const std::optional<sw::SettingsEntry> tuto = store->Find("tuto");
    // Both outcomes are right, since the kill may come before or after the write. A key that is
    // present with another value is not.
    if (tuto) {
      EXPECT_EQ(tuto->intValue, 1);
    }
  }
}

TEST(SettingsStore, FullDiskNeverMovesHealthySaves) {
  TempDir tmp;
  // Declared after tmp and therefore destroyed first, before TempDir removes the folder that
  // contains the disk.
  seaward::test::FullDisk disk(tmp / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "needs root and a mountable tmpfs";
  const std::string dataDir = tmp / "disk/data";
  {
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    ASSERT_TRUE(store);
    store->SetInt("progress", 7);
    store->SetInt("SumMeter", 700);
  }
  // Taken after the block has closed the store and before the disk fills, so the later comparison
  // shows that failed starts did not change a byte.
  const std::string before = ReadFile(dataDir + "/settings.db");
  disk.Fill();

  // Three starts on the full disk: the store, the prefs command, and the store again.
  for (int start = 0; start < 2; ++start) {
    std::string report;
    EXPECT_FALSE(sw::SettingsStore::Open(dataDir, &report));
    EXPECT_NE(report.find("cannot use the saves"), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << report;
    std::ostringstream out, err;
    // The command returns 2 when the store cannot be opened. That differs from 1, its answer for a
    // key that is not set, so a script can tell a full disk from a missing value.
    EXPECT_EQ(sw::RunPrefsCommand({"get", "progress", "--data-dir", dataDir}, out, err), 2);
    EXPECT_NE(err.str().find("cannot use the saves"), std::string::npos) << err.str();
  }
  EXPECT_EQ(ReadFile(dataDir + "/settings.db"), before);
  EXPECT_TRUE(AsideDatabases(dataDir).empty());

  disk.Free();
  std::string report;
  auto store = sw::SettingsStore::Open(dataDir, &report);
  ASSERT_TRUE(store) << report;
  EXPECT_EQ(report, "");
  EXPECT_EQ(store->GetInt("progress"), 7);
  EXPECT_EQ(store->GetInt("SumMeter"), 700);

  // A disk that fills while the store is open costs the writes made then, and nothing else.
  disk.Fill();
  // Four texts of 900 bytes use up whatever room is left inside pages the file already has. These
  // writes are allowed to fail, so nothing checks them.
  for (int i = 0; i < 4; ++i) store->SetString("filler" + std::to_string(i), std::string(900, 'x'));
  store->SetInt("progress", 8);
  store.reset();
  disk.Free();
  store = sw::SettingsStore::Open(dataDir, &report);
  ASSERT_TRUE(store) << report;
  EXPECT_EQ(report, "");
  EXPECT_EQ(store->GetInt("SumMeter"), 700);
  const int progress = store->GetInt("progress");
  // Whether the small last write still found room is left open. It must be there whole or not at
  // all, and the untouched SumMeter must keep its 700.
  EXPECT_TRUE(progress == 7 || progress == 8) << progress;
  EXPECT_TRUE(AsideDatabases(dataDir).empty());
}

TEST(SettingsStore, FailedWriteIsReportedOnceAndLeavesTheStoreUsable) {
  TempDir dir;
  const std::string errPath = dir / "stderr.txt";
  const std::string dataDir = dir / "data";
  // A child process with a small file-size limit stands in for a full disk.
  const int code = RunInChild([&] {
    // Redirected before Open so that messages from the store land in a file the parent can read
    // once the child has ended.
    FILE* errFile = freopen(errPath.c_str(), "w", stderr);
    if (!errFile) return 10;
    auto store = sw::SettingsStore::Open(dataDir, nullptr);
    if (!store) return 11;
    int writes = 0;
    store->onWrite = [&writes](const std::string&, const std::string&) { ++writes; };
    store->SetInt("bestHeight", 85);
    // Going over the file-size limit raises SIGXFSZ, which kills the process by default. Ignored,
    // it lets the write call fail with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    // The soft limit is 262144 bytes and the text below has 2097152, so it cannot fit, while the
    // small writes around it can.
    const rlimit limit{256 * 1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
    const std::string huge(2 * 1024 * 1024, 'w');
    store->SetString("ghost", huge);
    store->SetString("ghost", huge);
    // The one call counted is for bestHeight: a failed write must not reach onWrite, or a listener
    // would believe in a value that was never saved.
    if (writes != 1) return 13;
    if (store->Has("ghost")) return 14;
    if (store->GetInt("bestHeight") != 85) return 15;
    store->SetInt("bestHeight", 86);
    if (writes != 2 || store->GetInt("bestHeight") != 86) return 16;
    return 0;
  });
  EXPECT_EQ(code, 0);
  std::istringstream lines(ReadFile(errPath));
  int failures = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("could not save") != std::string::npos) {
      ++failures;
      EXPECT_NE(line.find("\"ghost\""), std::string::npos) << line;
    }
  }
  // Two failed calls give two lines, one for each, and none for the int writes before and after
  // them.
  EXPECT_EQ(failures, 2) << ReadFile(errPath);
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string because getenv's pointer may no longer hold it after
    // setenv. nullopt records that the variable was unset, which is different from being empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // Undone newest first, so a name set twice ends at its original value: with 1 at the start,
    // then Set 2 and Set 3, the destructor restores 2 and then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SettingsStore, DefaultDataDirFollowsXdg) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } const cases[] = {
      {"/xdg/data", "/home/ann", "/xdg/data/seaward"},
      {nullptr, "/home/ann", "/home/ann/.local/share/seaward"},
      {"", "/home/ann", "/home/ann/.local/share/seaward"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/seaward"},
  };
  for (const Case& c : cases) {
    // Lives for one round of the loop, so each case starts from the real environment. An unset,
    // empty or relative XDG_DATA_HOME must all fall back to the folder under HOME.
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(sw::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(PrefsCommand, ListGetSetAndUsage) {
  TempDir dir;
  ScopedEnv env;
  // Cases without --data-dir must land here, never in the real home.
  env.Set("XDG_DATA_HOME", dir.path().c_str());
  const std::string dataDir = dir / "prefs";
  const std::string usage = "usage: seaward prefs";

  // Exit codes are 0 for success, 1 for a key that is not set and 2 for bad usage. 2147483648 is
  // one above INT_MAX and so stays a text, -2147483648 just fits, and "+5" is stored as 5. list
  // quotes texts, while get prints them bare.
  struct Step {
    std::vector<std::string> args;  // "@DIR" stands for the test's data dir
    int code;
    std::string out;
    std::string errHas;  // empty: stderr must stay empty
  };
  // Run in order against one store, so later steps see earlier writes.
  const Step steps[] = {
      {{"list", "--data-dir", "@DIR"}, 0, "", ""},
      {{"--data-dir", "@DIR", "set", "best", "42"}, 0, "", ""},
      {{"set", "--data-dir", "@DIR", "Best", "-7"}, 0, "", ""},
      {{"set", "name", "Sea gull", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "plus", "+5", "--data-dir=@DIR"}, 0, "", ""},
      // Only plain 32-bit decimals become ints.
      {{"set", "big", "2147483648", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "low", "-2147483648", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "hex", "0x10", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "spaced", " 5", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "sign", "-", "--data-dir", "@DIR"}, 0, "", ""},
      {{"set", "quote", "say \"hi\"", "--data-dir", "@DIR"}, 0, "", ""},
      {{"list", "--data-dir", "@DIR"},
       0,
       "Best=-7\nbest=42\nbig=\"2147483648\"\nhex=\"0x10\"\nlow=-2147483648\nname=\"Sea gull\"\n"
       "plus=5\nquote=\"say \\\"hi\\\"\"\nsign=\"-\"\nspaced=\" 5\"\n",
       ""},
      {{"get", "best", "--data-dir", "@DIR"}, 0, "42\n", ""},
      {{"get", "Best", "--data-dir", "@DIR"}, 0, "-7\n", ""},
      {{"get", "quote", "--data-dir", "@DIR"}, 0, "say \"hi\"\n", ""},
      {{"get", "BEST", "--data-dir", "@DIR"}, 1, "", "BEST is not set"},
      // An int key can become a text and back.
      {{"set", "best", "high", "--data-dir", "@DIR"}, 0, "", ""},
      {{"get", "best", "--data-dir", "@DIR"}, 0, "high\n", ""},
      {{"set", "best", "43", "--data-dir", "@DIR"}, 0, "", ""},
      {{"get", "best", "--data-dir", "@DIR"}, 0, "43\n", ""},
      // After "--" nothing is an option.
      {{"--data-dir", "@DIR", "set", "--", "flag", "--data-dir"}, 0, "", ""},
      {{"get", "flag", "--data-dir", "@DIR"}, 0, "--data-dir\n", ""},
      // Without --data-dir the default folder is used.
      {{"set", "elsewhere", "1"}, 0, "", ""},
      {{"get", "elsewhere", "--data-dir", "@DIR"}, 1, "", "elsewhere is not set"},
      {{"get", "elsewhere"}, 0, "1\n", ""},
      // Bad usage.
      {{}, 2, "", usage},
      {{"frobnicate"}, 2, "", usage},
      {{"list", "extra", "--data-dir", "@DIR"}, 2, "", usage},
      {{"get", "--data-dir", "@DIR"}, 2, "", usage},
      {{"get", "a", "b", "--data-dir", "@DIR"}, 2, "", usage},
      {{"set", "a", "--data-dir", "@DIR"}, 2, "", usage},
      {{"set", "a", "1", "2", "--data-dir", "@DIR"}, 2, "", usage},
      {{"list", "--data-dir"}, 2, "", usage},
      {{"list", "--data-dir="}, 2, "", usage},
      {{"list", "--data-dir", "@DIR", "--data-dir", "@DIR"}, 2, "", usage},
  };
  for (const Step& step : steps) {
    std::vector<std::string> args = step.args;
    std::string shown;
    for (std::string& arg : args) {
      const std::size_t at = arg.find("@DIR");
      // Searching inside the argument, not comparing it whole, also covers the form
      // --data-dir=@DIR. The 4 is the length of "@DIR".
      if (at != std::string::npos) arg.replace(at, 4, dataDir);
      shown += arg + " ";
    }
    SCOPED_TRACE("prefs " + shown);
    std::ostringstream out, err;
    EXPECT_EQ(sw::RunPrefsCommand(args, out, err), step.code);
    EXPECT_EQ(out.str(), step.out);
    if (step.errHas.empty()) {
      // Successful steps must be silent on stderr, so a stray warning fails the step even when its
      // code and output are right.
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_NE(err.str().find(step.errHas), std::string::npos) << err.str();
    }
  }
  // The steps without --data-dir must have created their store in the seaward folder under the
  // redirected XDG_DATA_HOME.
  EXPECT_TRUE(fs::exists(dir / "seaward/settings.db"));
}

// A key written by anyone (an old build, another tool) cannot forge a line of `prefs list`.
TEST(PrefsCommand, KeysThatCouldForgeALineAreQuoted) {
  TempDir dir;
  {
    auto store = sw::SettingsStore::Open(dir.path(), nullptr);
    ASSERT_TRUE(store);
    // Printed raw, this key would split into the lines "evil" and "progress=1", and the second
    // would pass for a real setting. In the same way a raw a=b=2 could be read as key a with value
    // b=2.
    store->SetInt("evil\nprogress", 1);
    store->SetInt("a=b", 2);
    store->SetInt("plain", 3);
  }
  std::ostringstream out, err;
  ASSERT_EQ(sw::RunPrefsCommand({"list", "--data-dir", dir.path()}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "\"a=b\"=2\n\"evil\\nprogress\"=1\nplain=3\n");
  std::ostringstream out2, err2;
  // The store itself accepts such a key, as the setup above shows. The command refuses control
  // characters before writing, and the reopened store below confirms that nothing was saved.
  EXPECT_EQ(sw::RunPrefsCommand({"set", "new\nline", "5", "--data-dir", dir.path()}, out2, err2),
            2);
  EXPECT_NE(err2.str().find("control characters"), std::string::npos) << err2.str();
  auto store = sw::SettingsStore::Open(dir.path(), nullptr);
  EXPECT_FALSE(store->Has("new\nline"));
}

}  // namespace
