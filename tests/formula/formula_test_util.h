// Scratch folders, file helpers and an SBML check shared by the formula builder tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/platform.h"

class ScratchDir {
 public:
  ScratchDir() : path_(platform::private_temp_folder("/tmp/viridane_formula_test")) {}
  ~ScratchDir() {
    if (DIR *d = opendir(path_.c_str())) {
      while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
      }
      closedir(d);
    }
    rmdir(path_.c_str());
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;

  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string &path, const std::string &content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string dataFile(const std::string &name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// Problems libSBML finds when it reads and checks the text, one per line; the two editor attributes
// on species references ("mainsubstract", "mainproduct") are not counted. Kept in a file of its own:
// libSBML's class names meet the program's own.
std::string sbmlProblems(const std::string &text);
