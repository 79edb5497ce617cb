// Archive members read through libarchive: ZIP, 7-Zip and RAR, the member decompressed
// block by block as the line reader asks, so memory stays flat whatever its size.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/archive_member.h"
#include "archives/seven_zip_header.h"
#include "archives/zip_directory.h"
#include "common/failure.h"
#include "files/file_names.h"
#include "files/nodelist_input.h"

namespace tabulon {
namespace {

// libarchive indexes a ZIP archive's every member from its central directory before the
// first one is read, some 160 bytes each (a million members took 156 MB): members past
// this many would take more than 16 MB.
constexpr std::uint64_t kZipMembers = 16 * 1024 * 1024 / 160;
// libarchive reads a RAR archive's members one by one, but keeps 24 bytes for each
// member of a RAR 4 archive that has the name of the one before, taken for the next part
// of the same file (a million such members took 24 MB): it may pass over this many.
constexpr std::uint64_t kRarMembersBefore = 16 * 1024 * 1024 / 24;
constexpr std::string_view kRarSignature("Rar!\x1A\x07", 6);
constexpr std::string_view kZipSignature("PK\x03\x04", 4);
// libarchive reads a 7-Zip archive's whole header before the first member is read, and
// keeps the header's names and an entry for each member, folder and stream it lists,
// however few bytes state their number. So the header is read here first, unpacked
// where it is packed, and what it lists costed at a little over what libarchive 3.6 was
// seen to keep for each: in crafted headers, 3,000,000 more empty members took 255 MB
// more peak resident memory (89 bytes each), 40,000 more members each with a folder, a
// packed stream and an unpacked one 13 MB more (338 bytes for the four).
constexpr std::uint64_t kSevenZipHeaderBytes = 512 * 1024;
constexpr std::uint64_t kSevenZipMemberBytes = 100;
constexpr std::uint64_t kSevenZipFolderBytes = 256;
constexpr std::uint64_t kSevenZipPackStreamBytes = 24;
constexpr std::uint64_t kSevenZipUnpackStreamBytes = 16;
constexpr std::uint64_t kIndexBytes = 16 * 1024 * 1024;
constexpr std::string_view kSevenZipSignature("7z\xBC\xAF\x27\x1C", 6);

// The library is loaded when the first archive is met, not at the program's start:
// linked, it and what it pulls in (compressors, XML, ICU) took about 2 MB of resident
// memory in every run, archive or not, two thirds more than a whole conversion
// otherwise holds (bench/run.sh, peak resident 5,324 KiB linked, 3,2xx KiB loaded late).
struct Library {
  decltype(&archive_read_new) read_new;
  decltype(&archive_read_free) read_free;
  decltype(&archive_read_support_format_zip) support_zip;
  decltype(&archive_read_support_format_7zip) support_7zip;
  decltype(&archive_read_support_format_rar) support_rar;
  decltype(&archive_read_support_format_rar5) support_rar5;
  decltype(&archive_read_set_seek_callback) set_seek_callback;
  decltype(&archive_read_open) open;
  decltype(&archive_read_next_header) next_header;
  decltype(&archive_entry_pathname) entry_pathname;
  decltype(&archive_entry_filetype) entry_filetype;
  decltype(&archive_entry_mtime) entry_mtime;
  decltype(&archive_entry_mtime_is_set) entry_mtime_is_set;
  decltype(&archive_read_data) read_data;
  decltype(&archive_error_string) error_string;
};

template <class Function>
bool Find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// The library's functions, or why it could not be loaded; loaded once.
struct Loaded {
  std::optional<Library> library;
  std::string failure;  // the loader's reason
};

const Loaded& LoadLibrary() {
  static const Loaded loaded = []() -> Loaded {
    void* const handle = dlopen(TABULON_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* const reason = dlerror();
      return Loaded{std::nullopt, reason != nullptr ? reason : "it could not be loaded"};
    }
    Library library{};
    const bool found = Find(handle, "archive_read_new", library.read_new) &&
                       Find(handle, "archive_read_free", library.read_free) &&
                       Find(handle, "archive_read_support_format_zip", library.support_zip) &&
                       Find(handle, "archive_read_support_format_7zip", library.support_7zip) &&
                       Find(handle, "archive_read_support_format_rar", library.support_rar) &&
                       Find(handle, "archive_read_support_format_rar5", library.support_rar5) &&
                       Find(handle, "archive_read_set_seek_callback", library.set_seek_callback) &&
                       Find(handle, "archive_read_open", library.open) &&
                       Find(handle, "archive_read_next_header", library.next_header) &&
                       Find(handle, "archive_entry_pathname", library.entry_pathname) &&
                       Find(handle, "archive_entry_filetype", library.entry_filetype) &&
                       Find(handle, "archive_entry_mtime", library.entry_mtime) &&
                       Find(handle, "archive_entry_mtime_is_set", library.entry_mtime_is_set) &&
                       Find(handle, "archive_read_data", library.read_data) &&
                       Find(handle, "archive_error_string", library.error_string);
    if (!found) return Loaded{std::nullopt, "it lacks a function this program calls"};
    return Loaded{library, ""};
  }();
  return loaded;
}

struct ArchiveCloser {
  const Library* library;
  void operator()(archive* handle) const { library->read_free(handle); }
};

// The archive formats told by their signatures. Only the one the signature names is
// read: libarchive would otherwise take, say, a RAR archive that ends like a ZIP one for
// a ZIP archive, unchecked by the bound on its members.
enum class Format { kZip, kSevenZip, kRar };

class ArchiveMemberSource : public MemberSource {
 public:
  // `reading` goes before the library's reason for a failure: what was being read.
  ArchiveMemberSource(const Library& library, Format format, ByteSource& file,
                      std::string_view path, std::string_view pattern,
                      std::string_view reading = "")
      : library_(library),
        file_(file),
        path_(path),
        reading_(reading),
        handle_(library.read_new(), ArchiveCloser{&library}) {
    if (!handle_) throw std::bad_alloc();
    archive* const a = handle_.get();
    if (format == Format::kZip) library_.support_zip(a);
    if (format == Format::kSevenZip) library_.support_7zip(a);
    if (format == Format::kRar) {
      library_.support_rar(a);
      library_.support_rar5(a);
    }
    library_.set_seek_callback(a, &ArchiveMemberSource::SeekFile);
    Check(library_.open(a, this, nullptr, &ArchiveMemberSource::ReadFile, nullptr));
    for (std::uint64_t passed = 0;; ++passed) {
      archive_entry* entry = nullptr;
      const int status = library_.next_header(a, &entry);
      if (status == ARCHIVE_EOF)
        Raise(Error::kFileNotFound, path_, "no member matching " + std::string(pattern));
      Check(status);
      const char* const name = library_.entry_pathname(entry);
      // A member stored from a pipe is typed as one; only folders and links are no file.
      const auto type = library_.entry_filetype(entry);
      if (type != AE_IFDIR && type != AE_IFLNK && name != nullptr &&
          MatchesWildcard(pattern, SplitPath(name).name)) {
        name_ = name;
        if (library_.entry_mtime_is_set(entry) != 0) modified_ = library_.entry_mtime(entry);
        return;
      }
      if (format == Format::kRar && passed == kRarMembersBefore)
        Raise(Error::kDamagedNodelist, path_,
              "it holds more than " + std::to_string(kRarMembersBefore) +
                  " members before one matching " + std::string(pattern) +
                  "; reading past more would take more than 16 MB");
    }
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    const la_ssize_t got = library_.read_data(handle_.get(), buffer, size);
    if (got < 0) Fail();
    return static_cast<std::size_t>(got);
  }
  SourceStamp Stamp() override { return file_.Stamp(); }
  const std::string& name() const override { return name_; }
  std::optional<std::int64_t> modified() const override { return modified_; }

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
    const char* const reason = library_.error_string(handle_.get());
    Raise(Error::kDamagedNodelist, path_,
          reading_ + (reason != nullptr ? reason : "the archive is damaged"));
  }

