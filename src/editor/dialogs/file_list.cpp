/*
 * Lists a folder's entries that start with a typed prefix and shows them in a column-major grid
 * under the dialog line. list_folder_entries fills a vector and cuts the prefix to the start all
 * matches share; Query::list_directory stores the vector in the query and calls layout. layout
 * sorts the entries and sets the query's cell width, row count and panel size, which draw,
 * entry_at, entry_origin and hovered_entry all read back. Entry i sits in column i / rows and row
 * i % rows. A click replaces the answer's last path step with the picked name, then either
 * completes into a folder or may accept the file.
 */
#include "editor/dialogs/file_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>

#include "editor/dialogs/paths.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"
#include "platform/directory.h"

namespace {
constexpr Fl_Font kFont = FL_HELVETICA_BOLD;
constexpr int kFontSize = 12;

Fl_Color kind_colour(FileEntry::Kind kind) {
  switch (kind) {
    case FileEntry::directory:
      return FL_BLUE;
    case FileEntry::executable:
      return 72;  // dark red
    case FileEntry::matching_file:
      return FL_BLACK;
    default:
      return fl_rgb_color(160, 160, 160);
  }
}

// The pointer in the coordinates of w's window: the line's event hook hands the list events that
// arrived in any of the program's windows.
void pointer_in(const Fl_Widget *w, int &x, int &y) {
  const Fl_Window *top = w->window();
  x = Fl::event_x_root() - (top ? top->x_root() : 0);
  y = Fl::event_y_root() - (top ? top->y_root() : 0);
}
}  // namespace

bool compare_file_names(const FileEntry &a, const FileEntry &b) { return a.name < b.name; }

int list_folder_entries(const std::string &folder, std::string &prefix, const char *patterns,
                        std::size_t limit, std::vector<FileEntry> &entries, std::size_t &longest,
                        std::string *error) {
  // Results build in locals and reach the outputs only after the folder was read, so a failed read
  // leaves entries, longest and prefix as they were.
  std::vector<FileEntry> found;
  std::size_t found_longest = 0;
  std::string common = prefix;
  std::size_t matched = 0;
  const std::string base = folder + "/";
  const bool ok = platform::for_each_entry(
      folder,
      [&](const char *name) {
        if (name[0] == '.' && name[1] == 0) return;
        const std::size_t length = std::strlen(name);
        // Two-byte names such as ".a" stay, and so does ".."; ".ab" is hidden.
        if (length >= 3 && name[0] == '.' && name[1] != '.') return;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return;
        if (found.size() < limit) {
          FileEntry::Kind kind;
          switch (platform::entry_kind(base + name)) {
            case platform::EntryKind::directory:
              kind = FileEntry::directory;
              break;
            case platform::EntryKind::executable:
              kind = FileEntry::executable;
              break;
            default:
              kind = FileEntry::matching_file;
              break;
          }
          // Folders are never tested against the patterns, so they keep their own colour.
          if (kind != FileEntry::directory && patterns && !match_pattern_list(patterns, name))
            kind = FileEntry::other_file;
          found.push_back({kind, name});
          found_longest = std::max(found_longest, length);
        }
        // The common start is taken over every match, stored or not: with prefix "ma" and names
        // "mail" and "main.c" it becomes "mai".
        if (matched++ == 0) {
          common.assign(name, length);
        } else {
          std::size_t same = 0;
          while (same < common.size() && same < length && common[same] == name[same]) ++same;
          common.resize(same);
        }
      },
      error);
  if (!ok) return -1;
  entries.swap(found);
  longest = found_longest;
  prefix.swap(common);
  return static_cast<int>(entries.size());
}

FileList::FileList(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}

