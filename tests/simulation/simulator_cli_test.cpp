// The simulator run mode of the real executable: every command-line case, its exit code and messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "sim_test_util.h"
#include "simulator_process.h"
#include "step_limit_cases.h"
#include "support/save_support.h"

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs the executable with the given arguments in folder, standard output and error to files; as the
// ordinary user when asked (code kCannotSwitchUser when the machine does not allow it). A run not ended
// within a minute is killed: code -1.
Outcome run_in(const std::string &folder, const std::vector<std::string> &args, bool as_nobody = false) {
  std::vector<std::string> argv = {VIRIDANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> c;
  for (std::string &a : argv) c.push_back(&a[0]);
  c.push_back(nullptr);
  const std::string out_path = folder + "/.stdout", err_path = folder + "/.stderr";
  Outcome o;
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(test_support::kNoGroup) != 0 ||
                      setuid(test_support::kNobody) != 0))
      _exit(test_support::kCannotSwitchUser);
    dup2(out, 1);
    dup2(err, 2);
    execv(c[0], c.data());
    _exit(127);
  }
  // A run that waits on another program fails the test instead of hanging it.
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pid_t done = 0;
  while (pid > 0 && (done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (pid > 0 && done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    o.err = "(still running after a minute)";
    return o;
  }
  if (done != pid) return o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = read_file(out_path);
  o.err = read_file(err_path);
  platform::remove_file(out_path);
  platform::remove_file(err_path);
  return o;
}

std::string usage() {
  return std::string("usage: ") + VIRIDANE_BINARY +
         " model\t[-v(erbose)]\n\t\t\t[-o(ut) "
         "output-file]\n\t\t\t[-d(etrministic)]\n\t\t\t[-s(equential)]\n\t\t\t"
         "[-npt (number of cores)]: prints the number of processors\n";
}

const char kModel[] =
    "A + B -> C | 0.5;\nC -> A + B | 0.001;\n[A] = 1 uM, 2 uM;\n[B] = 1 uM -> 3 uM : 1 uM;\n"
    "display (A, C #ff8000);\nduration = 3;\n";

}  // namespace

TEST(SimulatorCommandLine, RefusalsGiveTheirMessageAndExitCodeOne) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const std::string threads = std::to_string(platform::processor_count()) + " parallel threads\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-a"}, usage()},
      {{"-a", "m.ssa", "-o"}, usage()},
      {{"-a", "m.ssa", "-"}, usage()},  // a lone "-" is the output switch, missing its file
      {{"-a", "-v", "-s"}, usage()},    // no model
      {{"-a", "m.ssa", "-x"}, "unknown switch: '-x'\n" + usage()},
      {{"-a", "m.ssa", "-outfile", "f.gz"}, "unknown switch: '-outfile'\n" + usage()},
      {{"-a", "m.ssa", "-n", "-c"}, threads + "compile_model has been removed.\n"},
      {{"-a", "m.ssa", "-compile"}, "compile_model has been removed.\n"},
      {{"-a", "missing.ssa"}, "Cannot open 'missing.ssa'\n"},
      {{"-a", "."}, "Cannot open '.'\n"},  // opens, but reads as no model
  };
  for (const Case &c : cases) {
    const Outcome o = run_in(dir.path(), c.args);
    std::string joined;
    for (const std::string &a : c.args) joined += a + " ";
    EXPECT_EQ(o.code, 1) << joined;
    EXPECT_EQ(o.err, c.err) << joined;
    EXPECT_EQ(o.out, "") << joined;
  }
  EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
}

// A model that opened is refused with its own message alone, its line first.
TEST(SimulatorCommandLine, SyntaxErrorShowsItsMessageAlone) {
  ScratchFolder dir;
  write_file(dir.file("bad.ssa"), "A -> B | 0.5\n");
  const Outcome o = run_in(dir.path(), {"-a", "bad.ssa"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "2: reaction \"A\" -> \"B\": ';' expected, got: 'EOF'\n");
}

TEST(SimulatorCommandLine, DefaultRunWritesDataGz) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const Outcome o = run_in(dir.path(), {"-a", "m.ssa"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  const ResultsData r = parse_results(read_gz(dir.file("data.gz")));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.runs, 6u);
  EXPECT_EQ(r.points, 3u);
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(r.colours, (std::vector<std::string>{"e50b0b00", "ff800000"}));
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].name, "A");
  EXPECT_EQ(r.groups[0].copies, (std::vector<unsigned long>{602, 1204}));
  EXPECT_EQ(r.groups[1].name, "B");
  EXPECT_EQ(r.groups[1].copies.size(), 3u);
  // Run r starts with A's value r / 3.
  for (unsigned run = 0; run < r.runs; ++run) EXPECT_EQ(r.at(run, 0, 0), run < 3 ? 602u : 1204u);
}