  const Library& library_;
  ByteSource& file_;
  std::string path_;
  std::string reading_;
  std::unique_ptr<archive, ArchiveCloser> handle_;
  std::vector<char> block_ = std::vector<char>(kReadBlockSize);
  std::exception_ptr file_failure_;
  std::string name_;
  std::optional<std::int64_t> modified_;
};

// A packed 7-Zip header read as the one member of an archive: the archive's own bytes,
// its signature header and next header replaced by ones that list the header's folder.
class HeaderArchive : public ByteSource {
 public:
  HeaderArchive(ByteSource& archive, std::uint64_t offset, std::string header)
      : archive_(archive),
        start_(SevenZipSignatureHeader(offset, header)),
        header_at_(start_.size() + offset),
        header_(std::move(header)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    if (position_ < start_.size()) {
      got = start_.copy(buffer, size, position_);
    } else if (position_ < header_at_) {
      if (archive_.Seek(static_cast<std::int64_t>(position_), SEEK_SET) !=
          static_cast<std::int64_t>(position_))
        return 0;
      got = archive_.Read(
          buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, header_at_ - position_)));
    } else if (position_ - header_at_ < header_.size()) {
      got = header_.copy(buffer, size, position_ - header_at_);
    }
    position_ += got;
    return got;
  }
  SourceStamp Stamp() override { return archive_.Stamp(); }
  std::optional<std::int64_t> Seek(std::int64_t offset, int whence) override {
    const std::uint64_t base = whence == SEEK_SET   ? 0
                               : whence == SEEK_CUR ? position_
                                                    : header_at_ + header_.size();
    if (offset < 0 && static_cast<std::uint64_t>(-offset) > base) return std::nullopt;
    position_ = base + offset;
    return static_cast<std::int64_t>(position_);
  }

 private:
  ByteSource& archive_;
  const std::string start_;
  const std::uint64_t header_at_;
  const std::string header_;
  std::uint64_t position_ = 0;
};

