// Target-fault selection and the coverage line (see atg_fault_select.h).
#include "atg/atg_fault_select.h"

#include <cstdio>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_classes.h"
#include "atg/atg_dirad.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

// Walks the fault list one cursor step at a time and tells the fault loop whether the fault there
// is a target. read_fault moves the cursor, cur_flt_el_num and cur_flt_origin_num, through a
// sorted random table or element by element, then judges the fault there. Faults of storage
// elements that cannot usefully be attempted yet go on the postponed list, which
// search_postpone_list offers after the walk has ended. The report and the coverage line work on
// the same cursor and on the simulator's counts.
postpone_rec* postponed_faults = nullptr;
int redundant_faults = 0;

namespace {

// Spare records, linked through next; postpone takes one from here before it allocates.
postpone_rec* postpone_pool = nullptr;

// The random table: sized for sig_faults entries, built once.
std::vector<flt_order_entry> flt_order_list;
bool flt_order_built = false;
int flt_order_count = 0;
int flt_order_pos = 0;

// Counts shown by the last coverage line, the baseline that print_fault_coverage compares with.
int last_hard = 0;
int last_probable = 0;

// How many leading entries of the sorted table a -compact_test run reads. The share shrinks as the
// list grows: 8000 faults give 6000, 40000 give 40000 / 8 + 10000 = 15000.
int used_entries(int n) {
  if (n < 10000) return 3 * n / 4;
  if (n < 40000) return n / 4 + 5000;
  if (n < 100000) return n / 8 + 10000;
  if (n < 400000) return n / 16 + 15000;
  if (n < 1000000) return n / 32 + 30000;
  return n / 64 + 45000;
}

void build_flt_order_list() {
  flt_order_built = true;
  // The fixed seed gives the same keys, and so the same target order, on every run over the same
  // fault list.
  xpt_srand(1299743);
  const int room = sig_faults > 0 ? sig_faults : 0;
  flt_order_list.clear();
  flt_order_list.reserve(static_cast<size_t>(room));
  for (int el = 1; el <= element_count; ++el) {
    const sim_el& e = el_array[el];
    if (e.faults == nullptr || e.fault_count <= 0) continue;
    if (static_cast<int>(flt_order_list.size()) >= room) {
      std::printf("fc %d; sig_flt %d\n", static_cast<int>(flt_order_list.size()), sig_faults);
      continue;
    }
    for (int i = 0; i < e.fault_count; ++i) {
      // The status is a snapshot taken at build time; a fault detected later stays in the table
      // and is skipped by judge_cursor_fault.
      if (e.faults[i].status != UNDETECTED) continue;
      // The table holds sig_faults entries: an element's faults never run
      // past its end.
      if (static_cast<int>(flt_order_list.size()) >= room) break;
      flt_order_list.push_back({static_cast<int64_t>(xpt_rand()), el, i});
    }
  }
  if (!flt_order_list.empty())
    xpt_qsort(flt_order_list.data(), static_cast<int64_t>(flt_order_list.size()), sizeof(flt_order_entry),
              cmp_flt_order_key);
  const int n = static_cast<int>(flt_order_list.size());
  // The cut comes after the sort, so the entries left out are a pseudo-random choice and not
  // simply the highest element numbers.
  flt_order_count = compact_test_flag ? used_entries(n) : n;
}

// Moves the cursor in the walk's order; false when the list is exhausted.
bool advance_cursor() {
  if (random_fault_list) {
    if (!flt_order_built) build_flt_order_list();
    if (flt_order_pos >= flt_order_count) {
      // Rewinding here means that a call after the end of the list starts the table again, unlike
      // the ordered walk, which stays at its end.
      flt_order_pos = 0;
      return false;
    }
    const flt_order_entry& e = flt_order_list[static_cast<size_t>(flt_order_pos)];
    cur_flt_el_num = e.element;
    cur_flt_origin_num = e.index;
    return true;
  }
  if (cur_flt_el_num < 1 || cur_flt_el_num > element_count) return false;
  // The index is advanced before it is tested, so fault 0 of the starting element is visited only
  // if the cursor starts at index -1.
  ++cur_flt_origin_num;
  const sim_el* e = &el_array[cur_flt_el_num];
  if (e->faults != nullptr && cur_flt_origin_num < e->fault_count) return true;
  const int step = fault_list_count_up ? 1 : -1;
  for (int el = cur_flt_el_num + step; el >= 1 && el <= element_count; el += step) {
    if (el_array[el].faults != nullptr && el_array[el].fault_count > 0) {
      cur_flt_el_num = el;
      cur_flt_origin_num = 0;
      return true;
    }
  }
  // Element -1 fails the range test above, so each later call also reports the end until someone
  // sets the cursor again.
  cur_flt_el_num = -1;
  return false;
}

// Puts the cursor's fault on the postponed list and returns 1, the "ask again" answer that
// judge_cursor_fault passes on. A fault already listed gets no second record; its taken mark is
// cleared, so it can be offered again.
int postpone(int kind) {
  for (postpone_rec* r = postponed_faults; r != nullptr; r = r->next) {
    if (r->element == cur_flt_el_num && r->index == cur_flt_origin_num) {
      r->taken = 0;
      return 1;
    }
  }
  postpone_rec* r = postpone_pool;
  if (r != nullptr) postpone_pool = r->next;
  else r = new postpone_rec{};
  *r = postpone_rec{cur_flt_el_num, cur_flt_origin_num, cur_flt_el_num, kind, 0, postponed_faults};
  postponed_faults = r;
  return 1;
}

// The fault-origin record at the cursor.
const fault_origin& cursor_fault() { return el_array[cur_flt_el_num].faults[cur_flt_origin_num]; }

int judge_cursor_fault() {
  const fault_origin& fo = cursor_fault();
  if (fo.status != UNDETECTED) return 1;
  // A possibly detected fault kept simulated (full scan) waits for a later
  // vector to make its detection hard; it is no target of its own.
  if (scan_flag && keepsim_probables &&
      (fo.detect_mark == 2 || (probable_threshold != 0 && fo.possible_detections >= probable_threshold)))
    return 1;
  const int el = cur_flt_el_num;
  // The scan-out will detect this fault without a search of its own, so it only waits on the
  // postponed list in case that does not happen.
  if (timeplate_forces_clock && pscan_struct.scan_in_state == 1 &&
      sim_detected_by_scan_out(fo.id != 0 ? fo.id : make_fault_id(el, cur_flt_origin_num), pscan_struct.scan_elements))
    return postpone(0);
  const int type = sim_get_el_primitive_type(el);
  if (type == RAM || type == MPRAM) return postpone(1);
  if (type == DLATCH || type == DFF1) {
    const int out = sim_get_el_out_active_state(el);
    switch (fo.pin) {
      // Clock pin: a clock edge shows only if it changes the output. With output 0 and data 1 the
      // fault is a target; with both 1, or both X, it waits.
      case 3: {
        const int data = sim_get_net_active_state(sim_get_el_pin_net_num(el, 2));
        return out != data ? 0 : postpone(2);
      }
      // Set shows only on an output of 0 and reset, below, only on an output of 1; an X output
      // postpones both.
      case 4: return out == 0 ? 0 : postpone(2);
      case 5: return out == 1 ? 0 : postpone(2);
      default: return 0;
    }
  }
  return 0;
}

}  // namespace

