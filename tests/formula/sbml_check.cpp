// libSBML as an independent checker of the implementation texts. No header of the program that
// declares Reaction may be included here.
#include <sbml/SBMLTypes.h>

#include <memory>
#include <string>

std::string sbmlProblems(const std::string &text) {
  std::unique_ptr<SBMLDocument> doc(readSBMLFromString(text.c_str()));
  doc->checkConsistency();
  std::string problems;
  for (unsigned i = 0; i < doc->getNumErrors(); ++i) {
    const SBMLError *e = doc->getError(i);
    const std::string message = e->getMessage();
    if (message.find("'mainsubstract' is not part") != std::string::npos ||
        message.find("'mainproduct' is not part") != std::string::npos)
      continue;
    problems += std::to_string(e->getErrorId()) + " " + message + "\n";
  }
  return problems;
}
