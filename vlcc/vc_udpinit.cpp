// Initial value codes of a sequential UDP (see vc_udpinit.h).
#include "vlcc/vc_udpinit.h"

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_tree.h"

namespace vc {

int get_udp_init_val(const vc_expr* value) {
  // The text must be exactly one character, tested before indexing further; a text of `01` fails
  // here and ends in the error.
  if (value && value->kind == EX_BASEDNUM && value->text() && value->text()[0] &&
      !value->text()[1]) {
    switch (value->text()[0]) {
      case '0': return 2;
      case '1': return 3;
      case 'x':
      case 'X': return 4;
      default: break;
    }
  } else if (value && value->kind == EX_INTEGER) {
    if (value->a.i == 0) return 2;
    if (value->a.i == 1) return 3;
  }
  // A null value also lands here, as does a one-character text like `z` through the default case.
  vcmsg(SEV_SOURCE_ERROR, 19);
  return 0;
}

int get_udp_default_val() { return 1; }

}  // namespace vc
