// The Android build's copy of its assets out of the package, with a folder standing in for it.
#include "app/apk_assets.h"

#include <gtest/gtest.h>

#include "tests/run_game.h"

namespace {

using namespace seaward::test;

// The first line identifies the build and each later line is a path relative to the package root,
// so changing the first line alone makes a different build.
const std::string kList = std::string("build 1\nassets/Players/a.png\nscenes/HOME.json\n");

fs::path Package() {
  fs::path p = TempDir("package");
  WriteFile(p / "assets/Players/a.png", "PNG");
  WriteFile(p / "scenes/HOME.json", "{}");
  WriteFile(p / seaward::kApkFileList, kList);
  return p;
}

// The three unpacks share one storage folder and must stay in this order, since each starts from
// the copy the previous one left.
TEST(ApkAssets, CopiesEveryListedFileOnceABuild) {
  const fs::path from = Package(), to = TempDir("storage");
  std::string err;
  ASSERT_TRUE(seaward::UnpackAssets(from.string() + "/", to.string(), &err)) << err;
  EXPECT_EQ(ReadFile(to / "assets/Players/a.png"), "PNG");
  EXPECT_EQ(ReadFile(to / "scenes/HOME.json"), "{}");
  EXPECT_EQ(ReadFile(to / seaward::kApkFileList), kList);

  // The same build again: nothing is copied.
  WriteFile(to / "scenes/HOME.json", "kept");
  // "kept" differs from the package's "{}", so a needless copy would show as the edit being lost.
  ASSERT_TRUE(seaward::UnpackAssets(from.string() + "/", to.string(), &err)) << err;
  EXPECT_EQ(ReadFile(to / "scenes/HOME.json"), "kept");

  // A new build: everything is copied afresh.
  WriteFile(from / seaward::kApkFileList, "build 2\nscenes/HOME.json\n");
  ASSERT_TRUE(seaward::UnpackAssets(from.string() + "/", to.string(), &err)) << err;
  EXPECT_EQ(ReadFile(to / "scenes/HOME.json"), "{}");
}

TEST(ApkAssets, ABrokenPackageIsNamedAndLeavesTheCopyToBeRedone) {
  struct Case {
    const char* list;
    const char* error;
  } cases[] = {
      {"build 1\nassets/Players/a.png\nscenes/GONE.json\n", "scenes/GONE.json"},
      {"build 1\n../outside.txt\n", "seaward-files.txt:2: \"../outside.txt\" is not a path"},
      {"build 1\n/etc/passwd\n", "seaward-files.txt:2: \"/etc/passwd\" is not a path"},
  };
  // In the first case a good file precedes the missing one, so the failure comes partway through
  // the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const fs::path from = Package(), to = TempDir("storage");
    WriteFile(from / seaward::kApkFileList, c.list);
    std::string err;
    EXPECT_FALSE(seaward::UnpackAssets(from.string() + "/", to.string(), &err));
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // The list in storage marks a finished copy, so it must be absent after a failure.
    EXPECT_FALSE(fs::exists(to / seaward::kApkFileList)) << "the next start tries again";
    // Joined to the storage folder, "../outside.txt" would land in its parent.
    EXPECT_FALSE(fs::exists(to.parent_path() / "outside.txt"));
  }
  // With no list in the package at all, the error names the list file itself.
  std::string err;
  EXPECT_FALSE(seaward::UnpackAssets(TempDir("empty").string() + "/", TempDir("s").string(), &err));
  EXPECT_NE(err.find("seaward-files.txt"), std::string::npos) << err;
}

}  // namespace
