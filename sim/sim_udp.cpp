// UDP descriptors of the loaded circuit (see sim_udp.h).
#include "sim/sim_udp.h"

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xudpaccess.h"
#include "sim/sim_fault.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_udp_table.h"

// Builds one descriptor per used UDP type and evaluates UDP elements for the good machine and for
// faulty machines. sim_build_udp_types has to run after the elements are loaded and before any
// evaluation, since the other functions look descriptors up by type code. Both evaluators turn pin
// values into levels, append the present output level as the state and hand the array to
// udp_eval_levels. The initialisation functions prepare the state byte from which that evaluation
// later detects edges.
udp_type** udp_type_ptr_array = nullptr;
int udp_type_ptr_count = 0;

namespace {

void sim_build_udp_type(int el, udp_type* t) {
  const kyp_udp_lib* lib = kyp_env.udp_lib;
  int index = el_array[el].type - KYP_UDP_FIRST;
  if (index >= lib->count) {
    sim_xpt_err(4, 22222,
                "Element %s has an invalid UDP type.\nThe UDP data cannot be found in the library for this "
                "circuit. Please recompile.",
                sim_get_el_name(el));
    return;
  }
  const kyp_udp* u = lib->udps[index];
  const char* udp_name = xpt_comp_type_name(el_array[el].type);
  if (u == nullptr || u->table == nullptr || u->rows <= 0) {
    sim_xpt_err(4, 22223,
                "Element %s has an invalid UDP type '%s'.\nThe UDP table data is not in the library for this "
                "circuit. Please recompile.",
                sim_get_el_name(el), udp_name);
    return;
  }
  // The evaluators' level buffers have 18 places, enough for 16 inputs and the state.
  if (u->inputs > 16) {
    sim_xpt_err(4, 22224, "Element %s has an invalid UDP type '%s'.\nToo many inputs.", sim_get_el_name(el),
                udp_name);
    return;
  }
  // inputs, has_state and row_width must be set before udp_build_tables, which reads them to lay
  // out the rows.
  t->lib_index = index;
  t->type = el_array[el].type;
  t->inputs = u->inputs;
  t->has_state = u->kind == KYP_UDP_COMBINATIONAL ? 0 : 1;
  // Any initial value other than 0 or 1, x included, counts as no initial output.
  t->init_output = u->init_value == KYP_UDP_SYM_0 ? 0 : u->init_value == KYP_UDP_SYM_1 ? 1 : LOGIC_STATE_NONE;
  // The columns are the inputs, the state if there is one, and the output: 2 inputs with state
  // give width 4.
  t->row_width = u->inputs + 1 + t->has_state;
  udp_build_tables(*u, t, sim_get_el_name(el));
}

// The levels of the edge-table inputs of `t` in base 3, from the pins' own
// values, with pin `stuck_pin` (0: none) at `stuck_value`.
uint8_t edge_state_of(const udp_type* t, const sim_el& e, int stuck_pin, int stuck_value) {
  int s = 0;
  // Table k has weight 3^k: levels 1, 2 and 0 give 1*1 + 2*3 + 0*9 = 7. Five tables reach at most
  // 242, which fits the byte.
  for (int k = 0, w = 1; k < t->edge_tables; ++k, w *= 3) {
    // Pin 1 is the output, so input column 0 is pin 2. A stuck_pin of 0 or 1 therefore replaces no
    // input.
    const int pin = t->edge[k].column + 2;
    const int v = pin == stuck_pin ? stuck_value : e.pins[pin - 1].value;
    s += ACTIVE[v] * w;
  }
  return static_cast<uint8_t>(s);
}

const udp_type* descriptor_of(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr || e->type < KYP_UDP_FIRST || e->type > KYP_UDP_LAST) return nullptr;
  int index = e->type - KYP_UDP_FIRST;
  if (udp_type_ptr_array == nullptr || index >= udp_type_ptr_count) return nullptr;
  return udp_type_ptr_array[index];
}

}  // namespace

