// Phases of the compiler that are not built yet. Each operation gives the
// result it has for a design in which nothing more is done: the modules and
// UDPs are parsed and filed in their dictionaries, but no top level is
// chosen, so a run ends at the choice of the top levels (abort 16, or 15
// after errors, or 11 with -top). Every phase's own module removes its
// operations from this file when it is built.
#include <cstdio>

#include "vlcc/vc_assign.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_phases.h"

namespace vc {

// Checks the grammar runs on gates, instances, port lists and min:typ:max
// triples: for now they accept everything as written.
void gate_decl_check(const vc_gate_descr*, list_node*, list_node*) {}
void check_gate_terminal(vc_expr*) {}
void check_module_terminal(vc_expr*) {}
list_node* check_port_list(list_node* ports) { return ports; }
list_node* check_named_port_connection_list(list_node* connections) { return connections; }
void check_mintypmax(vc_expr*, vc_expr*, vc_expr*) {}

// Port snet lists of a module (done at its endmodule).
void scalarize_port_list(vc_id*) {}

// Initial states, continuous and net declaration assignments: the records
// are built by the grammar and kept nowhere yet.
void process_initial(vc_stmt*) {}
void process_cont_assign_list(vc_drive_strength*, vc_delay*, list_node*, vc_id*) {}
void process_netdecl_assign(vc_id*, vc_expr*, vc_id*, vc_drive_strength*, vc_delay*) {}

void resolve_from_sources() {}
int choose_top_levels(list_node*) { return 0; }
int resolve_from_libraries(list_node*) { return 1; }
void classify_instances(list_node*) {}
int check_top_level_hierarchies() { return 0; }

void scalarize_inst_pclist(vc_id*) {}
void build_scalar_net_and_assign_net_number(vc_id*) {}
void build_iports_fanout_and_insert_pfgates(vc_id*) {}
void capture_defparams(vc_toplevel*) {}

int check_top_port_list(const char*, list_node*) { return 1; }
std::int32_t iTranifToGate(vc_id*, std::int32_t, std::int32_t) { return 0; }
void put_sdf(vc_id*, const char*) {}

}  // namespace vc
