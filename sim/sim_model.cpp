// The in-memory circuit model: its tables and the operations that build
// nets and connect pins (see sim_model.h).
#include "sim/sim_model.h"

#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"

// Holds the process-wide circuit arrays with their counts, and the operations that fill them. An
// element's pin array from alloc_pin_array and a net's slots from sim_init_net must both exist
// before sim_connect_pin joins them, because it writes into both records. These three operations
// mark the flat fanout table stale, and sim_fanout_table_of_model rebuilds it at the next request.
// The link functions at the end answer the base library's questions from the same globals.
const char* const kyp_net_type_str[10] = {"wire",  "wor",  "wand", "small",   "medium",
                                          "large", "tri0", "tri1", "supply0", "supply1"};

sim_el* el_array = nullptr;
sim_net* net_array = nullptr;
sim_el_supp* el_supp_array = nullptr;
sim_net_supp* net_supp_array = nullptr;
sim_port* port_array = nullptr;
sim_in_port* in_port_list = nullptr;
int element_count = 0;
int net_count = 0;
int in_pin_count = 0;
int out_pin_count = 0;
int ckt_file_element_count = 0;
int ckt_file_net_count = 0;
int ckt_file_in_pin_count = 0;
int ckt_file_out_pin_count = 0;
int max_el_npins = 0;
int32_t ckt_file_date = 0;
int sim_bhvr_gate_type_count = 0;
char* vector_array = nullptr;
char* old_vector_array = nullptr;
char* incoming_vector_array = nullptr;

namespace {

// The flat fanout table and what it was made for.
struct fanout_table_store {
  std::vector<sim_fanout_step> steps;
  std::vector<const sim_fanout_step*> first;
  // Shared by every connection without a real pin, so the pin address in a step is never null.
  sim_el_pin sink{};  // not sensitive: the step of no element
  const sim_net* nets = nullptr;
  const sim_el* els = nullptr;
  // -1 equals no real count, so a store that was never built cannot pass for a current one.
  int net_count = -1;
  int element_count = -1;
  bool stale = true;
};
fanout_table_store fanout_store;
// Only ever counts up, whereas the stale mark is cleared by a rebuild; several users can therefore
// each compare it with the value they last saw.
uint64_t model_revision = 0;

// The step of connection `c` of a net.
sim_fanout_step step_of(const sim_net_conn& c) {
  // A free slot has element -1 and fails the first test. Pin numbers start at 1, so pin 1 is entry
  // 0 of the element's array.
  if (c.el < 1 || c.el > element_count || c.pin < 1 || el_array[c.el].pins == nullptr)
    return {&fanout_store.sink, el_array};
  return {el_array[c.el].pins + (c.pin - 1), el_array + c.el};
}

}  // namespace

void sim_model_changed() {
  fanout_store.stale = true;
  ++model_revision;
}

uint64_t sim_model_revision() { return model_revision; }

void sim_build_fanout_table() {
  fanout_table_store& t = fanout_store;
  // One more than net_count, because the placeholder net 0 has a record too. Without a net array
  // the table is simply empty.
  const size_t nets = net_array != nullptr && net_count >= 0 ? static_cast<size_t>(net_count) + 1 : 0;
  // Offsets, not addresses: steps may move in memory while it grows, so the pointers in `first`
  // are taken only after the last push_back.
  std::vector<size_t> start(nets);
  t.steps.clear();
  for (size_t n = 0; n < nets; ++n) {
    const sim_net& net = net_array[n];
    start[n] = t.steps.size();
    const bool listed = net.conn != nullptr;
    const sim_fanout_step none{&t.sink, el_array};
    // Drivers follow the fanouts in conn, so index `fanouts` is the first driver. A net with 2
    // fanouts and 1 driver yields three steps: conn[2], conn[0], conn[1]. Further drivers get no
    // step.
    t.steps.push_back(listed && net.drivers > 0 ? step_of(net.conn[net.fanouts]) : none);
    // A net without a connection array still gets one sink step per fanout, so a reader that walks
    // `fanouts` steps stays within this net's part of the table.
    for (int i = 0; i < net.fanouts; ++i) t.steps.push_back(listed ? step_of(net.conn[i]) : none);
  }
  t.first.resize(nets);
  for (size_t n = 0; n < nets; ++n) t.first[n] = t.steps.data() + start[n];
  t.sink = sim_el_pin{};
  t.nets = net_array;
  t.els = el_array;
  t.net_count = net_count;
  t.element_count = element_count;
  t.stale = false;
}

sim_fanout_table sim_fanout_table_of_model() {
  const fanout_table_store& t = fanout_store;
  // The stale mark covers changes announced through sim_model_changed; comparing addresses and
  // counts also catches arrays that were replaced or extended without that call.
  if (t.stale || t.nets != net_array || t.els != el_array || t.net_count != net_count ||
      t.element_count != element_count)
    sim_build_fanout_table();
  return {t.first.data()};
}

