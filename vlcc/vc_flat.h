// The flat circuit of one top level: the records that elaboration builds for
// every top-level module and that all later stages (wired-net resolution,
// net numbering, switch conversion and the writers of the model files)
// share. One `ckthead` per top level holds the port nets, the internal nets,
// the elements and the tree of module instances (`xpModInst`); each module
// instance owns one flat net (`xpnet`) per internal bit net of its module
// and one element slot (`xpInst`) per gate and primitive instance.
//
// Every record comes zero-filled from the arena and lives until the program
// exits. Lists are the base library's lists (lib/xpt/xlist.h, insertion
// order), except a net's drivers and loads, which are rings of connection
// records (xpNC); the drivers, loads and instance-port list of a net are
// null while empty.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"
#include "vlcc/vc_dict.h"

namespace vc {

struct vc_id;
struct vc_delay;
struct snet;
struct vc_gate_descr;
struct xpnet;
struct xpInst;
struct xpModInst;

// One port of a module instance node: the connected flat net and its
// direction (1 output, 2 input, 3 inout; 0 for a port position without a
// port bit).
struct xpModInstPort {
  xpnet* net;
  std::int32_t direction;
};

// One module instance in the tree of a top level.
struct xpModInst {
  vc_id* instance;  // the module instance (for the root: "top_instance")
  std::int32_t component_number;  // 0 until flattened, then 1, 2, ... in completion order
  xpnet* nets;             // one per internal snet and port-fault net of the module
  xpModInst** children;    // one per entry of the module's module_instances
  vc_dict child_names;     // instance name -> child xpModInst
  xpInst* gate_elements;   // one per gate instance and port-fault gate
  xpInst* primitive_elements;  // one per UDP instance
  vc_dict parameters;      // parameter name -> vc_oparam
  std::int32_t port_count;
  xpModInstPort* ports;    // one per entry of the module's port_snets
  xpModInst* parent;       // null for the root
  xreflist* added_nets;   // xpnet made for this instance
  std::int32_t net_count;      // entries of `nets`
  std::int32_t gate_count;     // entries of `gate_elements`
  std::int32_t primitive_count;  // entries of `primitive_elements`
};

// An element pin as a net's driver or load: {element, pin index}. The
// connections of one net's drivers (or loads) form a ring in insertion
// order: each points to the next and the last to the first, and the net
// holds the last. Appending and moving a whole ring to the end of another
// thus take constant time, and a connection costs one record and no list
// cell: a flat netlist has about three connections per gate.
struct xpNC {
  xpInst* element;
  xpNC* next;
  std::int32_t pin;
};

// The connections of a ring, first to last, for a range-for loop over a
// net's drivers or loads (null: none). Each record's successor is read
// before the loop body sees the record, so the body may move the record it
// is given to another ring.
class xpNCRing {
 public:
  explicit xpNCRing(xpNC* last) : last_(last) {}
  class iterator {
   public:
    iterator(xpNC* at, xpNC* last) : at_(at), last_(last), next_(at ? at->next : nullptr) {}
    xpNC* operator*() const { return at_; }
    iterator& operator++() {
      at_ = at_ == last_ ? nullptr : next_;
      next_ = at_ ? at_->next : nullptr;
      return *this;
    }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    xpNC* at_;
    xpNC* last_;
    xpNC* next_;
  };
  iterator begin() const { return iterator(last_ ? last_->next : nullptr, last_); }
  iterator end() const { return iterator(nullptr, last_); }

