// Fault detection at strobes, the detected-fault lines and the IDDQ checks.
#include "sim/kernel/sim_fault_detect.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_vec.h"

// Compares the good value of a net with the faulty values held at its driver element, and turns
// each difference into a hard or possible detection. Strobes, scan-out and the bus and stuck-at
// checks of IDDQ differ in how they find a difference, but all end in sim_record_fault_detection,
// which keeps the counts, writes the detection line for hard detections and changes the fault's
// status. A status change sets collect_vozo_garbage_flag. The scan-out and recording IDDQ passes
// call the collection themselves, after their last net.
fault_id sim_atg_rtest_detect_only_fault_ID = 0;

int sim_iddq_sa01_detect = 0;
int sim_iddq_bus_conflict_detect = 0;
int sim_iddq_detected_faults = 0;
int sim_iddq_vector_detections = 0;

// Returned by reference, so callers count in place in the scan structure's run counters.
int& sim_scan_out_detected_count() { return pscan_struct.run_counters[0]; }
int& sim_scan_out_probable_count() { return pscan_struct.run_counters[1]; }

namespace {

bool valid_net(int n) { return n >= 1 && n <= net_count; }

// The driver element of a net whose value may be observed now, or 0: no
// driver, or a pending event to another value, or two pending events.
int stable_driver(int n) {
  if (!valid_net(n)) return 0;
  const sim_net& net = net_array[n];
  if (net.drivers == 0 || net.conn == nullptr) return 0;
  if (net.pending != nullptr && (net.pending_value != net.value || net.pending->next_pending != nullptr)) return 0;
  // The entries of conn before index fanouts are the loads, so this index is the first driver.
  // Only that driver is looked at, even when the net has several.
  const int d = net.conn[net.fanouts].el;
  return d >= 1 && d <= element_count ? d : 0;
}

bool is_memory_el(int el) {
  const int t = el_array[el].type;
  return t >= 1 && t < KYP_PRIM_TABLE_SIZE && kyp_prim[t].valid && kyp_prim[t].memory;
}

fault_id origin_id(const fault_origin* o) { return o->id; }

// An ID of 0 means no filter. Only sim_detect_faults_on_net asks; the IDDQ checks record without
// it.
bool filtered_by_target(const fault_origin* o) {
  return sim_atg_rtest_detect_only_fault_ID != 0 && origin_id(o) != sim_atg_rtest_detect_only_fault_ID;
}

// 1 when net n's driver is one of the scan elements.
bool driven_by_scan_element(int n) {
  if (!valid_net(n) || net_array[n].drivers == 0) return false;
  const int d = net_array[n].conn[net_array[n].fanouts].el;
  for (const num_descr* s = pscan_struct.scan_el_copy; s != nullptr; s = s->next)
    if (s->number == d) return true;
  return false;
}

// The vector and net stored here are read back by later detections of the same fault: the vector
// for the one-per-vector rule, the net to tell whether a scan element drove it.
void record(fault_origin* o, int net, int faulty_value) {
  o->detect_faulty = static_cast<uint8_t>(faulty_value);
  o->detect_good = net_array[net].value;
  o->vector = vector_count;
  o->detect_net = net;
}

}  // namespace

// Returns 1 for a hard detection and 2 for a possible one; callers ignore other results. With
// ignore_strg_detect both values go through ACTIVE before the lookup, so good and faulty are
// compared on the same terms.
int sim_detect_result(int good, int faulty) {
  if (ignore_strg_detect) {
    good = ACTIVE[good];
    faulty = ACTIVE[faulty];
  }
  return tester_detects_z ? Z_DETECT_TABLE[good][faulty] : DETECT_TABLE[good][faulty];
}

void (*sim_fault_detect_strobe_hook)(int net) = nullptr;

void sim_fault_detect_strobe(int net) {
  if (trial_lsimg) return;
  // With the hook set no faulty machine is simulated: the origins' faulty
  // values are stale (the load's X) and would count as possible detections.
  if (sim_fault_detect_strobe_hook != nullptr) sim_fault_detect_strobe_hook(net);
  else sim_detect_faults_on_net(net, SIM_DETECT_STROBE);
}

