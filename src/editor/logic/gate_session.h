// The editor's state of the two logic-design tools for one metabolic model: the reactions of its SBML
// text, the species that may be formula inputs and outputs, whether its gate database is current, the
// extraction that writes that database, and the implementations of the last formula.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/logic/formula_request.h"
#include "platform/process_files.h"

struct ImplementationSet;

// Reactions per gate handed to the extraction (1 to 7).
extern std::int32_t reactions_per_gate;

// One reaction as the SBML scan sees it; each name is the species name its id stands for.
struct SbmlReaction {
  std::vector<std::string> inhibitors;
  std::vector<std::string> catalysts;
  std::vector<std::string> reactants;
  std::vector<std::string> products;
  std::string id;
  bool reversible = false;
};

constexpr std::uint8_t kRoleInput = 1;   // a reactant of a catalysed reaction
constexpr std::uint8_t kRoleOutput = 2;  // a product of a catalysed reaction

struct SpeciesEntry {
  std::string name;
  std::uint8_t role = 0;
};

// Byte order of the names.
bool species_entry_compare(const SpeciesEntry &a, const SpeciesEntry &b);

// The value of attribute on one line of SBML: the text after ` attribute="` up to the next quote, with
// the entities an XML writer escapes decoded; empty when the pattern is not on the line.
std::string sbml_attribute(const std::string &line, const char *attribute);

// The kinetics file of this running program, in the working directory: two editors never share one.
std::string kinetics_file_name();
// The name of that file of any editor.
platform::ProcessFileName kinetics_file_names();

class GateSession {
 public:
  static constexpr int kNameSlots = 2048;

  // Scans the model and builds the species table; model_loaded says whether the scan succeeded.
  explicit GateSession(const char *model_path);
  ~GateSession();
  GateSession(const GateSession &) = delete;
  GateSession &operator=(const GateSession &) = delete;

  // The scan of an SBML model's tags, read as the extraction reads them (sbmlTags), its species named
  // by id as it names them: true when the file holds at least one list of reactants. A model refused
  // (not well-formed, a model definition, a name the tables cannot hold) is false, its reason on the
  // status line and in model_refusal(), and leaves no reaction.
  bool read_model(const char *path);
  // Why the model was refused; empty when it was not.
  const std::string &model_refusal() const { return refusal_; }
  // Writes the kinetics file for the extraction; false when it cannot be written completely, and,
  // writing nothing, when a species name of it is one the table cannot hold (table_fault).
  bool write_kinetics_csv(const char *model_name, const char *file_path);
  // The first species name of a catalysed reaction that the kinetics table cannot hold (';', a line
  // end, a NUL), named with why; empty when there is none.
  std::string table_fault() const;
  // 1 when the gate database exists and is not older than the model (then gates_ready is set), else 0.
  int gates_up_to_date();
  // Writes the kinetics file, runs the extraction and deletes the kinetics file. Answers whether the
  // extraction succeeded; only then is the database taken as ready.
  bool extract_gates();
  // -1 while the gates are not ready; else replaces the implementation set by the formula's and
  // answers its count.
  int find_implementations(const char *formula, const char *output);
  // Makes the set of a request made on a worker the current one; answers its count.
  int take_implementations(ImplementationSet *set);
  // SBML text of an implementation of the current set (valid until the next search), or null.
  const char *implementation_text(int index);
  // Why the last formula was refused without a search; empty when it was searched.
  const char *refusal() const;

  static int name_hash(const char *name);
  // The slot holding name; for a new name its free slot (counted as taken) or -1 in lookup-only mode;
  // -2 when the table is full.
  int name_slot(const char *name, bool lookup_only);

  const std::string &model_path() const { return model_path_; }
  const std::string &base_path() const { return base_path_; }
  // The gate database: the base path followed by "_gates.csv".
  std::string database_path() const { return base_path_ + "_gates.csv"; }
  // The number of gates the database lists (one a line after its first).
  std::uint32_t gate_count() const;
  // Distinct names the table had no room for; they are not offered as species.
  std::uint32_t names_left_out() const { return names_left_out_; }

  std::uint8_t gates_ready = 0;
  std::vector<std::unique_ptr<SbmlReaction>> reactions;
  // Names of catalysed reactions' species; they point into the reactions' name lists.
  std::array<const std::string *, kNameSlots> name_slots{};
  std::uint32_t name_count = 0;
  std::uint8_t model_loaded = 0;
  std::vector<SpeciesEntry> species;  // sorted by name
  // How many implementations the last formula found, and the one shown (the Formula menu steps it).
  int implementation_count = 0;
  int implementation_index = 0;
  // The formula request on its worker, at most one; given up and joined when the session goes.
  FormulaRequest request;

 private:
  struct SetRelease {
    void operator()(ImplementationSet *set) const;
  };
  void enter_name(const std::string &name, std::uint8_t role, std::array<std::uint8_t, kNameSlots> &roles);

  std::string model_path_;
  std::string base_path_;
  std::unique_ptr<ImplementationSet, SetRelease> implementations_;
  std::uint32_t names_left_out_ = 0;
  std::string refusal_;
};
