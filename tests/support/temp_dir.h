// A scratch directory for end-to-end tests, removed with everything in it when the
// test ends, and small helpers to write and read files byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tabulon::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// Writes each of `files` (name, bytes) into `directory`.
void WriteFiles(const std::filesystem::path& directory,
                const std::map<std::string, std::string>& files);

}  // namespace tabulon::testing
