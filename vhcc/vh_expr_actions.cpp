// Name and expression actions (see vh_expr_actions.h).
#include "vhcc/vh_expr_actions.h"

#include "vhcc/front_standins.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_interface_actions.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

}  // namespace

bool expr_action(int production, yystype_record* value, yystype_record* top, int length) {
  (void)length;
  switch (production) {
    case 29:  // name : slice_or_index_name
      if (value->status != 2) value->token = nullptr;
      return true;
    case 30:  // name : attribute_name
      if (value->status != 1) {
        value->status = 0;
        not_implemented("Attribute name");
      }
      return true;
    case 32:  // name index_constraint
      if (!top[0].status) {
        value->status = 0;
        value->vtype = nullptr;
      } else if (!top[-1].token) {
        not_implemented("Nested index or slice name");
        value->status = 0;
      } else {
        slice_or_index_name(value, &top[0]);
      }
      return true;
    case 38:  // name XQUOTE XIDENT
      attribute_name(value, &top[0]);
      return true;
    default:
      return false;
  }
}

}  // namespace vh
