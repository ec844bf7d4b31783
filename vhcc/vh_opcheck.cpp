// Operand, port and label checks (see vh_opcheck.h).
#include "vhcc/vh_opcheck.h"

#include "vhcc/vh_predefined.h"

namespace vh {

int is_predefined_constid(const id_record* id) {
  return id && (id == stdvhdl_l_id || id == stdvhdl_r_id || id == stdvhdl_s_id ||
                id == stdbml_U_id || id == stdbml_C_id);
}

}  // namespace vh