namespace {

// A private copy of the full device where this process may make one, so that an output that went
// wrong could never replace the system's own; else /dev/full itself.
std::string full_device(const ScratchFolder &dir) {
  const std::string own = dir.file("full");
  if (mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    const int fd = open(own.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return own;
    }
    unlink(own.c_str());
  }
  return "/dev/full";
}

std::string link_target(const std::string &path) {
  char text[4096];
  const ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "(not a link)" : std::string(text, static_cast<std::size_t>(n));
}

mode_t kind_of(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

// Where -o sends the results: the exit code says whether they were written, and the output's name keeps
// what it points to. An output that cannot be written is refused with the system's reason before the
// model is even read (-v would show it read), a read-only file too, as nobody may be asked.
TEST(SimulatorCommandLine, TheOutputIsWrittenWhereItsNameLeadsOrTheRunFails) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  write_file(dir.file("real/r.gz"), "old results");
  ASSERT_EQ(symlink("real/r.gz", dir.file("link.gz").c_str()), 0);
  ASSERT_EQ(symlink("m.ssa", dir.file("model link").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("lonely").c_str(), 0600), 0);
  write_file(dir.file("read-only.gz"), "old results");
  ASSERT_EQ(chmod(dir.file("read-only.gz").c_str(), 0444), 0);
  // A folder the ordinary user may not write in, inside one it may enter.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0555), 0);
  const std::string full = full_device(dir);
  struct Case {
    std::string output;
    int code;
    std::string err;
    std::string results;  // the file that then holds the results ("" for none)
    bool as_nobody = false;
  } cases[] = {
      {"no/such/x.gz", 1, "Cannot save 'no/such/x.gz': No such file or directory\n", ""},
      {"folder", 1, "Cannot save 'folder': Is a directory\n", ""},
      {"/proc/x.gz", 1, "Cannot save '/proc/x.gz': No such file or directory\n", ""},
      {"locked/x.gz", 1, "Cannot save 'locked/x.gz': Permission denied\n", "", true},
      {"read-only.gz", 1, "Cannot save 'read-only.gz': it is read-only\n", ""},
      {"link.gz", 0, "", "real/r.gz"},
      {"pipe", 0, "", ""},
      // The model itself, however it is named: refused before anything runs.
      {"m.ssa", 1, "Cannot save 'm.ssa': it is the model file\n", ""},
      {"./m.ssa", 1, "Cannot save './m.ssa': it is the model file\n", ""},
      {"model link", 1, "Cannot save 'model link': it is the model file\n", ""},
      // Found only when written: the reason, and no results.
      {full, 1, "Cannot save '" + full + "': No space left on device\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    std::unique_ptr<test_support::FifoReader> reader;
    if (c.output == "pipe") reader = std::make_unique<test_support::FifoReader>(dir.file("pipe"));
    // Verbose: a model read before the refusal would show in its dump.
    const Outcome o = run_in(dir.path(), {"-a", "m.ssa", "-o", c.output, c.code ? "-v" : "-s"}, c.as_nobody);
    if (o.code == test_support::kCannotSwitchUser) continue;
    EXPECT_EQ(o.code, c.code);
    if (c.output != full) {
      EXPECT_EQ(o.err, c.err);
    } else {
      EXPECT_EQ(o.err.substr(o.err.size() >= c.err.size() ? o.err.size() - c.err.size() : 0), c.err);
    }
    if (!c.results.empty()) {
      EXPECT_TRUE(parse_results(read_gz(dir.file(c.results))).ok);
    }
    if (reader) {
      write_file(dir.file("piped.gz"), reader->received());
      EXPECT_TRUE(parse_results(read_gz(dir.file("piped.gz"))).ok) << reader->received().size() << " bytes";
    }
  }
  // Every name is what it was: the model's bytes, the links, the folder, the FIFOs, the device and the
  // read-only file.
  EXPECT_EQ(read_file(dir.file("m.ssa")), kModel);
  EXPECT_EQ(link_target(dir.file("link.gz")), "real/r.gz");
  EXPECT_EQ(link_target(dir.file("model link")), "m.ssa");
  EXPECT_EQ(kind_of(dir.file("folder")), static_cast<mode_t>(S_IFDIR));
  EXPECT_EQ(kind_of(dir.file("pipe")), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(kind_of(dir.file("lonely")), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(kind_of(full), static_cast<mode_t>(S_IFCHR));
  EXPECT_EQ(read_file(dir.file("read-only.gz")), "old results");
  EXPECT_FALSE(platform::file_status(dir.file("no")).exists);
  EXPECT_EQ(platform::list_folder(dir.path(), ".*.tmp*"), std::vector<std::string>{});
  EXPECT_EQ(platform::list_folder(dir.file("real"), ".*.tmp*"), std::vector<std::string>{});
  EXPECT_EQ(platform::list_folder(dir.file("locked"), "*"), std::vector<std::string>{});
}

namespace {

// A model whose results outgrow a pipe of one page at once: long species names in their head.
std::string model_of_long_names() {
  std::string text, shown;
  unsigned long state = 1;
  for (int i = 0; i < 400; i += 2) {
    std::string names[2];
    for (std::string &name : names) {
      name = "S" + std::to_string(i) + "_";
      for (int k = 0; k < 60; ++k) {
        state = state * 6364136223846793005ul + 1442695040888963407ul;
        name += "abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 33) % 36];
      }
      shown += (shown.empty() ? "" : ", ") + name;
    }
    text += names[0] + " -> " + names[1] + " | 0.001;\n[" + names[0] + "] = 1 uM;\n";
  }
  return text + "display (" + shown + ");\nduration = 3;\n";
}

}  // namespace

// A reader that leaves before it has the results, whether of the output file (a FIFO) or of standard
// output: the run says why and fails, and no signal ends it.
TEST(SimulatorCommandLine, AReaderThatLeavesFailsTheRunWithItsReason) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), model_of_long_names());
  ASSERT_EQ(mkfifo(dir.file("pipe.gz").c_str(), 0600), 0);
  {
    test_support::FifoReader reader(dir.file("pipe.gz"), 10);
    ASSERT_TRUE(reader.open_now());
    const Outcome o = run_in(dir.path(), {"-a", "m.ssa", "-o", "pipe.gz"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "Cannot save 'pipe.gz': Broken pipe\n");
    EXPECT_EQ(reader.received().size(), 10u);
  }
  // Standard output into a pipe whose reader takes ten bytes and leaves.
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  fcntl(channel[0], F_SETPIPE_SZ, 4096);
  const std::string err_path = dir.file(".stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(channel[1], 1);
    dup2(err, 2);
    execl(VIRIDANE_BINARY, VIRIDANE_BINARY, "-a", "m.ssa", "-o", "-", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  char first[10];
  std::size_t got = 0;
  while (got < sizeof first) {
    const ssize_t n = read(channel[0], first + got, sizeof first - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file(err_path), "Cannot save '-': Broken pipe\n");
}

// The output's name leads where the system opens it: the names of the program's own descriptors
// (standard output, /dev/fd/N, /proc/self/fd/N, a shell's ">(command)") are the pipes they hold; a
// link another user made in a shared folder is refused with that reason; a FIFO whose temporary
// content has no folder names that folder.
TEST(SimulatorCommandLine, TheOutputIsTheFileTheSystemOpensForItsName) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const std::string run = std::string("'") + VIRIDANE_BINARY + "' -a m.ssa -o ";
  struct Case {
    const char *what;
    std::string script;  // run in the folder by bash; "out" receives the results as text
    int code;
    std::string err;
  } cases[] = {
      {"standard output", run + "/dev/stdout 2>err | gzip -dc >out", 0, ""},
      {"a descriptor", run + "/dev/fd/3 3>&1 2>err | gzip -dc >out", 0, ""},
      {"this process's descriptor", run + "/proc/self/fd/1 2>err | gzip -dc >out", 0, ""},
      {"a shell's process substitution", run + ">(gzip -dc >out) 2>err; code=$?; wait $!; exit $code", 0, ""},
      {"a FIFO without a temporary folder", "TMPDIR=/nonexistent " + run + "pipe.gz 2>err", 1,
       "Cannot save 'pipe.gz': the temporary folder '/nonexistent' cannot hold it (No such file or directory)\n"},
  };
  ASSERT_EQ(mkfifo(dir.file("pipe.gz").c_str(), 0600), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    platform::remove_file(dir.file("out"));
    test_support::FifoReader reader(dir.file("pipe.gz"));
    ASSERT_TRUE(reader.open_now());
    EXPECT_EQ(platform::spawn_and_wait(
                  {"/bin/bash", "-c", "set -o pipefail; cd '" + dir.path() + "' && " + c.script}),
              c.code);
    EXPECT_EQ(read_file(dir.file("err")), c.err);
    if (c.code == 0) {
      const ResultsData r = parse_results(read_file(dir.file("out")));
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.runs, 6u);
    }
  }
  // Nothing was made under the names.
  EXPECT_EQ(platform::list_folder(dir.path(), "*"), (std::vector<std::string>{"err", "m.ssa", "pipe.gz"}));

  if (geteuid() != 0) GTEST_SKIP() << "the rest makes a link of another user's";
  ASSERT_EQ(mkdir(dir.file("shared").c_str(), 01777), 0);
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
  write_file(dir.file("secret"), "secret");
  ASSERT_EQ(symlink(dir.file("secret").c_str(), dir.file("shared/out.gz").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("shared/out.gz").c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  const Outcome o = run_in(dir.path(), {"-a", "m.ssa", "-o", "shared/out.gz"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err,
            "Cannot save 'shared/out.gz': it leads through a link another user made in a shared folder\n");
  EXPECT_EQ(read_file(dir.file("secret")), "secret");
}

// The command line waits for a reader that comes late, as every tool of the command line does: a pipe
// behind standard output and a FIFO, each of one page, whose reader starts only after 15 seconds (past
// the editor's limit of 10), get the whole results, the same bytes as a file.
TEST(SimulatorCommandLine, AReaderThatComesLateGetsTheWholeResults) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), model_of_long_names());
  ASSERT_EQ(run_in(dir.path(), {"-a", "m.ssa", "-o", "whole.gz"}).code, 0);
  const std::string whole = read_file(dir.file("whole.gz"));
  ASSERT_GT(whole.size(), 4096u);
  ASSERT_EQ(mkdir(dir.file("fifo").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo/late.gz").c_str(), 0600), 0);
  // The FIFO's reader is there (the run would be refused without one), but takes nothing yet.
  const int fifo = open(dir.file("fifo/late.gz").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  fcntl(fifo, F_SETPIPE_SZ, 4096);
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  fcntl(channel[0], F_SETPIPE_SZ, 4096);
  const pid_t to_stdout = start_in(dir.path(), {"-a", "m.ssa", "-o", "/dev/stdout"}, channel[1]);
  close(channel[1]);
  const pid_t to_fifo = start_in(dir.file("fifo"), {"-a", "../m.ssa", "-o", "late.gz"}, -1);
  // 15 seconds pass, unless a run gives up before.
  const auto late = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int status = 0;
  bool gave_up = false;
  while (!gave_up && std::chrono::steady_clock::now() < late) {
    gave_up = waitpid(to_stdout, &status, WNOHANG) != 0 || waitpid(to_fifo, &status, WNOHANG) != 0;
    if (!gave_up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(gave_up) << read_file(dir.file("err")) << read_file(dir.file("fifo/err"));
  fcntl(fifo, F_SETFL, 0);
  const std::string piped = read_to_end(channel[0]), through_fifo = read_to_end(fifo);
  close(channel[0]);
  close(fifo);
  EXPECT_EQ(test_support::answer_within(to_stdout), 0);
  EXPECT_EQ(test_support::answer_within(to_fifo), 0);
  EXPECT_EQ(read_file(dir.file("err")), "");
  EXPECT_EQ(read_file(dir.file("fifo/err")), "");
  EXPECT_TRUE(piped == whole) << piped.size() << " of " << whole.size() << " bytes";
  EXPECT_TRUE(through_fifo == whole) << through_fifo.size() << " of " << whole.size() << " bytes";
}

// The name of a descriptor is written into it as the shell opened it: ">>" appends the results after
// the members already in the file (a gzip file of several members reads as one), ">" writes them into
// the file it emptied, and nothing replaces the file. A descriptor not open says so; a socket takes
// the results as any writer's.
TEST(SimulatorCommandLine, TheNameOfADescriptorIsWrittenAsTheShellOpenedIt) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const std::string run = std::string("'") + VIRIDANE_BINARY + "' -a m.ssa -o ";
  struct Case {
    const char *what;
    std::string script;
    int code;
    std::string err;
    const char *before;  // what log.gz holds before the results ("": nothing of before)
  } cases[] = {
      {"appended", "printf 'earlier\\n' | gzip >log.gz && " + run + "/dev/stdout >>log.gz 2>err", 0, "",
       "earlier\n"},
      {"appended, by /dev/fd", "printf 'earlier\\n' | gzip >log.gz && " + run + "/dev/fd/3 3>>log.gz 2>err", 0,
       "", "earlier\n"},
      {"emptied", "printf 'earlier\\n' | gzip >log.gz && " + run + "/dev/stdout >log.gz 2>err", 0, "", ""},
      {"a descriptor not open", run + "/dev/fd/3 2>err", 1, "Cannot save '/dev/fd/3': Bad file descriptor\n",
       nullptr},
      {"standard output closed", run + "/dev/stdout >&- 2>err", 1,
       "Cannot save '/dev/stdout': Bad file descriptor\n", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    platform::remove_file(dir.file("log.gz"));
    write_file(dir.file("log.gz"), "");
    struct stat before;
    ASSERT_EQ(stat(dir.file("log.gz").c_str(), &before), 0);
    EXPECT_EQ(platform::spawn_and_wait({"/bin/bash", "-c", "cd '" + dir.path() + "' && " + c.script}), c.code);
    EXPECT_EQ(read_file(dir.file("err")), c.err);
    struct stat after;
    ASSERT_EQ(stat(dir.file("log.gz").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (!c.before) continue;
    const std::string text = read_gz(dir.file("log.gz"));
    const std::string earlier = c.before;
    EXPECT_EQ(text.substr(0, earlier.size()), earlier);
    const ResultsData r = parse_results(text.substr(earlier.size()));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.runs, 6u);
  }

  // A socket behind standard output.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const pid_t pid = start_in(dir.path(), {"-a", "m.ssa", "-o", "/dev/stdout"}, pair[0]);
  close(pair[0]);
  const std::string received = read_to_end(pair[1]);
  close(pair[1]);
  EXPECT_EQ(test_support::answer_within(pid), 0) << read_file(dir.file("err"));
  write_file(dir.file("received.gz"), received);
  EXPECT_TRUE(parse_results(read_gz(dir.file("received.gz"))).ok) << received.size() << " bytes";
}

// From a working folder whose path is longer than any path the system takes by name, the output and
// the model are named relative to it as anywhere: a file there is replaced, a new one made.
TEST(SimulatorCommandLine, AWorkingFolderLongerThanAnyPathTakesRelativeNames) {
  ScratchFolder dir;
  const std::string step(200, 'd');
  std::string steps;
  int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(mkdirat(folder, step.c_str(), 0755), 0);
    const int next = openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
    ASSERT_GE(folder, 0);
    steps += "cd " + step + " && ";
  }
  const auto put = [&](const char *name, const std::string &bytes) {
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  };
  const auto take = [&](const char *name) {
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
    std::string bytes = fd >= 0 ? read_to_end(fd) : "(none)";
    if (fd >= 0) close(fd);
    return bytes;
  };
  put("m.ssa", kModel);
  put("old.gz", "old results");
  for (const char *output : {"old.gz", "new.gz"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(platform::spawn_and_wait({"/bin/bash", "-c",
                                        "cd '" + dir.path() + "' && " + steps + "'" + VIRIDANE_BINARY +
                                            "' -a m.ssa -o " + output + " 2>err"}),
              0);
    EXPECT_EQ(take("err"), "");
    write_file(dir.file("copy.gz"), take(output));
    EXPECT_TRUE(parse_results(read_gz(dir.file("copy.gz"))).ok);
  }
  close(folder);
}

// Where /proc is not mounted (a minimal container, a chroot), the model is read and the results are
// written, to a file and to standard output.
TEST(SimulatorCommandLine, TheCommandLineNeedsNoProc) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime reads its options and the program's threads from /proc; the platform's
  // own test of this runs under it in process.
  GTEST_SKIP() << "a sanitized program cannot run without /proc";
#endif
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  write_file(dir.file("old.gz"), "old results");
  const std::string script =
      std::string("'") + VIRIDANE_BINARY + "' -a m.ssa -o old.gz 2>err && '" + VIRIDANE_BINARY +
      "' -a m.ssa -o /dev/stdout 2>>err >piped.gz";
  const pid_t pid = fork();
  if (pid == 0) {
    // A mount namespace of the child's own, /proc hidden under an empty file system.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, "size=16k") != 0)
      _exit(77);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  const int code = test_support::answer_within(pid);
  if (code == 77) GTEST_SKIP() << "this machine does not let a test hide /proc";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_file(dir.file("err")), "");
  EXPECT_TRUE(parse_results(read_gz(dir.file("old.gz"))).ok);
  EXPECT_TRUE(parse_results(read_gz(dir.file("piped.gz"))).ok);
}

// In a folder that everyone may write in and whose sticky bit keeps each name its owner's, what another
// user made is not the superuser's to follow or fill: a FIFO or a file there is not written, a link
// there is not read as the model, and each refusal says why. The FIFO's reader gets nothing, the file
// keeps its bytes.
TEST(SimulatorCommandLine, WhatAnotherUserMadeInASharedFolderIsRefusedWithItsReason) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes files of another user's";
  ScratchFolder dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  write_file(dir.file("m.ssa"), kModel);
  const std::string shared = dir.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chown(shared.c_str(), 1, 1), 0);
  ASSERT_EQ(mkfifo((shared + "/res.gz").c_str(), 0666), 0);
  write_file(shared + "/res2.gz", "");
  ASSERT_EQ(symlink(dir.file("m.ssa").c_str(), (shared + "/planted.ssa").c_str()), 0);
  for (const char *name : {"res.gz", "res2.gz", "planted.ssa"})
    ASSERT_EQ(lchown((shared + "/" + name).c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  const int reader = open((shared + "/res.gz").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-a", "m.ssa", "-o", "shared/res.gz"},
       "Cannot save 'shared/res.gz': it is a FIFO another user made in a shared folder\n"},
      {{"-a", "m.ssa", "-o", "shared/res2.gz"},
       "Cannot save 'shared/res2.gz': it is a file another user made in a shared folder\n"},
      {{"-a", "shared/planted.ssa", "-o", "out.gz"},
       "Cannot open 'shared/planted.ssa': it leads through a link another user made in a shared folder\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    const Outcome o = run_in(dir.path(), c.args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, c.err);
  }
  char got[16];
  EXPECT_LE(read(reader, got, sizeof got), 0);
  close(reader);
  EXPECT_EQ(read_file(shared + "/res2.gz"), "");
  EXPECT_FALSE(platform::file_status(dir.file("out.gz")).exists);
}

TEST(SimulatorCommandLine, VerboseDumpsTheModelAndTimesTheRuns) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const Outcome o = run_in(dir.path(), {"-a", "-v", "m.ssa", "-npt"});
  EXPECT_EQ(o.code, 0);
  const std::string threads = std::to_string(platform::processor_count()) + " parallel threads\n";
  EXPECT_EQ(o.err.rfind(threads, 0), 0u) << o.err;
  EXPECT_NE(o.err.find("init (A) = 602, 1204\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("A + B -> C [0.5];\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("#simulations = 6, #species = 3, #reactions = 2\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("\nSimulated time: 3 s, Simulation time: "), std::string::npos) << o.err;
  EXPECT_TRUE(platform::file_status(dir.file("data.gz")).exists);
}

TEST(SimulatorCommandLine, HyphenOutputIsTheGzipStreamOnStandardOutput) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const Outcome o = run_in(dir.path(), {"-a", "m.ssa", "-sequential", "-d", "-out", "-"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
  EXPECT_FALSE(platform::file_status(dir.file("-")).exists);
  write_file(dir.file("captured.gz"), o.out);
  ASSERT_GE(o.out.size(), 2u);
  EXPECT_EQ(o.out.substr(0, 2), "\x1f\x8b");
  const ResultsData r = parse_results(read_gz(dir.file("captured.gz")));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.runs, 6u);
}

TEST(SimulatorCommandLine, SequentialAndPoolGiveByteIdenticalFiles) {
  // Each process starts the seed sequence afresh, so the two files must agree byte for byte: with few
  // runs (one per worker) and with many (two interleaved per worker).
  ScratchFolder dir;
  const std::string many = std::string(kModel) + "[D] = 1 mM -> 20 mM : 1 mM;\n";
  for (const std::string &model : {std::string(kModel), many}) {
    write_file(dir.file("m.ssa"), model);
    for (bool deterministic : {false, true}) {
      std::vector<std::string> pool = {"-a", "m.ssa", "-o", "pool.gz"};
      std::vector<std::string> sequential = {"-a", "m.ssa", "-s", "-o", "seq.gz"};
      if (deterministic) {
        pool.push_back("-d");
        sequential.push_back("-d");
      }
      EXPECT_EQ(run_in(dir.path(), pool).code, 0);
      EXPECT_EQ(run_in(dir.path(), sequential).code, 0);
      const std::string a = read_file(dir.file("pool.gz"));
      EXPECT_FALSE(a.empty());
      EXPECT_EQ(a, read_file(dir.file("seq.gz"))) << deterministic << " " << model.size();
    }
  }
  // A later model path replaces an earlier one.
  EXPECT_EQ(run_in(dir.path(), {"-a", "missing.ssa", "m.ssa", "-o", "later.gz"}).code, 0);
  EXPECT_TRUE(platform::file_status(dir.file("later.gz")).exists);
}

TEST(SimulatorCommandLine, AModelThatSimulatesNoTimeIsRefused) {
  ScratchFolder dir;
  const std::string reactions = "A -> B | 0.001;\n[A] = 1 uM;\ndisplay (A, B);\n";
  for (const char *duration : {"", "duration = 0;\n", "duration = 0.9;\n"}) {
    SCOPED_TRACE(duration);
    write_file(dir.file("m.ssa"), reactions + duration);
    const Outcome o = run_in(dir.path(), {"-a", "m.ssa"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "Simulation length is 0 s: the model needs a duration (\"duration = <seconds>;\")\n");
    EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
  }
}

TEST(SimulatorCommandLine, HeldCountsAreSaidByBothEnginesAndStayHeld) {
  // B gains a tenth of A's 4.2e9 molecules every step: past 2^32 within the first second. A doubling A
  // passes 2^32 in the first second too, and would pass every double some seconds later: it stays held,
  // as the message says, for every second that follows.
  const struct {
    const char *model;
    unsigned curve;
  } cases[] = {
      {"A -> B + A | 0.1;\n[A] = 7000 mM;\nduration = 3;\ndisplay (A, B);\n", 1},
      {"A -> A + A | 0.01; [A] = 1 mM; display (A); duration = 12;", 0},
  };
  ScratchFolder dir;
  for (const auto &c : cases) {
    write_file(dir.file("m.ssa"), c.model);
    for (bool deterministic : {false, true}) {
      SCOPED_TRACE(std::string(deterministic ? "deterministic: " : "stochastic: ") + c.model);
      std::vector<std::string> args = {"-a", "m.ssa", "-o", "held.gz"};
      if (deterministic) args.push_back("-d");
      const Outcome o = run_in(dir.path(), args);
      EXPECT_EQ(o.code, 0);
      EXPECT_EQ(o.err, "Molecule counts reached 4294967295 in 1 of 1 runs and were held there\n");
      const ResultsData r = parse_results(read_gz(dir.file("held.gz")));
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.at(0, c.curve, 0), c.curve ? 0u : 602252u);
      if (c.curve) {
        EXPECT_EQ(r.at(0, 0, 1), 4215763999u);  // A stays what it was
      }
      for (unsigned p = 1; p < r.points; ++p) EXPECT_EQ(r.at(0, c.curve, p), 4294967295ul) << "second " << p;
    }
  }
}

// Every refusal of a model names its line, and its reaction where it has one, with its numbers as they
// are written; nothing says the file that opened could not be.
TEST(SimulatorCommandLine, RefusalsNameTheirLineAndReactionAlone) {
  const std::string many_runs = "[A] = 1 uM -> 128 uM : 1 uM;\n[B] = 1 uM -> 128 uM : 1 uM;\n"
                                "[C] = 1 uM -> 128 uM : 1 uM;\n[D] = 1 uM -> 128 uM : 1 uM;\n"
                                "[F] = 1 uM -> 128 uM : 1 uM;\nduration = 1;\n";
  const struct {
    std::string model;
    std::string said;
  } cases[] = {
      {"duration = 5;\nE : S -> P | 0 mM - 10;\n",
       "2: reaction \"E\" : \"S\" -> \"P\": KM 0 mM of \"S\" gives no finite binding rate\n"},
      {"duration = 5;\nE : S + T -> P | 1 mM,\n0.0 uM - 10;\n",
       "3: reaction \"E\" : \"S\" + \"T\" -> \"P\": KM 0.0 uM of \"T\" gives no finite binding rate\n"},
      {"duration = 5;\nE : I | 0 uM;\n",
       "2: inhibition \"E\" : \"I\": constant 0 uM gives no finite binding rate\n"},
      {"duration = 5;\n[A] = 1 mM -> 2 mM : 0 mM;\n", "2: range step must be above 0, got 0 mM\n"},
      {"A -> B | 0.5;\nduration = 2147483648;\n", "2: duration too long: 2147483648 s (max = 429496 s)\n"},
      {"duration = 4294967296;\n", "1: duration too long: 4294967296 s (max = 429496 s)\n"},
      {"duration = 5;\n[A] = 1 uM,\n7200 mM;\n", "3: initial concentration too large: 7200 mM\n"},
      {"duration = 5;\nE : S -> P | 1 mM - abc;\n",
       "2: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: 'abc'\n"},
      {many_runs, "Too many runs: the initial values make more than 4294967295 combinations\n"},
  };
  ScratchFolder dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.model);
    write_file(dir.file("m.ssa"), c.model);
    const Outcome o = run_in(dir.path(), {"-a", "m.ssa"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, c.said);
    EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
  }
}

// An enzyme's full complex is catalysed at Kcat / 10000 per step. Past a rate of 1, more than the whole
// complex would be catalysed in the step, so such an enzyme is refused before the runs, in either
// engine, with the largest Kcat the step takes, 10000 (9999.9996 reads as that float); up to it, the
// substrate is all made product within the first second, as the continuous model has it, and nothing
// is said.
TEST(SimulatorCommandLine, AnEnzymeTooFastForTheStepIsRefused) {
  const struct {
    const char *kcat;
    bool simulated;
  } cases[] = {{"5000", true},        {"9999.9996", true}, {"10000", true}, {"10000.001", false},
               {"99999.9922", false}, {"1e6", false},      {"3e38", false}};
  ScratchFolder dir;
  for (const auto &c : cases) {
    write_file(dir.file("m.ssa"), std::string("[S] = 1 mM;\n[E] = 0.01 mM;\nE : S -> P | 0.5 mM - ") + c.kcat +
                                      ";\ndisplay (S, P);\nduration = 2;\n");
    for (bool deterministic : {false, true}) {
      SCOPED_TRACE(std::string(c.kcat) + (deterministic ? ", deterministic" : ", stochastic"));
      std::vector<std::string> args = {"-a", "m.ssa", "-o", "out.gz"};
      if (deterministic) args.push_back("-d");
      platform::remove_file(dir.file("out.gz"));
      const Outcome o = run_in(dir.path(), args);
      if (!c.simulated) {
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.err, std::string("3: reaction \"E\" : \"S\" -> \"P\": Kcat ") + c.kcat +
                             " too large for the 1/10000 s step (max = 10000)\n");
        EXPECT_FALSE(platform::file_status(dir.file("out.gz")).exists);
        continue;
      }
      EXPECT_EQ(o.code, 0);
      EXPECT_EQ(o.err, "");
      const ResultsData r = parse_results(read_gz(dir.file("out.gz")));
      ASSERT_TRUE(r.ok);
      ASSERT_EQ(r.points, 2u);
      EXPECT_EQ(r.at(0, 0, 0), 602252u);
      // At half the largest Kcat the substrate is converted within a second.
      if (std::string(c.kcat) == "5000") {
        EXPECT_LT(r.at(0, 0, 1), 602252u / 100);
        EXPECT_GT(r.at(0, 1, 1), 602252u / 100 * 99);
      }
    }
  }
}

// Every kind of elementary reaction at the largest value of its constant that the step takes, and at
// the first it refuses, in both engines, the longest words first: the refusal names the line and the
// reaction, and the largest value simulates and says what the step made of it, each on one line that
// the status line would hold whole.
TEST(SimulatorCommandLine, EveryKindOfElementaryReactionAtItsLargestAndFirstRefusedValue) {
  std::vector<step_limit_cases::Case> cases = step_limit_cases::cases();
  auto refusal = [](const step_limit_cases::Case &c) {
    return std::to_string(c.line) + ": " + c.reaction + ": " + c.refusal + "\n";
  };
  std::stable_sort(cases.begin(), cases.end(),
                   [&](const auto &a, const auto &b) { return refusal(a).size() > refusal(b).size(); });
  ScratchFolder dir;
  for (const auto &c : cases) {
    for (bool deterministic : {false, true}) {
      SCOPED_TRACE(c.kind + (deterministic ? ", deterministic" : ", stochastic"));
      std::vector<std::string> args = {"-a", "m.ssa", "-o", "out.gz"};
      if (deterministic) args.push_back("-d");
      platform::remove_file(dir.file("out.gz"));
      write_file(dir.file("m.ssa"), c.model(c.refused));
      const Outcome refused = run_in(dir.path(), args);
      EXPECT_EQ(refused.code, 1);
      EXPECT_EQ(refused.err, refusal(c));
      EXPECT_LE(refused.err.size(), 127u + 1);
      EXPECT_FALSE(platform::file_status(dir.file("out.gz")).exists);
      write_file(dir.file("m.ssa"), c.model(c.accepted));
      const Outcome taken = run_in(dir.path(), args);
      EXPECT_EQ(taken.code, 0);
      EXPECT_EQ(taken.err, c.said_line());
      EXPECT_LE(taken.err.size(), 127u + 1);
      EXPECT_TRUE(parse_results(read_gz(dir.file("out.gz"))).ok);
    }
  }
}