// A 7-Zip header that libarchive might read but that is not counted here is refused too:
// what it lists is unknown.
constexpr const char* kUncounted = "its header lists its members in a form not read here";

// The header of the 7-Zip archive `archive` reads, plain, or none for an archive whose
// signature header or next header is damaged (libarchive says how).
std::optional<std::string> SevenZipHeader(const Library& library, ByteSource& archive,
                                          std::string_view path) {
  std::optional<SevenZipNextHeader> next = ReadSevenZipNextHeader(archive, kSevenZipHeaderBytes);
  if (!next) return std::nullopt;
  if (!next->unpacked) Raise(Error::kDamagedNodelist, path, kUncounted);
  if (*next->unpacked > kSevenZipHeaderBytes)
    Raise(Error::kDamagedNodelist, path,
          "its header lists the members in " + std::to_string(*next->unpacked) +
              " bytes unpacked; indexing more than " + std::to_string(kSevenZipHeaderBytes) +
              " could take more than 16 MB");
  if (!next->packed) return std::move(next->bytes);
  std::optional<std::string> listing = SevenZipHeaderAsMember(next->bytes);
  if (!listing) Raise(Error::kDamagedNodelist, path, kUncounted);
  HeaderArchive header_archive(archive, next->offset, std::move(*listing));
  ArchiveMemberSource member(library, Format::kSevenZip, header_archive, path, "header",
                             "its header could not be unpacked: ");
  std::string header;
  std::vector<char> block(kReadBlockSize);
  while (header.size() <= *next->unpacked) {
    const std::size_t got = member.Read(block.data(), block.size());
    if (got == 0) break;
    header.append(block.data(), got);
  }
  return header;
}

// Refuses a 7-Zip archive whose header lists more than libarchive can index in 16 MB.
void CheckSevenZipIndex(const Library& library, ByteSource& archive, std::string_view path) {
  const std::optional<std::string> header = SevenZipHeader(library, archive, path);
  if (!header || header->empty()) return;  // damaged, or an archive of no members
  const std::optional<SevenZipCounts> counts = SevenZipHeaderCounts(*header);
  if (!counts) Raise(Error::kDamagedNodelist, path, kUncounted);
  const auto cost = [](std::uint64_t count, std::uint64_t each) {
    return count > kIndexBytes / each ? kIndexBytes + 1 : count * each;
  };
  const std::uint64_t bytes =
      cost(counts->members, kSevenZipMemberBytes) + cost(counts->folders, kSevenZipFolderBytes) +
      cost(counts->pack_streams, kSevenZipPackStreamBytes) +
      cost(counts->unpack_streams, kSevenZipUnpackStreamBytes) + header->size();
  if (bytes > kIndexBytes)
    Raise(Error::kDamagedNodelist, path,
          "its header lists " + std::to_string(counts->members) + " members, " +
              std::to_string(counts->folders) + " folders and " +
              std::to_string(counts->pack_streams) +
              " packed streams; indexing them would take more than 16 MB");
}

// The loader leaves errno as it was and gives its reason as text: a library it could not
// map into the address space (the loader's words for a failed mmap), or the errno text of
// a lack of memory, is the run's own lack of memory.
bool LackedMemory(const std::string& reason) {
  return reason.find(std::strerror(ENOMEM)) != std::string::npos ||
         reason.find("failed to map segment") != std::string::npos;
}

}  // namespace

std::unique_ptr<MemberSource> OpenArchiveMember(ByteSource& archive, std::string_view archive_path,
                                                std::string_view member_pattern) {
  const Loaded& loaded = LoadLibrary();
  if (!loaded.library) {
    if (LackedMemory(loaded.failure)) Raise(Error::kOutOfMemory, archive_path, loaded.failure);
    Raise(Error::kFeatureUnavailable, archive_path,
          TABULON_LIBARCHIVE_SONAME " could not be loaded (" + loaded.failure +
              "), so no archive can be read; unpack it first");
  }
  const std::string head = ReadHead(archive, kSevenZipSignature.size());
  Format format = Format::kRar;
  if (head.starts_with(kZipSignature)) {
    format = Format::kZip;
    const std::optional<std::uint64_t> members = ZipMemberCount(archive);
    if (members && *members > kZipMembers)
      Raise(Error::kDamagedNodelist, archive_path,
            "it holds " + std::to_string(*members) + " members; indexing more than " +
                std::to_string(kZipMembers) + " would take more than 16 MB");
  } else if (head == kSevenZipSignature) {
    format = Format::kSevenZip;
    CheckSevenZipIndex(*loaded.library, archive, archive_path);
  } else if (head != kRarSignature) {
    Raise(Error::kDamagedNodelist, archive_path, "it is no archive this program reads");
  }
  if (!archive.Seek(0, SEEK_SET)) Raise(Error::kDeviceIoError, archive_path);
  return std::make_unique<ArchiveMemberSource>(*loaded.library, format, archive, archive_path,
                                               member_pattern);
}

}  // namespace tabulon
