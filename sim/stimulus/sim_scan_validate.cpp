// Validation and search of the actual scan chains.
#include "sim/stimulus/sim_scan_validate.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_outfile.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/model/sim_path_trace.h"

namespace {

// Checks that each scan chain can really shift, by tracing combinational paths from data input
// through the cells to the data output and from the clocks to every cell, and rebuilds the chains
// when cells are unaccounted for. sim_validate_actual_chains runs the whole sequence: validate
// with messages, search if needed, validate again. The search grows chains greedily from their
// current end, adding clocks and a data input as it goes, and replaces pscan_struct.chains. In the
// validators, report turns on most messages, while a zero keep_going stops at the first violation.
constexpr int kDataPin = 2;
constexpr int kClockPin = 3;

bool is_pi(int n) { return n >= 1 && n <= net_count && net_array[n].port_kind == SIM_PORT_INPUT; }
bool is_po(int n) { return n >= 1 && n <= net_count && net_array[n].port_kind == SIM_PORT_OUTPUT; }

bool path(int from, int to_net, int to_el, int pin, int value, pin_cond* conditions) {
  // Zero beforehand, so a trace that leaves the flag untouched counts as no path.
  int found = 0;
  sim_find_comb_net_path(from, to_net, to_el, pin, value, conditions, &found);
  return found != 0;
}

bool in_list(int net, const pin_cond* list) {
  for (const pin_cond* p = list; p != nullptr; p = p->next)
    if (p->object == net) return true;
  return false;
}

// The net from which the next cell must be reached: the last cell's output, or the data input
// while the chain is empty. The result is 0 when that input is not known yet.
int last_cell_start(const scan_chain* chain) {
  const scan_chain_cell* last = chain->cells;
  if (last == nullptr) return chain->data_in;
  while (last->next != nullptr) last = last->next;
  return sim_get_el_out_net_num(last->element);
}

// The primary inputs that may serve as DATA_IN or clock of the chain.
template <typename F>
bool for_candidate_inputs(const scan_chain* chain, bool skip_data_in, F&& f) {
  if (allinput_vec == nullptr) return false;
  for (const sim_vec_entry* e = allinput_vec->first; e != nullptr; e = e->next) {
    if (e->net == nullptr) continue;
    const int n = static_cast<int>(e->net - net_array);
    const sim_net& net = net_array[n];
    if (net.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) continue;
    if ((net.flags & SIM_NET_SPLIT_BIDIR) && net.port_kind == SIM_PORT_OUTPUT) continue;
    if (sim_get_net_forced_state(n) != LOGIC_STATE_NONE) continue;
    if (in_list(n, chain->controls) || in_list(n, chain->clocks)) continue;
    if (skip_data_in && n == chain->data_in) continue;
    if (f(n)) return true;
  }
  return false;
}

// Each clock is traced with its own state, under the conditions of the chain's controls. A chain
// without clocks gives false.
bool clock_reaches(const scan_chain* chain, int el) {
  for (const pin_cond* c = chain->clocks; c != nullptr; c = c->next)
    if (path(c->object, 0, el, kClockPin, c->state, chain->controls)) return true;
  return false;
}

const char* net_name(int n) { return sim_get_net_name(n); }
// The first control stands for the scan mode net in messages; 0 means there is none.
int mode_net(const scan_chain* c) { return c->controls != nullptr ? c->controls->object : 0; }

// The program's one-line banner (without the line ends it is printed with).
std::string banner() {
  char* buf = nullptr;
  size_t len = 0;
  FILE* m = open_memstream(&buf, &len);
  if (m == nullptr) return {};
  version_info_file(m);
  // The stream must be closed before buf and len are read, because open_memstream only guarantees
  // them after a flush or close. The buffer then belongs to the caller, hence the free below.
  std::fclose(m);
  std::string text(buf != nullptr ? buf : "", len);
  std::free(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(0, nl);
}

void write_report_file() {
  const std::string name = sim_sysfile(out_modelname, "rsc");
  xpt_outfile file;
  FILE* f = file.open(name) ? file.fp() : nullptr;
  if (f == nullptr) {
    sim_xpt_err(2, 22339, "Cannot open output file '%s'.", name.c_str());
    return;
  }
  sim_xpt_err(0, 22340, "Writing actual scan chains found to file %s.", name.c_str());
  std::fprintf(f, "--\n-- %s\n--\n-- Scan Chains Found\n", banner().c_str());
  sim_print_scan_chain_defs(f);
  // A failed commit gives the same message as a failed open.
  if (!file.commit()) {
    sim_xpt_err(2, 22339, "Cannot open output file '%s'.", name.c_str());
  }
}

}  // namespace

// Returns 1 when the cell's clock pin can be reached. When no present clock does so, the first
// fitting input is appended to chain->clocks, so success may change the chain; failure leaves it
// as it was.
int find_scan_clock(scan_chain_cell* cell, scan_chain* chain) {
  if (clock_reaches(chain, cell->element)) return 1;
  return for_candidate_inputs(chain, true, [&](int n) {
    // State 0 is tried before 1, and the state that gives a path is stored with the new clock.
    for (int v : {0, 1}) {
      if (path(n, 0, cell->element, kClockPin, v, chain->controls)) {
        pin_cond** tail = &chain->clocks;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = ps_create_pin_cond(n, 0, 0, v, 0);
        return true;
      }
    }
    return false;
  }) ? 1 : 0;
}

// Picks the data input for a chain that has neither cells nor a data input. An input is accepted
// only if it reaches the cell's data pin and the cell can also be clocked; only then are the
// polarity and data_in written.
int find_scan_data_in(scan_chain_cell* cell, scan_chain* chain) {
  if (chain->cells != nullptr || chain->data_in != 0) return 0;
  return for_candidate_inputs(chain, false, [&](int n) {
    // The inverse of the stored polarity is tried first, then the polarity itself. A cell with
    // polarity 0 is first traced with 1, and ends with 1 if that path exists.
    int v = INV_TABLE[cell->polarity];
    if (!path(n, 0, cell->element, kDataPin, v, chain->controls)) {
      v = cell->polarity;
      if (!path(n, 0, cell->element, kDataPin, v, chain->controls)) return false;
    }
    // When the chain already has clocks, one of them must reach the cell; this function does not
    // add a further one.
    if (chain->clocks != nullptr && !clock_reaches(chain, cell->element)) return false;
    if (!find_scan_clock(cell, chain)) return false;
    cell->polarity = v;
    chain->data_in = n;
    return true;
  }) ? 1 : 0;
}

// Tests whether the cell can follow the chain's present end. On success it stores the polarity
// that worked and may add a clock or data input, but it does not link the cell; the caller appends
// it.
int try_add_scan_cell(int iteration, scan_chain_cell* cell, scan_chain* chain) {
  const int start = last_cell_start(chain);
  if (chain->cells == nullptr && chain->data_in == 0) return find_scan_data_in(cell, chain);
  int v = INV_TABLE[cell->polarity];
  if (!path(start, 0, cell->element, kDataPin, v, chain->controls)) {
    v = cell->polarity;
    if (!path(start, 0, cell->element, kDataPin, v, chain->controls)) return 0;
  }
  // The polarity is written only once a clock is confirmed, so a rejected cell can be tried on
  // another chain unchanged.
  if (clock_reaches(chain, cell->element)) {
    cell->polarity = v;
    return 1;
  }
  // Up to iteration 2 a chain that has clocks gets no more of them. From iteration 3 a cell may
  // bring in a new clock. A chain without clocks may gain its first one in any iteration.
  if (chain->clocks != nullptr && iteration <= 2) return 0;
  if (!find_scan_clock(cell, chain)) return 0;
  cell->polarity = v;
  return 1;
}

// Checks one cell's data path and clock path, and for the last cell the path to the data output.
// Returns 1 if the data or clock path fails. A chain lacking a control, clock or data input also
// gives 1 here, without a message.
int validate_scan_cell_paths(scan_chain* chain, scan_chain_cell* cell, int report, int) {
  if (chain->controls == nullptr || chain->clocks == nullptr || mode_net(chain) == 0 || chain->data_in == 0 ||
      chain->clocks->object == 0)
    return 1;
  int start = chain->data_in;
  // Walks to the predecessor of the cell; for the first cell the loop does nothing and the data
  // input stays the start.
  for (const scan_chain_cell* c = chain->cells; c != nullptr && c != cell; c = c->next)
    start = sim_get_el_out_net_num(c->element);
  int invalid = 0;
  // Only the stored polarity is accepted here, unlike in the search, which tries both.
  if (!path(start, 0, cell->element, kDataPin, cell->polarity, chain->controls)) {
    if (report) {
      const std::string el = sim_get_el_name(cell->element);
      const std::string from = net_name(start);
      sim_xpt_err(2, 22333,
                  "Scan chain '%s' element %s.\nUnique path not found from scan data net %s\nusing control from scan "
                  "mode net %s.",
                  chain->name.c_str(), el.c_str(), from.c_str(), net_name(mode_net(chain)));
    }
    invalid = 1;
  }
  if (!clock_reaches(chain, cell->element)) {
    if (report)
      sim_xpt_err(2, 22334,
                  "Scan chain '%s' element %s.\nUnique path not found from any scan clock net using control from "
                  "scan mode\nnet %s.",
                  chain->name.c_str(), sim_get_el_name(cell->element), net_name(mode_net(chain)));
    invalid = 1;
  }
  if (cell->next == nullptr && chain->data_out != 0) {
    const int out = sim_get_el_out_net_num(cell->element);
    if (!path(out, chain->data_out, 0, 0, chain->data_out_polarity, chain->controls)) {
      if (path(out, chain->data_out, 0, 0, INV_TABLE[chain->data_out_polarity], chain->controls)) {
        // An inverted path corrects the chain's stored output polarity, even when report is 0.
        // Neither this case nor a missing output path makes the chain invalid.
        chain->data_out_polarity = INV_TABLE[chain->data_out_polarity];
        if (report)
          sim_xpt_err(2, 22345, "Scan chain '%s' element %s.\nInverted path found to scan data out net %s.",
                      chain->name.c_str(), sim_get_el_name(cell->element), net_name(chain->data_out));
      } else if (report) {
        sim_xpt_err(2, 22335, "Scan chain '%s' element %s.\nUnique path not found to scan data out net %s.",
                    chain->name.c_str(), sim_get_el_name(cell->element), net_name(chain->data_out));
      }
    }
  }
  return invalid;
}

// Checks the chain's pins first, then every cell. Returns 1 if a rule was broken, whether or not
// it was reported.
int validate_scan_chain(scan_chain* chain, int report, int keep_going) {
  const char* name = chain->name.c_str();
  int invalid = 0;
  auto warn = [&](int number, const char* text, int net) {
    if (report) sim_xpt_err(2, number, text, name, net_name(net));
  };
  // Missing pins.
  const bool no_mode = chain->controls == nullptr || chain->controls->object == 0;
  const bool no_clock = chain->clocks == nullptr || chain->clocks->object == 0;
  const bool no_in = chain->data_in == 0;
  // A missing data output is reported but leaves the chain valid, so it is not part of this test.
  const bool missing = no_mode || no_clock || no_in;
  if (report) {
    if (no_mode) sim_xpt_err(2, 22322, "Scan chain '%s' scan mode net not specified.", name);
    if (no_clock) sim_xpt_err(2, 22323, "Scan chain '%s' scan clock net not specified.", name);
    if (no_in) sim_xpt_err(2, 22324, "Scan chain '%s' scan data input net not specified.", name);
    if (chain->data_out == 0) sim_xpt_err(2, 22325, "Scan chain '%s' scan data output net not specified.", name);
  }
  if (missing) {
    invalid = 1;
    if (!keep_going) return 1;
  }
  for (const pin_cond* p = chain->controls; p != nullptr; p = p->next) {
    // Object 0 means the net was not specified, which was handled above, so it gets no second
    // message here.
    if (p->object != 0 && !is_pi(p->object)) {
      warn(22326, "Scan chain '%s' scan control net %s is not a primary input.", p->object);
      invalid = 1;
      if (!keep_going) return 1;
    }
    for (const pin_cond* c = chain->clocks; c != nullptr; c = c->next)
      if (c->object == p->object) {
        warn(22327, "Scan chain '%s' conflict scan control and clock net %s.", p->object);
        invalid = 1;
        if (!keep_going) return 1;
      }
    if (p->object == chain->data_in && p->object != 0) {
      warn(22328, "Scan chain '%s' conflict scan control and data_in net %s.", p->object);
      invalid = 1;
      if (!keep_going) return 1;
    }
  }
  for (const pin_cond* c = chain->clocks; c != nullptr; c = c->next) {
    if (!is_pi(c->object)) {
      warn(22329, "Scan chain '%s' scan clock net %s is not a primary input.", c->object);
      // A clock that is no primary input may also clash with the data input, and then both
      // messages appear.
      if (report && c->object == chain->data_in)
        warn(22330, "Scan chain '%s' conflict scan clock and data_in net %s.", c->object);
      invalid = 1;
      if (!keep_going) return 1;
    } else if (c->object == chain->data_in) {
      warn(22330, "Scan chain '%s' conflict scan clock and data_in net %s.", c->object);
      invalid = 1;
      if (!keep_going) return 1;
    }
  }
  if (!no_in && !is_pi(chain->data_in)) {
    warn(22331, "Scan chain '%s' scan data input net %s is not a primary input.", chain->data_in);
    invalid = 1;
    if (!keep_going) return 1;
  }
  // Only a message: a data output that is no primary output does not invalidate the chain.
  if (chain->data_out != 0 && !is_po(chain->data_out))
    warn(22332, "Scan chain '%s' scan data output net %s is not a primary output.", chain->data_out);
  for (scan_chain_cell* cell = chain->cells; cell != nullptr; cell = cell->next) {
    if (validate_scan_cell_paths(chain, cell, report, keep_going)) {
      invalid = 1;
      if (!keep_going) return 1;
    }
  }
  return invalid;
}

// Works in three stages: the chains must cover the virtual scan cells, each chain must be valid by
// itself, and then each pair of chains must not conflict. Returns 0 when all of it holds.
int validate_actual_scan_chains(int report, int keep_going) {
  if (pscan_struct.chains == nullptr)
    sim_xpt_err(4, 22344, "No SCN_CHAIN definition lines were found in %s.",
                pscan_struct.scan_file_name != nullptr ? pscan_struct.scan_file_name : "");
  if (pscan_struct.chains == nullptr) return 1;
  int invalid = 0;
  int sum = 0;
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) sum += c->cell_count;
  const int virtual_count = sim_count_num_descr_list_length(pscan_struct.scan_elements);
  // With a zero keep_going a count mismatch returns without a message, which suits the silent
  // trial runs of the search.
  if (sum != virtual_count) {
    if (!keep_going) return 1;
    sim_xpt_err(2, 22320, "User-specified actual scan cell count %d does not match\nvirtual scan cell count %d.", sum,
                virtual_count);
    invalid = 1;
  } else {
    // Equal counts do not prove coverage. With virtual cells A, B, C and chains holding A, B, B,
    // both counts are 3, yet C is missing.
    for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
      if (sim_get_scan_el_cell_ptr(d->number) != nullptr) continue;
      if (keep_going)
        sim_xpt_err(2, 22321, "Actual scan chain for virtual scan element %s not found.", sim_get_el_name(d->number));
      invalid = 1;
    }
    if (invalid && !keep_going) return 1;
  }
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    if (validate_scan_chain(c, report, keep_going)) {
      invalid = 1;
      if (!keep_going) return 1;
    }
  }
  // Pairs are compared only when every chain passed alone, so the pair checks can rely on each
  // chain having controls, clocks and a data input.
  if (invalid) return 1;
  auto pair = [&](int number, const char* text, const scan_chain* a, const scan_chain* b, int net) {
    if (report) sim_xpt_err(2, number, text, a->name.c_str(), b->name.c_str(), net_name(net));
  };
  for (const scan_chain* a = pscan_struct.chains; a != nullptr; a = a->next) {
    // Starting b after a visits each pair once and never compares a chain with itself.
    for (const scan_chain* b = a->next; b != nullptr; b = b->next) {
      bool bad = false;
      // Two chains may share a control net if both need the same state on it; 0 in one and 1 in
      // the other is a conflict. The clocks below follow the same rule.
      for (const pin_cond* p = a->controls; p != nullptr; p = p->next) {
        for (const pin_cond* q = b->controls; q != nullptr; q = q->next)
          if (p->object == q->object && p->state != q->state) {
            pair(22312,
                 "Scan chains '%s' and '%s' share scan control net %s\nusing different scan control enable states", a,
                 b, p->object);
            bad = true;
          }
        if (in_list(p->object, b->clocks)) {
          pair(22313, "Scan chains '%s' and '%s' conflict scan control/clock net %s.", a, b, p->object);
          bad = true;
        }
        if (p->object == b->data_in) {
          pair(22314, "Scan chains '%s' and '%s' conflict scan control/data_in net %s.", a, b, p->object);
          bad = true;
        }
      }
      for (const pin_cond* p = a->clocks; p != nullptr; p = p->next) {
        for (const pin_cond* q = b->clocks; q != nullptr; q = q->next)
          if (p->object == q->object && p->state != q->state) {
            pair(22315, "Scan chains '%s' and '%s' share scan clock net %s\nusing different scan clock states.", a, b,
                 p->object);
            bad = true;
          }
        if (in_list(p->object, b->controls)) {
          pair(22316, "Scan chains '%s' and '%s' conflict scan clock/control net %s.", a, b, p->object);
          bad = true;
        }
        if (p->object == b->data_in) {
          pair(22317, "Scan chains '%s' and '%s' conflict scan clock/data_in net %s.", a, b, p->object);
          bad = true;
        }
      }
      if (a->data_in == b->data_in) {
        pair(22318, "Scan chains '%s' and '%s' share scan data input net %s.", a, b, a->data_in);
        bad = true;
      }
      // A shared data output is reported but does not set bad, so it does not fail the pair.
      if (a->data_out != 0 && a->data_out == b->data_out)
        pair(22319, "Scan chains '%s' and '%s' share scan data out net %s.", a, b, a->data_out);
      if (bad) {
        invalid = 1;
        if (!keep_going) return 1;
      }
    }
  }
  return invalid;
}

