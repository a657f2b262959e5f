// The range form of a series of initial concentrations in reaction-model text ("first -> last :
// step"), as the model reader stores it: both the reaction-model writer and the model import write a
// series as a range only when it reads back whole.
#pragma once

#include <cstddef>

// How many values the model reader stores for the range "first -> last : step", each given as the
// written concentration ("%g uM" or "%g mM"). It reads numbers in single precision, in millimolar, and
// adds the step while the sum does not exceed the end, so a series exact as written can lose its last
// value there: a writer writes a range only when this count is its number of values. Answers 0 for a
// range the reader would not end, counts above 17 as 17.
std::size_t range_value_count(const char *first, const char *last, const char *step);
