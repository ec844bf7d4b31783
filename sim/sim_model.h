// The in-memory circuit model: one flat circuit per process.
//
// Elements are numbered 1..element_count and nets 1..net_count; both arrays
// have one slot more than their count. Slot 0 of el_array is never used;
// net 0 is a placeholder net named "$" with one driver and one fanout slot.
// Pins of an element are numbered from 1, outputs first (pin 1 is the
// output). The circuit loader builds everything once; the virtual test-mode
// logic later appends elements and nets with the same operations
// (sim_init_net, sim_connect_pin). Nothing of the model is freed before the
// process ends; all of it comes from the core's allocator (m_alloc).
//
// Read the model through the queries of sim_query.h where one exists.
#pragma once

#include <cstddef>
#include <cstdint>

struct sim_symbol;
struct event_link;
struct fault_origin;
struct fault_effect;
struct pp_delay_path;
struct ram_mem;
struct timepl_chan;

// One pin of an element.
struct sim_el_pin {
  uint8_t sensitive;  // 1: a change of this input schedules the element's evaluation
  uint8_t flags;      // SIM_PIN_FROZEN
  int16_t pin;        // the pin's own number (from 1); -1 until connected
  uint8_t direction;  // SIM_DIR_OUTPUT or SIM_DIR_INPUT, set when connected
  uint8_t value;      // the pin's own value, used while the pin is frozen
  int32_t net;        // the net the pin is connected to
};
inline constexpr uint8_t SIM_PIN_FROZEN = 0x02;
inline constexpr int SIM_DIR_INPUT = 0;
inline constexpr int SIM_DIR_OUTPUT = 2;

// One element: a record of one 64-byte cache line. The fields of event
// execution and evaluation come first, the fault simulator's follow; the
// fields few runs read (pin-to-pin delays, the oscillation count, the
// toggle mark) are in the element's sim_el_supp record.
struct alignas(64) sim_el {
  sim_el* next_eval;        // next element on the evaluation list
  sim_el_pin* pins;         // outputs + inputs entries
  uint8_t on_list;          // 1 while on the good-machine evaluation list
  uint8_t pending_output;   // the kernel's copy of the output value being scheduled
  uint8_t state;            // internal state of a storage element
  uint8_t strength;         // zero strength + 3 x one strength; switches: the charge flag
  int16_t type;             // primitive type code (1..127, or 4097 + i for UDP i)
  int16_t inputs;           // pins with direction input
  uint32_t delay[4];        // fall, rise, turn-off, smallest; in time units
  int16_t pending_fault_events;  // fault events waiting at the inputs
  int16_t fault_count;      // fault origins of this element
  uint8_t saved_state;      // copy of the internal state before a DFF1 or UDP evaluation
  uint8_t outputs;          // pins with direction output (1 for every valid element)
  uint8_t pp_delayed;       // 1 while the sim_el_supp record holds pin-to-pin delays
  uint8_t fault_zone;       // the fault simulation's zone bits (kernel/sim_fault_zone.h)
  fault_origin* faults;     // first of the element's consecutive fault origins, or null
  fault_effect* effects;    // head of the fault-effect list
};
static_assert(sizeof(sim_el) == 64, "an element record is one cache line");

// One connection of a net: element -1 while the slot is free.
struct sim_net_conn {
  int16_t pin;
  int32_t el;
};

// One net.
struct sim_net {
  sim_symbol* symbol;       // the net's symbol; null when names are not installed
  event_link* pending;      // pending good-machine events
  sim_net_conn* conn;       // fanout entries first, then driver entries
  timepl_chan* chan;        // the timeplate channel of this net, or null
  uint8_t flags;            // SIM_NET_* below
  uint8_t port_kind;        // SIM_PORT_INPUT, SIM_PORT_OUTPUT or SIM_PORT_NONE
  uint8_t dead;             // the kernel's mark of a net that can no longer change
  uint8_t drivers;          // driver count (0 or 1 from the name file)
  int32_t fanouts;          // fanout count
  uint8_t value;            // current good value
  uint8_t prev_value;       // value before the last change
  uint8_t pending_value;    // value of the first pending good event
  uint8_t timepl_state;     // value applied by the timeplate; 23 = none
  uint8_t fault_zone;       // the fault simulation's zone bits (kernel/sim_fault_zone.h)
  double change_time;       // time of the last change
  uint8_t toggle_monitored; // 1 when the net is on the toggle list
  int32_t fanout_cursor;    // while loading: the next free fanout slot
};
inline constexpr uint8_t SIM_NET_PRINTED = 0x01;
inline constexpr uint8_t SIM_NET_FROZEN = 0x02;
inline constexpr uint8_t SIM_NET_SPLIT_BIDIR = 0x04;
inline constexpr uint8_t SIM_NET_SUPPLY0 = 0x08;
inline constexpr uint8_t SIM_NET_SUPPLY1 = 0x10;
inline constexpr uint8_t SIM_NET_FORCED = 0x20;
inline constexpr uint8_t SIM_NET_VCD = 0x40;
inline constexpr uint8_t SIM_PORT_INPUT = 1;
inline constexpr uint8_t SIM_PORT_OUTPUT = 2;
inline constexpr uint8_t SIM_PORT_NONE = 4;

// Per element: its symbol (instance name), a memory element's storage and
// the element's fields that few runs read.
struct sim_el_supp {
  sim_symbol* symbol;
  ram_mem* storage;
  pp_delay_path* pp_delays; // pin-to-pin delays from a delay file, or null (see sim_set_el_pp_delays)
  int16_t osc_count;        // evaluations in the current machine cycle
  uint8_t select_mark;      // mark of the toggle and IDDQ analysis
};

