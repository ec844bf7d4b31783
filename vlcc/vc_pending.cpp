// Phases of the compiler that are not built yet. Each operation gives the
// result it has for a design in which nothing was read: the parser reads
// nothing, so no module is defined and the run ends at the choice of the top
// levels (abort 16, or abort 11 with -top). Every phase's own module removes
// its operations from this file when it is built.
#include <cstdio>

#include "vlcc/vc_phases.h"

namespace vc {

void init_scanner() {}
void init_globalscope() {}
void vc_plus_define(const char*) {}
void vc_plus_incdir(const char*) {}

void lexinit() {}
int vc_parse(std::FILE*) { return 0; }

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
