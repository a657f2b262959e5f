/*
 * Holds the editor's fixed tables and two helpers that work on them. command_table gives each menu
 * command its callback, name, key text and HTML help. help_table gives each mouse or key gesture a
 * code built by help_code, a key text and HTML help, and ends with a row of zero code and null
 * texts. Help rows carry no name until fill_help_table_names copies one in, chosen through
 * kNameSources from action_names or key_command_names as they stand at the time of the call. Help
 * texts refer to their pictures through the @PICTURES@ mark, which with_picture_folder turns into
 * a real folder.
 */
#include "editor/commands/command_tables.h"

#include <cstring>

#include "editor/commands/menu_callbacks.h"

// The mark with_picture_folder looks for. PICTURE, and the help rows that write the image tag out
// by hand, spell the same characters literally, so changing it here needs the same change in both
// places, or the mark stays in the text unreplaced.
const char kManualPictureFolder[] = "@PICTURES@";

// Indexed by the key-command entries of kNameSources: index 0 is the empty name and indexes 1 to
// 10 are used, so moving an entry renames help rows. For example help row 22, the Escape key on a
// kinetics field, takes index 10, restore-field-placement, and row 33, Ctrl+E in a text field,
// takes index 2, end-of-line.
const char *const key_command_names[kKeyCommandNameCount] = {"",
                                                             "beginning-of-line",
                                                             "end-of-line",
                                                             "previous-char",
                                                             "next-char",
                                                             "delete-char",
                                                             "enter-subscript",
                                                             "enter-superscript",
                                                             "leave-sub/superscript",
                                                             "delete-field",
                                                             "restore-field-placement"};

// Builds the help's image paragraph by literal concatenation, so the name must be a string
// literal: PICTURE("fog.png") adds <p><center><img src=@PICTURES@/fog.png></center> to the text
// before it. Several pictures in a row simply follow one another, as in the align-nodes help.
#define PICTURE(name) "<p><center><img src=@PICTURES@/" name "></center>"

