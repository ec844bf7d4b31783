// Directory listing and the iteration over the directory entries whose
// names match a regular expression.
//
// Only one listing exists at a time: a new xpt_dir_contents or
// xpt_init_wild_file replaces the previous one (and xpt_init_wild_file also
// replaces the one expression that xpt_regcomp keeps). Names are listed in
// byte order, so that results do not depend on the file system.
#pragma once

// The names of all entries of the directory (".", ".." and hidden names
// included) in byte order, as a null-terminated array; null when the
// directory cannot be opened. The array and the names belong to the library
// and stay valid until the next listing.
char** xpt_dir_contents(const char* directory);

// Reports a failed set-up of the wildcard iteration: receives the message and
// the regular expression; its result is returned by xpt_init_wild_file.
using xpt_wild_report_fn = int (*)(const char* message, const char* expression);

// Lists the directory and compiles the expression for xpt_next_wild_file.
// When the listing fails, calls `report` with "directory could not be
// opened." and the expression and returns its result; when the expression
// does not compile, does the same with "xpt_regcomp error". Returns 0 when
// the iteration is ready.
int xpt_init_wild_file(const char* directory, const char* expression, xpt_wild_report_fn report);

// The next listed name that the expression matches anywhere in the name;
// null at the end (and from then on), and before any xpt_init_wild_file.
const char* xpt_next_wild_file();
