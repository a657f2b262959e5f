// The user manual's two commands: "pop-help-box" shows the manual in the documentation window,
// "save-user-manual" writes it as an HTML file whose pictures lie in a private folder of ours.
// pop_help_box_cb and save_user_manual_cb themselves are declared with the other menu callbacks
// (menu_callbacks.h): pop_help_box_cb given a std::FILE * as its data writes the page to it instead of
// showing it.
#pragma once

#include <cstdio>
#include <string>

class Fl_Double_Window;
class HTML;

// The manual as the run shows and saves it: the documentation window and its viewer, the page last
// made for them, and the private folder its pictures were written to. The page is made again only when
// the dark mode or the Emacs keys changed since it was last made.
class UserManual {
 public:
  UserManual() = default;
  ~UserManual();
  UserManual(const UserManual &) = delete;
  UserManual &operator=(const UserManual &) = delete;

  // Shows the window, made on first use, with the current page.
  void show();
  // Writes the page to out, its pictures named in the folder where they were written (written first
  // when missing). False when a write to out failed.
  bool write(std::FILE *out);
  // Writes the pictures that are not there yet into the private pictures folder, made on first use
  // (and again should it have gone); answers the folder, or "" when it cannot be made. A picture that
  // cannot be written gets a warning on the error output.
  std::string write_images();

  // The window and its viewer once made (else null), the page last made (with the folder mark of its
  // pictures), and the pictures' folder ("" before the first save).
  Fl_Double_Window *window() const { return window_; }
  HTML *view() const { return view_; }
  const std::string &page() const { return page_; }
  const std::string &pictures_folder() const { return pictures_folder_; }

 private:
  // The page for the current dark mode and key set, made again only when either changed.
  void update_page();

  Fl_Double_Window *window_ = nullptr;
  HTML *view_ = nullptr;
  std::string page_;
  bool made_dark_ = false;
  bool made_emacs_ = false;
  std::string pictures_folder_;
};

// The manual of the run, made on first use and kept, as the user may open it many times.
UserManual &user_manual();

// The folder as the saved page names it (a URL path).
std::string manual_picture_url(const std::string &folder);
