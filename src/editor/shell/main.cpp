/*
 * Program entry point: hands the arguments to viridane_main and returns its result.
 */
#include "editor/shell/run_modes.h"

int main(int argc, char **argv) { return viridane_main(argc, argv); }
