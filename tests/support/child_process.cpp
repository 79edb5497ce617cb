/*
 * Runs a function in a forked child and brings its status and text back through a pipe. The child
 * sends the status in decimal, a line feed and then the text, and InChild splits the message at
 * the first line feed. UnprivilegedFolder::Run builds on this: as root it hands its folder to
 * nobody in the parent, and the child gives up root before it calls the body.
 */
#include "support/child_process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "common/failure.h"

namespace tabulon::testing {

namespace fs = std::filesystem;

namespace {

void SendAll(int fd, const std::string& message) {
  // A write to a pipe may take only part of the message, so the loop goes on from the first byte
  // not sent.
  for (std::size_t sent = 0; sent < message.size();) {
    const ssize_t n = write(fd, message.data() + sent, message.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// No exception may leave the child's branch, or the copy of the test process would go on running
// the parent's tests.
ChildRun RunBody(const std::function<ChildRun()>& body) {
  try {
    return body();
  } catch (const Failure& failure) {
    return {failure.number(), {}};
  } catch (const std::exception& e) {
    return {-1, e.what()};
  } catch (...) {
    return {-1, "an exception that is not a std::exception"};
  }
}

struct User {
  uid_t uid;
  gid_t gid;
};

User Nobody() {
  if (const passwd* entry = getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
  return {65534, 65534};
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

ChildRun InChild(const std::function<ChildRun()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return {-1, "pipe failed"};
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return {-1, "fork failed"};
  }
  if (child == 0) {
    close(channel[0]);
    const ChildRun result = RunBody(body);
    SendAll(channel[1], std::to_string(result.status) + "\n" + result.text);
    // _exit skips the exit handlers and the flushing of buffers copied from the parent.
    _exit(0);
  }
  // The parent has to close its write end, or the read loop would never see the end of the
  // message.
  close(channel[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int ignored = 0;
  // Waits only after reading everything: a child with more text than the pipe holds would
  // otherwise block in write while the parent blocked here.
  waitpid(child, &ignored, 0);
  const std::size_t cut = message.find('\n');
  if (cut == std::string::npos) return {-1, "the child died without an answer"};
  // "80\na\nb" gives status 80 and the text "a\nb", as only the first line feed separates.
  return {std::stoi(message.substr(0, cut)), message.substr(cut + 1)};
}

UnprivilegedFolder::UnprivilegedFolder() {
  // /tmp itself, not TMPDIR: a private TMPDIR is just what nobody could not enter.
  std::string pattern = "/tmp/tabulon-unprivileged-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error(Reason("mkdtemp in /tmp failed"));
  path_ = pattern;
}

UnprivilegedFolder::~UnprivilegedFolder() {
  // A step may have left a folder read-only, which an ordinary owner could not empty.
  std::error_code ignored;
  // Each folder gets its rights before the iterator steps into it. Links are passed over, because
  // the change would reach their target outside the folder.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

ChildRun UnprivilegedFolder::Run(const std::function<ChildRun()>& body) const {
  const bool root = geteuid() == 0;
  const User nobody = Nobody();
  if (root) {
    // lchown changes a link itself, not the file it points to.
    if (lchown(path_.c_str(), nobody.uid, nobody.gid) != 0)
      return {kCannotSwitchUser, Reason("cannot hand the folder to nobody")};
    for (const auto& entry : fs::recursive_directory_iterator(path_))
      if (lchown(entry.path().c_str(), nobody.uid, nobody.gid) != 0)
        return {kCannotSwitchUser, Reason("cannot hand a file to nobody")};
  }
  // The groups are given up before the user, since after setuid the process may no longer change
  // them. All this happens in the child, so the test process stays root.
  return InChild([&]() -> ChildRun {
    // Root's own groups go too, or nobody would keep the rights of group root.
    if (root && (setgroups(0, nullptr) != 0 || setgid(nobody.gid) != 0 || setuid(nobody.uid) != 0))
      return {kCannotSwitchUser, Reason("cannot switch to the user nobody")};
    if (chdir(path_.c_str()) != 0) return {-1, Reason("cannot enter the folder")};
    return body();
  });
}

}  // namespace tabulon::testing
