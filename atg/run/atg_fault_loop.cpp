// The fault loop and per-fault control (see atg_fault_loop.h).
#include "atg/atg_fault_loop.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "atg/atg_cut_verdict.h"
#include "atg/atg_dalg.h"
#include "atg/atg_dirad.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_classes.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_init.h"
#include "atg/atg_loops.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "atg/atg_sinit.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

int ntotal = 0;
int ntermD = 0;
int ntermM = 0;
int ntermS = 0;
int ntermS_gave_up = 0;
int ntermT = 0;
int ntermU = 0;
int nfltD = 0;
int nfltUND = 0;
int cpu_time_histogram[22] = {};

int compact_flag = 0;
int atg_mode = 0;
int ps_join_clocks_flag = 0;

namespace {

bool target_set_before = false;
int pre_total_faults_detected = 0;
pin_cond* scan_stimulus_list = nullptr;

fault_origin& target_origin() { return el_array[cur_flt_el_num].faults[cur_flt_origin_num]; }
bool target_detected() { return target_origin().status != UNDETECTED; }
fault_id target_id() { return make_fault_id(cur_flt_el_num, cur_flt_origin_num); }

void ensure_backup_vec() {
  if (backup_vec == nullptr) backup_vec = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(nbr_PI) + 1));
}

void set_ff_drive_marks() {
  for (num_descr* n = ff_list; n != nullptr; n = n->next)
    if (n->number > 0 && n->number < no_gate) gate_buf[n->number]->ff_drive_mark = 255;
}

// The validation mode's hooks for a new target.
void announce_target() {
  if (!atg_target_validation_flag) return;
  if (target_set_before) sim_atg_rtest_validate_detection();
  sim_atg_rtest_new_target_fault_ID(target_id());
  target_set_before = true;
}

void print_origin_line() {
  std::printf("\nFault origin: %s  (Element number %4d)\n", sim_make_foa_name(target_id()), cur_flt_el_num);
}

// One attempt of the sequential search; true when it settled in the
// present state of the cut loops.
bool attempt() {
  if (comb_loops_flag) {
    try_present_state = 1;
    for (ffb_link* r = ffb_list; r != nullptr; r = r->next) {
      const int source = cut_gate_source(r->gate);
      r->value = source > 0 ? sim_get_el_out_active_state(source) : 2;
    }
    process_fault();
    if (target_detected()) return true;
    try_present_state = 0;
    for (ffb_link* r = ffb_list; r != nullptr; r = r->next) r->value = 2;
  }
  process_fault();
  return false;
}

// The further attempts of -automatic_retry: conservative scan when a
// deferred scan-in was used, then maximum goals with conservative scan.
// Returns true when the ladder ends there (an attempt settled in the
// present state); `code` follows the latest attempt. `stop` is set when the
// conservative-scan attempt ends the retries (its code is not 'D' or it
// detected the fault).
bool automatic_retries(char& code, bool& stop) {
  stop = false;
  if (deferred_scan_used) {
    almost_full_scan_mode = 0;
    const bool settled = attempt();
    almost_full_scan_mode = 1;
    code = termination_code;
    if (settled) return true;
    if (code != 'D' || target_detected()) {
      stop = true;
      return false;
    }
  }
  if (!maximize_goals && ff_count > 0) {
    const uint8_t saved = almost_full_scan_mode;
    maximize_goals = 1;
    almost_full_scan_mode = 0;
    const bool settled = attempt();
    maximize_goals = 0;
    almost_full_scan_mode = saved;
    code = termination_code;
    if (settled) return true;
  }
  return false;
}

char retry_ladder() {
  which_ram_used = 0;
  which_ram = 0;
  deferred_scan_used = 0;
  clock_fail_flag = 0;
  if (attempt()) return termination_code;
  char code = termination_code;
  if (automatic_retry && code == 'D' && !target_detected()) {
    bool stop = false;
    if (automatic_retries(code, stop)) return code;
    if (!stop) deferred_scan_used = 0;
  } else {
    deferred_scan_used = 0;
  }
  if (target_detected() || !which_ram_used) return code;
  const char p = code;
  which_ram = 1;
  attempt();
  char n = termination_code;
  if (automatic_retry && n == 'D' && !target_detected()) {
    bool stop = false;
    automatic_retries(n, stop);
  }
  which_ram = 0;
  if (n == 'U') return p;
  if (n == 'D') {
    if (target_detected()) return 'D';
    return p == 'U' ? 'D' : p;
  }
  return n;
}

