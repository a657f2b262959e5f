// A scratch folder of files for the file questions, made the dialog directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/dialogs/paths.h"
#include "platform/platform.h"

class QueryFolder {
 public:
  QueryFolder() : root_(platform::private_temp_folder("/tmp/viridane_query_")) {}
  ~QueryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  QueryFolder(const QueryFolder &) = delete;
  QueryFolder &operator=(const QueryFolder &) = delete;

  const std::string &root() const { return root_; }
  std::string path(const std::string &name) const { return root_ + "/" + name; }
  void file(const std::string &name, bool executable = false) const {
    std::ofstream(path(name)) << "x\n";
    if (executable)
      std::filesystem::permissions(path(name), std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
  }
  void folder(const std::string &name) const { std::filesystem::create_directories(path(name)); }
  // Relative names of the questions are taken in this folder.
  void make_dialog_directory() const { remember_directory((root_ + "/x").c_str()); }

 private:
  std::string root_;
};
