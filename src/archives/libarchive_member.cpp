// Archive members read through libarchive: ZIP, 7-Zip and RAR, the member decompressed
// block by block as the line reader asks, so memory stays flat whatever its size.
#include <archive.h>
#include <archive_entry.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "files/archive_member.h"
#include "files/file_names.h"

namespace tabulon {
namespace {

constexpr std::size_t kArchiveBlock = 64 * 1024;

struct ArchiveCloser {
  void operator()(archive* handle) const { archive_read_free(handle); }
};

class ArchiveMemberSource : public ByteSource {
 public:
  ArchiveMemberSource(ByteSource& file, std::string_view path, std::string_view pattern)
      : file_(file), path_(path), handle_(archive_read_new()) {
    if (!handle_) throw std::bad_alloc();
    archive* const a = handle_.get();
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_set_seek_callback(a, &ArchiveMemberSource::SeekFile);
    Check(archive_read_open(a, this, nullptr, &ArchiveMemberSource::ReadFile, nullptr));
    for (;;) {
      archive_entry* entry = nullptr;
      const int status = archive_read_next_header(a, &entry);
      if (status == ARCHIVE_EOF)
        Raise(Error::kFileNotFound, path_, "no member matching " + std::string(pattern));
      Check(status);
      const char* const name = archive_entry_pathname(entry);
      if (archive_entry_filetype(entry) == AE_IFREG && name != nullptr &&
          MatchesWildcard(pattern, SplitPath(name).name))
        return;
    }
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    const la_ssize_t got = archive_read_data(handle_.get(), buffer, size);
    if (got < 0) Fail();
    return static_cast<std::size_t>(got);
  }
  SourceStamp Stamp() override { return file_.Stamp(); }

 private:
  // libarchive is C: a failure of the file is kept here and raised once it returns.
  static la_ssize_t ReadFile(archive*, void* self_pointer, const void** block) {
    auto& self = *static_cast<ArchiveMemberSource*>(self_pointer);
    try {
      *block = self.block_.data();
      return static_cast<la_ssize_t>(self.file_.Read(self.block_.data(), self.block_.size()));
    } catch (...) {
      self.file_failure_ = std::current_exception();
      return -1;
    }
  }
  static la_int64_t SeekFile(archive*, void* self_pointer, la_int64_t offset, int whence) {
    auto& self = *static_cast<ArchiveMemberSource*>(self_pointer);
    try {
      return self.file_.Seek(offset, whence).value_or(ARCHIVE_FATAL);
    } catch (...) {
      self.file_failure_ = std::current_exception();
      return ARCHIVE_FATAL;
    }
  }

  // A warning passes; worse is the file's own failure, or the archive is damaged.
  void Check(int status) {
    if (status < ARCHIVE_WARN) Fail();
  }
  [[noreturn]] void Fail() {
    if (file_failure_) std::rethrow_exception(file_failure_);
    const char* const reason = archive_error_string(handle_.get());
    Raise(Error::kDamagedNodelist, path_, reason != nullptr ? reason : "the archive is damaged");
  }

  ByteSource& file_;
  std::string path_;
  std::unique_ptr<archive, ArchiveCloser> handle_;
  std::vector<char> block_ = std::vector<char>(kArchiveBlock);
  std::exception_ptr file_failure_;
};

}  // namespace

bool ReadsArchives() { return true; }

std::unique_ptr<ByteSource> OpenArchiveMember(ByteSource& archive, std::string_view archive_path,
                                              std::string_view member_pattern) {
  return std::make_unique<ArchiveMemberSource>(archive, archive_path, member_pattern);
}

}  // namespace tabulon
