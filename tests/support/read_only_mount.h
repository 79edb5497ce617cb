// A read-only file system mounted on a folder for as long as the object lives: where a
// page or a nodelist meets a read-only mount. Mounting needs root; `mounted` tells.
#pragma once

#include <sys/mount.h>

#include <filesystem>

namespace tabulon::testing {

class ReadOnlyMount {
 public:
  // Makes the folder `path` when it is not there yet.
  explicit ReadOnlyMount(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ = mount("tabulon-test", path.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace tabulon::testing
