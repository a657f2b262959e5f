// Temporary stand-in for an operation another part of the editor is building now; it goes when the
// real one is merged.
#include <FL/Fl_Native_File_Chooser.H>

#include <cstdio>

// The standard file chooser of the File commands: title, filter, type (0 open, 4 save) and preset name;
// the chosen file name, or null when cancelled or failed.
const char *native_file_chooser(const char *title, const char *filter, int type, const char *preset) {
  static Fl_Native_File_Chooser *chooser = nullptr;
  if (!chooser) chooser = new Fl_Native_File_Chooser();
  chooser->title(title);
  chooser->type(type);
  chooser->filter(filter);
  chooser->preset_file(preset);
  switch (chooser->show()) {
    case -1:
      std::fprintf(stderr, "ERROR: %s\n", chooser->errmsg());
      return nullptr;
    case 1:
      return nullptr;
    default:
      return chooser->filename();
  }
}
