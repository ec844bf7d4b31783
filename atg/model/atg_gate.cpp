// The test generator's gate model (see atg_gate.h).
#include "atg/atg_gate.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "atg/atg_loops.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "atg/atg_sinit.h"
#include "atg/atg_tap.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Builds the numbered gate graph that the generator searches and keeps the per-frame state rows of
// its sequential search. The build first maps each net to its driver and counts its readers, then
// complete_gate_structure turns those two tables into fan-in and fan-out lists and deals with open
// inputs. Later, store_state_temp packs the current state, store_state files it under the current
// frame and compare_states looks for it among the earlier frames. All of this works on the globals
// below, so the order of calls matters.
atg_gate** gate_buf = nullptr;
int no_gate = 0;
int no_comp = 0;
int nbr_PI = 0;
int nbr_PO = 0;
int no_net = 0;
int32_t* net_gate_map = nullptr;
int32_t* input_nets = nullptr;
atg_out_fan* out_fans = nullptr;
int32_t* PI_pin_map = nullptr;
int max_no_fanin = 0;
int32_t* matrix_pdcf = nullptr;
int size_pdcf = 0;
int ff_count = 0;
flip_flop_rec* flip_flop_array = nullptr;
int VCC_net_num = 0;
int GND_net_num = 0;
uint8_t* state_value = nullptr;
uint8_t* state_temp = nullptr;

