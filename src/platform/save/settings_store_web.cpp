// The web build's SettingsStore: the same contract as the SQLite one, kept in one small text
// file, "<dir>/settings.txt", inside the IndexedDB-backed folder. Every write replaces the file
// whole (written aside, then renamed over it) and asks the browser to copy the folder to
// IndexedDB, so a reload finds exactly the last value written.
//
// The file, one entry a line after a header, lengths in bytes so that any key or text survives:
//   seaward-settings 1
//   i 4 best 120
//   t 4 skin 6 Diver2
#include "platform/save/settings_store_web.h"

#include <emscripten.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/save/settings_store.h"

// The header names SQLite's handle only as an opaque pointer. There is no SQLite in the web
// build, so here that handle is the browser store's own state.
struct sqlite3 {
  std::map<std::string, sw::SettingsEntry> entries;  // std::less on strings is byte order
  bool inMemory = false;
  std::string error;  // why the last write failed
};

namespace sw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "seaward-settings 1";
constexpr const char* kFileName = "settings.txt";

std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads "<length> <bytes>" starting at `at`.
bool ReadSized(const std::string& data, size_t& at, std::string* out) {
  size_t digitsEnd = at;
  while (digitsEnd < data.size() && data[digitsEnd] >= '0' && data[digitsEnd] <= '9') ++digitsEnd;
  if (digitsEnd == at || digitsEnd - at > 9 || digitsEnd >= data.size() || data[digitsEnd] != ' ')
    return false;
  const size_t length = std::strtoul(data.substr(at, digitsEnd - at).c_str(), nullptr, 10);
  at = digitsEnd + 1;
  if (length > data.size() - at) return false;
  *out = data.substr(at, length);
  at += length;
  return true;
}

bool ReadInt(const std::string& data, size_t& at, long long* out) {
  size_t end = at;
  if (end < data.size() && data[end] == '-') ++end;
  const size_t digits = end;
  while (end < data.size() && data[end] >= '0' && data[end] <= '9') ++end;
  if (end == digits || end - digits > 18) return false;
  *out = std::strtoll(data.substr(at, end - at).c_str(), nullptr, 10);
  at = end;
  return true;
}

// False with `reason` when the file is not one this store wrote.
bool Parse(const std::string& data, std::map<std::string, SettingsEntry>* entries,
           std::string* reason) {
  const std::string header = std::string(kHeader) + "\n";
  if (data.compare(0, header.size(), header) != 0) {
    *reason = "it is not a settings file";
    return false;
  }
  size_t at = header.size();
  int line = 2;
  while (at < data.size()) {
    SettingsEntry entry;
    const char type = data[at];
    bool ok = (type == 'i' || type == 't') && at + 1 < data.size() && data[at + 1] == ' ';
    at += 2;
    ok = ok && ReadSized(data, at, &entry.key) && at < data.size() && data[at++] == ' ';
    entry.isInt = type == 'i';
    if (ok)
      ok = entry.isInt ? ReadInt(data, at, &entry.intValue) : ReadSized(data, at, &entry.textValue);
    ok = ok && at < data.size() && data[at++] == '\n';
    if (!ok) {
      *reason = "line " + std::to_string(line) + " is damaged";
      return false;
    }
    (*entries)[entry.key] = std::move(entry);
    ++line;
  }
  return true;
}

std::string Serialise(const std::map<std::string, SettingsEntry>& entries) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [key, entry] : entries) {
    out += entry.isInt ? "i " : "t ";
    out += std::to_string(key.size()) + " " + key + " ";
    if (entry.isInt) {
      out += std::to_string(entry.intValue);
    } else {
      out += std::to_string(entry.textValue.size()) + " " + entry.textValue;
    }
    out += '\n';
  }
  return out;
}

