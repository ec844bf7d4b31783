// Use clauses: makes the package a selected name of a use clause names
// visible in the current scope.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Handles one selected name of a use clause, given as the list of its
// identifiers (library, package, suffix): checks the library prefix and the
// "all" suffix (error 101 naming what is wrong) and inserts a copy of a
// package read earlier into the current scope's use tree; a package not
// read yet gets warning 29 (std_logic_1164 is accepted silently).
void process_use_selected_name(slisp_object* names);

}  // namespace vh
