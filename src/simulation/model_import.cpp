#include "simulation/model_import.h"

#include <cstdio>
#include <cstring>

#include "simulation/import_reader.h"
#include "simulation/import_writer.h"
#include "simulation/layout.h"
#include "simulation/model_records.h"

namespace {

// Reading done: hands the caller what it found, lays the model out and writes it; the tables are
// reset whatever the outcome.
bool finish_import(bool read, char *out, int out_size, ImportedModel &model, std::string *reason) {
  if (import_tables.duration_read) model.duration = import_tables.duration;
  // As the label of the species' node reads back, which the writers compare with.
  const std::string name = name_label_text(import_tables.multi_conc_species);
  model.multi_conc_species = name.size() <= kMultiConcNameMax ? name : std::string();
  bool ok = false;
  if (read) {
    ModelLayout layout;
    if (layout.layout_model()) ok = write_native_network(layout, out, out_size > 0 ? out + out_size : out);
  }
  if (reason) *reason = ok ? std::string() : import_tables.failure;
  import_reset();
  return ok;
}

}  // namespace

bool import_reaction_text(char *out, int out_size, const char *text, ImportedModel &model,
                          std::string *reason) {
  import_reset();
  return finish_import(import_parse_text(text ? text : ""), out, out_size, model, reason);
}

bool import_reaction_file(const char *path, char *out, int out_size, ImportedModel &model,
                          std::string *reason) {
  if (reason) reason->clear();
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  import_reset();
  bool read = import_parse_stream(file);
  std::fclose(file);
  return finish_import(read, out, out_size, model, reason);
}
