/*
 * A private folder under /tmp holding test files, deleted recursively through the shell when the
 * TempFolder goes; network() writes a native file of two species labelled label and label + "'".
 */
#include "network_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace gui {

TempFolder::TempFolder() {
  char pattern[] = "/tmp/viridane-files-XXXXXX";
  // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern)) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (!path_.empty() && std::system(("rm -rf '" + path_ + "'").c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::string TempFolder::write(const std::string &name, const std::string &text) const {
  const std::string file = path_ + "/" + name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string TempFolder::network(const std::string &name, const std::string &label) const {
  return write(name, "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 20 20 0 7 9{" + label + "}-]\n[S2 0 120 20 0 7 9{" +
                         label + "'}-]\n]\n");
}

}  // namespace gui
