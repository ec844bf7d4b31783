// Serial scan-in: set-up, the shift sequences and their checks, the command.
#include "sim/stimulus/sim_serial_scan.h"

#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_state_save.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_scan_validate.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/model/sim_path_trace.h"


namespace {

// Marks "no value": a buffer byte no chain has written, a vector column without a scan value, or a
// cell with no load value. The conflict test in put() depends on it.
constexpr uint8_t kNone = LOGIC_STATE_NONE;
// Clock types as sim_get_net_timepl_type returns them, sorted by check_scan_clock_style() into
// three shift styles. A type not listed here, or -1 from clock_type(), is reported there with
// 22336.
constexpr int kInSample = 2, kRz = 4, kR1 = 5, kRzForced = 10, kR1Forced = 11;

// Holds the join list while a scan-in is being shifted: sim_get_first_serial_vec() parks it here
// and sim_validate_serial_scan_in() puts it back after the last row.
net_short* saved_join_list = nullptr;
// Set on the first load and not reset in this code, so the bulk lookup of cells for the SCAN_IN
// list runs once; later loads use the attachment kept in each list entry.
bool cells_looked_up = false;

const char* state_name(int v) { return v >= 0 && v < LOGIC_STATE_COUNT ? logic_state_str[v] : "?"; }

// Writes one buffer byte; a different value already there gives 22311.
void put(int row, int column, int value) {
  auto& s = sim_serialize;
  // The buffer is row-major, one row per broadside vector and one column per net. With row_width
  // 5, row 2 column 3 is byte 13. A row past the end is caught by the size test on this index.
  const long at = static_cast<long>(row) * s.row_width + column;
  if (row < 0 || column < 0 || column >= s.row_width || at < 0 || at >= static_cast<long>(s.buffer.size())) {
    sim_xpt_err(4, 22338, "Internal reformatter scan chain error.");
    return;
  }
  uint8_t& b = s.buffer[static_cast<size_t>(at)];
  // Chains that share a net share its column, so two chains writing the same state to a common
  // clock are fine; a different state means the chains cannot be shifted together. The message
  // does not stop the write: the later value replaces the earlier one.
  if (b != kNone && b != value)
    sim_xpt_err(2, 22311,
                "Scan reformatter loading two states for the same net\n%s at vector %d. The two states are %s and "
                "%s.\nThe scan chain definition contains conflicting clock, control, or data_in pins.",
                sim_get_net_name(s.column_nets[static_cast<size_t>(column)]), vector_count, state_name(b),
                state_name(value));
  b = static_cast<uint8_t>(value);
}

// The pin member used here is a buffer column, not a net number. It is filled in by
// setup_serial_buffers(), which must have run before any of the fill functions.
void pins_on(const scan_chain* c, int row) {
  for (const pin_cond* p = c->controls; p != nullptr; p = p->next) put(row, p->pin, p->state);
}
// With active false the clock gets the inverse of its defined state, so a clock defined with state
// 0 rests at 1 and is driven to 0 to shift.
void clocks_at(const scan_chain* c, int row, bool active) {
  for (const pin_cond* p = c->clocks; p != nullptr; p = p->next) put(row, p->pin, active ? p->state : INV_TABLE[p->state]);
}

// The DATA_IN value for cell `cell_index` (0 at the DATA_IN side): its load
// value, inverted behind an odd number of inverting paths; 0 beyond the
// chain's cells (the padding of chains shorter than the shift count).
int data_in_value(const scan_chain* c, int cell_index) {
  if (cell_index < 0 || cell_index >= c->cell_count) return LS_A0;
  const scan_chain_cell* cell = c->cells;
  for (int i = 0; i < cell_index && cell != nullptr; ++i) cell = cell->next;
  // A cell that received no SCAN_IN value is shifted as 0; the missing value has already been
  // reported with 22309 when the list was loaded.
  if (cell == nullptr || cell->load_value == kNone) return LS_A0;
  // A cum_parity of 1 means an even number of inversions between DATA_IN and the cell, so the
  // value goes in unchanged; with 0 it is inverted here so that the path turns it back.
  return cell->cum_parity ? cell->load_value : INV_TABLE[cell->load_value];
}

int L_value = 0;  // the shift count of the set-up

// The value carried on DATA_IN at shift s (0 .. L-1): after L shifts it
// sits in cell L-1-s; values for cells beyond a shorter chain fall off its
// end, so such a chain receives 0 until its own cells' turn.
int shift_value(const scan_chain* c, int s) { return data_in_value(c, L_value - 1 - s); }

// Finds the column of a net or gives it the next free one, so a pin used by several chains ends up
// with one column. Returns false for a net number outside 1 .. net_count or when the row is full.
// Either output pointer may be null.
bool column_for(int net, int16_t* pin_col, int32_t* col_out) {
  auto& s = sim_serialize;
  if (net <= 0 || net > net_count) return false;
  for (int k = 0; k < s.column_count; ++k)
    if (s.column_nets[static_cast<size_t>(k)] == net) {
      if (pin_col) *pin_col = static_cast<int16_t>(k);
      if (col_out) *col_out = k;
      return true;
    }
  if (s.column_count >= s.row_width) return false;
  const int k = s.column_count++;
  s.column_nets[static_cast<size_t>(k)] = net;
  if (pin_col) *pin_col = static_cast<int16_t>(k);
  if (col_out) *col_out = k;
  return true;
}

int column_of_net(int net) {
  const auto& s = sim_serialize;
  for (int k = 0; k < s.column_count; ++k)
    if (s.column_nets[static_cast<size_t>(k)] == net) return k;
  return -1;
}

// Returns -1 for a net without a timeplate channel. That matches none of the known types, so the
// style check reports such a clock as not matching the timeplate.
int clock_type(int net) {
  int type = 0;
  if (sim_get_net_timepl_chan_ptr(net) == nullptr) return -1;
  sim_get_net_timepl_type(net, &type);
  return type;
}

const char* timepl_name() { return sim_timepl_ptr != nullptr && sim_timepl_ptr->name != nullptr ? sim_timepl_ptr->name : ""; }

// Runs the whole set-up: validate or search the chains, check the clock style, then build the
// buffers. A failing step clears setup_done, which leaves reformatting off and lets a later
// request try the set-up again.
void setup_steps() {
  auto& s = sim_serialize;
  s.on = 0;
  s.setup_done = 1;
  if (sim_scan_cell_list() == nullptr) {
    sim_xpt_err(2, 22302,
                "No virtual scan cells have been defined.\nPlease use the -SP, -SF, and -sc options to identify the "
                "virtual scan cells.");
    s.setup_done = 0;
  } else {
    bool search_failed = false;
    // A debug level above 4 skips both the validation and the search, so the chains are used as
    // the scan file gave them.
    if (debug <= 4) {
      // The search runs only if the first validation fails. Whether the chains were valid at once
      // or were found by the search, they are validated again below with keep_going 0, and that
      // result decides.
      if (validate_actual_scan_chains(1, 1) != 0 && locate_actual_scan_chains() != 0) {
        s.setup_done = 0;
        search_failed = true;
      }
      if (!search_failed && validate_actual_scan_chains(1, 0) != 0) s.setup_done = 0;
    }
    int pulsed = 0, forced = 0;
    if (!search_failed && check_scan_clock_style(&pulsed, &forced, 1) != 0) s.setup_done = 0;
    // Without chains or cells nothing can be shifted.
    int longest = 0;
    // The cells are counted by walking the lists because cell_count and max_chain_cells are filled
    // in by setup_serial_buffers(), which has not run yet at this point.
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
      int n = 0;
      for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) ++n;
      if (n > longest) longest = n;
    }
    if (longest == 0) s.setup_done = 0;
    if (s.setup_done) {
      setup_serial_buffers();
      s.on = 1;
      // One past the last row means that no scan-in is in progress: sim_get_next_serial_vec() then
      // returns 0 and sim_validate_serial_scan_in() returns at once.
      s.current_row = s.last_row + 1;
    }
  }
  sim_free_path_trace_mem();
  if (!atpg_flag) free_pin_cond_pool();
  if (!s.on) sim_xpt_err(2, 22304, "Setup of scan reformatting failed, and is disabled.");
}

}  // namespace

