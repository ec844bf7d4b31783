// Checks on declarations and instances that the grammar runs while it
// builds the parse tree.
#pragma once

#include <cstdint>

#include "lib/vcmsg/vclist.h"

namespace vc {

struct vc_id;
struct vc_expr;
struct vc_gate_descr;

// 1 when the identifier is a port, net or reg (class bits 4, 8, 16, 32, 64)
// declared as a vector, else 0.
int vc_is_vector_net(const vc_id* id);

// 1 when `bit` lies between the left and right values of the identifier's
// range (in either order), or of its second declaration's range; else 0.
int vc_is_bitnum_in_range(const vc_id* id, std::int32_t bit);

// Checks of a gate statement: the strengths and delays (`ddps`, a list of
// vc_ddp) against the gate, and every instance's terminal count; a missing
// strength half is filled in and pull gates get their second terminal.
void gate_decl_check(const vc_gate_descr* gate, list_node* ddps, list_node* instances);
// Checks one terminal of a gate instance (a 0 or 1 becomes a one-bit number).
void check_gate_terminal(vc_expr* terminal);
// Checks one connection of a module or UDP instance (likewise).
void check_module_terminal(vc_expr* terminal);
// Checks the port list of a module header for ports written twice or
// overlapping; conflicting ports are blanked. Returns the list.
list_node* check_port_list(list_node* ports);
// Reports formals written twice in a named connection list; returns it.
list_node* check_named_port_connection_list(list_node* connections);
// Warns about a min:typ:max triple out of order.
void check_mintypmax(vc_expr* min, vc_expr* typ, vc_expr* max);

}  // namespace vc