// One row per menu command: callback, command name, key text and HTML help. The key texts are
// display strings written in several styles (^X^R, Esc-Z, Esc +, esc-D, Tab, or empty for none),
// and nothing here parses them. Names are taken exactly as written, including those with spaces
// and capitals. Help texts that use PICTURE carry the picture mark and need with_picture_folder
// before their image paths point at a real folder.
const CommandRow command_table[kCommandRowCount] = {
    {load_file_cb, "load-file", "^X^R",
     "Load a bio-network file (<i>.net</i>, <i>.kvt</i>, SBML <i>.xml</i> or reaction model <i>.ssa</i>) "
     "into a new tab. A file already shown in another tab is not loaded twice." PICTURE(
         "file-selection-box.png")},
    {open_file_cb, "open-file", "^X^F",
     "Open a bio-network file in the current tab, in place of the network shown there. When that network "
     "is modified, a confirmation is asked first."},
    {reopen_file_cb, "reopen-file", "^X^V",
     "Load again the file of the current tab, dropping the changes made since it was last saved (after a "
     "confirmation)."},
    {insert_file_cb, "insert-file", "^X^I",
     "Add the bio-network of a file to the right of the current one, which keeps its own file name."},
    {insert_image_cb, "insert-image", "^X^P",
     "Insert a picture (<i>.png</i>, <i>.jpg</i> or <i>.gif</i>) into the label being edited, before the "
     "character under the text cursor."},
    {save_file_cb, "save-file", "^X^S",
     "Save the current bio-network in its file, in the format given by its extension: native text "
     "(<i>.net</i>), SBML (<i>.xml</i>) or reaction model (<i>.ssa</i>). An untitled network is saved with "
     "<i>save-as</i>."},
    {save_as_cb, "save-as", "^X^W",
     "Save the current bio-network under a new file name, in the format given by its extension "
     "(<i>.net</i>, <i>.xml</i> or <i>.ssa</i>); the tab then carries that name."},
    {export_to_pdf_cb, "export-to-pdf", "Esc-Z",
     "Export the drawing of the current bio-network as a PDF page of the network's size."},
    {export_to_svg_cb, "export-to-svg", "Esc-S",
     "Export the drawing of the current bio-network as an SVG picture of the network's size."},
    {save_settings_cb, "save-settings", "",
     "Save the current settings in the file <i>~/.plexa_rc</i>, read at the next start: font face [Arial], "
     "font size [14], colour [black], zoom [100%], smart moving [enabled], boundary [shown], grid [hidden], "
     "mouse help [shown], stoichiometries [hidden], kinetics [shown] and the type of simulation, ODE or SSA "
     "[SSA]."},
    {save_user_manual_cb, "save-user-manual", "",
     "Save this user manual as an HTML file; its pictures go to a private folder the page refers to."},
    {quit_cb, "quit", "^X^C", "Leave the editor. When a network is modified, a confirmation is asked first."},
    {undo_command_cb, "undo-command", "^-",
     "Undo the last change of the current bio-network. Everything is undoable, even loading a new file!"},
    {redo_command_cb, "redo-commandd", "^+", "Redo the last undone change of the current bio-network."},
    {search_reactant_cb, "search-reactant", "^S",
     "Search the molecules whose name contains the text typed, as it is typed; the number of occurrences "
     "found is shown and the Up and Down keys go from one to the next. Cancelling removes the highlight."},
    {select_all_nodes_cb, "select-all-nodes", "^A", "Select every molecule of the current bio-network."},
    {cut_selection_cb, "cut-selection", "^W",
     "Delete the selected molecules, reactions and compartments. The clipboard is left as it was."},
    {copy_selection_cb, "copy-selection", "Esc-K",
     "Copy the selected molecules with the reactions between them (or the selected characters of the label "
     "being edited) to the clipboard."},
    {paste_cb, "paste", "^Y",
     "Paste the clipboard: a copied bio-network goes to the right of the current one and becomes the "
     "selection; a text goes into the label being edited."},
    {duplicate_selection_cb, "duplicate-selection", "esc-D",
     "Duplicate the selected molecules and the reactions between them." PICTURE("duplicate.png")},
    {align_nodes_cb, "align-nodes", "^J",
     "Align the molecules of the selection, or of the whole network when nothing is selected, with their "
     "neighbours." PICTURE("align-before.png") PICTURE("align-after.png")},
    {share_clones_cb, "share-clones", "^C",
     "Mark as clones the molecules that appear more than once in the network, so that they are drawn as "
     "shared species."},
    {color_reactants_cb, "color-reactants", "",
     "Colour the molecules by their role: those only consumed, those only produced and those both consumed "
     "and produced."},
    {fog_selection_cb, "fog-selection", "",
     "Draw everything but the selection and what connects to it in pale colours, to bring a pathway "
     "forward." PICTURE("fog.png")},
    {unfog_selection_cb, "unfog-selection", "",
     "Draw the fogged parts of the network in their colours again."},
    {zoom_in_cb, "zoom-in", "Esc +",
     "Enlarge by 5% steps (max 200%), the display of the current bio-network."},
    {zoom_out_cb, "zoom-out", "Esc -",
     "Reduce by 5% steps (min 10%), the display of the current bio-network."},
    {reset_zoom_cb, "reset-zoom", "Esc-0", "Reset the display size of the current bio-network (to 100%)."},
    {sbml_annotation_cb, "SBML annotation", "",
     "When checked, an SBML file that holds the editor's own drawing in its annotation is opened from it; "
     "otherwise the drawing is made anew from the SBML species and reactions. For the current tab."},
    {dark_mode_cb, "Dark mode", "^X^D", "Draw the bio-networks in light colours on a black background."},
    {show_boundary_cb, "show-boundary", "", "Show or hide the red rectangle around the current bio-network."},
    {show_mouse_help_cb, "show-mouse-help", "",
     "Show or hide the panel that tells what each mouse button does at the pointer's place." PICTURE(
         "mouse-help.png")},
    {show_kinetics_cb, "show-kinetics", "", "Show or hide the kinetics fields of the reactions."},
    {show_stoichiometry_cb, "show-stoichiometry", "",
     "Show or hide the stoichiometry fields of the reactions."},
    {default_to_yes_cb, "default-to-yes", "",
     "When checked, the questions of the dialog line offer <i>Yes</i> as their answer; otherwise "
     "<i>No</i>."},
    {emacs_keys_cb, "emacs-keys", "",
     "Use the Emacs-style keys (the ^X and Esc prefixes of the key texts of this manual) in place of the "
     "usual menu shortcuts." PICTURE("keyboard-commands.png")},
    {show_grid_cb, "show-grid", "", "Show or hide a grid behind the current bio-network."},
    {smart_move_cb, "smart-move", "",
     "When checked, a molecule that is moved aligns itself with its neighbours. For the current tab."},
    {smart_dialog_box_cb, "smart-dialog-box", "",
     "When checked, the commands ask for file names and values on the keyboard dialog line, which completes "
     "file names as they are typed; otherwise in pop-up windows."},
    {ssa_engine_cb, "SSA-engine", "",
     "Simulate with the Global Stochastic engine, the default algorithm: each run follows the molecules' "
     "random reactions."},
    {deterministic_engine_cb, "Deterministic-engine", "",
     "Simulate with the deterministic engine, which integrates the reactions' rate equations (ODE)."},
    {start_simulation_cb, "start-simulation", "Tab",
     "Simulate the current bio-network; a bar shows the progress, and the concentration curves are then "
     "shown in the 3-D viewer Vistrel." PICTURE("Vistrel.png")},
    {simulation_length_cb, "simulation-length", "^D", "Set the simulated duration in seconds."},
    {lorvex_set_depth_cb, "lorvex-set-depth", "",
     "Set the number of reactions of a logic gate (1 to 7) that the gate extraction looks for."},
    {lorvex_extract_gates_cb, "lorvex-extract-gates", "",
     "Extract the enzymatic logic gates of a metabolic SBML model into its gate database."},
    {cardane_bool_to_network_translate_cb, "cardane-bool-to-network-translate", "",
     "Enter a boolean formula and its output species: the bio-networks that implement it with the extracted "
     "gates are built, and the first one is shown in a new tab." PICTURE("formula-box.png")},
    {cardane_previous_implementation_cb, "cardane-previous-implementation", "",
     "Show the previous implementation of the formula."},
    {cardane_next_implementation_cb, "cardane-next-implementation", "",
     "Show the next implementation of the formula."},
    {pop_help_box_cb, "pop-help-box", "Esc-esc", "Show this user manual."},
    {about_cb, "about-Viridane", "", "Show the version of the program and its contributors."},
};