// Replaces `path` with `data` so that a failure half-way leaves the old file, not half a new one.
bool WriteWhole(const std::string& path, const std::string& data, std::string* error) {
  const std::string temp = path + ".new";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (f) f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (f) f.flush();
    if (!f) {
      *error = std::strerror(errno ? errno : EIO);
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Moves a damaged file to "<path>.corrupt-YYYYMMDD-HHMMSS[-N]" so that nothing the player had is
// thrown away.
bool MoveAside(const std::string& path, std::string* aside, std::string* error) {
  const std::string base = CorruptAsideBase(path);
  for (int n = 0; n < 1000; ++n) {
    const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (std::rename(path.c_str(), candidate.c_str()) != 0) {
      *error = std::strerror(errno);
      return false;
    }
    *aside = candidate;
    return true;
  }
  *error = "every aside name for this second is taken";
  return false;
}

// The whole folder copied to IndexedDB in the background: after a damaged file was moved aside,
// and when the page is hidden or closed. Requests that come while a copy runs are folded into one
// more copy after it, instead of racing it.
// clang-format off
EM_JS(void, seaward_sync_saves, (), {
  if (typeof FS === 'undefined' || !FS.syncfs) return;
  var state = Module['seawardSaves'] || (Module['seawardSaves'] = {});
  if (state.unavailable || state.mounted !== 1) return;
  if (state.busy) {
    state.again = true;
    return;
  }
  state.busy = true;
  var done = function(err) {
    // Said once (a full disk would say it at every hide otherwise), on the page too.
    if (err && !state.warned) console.warn('seaward: the browser did not keep the saves: ' + err);
    if (err) {
      state.warned = true;
      if (Module['seawardSavesNotice']) Module['seawardSavesNotice']();
    }
    if (state.again) {
      state.again = false;
      FS.syncfs(false, done);
      return;
    }
    state.busy = false;
  };
  FS.syncfs(false, done);
});

// One written file straight into IndexedDB: its transaction is opened and committed in the same
// task as the write, so the value is on its way to disk before the next frame, and a page closed
// right after still keeps it. 0 when the database is not open: then the folder copy must do.
EM_JS(int, seaward_store_file, (const char* pathPtr), {
  var state = Module['seawardSaves'] || (Module['seawardSaves'] = {});
  // Said once, in the console and (by the notice the mount made) on the page.
  var warn = function(why) {
    if (!state.warned) console.warn('seaward: the browser did not keep the saves: ' + why);
    state.warned = true;
    if (Module['seawardSavesNotice']) Module['seawardSavesNotice']();
  };

  if (state.unavailable || typeof IDBFS === 'undefined') return 1;
  var db = IDBFS.dbs[state.mount];
  if (!db) return 0;
  var path = UTF8ToString(pathPtr);
  var failed = function(why) {
    state.writing--;
    warn(why);
  };
  try {
    var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    IDBFS.loadLocalEntry(path, function(err, entry) {
      if (err) throw err;
      tx.objectStore(IDBFS.DB_STORE_NAME).put(entry, path);
    });
    state.writing = (state.writing || 0) + 1;
    tx.oncomplete = function() {
      state.writing--;
      state.kept = (state.kept || 0) + 1;
    };
    tx.onabort = function() { failed(tx.error); };
    if (tx.commit) tx.commit();
  } catch (e) {
    warn(e);
  }
  return 1;
});

EM_JS(void, seaward_mount_saves, (const char* dirPtr), {
  var dir = UTF8ToString(dirPtr);
  var state = Module['seawardSaves'] || (Module['seawardSaves'] = {});
  var notice = Module['seawardSavesNotice'] || (Module['seawardSavesNotice'] = function() {
    // Said once, on the page as well as in the console: the player should know.
    if (Module['seawardSavesNoticed']) return;
    Module['seawardSavesNoticed'] = true;
    Module['seawardSavesNotices'] = (Module['seawardSavesNotices'] || 0) + 1;
    if (typeof document === 'undefined' || !document.body) return;
    var line = document.createElement('div');
    line.textContent = '此窗口不会保存进度 · Progress will not be kept in this window';
    line.style.cssText = 'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);' +
        'padding:8px 14px;border-radius:16px;background:rgba(13,40,72,0.85);color:#fff;' +
        'font:14px/1.3 sans-serif;pointer-events:none;z-index:5;text-align:center';
    document.body.appendChild(line);
    setTimeout(function() { line.remove(); }, 6000);
  });

  state.mounted = 0;
  state.mount = dir;
  // Every way the browser can refuse storage ends here: the saves then live in memory for this
  // visit, and the player is told once.
  var without = function(why) {
    if (state.mounted !== 0) return;
    console.warn('seaward: no browser storage for the saves: ' + why);
    notice();
    state.unavailable = true;
    state.mounted = -1;
  };
  // Without IndexedDB at all (some private windows) IDBFS would stop the whole program at its
  // first use; in a sandboxed or opaque-origin frame even reading window.indexedDB throws.
  var idb;
  try {
    idb = typeof indexedDB !== 'undefined' ? indexedDB :
        (typeof window !== 'undefined' ? window.indexedDB : undefined);
  } catch (e) {
    return without(e && e.message ? e.message : e);
  }
  if (!idb) return without('this browser has no IndexedDB');
  try {
    try {
      FS.mkdir(dir);
    } catch (e) {
      // already there
    }
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    return without(e);
  }
  // The database is opened here rather than by IDBFS, whose own opening never answers when the
  // browser refuses it: opened, it is handed to IDBFS; refused (open() throws or fails), the
  // game goes on without it. A browser that never answers at all gets a few
  // seconds.
  var read = function() {
    FS.syncfs(true, function(err) {
      if (err) return without('could not read the saves the browser kept: ' + err);
      if (state.mounted === 0) state.mounted = 1;
    });
  };
  var give = setTimeout(function() { without('the browser did not open its storage'); }, 10000);
  var request;
  try {
    request = idb.open(dir, IDBFS.DB_VERSION);
  } catch (e) {
    clearTimeout(give);
    return without(e && e.message ? e.message : e);
  }
  // IDBFS's own layout of the database. An upgrade the browser called off on the way fails the
  // request, which says why below.
  request.onupgradeneeded = function(e) {
    try {
      var db = e.target.result;
      var store = db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) ?
          e.target.transaction.objectStore(IDBFS.DB_STORE_NAME) :
          db.createObjectStore(IDBFS.DB_STORE_NAME);
      if (!store.indexNames.contains('timestamp'))
        store.createIndex('timestamp', 'timestamp', {unique: false});
    } catch (err) {
    }
  };
  request.onsuccess = function() {
    clearTimeout(give);
    if (state.mounted !== 0) return;
    IDBFS.dbs[dir] = request.result;
    read();
  };
  request.onerror = function(e) {
    clearTimeout(give);
    if (e && e.preventDefault) e.preventDefault();
    without(request.error && request.error.message ? request.error.message : 'refused');
  };
});

EM_JS(int, seaward_saves_mounted, (), {
  var state = Module['seawardSaves'];
  return state ? state.mounted : 0;
});
// clang-format on

}  // namespace

