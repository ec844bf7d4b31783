// Scalar nets: every bit of every declared net, reg and port is one `snet`
// (vc_tree.h); a vector declaration owns an array of them, element 0 being
// the bit of the first written bound. An snet list is a list of snet
// pointers in which null marks a position with nothing connected; the bit of
// the first written bound always comes first.
//
// This module turns identifiers, selects and concatenations into snet lists,
// fills a module's port snet lists (port_snets and its output, input and
// inout parts) and its internal snets, whose order is the local numbering of
// the nets inside every instance of the module. All lists returned are new;
// the snets themselves are shared.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct snet;
struct vc_id;
struct vc_vector;
struct vc_bitselect;
struct vc_partselect;

// 1 when the identifier carries a declaration record (input, output,
// inout, net or reg), so that its bits can be asked for.
int has_net_decl(const vc_id* id);

// The vector of an identifier declared as a vector, else null.
vc_vector* own_vector(const vc_id* id);

// The scalar net of an identifier declared as a scalar, else null.
snet* own_scalar(const vc_id* id);

// The snets of a vector, element 0 first.
xreflist* vnet2snetlist(const vc_vector* v);

// The snets of an identifier that has a vector second declaration: the
// wider of its two ranges (the port's own when both are as wide) walked from
// left to right bound through getnetdbldcl. Any other identifier: its own
// snets (a scalar its one snet).
xreflist* vnet2snetlistdbl(vc_id* id);

// The snet of bit `bit` of an identifier: inside its own range from its own
// vector; outside it from its vector second declaration when it has one,
// else element 0 of its own vector.
snet* getnetdbldcl(vc_id* id, std::int32_t bit);

// The snet of a bit select (null for a null select).
snet* bitsel2snet(const vc_bitselect* bs);

// The snets of a part select, from its left index to its right index.
xreflist* partsel2snetlist(const vc_partselect* ps);

// The snets of a concatenation (list of vc_expr) in written order: a null
// element is one null entry; identifiers, selects and nested concatenations
// give their snets; other kinds give nothing.
xreflist* concat2snetlist(const xreflist* elements);

// The same for a concatenation in a terminal list of `module`: sized
// numbers also become the module's supply nets (null for x, z and ? bits).
xreflist* pc_concat2snetlist(const xreflist* elements, vc_id* module);

// Fills the port snet lists of a module from its port list. Called when a
// module ends without new hard errors.
void scalarize_port_list(vc_id* module);

// Lists the internal scalar nets of a module: appends the snets that are not
// port bits to its internal_snets (a step of the main sequence).
void build_scalar_net_and_assign_net_number(vc_id* module);

}  // namespace vc
