// The simulator's compiled model: species with their initial molecule counts and the elementary
// reactions (one or two reactants, up to five products, one rate per step) that the engines sweep.
// Both tables are contiguous and indexed by 16-bit species numbers, so an engine walks them without
// following pointers.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "simulation/model_refusal.h"

// Capacities that are part of the simulator's behaviour.
constexpr std::uint32_t kSimMaxSpecies = 4096;
constexpr std::uint32_t kSimMaxReactions = 2048;
constexpr std::uint32_t kSimMaxValues = 128;
constexpr std::uint32_t kSimNameSlots = 4096;
// "No species": an absent second reactant, an empty product slot while the model is read, an unset
// linked-list link.
constexpr std::uint16_t kSimNone = 4096;
// One simulation step is 1/10000 s.
constexpr std::uint32_t kSimStepsPerSecond = 10000;
// The longest duration in whole seconds: the step count is a 32-bit number.
constexpr std::uint32_t kSimMaxSeconds = 0xFFFFFFFFu / kSimStepsPerSecond;
// Molecules per mM (602.252 per uM).
constexpr double kSimMoleculesPerMilliMolar = 1000.0 * 602.252;

struct SimSpecies {
  // Initial molecule counts, one per initial value; copies[0] is 0 until a concentration sets it.
  std::array<std::uint32_t, kSimMaxValues> copies{};
  // Number of initial values (1 at creation, at most kSimMaxValues).
  std::uint32_t count = 1;
  // The name as read (a quoted name without its quotes).
  std::string name;
  // Slot in the model's name table.
  std::uint32_t slot = 0;
  // Display colour 0xRRGGBB00, or 0xFFFFFFFF for none.
  std::uint32_t colour = 0xFFFFFFFFu;
  // 1 when a display list names the species.
  std::uint8_t display = 0;
  // Work flag of the run preparation.
  std::uint8_t visited = 0;
  // Linked-list neighbours (species indexes), kSimNone when unset.
  std::uint16_t next = kSimNone;
  std::uint16_t previous = kSimNone;
};

struct SimReaction {
  // Per-step rate: the fraction of r1 that reacts in one step (monomolecular), or the factor that,
  // times ALPHA and both reactant counts, gives the expected number of events in one step.
  float rate = 0.0f;
  // First reactant.
  std::uint16_t r1 = 0;
  // Second reactant, or kSimNone for a monomolecular reaction.
  std::uint16_t r2 = kSimNone;
  // Products; p0 is always one. Empty slots hold the sink index once the model is read.
  std::uint16_t p0 = 0, p1 = kSimNone, p2 = kSimNone, p3 = kSimNone, p4 = kSimNone;
  // The statement it comes from (SimModel::statements), or kSimNone.
  std::uint16_t statement = kSimNone;
};

// A statement of the model that made elementary reactions, as what is said of it after the runs names it.
struct SimStatement {
  int line = 0;
  // "reaction \"A\" -> \"B\"", "reaction \"E\" : \"S\" -> \"P\"", "inhibition \"E\" : \"I\"", each name
  // marked (message_names.h).
  std::string subject;
};

struct SimModel {
  // Species in creation order; the index is the species' identity everywhere in the simulator.
  std::vector<SimSpecies> species;
  // Elementary reactions in creation order, which is the engines' sweep order.
  std::vector<SimReaction> reactions;
  // The statements the reactions come from, in the order of the text.
  std::vector<SimStatement> statements;
  // Whether what is said of a statement gives its line: not for the editor's own model file, which
  // the user never sees.
  bool lines_shown = true;
  // Number of simulation steps: the duration's whole seconds times kSimStepsPerSecond.
  std::uint32_t steps = 0;
  // Name table: species index per slot, -1 for a free slot.
  std::array<std::int16_t, kSimNameSlots> name_table;

  SimModel() { clear(); }
  // Empties the model, as loading a new model file does.
  void clear();
  // The slot one past the last species, where products that do not exist are added. Every per-run
  // array of counts has species.size() + 1 entries.
  std::uint32_t sink() const { return static_cast<std::uint32_t>(species.size()); }
};

enum class ModelLoad {
  loaded,
  unreadable,  // the file cannot be opened or read; nothing is said
  refused,     // the model holds an error or cannot be compiled; its message has gone to status_message
};

// Reads and compiles a model file for the simulator into model (which is emptied first).
ModelLoad sim_load_model(const std::string &path, SimModel &model);

// Reads and compiles a whole open model file (as text: a carriage return before a newline is
// dropped), or a text already in memory, into model (which must be empty). A refused model shows its
// message with status_message ("<line>: <reason>", the reaction between them where there is one) and
// answers false; the model is then incomplete and must be cleared. A file that cannot be read answers
// false without a message.
bool sim_parse_file(std::FILE *file, SimModel &model);
bool sim_parse_text(const std::string &text, SimModel &model);

// The same as sim_parse_text, but a refusal is handed back whole instead of shown.
bool sim_compile_text(const std::string &text, SimModel &model, ModelRefusal &refusal);

// Writes one elementary reaction to out as "A + B -> P + Q [rate];".
void sim_print_reaction(const SimModel &model, const SimReaction &reaction, std::FILE *out = stderr);

// The verbose dump: every species' initial counts, then every elementary reaction.
void sim_dump_model(const SimModel &model, std::FILE *out = stderr);