// The generator's values as the next vector and scan-in: set/reset inputs
// deactivated, the scan elements loaded. The scan-in is applied from a copy
// of the values in the scan-in list pscan_struct.scan_in_list, the list the
// pattern file's SCAN_IN line is written from: the line then records the
// values applied, not those of an earlier scan-in.
void load_scan() {
  fill_scan_vector();
  deactivate_SR(scan_stimulus_list != nullptr ? 1 : 0);
  pscan_struct.untouched[1] = 1;
  spool_pin_cond_list(pscan_struct.scan_in_list);
  pscan_struct.scan_in_list = dupl_pin_cond_list(scan_stimulus_list);
  vozo_DO_change_these_FFs_to_given_vals(&pscan_struct.scan_in_list, 1);
}

}  // namespace

void atg_apply_scan_test() {
  load_scan();
  if (pscan_struct.scan_in_list != nullptr) {
    ps_join_clocks_flag = 1;
    ps_enable_or_clock_scanFF(pscan_struct.scan_in_list);
    ps_join_clocks_flag = 0;
  }
}

int atg_histogram_bin(int used, int limit) {
  // Compared with the limit first: exactly the limit is the last bin, and a
  // zero limit never divides.
  if (static_cast<float>(used) >= static_cast<float>(limit)) return 20;
  int bin = static_cast<int>(static_cast<float>(used) * 20.0f / static_cast<float>(limit));
  if (bin < 0) bin = 0;
  if (bin > 19) bin = 19;
  return bin;
}

void atg_file_outcome(int element, int index) {
  const fault_id f = make_fault_id(element, index);
  fault_origin& fo = el_array[element].faults[index];
  switch (termination_code) {
    case 'D': ++ntermD; break;
    case 'S':
      ++ntermS;
      if (!spit_vectors) std::fputs("   Sequential back frames exceeded - gave up.\n", stdout);
      break;
    case 'T':
      ++ntermT;
      std::fputs("   Time limit exceeded - gave up.\n", stdout);
      break;
    case 'U':
      ++ntermU;
      std::fputs("   No test found.\n", stdout);
      break;
    default: break;
  }
  if (fo.status != UNDETECTED) {
    ++nfltD;
    return;
  }
  ++nfltUND;
  if (termination_code == 'S') ++ntermS_gave_up;
  if (termination_code == 'D') {
    --ntermD;
    ++ntermM;
    return;
  }
  // The verdict, given to the target and to every undetected fault of its
  // equivalence class: the same search would decide each of them alike.
  auto verdict = [](fault_id g) {
    if (termination_code != 'U') sim_mark_atg_give_up_fault(g, ATG_GAVE_UP, 0, 0, 0);
    // Only a search that tried everything proves untestability; one that
    // stopped at a limit gives up with the limit as its reason.
    else if (GAVE_UP_B && GAVE_UP_F) sim_mark_atg_give_up_fault(g, ATG_GAVE_UP, 6, 0, 0);
    else if (GAVE_UP_B) sim_mark_atg_give_up_fault(g, ATG_GAVE_UP, 4, 0, max_backup);
    else if (GAVE_UP_F) sim_mark_atg_give_up_fault(g, ATG_GAVE_UP, 2, 0, max_forward);
    else if (DOUBTFUL) sim_mark_atg_give_up_fault(g, ATG_WONT, 0, 0, 0);
    else sim_mark_undetectable_fault(g);
  };
  verdict(f);
  atg_for_each_equivalent(element, index, verdict);
}

void scontrol() {
  cur_flt_el_num = fault_list_count_up ? 1 : element_count;
  cur_flt_origin_num = -1;
  if (total_faults_detected >= sig_faults) return;
  bool exhausted = false;
  do {
    int answer = -1;
    if (!exhausted) {
      do answer = read_fault();
      while (answer == 1);
    }
    if (answer == -1) {
      exhausted = true;
      postpone_rec* r = postponed_faults != nullptr ? search_postpone_list() : nullptr;
      if (r == nullptr) return;
      r->taken = 1;
      cur_flt_el_num = r->element;
      cur_flt_origin_num = r->index;
    }
    const int element = cur_flt_el_num;
    const int index = cur_flt_origin_num;
    announce_target();
    print_origin_line();
    ++ntotal;
    call_process_fault();
    const int used = xpt_cpu_time_coarse() - begin_cpu_time;
    ++cpu_time_histogram[atg_histogram_bin(used, cpu_limit)];
    atg_file_outcome(element, index);
    // With -print_percent the line after every target, so that a long run
    // shows how far it is through its targets even while no fault falls.
    if (print_percent_flag) print_fault_coverage_line();
    else print_fault_coverage();
  } while (total_faults_detected < sig_faults);
}

