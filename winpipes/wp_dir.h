// The per-user directory that holds the extension's FIFOs and DDE sockets.
//
// Every pipe name and every DDE endpoint lives flat in one directory owned by
// the user with mode 0700, so no other user can open, replace or connect to
// them. The directory is `$WINPIPES_DIR` when that is set (tests use it to
// keep their endpoints apart), otherwise `/tmp/winpipes-<uid>`. It is created
// when missing and checked before every use: a directory (not a symlink),
// owned by the effective uid, with no permission bits for group or others.
#pragma once

#include <string>

namespace wp {

// Returns the checked directory path, creating it when missing. On failure
// returns an empty string with errno set (EPERM for a directory that fails
// the ownership or mode check, ENOTDIR for something that is not one).
std::string user_dir();

// Checks one existing directory as user_dir() does; true when it passes,
// else false with errno set.
bool check_private_dir(const std::string& dir);

}  // namespace wp
