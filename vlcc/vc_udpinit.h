// Initial value codes of a sequential UDP's reg, as the parser stores them
// in the reg identifier: 1 none given, 2 `0`, 3 `1`, 4 `x`, 0 invalid.
#pragma once

namespace vc {

struct vc_expr;

// The code of the value of a UDP `initial` statement: a one-bit based
// number 0, 1 or x (X), or the integer 0 or 1. Anything else gives source
// error 19 and 0.
int get_udp_init_val(const vc_expr* value);
// The code of a reg without initial statement: 1.
int get_udp_default_val();

}  // namespace vc