namespace {

// Where a help row's name comes from.
enum NameList { kActionName, kKeyCommandName };
// Picks one name for a help row: the list it comes from and the index into that list.
struct NameSource {
  NameList list;
  int index;
};

// Mouse button numbers handed to help_code; key rows pass 0 for the button instead.
constexpr std::uint32_t kMouse1 = 1, kMouse3 = 3;
// Both modifier bits at once, used by the Shift+Ctrl click row.
constexpr std::uint32_t kShiftCtrl = kHelpShift | kHelpCtrl;

// Entry i names help_table row i, so the two arrays must keep the same length and order; inserting
// a help row without a matching entry here shifts every later name by one. Rows that describe one
// action share an index, as the three Ctrl-click rows (5 to 7) do with action index 6.
constexpr NameSource kNameSources[kHelpRowCount] = {
    {kActionName, 3},     {kActionName, 4},     {kActionName, 4},      {kActionName, 5},
    {kActionName, 8},     {kActionName, 6},     {kActionName, 6},      {kActionName, 6},
    {kActionName, 13},    {kActionName, 30},    {kActionName, 18},     {kActionName, 14},
    {kActionName, 29},    {kActionName, 32},    {kActionName, 16},     {kActionName, 9},
    {kActionName, 1},     {kActionName, 7},     {kActionName, 2},      {kActionName, 28},
    {kActionName, 7},     {kActionName, 28},    {kKeyCommandName, 10}, {kKeyCommandName, 9},
    {kKeyCommandName, 5}, {kKeyCommandName, 3}, {kKeyCommandName, 4},  {kKeyCommandName, 6},
    {kKeyCommandName, 7}, {kKeyCommandName, 8}, {kKeyCommandName, 1},  {kKeyCommandName, 3},
    {kKeyCommandName, 5}, {kKeyCommandName, 2}, {kKeyCommandName, 4},
};

}  // namespace

