#include "editor/dialogs/paths.h"

#include <cstring>
#include <string>

#include "platform/destination.h"
#include "platform/directory.h"
#include "platform/platform.h"

namespace {

// The dialog directory: one for the whole run, the base of relative names.
std::string directory;

const std::string &current_directory() {
  if (directory.empty()) {
    directory = platform::working_directory();
    // A working directory that was removed cannot be read; the root is always there.
    if (directory.empty()) directory = "/";
  }
  return directory;
}

// Where the system's ".." after path leads, when path's last step is a symbolic link: the folder that
// holds the folder the link leads to, which need not be the folder the text names before the link.
// Answers false, with path as it was, when that step is no link.
bool up_from_link(std::string &path) {
  const platform::Destination d(path);
  if (!d.through_link()) return false;
  if (!d.is_directory() || !d.named()) {
    // A link that leads to no folder, or one the system refuses to follow: it finds nothing under it,
    // and the name is left for it to say so.
    path += "/..";
    return true;
  }
  path = d.path();
  const std::size_t slash = path.rfind('/');
  path.resize(slash == 0 ? 1 : slash);
  return true;
}

// Resolves ".", ".." and repeated separators of an absolute path. With links followed, as the system
// reads the name: a ".." after a symbolic link leads up from where the link leads; else as text.
void normalize(std::string &path, bool follow_links = true) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c != '/' || out.empty()) {
      out += c;
      continue;
    }
    const std::size_t n = out.size();
    if (out[n - 1] == '/') continue;
    if (n >= 2 && out[n - 1] == '.' && out[n - 2] == '/') {
      out.pop_back();
      continue;
    }
    if (n >= 3 && out[n - 1] == '.' && out[n - 2] == '.' && out[n - 3] == '/') {
      out.resize(n - 2);              // ends with the "/" before the ".." step
      if (out.size() == 1) continue;  // ".." at the root: the root stays
      out.pop_back();
      std::string linked = out;
      if (follow_links && up_from_link(linked)) {
        out = linked == "/" ? linked : linked + "/";
        continue;
      }
      const std::size_t folder = out.rfind('/');
      out.resize(folder + 1);
      continue;
    }
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  path.swap(out);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether the one-character item at p ('?', a class, or a plain character) takes c; *next is where
// the pattern goes on. A '[' with no ']' after it is a plain character.
bool item_takes(const char *p, const char *end, char c, const char **next) {
  if (*p == '?') {
    *next = p + 1;
    return true;
  }
  if (*p == '[') {
    if (const char *close = static_cast<const char *>(std::memchr(p + 1, ']', end - p - 1))) {
      *next = close + 1;
      const signed char ch = static_cast<signed char>(c);
      for (const char *q = p + 1; q < close;) {
        if (q + 2 < close && q[1] == '-') {
          if (static_cast<signed char>(q[0]) <= ch && ch <= static_cast<signed char>(q[2])) return true;
          q += 3;
        } else {
          if (static_cast<signed char>(*q) == ch) return true;
          ++q;
        }
      }
      return false;
    }
  }
  *next = p + 1;
  return *p == c;
}

// The pattern runs from p to end (not necessarily NUL-terminated); the name is. Every item but '*'
// takes exactly one character, so when the items after a star fail, only the last star needs to
// take one character more: the earlier stars' choices can never help. The work is thus at most the
// name's length times the pattern's, never a search through every way of sharing the name.
//
// A star with more pattern after it takes at most all but one of the remaining characters; this
// only shows in a pattern ending in two or more stars, which needs at least one character there.
bool glob(const char *p, const char *end, const char *n) {
  const char *star = nullptr;   // the pattern after the last run of stars
  const char *taken = nullptr;  // where the name stood after that run's last try
  for (;;) {
    if (p != end && *p == '*') {
      const char *run = p;
      while (p != end && *p == '*') ++p;
      if (p == end) return p - run == 1 || *n;
      star = p;
      taken = n;
      continue;
    }
    const char *next;
    if (p == end ? !*n : *n && item_takes(p, end, *n, &next)) {
      if (p == end) return true;
      p = next;
      ++n;
      continue;
    }
    // The items after a star need as many characters as they are long: once the name ran out under
    // them, taking more for the star cannot help.
    if (!star || !*n) return false;
    p = star;
    n = ++taken;
  }
}

}  // namespace

std::string after_last_slash(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string expand_path(const char *path) {
  if (!path) return current_directory();
  std::string expanded;
  if (path[0] == '/') {
    expanded = path;
    normalize(expanded);
  } else if (path[0] == '~') {
    if (path[1] && path[1] != '/') return path;
    const std::string home = platform::profile_folder();
    if (home.empty()) return path;
    if (!path[1]) {
      expanded = home;
    } else {
      expanded = home + "/" + (path + 2);
      normalize(expanded);
    }
  } else {
    expanded = current_directory() + "/" + path;
    normalize(expanded);
  }
  return expanded;
}

char *normalize_path(char *buffer) {
  if (!buffer) return buffer;
  std::string path(buffer);
  normalize(path, false);
  // Never longer than the text it came from.
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return buffer;
}

void remember_directory(const char *path) {
  if (!path) return;
  const char *slash = std::strrchr(path, '/');
  if (!slash) return;
  // The folder of "/name" is the root.
  directory.assign(path, slash == path ? 1 : static_cast<std::size_t>(slash - path));
}

const char *dialog_directory() { return current_directory().c_str(); }

bool glob_match(const char *pattern, const char *name) {
  if (!pattern || !name) return false;
  return glob(pattern, pattern + std::strlen(pattern), name);
}

bool match_pattern_list(const char *patterns, const char *name) {
  if (!name) return false;
  const char *p = patterns ? patterns : "";
  while (is_blank(*p)) ++p;
  for (;;) {
    const char *e = p;
    while (*e && !is_blank(*e)) ++e;
    if (glob(p, e, name)) return true;
    p = e;
    while (is_blank(*p)) ++p;
    if (!*p) return false;
  }
}
