// Path expansion for the dialogs and the file arguments, the dialog directory, and wildcard patterns.
// Paths are POSIX paths: "~" is the home folder, "/" the separator and the root.
#pragma once

// The absolute form of path. A null path answers the dialog directory (taken from the working
// directory when still empty). The answer stays valid until the next expansion.
const char *expand_path(const char *path);
// Resolves ".", ".." and repeated separators of an absolute path in place; answers the buffer.
char *normalize_path(char *buffer);
// Makes the folder of path the dialog directory.
void remember_directory(const char *path);
// The folder in which the dialogs start, with its trailing "/".
const char *dialog_directory();
// True when name matches the wildcard pattern ("*" and "?").
bool glob_match(const char *pattern, const char *name);
// True when name matches one of the blank-separated patterns; an empty list matches only an empty name.
bool match_pattern_list(const char *patterns, const char *name);