sim_el_pin* alloc_pin_array(int n) {
  sim_model_changed();
  if (n <= 0) return nullptr;
  // The loader makes the pin arrays in element order: packed side by side,
  // the pins of neighbouring elements share cache lines.
  auto* pins = static_cast<sim_el_pin*>(m_alloc_packed(sizeof(sim_el_pin) * static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    pins[i].sensitive = 1;
    pins[i].pin = -1;
    pins[i].value = LS_FX;
  }
  // The faulty evaluation receives an element's pin values in one shared
  // array: keep it large enough for every element made.
  sim_size_fault_val_array(n);
  return pins;
}

uint8_t sim_get_dff1_init_state(int pin, int value) {
  int level = (value == 0 || value == 1) ? value : 2;
  // Data goes to bits 6-7 and clock to bits 4-5, with 2 standing for X. Pin 2 held at 1 gives data
  // 1 and clock 2, 0x40 | 0x20 = 0x60; pin 3 held at 0 gives 0x80.
  int data = pin == 2 ? level : 2;
  int clock = pin == 3 ? level : 2;
  return static_cast<uint8_t>((data << 6) | (clock << 4));
}

int sim_init_net(int net, int drivers, int fanouts, int net_type, const char* name) {
  sim_model_changed();
  sim_net& n = net_array[net];
  int slots = drivers + fanouts;
  if (slots > 0) {
    n.conn = static_cast<sim_net_conn*>(m_alloc(sizeof(sim_net_conn) * static_cast<size_t>(slots)));
    // sim_connect_pin recognises a free slot by this -1 alone.
    for (int i = 0; i < slots; ++i) n.conn[i].el = -1;
  }
  n.fanouts = fanouts;
  n.fanout_cursor = 0;
  n.value = n.prev_value = n.pending_value = LS_FX;
  n.drivers = static_cast<uint8_t>(drivers);
  n.flags = 0;
  if (xpt_getenv("NO_NNM_NAMES") == nullptr) {
    n.symbol = kyp_env.check_nnm_file == 1 ? sim_install(name, SIM_SYM_NET, sim_symbol_value(int64_t{net}))
                                           : sim_blind_install(name, SIM_SYM_NET, sim_symbol_value(int64_t{net}));
  }
  n.port_kind = SIM_PORT_NONE;
  net_supp_array[net].net_type = static_cast<uint8_t>(net_type);
  net_supp_array[net].last_toggle = LS_AX;
  // Must come after flags is cleared above. sim_create_port_arrays reads these flags to keep
  // supply-tied inputs out of IN and TESTVEC.
  if (net_type == XPT_NET_SUPPLY0) {
    xpt_add_supply_net(net, net_type);
    n.flags |= SIM_NET_SUPPLY0;
  } else if (net_type == XPT_NET_SUPPLY1) {
    xpt_add_supply_net(net, net_type);
    n.flags |= SIM_NET_SUPPLY1;
  }
  return 1;
}

int sim_connect_pin(int net, int element, int pin, int direction) {
  sim_model_changed();
  sim_el_pin& p = el_array[element].pins[pin - 1];
  p.sensitive = 1;
  p.pin = static_cast<int16_t>(pin);
  p.value = LS_FX;
  p.net = net;
  sim_net& n = net_array[net];
  int slot = -1;
  if (direction == SIM_DIR_OUTPUT) {
    for (int i = n.fanouts; i < n.fanouts + n.drivers; ++i) {
      if (n.conn[i].el == -1) {
        slot = i;
        break;
      }
    }
  } else if (direction == SIM_DIR_INPUT) {
    // Slots below the cursor are already taken, so starting there avoids rescanning them on nets
    // with many inputs. Inputs fill the slots in the order they are connected: the first takes
    // slot 0 and moves the cursor to 1.
    for (int i = n.fanout_cursor; i < n.fanouts; ++i) {
      if (n.conn[i].el == -1) {
        slot = i;
        break;
      }
    }
  } else {
    sim_xpt_err(4, 21600,
                "Element %s has an invalid pin direction.\nPin number %d. Invalid ckt file (or virtual TM "
                "0/1 and TPO ckt).",
                sim_get_el_name(element), pin);
    return net;
  }
  if (slot < 0) {
    sim_xpt_err(4, 21601, "Net %s has an invalid fanout list.\nInvalid ckt file (or virtual TM 0/1 and TPO ckt).",
                sim_get_net_name(net));
    return net;
  }
  n.conn[slot].pin = static_cast<int16_t>(pin);
  n.conn[slot].el = element;
  p.direction = static_cast<uint8_t>(direction);
  // Inputs only: a driver slot's index is at least `fanouts`, and storing it here would make every
  // later input search find nothing.
  if (direction == SIM_DIR_INPUT) n.fanout_cursor = slot + 1;
  return net;
}

namespace {

int link_element_count() { return element_count; }
int link_in_pin_count() { return in_pin_count; }
int link_el_type(int el) { return sim_get_el_primitive_type(el); }
int link_el_pin_count(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  return e ? e->outputs + e->inputs : 0;
}
int link_el_pin_net(int el, int pin) { return sim_get_el_pin_net_num(el, pin); }
// Also null while the supplementary array does not exist, since an element's symbol is kept there
// and not in sim_el.
sim_symbol* link_el_symbol(int el) {
  return sim_get_valid_el_ptr(el) && el_supp_array ? el_supp_array[el].symbol : nullptr;
}
sim_symbol* link_net_symbol(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  return n ? n->symbol : nullptr;
}
// Folds every non-positive answer of the query into 0, which is no element number.
int link_net_driver_el(int net) {
  int el = sim_get_net_driver_el_num(net);
  return el > 0 ? el : 0;
}

}  // namespace

// The installed functions read the model's globals at each call, so arrays replaced later need no
// new installation.
void sim_model_install_links() {
  sim_links.element_count = link_element_count;
  sim_links.in_pin_count = link_in_pin_count;
  sim_links.el_type = link_el_type;
  sim_links.el_pin_count = link_el_pin_count;
  sim_links.el_pin_net = link_el_pin_net;
  sim_links.el_symbol = link_el_symbol;
  sim_links.net_symbol = link_net_symbol;
  sim_links.net_driver_el = link_net_driver_el;
}
