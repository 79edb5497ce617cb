// The wildcard rule of the nodelist search: "*" and "?" in the last path component,
// name and extension matched apart under UCase folding, "X.*" matching plain "X".
#pragma once

#include <string_view>

namespace tabulon {

// True when the bare file name `name` matches the bare pattern `pattern`.
// An empty pattern matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when `text` holds "*" or "?".
bool HasWildcard(std::string_view text);

// Splits a path at its last "/": the directory part keeps its slash ("" when none).
struct PathParts {
  std::string_view directory;
  std::string_view name;
};
PathParts SplitPath(std::string_view path);

}  // namespace tabulon
