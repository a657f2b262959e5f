// The directory list that opens under the dialog line while a file name is asked for: the entries of
// the folder being completed, in columns, coloured by kind, pointed at and picked with the mouse.
#pragma once

#include <FL/Fl_Box.H>

#include <cstddef>
#include <string>
#include <vector>

class Query;

struct FileEntry {
  enum Kind : char { directory, executable, matching_file, other_file };
  Kind kind;
  std::string name;
};

// Orders entries by name, byte by byte (uppercase before lowercase).
bool compare_file_names(const FileEntry &a, const FileEntry &b);

// The entries of folder whose names start with prefix, byte for byte, in the system's order: "." and
// hidden names (a dot, then not a dot, three bytes or more) left out, at most limit of them stored.
// Files are matching or not by the blank-separated patterns (all match when patterns is null). prefix
// becomes the first matching name, cut to what it shares with each later one (also those past the
// limit). Answers the count stored and the longest stored name, or -1 (error given) when the folder
// cannot be read; prefix is then unchanged.
int list_folder_entries(const std::string &folder, std::string &prefix, const char *patterns,
                        std::size_t limit, std::vector<FileEntry> &entries, std::size_t &longest,
                        std::string *error = nullptr);

class FileList : public Fl_Box {
 public:
  FileList(int x, int y, int w, int h);

  Query *query = nullptr;

  // Sorts the query's entries and sizes the list to the panel that shows them in columns, but never
  // higher than room().
  void layout(std::size_t longest);
  // In a vertical pack, the height the list may take: what the pack's other children leave when its
  // resizable child has one pixel; -1 (no bound) elsewhere.
  int room() const;
  void draw() override;
  int handle(int event) override;
  // Pointer positions are in the coordinates of the list's window.
  void hover_cell(int x, int y);
  void pick_file(int x, int y);
  // The entry whose text lies under the point, or -1.
  int entry_at(int x, int y) const;
  // The entry drawn as hovered, or -1.
  int hovered_entry() const;
  // The left edge of an entry's text and the top of its row, in window coordinates.
  void entry_origin(int index, int &x, int &y) const;

 private:
  // The hovered cell: column and row, -1 when none.
  int hover_column = -1;
  int hover_row = -1;

  int panel_left() const;
  void draw_entries(int panel_x);
};
