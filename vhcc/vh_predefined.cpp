// Handles of the predefined environment (see vh_predefined.h); all start NULL.
#include "vhcc/vh_predefined.h"

namespace vh {

type_record* ptr2int = nullptr;
type_record* ptr2bool = nullptr;
type_record* ptr2bit_vector = nullptr;
type_record* ptr2unknown = nullptr;

std::array<const_record*, 33> predefined_const{};
const_record* ptr2nilconst = nullptr;

scope_record* predefined_VHDL_scope = nullptr;

}  // namespace vh