namespace {

// The cut circuit's redundancy check before the sequential search
// (atg_cut_redundant_first) pays where most targets are redundant: it is
// made while at least a third of the checks made found the target
// redundant (always for the first 16), else for every 16th target only.
bool redundant_first(cut_search_stop& stop) {
  static int tries = 0, hits = 0, passed = 0;
  stop = cut_search_stop{};
  if (tries >= 16 && hits * 3 < tries && ++passed % 16 != 0) return false;
  ensure_backup_vec();
  ++tries;
  if (!atg_cut_redundant_first(stop)) return false;
  ++hits;
  return true;
}

}  // namespace

void call_process_fault() {
  fault_origin& fo = target_origin();
  faulty_gate = cur_flt_el_num;
  faulty_net = fo.net;
  stuck_val = fo.stuck_at;
  const atg_gate* g = gate_buf[faulty_gate];
  const bool output_fault = g->no_outputs > 0 && g->out_nets != nullptr && g->out_nets[0] == faulty_net;
  gate_input_test = output_fault ? 0 : 1;
  fan_no = output_fault ? 0 : fo.pin - 2;
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  begin_cpu_time = xpt_cpu_time_coarse();
  DOUBTFUL = 0;
  FAIL = 0;
  GAVE_UP_B = 0;
  GAVE_UP_F = 0;
  GAVE_UP_LOOP = 0;
  cut_search_stop cut_first;

  if (podem_flag) {
    process_fault();  // with the empty target list: only the reset for the new target
    new_random_scan();
    ensure_backup_vec();
    // The complement of each input's present value: the first value the
    // justification tries changes the input.
    for (int p = 1; p <= nbr_PI; ++p)
      backup_vec[p] = incoming_vector_array != nullptr && incoming_vector_array[p - 1] == '1' ? 0 : 1;
    set_ff_drive_marks();
    Dirad_with_forward_retry(faulty_gate, faulty_net, stuck_val, fo.pin, cpu_limit, nullptr);
    post_process_fault(0, 0);
  } else {
    if (redundant_first(cut_first)) {
      termination_code = 'U';
      return;
    }
    comp_drivability();
  }
  if (xpt_cpu_time_coarse() - begin_cpu_time > cpu_limit) {
    termination_code = 'T';
    return;
  }
  if (podem_flag) return;
  // An empty target list means no test from what the search can reach.
  char code = 'U';
  if (tgt_list != nullptr) {
    code = retry_ladder();
    if (clock_fail_flag) ++clocking_failures;
  }
  if (code != 'D' && !target_detected() && ff_count > 0) {
    ensure_backup_vec();
    code = atg_cut_verdict(code, &cut_first);
  }
  termination_code = code;
}

