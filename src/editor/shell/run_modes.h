// The program's entry: chooses between the simulator, the curves viewer and the editor.
#pragma once

int viridane_main(int argc, char **argv);

// The usage text of the three run modes, with the program name in each of its three places.
void print_usage(const char *program);
