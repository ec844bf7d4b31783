// Elaboration of one top level into its flat circuit: flattening the
// instance tree (port nets, instance nets, elements, the delay elements of
// inout ports and driven inputs), port collapse and net merging, element
// creation with delays and strengths, and the wired-net resolution that
// leaves every net with at most one driver. The driver runs, per top level,
// flatten_design, then insert_resolution_functions; the writers
// (vc_writers.h) follow.
#pragma once

#include <cstdint>
#include <string>

#include "lib/xpt/xlist.h"
#include "vlcc/vc_flat.h"

namespace vc {

struct vc_id;
struct vc_toplevel;
struct vc_delay;
struct vc_drive_strength;
struct vc_expr;
struct vc_gate_descr;
struct snet;

// The flat circuit of the top level being flattened (set by flatten_design).
extern ckthead* vc_current_ckt;

// ---- Flattening (one top level) ---------------------------------------------

// A new empty circuit head.
ckthead* make_ckthead();
// Flattens the top level into a new ckthead, stored in the module's
// `circuit`: port nets, the nets of every module instance, every gate,
// primitive and port-fault element, the delay elements of inout ports and
// of input ports driven from inside.
void flatten_design(vc_toplevel* toplevel);
// Connects the ports of tree node m (instance `inst`) to nets of its parent
// p (null for the root). A port count that differs from the module's port
// list ends the program with status 1 after error 8.
void build_xpmodinst_pc(xpModInst* m, vc_id* inst, xpModInst* p);
// Fills the net arrays of m and of its subtree.
void realize_xpmodinst_internal_xpnets(xpModInst* m);
// Flattens one node and, recursively, its children.
void flatten_xpmodinst(xpModInst* m);
// Moves the loads and drivers of every input port net that is driven from
// inside onto a new "WIRE_NET_" net, driven from the port through a delay
// element.
void process_driven_inputs(xpModInst* root);
// A delay element ("del", words 0 0 0) named "BIDIR_GATE___<n>" with output
// `out` and input `in`, owned by m and listed among the elements of m's
// module (when m is given). Not appended to the circuit.
xpInst* make_bidirect_gate(xpModInst* m, xpnet* out, xpnet* in);
// A new net "<name>_<n>UNUSED" for an unconnected terminal (the caller sets
// its owner and lists it).
xpnet* make_unused_xpnet(const char* name);
// Enters the pins of a new element into its nets' driver and load lists
// (pin 0 a driver, the others loads; pins 0 and 1 of a bidirectional switch
// are neither).
void register_pins(xpInst* e);
// Appends the element to the circuit's elements and registers its pins.
void add_element(xpInst* e);

// The flat net that instance p sees for a connection to `s`: s's flattened
// net, or for a bit net of another scope (a hierarchical reference) the net
// of the instance it names, resolved for p itself (not only for the first
// instance of p's module). Null when none is known.
xpnet* connection_net(xpModInst* p, snet* s);
// 1 when the bit net belongs to a declaration in another scope than the
// module's.
int is_foreign_snet(const snet* s, const vc_id* module);
// The name of a bit net: "name" or "name[bit]".
std::string snet_name(const snet* s);
// A new net standing for bit net s: its name, type, charge, delay and
// initial state; no owner.
xpnet* make_xpnet_from_snet(snet* s);

// 1 when m, or an ancestor of m, has faults suppressed on its instance or
// on its module.
int faults_suppressed_above(const xpModInst* m);

// ---- Port collapse and merging ----------------------------------------------

// The nets that received an alias in this top level, in order.
extern xreflist* vc_merge_list;
// Makes each port bit net of module M stand for the parent net on m's
// port: the stronger port net type wins, port-fault nets are marked, and
// two parent nets joined through one module net are merged.
void port_collapse(xpModInst* m, xreflist* port_snets, vc_id* module);
// Merges the nets of the two terminals of a tran (no element is made).
void process_tran(vc_id* gate, xpModInst* m);
// Merges net a (met first) with net b: a primary net (a port of the top
// module) always survives, else a; two primary nets give error 11.
void merge_xpnets(xpnet* a, xpnet* b);
// Moves the drivers and loads of a merged-away net to the end of its alias
// chain.
void xpnet_alias_driver_fanout(xpnet* n);

// ---- Elements, delays and strengths -----------------------------------------

// Makes the elements of module M's gate instances and port-fault gates in
// m's gate-element slots (tran gates are merged instead).
void realize_xpgates_and_pfgates(xpModInst* m, vc_id* module, const vc_gate_descr* del);
// The element of a gate or user-defined-primitive instance; `known` is the
// gatetab entry of a gate's type when the caller already looked it up.
xpInst* make_xpinst(vc_id* g, xpModInst* m, xpInst* slot, const vc_gate_descr* known = nullptr);
// The element of instance g as suite primitive d.
xpInst* make_xpkypinst(vc_id* g, const vc_gate_descr* d, xpModInst* m, xpInst* slot);
// A delay from a #(...) value list of 1 to 3 values (null for none).
vc_delay* paramlist2delay(xreflist* values);
// The parameter words of an element: delay words (picoseconds, by delay
// kind) then strength words (by strength kind), evaluated in context m.
void make_generics(xpInst* e, xpModInst* m, int delay_kind, int strength_kind,
                   const vc_delay* delay, const vc_drive_strength* strength,
                   const vc_gate_descr* descriptor);
// Resolves parameter references of a delay expression: follows parameter
// identifiers to their values (the context's overrides first) and moves
// the context along. Null stays null.
const vc_expr* vc_get_delay_expr(const xpModInst* context, const vc_expr* e,
                                  const xpModInst** out_context);
// Strength levels of a drive-strength code: supply 7, strong 6, pull 5,
// weak 3, highz 0 (other codes: error 13 and 6).
std::int32_t v2kypstrength0(std::int32_t code);
std::int32_t v2kypstrength1(std::int32_t code);

// ---- Wired nets -------------------------------------------------------------

// Pools the drivers and loads of merged nets, then gives every net with
// several drivers (and every tri0, tri1 or trireg net whose single driver
// can float) a wire gate of its wired primitive.
void insert_resolution_functions(vc_id* module);
// A wire gate for net n's type with c empty pins, owned by m (appended to
// the elements of m's module when m is given; not to the circuit).
xpInst* make_wire_gate(xpnet* n, std::int32_t c, xpModInst* m);
// 1 when the faults of wire gate g are ignored.
int wgate_is_flt_ignored(const xpInst* g);

}  // namespace vc