// Decides from the clock types which fill function suits all the chains. Both outputs 0 selects
// the sampled fill, which is also the result when there are no clocks. Returns 1 when sampled and
// forced clocks are mixed, or for an unsuitable clock when debug is below 4. With report 0 the
// milder mixing messages are held back unless an error was already found.
int check_scan_clock_style(int* pulsed_out, int* forced_out, int report) {
  bool sampled = false, pulsed = false, forced = false;
  int error = 0;
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    for (const pin_cond* p = c->clocks; p != nullptr; p = p->next) {
      const int type = clock_type(p->object);
      auto mismatch = [&] {
        sim_xpt_err(2, 22337, "Scan chain '%s' clock %s usage may not match the other clocks in timeplate %s.",
                    c->name.c_str(), sim_get_net_name(p->object), timepl_name());
      };
      if (type == kInSample) {
        if (forced) {
          error = 1;
          mismatch();
        } else if (pulsed && (report || error)) {
          mismatch();
        }
        sampled = true;
      } else if ((type == kRz && p->state == 1) || (type == kR1 && p->state == 0)) {
        if ((sampled || forced) && (report || error)) mismatch();
        pulsed = true;
      } else if ((type == kRzForced && p->state == 1) || (type == kR1Forced && p->state == 0)) {
        if (sampled) {
          error = 1;
          mismatch();
        } else if (pulsed && (report || error)) {
          mismatch();
        }
        forced = true;
      } else {
        sim_xpt_err(2, 22336, "Scan chain '%s' clock %s usage may not match the timeplate %s.", c->name.c_str(),
                    sim_get_net_name(p->object), timepl_name());
        if (debug < 4) error = 1;
      }
    }
  }
  *pulsed_out = sampled ? 0 : pulsed;
  *forced_out = sampled ? 0 : forced;
  return error;
}