void FileList::layout(std::size_t longest) {
  if (!query) return;
  std::vector<FileEntry> &entries = query->entries;
  std::sort(entries.begin(), entries.end(), compare_file_names);
  fl_font(kFont, kFontSize);
  // Each cell has room for two characters more than the longest name: with longest 10 and an "n" 7
  // pixels wide, a cell is 12 * 7 + 2 = 86 pixels.
  query->cell_width = static_cast<int>(static_cast<double>(longest + 2) * fl_width("n") + 2);
  const int count = static_cast<int>(entries.size());
  const int columns = std::max(1, w() / std::max(1, query->cell_width));
  // Rows fill before columns, so fewer columns than fit may be used: 4 entries with room for 3
  // columns give 2 rows and (4 - 1) / 2 + 1 = 2 used columns. No entries give 0 rows and a panel
  // only 10 wide.
  query->rows = (count + columns - 1) / columns;
  const int used = query->rows ? (count - 1) / query->rows + 1 : 0;
  query->panel_width = query->cell_width * used + 10;
  query->panel_height = fl_height() * query->rows + 10;
  hover_column = hover_row = -1;
  const int most = room();
  // Outside a vertical pack room() is -1, and the whole panel height is taken.
  size(w(), most < 0 ? query->panel_height : std::min(query->panel_height, most));
  redraw();
  if (window()) window()->redraw();  // the packs around the list lay out again
}

int FileList::room() const {
  const Fl_Pack *pack = dynamic_cast<const Fl_Pack *>(parent());
  if (!pack || pack->horizontal()) return -1;
  int taken = 0, shown = 0;
  for (int i = 0; i < pack->children(); ++i) {
    const Fl_Widget *o = pack->child(i);
    // The list counts as shown even while hidden, because this computes the height it is about to
    // take.
    if (o != this && !o->visible()) continue;
    ++shown;
    // The resizable child keeps a pixel: no window or pack is less than one high.
    if (o == pack->resizable())
      taken += 1;
    else if (o != this)
      taken += o->h();
  }
  // The pack's frame and the spacing between shown children also come off; the answer is never
  // below 0.
  return std::max(0, pack->h() - Fl::box_dh(pack->box()) - taken - pack->spacing() * (shown - 1));
}

int FileList::panel_left() const { return x() + (w() - (query ? query->panel_width : 0)) / 2; }

void FileList::entry_origin(int index, int &ex, int &ey) const {
  ex = ey = 0;
  if (!query) return;
  // The font is set because fl_height measures the current font; the offsets 4 and 5 match
  // draw_entries and entry_at.
  fl_font(kFont, kFontSize);
  const int rows = std::max(1, query->rows);
  ex = panel_left() + 4 + (index / rows) * query->cell_width;
  ey = y() + 5 + (index % rows) * fl_height();
}

int FileList::hovered_entry() const {
  if (!query || hover_row < 0 || hover_column < 0) return -1;
  // Column-major like the drawing; a cell in the last, partly filled column can have no entry.
  const int index = hover_column * query->rows + hover_row;
  return index < static_cast<int>(query->entries.size()) ? index : -1;
}

void FileList::draw() {
  fl_color(FL_WHITE);
  fl_rectf(x(), y(), w(), h());
  if (!query) return;
  // The panel is centred in the box, and the rest of the box stays white.
  const int x0 = panel_left();
  fl_color(fl_rgb_color(245, 240, 233));
  fl_rectf(x0, y() + 2, query->panel_width, h() - 4);
  // Rows beyond the room the list was given are cut off inside the frame, drawn over them.
  fl_push_clip(x(), y() + 2, w(), h() - 4);
  draw_entries(x0);
  fl_pop_clip();
  fl_color(FL_BLUE);
  fl_line_style(FL_SOLID, 2);
  fl_rect(x0, y() + 2, query->panel_width, h() - 4);
  fl_line_style(0);
}

