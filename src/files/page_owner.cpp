/*
 * Compares ids and the folder's mode bits, with root passing before any comparison, and looks up
 * names only when it must refuse. The refusal's advice then depends on whether the owner or just
 * the group stands in the way.
 */
#include "files/page_owner.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"

namespace tabulon {
namespace {

constexpr unsigned kSetGroupIdBit = 02000;

// An account or a group as its database names it, else its number.
std::string UserCalled(FileSystem& files, std::uint32_t uid) {
  std::string name;
  return files.UserName(uid, name) == 0 ? name : std::to_string(uid);
}

std::string GroupCalled(FileSystem& files, std::uint32_t gid) {
  std::string name;
  return files.GroupName(gid, name) == 0 ? name : std::to_string(gid);
}

// The run's own group is tested first because the list of supplementary groups need not contain
// it.
bool InGroup(FileSystem& files, std::uint32_t gid) {
  if (files.GroupId() == gid) return true;
  std::vector<std::uint32_t> groups;
  // Where the groups cannot be had the run is in none beyond its own.
  if (files.Groups(groups) != 0) return false;
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

void CheckOwnerCanBeKept(FileSystem& files, const FileStat& old, const FileStat& folder,
                         std::string_view path, std::string_view folder_path) {
  const std::uint32_t run_as = files.UserId();
  if (run_as == 0) return;
  // With run group 100 and folder group 50, folder mode 02775 gives 50 and 0775 gives 100.
  const std::uint32_t made_with =
      (folder.mode & kSetGroupIdBit) != 0 ? folder.gid : files.GroupId();
  // A group that already matches needs no change, so membership matters only when it differs.
  if (old.uid == run_as && (old.gid == made_with || InGroup(files, old.gid))) return;
  const std::string owner = UserCalled(files, old.uid);
  const std::string group = GroupCalled(files, old.gid);
  const std::string user = UserCalled(files, run_as);
  const std::string page_is = "the page is " + owner + ":" + group + ", the run's user " + user;
  if (old.uid != run_as)
    Raise(Error::kPathFileAccessError, path,
          page_is + ": run as " + (old.uid == 0 ? owner : owner + " or root") +
              ", or give the page to " + user + " in a folder setgid to " + group);
  // An empty folder path would leave the suggested commands without an operand.
  const std::string shown_folder =
      folder_path.empty() ? std::string(".") : std::string(folder_path);
  // The owner matches by this point, so only the group is refused.
  Raise(Error::kPathFileAccessError, path,
        page_is + " is not in group " + group + ": run as root, or make the folder setgid to " +
            group + " (chgrp " + group + " " + shown_folder + "; chmod g+s " + shown_folder + ")");
}

}  // namespace tabulon
