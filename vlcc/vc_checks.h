// Checks on declarations and instances that the grammar runs while it
// builds the parse tree.
#pragma once

#include <cstdint>

namespace vc {

struct vc_id;

// 1 when the identifier is a port, net or reg (class bits 4, 8, 16, 32, 64)
// declared as a vector, else 0.
int vc_is_vector_net(const vc_id* id);

// 1 when `bit` lies between the left and right values of the identifier's
// range (in either order), or of its second declaration's range; else 0.
int vc_is_bitnum_in_range(const vc_id* id, std::int32_t bit);

}  // namespace vc