// Derives the parities, the cell counts, the shift count and the column layout from the chain
// lists, then sets the scan pins to their resting values. The fill functions rely on all of these,
// so it has to run after the chain lists are final.
void setup_serial_buffers() {
  auto& s = sim_serialize;
  int longest = 0, chains = 0, width = 0;
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    ++chains;
    int n = 0;
    for (scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
      ++n;
      cell->cum_parity = 1;
    }
    for (scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->polarity == 0)
        for (scan_chain_cell* after = cell; after != nullptr; after = after->next) after->cum_parity ^= 1;
    c->cell_count = n;
    if (n > longest) longest = n;
    // Counts one DATA_IN column plus each control and clock of the chain. Nets shared between
    // chains are counted more than once, so width is an upper bound and column_count may stay
    // below it.
    width += 1;
    for (const pin_cond* p = c->controls; p != nullptr; p = p->next) ++width;
    for (const pin_cond* p = c->clocks; p != nullptr; p = p->next) ++width;
  }
  pscan_struct.chain_count = chains;
  pscan_struct.max_chain_cells = longest;
  // If the first chain is of this type, one shift more than the longest chain has cells is made. A
  // chain of 3 cells then gets 4 shifts, the first of them carrying padding.
  if (pscan_struct.chains != nullptr && pscan_struct.chains->type == SCAN_CHAIN_MSCD) ++pscan_struct.max_chain_cells;
  L_value = pscan_struct.max_chain_cells;
  s.check = debug < 6 ? 1 : 0;
  s.last_row = 2 * L_value;
  s.current_row = 2 * L_value + 1;
  s.row_width = width;
  s.column_count = 0;
  // Sized for the longest sequence, the sampled one with rows 0 .. 2L. The pulsed sequence needs L
  // + 2 rows and the forced one L, which fit as long as L is at least 1.
  s.buffer.assign(static_cast<size_t>(2 * L_value + 1) * static_cast<size_t>(width), kNone);
  s.column_nets.assign(static_cast<size_t>(width), 0);
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    for (pin_cond* p = c->controls; p != nullptr; p = p->next) {
      if (!column_for(p->object, &p->pin, nullptr)) {
        sim_xpt_err(4, 22338, "Internal reformatter scan chain error.");
        return;
      }
      // Outside a scan-in the controls rest at the inverse of their scan state, and DATA_IN below
      // rests at 0.
      assign_net_and_timepl(&net_array[p->object], INV_TABLE[p->state], 0);
    }
    for (pin_cond* p = c->clocks; p != nullptr; p = p->next)
      if (!column_for(p->object, &p->pin, nullptr)) {
        sim_xpt_err(4, 22338, "Internal reformatter scan chain error.");
        return;
      }
    if (!column_for(c->data_in, nullptr, &c->data_in_column)) {
      sim_xpt_err(4, 22338, "Internal reformatter scan chain error.");
      return;
    }
    assign_net_and_timepl(&net_array[c->data_in], LS_A0, 0);
  }
  sim_program_hooks().spool_num_list(sim_scan_observation_list());
  // The list nodes have just been given back, so the pointer is cleared to keep the released nodes
  // from being reached again.
  sim_scan_observation_list() = nullptr;
}