// Works in two passes because faulty values live in two places: faults on the driver element
// itself keep theirs in the origin, faults from elsewhere keep theirs in an effect record on the
// driver. A net without a stable driver yields nothing.
void sim_detect_faults_on_net(int n, int kind) {
  const int d = stable_driver(n);
  if (d == 0) return;
  sim_el& el = el_array[d];
  const int good = net_array[n].value;
  for (int k = 0; k < el.fault_count; ++k) {
    fault_origin* o = &el.faults[k];
    // A faulty output about to change is not observed, just as stable_driver refuses a good value
    // about to change.
    if (o->pending != nullptr && o->new_faulty_output != o->faulty_output) continue;
    if (!sim_fault_is_simulated(o->status)) continue;
    const int v = o->faulty_output;
    const int r = sim_detect_result(good, v);
    if (filtered_by_target(o)) continue;
    if (r == 1 || r == 2) sim_record_fault_detection(o, n, r, v, kind);
  }
  for (fault_effect* x = el.effects; x != nullptr; x = x->next) {
    const int fe = fault_id_element(x->id);
    // The driver's own faults were handled by the loop over origins; taking them here too could
    // count one observation twice.
    if (fe == d) continue;
    if (x->pending != nullptr && x->first.faulty_output != x->first.new_output) continue;
    const int fk = fault_id_origin_index(x->id);
    if (fe < 1 || fe > element_count || fk < 0 || fk >= el_array[fe].fault_count) continue;
    fault_origin* o = &el_array[fe].faults[fk];
    // PROBABLE faults pass here although they are no longer simulated, because a hard difference
    // in the same vector can still replace the probable verdict.
    if (!sim_fault_is_simulated(o->status) && o->status != PROBABLE) continue;
    const int v = x->first.faulty_output;
    const int r = sim_detect_result(good, v);
    if (filtered_by_target(o)) continue;
    if (r == 1 || r == 2) sim_record_fault_detection(o, n, r, v, kind);
  }
}

// The same-vector rule is off for scan-out and when bvc_file_flag is 1. Then a fault may collect
// several possible detections in one vector, and a PROBABLE fault is not upgraded.
void sim_record_fault_detection(fault_origin* o, int n, int r, int v, int kind) {
  const bool same_vector_rule = kind != SIM_DETECT_SCAN_OUT && bvc_file_flag != 1;
  const int el = fault_id_element(o->id);
  if (r == 1) {
    if (o->status == PROBABLE) {
      if (o->vector != vector_count || !same_vector_rule) return;
      --probable_detected;
      // Must run before record overwrites detect_net, which still names the net of the possible
      // detection. The test against 0 keeps the scan count from going negative.
      if (driven_by_scan_element(o->detect_net) && sim_scan_out_probable_count() > 0) --sim_scan_out_probable_count();
    }
    ++o->hard_detections;
    record(o, n, v);
    print_detected_fault_line(o, n, v, kind);
    // detect_mark makes total_faults_detected count each fault once, however often it is detected.
    // The drops in sim_fault_counts.cpp also read the mark, to choose DETECTED.
    if (o->detect_mark != 1) {
      ++total_faults_detected;
      if (kind == SIM_DETECT_SCAN_OUT) ++sim_scan_out_detected_count();
      if (kind == SIM_DETECT_IDDQ) ++sim_iddq_detected_faults;
    }
    o->detect_mark = 1;
    // With a threshold of 3, the first two hard detections leave the fault in simulation and the
    // third drops it. Detections on different nets of one vector each count. A threshold of 0
    // never drops here.
    if (detection_threshold != 0 && o->hard_detections >= detection_threshold) {
      ++total_faults_detdrop;
      o->status = DETECTED;
      collect_vozo_garbage_flag = 1;
      if (el >= 1 && el <= element_count && is_memory_el(el)) sim_converge_fault_ram_mem(el, o->id);
    }
    return;
  }
  if (r != 2) return;
  if (o->detect_mark == 1) return;
  // At most one possible detection per vector: with probable_threshold 5, a fault seen as possible
  // on ten nets of one vector still advances by 1.
  if (o->vector == vector_count && same_vector_rule) return;
  if (probable_threshold == 0 || o->possible_detections >= probable_threshold) return;
  ++o->possible_detections;
  record(o, n, v);
  // With keepsim_probables set the fault stays simulated at the threshold, and the check above
  // stops the count there.
  if (o->possible_detections >= probable_threshold && keepsim_probables == 0) {
    ++probable_detected;
    if (kind == SIM_DETECT_SCAN_OUT) ++sim_scan_out_probable_count();
    o->status = PROBABLE;
    collect_vozo_garbage_flag = 1;
    if (el >= 1 && el <= element_count && is_memory_el(el)) sim_converge_fault_ram_mem(el, o->id);
  }
}