// Rebuilds the chains from the given ones in up to four attempts and returns 0 as soon as one
// validates. The given list is detached and serves as the unchanged template for each attempt.
int locate_actual_scan_chains() {
  scan_chain* given = pscan_struct.chains;
  pscan_struct.chains = nullptr;
  int result = 1;
  for (int i = 1; i <= 4 && result != 0; ++i) {
    sim_xpt_err(0, 22303,
                "Attempting to locate the actual scan chain(s) from the\ninformation provided in the SCN file.  "
                "Iteration %d.",
                i);
    // Drops the chains of the previous attempt and resets the totals, so that each attempt starts
    // from the template alone.
    pscan_struct.chains = sim_free_scan_chain_list(pscan_struct.chains);
    pscan_struct.max_chain_cells = 0;
    pscan_struct.chain_count = 0;
    for (const scan_chain* g = given; g != nullptr; g = g->next) {
      scan_chain* c = sim_new_scan_chain(g->name.c_str(), g->type);
      c->number = g->number;
      c->controls = dupl_pin_cond_list(g->controls);
      c->data_out = g->data_out;
      c->data_out_polarity = g->data_out_polarity;
      // Attempts 1 and 2 keep the given clocks and data input. Attempts 3 and 4 drop them and let
      // the search find them; the controls and the data output are kept in all four.
      if (i <= 2) {
        c->clocks = dupl_pin_cond_list(g->clocks);
        c->data_in = g->data_in;
      }
      for (const scan_chain_cell* cell = g->cells; cell != nullptr; cell = cell->next) {
        // A copy is tried, because try_add_scan_cell may change the polarity and the template must
        // stay intact for later attempts. A cell that does not fit is left out of the chain.
        scan_chain_cell trial = *cell;
        trial.next = nullptr;
        if (try_add_scan_cell(1, &trial, c)) sim_append_scan_cell_copy(c, &trial);
      }
      sim_append_scan_chain(c);
    }
    // The remainder: virtual scan cells in no chain.
    scan_chain_cell* rest = nullptr;
    scan_chain_cell** tail = &rest;
    int n = 0;
    for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
      if (sim_get_scan_el_cell_ptr(d->number) != nullptr) continue;
      *tail = new scan_chain_cell;
      (*tail)->element = d->number;
      (*tail)->polarity = 0;
      tail = &(*tail)->next;
      ++n;
    }
    // Limits the passes over the remaining cells: 40 cells give 40 / 16 + 8 = 10 sweeps. Cells
    // that fit nowhere therefore cannot keep the loop going.
    const int sweeps = n / 16 + 8;
    for (int k = 1; n != 0 && k <= sweeps; ++k) {
      for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
        bool placed = true;
        // Each placed cell moves the chain's end, so a cell refused earlier may fit now. With rest
        // holding C, B and a chain that runs B then C, the first pass places B and the next one C.
        while (placed) {
          placed = false;
          for (scan_chain_cell* cell = rest; cell != nullptr; cell = cell->next) {
            if (cell->element == 0) continue;
            if (try_add_scan_cell(i, cell, c)) {
              sim_append_scan_cell_copy(c, cell);
              // Element 0 marks a cell as placed. It stays in the list, which is being walked, and
              // is skipped from then on.
              cell->element = 0;
              placed = true;
            }
          }
        }
      }
      int left = 0;
      scan_chain_cell* reversed = nullptr;
      // Counts the unplaced cells and reverses the list in one walk, so the next sweep tries them
      // in the opposite order: A, B, C becomes C, B, A.
      while (rest != nullptr) {
        scan_chain_cell* next = rest->next;
        if (rest->element != 0) ++left;
        rest->next = reversed;
        reversed = rest;
        rest = next;
      }
      rest = reversed;
      if (left == 0) break;
    }
    // The chains hold copies, so the whole list can go, placed cells included.
    sim_free_scan_cell_list(rest);
    // Written in every attempt and before validation, so the file shows the last attempt even if
    // that one failed.
    write_report_file();
    if (validate_actual_scan_chains(0, 0) == 0) result = 0;
  }
  // The template is freed on failure too. pscan_struct.chains then holds the last attempt, and
  // pointers into the former chains are no longer valid.
  sim_free_scan_chain_list(given);
  return result;
}