// Uses two rows per shift: the even row holds the clocks inactive, the odd row makes them active,
// and DATA_IN has the same value on both so it is stable across the clock change. With L = 3, rows
// 0 .. 5 shift and row 6 closes the sequence.
void fill_serial_vecs_sampled(scan_chain* c) {
  const int L = L_value;
  for (int s = 0; s < L; ++s) {
    pins_on(c, 2 * s);
    pins_on(c, 2 * s + 1);
    clocks_at(c, 2 * s, false);
    clocks_at(c, 2 * s + 1, true);
    put(2 * s, c->data_in_column, shift_value(c, s));
    put(2 * s + 1, c->data_in_column, shift_value(c, s));
  }
  if (c->controls != nullptr) put(2 * L, c->controls->pin, INV_TABLE[c->controls->state]);
  for (const pin_cond* p = c->clocks; p != nullptr; p = p->next) {
    const int type = clock_type(p->object);
    // On the closing row kRz and kR1 clocks get their inactive value so they do not pulse again.
    // Other clocks keep the active level of the row before, which avoids one more change; they go
    // inactive on row 0 of the next scan-in.
    put(2 * L, p->pin, type == kRz || type == kR1 ? INV_TABLE[p->state] : p->state);
  }
  sim_serialize.last_row = 2 * L;
}

// Uses one row per shift, since a pulsed clock makes a full pulse within a vector. Row 0 sets the
// controls with the clocks off before the first shift, rows 1 .. L shift, and row L + 1 releases
// the first control with the clocks off. With L = 3 the last row is 4.
void fill_serial_vecs_pulsed(scan_chain* c) {
  const int L = L_value;
  pins_on(c, 0);
  clocks_at(c, 0, false);
  put(0, c->data_in_column, LS_A0);
  for (int r = 1; r <= L; ++r) {
    pins_on(c, r);
    clocks_at(c, r, true);
    put(r, c->data_in_column, shift_value(c, r - 1));
  }
  if (c->controls != nullptr) put(L + 1, c->controls->pin, INV_TABLE[c->controls->state]);
  clocks_at(c, L + 1, false);
  sim_serialize.last_row = L + 1;
}

// Uses rows 0 .. L-1, each of them a shift, with no leading or closing row. The control is
// therefore still in its scan state after the last row, and sim_validate_serial_scan_in() releases
// it.
void fill_serial_vecs_forced(scan_chain* c) {
  const int L = L_value;
  for (int r = 0; r < L; ++r) {
    pins_on(c, r);
    clocks_at(c, r, true);
    put(r, c->data_in_column, shift_value(c, r));
  }
  sim_serialize.last_row = L - 1;
}