// Sized one row past kHelpRowCount for a final row of zero code and null texts, which
// fill_help_table_names leaves untouched. Each code packs what is under the pointer, a flag, the
// modifiers, the gesture kind, the mouse button and, for key rows, the key, either a named key
// constant or a letter such as 'A'. Codes can repeat: a plain Shift click on a molecule appears
// three times and on a reaction twice, so a code alone does not pick one row. Rows 14, 15 and 16
// write the image tag by hand and so also carry the picture mark.
HelpRow help_table[kHelpRowCount + 1] = {
    {help_code(kHelpMolecule, false, 0, kHelpClick, kMouse1), nullptr, "",
     "Clear the current selection and select the pointed molecule."},
    {help_code(kHelpReaction, false, 0, kHelpClick, kMouse1), nullptr, "",
     "Clear the current selection and select the pointed reaction."},
    {help_code(kHelpCatalyseArc, false, 0, kHelpClick, kMouse1), nullptr, "",
     "Clear the current selection and select the pointed catalyse arc."},
    {help_code(kHelpTextField, false, 0, kHelpClick, kMouse1), nullptr, "",
     "Put the editing cursor on the text line at the pointed character and enter the <i>line edit</i> mode."},
    {help_code(kHelpBackground, false, 0, kHelpClick, kMouse1), nullptr, "",
     "Deselect the currently selected molecules / reaction arcs / compartments."},
    {help_code(kHelpMolecule, false, kHelpCtrl, kHelpClick, kMouse1), nullptr, "",
     "Add the pointed molecule to the current selection."},
    {help_code(kHelpReaction, false, kHelpCtrl, kHelpClick, kMouse1), nullptr, "",
     "Add the pointed reaction to the current selection."},
    {help_code(kHelpCatalyseArc, false, kHelpCtrl, kHelpClick, kMouse1), nullptr, "",
     "Add the pointed catalyse arc to the current selection."},
    {help_code(kHelpReaction, false, kHelpShift, kHelpClick, kMouse1), nullptr, "",
     "Add the (only one) molecule currently selected as a new substrate of the pointed reaction. The "
     "type-change context menu (<font color=#0000ff>Mouse-3 Click</font> when the pointer is on the "
     "substrate arc) can be then used to make this molecule a product of the reaction."},
    {help_code(kHelpReaction, false, kHelpShift, kHelpClick, kMouse1), nullptr, "",
     "When the selection is empty, the stoichiometry labels of the reaction are created. They can be "
     "changed at any time."},
    {help_code(kHelpReaction, false, kHelpShift, kHelpClick, kMouse3), nullptr, "",
     "When the selection is empty, the kinetics fields of the reaction are created. They can be changed at "
     "any time."},
    {help_code(kHelpMolecule, false, kHelpShift, kHelpClick, kMouse1), nullptr, "",
     "Create a new reacton with the (only one) molecule currently selected as substrate and the pointed "
     "molecule as product. The type-change context menu (<font color=#0000ff>Mouse-3 Click</font> when the "
     "pointer is on the reaction arc)  can be then used to change type of the reaction."},
    {help_code(kHelpMolecule, false, kHelpShift, kHelpClick, kMouse1), nullptr, "",
     "Disconnect the main product of the currently selected reaction and connect it to the pointed "
     "molecule."},
    {help_code(kHelpMolecule, false, kShiftCtrl, kHelpClick, kMouse1), nullptr, "",
     "After a simulation, this molecular species will be the one displayed on multiple planes by Vistrel if "
     "multiple concentrations are specified for this species."},
    {help_code(kHelpMolecule, false, kHelpShift, kHelpClick, kMouse1), nullptr, "",
     "Swap the main reactant (substrate or product) of the currently selected reaction with the pointed "
     "reactant<p><center><img src=@PICTURES@/swap.png></center>"},
    {help_code(kHelpMolecule, false, 0, kHelpClick, kMouse3), nullptr, "",
     "Pop a menu to change the type of the pointed molecule.<p><center><img "
     "src=@PICTURES@/menu-type.png></center>"},
    {help_code(kHelpBackground, false, 0, kHelpDrag, kMouse1), nullptr, "",
     "Draw a rubber band selection rectangle where all the nodes located inside become selected. When the "
     "mouse button is released, the system enters a new state where the next mouse-1 drag will move those "
     "selected nodes.<p><center><img src=@PICTURES@/rubber-band-selection.png></center>"},
    {help_code(kHelpMolecule, true, 0, kHelpDrag, kMouse1), nullptr, "",
     "Move the currently selected molecules. The arcs <i>follow</i> the molecule's moves"},
    {help_code(kHelpBackground, false, 0, kHelpDrag, kMouse3), nullptr, "",
     "Scroll the bio-network inside the viewing window."},
    {help_code(kHelpKineticsField, false, 0, kHelpDrag, kMouse3), nullptr, "",
     "Move manually the kinetic (or stoichiometric) informations around the pre-calculated position. Useful "
     "when the automated placement fails to give a clear view of the kinetics / stoichiometry."},
    {help_code(kHelpMolecule, true, 0, kHelpKey, 0, kHelpArrowKey), nullptr, "",
     "Move the currently selected molecules using the keyboard arrow keys."},
    {help_code(kHelpKineticsField, false, 0, kHelpKey, 0, kHelpArrowKey), nullptr, "",
     "Move manually the kinetic (or stoichiometric) informations around the pre-calculated position using "
     "the keyboard arrow keys. Goes eight times faster when used with the Shift modifier."},
    {help_code(kHelpKineticsField, false, 0, kHelpKey, 0, kHelpEscapeKey), nullptr, "",
     "Restore the default (automatic) position of the current kinetics (or stoichiometry) field (the only "
     "one enclosed in a dark red rectangle)."},
    {help_code(kHelpKineticsField, false, 0, kHelpKey, 0, kHelpDeleteKey), nullptr, "",
     "Remove the current kinetics (or stoichiometry) field (the only one enclosed in a dark red "
     "rectangle)."},
    {help_code(kHelpTextField, false, 0, kHelpKey, 0, kHelpDeleteKey), nullptr, "Delete",
     "Delete the current character (the one in the red box)."},
    {help_code(kHelpTextField, false, 0, kHelpKey, 0, kHelpLeftKey), nullptr, "^B",
     "Move the text cursor to the preceding character."},
    {help_code(kHelpTextField, false, 0, kHelpKey, 0, kHelpRightKey), nullptr, "^F",
     "Move the text cursor to the next character of the line."},
    {help_code(kHelpTextField, false, kHelpShift, kHelpKey, 0, kHelpDownKey), nullptr, "Shift+Down",
     "Move the text cursor to the subscript position of the current character (creates the subscript if "
     "there is none)."},
    {help_code(kHelpTextField, false, kHelpShift, kHelpKey, 0, kHelpUpKey), nullptr, "Shift+Up",
     "Move the text cursor to the superscript position of the current character (creates the superscript "
     "if there is none)."},
    {help_code(kHelpTextField, false, kHelpShift, kHelpKey, 0, kHelpLeftKey), nullptr, "Shift+Left",
     "Move the text cursor to the base character of the current subscript / superscript."},
    {help_code(kHelpTextField, false, kHelpCtrl, kHelpKey, 0, 'A'), nullptr, "^A",
     "Move the text cursor to the beginning of the line."},
    {help_code(kHelpTextField, false, kHelpCtrl, kHelpKey, 0, 'B'), nullptr, "^B",
     "Move the text cursor to the preceding character."},
    {help_code(kHelpTextField, false, kHelpCtrl, kHelpKey, 0, 'D'), nullptr, "^D",
     "Delete the current character (the one in the red box)."},
    {help_code(kHelpTextField, false, kHelpCtrl, kHelpKey, 0, 'E'), nullptr, "^E",
     "Move the text cursor to the end of the line."},
    {help_code(kHelpTextField, false, kHelpCtrl, kHelpKey, 0, 'F'), nullptr, "^F",
     "Move the text cursor to the next character of the line."},
    {0, nullptr, nullptr, nullptr},
};

