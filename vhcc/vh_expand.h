// The end of an error-free run: the flattener started on the single
// top-level entity, and the removal of the intermediate files this run
// wrote.
#pragma once

#include <string>
#include <vector>

namespace vh {

// Runs `argv[0]` (found through PATH) with the arguments, without a shell,
// and waits for it. Returns its exit status (0 on success); a program that
// cannot be started prints "System Error: <reason>" and counts as status
// 127. On a non-zero status writes `message` to standard error.
int system_call(const std::vector<std::string>& argv, const char* message);

// Starts "flatr [-T] <entity>" on the single top-level entity (none: does
// nothing), then removes "linkage.c" and "linkage.o" when they did not
// exist before. Returns false when the flattener failed.
bool expand_and_link();

// After a successful expansion: when the top-level search found one entity
// (none: the search runs again and prints its message), removes the .smo
// and .sms files this run wrote in the current directory.
void wrap_up();

}  // namespace vh