void MountBrowserSaves() { seaward_mount_saves(kBrowserSavesDir); }

void FlushBrowserSaves() { seaward_sync_saves(); }

BrowserSaves BrowserSavesState() {
  const int state = seaward_saves_mounted();
  return state > 0   ? BrowserSaves::kReady
         : state < 0 ? BrowserSaves::kUnavailable
                     : BrowserSaves::kPending;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& dir, std::string* report) {
  auto say = [&](const std::string& text) {
    if (report) *report = text;
  };
  say("");
  auto state = std::make_unique<sqlite3>();
  if (dir == ":memory:") {
    state->inMemory = true;
    return std::unique_ptr<SettingsStore>(new SettingsStore(state.release(), dir));
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec && !fs::is_directory(dir)) {
    say("settings: cannot create the folder " + Quoted(dir) + ": " + ec.message());
    return nullptr;
  }
  const std::string path = (fs::path(dir) / kFileName).string();
  std::string note;
  if (fs::exists(fs::symlink_status(path, ec))) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream data;
    data << f.rdbuf();
    std::string reason;
    if (!f) reason = "it cannot be read";
    if (!f || !Parse(data.str(), &state->entries, &reason)) {
      state->entries.clear();
      std::string aside, error;
      if (!MoveAside(path, &aside, &error)) {
        say("settings: " + Quoted(path) + " is unusable (" + reason +
            ") and could not be moved aside: " + error);
        return nullptr;
      }
      note = "settings: " + Quoted(path) + " could not be used (" + reason + "); moved it to " +
             Quoted(aside) + " and started fresh settings";
      seaward_sync_saves();
    }
  }
  say(note);
  return std::unique_ptr<SettingsStore>(new SettingsStore(state.release(), path));
}

SettingsStore::SettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SettingsStore::~SettingsStore() { delete db_; }

void SettingsStore::ReportFailure(const char* what, const std::string& key) const {
  std::cerr << "settings: could not " << what << ' ' << Quoted(key) << " in " << Quoted(path_)
            << ": " << db_->error << '\n';
}

std::optional<SettingsEntry> SettingsStore::Find(const std::string& key) const {
  const auto it = db_->entries.find(key);
  if (it == db_->entries.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::Write(const std::string& key, bool isInt, int intValue,
                          const std::string& textValue) {
  SettingsEntry entry;
  entry.key = key;
  entry.isInt = isInt;
  entry.intValue = isInt ? intValue : 0;
  entry.textValue = isInt ? std::string() : textValue;
  if (!db_->inMemory) {
    std::map<std::string, SettingsEntry> next = db_->entries;
    next[key] = entry;
    if (!WriteWhole(path_, Serialise(next), &db_->error)) {
      ReportFailure("save", key);
      return;
    }
    if (!seaward_store_file(path_.c_str())) seaward_sync_saves();
  }
  db_->entries[key] = std::move(entry);
  if (onWrite) onWrite(key, isInt ? std::to_string(intValue) : Quoted(textValue));
}

void SettingsStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  if (values.empty()) return;
  std::map<std::string, SettingsEntry> next = db_->entries;
  for (const auto& [key, value] : values) {
    SettingsEntry& entry = next[key];
    entry = SettingsEntry{key, true, value, {}};
  }
  if (!db_->inMemory) {
    if (!WriteWhole(path_, Serialise(next), &db_->error)) {
      ReportFailure("save", values.front().first);
      return;
    }
    seaward_sync_saves();
  }
  db_->entries = std::move(next);
  if (onWrite)
    for (const auto& [key, value] : values) onWrite(key, std::to_string(value));
}

std::vector<SettingsEntry> SettingsStore::List() const {
  std::vector<SettingsEntry> entries;
  entries.reserve(db_->entries.size());
  for (const auto& [key, entry] : db_->entries) entries.push_back(entry);
  return entries;
}

std::string DefaultDataDir() { return kBrowserSavesDir; }

}  // namespace sw
