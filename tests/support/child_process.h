// Test steps in a forked child: one that changes its limits, mounts or user without
// touching the test process, and one that runs as an unprivileged user in a folder of
// /tmp that the user can reach, so that permission bits apply even when tests run as root.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tabulon::testing {

// What a child sends back: its status and a text (a page's bytes, or why it could not run).
struct ChildRun {
  int status = -1;
  std::string text;
};

// Runs `body` in a forked child and returns what it returned. A Failure that escapes
// gives its error number; any other exception, or a child that dies, status -1.
ChildRun InChild(const std::function<ChildRun()>& body);

// The status of a run as nobody that could not switch to that user.
inline constexpr int kCannotSwitchUser = -1000;

// A fresh folder in /tmp for a step that runs as an unprivileged user, removed with
// everything in it at the end. When the tests run as root, that user is nobody and
// everything in the folder is handed to nobody before the step; otherwise it is the
// tests' own user, who owns the folder already. Either way the user owns the files it
// works on, as a sysop does.
class UnprivilegedFolder {
 public:
  UnprivilegedFolder();
  ~UnprivilegedFolder();
  UnprivilegedFolder(const UnprivilegedFolder&) = delete;
  UnprivilegedFolder& operator=(const UnprivilegedFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Runs `body` as that user in a forked child whose current directory is this folder.
  // Status kCannotSwitchUser, with the reason as the text, when root cannot become nobody.
  ChildRun Run(const std::function<ChildRun()>& body) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tabulon::testing
