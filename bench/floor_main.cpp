// tabulon_floor [--flush] LIST PAGE_BYTES OUT: the least this job can cost. Reads the
// list in 64 KiB blocks and writes PAGE_BYTES bytes (the page's size) to OUT in blocks
// of the same size, and does nothing else. With --flush it writes a new hidden file
// beside OUT instead, flushes it to disk and renames it onto OUT, as the program
// replaces its page: the floor plus what the page's safe replacement costs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool flush = argc == 5 && std::string_view(argv[1]) == "--flush";
  if (argc != 4 && !flush) {
    std::fprintf(stderr, "usage: %s [--flush] LIST PAGE_BYTES OUT\n", argv[0]);
    return 2;
  }
  const char* const list = argv[argc - 3];
  const auto page_bytes = static_cast<std::size_t>(std::strtoull(argv[argc - 2], nullptr, 10));
  const std::string target = argv[argc - 1];

  const int in = open(list, O_RDONLY);
  if (in < 0) {
    std::perror(list);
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
  // Each block read is written as it came; once the list is read, its last block again
  // until the page's size is reached.
  std::vector<char> block(kBlock);
  std::size_t held = 0;
  std::size_t left = page_bytes;
  for (bool reading = true; left > 0;) {
    if (reading) {
      const ssize_t got = read(in, block.data(), kBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        std::perror(list);
        return 1;
      }
      if (got == 0) {
        reading = false;
        if (held == 0) {  // an empty list: any bytes will do
          std::fill(block.begin(), block.end(), 'x');
          held = kBlock;
        }
        continue;
      }
      held = static_cast<std::size_t>(got);
    }
    const std::size_t size = std::min(held, left);
    if (!WriteAll(out, block.data(), size)) {
      std::perror(written.c_str());
      return 1;
    }
    left -= size;
  }
  close(in);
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