int read_fault() {
  if (compact_test_flag) random_fault_list = 1;
  if (sig_faults <= 0) return -1;
  if (!advance_cursor()) return -1;
  // The step is taken only after a successful read, so a rewound position stays 0; skipped and
  // postponed entries are used up as well.
  if (random_fault_list) ++flt_order_pos;
  return judge_cursor_fault();
}

// Does not mark the record it returns: the caller must set taken, or the next call finds the same
// fault again.
postpone_rec* search_postpone_list() {
  for (postpone_rec* r = postponed_faults; r != nullptr; r = r->next) {
    const sim_el& e = el_array[r->element];
    if (r->taken || e.faults == nullptr || r->index >= e.fault_count) continue;
    if (e.faults[r->index].status == UNDETECTED) return r;
  }
  return nullptr;
}

void categorize_undetecteds() {
  const fault_id f = make_fault_id(cur_flt_el_num, cur_flt_origin_num);
  const fault_origin& fo = el_array[cur_flt_el_num].faults[cur_flt_origin_num];
  auto element_text = [&] {
    std::fprintf(stderr, "  Element %6d, Net %6d  %s\n", cur_flt_el_num, fo.net, sim_make_foa_name(f));
  };
  // The verdict goes to the fault and to every undetected fault of its
  // equivalence class.
  auto give_up = [&](int reason, int limit) {
    auto mark = [&](fault_id g) { sim_mark_atg_give_up_fault(g, ATG_GAVE_UP, reason, 0, limit); };
    mark(f);
    atg_for_each_equivalent(cur_flt_el_num, cur_flt_origin_num, mark);
  };
  // The double case is tested first, as either single test would also accept it. It passes limit 0
  // because no single depth limit applies.
  if (GAVE_UP_B && GAVE_UP_F) {
    std::fputs("  *** SEARCH DEPTH EXCEEDED(B)(F)", stderr);
    element_text();
    give_up(6, 0);
  } else if (GAVE_UP_B) {
    std::fputs("  *** SEARCH DEPTH EXCEEDED(B)", stderr);
    element_text();
    give_up(4, max_backup);
  } else if (GAVE_UP_F) {
    std::fputs("  *** SEARCH DEPTH EXCEEDED(F)", stderr);
    element_text();
    give_up(2, max_forward);
  } else if (GAVE_UP_LOOP > 0) {
    // Nothing is marked here: the failure depends on the present state, so the fault stays
    // undetected.
    std::fputs(" *** Fault not detectable in present state\n", stderr);
  } else if (global_pin_freeze_list != nullptr) {
    // Frozen inputs may be what prevents a test: no verdict.
  } else {
    std::fputs("  *** NO TEST\n", stderr);
    auto mark = [](fault_id g) {
      sim_mark_undetectable_fault(g);
      const fault_origin* o = sim_find_foa(g);
      // Counted from the status after marking, per fault and not per target: a target with two
      // equivalents can add 3.
      if (o != nullptr && (o->status == UNDETECTABLE || o->status == ATG_WONT)) ++redundant_faults;
    };
    mark(f);
    atg_for_each_equivalent(cur_flt_el_num, cur_flt_origin_num, mark);
  }
}