void sim_build_udp_types(int highest) {
  if (highest == 0) return;
  xpt_udp_load();
  if (kyp_env.udp_lib == nullptr) {
    sim_xpt_err(4, 22221, "Unable to load the User Defined Primitive library.");
    return;
  }
  // Type codes start at 4097: a highest code of 4099 makes three slots, 0 to 2.
  udp_type_ptr_count = highest - 4096;
  udp_type_ptr_array =
      static_cast<udp_type**>(m_alloc(sizeof(udp_type*) * static_cast<size_t>(udp_type_ptr_count)));
  for (int el = 1; el <= element_count; ++el) {
    int type = el_array[el].type;
    if (type < KYP_UDP_FIRST || type > highest) continue;
    udp_type*& slot = udp_type_ptr_array[type - KYP_UDP_FIRST];
    // The first element of a type builds its descriptor, and error messages carry that element's
    // name. This test needs the slots to start out null.
    if (slot != nullptr) continue;
    slot = static_cast<udp_type*>(m_alloc(sizeof(udp_type)));
    sim_build_udp_type(el, slot);
  }
}

int sim_setup_udp(int el) {
  const udp_type* t = descriptor_of(el);
  // A missing descriptor is reported like a wrong input count.
  if (t == nullptr) return 1;
  int inputs = el_array[el].inputs;
  return (inputs > 16 || inputs != t->inputs) ? 1 : 0;
}

int sim_udp_el_has_state(int el) {
  const udp_type* t = descriptor_of(el);
  return t != nullptr && t->has_state ? 1 : 0;
}

int udp_gate(const sim_el_pin* pins, sim_el* el) {
  const int index = el->type - KYP_UDP_FIRST;
  if (index < 0 || index >= udp_type_ptr_count || udp_type_ptr_array[index] == nullptr) return LS_AX;
  const udp_type* t = udp_type_ptr_array[index];
  const int S = ACTIVE[net_array[pins[0].net].pending_value];
  // Must precede the evaluation, which overwrites el->state when the type has edge tables.
  el->saved_state = el->state;
  uint8_t levels[18];
  for (int i = 0; i < t->inputs; ++i) levels[i] = ACTIVE[pins[i + 1].value];
  // Written for combinational types as well, but there the table lookups stop before this column.
  levels[t->inputs] = static_cast<uint8_t>(S);
  return udp_eval_levels(t, levels, S, &el->state);
}

int fault_udp_gate(uint8_t* state, const sim_el* el) {
  const int index = el->type - KYP_UDP_FIRST;
  if (index < 0 || index >= udp_type_ptr_count || udp_type_ptr_array[index] == nullptr) return LS_AX;
  const udp_type* t = udp_type_ptr_array[index];
  // The element supplies just its type here; its pins and its own state byte are not touched, so
  // the good machine stays as it was.
  const uint8_t* v = fault_val_array.data();
  const int S = ACTIVE[v[0]];
  uint8_t levels[18];
  for (int i = 0; i < t->inputs; ++i) levels[i] = ACTIVE[v[i + 1]];
  levels[t->inputs] = static_cast<uint8_t>(S);
  return udp_eval_levels(t, levels, S, state);
}

void sim_initialize_udp(int el, int* init_value, int* flag) {
  const udp_type* t = descriptor_of(el);
  if (t == nullptr) return;
  // Without a declared initial output both results keep what the caller put there.
  if (t->init_output != LOGIC_STATE_NONE && init_value != nullptr) {
    *init_value = t->init_output;
    if (flag != nullptr) *flag = 1;
  }
  // Records the present input levels as the old ones. Otherwise the first evaluation would compare
  // against a stale byte: with 0 in it, an input already at 1 would look like a rising edge. The
  // pin values must therefore be set before this call.
  if (t->edge_tables > 0) el_array[el].state = edge_state_of(t, el_array[el], 0, 0);
}

void sim_initialize_udp_foa(int el, fault_origin* origin) {
  const udp_type* t = descriptor_of(el);
  if (t == nullptr || origin == nullptr) return;
  // Pin 1 is the output; a fault there keeps its faulty value instead of the initial one.
  if (t->init_output != LOGIC_STATE_NONE && origin->pin != 1)
    origin->new_faulty_output = static_cast<uint8_t>(t->init_output);
  // The stuck input enters at its stuck value, so the faulty machine sees no edge on it at its
  // first evaluation.
  if (t->edge_tables > 0) origin->faulty_state = edge_state_of(t, el_array[el], origin->pin, origin->stuck_at);
}
