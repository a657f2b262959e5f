// Compilation of reaction-model statements into the simulator's species and elementary reactions.
// The simulator reader calls these while it parses; each answers false with a message when the model
// cannot be compiled (table full, more than four substrates, a constant that gives no finite rate, a
// reaction faster than the step can take), and the reader then abandons the read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/model_refusal.h"
#include "simulation/sim_model.h"

// Finds the species of that name, or (unless lookup_only) creates it with one initial value 0.
// Answers its index, or -1 when lookup_only finds nothing or the species table is full (message set).
int sim_species_lookup(SimModel &model, const char *name, std::size_t length, bool lookup_only,
                       std::string &message);

// The statement counter numbers the complexes of each statement; it lives for the whole process.
std::uint32_t sim_statement_count();
std::uint32_t sim_next_statement();

// A mass-action reaction A [+ B] -> P1 [+ P2] with its per-step rate as written; b and p2 may be
// kSimNone. With one reactant the rate is the fraction of A that reacts in one step, refused past 1.
bool sim_add_mass_action(SimModel &model, std::uint16_t a, std::uint16_t b, std::uint16_t p1,
                         std::uint16_t p2, const Constant &rate, std::string &message);

// An inhibition E : I | K (K in mM) through the complex "Icplx_<statement>"; call after
// sim_next_statement(). A constant that gives no finite binding rate (0) is refused.
bool sim_add_inhibition(SimModel &model, std::uint16_t enzyme, std::uint16_t inhibitor, const Constant &constant,
                        std::string &message);

// The elementary reactions of an enzymatic reaction through its enzyme complexes, numbered with the
// current statement; call after sim_next_statement(). km holds one value (mM) per substrate. Refused: a
// KM that gives no finite binding rate (0), and a Kcat above sim_max_kcat().
bool sim_expand_enzymatic_reaction(SimModel &model, std::uint16_t enzyme,
                                   const std::vector<std::uint16_t> &substrates, const std::vector<Constant> &km,
                                   const std::vector<std::uint16_t> &products, const Constant &kcat,
                                   std::string &message);

// The engines move, in every step, a fraction of the reactant of each reaction that has one. A fraction
// of 1 is the whole count, the language's immediate step; past 1 a reaction would take more than there
// is. These are the largest values whose fractions are at most 1 in single precision: the rate of a
// mass-action reaction of one reactant, and the Kcat of an enzyme, whose full complex is catalysed at
// Kcat / 10000 per step and whose complexes unbind at Kcat / 100000 per step.
float sim_max_fraction_rate();
float sim_max_kcat();

// The binding rates per step, in the precision the compiler uses: of a substrate to its enzyme (KM in
// mM), and of an inhibitor (its constant in mM). Not finite where the constant gives no finite rate.
float sim_enzyme_binding_rate(float kcat, float km);
float sim_inhibitor_binding_rate(float constant);

// The words of a binding constant that gives no finite binding rate (a zero one), as both readers
// refuse it: "KM 0 mM of \"S\" gives no finite binding rate", "constant 0 uM gives no finite binding
// rate".
std::string sim_km_refusal(const Constant &km, const std::string &substrate);
std::string sim_inhibition_refusal(const Constant &constant);

// The words of a Kcat past what the step takes, as both readers refuse it ("Kcat 20000 too large for
// the 1/10000 s step (max = 10000)"); empty for a Kcat the step takes.
std::string sim_kcat_refusal(const Constant &kcat);

// A concentration in mM as a molecule count; false when it does not fit in 32 bits.
bool sim_molecule_count(float millimolar, std::uint32_t &count);

// Maps the empty product slots of every reaction to the sink index; run once the whole model is read.
void sim_finish_model(SimModel &model);