// Per net: the net type (index into kyp_net_type_str) and toggle counters.
struct sim_net_supp {
  uint8_t net_type;
  uint8_t last_toggle;  // last counted toggle value; 2 (X) at load
  int32_t toggles0;
  int32_t toggles1;
};

// Net types of the name file.
enum sim_net_type : int {
  SIM_NET_WIRE = 0, SIM_NET_WOR = 1, SIM_NET_WAND = 2, SIM_NET_SMALL = 3, SIM_NET_MEDIUM = 4,
  SIM_NET_LARGE = 5, SIM_NET_TRI0 = 6, SIM_NET_TRI1 = 7, SIM_NET_SUPPLY0_TYPE = 8,
  SIM_NET_SUPPLY1_TYPE = 9,
};
// "wire", "wor", "wand", "small", "medium", "large", "tri0", "tri1",
// "supply0", "supply1".
extern const char* const kyp_net_type_str[10];

// A top-level port, indexed by port number; zero when no record named it.
struct sim_port {
  int32_t net;
  int32_t port;
  int32_t position;  // position of the port's record in the circuit file, from 1
  int32_t kind;      // 1 input, 2 output
};

// A non-supply input port, in file order, numbered from 1.
struct sim_in_port {
  int16_t index;
  uint8_t one;
  int32_t net;
};

extern sim_el* el_array;
extern sim_net* net_array;
extern sim_el_supp* el_supp_array;

// The sim_el_supp record of an element of el_array.
inline sim_el_supp& sim_el_supp_of(const sim_el* el) { return el_supp_array[el - el_array]; }
// Hangs a list of pin-to-pin delays (or null) on an element of el_array and
// sets its pp_delayed flag to match.
inline void sim_set_el_pp_delays(sim_el* el, pp_delay_path* delays) {
  sim_el_supp_of(el).pp_delays = delays;
  el->pp_delayed = delays != nullptr ? 1 : 0;
}
extern sim_net_supp* net_supp_array;
extern sim_port* port_array;        // in + out + 4 entries
extern sim_in_port* in_port_list;   // in_pin_count + 1 entries
extern int element_count;
extern int net_count;
extern int in_pin_count;
extern int out_pin_count;
extern int ckt_file_element_count;  // the counts as read from the circuit file
extern int ckt_file_net_count;
extern int ckt_file_in_pin_count;
extern int ckt_file_out_pin_count;
extern int max_el_npins;            // the largest pin count of any element
extern int32_t ckt_file_date;       // the circuit file's time stamp
// Behavioural-model elements of the circuit: always 0, the circuit loader
// refuses behavioural elements (the scan file reader checks it).
extern int sim_bhvr_gate_type_count;
// Stimulus buffers, one character per input port (in_pin_count + 4 bytes).
extern char* vector_array;
extern char* old_vector_array;
extern char* incoming_vector_array;

// A new array of n pins, each sensitive, unconnected (pin -1) and at Z;
// null for n <= 0. Also makes the faulty evaluation's fault_val_array hold
// n slots.
sim_el_pin* alloc_pin_array(int n);

// The DFF1 state byte (layout in kernel/sim_dff.h) of a machine whose pin is held at `value` (0, 1, any
// other = X): pin 2 (D) gives data = value and clock X, pin 3 (CK) clock =
// value and data X, any other pin data X and clock X (0xA0, the initial
// state); no transition, flag clear. Called with (0, 2) when an element is
// set up, and with the stuck pin and value for a fault on D or CK.
uint8_t sim_get_dff1_init_state(int pin, int value);

// Initialises net record `net`: a connection array of drivers + fanouts free
// slots, values Z, port kind "not a port", the net type and its supply flag
// and list entry; installs `name` as a net symbol unless the environment
// variable NO_NNM_NAMES is set (checking for duplicates when
// KYP_CHECK_NNM_FILE was set). Returns 1.
int sim_init_net(int net, int drivers, int fanouts, int net_type, const char* name);

// Connects pin `pin` of element `element` to net `net`: an output
// (SIM_DIR_OUTPUT) takes the first free driver slot, an input (SIM_DIR_INPUT)
// the next free fanout slot. A full list (21601) or another direction
// (21600) is fatal. Returns the net number.
int sim_connect_pin(int net, int element, int pin, int direction);

// One step of a net's fanout in the flat fanout table: the address of the
// pin and of its element. The kernel's event execution reads one step per
// connection instead of the connection, the element and its pin array in
// turn.
struct sim_fanout_step {
  sim_el_pin* pin;
  sim_el* el;
};

// The flat fanout table of the model: for net n, `first[n]` points at the
// output pin of its first driver (a sink pin of no element when the net
// has no driver), followed by its `fanouts` fanout pins in connection
// order. A connection to no element takes the sink pin, which is not
// sensitive. The addresses hold while el_array and the pin arrays stay
// where they are, which the table checks before each use.
struct sim_fanout_table {
  const sim_fanout_step* const* first;
};

// Marks the flat fanout table stale: the next sim_fanout_table_of_model
// makes it anew. sim_init_net, sim_connect_pin and alloc_pin_array call
// it; call it after editing connection lists or pin arrays by hand.
void sim_model_changed();
// A number that changes with every sim_model_changed: what is made from
// the connections and pin arrays (the fault simulation's zone) is made
// anew when it differs from the one it was made at.
uint64_t sim_model_revision();
// Makes the flat fanout table of the current model (the loader calls it
// once the circuit is read).
void sim_build_fanout_table();
// The flat fanout table of the current model, made first when it is stale
// or was made for other arrays or counts. Valid until the model changes;
// the kernel takes it once per chain of events.
sim_fanout_table sim_fanout_table_of_model();

// Points the base library's view of the circuit (sim_links) at this model,
// so that the symbol table can resolve element.pin names and drivers.
void sim_model_install_links();
