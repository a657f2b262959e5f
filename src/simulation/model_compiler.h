// Compilation of reaction-model statements into the simulator's species and elementary reactions.
// The simulator reader calls these while it parses; each answers false with a message when the model
// cannot be compiled (table full, more than four substrates, a rate that is not a finite non-negative
// number), and the reader then abandons the read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/sim_model.h"

// Finds the species of that name, or (unless lookup_only) creates it with one initial value 0.
// Answers its index, or -1 when lookup_only finds nothing or the species table is full (message set).
int sim_species_lookup(SimModel &model, const char *name, std::size_t length, bool lookup_only,
                       std::string &message);

// The statement counter numbers the complexes of each statement; it lives for the whole process.
std::uint32_t sim_statement_count();
std::uint32_t sim_next_statement();

// A mass-action reaction A [+ B] -> P1 [+ P2] with its per-step rate; b and p2 may be kSimNone.
bool sim_add_mass_action(SimModel &model, std::uint16_t a, std::uint16_t b, std::uint16_t p1,
                         std::uint16_t p2, float rate, std::string &message);

// An inhibition E : I | K (K in mM) through the complex "Icplx_<statement>"; call after
// sim_next_statement().
bool sim_add_inhibition(SimModel &model, std::uint16_t enzyme, std::uint16_t inhibitor, float constant,
                        std::string &message);

// The elementary reactions of an enzymatic reaction through its enzyme complexes, numbered with the
// current statement; call after sim_next_statement(). km holds one value (mM) per substrate.
bool sim_expand_enzymatic_reaction(SimModel &model, std::uint16_t enzyme,
                                   const std::vector<std::uint16_t> &substrates, const std::vector<float> &km,
                                   const std::vector<std::uint16_t> &products, float kcat,
                                   std::string &message);

// A concentration in mM as a molecule count; false when it does not fit in 32 bits.
bool sim_molecule_count(float millimolar, std::uint32_t &count);

// Maps the empty product slots of every reaction to the sink index; run once the whole model is read.
void sim_finish_model(SimModel &model);
