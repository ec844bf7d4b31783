// Operand, port and label checks: the predefined-constant test.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// 1 when the identifier is one of the predefined constants l, r, s, U or C
// (their handles), else 0.
int is_predefined_constid(const id_record* id);

}  // namespace vh