// Copies buffer row k into in_vec. Columns of in_vec follow the vector's entry list and buffer
// columns follow column_nets, so each value is looked up by net; a net that takes no part in the
// scan gets kNone.
void load_serial_vec(int k) {
  const auto& s = sim_serialize;
  if (k > s.last_row || k < 0 || in_vec == nullptr) return;
  for (int i = 0; i < in_vec->width; ++i) in_vec->values[i] = kNone;
  const uint8_t* row = s.buffer.data() + static_cast<size_t>(k) * static_cast<size_t>(s.row_width);
  auto value_of = [&](const sim_net* net) -> int {
    if (net == nullptr) return kNone;
    const int c = column_of_net(static_cast<int>(net - net_array));
    return c < 0 ? kNone : row[c];
  };
  int col = 0;
  for (const sim_vec_entry* e = in_vec->first; e != nullptr && col < in_vec->width; e = e->next) {
    if (e->kind == SIM_VEC_BUS && e->bus != nullptr) {
      for (const sim_bus_member* m = e->bus->first; m != nullptr && col < in_vec->width; m = m->next, ++col) {
        int v = value_of(m->net);
        // In this bus format the output half of a split bidirectional pin has no buffer column of
        // its own when the scan uses the input half, so the value is taken from the matching input
        // net.
        if (v == kNone && e->bus->format == SIM_BUS_JEDEC && m->net != nullptr &&
            (m->net->flags & SIM_NET_SPLIT_BIDIR) && m->net->port_kind == SIM_PORT_OUTPUT) {
          const int in = sim_get_bid_input_net_num(static_cast<int>(m->net - net_array));
          if (in >= 1 && in <= net_count) v = value_of(&net_array[in]);
        }
        in_vec->values[col] = static_cast<uint8_t>(v);
      }
    } else {
      in_vec->values[col++] = static_cast<uint8_t>(value_of(e->net));
    }
  }
}

// Moves the SCAN_IN values from the list into the chain cells, where data_in_value() and the final
// check read them. Old values are cleared first, so a cell missing from this list is reported
// instead of keeping the value of an earlier vector.
void sim_load_scan_in_to_chain_cells(pin_cond* list) {
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
      cell->load_value = kNone;
      cell->prev_state = kNone;
    }
  if (!cells_looked_up) {
    cells_looked_up = true;
    for (pin_cond* p = list; p != nullptr; p = p->next) {
      p->attachment = sim_get_scan_el_cell_ptr(p->object);
      if (p->attachment == nullptr)
        sim_xpt_err(2, 22310, "Scan did not find a scan chain for element\n%s", sim_get_el_name(p->object));
    }
  }
  for (pin_cond* p = list; p != nullptr; p = p->next) {
    int v = p->value;
    if (v > LS_AX) {
      sim_xpt_err(2, 22307, "Scan invalid SCAN_IN value %s for element\n%s at vector %d. Current state is %s.",
                  state_name(v), sim_get_el_name(p->object), vector_count, state_name(sim_get_el_out_state(p->object)));
      // An unusable value, like the X case below, is replaced by the state the element has now, so
      // the shift brings back what the element already held.
      v = sim_get_el_out_active_state(p->object);
    } else if (v == LS_AX) {
      v = sim_get_el_out_active_state(p->object);
    }
    if (sim_get_valid_el_ptr(p->object) == nullptr) continue;
    auto* cell = static_cast<scan_chain_cell*>(p->attachment);
    // The attachment dates from an earlier lookup and may be null or belong to another element, so
    // it is checked against the element number and looked up again if it does not fit.
    if (cell == nullptr || cell->element != p->object) {
      cell = sim_get_scan_el_cell_ptr(p->object);
      p->attachment = cell;
    }
    if (cell == nullptr) {
      sim_xpt_err(2, 22310, "Scan did not find a scan chain for element\n%s", sim_get_el_name(p->object));
      continue;
    }
    cell->load_value = v;
    cell->prev_state = p->state;
  }
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->load_value == kNone)
        sim_xpt_err(2, 22309,
                    "Scan did not find a SCAN_IN value for scan chain %s element\n%s at vector %d. Current state is %s.",
                    c->name.c_str(), sim_get_el_name(cell->element), vector_count,
                    state_name(sim_get_el_out_state(cell->element)));
}

