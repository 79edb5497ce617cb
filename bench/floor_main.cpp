// tabulon_floor [--flush] PAGE OUT: the least a converter under the one-write-per-line
// rule can cost. Reads a finished page and writes it to OUT again, each line (CR LF
// included) with one write call, and does nothing else. With --flush it writes a new
// hidden file beside OUT instead, flushes it to disk and renames it onto OUT, as the
// program replaces its page: the floor plus what the page's safe replacement costs.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The page, mapped whole so that reading it costs as little as it can.
bool MapWhole(const char* path, std::string_view& bytes) {
  const int fd = open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const map =
      size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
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
  const bool flush = argc == 4 && std::string_view(argv[1]) == "--flush";
  if (argc != 3 && !flush) {
    std::fprintf(stderr, "usage: %s [--flush] PAGE OUT\n", argv[0]);
    return 2;
  }
  const char* const page = argv[argc - 2];
  const std::string target = argv[argc - 1];
  std::string_view bytes;
  if (!MapWhole(page, bytes)) {
    std::perror(page);
    return 1;
  }
  // The new file's name: "." + OUT's name + ".floor", in OUT's folder.
  const std::size_t slash = target.rfind('/') + 1;  // 0 when there is no slash
  const std::string written =
      flush ? target.substr(0, slash) + "." + target.substr(slash) + ".floor" : target;
  if (flush) unlink(written.c_str());
  const int out = open(written.c_str(),
                       flush ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(written.c_str());
    return 1;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    end = end == std::string_view::npos ? bytes.size() : end + 2;
    if (!WriteOnce(out, bytes.substr(start, end - start))) {
      std::perror(written.c_str());
      return 1;
    }
    start = end;
  }
  if (flush && fsync(out) != 0) {
    std::perror(written.c_str());
    return 1;
  }
  if (close(out) != 0) return 1;
  if (flush && rename(written.c_str(), target.c_str()) != 0) {
    std::perror(target.c_str());
    return 1;
  }
  return 0;
}
