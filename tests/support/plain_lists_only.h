// An archive reader that takes every file for a plain list: for the tests of finding,
// opening and reading the nodelist that put no archive in its place.
#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>

#include "files/archive_reader.h"

namespace tabulon::testing {

class PlainListsOnly : public ArchiveReader {
 public:
  ArchiveKind KindOf(std::string_view) const override { return ArchiveKind::kNone; }
  std::unique_ptr<MemberSource> OpenMember(ByteSource&, std::string_view,
                                           std::string_view) const override {
    throw std::logic_error("a plain list has no member to open");
  }
};

}  // namespace tabulon::testing
