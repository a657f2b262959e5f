// Path expansion for the dialogs and the file arguments, the dialog directory, and wildcard patterns.
// Paths are POSIX paths: "~" is the home folder, "/" the separator and the root.
#pragma once

#include <string>

// The absolute form of path: "~" and "~/..." from the home folder, a path starting with "/" as it
// stands, any other relative to the dialog directory; "." and ".." steps and repeated separators
// resolved. A ".." is resolved as the system resolves it (platform::Destination): after a symbolic
// link it leads up from the folder the link leads to (after one that leads to no folder, or that the
// system does not follow, it stays, and the name opens nothing, as for the system), so that the name
// answered opens the file the name given opens. A "~" followed by a name,
// or "~" without a home folder, answers path itself. A null path answers the dialog directory (taken
// from the working directory when still empty).
std::string expand_path(const char *path);
// Resolves ".", ".." and repeated separators of an absolute path in place, as text (no link is
// followed), and drops a trailing "/" (the root stays "/"); answers the buffer.
char *normalize_path(char *buffer);
// Makes the folder of path (the text before its last "/", or the root) the dialog directory; a path
// without "/" changes nothing.
void remember_directory(const char *path);
// The folder in which the dialogs start, without a trailing "/" (the root is "/"); taken from the
// working directory when still empty. Same as expand_path(nullptr).
const char *dialog_directory();
// The part of path after its last "/" (all of it when there is none).
std::string after_last_slash(const std::string &path);
// True when name matches the wildcard pattern: "*" any run, "?" any one character, "[...]" a class of
// characters and ranges. Case-sensitive.
bool glob_match(const char *pattern, const char *name);
// True when name matches one of the blank-separated patterns; an empty list matches only an empty name.
bool match_pattern_list(const char *patterns, const char *name);
