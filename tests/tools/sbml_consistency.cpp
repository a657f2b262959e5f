// libSBML's consistency check of an SBML file, as a program of its own: a test binary that holds the
// editor's classes cannot load libSBML beside them (both have a class List at global scope).
// Prints each error but those about the editor's two attributes, one a line; exits with 0 when there
// is none, 1 when there are, 2 when the file cannot be read.
#include <sbml/SBMLTypes.h>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s file.xml\n", argv[0]);
    return 2;
  }
  std::unique_ptr<SBMLDocument> doc(readSBMLFromFile(argv[1]));
  if (!doc || doc->getNumErrors(LIBSBML_SEV_FATAL) > 0) return 2;
  doc->checkConsistency();
  int errors = 0;
  for (unsigned i = 0; i < doc->getNumErrors(); ++i) {
    const SBMLError *e = doc->getError(i);
    if (e->getSeverity() < LIBSBML_SEV_ERROR) continue;
    const std::string message = e->getMessage();
    if (message.find("mainsubstract") != std::string::npos || message.find("mainproduct") != std::string::npos)
      continue;
    std::printf("%u: %s\n", e->getErrorId(), message.c_str());
    ++errors;
  }
  return errors ? 1 : 0;
}