void FileList::draw_entries(int x0) {
  if (query->rows <= 0) return;
  fl_font(kFont, kFontSize);
  const int line = fl_height();
  const int descent = fl_descent();
  const int hovered = hovered_entry();
  const int count = static_cast<int>(query->entries.size());
  for (int i = 0; i < count; ++i) {
    const FileEntry &e = query->entries[i];
    const int c = i / query->rows, r = i % query->rows;
    const int tx = x0 + 4 + c * query->cell_width;
    const int top = y() + 5 + r * line;
    if (i == hovered) {
      fl_color(FL_BLACK);
      // The highlight starts 2 pixels before the text and runs a little past it: a 12-byte name
      // gets 10 extra pixels.
      fl_rectf(tx - 2, top,
               static_cast<int>(e.name.size()) * 10 / 12 + static_cast<int>(fl_width(e.name.c_str())), line);
      fl_color(FL_YELLOW);
    } else {
      fl_color(kind_colour(e.kind));
    }
    fl_draw(e.name.c_str(), static_cast<int>(e.name.size()), tx, top + line - descent);
  }
}

int FileList::entry_at(int px, int py) const {
  if (!query || query->rows <= 0 || query->cell_width <= 0) return -1;
  fl_font(kFont, kFontSize);
  const int line = fl_height();
  const int left = panel_left() + 4;
  // Only points over a name's text count, not the blank rest of its cell.
  if (py < y() + 5 || py >= y() + h() || px < left) return -1;
  const int r = (py - y() - 5) / line;
  const int c = (px - left) / query->cell_width;
  if (r >= query->rows) return -1;
  const int index = c * query->rows + r;
  if (index >= static_cast<int>(query->entries.size())) return -1;
  const std::string &name = query->entries[index].name;
  const int tx = left + c * query->cell_width;
  if (px > tx + fl_width(name.c_str(), static_cast<int>(name.size()))) return -1;
  return index;
}

void FileList::hover_cell(int px, int py) {
  const int index = entry_at(px, py);
  // A non-negative index means entry_at found a query with rows, so query is set here.
  const int column = index < 0 ? -1 : index / query->rows;
  const int row = index < 0 ? -1 : index % query->rows;
  // Redraws only when the hovered cell changes, so motion within one name draws nothing.
  if (column == hover_column && row == hover_row) return;
  hover_column = column;
  hover_row = row;
  redraw();
}

void FileList::pick_file(int px, int py) {
  const int index = entry_at(px, py);
  if (index < 0) return;
  Query *q = query;
  const std::string name = q->entries[index].name;  // the entries change below
  const std::size_t slash = q->answer.rfind('/');
  // The picked name replaces the answer's last step: "src/ma" and "main.c" give "src/main.c"; with
  // no slash, the name is the whole answer.
  q->answer = slash == std::string::npos ? name : q->answer.substr(0, slash + 1) + name;
  if (platform::is_directory(expand_path(q->answer.c_str()))) {
    q->answer += '/';
    q->input->value(q->answer.c_str());
    // The cursor goes to the end with no selection, which complete() needs before it lists the
    // folder.
    q->input->position(q->input->size());
    q->complete();
  } else {
    q->input->value(q->answer.c_str());
    if (q->auto_accept) q->accept();
  }
}

int FileList::handle(int event) {
  int px, py;
  pointer_in(this, px, py);
  switch (event) {
    case FL_PUSH:
      pick_file(px, py);
      if (query) query->redraw();
      return 1;
    case FL_RELEASE:
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_KEYUP:
      return 1;
    case FL_ENTER:
      // Taking focus when the pointer enters sends keys typed over the list here; FL_KEYDOWN then
      // hands them to the field.
      Fl::focus(this);
      return 1;
    case FL_LEAVE:
      hover_column = hover_row = -1;
      redraw();
      return 1;
    case FL_KEYDOWN:
      if (!query) return 0;
      Fl::focus(query->input);
      return query->input->handle(FL_KEYDOWN);
    case FL_MOVE:
      hover_cell(px, py);
      return 1;
    default:
      return 0;
  }
}
