// The toolkit's own file chooser, the platform's chooser where the desktop's is not used, driven so
// that the name typed into it is the name answered.
//
// Its name field (FLTK 1.3.8) takes a name that does not begin with "/" as relative to the process's
// working folder, whatever folder the chooser shows, and puts the cursor back at the start of the field
// at every key: a name typed after the field was cleared comes out reversed, the working folder before
// each character. It also takes a name it is offered in the same way. So the chooser is given its folder
// and the name it offers as one absolute path, and each change of the field is anchored in the folder
// the chooser shows before the chooser sees it, the cursor where the typing left it.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <string>

class Fl_File_Chooser;
class Fl_Input;

// The first widget of type T in w's tree.
template <class T>
T *first_widget_of(Fl_Widget *w) {
  if (T *t = dynamic_cast<T *>(w)) return t;
  if (Fl_Group *g = w ? w->as_group() : nullptr)
    for (int i = 0; i < g->children(); ++i)
      if (T *t = first_widget_of<T>(g->child(i))) return t;
  return nullptr;
}

class ToolkitFileChooser {
 public:
  ToolkitFileChooser() = default;
  ToolkitFileChooser(const ToolkitFileChooser &) = delete;
  ToolkitFileChooser &operator=(const ToolkitFileChooser &) = delete;

  // Shows the chooser titled title, with the platform chooser's filter ("Name\tpattern" lines), to open
  // an existing file or to save, in folder (absolute) with name offered (none when empty), and waits
  // for the answer: the absolute name chosen, or "" when cancelled.
  std::string ask(const char *title, const char *filter, bool save, const std::string &folder,
                  const std::string &name);

 private:
  void make();
  static void field_changed(Fl_Widget *field, void *self);
  // A name not beginning with "/" put after the folder the chooser shows, the cursor kept on its text.
  void anchor_name();

  Fl_File_Chooser *chooser_ = nullptr;       // made on first use, left to the end of the process
  Fl_Input *field_ = nullptr;                // its name field
  Fl_Callback *chooser_callback_ = nullptr;  // what the chooser does with a change of the field
  void *chooser_data_ = nullptr;
};
