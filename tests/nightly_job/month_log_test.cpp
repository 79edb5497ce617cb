// The README's month of a nightly job's log, night by night: the job's folder set up as
// the README's, the night's fault made, the run as the job's account, and what it wrote
// to its log (standard output, then standard error) and its status as the README shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_process.h"
#include "support/read_only_mount.h"
#include "support/temp_dir.h"
#include "support/throwaway_account.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// One night of the README's log: the program's lines and its status.
struct Night {
  std::string date;
  std::string lines;
  int status = 0;
};

// The nights of the code block after "A month of the cron job's log" in `readme`.
std::vector<Night> NightsOf(const std::string& readme) {
  std::vector<Night> nights;
  const std::size_t intro = readme.find("A month of the cron job's log");
  const std::size_t start = readme.find("```\n", intro);
  const std::size_t end = readme.find("```\n", start + 4);
  if (intro == std::string::npos || start == std::string::npos || end == std::string::npos)
    return nights;
  std::istringstream block(readme.substr(start + 4, end - start - 4));
  const std::string failed = "tabulon failed with status ";
  for (std::string line; std::getline(block, line);) {
    if (line.ends_with(" brightwater")) {
      nights.push_back({line.substr(0, line.find(' ')), "", 0});
    } else if (!nights.empty() && line.starts_with(failed)) {
      nights.back().status = std::stoi(line.substr(failed.size()));
    } else if (!nights.empty()) {
      nights.back().lines += line + "\n";
    }
  }
  return nights;
}

// The README's set-up under `root`: the job's folder with its templates, its
// configuration beside it, the inbound folder with this week's list, the web folder.
struct JobTree {
  fs::path root;
  fs::path job() const { return root / "etc/tabulon/brightwater"; }
  fs::path config() const { return root / "etc/tabulon/brightwater.cfg"; }
  fs::path inbound() const { return root / "srv/fido/inbound"; }
  fs::path htdocs() const { return root / "srv/www/htdocs"; }
  void WriteConfig(const std::string& base_suffix) const {
    testing::WriteFile(config(), "Brightwater\r\n" + (inbound() / "nodelist").string() +
                                     base_suffix + "\r\n" + (htdocs() / "nodes.html").string() +
                                     "\r\n");
  }
};

const char* const kList =
    ";A Brightwater nodelist\r\n"
    "Zone,9,Bw_Zone,Bw_Town,Ida_Bw,1-555-0900,9600,CM\r\n"
    "Host,910,Bw_Net,Bw_Town,Jo_Bw,1-555-0910,9600,CM\r\n"
    ",1,Bw_BBS,Bw_Town,Kay_Bw,1-555-0911,9600,CM\r\n";

using testing::ReadOnlyMount;

TEST(MonthLog, TheReadmesNightsAreWhatTheProgramWrites) {
  const std::vector<Night> nights = NightsOf(testing::ReadFile(TABULON_README));
  // What went wrong each night, in the README's order.
  const std::vector<std::function<void(const JobTree&)>> faults = {
      [](const JobTree& tree) { fs::remove(tree.inbound() / "nodelist.233"); },
      [](const JobTree& tree) {
        ASSERT_EQ(chown((tree.job() / "header.txt").c_str(), 0, 0), 0);
        fs::permissions(tree.job() / "header.txt", fs::perms(0600));
      },
      [](const JobTree& tree) {
        testing::WriteFile(tree.inbound() / "nodelist.233", std::string(kList) + ",2,Cut\r\n");
      },
      [](const JobTree& tree) { fs::permissions(tree.htdocs(), fs::perms(0555)); },
      [](const JobTree& tree) { tree.WriteConfig(" "); },
      [](const JobTree&) {},  // the web disk mounted read-only, below
  };
  ASSERT_EQ(nights.size(), faults.size()) << "the README's log has a night for each fault";
  const testing::ThrowawayAccount fido{"fido"};
  if (!fido.made()) GTEST_SKIP() << "the nights run as the job's account: " << fido.why();
  for (std::size_t night = 0; night < nights.size(); ++night) {
    SCOPED_TRACE(nights[night].date);
    testing::TempDir dir;
    const JobTree tree{fs::canonical(dir.path())};
    for (const fs::path& folder : {tree.job(), tree.inbound(), tree.htdocs()})
      fs::create_directories(folder);
    testing::WriteFiles(tree.job(),
                        {{"header.txt", "<html><body>\r\n"}, {"footer.txt", "</body></html>\r\n"}});
    testing::WriteFile(tree.inbound() / "nodelist.233", kList);
    tree.WriteConfig("");
    ASSERT_EQ(lchown(tree.root.c_str(), fido.uid(), fido.gid()), 0);
    for (const auto& entry : fs::recursive_directory_iterator(tree.root))
      ASSERT_EQ(lchown(entry.path().c_str(), fido.uid(), fido.gid()), 0);
    faults[night](tree);
    std::unique_ptr<ReadOnlyMount> read_only;
    if (night + 1 == faults.size()) {
      read_only = std::make_unique<ReadOnlyMount>(tree.htdocs());
      if (!read_only->mounted()) {
        std::cout << "[ SKIPPED  ] " << nights[night].date << ": no file system mounts here\n";
        continue;
      }
    }
    testing::BatchOptions options;
    options.directory = tree.job();
    options.arguments = {tree.config().string()};
    options.user = fido.uid();
    options.group = fido.gid();
    const testing::BatchResult run = RunBatch(options);
    std::string log = run.out + run.err;
    for (std::size_t at; (at = log.find(tree.root.string())) != std::string::npos;)
      log.erase(at, tree.root.string().size());
    EXPECT_EQ(run.status, nights[night].status);
    EXPECT_EQ(log, nights[night].lines);
  }
}

}  // namespace
}  // namespace tabulon
