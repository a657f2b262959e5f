/*
 * Reads an SBML model into reactions, offers the species of its catalysed reactions as formula
 * inputs and outputs, and drives the gate database kept beside the model. The constructor reads
 * the model, enters names into a probed slot table that points into the reactions' name lists, and
 * sorts the resulting species by name. extract_gates writes a kinetics table of the catalysed
 * reactions with random coefficients, builds the database from it and removes it. gates_up_to_date
 * instead accepts an existing database that is no older than the model. Both set gates_ready,
 * which find_implementations requires; the set found is owned by implementations_.
 */
#include "editor/logic/gate_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "common/message_names.h"
#include "common/status_line.h"
#include "formula/formula_builder.h"
#include "gates/gate_extractor.h"
#include "gates/sbml_reader.h"
#include "platform/c_locale.h"
#include "platform/platform.h"

// Read at each extract_gates call, so a change applies only from the next extraction.
std::int32_t reactions_per_gate = 3;

namespace {

const char kCatalystTerm[] = "SBO:0000460";
const char kInhibitorTerm[] = "SBO:0000020";

// The model path up to its last '.' after the last '/', unless that '.' opens the path.
std::string base_of(const std::string &path) {
  // For "models/lac.xml" the dot follows the slash, giving "models/lac". For "v1.2/model" the dot
  // lies before the slash and the whole path is kept, as it is for ".model".
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

bool species_entry_compare(const SpeciesEntry &a, const SpeciesEntry &b) { return a.name < b.name; }

std::string sbml_attribute(const std::string &line, const char *attribute) {
  // One rule for a line's attribute in both tools; the readers of models take theirs from the parser.
  return xmlAttribute(line, attribute);
}

platform::ProcessFileName kinetics_file_names() { return {"tmp_kinetics_", ".csv"}; }

std::string kinetics_file_name() { return kinetics_file_names().of(platform::process_id()); }

void GateSession::SetRelease::operator()(ImplementationSet *set) const { freeImplementations(set); }

GateSession::GateSession(const char *model_path) {
  // On a null path or a rejected model, the constructor returns before model_loaded is set and
  // before any species is entered.
  if (!model_path || !read_model(model_path)) return;
  model_loaded = 1;
  model_path_ = model_path;
  base_path_ = base_of(model_path_);

  std::array<std::uint8_t, kNameSlots> roles{};
  // Only catalysed reactions give species, the same filter as the kinetics table. A reversible
  // reaction gives both roles, and roles from several reactions are ORed, so a product of one
  // reaction and reactant of another is both.
  for (const auto &reaction : reactions) {
    if (reaction->catalysts.empty()) continue;
    const std::uint8_t both = kRoleInput | kRoleOutput;
    for (const std::string &name : reaction->reactants)
      enter_name(name, reaction->reversible ? both : kRoleInput, roles);
    for (const std::string &name : reaction->products)
      enter_name(name, reaction->reversible ? both : kRoleOutput, roles);
  }
  // Slots come in hash order; the sort below is what fixes the order the dialog lists.
  for (int slot = kNameSlots - 1; slot >= 0; --slot)
    if (name_slots[slot]) species.push_back({*name_slots[slot], roles[slot]});
  std::sort(species.begin(), species.end(), species_entry_compare);
}

GateSession::~GateSession() = default;

void GateSession::enter_name(const std::string &name, std::uint8_t role,
                             std::array<std::uint8_t, kNameSlots> &roles) {
  // An undeclared id reads as no name: nothing a formula could use.
  if (name.empty()) return;
  const int slot = name_slot(name.c_str(), false);
  // -2 means every probe met another name; such a name is only counted and offered nowhere.
  if (slot < 0) {
    ++names_left_out_;
    return;
  }
  // The slot keeps the address of the reaction's own string, so the reactions' name lists must
  // stay unchanged while the table is used; a later equal name only adds its role.
  if (!name_slots[slot]) name_slots[slot] = &name;
  roles[slot] |= role;
}

int GateSession::name_hash(const char *name) {
  int h = 11;
  // This groups as (h*19) ^ c. For "A", starting from 11: 209 ^ 65 = 144, then 144 % kNameSlots. A
  // byte above 127 reads as a negative char and can make h negative, which the return folds back
  // into range.
  for (const char *p = name; *p; ++p) h = (h * 19 ^ static_cast<signed char>(*p)) % kNameSlots;
  return h < 0 ? h + kNameSlots : h;
}

int GateSession::name_slot(const char *name, bool lookup_only) {
  int slot = name_hash(name);
  // Probes with a stride of 41, at most kNameSlots times. Finding an empty slot counts a new name
  // in name_count before the caller stores it there, so a caller given an empty slot must fill it.
  for (int probe = 0; probe < kNameSlots; ++probe) {
    const std::string *held = name_slots[slot];
    if (!held) {
      if (lookup_only) return -1;
      ++name_count;
      return slot;
    }
    if (*held == name) return slot;
    slot = (slot + 41) % kNameSlots;
  }
  return -2;
}

bool GateSession::read_model(const char *path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  platform::FileStatus status = platform::file_status(path);
  // The check comes after the open because opening alone does not reject a directory on every
  // platform.
  if (status.is_directory) return false;
  std::ostringstream text;
  text << in.rdbuf();

  // Species are named as the extraction names them, apart as the converter keeps them.
  SbmlSpeciesNames names;
  std::map<std::string, std::string> modifier_types;           // species id -> modifier type
  std::vector<std::pair<std::string, std::string>> collected;  // references: id, name
  std::unique_ptr<SbmlReaction> current;
  bool found_reactants = false;
  // Moves the names, not the ids, of the references gathered since the list opened; outside a
  // reaction they are dropped.
  auto take_collected = [&](std::vector<std::string> SbmlReaction::*list) {
    if (current)
      for (const auto &reference : collected) ((*current).*list).push_back(reference.second);
    collected.clear();
  };

  refusal_ = sbmlTags(text.str(), [&](const SbmlTag &tag) {
    // CellDesigner's modifications stand in the reactions' annotations; nothing else there is the
    // model's.
    if (tag.starts("celldesigner:modification"))
      modifier_types[tag.attribute("modifiers")] = tag.attribute("type");
    if (tag.annotated) return;
    // The type a modifier finds is the one recorded before it: a CellDesigner modification of the
    // reaction decides over its own term.
    std::string earlier_type;
    bool has_earlier_type = false;
    // The lookup has to precede the recording of this tag's own sboTerm just below, or that term
    // would hide a CellDesigner type.
    if (tag.starts("modifierSpeciesReference")) {
      auto it = modifier_types.find(tag.attribute("species"));
      if (it != modifier_types.end()) {
        earlier_type = it->second;
        has_earlier_type = true;
      }
    }
    const std::string term = tag.attribute("sboTerm");
    // Any opening tag with an sboTerm records it under its species attribute, for the modifier
    // list's end to read.
    if (!tag.end && !term.empty()) modifier_types[tag.attribute("species")] = term;

    if (tag.starts("species")) {
      names.declare(tag);
    } else if (tag.starts("reaction")) {
      current = std::make_unique<SbmlReaction>();
      current->id = sbmlReactionId(tag);
      // Only the exact text "true" makes a reaction reversible; a missing attribute counts as
      // irreversible.
      current->reversible = tag.attribute("reversible") == "true";
    } else if (tag.starts("listOfReactants") || tag.starts("listOfProducts") ||
               tag.starts("listOfModifiers")) {
      // Once any reactant list is met this stays true; read_model answers it, so a model without
      // one is not loaded.
      found_reactants = found_reactants || tag.name == "listOfReactants";
      collected.clear();
    } else if (tag.starts("speciesReference")) {
      const std::string id = tag.attribute("species");
      collected.emplace_back(id, names.of(id));
    } else if (tag.starts("modifierSpeciesReference")) {
      const std::string id = tag.attribute("species");
      // The editor's own SBML names the role by its term (CellDesigner by a modification type).
      const std::string type = has_earlier_type ? earlier_type : term;
      if (current) {
        if (type == "CATALYSIS" || type == kCatalystTerm) current->catalysts.push_back(names.of(id));
        if (type == "INHIBITION" || type == kInhibitorTerm) current->inhibitors.push_back(names.of(id));
      }
    }
    if (tag.ends("reaction")) {
      if (current) reactions.push_back(std::move(current));
      // Types hold per reaction: the next reaction's modifiers start from none.
      modifier_types.clear();
    } else if (tag.ends("listOfReactants")) {
      take_collected(&SbmlReaction::reactants);
    } else if (tag.ends("listOfProducts")) {
      take_collected(&SbmlReaction::products);
    } else if (tag.ends("listOfModifiers")) {
      // References gathered inside the modifier list take their role from the term recorded for
      // their species id; CellDesigner's type words are not matched here.
      for (const auto &reference : collected) {
        auto type = modifier_types.find(reference.first);
        if (!current || type == modifier_types.end()) continue;
        if (type->second == kCatalystTerm) current->catalysts.push_back(reference.second);
        if (type->second == kInhibitorTerm) current->inhibitors.push_back(reference.second);
      }
      collected.clear();
    }
  });
  if (!refusal_.empty()) {
    // Nothing of a refused model is offered or written.
    reactions.clear();
    status_message("'%s': %s", message_name(path).c_str(), refusal_.c_str());
    return false;
  }
  return found_reactants;
}

std::string GateSession::table_fault() const {
  // Checks the same catalysed reactions the table writes and stops at the first name
  // tableNameFault objects to, so at most one species is reported.
  for (const auto &reaction : reactions) {
    if (reaction->catalysts.empty()) continue;
    for (const auto *list :
         {&reaction->reactants, &reaction->products, &reaction->inhibitors, &reaction->catalysts})
      for (const std::string &name : *list) {
        const std::string why = tableNameFault(name);
        if (!why.empty()) return "species '" + message_name(name) + "': " + why;
      }
  }
  return std::string();
}

bool GateSession::write_kinetics_csv(const char *model_name, const char *file_path) {
  // A name the table cannot hold is never written: no row of it, no file.
  if (!table_fault().empty()) return false;
  std::FILE *file = std::fopen(file_path, "wb");
  if (!file) return false;
  platform::CLocaleScope c_locale;
  bool ok = std::fprintf(file, "LEGEND;Reseau Metabolique;%s;\n", model_name) >= 0;
  std::string legend = "LEGEND;Reversibilite;TypeCinetique;Nb Substrats;";
  for (int k = 1; k <= 4; ++k)
    legend += "Substrat " + std::to_string(k) + ";Coef Cinetique " + std::to_string(k) + ";";
  legend += "Nb Produits;";
  for (int k = 1; k <= 4; ++k)
    legend += "Produit " + std::to_string(k) + ";Coef Cinetique " + std::to_string(k) + ";";
  legend += "Nb Inhibiteurs;\n";
  ok = ok && std::fputs(legend.c_str(), file) >= 0;

  for (const auto &reaction : reactions) {
    if (!ok) break;
    if (reaction->catalysts.empty()) continue;
    std::string row = "REACBEGIN;";
    row += reaction->reversible ? "1;" : "0;";
    row += "RANDOM_SEQ;";
    row += std::to_string(reaction->reactants.size()) + ";";
    char number[32];
    for (std::size_t k = 0; k < 4; ++k) {
      if (k >= reaction->reactants.size()) {
        row += ";;";
        continue;
      }
      // Km from 0.1 to 50.0: rand() % 500 = 249 gives 250 / 10 = 25, written as "25 mM".
      const float km = static_cast<float>(std::rand() % 500 + 1) / 10.0f;
      std::snprintf(number, sizeof number, "%g", static_cast<double>(km));
      row += reaction->reactants[k] + ";" + number + " mM;";
    }
    row += std::to_string(reaction->products.size()) + ";";
    // More products than reactants: they all share one coefficient, drawn before the slots.
    const bool shared = reaction->products.size() > reaction->reactants.size();
    // Coefficients run from 50 to 399. With one reactant and two products, one draw, say 120, goes
    // to both products.
    const int shared_coefficient = shared ? std::rand() % 350 + 50 : 0;
    for (std::size_t k = 0; k < 4; ++k) {
      if (k >= reaction->products.size()) {
        row += ";;";
        continue;
      }
      const int coefficient = shared ? shared_coefficient : std::rand() % 350 + 50;
      row += reaction->products[k] + ";" + std::to_string(coefficient) + ";";
    }
    row += std::to_string(reaction->inhibitors.size()) + ";";
    for (const std::string &name : reaction->inhibitors) row += name + ";";
    // Inhibitors carry a count; catalysts follow with none, ending the row.
    for (const std::string &name : reaction->catalysts) row += name + ";";
    row += "\n";
    // A failed row stops the loop at the next reaction; the file is closed in any case, and the
    // answer needs both the writes and the close.
    ok = std::fputs(row.c_str(), file) >= 0;
  }
  return std::fclose(file) == 0 && ok;
}

int GateSession::gates_up_to_date() {
  const platform::FileStatus database = platform::file_status(database_path());
  // A missing model counts as time 0, so any existing database is then current; equal times count
  // as current too. A stale database answers 0 without lowering gates_ready.
  if (!database.exists || database.is_directory) return 0;
  const platform::FileStatus model = platform::file_status(model_path_);
  const std::int64_t model_time = model.exists ? model.modified : 0;
  if (database.modified < model_time) return 0;
  gates_ready = 1;
  return 1;
}

bool GateSession::extract_gates() {
  // Lowered first, so any failure below leaves the session without usable gates.
  gates_ready = 0;
  const std::string fault = table_fault();
  if (!fault.empty()) {
    status_message("Cannot write the kinetics file: %s", fault.c_str());
    return false;
  }
  const std::string kinetics = kinetics_file_name();
  bool ok = write_kinetics_csv(model_path_.c_str(), kinetics.c_str());
  if (ok) {
    ok = buildGateDatabase(model_path_.c_str(), base_path_.c_str(), 8,
                           static_cast<unsigned>(reactions_per_gate), kinetics.c_str(), false, nullptr, true,
                           true);
  } else {
    status_message("Cannot write the kinetics file %s", kinetics.c_str());
  }
  // Removed on both paths, including after a partial write.
  platform::remove_file(kinetics);
  gates_ready = ok ? 1 : 0;
  return ok;
}

int GateSession::find_implementations(const char *formula, const char *output) {
  if (!gates_ready) return -1;
  // The old set is freed before the new search starts, so the two are never held together.
  implementations_.reset();
  implementations_.reset(
      buildImplementations(base_path_.c_str(), formula ? formula : "", output ? output : ""));
  return implementationCount(implementations_.get());
}

int GateSession::take_implementations(ImplementationSet *set) {
  implementations_.reset(set);
  return implementationCount(set);
}

const char *GateSession::implementation_text(int index) {
  // Null also when no set has been found or taken yet.
  if (!implementations_ || index < 0 || index >= implementationCount(implementations_.get())) return nullptr;
  return implementationNetwork(implementations_.get(), index);
}

std::uint32_t GateSession::gate_count() const {
  std::FILE *file = std::fopen(database_path().c_str(), "rb");
  if (!file) return 0;
  std::uint32_t lines = 0;
  // The first line is a header and is not counted. For "H\nA\nB" the first line feed ends the
  // header, the second counts A, and the open B is added at the end, giving 2. An empty file or a
  // lone header gives 0.
  bool first = true, open_line = false;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        if (!first) ++lines;
        first = open_line = false;
      } else {
        open_line = true;
      }
    }
  }
  std::fclose(file);
  // A last line without its line feed is a gate all the same.
  return lines + (open_line && !first ? 1 : 0);
}

// This is the current implementation set's refusal, not the refusal_ kept from reading the model.
const char *GateSession::refusal() const { return implementationRefusal(implementations_.get()); }
