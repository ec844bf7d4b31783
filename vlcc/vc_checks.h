// Checks on declarations, instances and port lists. The grammar runs them
// while it builds the parse tree; the main sequence checks the port list of
// every top-level module once more before flattening it (check_top_port_list).
// Every failed check reports through vcmsg; source
// errors count as hard errors, which make the module faulty.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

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

// Checks one gate statement: its strengths and delays (`ddps`, vc_ddp in
// source order) against the gate type `gate`, and the number of terminals of
// every instance of `instances` (vc_id). A strength given for one half of a
// two-strength gate gets the other half from it (source warning 14); every
// pullup or pulldown instance with one terminal gets a second one, the
// current module's supply1 or supply0 net. Call at the ";" of the statement,
// before component_instantiation.
void gate_decl_check(const vc_gate_descr* gate, xreflist* ddps, xreflist* instances);

// Checks one terminal of a gate instance: identifiers (not memories, not
// names of other classes), bit selects and sized numbers are accepted; the
// integers 0 and 1 become one-bit sized numbers in place; anything else is
// source error 11. A null expression is passed over.
void check_gate_terminal(vc_expr* e);

// The same for one connection of a module or UDP instance, which may also
// be a part select or a concatenation.
void check_module_terminal(vc_expr* e);

// Checks the port list of a module header (vc_port, null for an empty
// position): a name given again as a select of itself, or bit and part
// selects that overlap, are source errors 29 and 30, and both occurrences
// are blanked (set to null). Returns the list.
xreflist* check_port_list(xreflist* ports);

// Reports every formal named twice in a named connection list
// (vc_named_port_connect; source error 31, once per element). Returns the
// list unchanged.
xreflist* check_named_port_connection_list(xreflist* connections);

// Warns about a min:typ:max triple out of order (source warnings 8 and 9).
void check_mintypmax(vc_expr* min, vc_expr* typ, vc_expr* max);

// 1 when no port name of the top module's port list repeats, else 0 (the
// main sequence calls it once per top level before flattening).
int check_top_port_list(const char* module_name, xreflist* ports);

}  // namespace vc