namespace {

// Appends the text in a field of `width` characters, padded with spaces
// on the right when `left`, else on the left (printf's %-Ns and %Ns).
void append_aligned(std::string& line, std::string_view text, std::size_t width, bool left) {
  // Text longer than the width is kept whole, as printf does: vector 42 in width 6 gets four
  // spaces, a 30-character name in width 27 gets none.
  const std::size_t fill = text.size() < width ? width - text.size() : 0;
  if (!left) line.append(fill, ' ');
  line += text;
  if (left) line.append(fill, ' ');
}

}  // namespace

void sim_write_detected_fault_line(std::FILE* out, fault_origin* o, int n, int v, int kind) {
  if (out == nullptr) return;
  const fault_id f = o->id;
  // The line's common part, "%27s v:%-6d g:%s f:%s d:%-8s" without the
  // compact option, formatted here rather than by fprintf: a run writes a
  // line per detected fault.
  std::string line;
  line.reserve(96);
  if (!sim_dct_compact) {
    append_aligned(line, sim_make_foa_name(f), 27, false);
    line += ' ';
  }
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, vector_count).ptr;
  line += "v:";
  append_aligned(line, std::string_view(digits, static_cast<std::size_t>(end - digits)), 6, true);
  line += " g:";
  line += logic_state_str[net_array[n].value];
  line += " f:";
  line += logic_state_str[v];
  if (!sim_dct_compact) {
    line += " d:";
    const char* name = sim_get_net_name(n);
    append_aligned(line, name != nullptr ? std::string_view(name) : std::string_view("(null)"), 8, true);
  }
  std::fwrite(line.data(), 1, line.size(), out);
  // The compact form leaves out the fault and net names, so the element, pin, stuck value and net
  // numbers are what identify the detection.
  if (debug >= 2 || sim_dct_compact) {
    const int el = fault_id_element(f);
    const bool known = el >= 1 && el <= element_count;
    std::fprintf(out, " e:%d %d %d n:%d", el, known ? o->pin : 0, known ? o->stuck_at : 2, o->net);
    std::fprintf(out, " d:%d", n);
  }
  if (kind == SIM_DETECT_SCAN_OUT) std::fputs(" t:SCN", out);
  if (kind == SIM_DETECT_IDDQ) std::fputs(" t:IDDQ", out);
  if (debug >= 2 && o->fe_count != 0) std::fprintf(out, " fe:%d", o->fe_count);
  std::fputc('\n', out);
}

void print_detected_fault_line(fault_origin* o, int n, int v, int kind) {
  sim_write_detected_fault_line(dct_file, o, n, v, kind);
}

void print_detected_faults_np(num_descr* list) {
  if (trial_lsimg || list == nullptr) return;
  if (sim_nv_option_is_active(&sim_nv_option_no_detect_strobe, 1)) return;
  for (num_descr* p = list; p != nullptr; p = p->next) {
    // The skip mark works once: it is cleared here, so the next scan-out looks at this element
    // again.
    if (p->skip) {
      p->skip = 0;
      continue;
    }
    const int el = p->number;
    // Net 0 stands for an element without pins; stable_driver rejects it, so nothing is detected.
    int n = 0;
    if (el >= 1 && el <= element_count && el_array[el].pins != nullptr) n = el_array[el].pins[0].net;
    sim_detect_faults_on_net(n, SIM_DETECT_SCAN_OUT);
  }
  if (dct_file != nullptr) std::fflush(dct_file);
  vozo_garbage_collection();
}