namespace {

constexpr int X = 2, D = 3, B = 4, C = 5, Z = 6;  // table indices (B: D-bar, C: conflict)

// Room for the records allocated in step 1 of the build.
int gate_capacity = 0;

// A count of zero or less gives nullptr. The build needs zeroed memory from here: counters such as
// no_fanin and the entries of net_gate_map are used without being set first.
template <typename T>
T* alloc_array(long n) {
  return n > 0 ? static_cast<T*>(m_alloc(sizeof(T) * static_cast<size_t>(n))) : nullptr;
}

// Each kind of gate has its own bit, so several classes can be tested with one mask; 0 means no
// controlling class.
int control_class(int type) {
  switch (type) {
    case AND_GATE: case WIRED_AND: return 1;
    case NAND_GATE: return 4;
    case OR_GATE: case WIRED_OR: return 2;
    case NOR_GATE: return 8;
    default: return 0;
  }
}

// Wider than the set used for the flip-flop order: memories count as state here.
bool is_state_type(int type) {
  return type == DLATCH || type == DFF1 || type == MEMCELL || type == RAM || type == MPRAM;
}

// A new pseudo gate of type ATG_PI_GATE driving `net`.
atg_gate* new_pseudo_gate(int g, int net) {
  atg_gate* r = gate_buf[g];
  r->type = ATG_PI_GATE;
  r->no_outputs = 1;
  r->out_nets = alloc_array<int32_t>(1);
  r->out_nets[0] = net;
  if (net >= 0 && net <= no_net) net_gate_map[net] = g;
  return r;
}

// Ties input `j` of the gate to `net` (a supply net; 0 when the circuit has
// none, which leaves the input on record 0).
void tie_input(atg_gate* r, int j, int net) {
  // Gates with fewer inputs are left alone. Only the fan-in side changes: the supply gate's
  // fan-out list is already sized and filled, and does not gain this reader.
  if (j >= r->no_fanin) return;
  r->in_nets[j] = net;
  r->fanin[j] = net_gate_map[net];
}

void report_undriven(const char* severity, int element, int input) {
  std::fputs(severity, stdout);
  std::printf("undriven input pin %s\n", sim_make_el_pin_name(element, input + 2));
}

int count_supply(const xpt_supply_net* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

}  // namespace

const int8_t D_TRANSLATE[7] = {0, 1, 2, 23, 24, 2, 8};
// The same as D_TRANSLATE with entries 0 and 1 swapped and entries 3 and 4 swapped, which gives
// the inverted output.
const int8_t DN_TRANSLATE[7] = {1, 0, 2, 24, 23, 2, 8};

// D is good 1 and faulty 0, D-bar the reverse, so D with D-bar gives 0 in both circuits. X gives
// way only to a 0.
const int32_t D_AND[5][5] = {
    {0, 0, 0, 0, 0},
    {0, 1, X, D, B},
    {0, X, X, X, X},
    {0, D, X, D, 0},
    {0, B, X, 0, B},
};

const int32_t D_OR[5][5] = {
    {0, 1, X, D, B},
    {1, 1, 1, 1, 1},
    {X, 1, X, X, X},
    {D, 1, X, D, 1},
    {B, 1, X, 1, B},
};

// Inverting an effect swaps D and D-bar: 1 with D gives D-bar. Two equal effects cancel to 0,
// opposite ones give 1.
const int32_t D_EXOR[5][5] = {
    {0, 1, X, D, B},
    {1, 0, X, B, D},
    {X, X, X, X, X},
    {D, B, X, 0, 1},
    {B, D, X, 1, 0},
};

// Joins two drivers of one net: 0 against 1 is the conflict C, and C stays C against every value.
// The rows for X and for 6 to 8 are identical.
const int32_t W_AND[9][9] = {
    {0, C, 0, C, C, C, 0, 0, 0},
    {C, 1, 1, C, C, C, 1, 1, 1},
    {0, 1, X, D, B, C, Z, Z, Z},
    {C, C, D, D, C, C, C, C, C},
    {C, C, B, C, B, C, C, C, C},
    {C, C, C, C, C, C, C, C, C},
    {0, 1, X, D, B, C, Z, Z, Z},
    {0, 1, X, D, B, C, Z, Z, Z},
    {0, 1, X, D, B, C, Z, Z, Z},
};

// Gate numbers follow a fixed layout: 0 is the constant record, then the elements under their own
// numbers, the primary inputs, and last the supply gates. With 10 elements and 4 inputs, the
// elements are 1 to 10, the inputs 11 to 14, and supplies start at 15.
void gen_gate_structure_from_vozo() {
  // 1. Counts and tables.
  const int s1 = count_supply(xpt_supply1_nets_ptr);
  const int s0 = count_supply(xpt_supply0_nets_ptr);
  nbr_PI = in_pin_count;
  nbr_PO = out_pin_count;
  no_net = net_count;
  no_comp = element_count;
  input_nets = alloc_array<int32_t>(no_net + 1);
  gate_capacity = s1 + s0 + no_comp + nbr_PI + 3;
  gate_buf = alloc_array<atg_gate*>(gate_capacity);
  atg_gate* block = alloc_array<atg_gate>(gate_capacity);
  // The records are slices of one block, so a single gate can't be freed on its own.
  for (int g = 0; g < gate_capacity; ++g) gate_buf[g] = &block[g];
  PI_pin_map = alloc_array<int32_t>(nbr_PI + 1);
  out_fans = alloc_array<atg_out_fan>(nbr_PO);
  net_gate_map = alloc_array<int32_t>(no_net + 1);
  no_gate = no_comp + nbr_PI + 1;

  // 2. Record 0.
  gate_buf[0]->type = ATG_CONST_GATE;
  // An input without a driver keeps fan-in 0 and so reads X from this record.
  gate_buf[0]->values[0] = ATG_VX;

  // 3. Ports in port order.
  int next_pi = no_comp + 1, next_po = 0;
  for (int p = 1; p <= nbr_PI + nbr_PO; ++p) {
    const sim_port& port = port_array[p];
    if (port.kind == 1) {
      if (next_pi > no_comp + nbr_PI) continue;
      new_pseudo_gate(next_pi, port.net);
      PI_pin_map[next_pi - no_comp] = p;
      ++next_pi;
    } else if (next_po < nbr_PO) {
      out_fans[next_po].port = static_cast<int16_t>(p);
      out_fans[next_po].net = port.net;
      ++next_po;
    }
  }

  // 4. Supply nets that no primary input drives.
  for (const xpt_supply_net* list : {xpt_supply1_nets_ptr, xpt_supply0_nets_ptr}) {
    for (const xpt_supply_net* s = list; s != nullptr; s = s->next) {
      // The map entry is set as soon as a gate is made, so a net listed twice, or on both supply
      // lists, gets one gate.
      if (s->net < 1 || s->net > no_net || net_gate_map[s->net] != 0) continue;
      new_pseudo_gate(no_gate, s->net);
      ++no_gate;
    }
  }

  // 5. Elements.
  for (int i = 1; i <= no_comp; ++i) {
    const sim_el& el = el_array[i];
    atg_gate* r = gate_buf[i];
    r->type = static_cast<int16_t>(sim_get_el_primitive_type(i));
    r->ctrl_class = static_cast<int16_t>(control_class(r->type));
    // Checked before the arrays are allocated and before max_no_fanin can grow, since that value
    // sizes the cube matrix.
    if (el.inputs > ATG_MAX_FANIN) {
      sim_xpt_err(4, 714, "Fanin limit exceeded for gate '%s'. The size is %d, the upper limit is %d ",
                  sim_get_el_name(i), static_cast<int>(el.inputs), ATG_MAX_FANIN);
      std::exit(18);  // not reached: the fatal message ends the run
    }
    r->fanin = alloc_array<int32_t>(el.inputs);
    r->in_nets = alloc_array<int32_t>(el.inputs);
    r->out_nets = alloc_array<int32_t>(el.outputs);
    if (el.inputs > max_no_fanin) max_no_fanin = el.inputs;
    const int pins = el.outputs + el.inputs;
    for (int k = 0; k < pins; ++k) {
      const int net = el.pins[k].net;
      // Pins without a valid net leave no gap: the fan-in index counts connected inputs only.
      if (net <= 0 || net > no_net) continue;
      if (k < el.outputs) {
        r->out_nets[r->no_outputs++] = net;
        // Elements come after ports and supplies, so an element output takes over a net from its
        // pseudo gate, and the last of several element drivers wins.
        net_gate_map[net] = i;
      } else {
        r->in_nets[r->no_fanin++] = net;
        // Counts pins, not gates: a gate reading one net on two inputs adds 2, matching its two
        // entries in the fan-out list.
        ++input_nets[net];
      }
    }
  }
  complete_gate_structure();
}

// Needs net_gate_map and input_nets in their final state, because the fan-out lists are sized from
// both and filled without a bounds check.
void complete_gate_structure() {
  // 1. The primitive D-cube matrix.
  size_pdcf = max_no_fanin + 1;
  matrix_pdcf = alloc_array<int32_t>(static_cast<long>(max_no_fanin) * size_pdcf);

  // 2. Fan-out lists, sized for every reader the gate receives: the
  // readers of each output net whose driver in net_gate_map is this gate
  // (an element with several output nets, or a supply pseudo gate whose
  // net an element output took over, is counted exactly).
  for (int g = 1; g < no_gate; ++g) {
    atg_gate* r = gate_buf[g];
    long readers = 0;
    for (int k = 0; k < r->no_outputs; ++k)
      if (net_gate_map[r->out_nets[k]] == g) readers += input_nets[r->out_nets[k]];
    r->fanout = alloc_array<int32_t>(readers);
    r->no_fanout = 0;
  }

  // 3. Fan-in gates; each reader is appended to its driver's fan-out list.
  for (int i = 1; i <= no_comp; ++i) {
    atg_gate* r = gate_buf[i];
    for (int j = 0; j < r->no_fanin; ++j) {
      const int g = net_gate_map[r->in_nets[j]];
      r->fanin[j] = g;
      if (g != 0) {
        atg_gate* d = gate_buf[g];
        d->fanout[d->no_fanout++] = i;
      }
    }
  }

  // 4. Primary-output marks (elements only).
  for (int i = 1; i <= no_comp; ++i) {
    atg_gate* r = gate_buf[i];
    if (r->no_outputs == 0) continue;
    for (int p = 0; p < nbr_PO; ++p) {
      // Only the first output net is compared, and only the first port found on it receives the
      // gate number.
      if (out_fans[p].net == r->out_nets[0]) {
        r->po_mark = ATG_PO_MARK;
        out_fans[p].gate = i;
        break;
      }
    }
  }

  // 5. Undriven inputs and state-element numbers.
  for (int i = 1; i <= no_comp; ++i) {
    atg_gate* r = gate_buf[i];
    // A copy of the type, so the choice below still holds for further open inputs after r->type
    // has become ATG_X_GATE.
    const int type = r->type;
    if (is_state_type(type)) {
      bool undriven = false;
      for (int j = r->no_fanin - 1; j >= 0; --j) {
        if (r->fanin[j] != 0) continue;
        report_undriven(" ERROR: ", i, j);
        r->type = ATG_X_GATE;
        undriven = true;
      }
      // Only elements with every input driven are numbered, so ff_count leaves out those turned
      // into X gates.
      if (!undriven) r->ff_index = ff_count++;
      continue;
    }
    for (int j = r->no_fanin - 1; j >= 0; --j) {
      if (r->fanin[j] != 0) continue;
      report_undriven(" WARNING: ", i, j);
      // The enable is tied whichever input is open: a BUFIF1 with open data input 0 gets its
      // enable, input 1, tied to ground. Other types become X gates.
      switch (type) {
        // Every tie disables the driver: TSB is off at enable 0, TSI at 1.
        case TSB: tie_input(r, 0, GND_net_num); break;
        case TSI: tie_input(r, 0, VCC_net_num); break;
        case BUFIF0: case NOTIF0: case PMOS: case RPMOS:
          // RPMOS is disabled like its non-resistive counterpart PMOS.
          tie_input(r, 1, VCC_net_num);
          break;
        case BUFIF1: case NOTIF1: case NMOS: case RNMOS: tie_input(r, 1, GND_net_num); break;
        case CMOS: case RCMOS:
          tie_input(r, 1, GND_net_num);
          tie_input(r, 2, VCC_net_num);
          break;
        default: r->type = ATG_X_GATE; break;
      }
    }
  }
}

int is_num_in_num_list(int n, const num_descr* chain) {
  for (; chain != nullptr; chain = chain->next)
    if (chain->number == n) return 1;
  return 0;
}

int is_supply0_gate_num(int g) { return is_num_in_num_list(g, GND_gate_num_list); }
int is_supply1_gate_num(int g) { return is_num_in_num_list(g, VCC_gate_num_list); }
int is_supply_gate_num(int g) { return is_supply1_gate_num(g) || is_supply0_gate_num(g) ? 1 : 0; }

// Without tapnums the gates keep their present numbers. Only the first output net counts, and the
// order copies start out equal to the costs.
void load_scoap_numbers() {
  if (tapnums == nullptr) return;
  for (int g = 1; g < no_gate; ++g) {
    atg_gate* r = gate_buf[g];
    if (r->no_outputs == 0) continue;
    const int net = r->out_nets[0];
    if (net < 0 || net > no_net) continue;
    r->cc0 = r->cc0_order = tapnums[net].CC0;
    r->cc1 = r->cc1_order = tapnums[net].CC1;
  }
}

void alloc_state_info() {
  const long long bytes = static_cast<long long>(ff_count) * (static_cast<long long>(MAX_BACK_FRAMES) + 1);
  // The product is formed in 64 bits so that this test sees an oversized request before it could
  // wrap. A negative frame limit is refused even without flip-flops.
  if (bytes > INT32_MAX || MAX_BACK_FRAMES < 0) {
    xpt_err(stdout, XPT_ERROR, 500008, "Command-line: valid integer expected for '%s'.\n", "-seq_back_frames");
    std::fflush(stdout);
    std::exit(92);
  }
  // The frame limit is not negative here, so this means there are no state elements; the null
  // pointers switch off storing and comparing.
  if (bytes == 0) {
    state_value = state_temp = nullptr;
    return;
  }
  state_value = alloc_array<uint8_t>(bytes);
  state_temp = alloc_array<uint8_t>(ff_count);
}

// Packs each element into one byte: bits 0 to 2 hold the good value one-hot, bits 3 to 5 the
// faulty one, bit 6 the relation flag. Good 1 with faulty 0 gives 0x02 + 0x08 = 0x0a.
void store_state_temp() {
  if (state_temp == nullptr) return;
  for (int k = 0; k < ff_count; ++k) {
    const atg_gate* r = gate_buf[flip_flop_array[k].gate];
    const int good = r->values[0];
    int faulty = r->values[1];
    // With both D and D-bar impossible the two circuits can't differ, so an unknown faulty value
    // takes the good one.
    if (faulty == ATG_VX && r->drive_d == ATG_IMPOSSIBLE && r->drive_dbar == ATG_IMPOSSIBLE) faulty = good;
    uint8_t byte = 0;
    if (good >= 0 && good <= 2) byte |= static_cast<uint8_t>(1u << good);
    if (faulty >= 0 && faulty <= 2) byte |= static_cast<uint8_t>(1u << (3 + faulty));
    if (r->relation == 1) byte |= 0x40;
    state_temp[k] = byte;
  }
}

// Files the bytes of the last store_state_temp call, which must therefore come first. A frame
// number outside the table stores no row.
void store_state() {
  if (state_value != nullptr && back_frames >= 0 && back_frames <= MAX_BACK_FRAMES) {
    uint8_t* row = state_value + static_cast<long>(back_frames) * ff_count;
    for (int k = 0; k < ff_count; ++k) row[k] = state_temp[k];
  }
  if (comb_loops_flag && try_present_state == 0) {
    for (ffb_link* f = ffb_list; f != nullptr; f = f->next) {
      const int v = gate_buf[f->gate]->values[0];
      // An X does not overwrite the loop's last known value.
      if (v != ATG_VX) f->value = v;
    }
  }
}

// Looks at rows 0 to back_frames - 1, so the current frame is never compared with itself; at frame
// 0 there is nothing to match.
int compare_states() {
  if (back_frames <= 0 || state_value == nullptr) return 0;
  const int rows = back_frames <= MAX_BACK_FRAMES + 1 ? back_frames : MAX_BACK_FRAMES + 1;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = state_value + static_cast<long>(r) * ff_count;
    int k = 0;
    while (k < ff_count && ((row[k] ^ state_temp[k]) & 0x3f) == 0) ++k;
    if (k == ff_count) return 1;
  }
  return 0;
}