// Starts a scan-in and loads row 0. The caller then takes the remaining rows from
// sim_get_next_serial_vec() until it returns 0 and finishes with sim_validate_serial_scan_in().
// Returns 0 when reformatting is off or there is no list.
int sim_get_first_serial_vec(pin_cond* list) {
  auto& s = sim_serialize;
  if (!s.on || list == nullptr) return 0;
  saved_join_list = sim_join_clocks_list;
  sim_join_clocks_list = nullptr;
  // The cells must have their values before the fill functions run, because those compute the
  // DATA_IN bytes from the cells.
  sim_load_scan_in_to_chain_cells(list);
  // Bytes left from the previous scan-in would look like conflicts to put() and raise 22311, so
  // the whole buffer is emptied first.
  std::fill(s.buffer.begin(), s.buffer.end(), kNone);
  int pulsed = 0, forced = 0;
  check_scan_clock_style(&pulsed, &forced, 0);
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    if (c->type != SCAN_CHAIN_MD && c->type != SCAN_CHAIN_MSCD) continue;
    if (forced) fill_serial_vecs_forced(c);
    else if (pulsed) fill_serial_vecs_pulsed(c);
    else fill_serial_vecs_sampled(c);
  }
  // The storage state is saved before any shift row is loaded; sim_validate_serial_scan_in()
  // passes the same number 2 when it asks whether other storage elements changed.
  if (s.check) save_ckt_state_on_mem(2);
  s.current_row = 0;
  load_serial_vec(0);
  return 1;
}

// Advances one row and loads it; 0 means the last row was already given out. The row count differs
// by style, as the fill functions set last_row.
int sim_get_next_serial_vec() {
  auto& s = sim_serialize;
  if (!s.on || s.current_row >= s.last_row) return 0;
  load_serial_vec(++s.current_row);
  // The test for elements that cannot scan in is made once per scan-in, when row 1 is loaded,
  // after row 0 with the controls in scan state has been handed out. A sequence of a single row
  // does not get here.
  if (s.current_row == 1) {
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
      for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
        if (sim_get_valid_el_ptr(cell->element) == nullptr || sim_el_can_scan_in(cell->element)) continue;
        sim_xpt_err(2, 22308,
                    "Scan in is not safe at element\n%s at vector %d. Current state is %s.\nSet, clr, or enable will "
                    "not allow scan-in.",
                    sim_get_el_name(cell->element), vector_count, state_name(sim_get_el_out_state(cell->element)));
        if (sim_links.show_cmd != nullptr) sim_links.show_cmd(sim_get_esc_el_name(cell->element));
      }
  }
  return 1;
}

// Ends a scan-in and compares the result with what was requested. It acts only when the last row
// is the current one; moving current_row past the end makes a second call do nothing.
void sim_validate_serial_scan_in() {
  auto& s = sim_serialize;
  if (!s.on || s.current_row != s.last_row) return;
  s.current_row = s.last_row + 1;
  sim_join_clocks_list = saved_join_list;
  saved_join_list = nullptr;
  if (s.check) {
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
      for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
        // A cell without a SCAN_IN value was shifted as 0 as filler, so there is no requested
        // state to compare with.
        if (cell->load_value == kNone) continue;
        const int out = sim_get_el_out_state(cell->element);
        if (out == cell->load_value) continue;
        const std::string el = sim_get_el_name(cell->element);
        sim_xpt_err(2, 22305,
                    "Scan reformatter could not load scan chain %s element\n%s with state %s at vector %d. Current "
                    "state is %s.\nThe clock, preset, or clear may not be safe for scan at this element.\nThe scan "
                    "data path also may not be properly defined.",
                    c->name.c_str(), el.c_str(), state_name(cell->load_value), vector_count, state_name(out));
      }
    if (sim_did_storage_el_change(2, 1, 1, 1))
      sim_xpt_err(2, 22306,
                  "Scan in disturbed the state(s) of storage\nelements in the circuit. The SCAN_IN is NOT safe at "
                  "vector %d.",
                  vector_count);
  }
  int pulsed = 0, forced = 0;
  check_scan_clock_style(&pulsed, &forced, 0);
  // The forced sequence has no closing row, so the first control of each chain is taken out of its
  // scan state here. The other two styles do this on their last row.
  if (forced)
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
      if ((c->type == SCAN_CHAIN_MD || c->type == SCAN_CHAIN_MSCD) && c->controls != nullptr)
        sim_put_net_timepl_in_vec_state(c->controls->object, INV_TABLE[c->controls->state], 1);
}

