// Keys that the toolkit's open menus cannot take. FLTK 1.3.8's menu window steps back through a menu
// on BackSpace and Shift+Tab, and with the pointer off every menu it steps through the menu numbered
// -1, reading before its table: the editor dies with every unsaved tab. While a menu window holds the
// grab those two keys never reach it; arrows, Return, Escape and letters do as before.
#pragma once

// Installs the filter in front of the toolkit's event dispatch, once; a dispatch installed before it
// still sees every other event.
void install_menu_key_filter();