// Without record_flag only sim_iddq_vector_detections grows; no fault changes status, so no
// collection is needed.
void sim_detect_faults_by_iddq(int record_flag) {
  if (trial_lsimg || (!sim_iddq_sa01_detect && !sim_iddq_bus_conflict_detect)) return;
  for (int n = 1; n <= net_count; ++n) sim_detect_faults_by_iddq_on_net(n, record_flag);
  if (record_flag) {
    if (dct_file != nullptr) std::fflush(dct_file);
    vozo_garbage_collection();
  }
}

void sim_detect_faults_by_iddq_on_net(int n, int record_flag) {
  const int d = stable_driver(n);
  if (d == 0) return;
  sim_el& el = el_array[d];
  if (sim_iddq_sa01_detect) {
    for (int k = 0; k < el.fault_count; ++k) {
      fault_origin* o = &el.faults[k];
      if (!sim_fault_is_simulated(o->status)) continue;
      // For a fault on pin 1 the value checked is that of net n itself, for other pins that of the
      // net stored in the origin.
      const int observed = o->pin == 1 ? n : o->net;
      if (!valid_net(observed)) continue;
      const int g = net_array[observed].value;
      // The good value must be the opposite of the stuck value: a stuck-at-1 fault counts while
      // its net is LS_A0, a stuck-at-0 fault while it is LS_A1. No faulty value is consulted.
      if (!((g == LS_A0 && o->stuck_at == 1) || (g == LS_A1 && o->stuck_at == 0))) continue;
      ++sim_iddq_vector_detections;
      if (record_flag) sim_record_fault_detection(o, n, 1, o->stuck_at, SIM_DETECT_IDDQ);
    }
  }
  if (sim_iddq_bus_conflict_detect) {
    const sim_net& net = net_array[n];
    // A supply flag overrides the net's stored value, and supply 1 is tested before supply 0.
    const int g = (net.flags & SIM_NET_SUPPLY1) ? int{LS_A1} : (net.flags & SIM_NET_SUPPLY0) ? int{LS_A0} : int{net.value};
    if (ACTIVE[g] == LS_AX) return;
    for (fault_effect* x = el.effects; x != nullptr; x = x->next) {
      const int fe = fault_id_element(x->id);
      const int fk = fault_id_origin_index(x->id);
      if (fe < 1 || fe > element_count || fk < 0 || fk >= el_array[fe].fault_count) continue;
      fault_origin* o = &el_array[fe].faults[fk];
      if (!sim_fault_is_simulated(o->status) || x->first.faulty_output != LS_C) continue;
      ++sim_iddq_vector_detections;
      if (record_flag) sim_record_fault_detection(o, n, 1, LS_C, SIM_DETECT_IDDQ);
    }
  }
}

// A query that changes no counts or statuses. It returns 1 only for a hard difference; a merely
// possible one gives 0.
int sim_fault_visible_at_el_output(int el, fault_id f) {
  const int fe = fault_id_element(f);
  const int fk = fault_id_origin_index(f);
  if (el < 1 || el > element_count || fe < 1 || fe > element_count || fk < 0 || fk >= el_array[fe].fault_count)
    return 0;
  const fault_origin& o = el_array[fe].faults[fk];
  if (!sim_fault_is_simulated(o.status)) return 0;
  const sim_el& e = el_array[el];
  if (e.pins == nullptr || !valid_net(e.pins[0].net)) return 0;
  const int good = net_array[e.pins[0].net].value;
  int v = -1;
  if (fe == el) {
    v = o.faulty_output;
  } else {
    for (const fault_effect* x = e.effects; x != nullptr; x = x->next)
      if (x->id == f) {
        v = x->first.faulty_output;
        break;
      }
  }
  // No effect record for f on this element means its faulty machine has no separate value here, so
  // there is nothing to see.
  if (v < 0) return 0;
  return sim_detect_result(good, v) == 1 ? 1 : 0;
}
