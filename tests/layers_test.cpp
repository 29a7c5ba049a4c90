// The folders of the engine (src/platform) and of the game (src/game) stand in layers: every
// include between two folders of one tree runs down, so no two folders include each other,
// directly or around a loop. Files straight in a tree's root (src/game/game.cpp) are its folder
// ".". The order from the ground up is in docs/ENGINE.md.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// (from folder, to folder) -> "file -> included file" for every include between the two.
using Links = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

struct Tree {
  std::set<std::string> folders;
  Links links;
};

std::string FolderOf(const fs::path& treeDir, const fs::path& file) {
  const fs::path rel = file.lexically_relative(treeDir);
  if (rel.empty() || *rel.begin() == "..") return {};
  return std::distance(rel.begin(), rel.end()) > 1 ? rel.begin()->string() : ".";
}

// Includes are written from src/ ("platform/..."), from src/game ("run/...") or beside the file.
Tree Read(const fs::path& root, const std::string& tree) {
  static const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
  const fs::path treeDir = root / tree;
  Tree t;
  if (!fs::is_directory(treeDir)) return t;
  for (const auto& entry : fs::recursive_directory_iterator(treeDir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string from = FolderOf(treeDir, entry.path());
    t.folders.insert(from);
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      for (const fs::path& base : {entry.path().parent_path(), root / "src", root / "src/game"}) {
        const fs::path target = (base / m[1].str()).lexically_normal();
        if (!fs::is_regular_file(target)) continue;
        const std::string to = FolderOf(treeDir, target);
        if (!to.empty() && to != from)
          t.links[{from, to}].push_back(entry.path().lexically_relative(root).string() + " -> " +
                                        target.lexically_relative(root).string());
        break;
      }
    }
  }
  return t;
}

// The groups of two folders or more that reach each other (strongly connected), each sorted.
std::vector<std::vector<std::string>> Loops(const Tree& t) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> loops;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = int(index.size());
    stack.push_back(v);
    onStack.insert(v);
    for (const auto& [link, why] : t.links) {
      if (link.first != v) continue;
      const std::string& w = link.second;
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      group.push_back(w);
    } while (w != v);
    if (group.size() > 1) {
      std::sort(group.begin(), group.end());
      loops.push_back(group);
    }
  };
  for (const std::string& f : t.folders)
    if (!index.count(f)) visit(f);
  return loops;
}

std::string Describe(const Tree& t, const std::vector<std::string>& loop) {
  std::string out;
  for (const std::string& f : loop) out += f + " ";
  out += "include each other:\n";
  for (const auto& [link, why] : t.links)
    if (std::count(loop.begin(), loop.end(), link.first) &&
        std::count(loop.begin(), loop.end(), link.second))
      for (const std::string& w : why) out += "  " + w + "\n";
  return out;
}

TEST(Layers, EveryTreesFoldersIncludeOneWay) {
  for (const char* tree : {"src/platform", "src/game"}) {
    const Tree t = Read(seaward::test::SourceDir(), tree);
    EXPECT_GT(t.links.size(), 3u) << tree << ": its includes were not read";
    for (const auto& loop : Loops(t)) ADD_FAILURE() << tree << ": " << Describe(t, loop);
  }
}

// The check itself on small trees: a loop is found directly and around several folders, through
// every way an include is written, and a tree that only runs down passes.
TEST(Layers, ALoopIsFoundHoweverItIsWritten) {
  struct File {
    const char* path;
    const char* includes;  // one included path, or ""
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    std::vector<std::vector<std::string>> loops;  // in src/game
  };
  const Case cases[] = {
      {"two folders both ways",
       {{"src/game/a/a.h", "b/b.h"}, {"src/game/b/b.cpp", "a/a.h"}, {"src/game/b/b.h", ""}},
       {{"a", "b"}}},
      {"around three folders, one written from src/",
       {{"src/game/a/a.h", "b/b.h"}, {"src/game/b/b.h", "game/c/c.h"}, {"src/game/c/c.h", "a/a.h"}},
       {{"a", "b", "c"}}},
      {"the root and a folder",
       {{"src/game/game.h", ""}, {"src/game/game.cpp", "a/a.h"}, {"src/game/a/a.h", "game.h"}},
       {{".", "a"}}},
      {"a folder and the one above it, included relative to the file",
       {{"src/game/a/a.h", "../b/b.h"}, {"src/game/b/b.h", "a/a.h"}},
       {{"a", "b"}}},
      {"down only, and an include of another tree",
       {{"src/game/a/a.h", "b/b.h"},
        {"src/game/b/b.h", "platform/x/x.h"},
        {"src/platform/x/x.h", ""}},
       {}},
  };
  for (const Case& c : cases) {
    const fs::path root =
        fs::temp_directory_path() / ("seaward-layers-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const File& f : c.files) {
      fs::create_directories((root / f.path).parent_path());
      std::ofstream out(root / f.path);
      out << "#pragma once\n";
      if (*f.includes) out << "#include \"" << f.includes << "\"\n";
    }
    EXPECT_EQ(Loops(Read(root, "src/game")), c.loops) << c.name;
    fs::remove_all(root);
  }
}

}  // namespace
