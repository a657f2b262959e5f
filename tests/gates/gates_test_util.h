// Scratch folders, file helpers and reaction records shared by the gate extraction tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gates/reaction.h"
#include "platform/platform.h"

// Creates a private temporary folder under the given prefix and deletes the whole tree when
// destroyed. Copying is deleted, so only one object removes the folder.
class ScratchDir {
 public:
  ScratchDir() : path_(platform::private_temp_folder("/tmp/viridane_gates_test")) {}
  ~ScratchDir() { removeTree(path_); }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;

  const std::string &path() const { return path_; }
  // Only joins the two paths; nothing is created on disk.
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  // Removes files first and then the emptied folders, depth first. lstat is used so that a
  // symbolic link to a folder is unlinked and not followed. An empty path removes nothing.
  static void removeTree(const std::string &path) {
    if (path.empty()) return;
    if (DIR *d = opendir(path.c_str())) {
      while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string child = path + "/" + name;
        struct stat st;
        if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          removeTree(child);
        else
          unlink(child.c_str());
      }
      closedir(d);
    }
    rmdir(path.c_str());
  }
  std::string path_;
};

// Binary mode writes the bytes unchanged, so CR LF line ends reach the readers as written. A
// failed write is not reported.
inline void writeFile(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool fileExists(const std::string &path) { return platform::file_status(path).exists; }

// TEST_DATA_DIR is a macro that must be defined when the tests are built.
inline std::string dataFile(const std::string &name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// A reaction record as the readers fill it.
inline Reaction reaction(const std::string &name, std::vector<std::string> substrates,
                         std::vector<std::string> products, std::vector<std::string> enzymes,
                         std::vector<std::string> inhibitors, bool reversible) {
  // Builds a record holding only these fields; kineticType and coefficients keep their default
  // values.
  Reaction r;
  r.name = name;
  r.substrates = std::move(substrates);
  r.products = std::move(products);
  r.enzymes = std::move(enzymes);
  r.inhibitors = std::move(inhibitors);
  r.reversible = reversible;
  return r;
}