 private:
  xpNC* last_;
};

// A module-instance port on a net: {instance, port index}.
struct xpModInstNC {
  xpModInst* instance;
  std::int32_t port;
};

// Flag bit of xpnet::flags: the net is on a port of an instance whose
// module has port faults enabled (its element pins keep their faults).
inline constexpr std::uint8_t XPNET_PORTFAULT = 1;

// A flat net. The small fields come last, so that they share one word:
// a flat netlist has a net per gate.
struct xpnet {
  char* name;               // local name ("a", "a[3]", generated names)
  vc_delay* delay;          // of the declaration, or null
  xpNC* drivers;            // last of the drivers' ring, or null when none
  xpNC* loads;              // last of the loads' ring, or null when none
  xreflist* instance_ports;  // xpModInstNC, or null when none
  snet* sn;                 // the bit net it realises; null for generated nets
  xpModInst* owner;
  xpnet* alias;             // the net it was merged into, null while it survives
  std::int32_t net_number;
  std::uint8_t net_type;    // NET_* code of the parse tree
  std::uint8_t charge;      // trireg: 0 small, 1 medium, 2 large
  char initial_state;       // 0 none, else the state character
  std::uint8_t flags;       // XPNET_PORTFAULT
};

// Pin flag (`pin_flags`): the pin keeps its faults even when the element
// is fault-ignored.
inline constexpr std::uint8_t XPPIN_KEEP_FAULTS = 4;

// One pin of an element (pin 0 is the output): the flat net it is on. An
// element's pin array is followed by one flag byte per pin (`alloc_pins`,
// `pin_flags`): a flag inside the pin would pad it to 16 bytes, and a flat
// netlist has about three pins per gate.
struct xpPin {
  xpnet* net;
};

// Element kinds.
enum : std::uint8_t {
  XP_GATE = 0,   // gate or suite primitive
  XP_UDP = 1,    // user-defined-primitive instance
  XP_WIRE = 2,   // wire gate of a wired net
  XP_DELAY = 3,  // delay element inserted by the flattener
};

// Flag bit of xpInst::flags: the element's faults are ignored.
inline constexpr std::uint8_t XPINST_FAULT_IGNORED = 1;

// A flat element. The counts and small fields share the first two words.
struct xpInst {
  std::uint8_t kind;              // XP_* kind
  std::uint8_t flags;             // XPINST_FAULT_IGNORED
  std::int32_t element_number;    // given by the name-file writer, from 1
  std::int32_t pin_count;
  std::int32_t param_count;
  const vc_gate_descr* gate;      // descriptor of kinds 0, 2 and 3
  vc_id* udp;                     // the primitive of kind 1
  xpPin* pins;
  std::int32_t* params;           // parameter words: delays first, strengths last
  xpModInst* owner;
  vc_id* instance;                // the instance, or a name record (class 128) of a generated element
};
static_assert(sizeof(xpnet) <= 72 && sizeof(xpInst) <= 64, "flat records are kept compact");

// Gives e `n` pins (none for n <= 0), all unconnected with clear flags:
// sets its pin count and a new pin array with the flag bytes after it.
void alloc_pins(xpInst* e, std::int32_t n);

// The flag bytes (XPPIN_*) of e's pins, one per pin, after its pin array.
inline std::uint8_t* pin_flags(const xpInst* e) {
  return reinterpret_cast<std::uint8_t*>(e->pins + e->pin_count);
}

// Puts pin i of e on `net` with clear flags.
inline void set_pin(xpInst* e, std::int32_t i, xpnet* net) {
  e->pins[i].net = net;
  pin_flags(e)[i] = 0;
}

// Exchanges pins 0 and 1 of e, their flags included.
void swap_first_pins(xpInst* e);

// The flat circuit of one top level.
struct ckthead {
  xreflist* output_nets;       // xpnet of the scalar output port bits, in port order
  xreflist* input_nets;        // xpnet of the input port bits
  xreflist* inout_nets;        // xpnet of the inout port bits
  xreflist* inout_input_nets;  // the "___I" net of each inout bit, same order
  xreflist* internal_nets;     // every other net, in creation order
  xreflist* elements;          // xpInst written as records of the compiled circuit
  xreflist* udp_instances;     // the kind-1 elements
  xreflist* udps;              // vc_id of the primitives in type-number order
  xreflist* models;            // module vc_id, each once, in order of first flattening
  xreflist* module_instances;  // xpModInst in completion order (the root last)
  vc_dict primitive_names;      // primitive name -> vc_id
  vc_dict port_numbers;         // port net name -> port number (int32 stored in the pointer)
  vc_dict model_names;          // module name -> module vc_id
  xpModInst* top_instance;
};

// ---------------------------------------------------------------------------
// The instance tree of a top level.

// Builds the instance tree of one top level (a dict_operate callback over
// topleveltab: key the top name, value its vc_toplevel): the root
// "top_instance" node and, depth first, one node per module instance with
// its parameter assignments. Called once per top level before
// scalarisation. Returns 0; -1 after information 10 when hard errors were
// counted, the top level then being removed from topleveltab.
int build_xpModInst_hierarchy(const char* top_name, void* toplevel, void* arg);
// Sizes the net and element arrays of every node of one top level's tree
// (a dict_operate callback over topleveltab); called after scalarisation
// and port-fault insertion. Returns 0.
int alloc_toplevel_xpModInst_nets(const char* top_name, void* toplevel, void* arg);
// The same for one node and its subtree.
void alloc_xpModInst_nets(xpModInst* m);

// The hierarchical path of m: empty for the root, the instance names below
// the root joined by ".". The text stays valid until the next call.
const char* xpmodinst_name(const xpModInst* m);
// The root of m's tree.
xpModInst* toplevel_of(const xpModInst* m);
// The module that the node instantiates.
vc_id* xpmodinst_module(const xpModInst* m);

// A zero-filled element (taken from blocks of 16).
xpInst* alloc_xpInst();
xpModInstNC* make_xpModInstNC(xpModInst* instance, std::int32_t port);
// A name record for a generated element or net: a vc_id of class 128 with
// an arena copy of the name and nothing else.
vc_id* make_name_record(const char* name);

// The net at the end of net's alias chain, and its number.
xpnet* xpnet_final(xpnet* net);
std::int32_t find_netnum(xpnet* net);

// Appends a new connection {element, pin} to the drivers or loads of net.
void xpnet_add_driver(xpnet* net, xpInst* element, std::int32_t pin);
void xpnet_add_load(xpnet* net, xpInst* element, std::int32_t pin);
// Appends an existing connection record to the ring *to. The record must be
// off every other ring, or on one that is dropped right after (its old
// successor link is overwritten).
void xpnet_append_connection(xpNC** to, xpNC* nc);
// The instance-port list of a net (made on first use).
void xpnet_add_instance_port(xpnet* net, xpModInst* instance, std::int32_t port);
// Number of drivers and loads of a net (walks the ring).
std::int32_t xpnet_driver_count(const xpnet* net);
std::int32_t xpnet_load_count(const xpnet* net);
// Moves every connection of ring *from to the end of ring *to, keeping
// their order; *from becomes null.
void xpnet_move_list(xpNC** to, xpNC** from);

// The module's time unit in picoseconds, or 100 when it is below 1e-5.
double get_module_timescale(const vc_id* module);

// The per-top-level flag that bidirectional switch gates are present.
void setHasBidirGates(int value);
int hasBidirGates();

// Increments *counter and returns a new arena string "PORTFAULT_GATE_<n>"
// or "PORTFAULT_NET_<n>" with the incremented value.
char* get_portfault_gate_name(std::int32_t* counter);
char* get_portfault_net_name(std::int32_t* counter);

// Run-wide counters of generated names (never reset between top levels).
extern std::int32_t vc_bidir_gate_count;   // BIDIR_GATE___<n>
extern std::int32_t vc_wire_gate_count;    // WIRE_GATE_<n>
extern std::int32_t vc_wire_net_count;     // WIRE_NET_<n>
extern std::int32_t vc_unused_net_count;   // <name>_<n>UNUSED

// Model and component counters of the top level being flattened (reset by
// flatten_design).
extern std::int32_t vc_model_count;
extern std::int32_t vc_component_count;

}  // namespace vc
