// Gate databases extracted, as the editor extracts them, from the generated networks of the gate
// extraction's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "formula_test_util.h"
#include "gates/enumeration_networks.h"
#include "gates/gate_extractor.h"

// The base path of the gate database of a generated network, in dir: extracted once per test binary
// and folder.
inline std::string generatedDatabase(const ScratchDir &dir, NetworkShape shape, int reactions) {
  static std::map<std::string, std::string> bases;
  const std::string name = std::string(networkShapeName(shape)) + std::to_string(reactions);
  const std::string base = dir.file(name);
  if (bases.count(name) && bases[name] == base) return base;
  const GeneratedNetwork net = generateNetwork(shape, reactions);
  writeFile(base + ".xml", editorSbml(net));
  writeFile(base + "_kinetics.csv", kineticsFile(net));
  testing::internal::CaptureStdout();
  const bool ok = buildGateDatabase((base + ".xml").c_str(), base.c_str(), 8, 3,
                                    (base + "_kinetics.csv").c_str(), false, nullptr, true, true);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok) << name;
  bases[name] = base;
  return base;
}
