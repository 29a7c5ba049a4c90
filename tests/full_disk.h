// A real full disk for tests: a tiny tmpfs, which needs root and a kernel that lets us mount
// one. Tests skip when mounted() is false.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace seaward::test {

class FullDisk {
 public:
  explicit FullDisk(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    if (geteuid() != 0) return;
    const std::string command = "mount -t tmpfs -o size=96k tmpfs '" + dir_ + "' 2>/dev/null";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~FullDisk() {
    if (mounted_) mounted_ = std::system(("umount '" + dir_ + "'").c_str()) != 0;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  // Takes every free byte; Free() gives them back.
  void Fill() {
    std::ofstream big(dir_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 1000 && big; ++i) big << block << std::flush;
    std::ofstream small(dir_ + "/filler2", std::ios::binary);
    for (int i = 0; i < 4096 && small; ++i) small << 'f' << std::flush;
  }
  void Free() {
    std::remove((dir_ + "/filler").c_str());
    std::remove((dir_ + "/filler2").c_str());
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace seaward::test
