// The user manual's two commands: "pop-help-box" shows the manual in the documentation window,
// "save-user-manual" writes it as an HTML file whose pictures lie in a private folder of ours.
//
// The page is made again only when the dark mode or the Emacs keys changed since it was last made;
// the window, the page and the pictures' folder last for the run. pop_help_box_cb and
// save_user_manual_cb themselves are declared with the other menu callbacks (menu_callbacks.h):
// pop_help_box_cb given a std::FILE * as its data writes the page to it instead of showing it.
#pragma once

#include <cstdio>
#include <string>

class Fl_Double_Window;
class HTML;

// Writes the page to out, its pictures named in the folder where they were written (written first
// when missing). False when a write to out failed.
bool write_user_manual(std::FILE *out);

// Writes the pictures that are not there yet into the run's private pictures folder, made on first use
// (and again should it have gone); answers the folder, or "" when it cannot be made. A picture that
// cannot be written gets a warning on the error output.
std::string write_manual_images();

// The folder as the saved page names it (a URL path).
std::string manual_picture_url(const std::string &folder);

// For the tests: the window and its viewer once made (else null), the page last made (with the folder
// mark of its pictures), and the pictures' folder ("" before the first save).
Fl_Double_Window *documentation_window();
HTML *documentation_view();
const std::string &user_manual_text();
const std::string &manual_picture_folder();
