// What one run holds of its files, as the files functions take it: the disk, the
// RunState, the nodelist and the output page, with the page's steps as a run takes them.
#pragma once

#include <cstddef>
#include <vector>

#include "common/run_state.h"
#include "files/configuration.h"
#include "files/nodelist_reader.h"
#include "files/output_page.h"
#include "files/output_writer.h"
#include "platform/file_system.h"
#include "support/fakes.h"
#include "support/plain_lists_only.h"

namespace tabulon::testing {

struct FilesRun {
  explicit FilesRun(FileSystem& files_in, std::size_t page_buffer = kPageBufferSize)
      : files(files_in), page(files_in, breaks, page_buffer) {}

  // The configuration ConfigPath names.
  void Configure() { LoadConfiguration(files, breaks, state); }
  // The checks on OutputPath, trimmed.
  void Check() { CheckOutput(page, EffectiveOutputName(state.OutputPath), state.ConfigPath); }
  // The new page made, and the header copied into it.
  void Header() {
    page.Open();
    CopyTemplate(files, breaks, kHeaderTemplate, page, state.OutLine);
  }
  // The footer copied, and the page put in place.
  void Footer() {
    CopyTemplate(files, breaks, kFooterTemplate, page, state.OutLine);
    warnings = page.Complete();
  }
  void Locate(const ArchiveReader& archives = PlainListsOnly()) {
    LocateNodelist(files, breaks, archives, page.Skips(), state, nodelist);
  }
  void Open(const ArchiveReader& archives = PlainListsOnly()) {
    OpenNodelist(files, breaks, archives, page, state, nodelist);
  }
  void ReadLine() { ReadListLine(state, nodelist); }

  FileSystem& files;
  FakeBreakSignals breaks;  // none comes unless a test records one
  RunState state;
  NodelistInHand nodelist;
  std::vector<PageWarning> warnings;  // what Footer found wrong after the page was in place
  OutputPage page;  // last, so that it goes first: a page not completed is removed
};

}  // namespace tabulon::testing
