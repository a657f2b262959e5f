// Keys that the toolkit's open menus cannot take. FLTK 1.3.8's menu window steps through its menus by
// the number of the menu that holds its current item; once the pointer has left every item that number
// is -1, and a key that steps from there (Up, BackSpace, Shift+Tab, and Tab then Up from the last title)
// reads before its table of open menus: the editor dies with every unsaved tab. While an open menu has
// no current item, no key but Escape and the letters (which choose by shortcut) reaches it; once the
// pointer is back on an item, or a letter has opened a menu, every key works as before.
#pragma once

// Installs the filter in front of the toolkit's event dispatch, once; a dispatch installed before it
// still sees every other event.
void install_menu_key_filter();