// Does nothing once a set-up has succeeded; after a failed one, setup_done is 0 and the steps run
// again.
void sim_setup_serialize(int) {
  if (sim_serialize.setup_done) return;
  setup_steps();
}

void reformat_scan_in_cmd(char* args) {
  auto& s = sim_serialize;
  auto print = [&] {
    std::fprintf(sim_stdout, "Reformat incoming SCAN_IN vector data flag is %s.\n", s.on ? "on" : "off");
  };
  if (args == nullptr) {
    print();
    return;
  }
  // At time 0 a choice made on the command line wins over the init file; the same command given
  // later, or from elsewhere, is accepted.
  if (sim_reading_init_file && wheel_timestep == 0 && sim_cmd_reformat_scan_in_selected) {
    sim_xpt_err(2, 22341,
                "Reformat incoming SCAN_IN option was set by command-line, and will not\nbe reset by an init file "
                "command.");
    print();
    return;
  }
  const char* cursor = args;
  std::string tok;
  if (!get_token(&cursor, tok, 0)) {
    print();
    return;
  }
  const bool want = sim_on_word(tok);
  if ((s.on != 0) == want) {
    print();
    return;
  }
  s.on = want ? 1 : 0;
  if (vector_count > 0 || wheel_timestep != 0)
    sim_xpt_err(2, 22342,
                "Changing the reformat_scan_in option after\nsimulation has started may result in incomplete vector "
                "output data.");
  // Turning the option back on after a successful set-up reuses the existing buffers. Otherwise
  // the set-up runs now and can switch the flag off again, so the line printed afterwards may say
  // off although on was asked for.
  if (s.on && !s.setup_done) setup_steps();
  print();
}

void initialize_serialize_cmd() {
  // With dfta_flag set the command is still registered if tap_flag is set too; atpg_flag excludes
  // it in every case.
  if (atpg_flag || (dfta_flag && !tap_flag)) return;  // not in the test generator and the advisor
  add_com("reformat_scan_in", SIM_HELP_CONTROL, reformat_scan_in_cmd,
          "Set/show the option to reformat SCAN_IN vectors.\nThe command 'reformat_scan_in' without an argument will "
          "display the current\nvalue of the option.  The option value can be changed to 'on' or 'off'.\nWhen the "
          "option is 'on', input vectors containing SCAN_IN data will be\nreformatted into multiple 'broadside' "
          "vectors that will serially clock the\nscan data into the circuit.  The 'virtual' scan defined in the "
          "<model>.scn\nfile must be actually wired-in to the current circuit.  The SCAN_IN\nvector data is usually "
          "generated using a circuit containing only\nvirtual scan.  This option will validate that the actual "
          "scan\nis compatible with the virtual scan definition.  The actual scan\nchain is also validated by "
          "simulation during the reformatting\nprocess.  A new vector file <model>.out.vec is created.  This\nvector "
          "file can be used in subsequent simulations without additional\nmodification or use of the virtual scan "
          "definition file.  All or\npart of the actual scan chains are defined in the scn file (see\nthe -sc command "
          "line option).  The minimum information required is\na 'scn_chain' definition line to identify the "
          "scan_mode control input\npin and it's polarity.  The default 'reformat_scan_in' value is 'off'.\nThe "
          "join_signals list is NOT applied during scan vector reformatting.");
}
