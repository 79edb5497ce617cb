// File-name rules: the wildcard match of the nodelist search ("*" and "?" in the last
// path component, name and extension apart, "X.*" matching plain "X"), name folding.
#pragma once

#include <string_view>

namespace tabulon {

// True when the bare file name `name` matches the bare pattern `pattern`.
// An empty pattern matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when the two names are equal with the ASCII letters a-z and A-Z folded; every
// other byte must be the same, so the bytes of a UTF-8 letter are never folded.
bool SameNameFolded(std::string_view a, std::string_view b);
// True when `name` begins with `prefix`, ASCII letters folded.
bool BeginsWithFolded(std::string_view name, std::string_view prefix);

// True when `text` holds "*" or "?".
bool HasWildcard(std::string_view text);

// Splits a path at its last "/": the directory part keeps its slash ("" when none).
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

}  // namespace tabulon
