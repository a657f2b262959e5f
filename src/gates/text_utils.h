// Small text helpers of the gate extraction tool.
#pragma once

#include <string>
#include <vector>

// Cuts text at every delimiter the way a stream line reader cuts lines: consecutive delimiters give
// empty items, a delimiter at the very end gives no empty item after it, an empty text gives none.
std::vector<std::string> splitLine(const std::string &text, char delimiter);

// True when both lists hold the same strings the same number of times. Sorts both lists in place.
bool sameStrings(std::vector<std::string> &a, std::vector<std::string> &b);

// Integer value of a text the way atoi reads it: leading blanks, a sign, digits; anything else is 0.
// Values beyond the int range saturate instead of overflowing.
int readInt(const std::string &text);

// True when path names something that can be opened and read as a file (a folder cannot).
bool readableFile(const std::string &path);
