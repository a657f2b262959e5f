// The simulator run as its own process by the command-line tests, with the descriptors they choose.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

// A child process running the executable in folder with the arguments given, standard output to the
// descriptor given (closed: -1), standard error to the file "err" there, and TMPDIR set to the
// temporary folder when one is given; its process id.
inline pid_t start_in(const std::string &folder, const std::vector<std::string> &args, int out,
                      const std::string &temporary_folder = std::string()) {
  std::vector<std::string> argv = {VIRIDANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> c;
  for (std::string &a : argv) c.push_back(&a[0]);
  c.push_back(nullptr);
  const std::string err_path = folder + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0 || chdir(folder.c_str()) != 0 || dup2(err, 2) < 0) _exit(127);
    if (out >= 0 ? dup2(out, 1) < 0 : close(1) != 0) _exit(127);
    if (!temporary_folder.empty()) setenv("TMPDIR", temporary_folder.c_str(), 1);
    execv(c[0], c.data());
    _exit(127);
  }
  return pid;
}

// Everything a descriptor gives until its end.
inline std::string read_to_end(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}
