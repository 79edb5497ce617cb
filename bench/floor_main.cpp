// tabulon_floor PAGE OUT: the least a converter under the one-write-per-line rule can
// cost. Reads a finished page and writes it to OUT again, each line (CR LF included)
// with one write call, and does nothing else.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace {

// The page, mapped whole so that reading it costs as little as it can.
bool MapWhole(const char* path, std::string_view& bytes) {
  const int fd = open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const map = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  bytes = std::string_view(static_cast<const char*>(map), size);
  return true;
}

bool WriteOnce(int fd, std::string_view line) {
  ssize_t done;
  do {
    done = write(fd, line.data(), line.size());
  } while (done < 0 && errno == EINTR);
  return done == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PAGE OUT\n", argv[0]);
    return 2;
  }
  std::string_view bytes;
  if (!MapWhole(argv[1], bytes)) {
    std::perror(argv[1]);
    return 1;
  }
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    end = end == std::string_view::npos ? bytes.size() : end + 2;
    if (!WriteOnce(out, bytes.substr(start, end - start))) {
      std::perror(argv[2]);
      return 1;
    }
    start = end;
  }
  return close(out) == 0 ? 0 : 1;
}
