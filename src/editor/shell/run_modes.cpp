/*
 * Dispatches a run of the program by its first argument: "-v" hands the remaining arguments to the
 * viewer, "-a" hands them to the simulator, and anything else opens the display and starts the
 * editor, after a help check.
 */
#include "editor/shell/run_modes.h"

#include <cstdio>
#include <cstring>

#include "editor/shell/editor_start.h"
#include "simulation/simulator.h"
#include "viewer/viewer.h"

void print_usage(const char *p) {
  std::fprintf(stderr,
               "Usage:\n 1. to run as Torvane:\t%s -a model\n\t\t\t    [-v(erbose)]\n\t\t\t    [-o(ut) "
               "output-file]\n\t\t\t    [-d(etrministic)]\n\t\t\t    [-s(equential)]\n\t\t\t    [-npt (number "
               "of cores)]: prints the number of processors\n\n 2. to run as Vistrel:\t%s -v\n\t\t\t    "
               "[- / data_file]\n\t\t\t    "
               "[-d(elete)]\n\t\t\t    [-r(everse video)]\n\n    . if no data file is specified 'data.gz' is "
               "used\n    . '-' specifies the standard input\n    . gzipped input data files are welcome\n    "
               ". '-d' removes the data file after loading it\n\n 3. otherwise the editor is launched with one "
               "tab per file:\n        %s [file_1 [file_2 ... file_N]]\n    The files arguments are not "
               "mandatory: without argument\n    an empty tab is created\n",
               p, p, p);
}

int viridane_main(int argc, char **argv) {
  const char *program = argc > 0 ? argv[0] : "viridane";
  // Only argv[1] picks a mode, so a "-v" placed after "-a" reaches the simulator, whose usage
  // lists it as the verbose flag.
  if (argc > 1 && !std::strcmp(argv[1], "-v")) {
    // The viewer sees its own name as its first argument.
    argv[1] = const_cast<char *>("Vistrel");
    return viewer_main(argc - 1, argv + 1);
  }
  if (argc > 1 && !std::strcmp(argv[1], "-a")) {
    // The simulator sees the program path as its own first argument.
    argv[1] = argv[0];
    return simulator_main(argc - 1, argv + 1);
  }
  // Any argument beginning with "-h", such as "-help", prints the usage and ends with status 0
  // before any display is opened.
  for (int i = 1; i < argc; ++i) {
    if (!std::strncmp(argv[i], "-h", 2)) {
      print_usage(program);
      return 0;
    }
  }
  // Without a display the editor is not started and the status is 1; otherwise the editor gets the
  // whole argument list.
  if (!open_program_display()) return 1;
  return editor_main(argc, argv);
}
