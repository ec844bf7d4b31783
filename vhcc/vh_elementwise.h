// Element-wise expressions: the width of a vector type.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// The number of elements of a vector type: for a memory type the width of
// its word type, else |right - left| + 1 of the first index range; the
// maximum int when the type has no index range or a bound is open
// (2147483647) or the count exceeds an int.
int vector_width(type_record* type);

}  // namespace vh
