// Small network files for the editor's tests, written on demand into a private folder.
#pragma once

#include <string>
#include <vector>

namespace gui {

// A folder of its own, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  const std::string &path() const { return path_; }
  // Writes text into name (relative to the folder) and answers the file's path.
  std::string write(const std::string &name, const std::string &text) const;
  // Writes a native network of two species labelled label and label + "'"; answers its path.
  std::string network(const std::string &name, const std::string &label) const;

 private:
  std::string path_;
};

}  // namespace gui
