// Scopes and declarations: the chain of scopes (outermost, then one per
// module or UDP being parsed), name lookup and declaration. The parse tree's
// identifier and constant constructors (vc_tree_names.cpp) declare names
// through these operations.
#pragma once

#include <cstdint>
#include <string_view>

namespace vc {

struct vc_scope;
struct vc_id;

// The innermost open scope and the outermost one.
extern vc_scope* currentscope;
extern vc_scope* globalscope;

// 1 while the grammar parses the connection list of a gate or module
// instance: undeclared identifiers then become implicit nets.
extern std::int16_t in_terminal_list;

// The identifier declared under `name` in that one scope, or null.
vc_id* finddecl_in_scope(std::string_view name, const vc_scope* scope);
// The first identifier declared under `name` in `scope` or an enclosing
// scope, the outermost scope excluded; null when none.
vc_id* finddecl(std::string_view name, const vc_scope* scope);
// Declares `name` with `idclass` in `scope` under the redeclaration rules;
// never null.
vc_id* declare_ident(vc_scope* scope, std::string_view name, std::int32_t idclass);
// Declares `name` in `scope` as a scalar net of `net_type` (charge 1, no
// delay, one snet of bit -1).
vc_id* declare_implicit_net(std::string_view name, std::uint8_t net_type, vc_scope* scope);

}  // namespace vc
