// A file system that hands every call on to another one, the calls on the files it
// opens included. A decorator derives from it and overrides only the calls it changes
// (counting, failing or disturbing them).
#pragma once

#include <memory>
#include <utility>

#include "platform/file_system.h"

namespace tabulon {

// Calls on paths and folders go straight to the inner file system. The three calls that open or
// create a file put the result in a Wrapped, whose methods come back to the virtual File methods
// here with the inner file as argument; that is how a derived class gets to see calls on open
// files. Each Wrapped keeps a reference to this object, so the object must outlive the files it
// opened.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  int Stat(std::string_view path, FileStat& stat) override { return inner_.Stat(path, stat); }
  int LinkStat(std::string_view path, FileStat& stat) override {
    return inner_.LinkStat(path, stat);
  }
  int ListFolder(std::string_view path, std::vector<std::string>& names) override {
    return inner_.ListFolder(path, names);
  }
  // The folder is not wrapped: it stays the inner file system's own object, which the inner At
  // calls can take back as it is.
  int OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) override {
    return inner_.OpenFolder(path, folder);
  }
  int OpenForReading(std::string_view path, std::unique_ptr<File>& file) override {
    // The inner call has finished before Wrap's body starts, and `file` goes in by reference, so
    // Wrap finds the newly opened file in it whatever the order of the arguments.
    return Wrap(inner_.OpenForReading(path, file), file, false);
  }
  int StatAt(Folder& folder, std::string_view name, FileStat& stat) override {
    return inner_.StatAt(folder, name, stat);
  }
  int OpenForReadingAt(Folder& folder, std::string_view name,
                       std::unique_ptr<File>& file) override {
    return Wrap(inner_.OpenForReadingAt(folder, name, file), file, false);
  }
  int WriteAccessAt(Folder& folder, std::string_view name) override {
    return inner_.WriteAccessAt(folder, name);
  }
  int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                        std::unique_ptr<File>& file) override {
    // The true is kept in the wrapper and handed to FileClosed, which can so tell files made here
    // from files only read.
    return Wrap(inner_.CreateExclusiveAt(folder, name, mode, file), file, true);
  }
  int RenameAt(Folder& folder, std::string_view from, std::string_view to) override {
    return inner_.RenameAt(folder, from, to);
  }
  int UnlinkAt(Folder& folder, std::string_view name) override {
    return inner_.UnlinkAt(folder, name);
  }
  int SyncFolder(Folder& folder) override { return inner_.SyncFolder(folder); }
  unsigned Umask() override { return inner_.Umask(); }
  std::uint32_t UserId() override { return inner_.UserId(); }
  int CurrentFolder(std::string& path) override { return inner_.CurrentFolder(path); }
  int ListFolderAt(Folder& folder, std::vector<std::string>& names) override {
    return inner_.ListFolderAt(folder, names);
  }
  int GetDefaultAclAt(Folder& folder, std::string& acl) override {
    return inner_.GetDefaultAclAt(folder, acl);
  }
  std::uint32_t GroupId() override { return inner_.GroupId(); }
  int Groups(std::vector<std::uint32_t>& groups) override { return inner_.Groups(groups); }
  int UserName(std::uint32_t uid, std::string& name) override { return inner_.UserName(uid, name); }
  int GroupName(std::uint32_t gid, std::string& name) override {
    return inner_.GroupName(gid, name);
  }

  // The calls on a file this one opened; `created`: the file is one it made.
  virtual int FileRead(File& file, char* buffer, std::size_t size, std::size_t& got) {
    // `file` is the inner file and not its wrapper, so this call does not come back to FileRead.
    // An override that calls the base method reaches the real file in the same way.
    return file.Read(buffer, size, got);
  }
  virtual int FileWrite(File& file, std::string_view bytes, std::size_t& written) {
    return file.Write(bytes, written);
  }
  virtual int FileSync(File& file) { return file.Sync(); }
  virtual int FileStartWriteback(File& file, std::int64_t offset, std::int64_t size) {
    return file.StartWriteback(offset, size);
  }
  virtual int FileStat(File& file, tabulon::FileStat& stat) { return file.Stat(stat); }
  virtual int FileChangeMode(File& file, unsigned mode) { return file.ChangeMode(mode); }
  virtual int FileChangeOwner(File& file, std::int64_t uid, std::int64_t gid) {
    return file.ChangeOwner(uid, gid);
  }
  virtual int FileGetAccessAcl(File& file, std::string& acl) { return file.GetAccessAcl(acl); }
  virtual int FileTryLock(File& file) { return file.TryLock(); }
  // Called from the wrapper's destructor, after the inner file has been destroyed. An override
  // must not throw, since an exception leaving a destructor ends the process.
  virtual void FileClosed(bool /*created*/) {}

 protected:
  // Lets a derived class make calls of its own on the inner file system without passing through
  // its overrides.
  FileSystem& inner() { return inner_; }

 private:
  // Owns the inner file. Truncate, Seek, SetAccessAcl and ClearNonBlocking go directly to it, so a
  // derived file system neither sees nor changes those calls; the others go by way of the owner.
  class Wrapped : public File {
   public:
    Wrapped(ForwardingFileSystem& owner, std::unique_ptr<File> inner, bool created)
        : owner_(owner), inner_(std::move(inner)), created_(created) {}
    ~Wrapped() override {
      // Destroyed by hand, because members go only after the destructor's body: without this line
      // FileClosed would run while the inner file was still open.
      inner_.reset();
      owner_.FileClosed(created_);
    }
    int Read(char* buffer, std::size_t size, std::size_t& got) override {
      return owner_.FileRead(*inner_, buffer, size, got);
    }
    int Write(std::string_view bytes, std::size_t& written) override {
      return owner_.FileWrite(*inner_, bytes, written);
    }
    int Truncate(std::int64_t size) override { return inner_->Truncate(size); }
    int Seek(std::int64_t offset, int whence, std::int64_t& position) override {
      return inner_->Seek(offset, whence, position);
    }
    int Sync() override { return owner_.FileSync(*inner_); }
    int StartWriteback(std::int64_t offset, std::int64_t size) override {
      return owner_.FileStartWriteback(*inner_, offset, size);
    }
    int Stat(tabulon::FileStat& stat) override { return owner_.FileStat(*inner_, stat); }
    int ChangeMode(unsigned mode) override { return owner_.FileChangeMode(*inner_, mode); }
    int ChangeOwner(std::int64_t uid, std::int64_t gid) override {
      return owner_.FileChangeOwner(*inner_, uid, gid);
    }
    int GetAccessAcl(std::string& acl) override { return owner_.FileGetAccessAcl(*inner_, acl); }
    int SetAccessAcl(std::string_view acl) override { return inner_->SetAccessAcl(acl); }
    int ClearNonBlocking() override { return inner_->ClearNonBlocking(); }
    int TryLock() override { return owner_.FileTryLock(*inner_); }

   private:
    ForwardingFileSystem& owner_;
    std::unique_ptr<File> inner_;
    bool created_;
  };

  int Wrap(int error, std::unique_ptr<File>& file, bool created) {
    // On an error `file` stays as the inner call left it. On success the inner file moves into the
    // wrapper before the assignment, so `file` is empty by then and the assignment destroys
    // nothing.
    if (error == 0) file = std::make_unique<Wrapped>(*this, std::move(file), created);
    return error;
  }

  // Not owned; it must outlive this object and the files opened through it.
  FileSystem& inner_;
};

}  // namespace tabulon
