// Preloaded into the program by the tests: each fsync, or each rename, named by
// TABULON_SLOW_CALL takes a second, and appends a byte to TABULON_SLOW_MARK first.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Marks the call, then sleeps its second out whatever signal comes, as a disk would.
void SlowDown(const char* call) {
  const char* slow = std::getenv("TABULON_SLOW_CALL");
  if (slow == nullptr || std::strcmp(slow, call) != 0) return;
  const int saved = errno;
  if (const char* mark = std::getenv("TABULON_SLOW_MARK")) {
    const int fd = open(mark, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!write(fd, "x", 1);
      close(fd);
    }
  }
  timespec left{1, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  errno = saved;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  SlowDown("fsync");
  return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  SlowDown("fsync");
  return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to) {
  SlowDown("rename");
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  SlowDown("rename");
  return Next<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  SlowDown("rename");
  return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}

}  // extern "C"
