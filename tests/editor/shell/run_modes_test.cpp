#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct RunResult {
  int code;
  std::string err;
};
// Runs the real executable (after the environment words given) so the usage text is checked byte
// for byte on standard error.
RunResult run_with(const std::string &environment, const std::string &args) {
  std::string cmd = environment + std::string(VIRIDANE_BINARY) + " " + args + " 2>&1 >/dev/null";
  RunResult r{-1, ""};
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.err.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
RunResult run_program(const std::string &args) { return run_with("", args); }
std::string usage(const std::string &p) {
  return "Usage:\n 1. to run as Torvane:\t" + p +
         " -a model\n\t\t\t    [-v(erbose)]\n\t\t\t    [-o(ut) output-file]\n\t\t\t    "
         "[-d(etrministic)]\n\t\t\t  "
         "  [-s(equential)]\n\t\t\t    [-npt (number of cores)]: prints the number of processors\n\n 2. to run as Vistrel:\t" +
         p +
         " -v\n\t\t\t    [- / data_file]\n\t\t\t    [-d(elete)]\n\t\t\t    [-r(everse video)]\n\n    . if no "
         "data file is specified 'data.gz' is used\n    . '-' specifies the standard input\n    . gzipped "
         "input "
         "data files are welcome\n    . '-d' removes the data file after loading it\n\n 3. otherwise the "
         "editor is "
         "launched with one tab per file:\n        " +
         p +
         " [file_1 [file_2 ... file_N]]\n    The files arguments are not mandatory: without argument\n    an "
         "empty tab is created\n";
}
}  // namespace

TEST(RunModes, HelpPrintsUsageByteForByte) {
  for (const char *args : {"-h", "-help", "a.net -hx", "-va -h"}) {
    RunResult r = run_program(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(r.err, usage(VIRIDANE_BINARY)) << args;
  }
}

TEST(RunModes, ViewerAndSimulatorOnlyAsExactFirstArgument) {
  // "-v"/"-a" first win over a later "-h"; elsewhere they are file names.
  EXPECT_NE(run_program("-v -h").err, usage(VIRIDANE_BINARY));
  EXPECT_NE(run_program("-a -h").err, usage(VIRIDANE_BINARY));
  EXPECT_EQ(run_program("x.net -v -h").err, usage(VIRIDANE_BINARY));
  // "-a" hands the rest to the simulator, which names the program by its own path.
  RunResult a = run_program("-a");
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(a.err.rfind(std::string("usage: ") + VIRIDANE_BINARY + " model\t", 0), 0u) << a.err;
  EXPECT_EQ(run_program("-a -h").err.rfind("unknown switch: '-h'\n", 0), 0u);
}

// Without an X display the editor and the viewer say what is missing; the usage and the simulator
// need none.
TEST(RunModes, WithoutADisplay) {
  const std::string folder = "/tmp/viridane_no_display_" + std::to_string(getpid());
  ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
  const std::string data = folder + "/data.txt", model = folder + "/model.ssa";
  std::FILE *f = std::fopen(data.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("1 1 3\nA\nff000000\n0\n0\n4294967295\n5\n", f);
  std::fclose(f);
  f = std::fopen(model.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("duration = 1;\n[A] = 1 uM;\nE : A -> B | 1 mM - 1;\ndisplay (A);\n", f);
  std::fclose(f);
  const std::string unset = "env -u DISPLAY USERPROFILE=" + folder + " ";
  const std::string message = "viridane: cannot open the X display (is DISPLAY set?)\n";
  for (const std::string &args : std::vector<std::string>{"", "a.net", "-v " + data}) {
    RunResult r = run_with(unset, args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err, message) << args;
  }
  // A display that no server answers is named.
  RunResult r = run_with("DISPLAY=:65000 USERPROFILE=" + folder + " ", "");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "viridane: cannot open the X display ':65000'\n");
  // The viewer's own refusals come first.
  EXPECT_EQ(run_with(unset, "-v " + folder + "/missing").err, "Cannot open '" + folder + "/missing'\n");
  RunResult help = run_with(unset, "-h");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, usage(VIRIDANE_BINARY));
  RunResult simulated = run_with(unset, "-a " + model + " -o " + folder + "/out.gz");
  EXPECT_EQ(simulated.code, 0) << simulated.err;
  EXPECT_EQ(std::system(("test -s " + folder + "/out.gz").c_str()), 0);
  std::system(("rm -rf " + folder).c_str());
}
