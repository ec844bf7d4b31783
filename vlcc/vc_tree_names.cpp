// Parse-tree constructors that look names up and declare them: identifier
// expressions and constant bits as supply-net references.
#include <string_view>

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

vc_expr* ident_expr(vc_id* id) { return makeexpr(EX_IDENT, 0, 0.0, id, nullptr, nullptr); }

// Appends an identifier to the nets of the module that owns `scope`.
void add_to_module_nets(vc_id* id, const vc_scope* scope) {
  if (scope && scope->owner && scope->owner->idclass == ID_MODULE) {
    list_append(id, module_of(scope->owner)->nets);
  }
}

// The module's net KYP_SUPPLY0 or KYP_SUPPLY1, declared on first use.
vc_id* supply_net(vc_id* module, bool one) {
  const std::string_view name = one ? "KYP_SUPPLY1" : "KYP_SUPPLY0";
  vc_scope* scope = module_of(module)->scope;
  vc_id* id = finddecl_in_scope(name, scope);
  if (!id) {
    id = declare_implicit_net(name, one ? NET_SUPPLY1 : NET_SUPPLY0, scope);
    list_append(id, module_of(module)->nets);
  }
  return id;
}

bool unknown_bit(char c) { return c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?'; }

}  // namespace

vc_expr* make_ident_expr(std::string_view name, std::int32_t idclass) {
  if (vc_id* id = finddecl(name, currentscope)) return ident_expr(id);
  vc_id* id;
  if (in_terminal_list) {
    id = declare_implicit_net(name, default_nettype, currentscope);
    add_to_module_nets(id, currentscope);
  } else {
    vcmsg(SEV_SOURCE_ERROR, 4, name);
    id = declare_ident(currentscope, name, idclass);
  }
  return ident_expr(id);
}

vc_expr* make_sizednumber_expr(const char* bits, vc_id* module) {
  if (!bits || !*bits) return nullptr;
  const std::string_view s(bits);
  if (s.size() == 1) {
    if (s[0] == '0' || s[0] == '1') return ident_expr(supply_net(module, s[0] == '1'));
    if (!unknown_bit(s[0])) vcmsg(SEV_SOURCE_ERROR, 42, s[0]);
    return nullptr;
  }
  vc_expr* zero = nullptr;  // shared by every 0 bit of the constant
  vc_expr* one = nullptr;   // shared by every 1 bit
  xreflist* entries = makelist();
  for (char c : s) {
    vc_expr* e = nullptr;
    if (c == '0') {
      if (!zero) zero = ident_expr(supply_net(module, false));
      e = zero;
    } else if (c == '1') {
      if (!one) one = ident_expr(supply_net(module, true));
      e = one;
    } else if (!unknown_bit(c)) {
      vcmsg(SEV_SOURCE_ERROR, 42, c);
    }
    list_append(e, entries);
  }
  return makeexpr(EX_CONCAT, 0, 0.0, entries, nullptr, nullptr);
}

}  // namespace vc
