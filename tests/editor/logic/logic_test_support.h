// Helpers of the logic-design tests: fixture paths, scratch folders, a private working folder, the
// status line captured without a window, generated models and formulas, and a choice's entries.
#pragma once

#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/status_line.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"

namespace logic {

inline std::string data(const std::string &name) { return std::string(TEST_DATA_DIR) + "/" + name; }
inline std::string gates_data(const std::string &name) {
  return std::string(TESTS_DIR) + "/gates/data/" + name;
}

using test_support::read_file;
using test_support::write_file;

// Sets both times of a file to the given second since the epoch.
inline void set_time(const std::string &path, long seconds) {
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  utimes(path.c_str(), times);
}

inline void remove_tree(const std::string &path) {
  if (path.empty()) return;
  nftw(
      path.c_str(),
      [](const char *name, const struct stat *, int, struct FTW *) {
        chmod(name, 0700);
        return std::remove(name);
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// A private folder removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() : folder_(platform::private_temp_folder("/tmp/viridane-logic-")) {}
  ~ScratchFolder() {
    chmod(folder_.c_str(), 0700);
    remove_tree(folder_);
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;

  const std::string &root() const { return folder_; }
  std::string path(const std::string &name) const { return folder_ + "/" + name; }
  // Writes name (its folders made first) and answers its path.
  std::string write(const std::string &name, const std::string &text) const {
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      mkdir(path(name.substr(0, slash)).c_str(), 0700);
    write_file(path(name), text);
    return path(name);
  }
  std::string copy(const std::string &from, const std::string &name) const {
    return write(name, read_file(from));
  }

 private:
  std::string folder_;
};

// A fresh private working directory for the test's life.
class WorkingFolder {
 public:
  WorkingFolder() : previous_(platform::working_directory()) {
    if (chdir(folder_.root().c_str()) != 0) std::perror("chdir");
  }
  ~WorkingFolder() {
    if (chdir(previous_.c_str()) != 0) std::perror("chdir");
  }
  const std::string &path() const { return folder_.root(); }

 private:
  ScratchFolder folder_;
  std::string previous_;
};

// The status line without a window: status_text() follows every message while this lives.
class StatusCapture {
 public:
  StatusCapture() {
    set_status_sink([](const char *) {});
  }
  ~StatusCapture() { set_status_sink(nullptr); }
};

// An OR of n/2 two-name products, "(x0.x1)+(x2.x3)+...": its equivalent forms pass the bound at 20.
inline std::string alternating_formula(int n) {
  std::string text;
  for (int i = 0; i + 1 < n; i += 2)
    text += (i ? "+(x" : "(x") + std::to_string(i) + ".x" + std::to_string(i + 1) + ")";
  return text;
}

// SBML of n reactions S_k -> P_k, each with an enzyme of its own.
inline std::string independent_reactions(int n) {
  std::string species = "<listOfSpecies>\n", reactions = "<listOfReactions>\n";
  for (int k = 0; k < n; ++k) {
    const std::string i = std::to_string(k);
    for (const char *prefix : {"S", "P", "E"})
      species += "<species id=\"" + (prefix + i) + "\" name=\"" + (prefix + i) + "\">\n</species>\n";
    reactions += "<reaction id=\"r" + i +
                 "\" reversible=\"false\">\n<listOfReactants>\n<speciesReference species=\"S" + i +
                 "\"/>\n</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"P" + i +
                 "\"/>\n</listOfProducts>\n<listOfModifiers>\n<modifierSpeciesReference species=\"E" + i +
                 "\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml>\n<model id=\"m\">\n" + species +
         "</listOfSpecies>\n" + reactions + "</listOfReactions>\n</model>\n</sbml>\n";
}

// n reactions, each breaking S<k> down with its own enzyme E<k> into nothing.
inline std::string breakdown_reactions(int n) {
  std::string species = "<listOfSpecies>\n", reactions = "<listOfReactions>\n";
  for (int k = 0; k < n; ++k) {
    const std::string i = std::to_string(k);
    for (const char *prefix : {"S", "E"})
      species += "<species id=\"" + (prefix + i) + "\" name=\"" + (prefix + i) + "\">\n</species>\n";
    reactions += "<reaction id=\"r" + i +
                 "\" reversible=\"false\">\n<listOfReactants>\n<speciesReference species=\"S" + i +
                 "\"/>\n</listOfReactants>\n<listOfProducts>\n</listOfProducts>\n<listOfModifiers>\n"
                 "<modifierSpeciesReference species=\"E" + i + "\" sboTerm=\"SBO:0000460\"/>\n"
                 "</listOfModifiers>\n</reaction>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml>\n<model id=\"m\">\n" + species +
         "</listOfSpecies>\n" + reactions + "</listOfReactions>\n</model>\n</sbml>\n";
}

// The texts of a choice's menu entries, in order.
inline std::vector<std::string> entries_of(const Fl_Choice *choice) {
  std::vector<std::string> out;
  for (const Fl_Menu_Item *item = choice->menu(); item && item->text; ++item) out.push_back(item->text);
  return out;
}

}  // namespace logic