void print_fault_coverage() {
  // Growth in either count is enough: if one probable fault turns hard, H rises from 10 to 11
  // while P falls from 5 to 4, and the line is printed.
  if (total_faults_detected <= last_hard && probable_detected <= last_probable) return;
  print_fault_coverage_line();
}

void print_fault_coverage_line() {
  const int h = total_faults_detected;
  const int p = probable_detected;
  // Storing the counts here makes an unconditional progress line also move the baseline, so
  // print_fault_coverage does not repeat the same numbers.
  last_hard = h;
  last_probable = p;
  std::printf("Faults detected = H: %d + P: %d = %d [Attempted %d - Total %d]\n", h, p, h + p, ntotal, sig_faults);
  std::printf("   Vector: %d,", vector_count - 1);
  const float total = static_cast<float>(sig_faults);
  auto pct = [&](int n) { return static_cast<double>(static_cast<float>(n) / total * 100.0f); };
  std::printf(" Coverage = H: %5.2f%% + P: %4.2f%% = %5.2f%%\n", pct(h), pct(p), pct(h + p));
}

int cmp_flt_order_key(const void* a, const void* b) {
  const int64_t d = static_cast<const flt_order_entry*>(a)->key - static_cast<const flt_order_entry*>(b)->key;
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(d))));
}

void* gen_undetect_fault_list(void* list) { return list; }

// Gives the number after the -compact_test cut. The first caller fixes the table's content, since
// faults no longer undetected at that moment are left out.
int atg_flt_order_count() {
  if (!flt_order_built) build_flt_order_list();
  return flt_order_count;
}