// Returns 1 when the chains passed, or when they break rules but cover every virtual cell.
// Otherwise the result depends on the search. With no virtual scan cells it returns 0 at once.
int sim_validate_actual_chains() {
  int result = 0;
  if (pscan_struct.scan_elements == nullptr) return 0;
  if (validate_actual_scan_chains(1, 1) == 0) {
    result = 1;
  } else {
    int sum = 0;
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) sum += c->cell_count;
    // Both conditions are needed: the counts must agree and each virtual cell must be found in a
    // chain. Searching again could add no cell then, so the given chains are kept.
    bool all = sum == sim_count_num_descr_list_length(pscan_struct.scan_elements);
    for (const num_descr* d = pscan_struct.scan_elements; all && d != nullptr; d = d->next)
      all = sim_get_scan_el_cell_ptr(d->number) != nullptr;
    if (all) {
      sim_xpt_err(0, 22343,
                  "The virtual matches the actual scan cell count, so no\nattempt will be made to find actual scan "
                  "chains in the circuit that\ndo not violate the scan design rules.");
      result = 1;
    } else if (locate_actual_scan_chains() == 0) {
      // The search validated silently; this second run prints the messages that do not make a
      // chain invalid, such as one about a data output.
      result = validate_actual_scan_chains(1, 0) == 0 ? 1 : 0;
    }
  }
  sim_free_path_trace_mem();
  if (!atpg_flag) free_pin_cond_pool();
  return result;
}
