// Instance connections and port-fault gates. Before anything is flattened,
// every module of the design is elaborated once: the connection list of each
// instance inside it, as written (ordered or named), becomes its scalar
// connection list, an snet list with exactly one entry per bit of the
// master's port list for a module instance and one entry per terminal for
// gates and UDPs, null where nothing is connected. Widths are reconciled here
// (with warnings), constants become the module's supply nets and invalid
// connections are reported.
//
// A module compiled under both `suppress_faults and `enable_portfaults gets a
// port-fault gate (a "del" element) on every input port that fans out to
// more than one place inside it, so that the input's faults have one source.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_port;

// The number of bits of one port of `master` (a module): 0 for an empty
// port; names are looked up in the master's scope (an unknown one is error 5
// and counts 1).
std::int64_t get_port_width(const vc_port* port, vc_id* master);

// Appends the snet list `snets` of a connection to `out` for a port `width`
// bits wide: a longer list loses its most significant entries (warning 3), a
// shorter one gets null entries in front (warning 4). `instance` and
// `module` name the instance in the warnings.
void append_width_adjusted(xreflist* out, xreflist* snets, std::int64_t width,
                           const vc_id* instance, const vc_id* module);

// The same for a single snet (or null): null entries in front of it for a
// port wider than one bit (warning 4).
void append_single_adjusted(xreflist* out, void* snet, std::int64_t width,
                            const vc_id* instance, const vc_id* module);

// ---- The main sequence's two steps ----

// Scalarises the instance connections of a module.
void scalarize_inst_pclist(vc_id* module);
// Builds input-port fanout and inserts port-fault gates of a module.
void build_iports_fanout_and_insert_pfgates(vc_id* module);

}  // namespace vc