// Fills the name of each of the kHelpRowCount rows from its kNameSources entry. Only the pointers
// are copied, so the names last as long as action_names and key_command_names keep them, and a
// second call writes the same pointers again unless action_names has changed.
void fill_help_table_names() {
  for (int i = 0; i < kHelpRowCount; ++i) {
    const NameSource &s = kNameSources[i];
    // Row 22's entry is {kKeyCommandName, 10}, so its name becomes key_command_names[10],
    // "restore-field-placement".
    help_table[i].name = s.list == kActionName ? action_names[s.index] : key_command_names[s.index];
  }
}

// Returns a copy of the help text with each picture mark replaced by the folder, and an empty
// string for a null text. With folder "pics", "src=@PICTURES@/fog.png" becomes "src=pics/fog.png";
// text without the mark comes back unchanged.
std::string with_picture_folder(const char *help, const std::string &folder) {
  std::string out;
  if (!help) return out;
  // Ten characters for @PICTURES@, measured once outside the loop.
  const std::size_t mark = std::strlen(kManualPictureFolder);
  for (const char *p = help; *p;) {
    // strncmp stops at the end of the help text, so a piece of the mark cut off by that end fails
    // to match and is copied as plain characters.
    if (std::strncmp(p, kManualPictureFolder, mark) == 0) {
      out += folder;
      // The folder goes into the output and the scan jumps past the whole mark, so a folder name
      // that itself holds the mark is never replaced again.
      p += mark;
    } else {
      out += *p++;
    }
  }
  return out;
}
