// How the run's names find files: each path component taken exactly when such an entry
// exists, else the first entry in directory order equal to it with ASCII letters
// folded; and the wildcard match of the nodelist search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tabulon {

// True when the bare file name `name` matches the bare pattern `pattern` ("*" and
// "?", name and extension apart, "X.*" matching plain "X", ASCII letters folded).
// An empty pattern matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when the two names are equal with the ASCII letters a-z and A-Z folded; every
// other byte must be the same, so the bytes of a UTF-8 letter are never folded.
bool SameNameFolded(std::string_view a, std::string_view b);
// True when `name` begins with `prefix`, ASCII letters folded.
bool BeginsWithFolded(std::string_view name, std::string_view prefix);

// True when `text` holds "*" or "?".
bool HasWildcard(std::string_view text);
// True when `path` can name no file: a wildcard or a NUL byte in it.
bool BadName(std::string_view path);

// Splits a path at its last "/": the directory part keeps its slash ("" when none).
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

// The name of `path` on disk: each component taken exactly when such an entry
// exists, else the first entry in directory order equal to it with ASCII letters folded;
// components that match nothing are kept as written.
std::string ResolvePath(FileSystem& files, std::string_view path);

// True when `directory` ("" for the current one) is a folder (links followed).
bool DirectoryExists(FileSystem& files, std::string_view directory);

// The file `path` names, when it names an existing entry (links followed).
std::optional<FileId> IdentifyFile(FileSystem& files, std::string_view path);

}  // namespace tabulon
