// Folders as the dialogs see them: the working directory, the entries of a folder in the order the
// system gives them, and what a path names.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The process's working directory; empty when it cannot be read.
std::string working_directory();

enum class EntryKind { missing, directory, executable, file };
// What path names, links followed. A file is executable when its status carries an execute bit.
EntryKind entry_kind(const std::string &path);

inline bool is_directory(const std::string &path) { return entry_kind(path) == EntryKind::directory; }

// Calls visit with the name of every entry of folder ("." and ".." included), in the system's order.
// False when the folder cannot be read; error then holds the system's reason.
bool for_each_entry(const std::string &folder, const std::function<void(const char *name)> &visit,
                    std::string *error = nullptr);

}  // namespace platform
