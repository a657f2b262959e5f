// Every SBML file among the tests' fixtures (their data folders and the fuzz corpus), opened as Load
// opens it, with the network in its annotation read and without: each opens whole or is refused with
// its reason, none opens as an empty network. The counts are printed for the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/network.h"
#include "document_fixture.h"
#include "editor/document/network_document.h"

namespace sbml_fixtures_test {

std::vector<std::string> sbml_fixtures() {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(TESTS_DIR)) {
    const std::filesystem::path &path = entry.path();
    const std::string folder = path.parent_path().string();
    const bool fixture =
        folder.find("/data") != std::string::npos || folder.find("/fuzz/corpus/") != std::string::npos;
    if (entry.is_regular_file() && path.extension() == ".xml" && fixture) files.push_back(path.string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SbmlFixtures, EachOpensWholeOrIsRefusedNoneEmpty) {
  document_test::WorkFolder folder;
  const std::vector<std::string> files = sbml_fixtures();
  ASSERT_GE(files.size(), 20u);
  for (bool annotation : {true, false}) {
    int whole = 0, in_part = 0, refused = 0, empty = 0;
    for (const std::string &file : files) {
      SCOPED_TRACE(file);
      NetworkDocument d;
      if (!d.open(file, annotation)) {
        ++refused;
        EXPECT_NE(d.read_reason(), "");
        std::cout << "  refused " << file.substr(file.find("/tests/") + 7) << ": " << d.read_reason() << "\n";
        continue;
      }
      if (d.network()->node_count() == 0) {
        ++empty;
        ADD_FAILURE() << "opens as an empty network";
      }
      (d.read_in_part() ? in_part : whole) += 1;
    }
    std::cout << (annotation ? "With" : "Without") << " the annotation's network: " << files.size()
              << " files, " << whole << " open whole, " << in_part << " in part, " << refused << " refused, "
              << empty << " empty\n";
  }
}

}  // namespace sbml_fixtures_test