void fill_scan_vector() {
  for (pin_cond* r = SR_PI_pin_nbr; r != nullptr; r = r->next) {
    const int g = r->object + no_comp;  // input number, from 1
    if (g > no_comp && g <= no_comp + nbr_PI && gate_buf[g]->values[0] == ATG_VX)
      gate_buf[g]->values[0] = static_cast<int8_t>(r->value);
  }
  std::vector<char> supply;
  atg_mark_supply_positions(supply, nbr_PI, true);
  for (int i = 0; i < nbr_PI; ++i) {
    const int g = no_comp + 1 + i;
    if (supply[static_cast<size_t>(i)]) continue;
    char c;
    switch (gate_buf[g]->values[0]) {
      case ATG_V0: case ATG_VDBAR: c = '0'; break;
      case ATG_V1: case ATG_VD: c = '1'; break;
      case ATG_VZ: c = 'Z'; break;
      default: {
        const int bit = rand_one_bit_value();
        gate_buf[g]->values[0] = static_cast<int8_t>(bit);
        c = static_cast<char>('0' + bit);
        break;
      }
    }
    incoming_vector_array[i] = c;
  }
  if (scan_stimulus_list == nullptr) {
    pin_cond** tail = &scan_stimulus_list;
    for (num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
      auto* r = static_cast<pin_cond*>(m_alloc(sizeof(pin_cond)));
      r->object = n->number;
      r->state = 23;
      *tail = r;
      tail = &r->next;
    }
  }
  for (pin_cond* r = scan_stimulus_list; r != nullptr; r = r->next) {
    const int el = r->object;
    const int v = el > 0 && el <= no_comp ? gate_buf[el]->values[0] : ATG_VX;
    int value;
    if (v == ATG_VX || v == ATG_VZ) {
      int out = 2;
      if (v == ATG_VZ) {
        std::printf(" error, why FF has ZX value %s\n", sim_get_el_name(el));
      } else if (scan_leave_unassigned) {
        out = sim_get_el_out_active_state(el);
      }
      value = out == 0 || out == 1 ? out : rand_one_bit_value();
      r->flags = static_cast<uint8_t>((r->flags & ~0x30u) | 0x10u);
    } else {
      value = v == ATG_V1 || v == ATG_VD ? 1 : v == ATG_V0 || v == ATG_VDBAR ? 0 : rand_one_bit_value();
      r->flags = static_cast<uint8_t>((r->flags & ~0xC0u) | 0x40u);
    }
    r->value = value;
  }
}

void new_random_scan() {
  if (ff_count == 0) return;
  classify_flip_flops();
  int first = 1;
  while (first <= element_count && (el_array[first].faults == nullptr || el_array[first].fault_count <= 0)) ++first;
  if (first > element_count) {
    std::fprintf(stderr, " No faults found. Total Detectable faults: %d\n", sig_faults);
    call_atg_terminate(0);
  }
  ensure_backup_vec();
  for (int k = 0; k < fault_total; ++k) {
    fault_origin& fo = fault_origin_array[k];
    if (fo.status != UNDETECTED) continue;
    compact_flag = 0;
    atg_mode = 's';
    cur_flt_el_num = fault_id_element(fo.id);
    cur_flt_origin_num = fault_id_origin_index(fo.id);
    print_origin_line();
    announce_target();
    // The full-scan loop limits each input's character to 1: every input
    // tries 1 first.
    for (int p = 1; p <= nbr_PI; ++p) backup_vec[p] = 1;
    faulty_gate = cur_flt_el_num;
    faulty_net = fo.net;
    stuck_val = fo.stuck_at;
    FAIL = GAVE_UP_B = GAVE_UP_F = GAVE_UP_LOOP = 0;
    Dirad(faulty_gate, faulty_net, stuck_val, fo.pin, cpu_limit, global_pin_freeze_list);
    if (set_fback_values_flag > 0 && !GAVE_UP_LOOP) {
      load_scan();
      for (int p = 1; p <= nbr_PI; ++p) backup_vec[p] = 1;
      Dirad(faulty_gate, faulty_net, stuck_val, fo.pin, cpu_limit, global_pin_freeze_list);
      if (set_fback_values_flag > 0) {
        set_fback_values_flag = 0;
        GAVE_UP_LOOP = 1;
        FAIL = 1;
      }
    }
    if (FAIL) categorize_undetecteds();
    else atg_apply_scan_test();
    if (total_faults_detected > pre_total_faults_detected) {
      print_fault_coverage();
      pre_total_faults_detected = total_faults_detected;
    }
  }
  if (total_faults_detected >= sig_faults) call_atg_terminate(0);
  std::fprintf(stderr, "\n Faults detected: %d\n", total_faults_detected);
  std::fprintf(stderr, " Total Detectable faults: %d\n", sig_faults);
  std::fprintf(stderr, " Coverage: %8.3f%%\n",
               static_cast<double>(static_cast<float>(total_faults_detected) * 100.0f / static_cast<float>(sig_faults)));
  print_fault_coverage();
  bool trapped = false;
  if (scan_stimulus_list != nullptr) {
    for (pin_cond* r = scan_stimulus_list; r != nullptr && !trapped; r = r->next)
      trapped = any_faults_trapped_inFF(r->object);
  } else {
    for (num_descr* n = pscan_struct.scan_elements; n != nullptr && !trapped; n = n->next)
      trapped = any_faults_trapped_inFF(n->number);
  }
  if (trapped) flush_faults_in_pscanFFs(scan_flag, 1);
  call_atg_terminate(0);
}
