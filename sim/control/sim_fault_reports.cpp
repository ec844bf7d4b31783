// End-of-run fault reports (see sim_fault_reports.h).
#include "sim/control/sim_fault_reports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/control/sim_stat_report.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_unknowns.h"

// Settles the status of the faults at the end of a run and writes the reports built on the result.
// determine_final_fault_status walks el_array, turns detection marks into statuses and recounts
// the global counters; the coverage summary, the fault lists and the coverage curve read those
// counters, so they show settled numbers after it has run and running counts before. The output
// fault list goes back to the fault records and applies the marks itself. The curve keeps its
// stream, name and last written values between calls, and the time table works from the two stamps
// left by calc_times.
int undetected_faults = 0;
int atg_wont_faults = 0;
int atg_gave_up_faults = 0;
int ignore_faults = 0;

// The coverage curve: its stream and its name ("null" once it failed).
FILE* stt_file = nullptr;
char* stt_file_name = nullptr;

namespace {

// The coverage curve's last values written.
int stt_last_detected = 0;
int stt_last_probable = 0;
int stt_last_detectable = 0;
int stt_last_other = 0;

// Time stamps: wall seconds and CPU hundredths at start and end of set-up.
int32_t start_wall = 0;
int32_t start_cpu = 0;
int32_t setup_wall = 0;
int32_t setup_cpu = 0;

constexpr int32_t kNetMask = 0x3FFFFFFF;  // the detection net without its marks

// A threshold of 0 switches the rule off; without that test a fault with no possible detection
// would pass, as 0 >= 0. With a threshold of 5, four possible detections fail and five pass.
bool threshold_test(const fault_origin& o) {
  return probable_threshold != 0 && o.possible_detections >= probable_threshold;
}

// 1 when at least one scan-out ran and net n is driven by a scan element.
bool probable_at_scan_element(int n) {
  if (pscan_struct.run_count < 1 || n <= 0) return false;
  const int d = sim_get_net_driver_el_num(n);
  return d > 0 && sim_get_num_descr_entry(d, pscan_struct.scan_elements) != nullptr;
}

// The final report leaves out the last count, so a vector_count of 120 gives 119. The clamp keeps
// a run that applied no vector at 0 instead of -1.
int final_vector_count(int final) {
  const int n = final ? vector_count - 1 : vector_count;
  return n < 0 ? 0 : n;
}

// The probable faults for the sort: at most n, in walk order.
void collect_probable_faults(int n, fault_id* out) {
  // Both loops stop at n so that out is not overrun. When fewer faults are PROBABLE, the remaining
  // slots are not written; the comparison and the printing loop take an id of 0 for an empty slot.
  int k = 0;
  for (int e = 1; e <= element_count && k < n; ++e)
    for (int i = 0; i < el_array[e].fault_count && k < n; ++i)
      if (el_array[e].faults[i].status == PROBABLE) out[k++] = el_array[e].faults[i].id;
}

// Orders by vector, then element, then index within the element, so two different faults do not
// compare equal and the printed order is fixed. Empty ids go last: with fa 0 and fb set the result
// is 1 - 0 = 1. That case returns before sim_get_foa is asked for a record.
int compare_probable_faults(const void* a, const void* b) {
  const fault_id fa = *static_cast<const fault_id*>(a);
  const fault_id fb = *static_cast<const fault_id*>(b);
  if (fa == 0 || fb == 0) return (fa == 0) - (fb == 0);
  const int va = sim_get_foa(fa)->vector;
  const int vb = sim_get_foa(fb)->vector;
  if (va != vb) return va < vb ? -1 : 1;
  const int ea = fault_id_element(fa);
  const int eb = fault_id_element(fb);
  if (ea != eb) return ea < eb ? -1 : 1;
  const int ia = fault_id_origin_index(fa);
  const int ib = fault_id_origin_index(fb);
  return (ia > ib) - (ia < ib);
}

// The title depends on the counter but the lines depend on the records: a fault whose vector is
// below 1 is passed over, so the list can be shorter than count.
void print_status_list(FILE* stream, int count, int status, const char* title) {
  if (stream == nullptr || count == 0) return;
  std::fprintf(stream, "\n\n%s\n", title);
  for (int e = 1; e <= element_count; ++e)
    for (int i = 0; i < el_array[e].fault_count; ++i) {
      fault_origin* o = &el_array[e].faults[i];
      if (o->status == status && o->vector >= 1) print_fault_line(stream, o, o->vector, 0, 23, 23);
    }
}

// For v = 3725 the hours are 1, the minutes (3725 - 3600) / 60 = 2 and the seconds 5, printed as
// 01:02:05. The caller clamps v to 0 or more.
void print_hms(FILE* s, const char* label, int v) {
  const int h = v / 3600;
  std::fprintf(s, "|  %s =   %02d:%02d:%02d        |\n", label, h, (v - 3600 * h) / 60, v % 60);
}

}  // namespace

void determine_final_fault_status() {
  sim_apply_limit_drops();
  // Starts from the full total and loses one for each UNDETECTABLE or IGNORE fault, which makes it
  // the denominator of the coverage: 100 faults with 3 undetectable and 2 ignored leave 95.
  sig_faults = fault_total;
  total_faults_detected = probable_detected = undetected_faults = undetectable_faults = 0;
  atg_wont_faults = atg_gave_up_faults = hyperactive_faults = suspended_faults = 0;
  oscillating_faults = ignore_faults = 0;
  sim_scan_out_probable_count() = 0;
  for (int e = 1; e <= element_count; ++e) {
    for (int i = 0; i < el_array[e].fault_count; ++i) {
      fault_origin& o = el_array[e].faults[i];
      switch (o.status) {
        case UNDETECTED:
        case ATG_GAVE_UP:
          // Mark 1 is tested first and so wins over a reached threshold, which by itself makes the
          // fault no more than PROBABLE.
          if (o.detect_mark == 1) {
            o.status = DETECTED;
            ++total_faults_detected;
          } else if (o.detect_mark == 2 || threshold_test(o)) {
            o.status = PROBABLE;
            ++probable_detected;
          } else {
            // The conditional picks the counter itself, not its value, so the increment lands in
            // the global variable.
            ++(o.status == UNDETECTED ? undetected_faults : atg_gave_up_faults);
          }
          break;
        case ATG_WONT:
          if (o.detect_mark == 1) {
            o.status = DETECTED;
            ++total_faults_detected;
          } else if (o.detect_mark == 2 || threshold_test(o)) {
            o.status = PROBABLE;
            ++probable_detected;
          } else if (o.detect_mark == 0) {
            // An ATG_WONT fault without a mark becomes UNDETECTABLE and leaves the denominator.
            // One with a mark other than 0, 1 and 2, and below the threshold, keeps its status and
            // stays in sig_faults.
            o.status = UNDETECTABLE;
            ++undetectable_faults;
            --sig_faults;
          } else {
            ++atg_wont_faults;
          }
          break;
        case DETECTED: ++total_faults_detected; break;
        case PROBABLE: ++probable_detected; break;
        case UNDETECTABLE:
          ++undetectable_faults;
          --sig_faults;
          break;
        case HYPERACTIVE: ++hyperactive_faults; break;
        case SUSPENDED: ++suspended_faults; break;
        case IGNORE:
          ++ignore_faults;
          --sig_faults;
          break;
        case OSCILLATES: ++oscillating_faults; break;
        default: break;
      }
      // Placed after the switch so that faults turned PROBABLE just above are counted along with
      // those that came in with that status.
      if (o.status == PROBABLE && probable_at_scan_element(o.detect_net & kNetMask)) ++sim_scan_out_probable_count();
    }
  }
}

// The quotient is rounded to single precision and then scaled in double: 80 of 95 gives about
// 0.842105 and is printed as 84.211. Another order of rounding could change the last printed
// digit. The zero test also prevents a division by zero.
float sim_fault_coverage(int detected, int detectable) {
  if (detectable == 0 || detected == 0) return 0.0f;
  const float q = static_cast<float>(detected) / static_cast<float>(detectable);
  return static_cast<float>(static_cast<double>(q) * 100.0);
}

void print_fault_stat(FILE* stream, int final) {
  if (stream == nullptr) return;
  const int n = final_vector_count(final);
  std::fprintf(stream, "\n\nNUMBER OF VECTORS             = %d\n", n);
  // The split is printed for scan designs whose scan is not serial within the vectors. With 120
  // vectors, 100 of them scan vectors, 20 are functional; the clamp covers a final count that is
  // one below the scan count.
  if ((pscan_struct.partial_scan || pscan_struct.full_scan) && pscan_struct.scan_element_count != 0 &&
      !sim_is_serial_scan_in_vector()) {
    const int scan = pscan_struct.pscan_vector_count;
    std::fprintf(stream, "NUMBER OF FUNCTIONAL VECTORS  = %d\n", n - scan < 0 ? 0 : n - scan);
    std::fprintf(stream, "NUMBER OF SCAN VECTORS        = %d\n", scan);
  }
  std::fprintf(stream, "\nNUMBER OF DETECTABLE FAULTS   = %d\n", sig_faults);
  if (suspended_faults) std::fprintf(stream, "NUMBER OF FAULTS SUSPENDED    = %d\n", suspended_faults);
  if (hyperactive_faults) std::fprintf(stream, "NUMBER OF HYPERACTIVE         = %d\n", hyperactive_faults);
  if (oscillating_faults) std::fprintf(stream, "NUMBER OF OSCILLATE           = %d\n", oscillating_faults);
  if (undetectable_faults) std::fprintf(stream, "NUMBER OF UNDETECTABLE        = %d\n", undetectable_faults);
  std::fprintf(stream, "NUMBER OF FAULTS DETECTED     = %d\n", total_faults_detected);
  std::fprintf(stream, "\nFAULT COVERAGE = %3.3f %%\n\n",
               static_cast<double>(sim_fault_coverage(total_faults_detected, sig_faults)));
  if (probable_detected) {
    const int sum = total_faults_detected + probable_detected;
    std::fprintf(stream, "NUMBER OF PROBABLE DETECTS    = %d\n\n", probable_detected);
    std::fprintf(stream, "TOTAL FAULTS DETECTED (DETECT + PROBABLE) = %d\n\n", sum);
    std::fprintf(stream, "TOTAL FAULT  COVERAGE (DETECT + PROBABLE) = %3.3f %%\n\n",
                 static_cast<double>(sim_fault_coverage(sum, sig_faults)));
  }
}

// The compact form drops the fault name and gives nets as numbers; the long form adds the element
// and net numbers from debug level 2 on. States other than 23 index logic_state_str directly, so
// callers must pass valid state numbers.
void print_fault_line(FILE* stream, fault_origin* o, int vector, int net, int good, int faulty) {
  const int el = fault_id_element(o->id);
  if (!sim_dct_compact) {
    std::fprintf(stream, "%27s ", sim_make_foa_name(o->id));
    std::fprintf(stream, "v:%-6d", vector);
    if (good != 23) std::fprintf(stream, " g:%s f:%s", logic_state_str[good], logic_state_str[faulty]);
    if (net > 0) {
      std::fprintf(stream, " d:%-8s", sim_get_net_name(net));
      if (debug >= 2) std::fprintf(stream, " e:%d %d %d n:%d d:%d", el, o->pin, o->stuck_at, o->net, net);
    } else if (debug >= 2) {
      std::fprintf(stream, " e:%d %d %d n:%d", el, o->pin, o->stuck_at, o->net);
    }
  } else {
    std::fprintf(stream, "v:%-6d", vector);
    if (good != 23) std::fprintf(stream, " g:%s f:%s", logic_state_str[good], logic_state_str[faulty]);
    std::fprintf(stream, " e:%d %d %d n:%d", el, o->pin, o->stuck_at, o->net);
    if (net > 0) std::fprintf(stream, " d:%d", net);
  }
  if (o->status == PROBABLE && probable_at_scan_element(o->detect_net & kNetMask)) std::fputs(" t:SCN", stream);
  if (o->fe_count != 0 && debug >= 2) std::fprintf(stream, " fe:%d", o->fe_count);
  std::fputc('\n', stream);
}

void print_probable_detects(FILE* stream) {
  if (stream == nullptr || probable_detected == 0) return;
  std::fprintf(stream, "\n\n------- PROBABLE DETECTED FAULTS ------\n\n");
  const int n = probable_detected;
  fault_id* sorted = sim_sort_foa_ptrs(n, collect_probable_faults, compare_probable_faults);
  for (int k = 0; k < n; ++k) {
    if (sorted[k] == 0) continue;
    fault_origin* o = sim_get_foa(sorted[k]);
    if (o->status != PROBABLE || o->vector < 1) continue;
    print_fault_line(stream, o, o->vector, o->detect_net & kNetMask, o->detect_good, o->detect_faulty);
  }
  // The block is handed back with its size, which is one id more than n and has to match what
  // sim_sort_foa_ptrs allocated.
  m_free(sorted, sizeof(fault_id) * (static_cast<size_t>(n) + 1));
}

void print_suspended_faults(FILE* stream) {
  print_status_list(stream, suspended_faults, SUSPENDED, "------- SUSPENDED FAULTS ------\n");
}
void print_oscillating_faults(FILE* stream) {
  print_status_list(stream, oscillating_faults, OSCILLATES, "------- FAULTS THAT OSCILLATE ------\n");
}
void print_hyperactive_faults(FILE* stream) {
  print_status_list(stream, hyperactive_faults, HYPERACTIVE, "------- HYPERACTIVE FAULTS ------\n");
}

void sim_print_stt_file(int final) {
  if (!fault_sim_flag || trial_lsimg || dfta_flag) return;
  if (stt_file == nullptr) {
    // A name without a stream marks an earlier failure, so the call returns without trying again
    // or repeating the message. When both are null, this is the first call.
    if (stt_file_name != nullptr) return;
    stt_file_name = make_file_name(sim_sysfile(out_modelname, "stt"), stt_file_name);
    if (sim_output_refused(stt_file_name, 2)) {
      stt_file_name = make_file_name("null", stt_file_name);
      return;
    }
    stt_file = std::fopen(stt_file_name, "w");
    if (stt_file == nullptr) {
      sim_xpt_err(2, 21401, "Cannot open output file '%s'.", stt_file_name);
      stt_file_name = make_file_name("null", stt_file_name);
      return;
    }
  }
  const int other = suspended_faults + hyperactive_faults + oscillating_faults + undetectable_faults;
  // The vector count is not compared, so vectors that change no count add no line. An example line
  // is '84.211 120 80 5 95 5' for vector 120, 80 detected, 5 probable, 95 detectable and 5 others.
  if (!final && total_faults_detected == stt_last_detected && probable_detected == stt_last_probable &&
      sig_faults == stt_last_detectable && other == stt_last_other)
    return;
  std::fprintf(stt_file, "%3.3f %d %d %d %d %d\n",
               static_cast<double>(sim_fault_coverage(total_faults_detected, sig_faults)), final_vector_count(final),
               total_faults_detected, probable_detected, sig_faults, other);
  stt_last_detected = total_faults_detected;
  stt_last_probable = probable_detected;
  stt_last_detectable = sig_faults;
  stt_last_other = other;
  if (final) std::fputs("EOF\n", stt_file);
  std::fflush(stt_file);
}

void sim_restart_stt_file() {
  // Cleared even when no stream is open, so that the next line is compared with zeros and not with
  // the values of the earlier pass.
  stt_last_detected = stt_last_probable = stt_last_detectable = stt_last_other = 0;
  if (stt_file == nullptr) return;
  // freopen closes the old stream even when it cannot open the file, so its result must replace
  // stt_file. On failure the null stream together with a set name silences later calls of
  // sim_print_stt_file.
  stt_file = std::freopen(stt_file_name, "w", stt_file);
  if (stt_file == nullptr) {
    sim_xpt_err(2, 21401, "Cannot open output file '%s'.", stt_file_name);
    stt_file_name = make_file_name("null", stt_file_name);
  }
}

namespace {

// Set once the output fault list could not be written: the end of the run
// that the fatal message starts again does not try it a second time.
bool& flt_file_failed() {
  static bool failed = false;
  return failed;
}

// The output fault list could not be written (a full disk): the old list
// stays, and the detected-fault list of this run, which would stand beside
// it as if the two belonged together, goes. The run ends (fatal 21405).
void flt_file_not_written(const std::string& name) {
  flt_file_failed() = true;
  if (dct_file != nullptr && dct_file != stdout && dct_file != sim_stdout) {
    std::fclose(dct_file);
    dct_file = nullptr;
    struct stat st {};
    if (dct_file_name != nullptr && ::stat(dct_file_name, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(dct_file_name);
  }
  sim_xpt_err(4, 21405, "Cannot open output file %s.", name.c_str());
}

}  // namespace

void print_new_flt_file() {
  if (flt_file_failed()) return;
  if (!sim_new_flt_file_due()) {
    sim_remove_stale_flt_file();
    return;
  }
  // write_new_flt_file deals with its own failures, so a false result needs nothing more here. On
  // success the list still has its temporary name until commit, and a failed commit is treated
  // like a failed open.
  xpt_outfile file;
  if (write_new_flt_file(&file) && !file.commit()) flt_file_not_written(file.target());
}

bool sim_new_flt_file_due() {
  return element_count != 0 && el_array != nullptr && out_modelname != nullptr && fault_total != 0 &&
         fault_total >= sig_faults;
}

void sim_remove_stale_flt_file() {
  if (dfta_flag || out_modelname == nullptr) return;
  sim_remove_stale_output(sim_sysfile(out_modelname, "out.flt"));
}

bool write_new_flt_file(xpt_outfile* file) {
  if (!sim_new_flt_file_due()) return false;
  // The header counts the records that follow: faults of weight 0 are not
  // written (the fault-list writer skips them). When every fault weighs 0
  // the list is a header counting none: still this run's list.
  int64_t count = 0;
  // A first pass is needed since the header with the count goes out before the records: weights 1,
  // 0 and 2 count as 2. An element without a record array adds its nominal count; if that is above
  // 0, the writing loop stops at it.
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) {
      count += el.fault_count;
      continue;
    }
    for (int i = 0; i < el.fault_count; ++i) count += el.faults[i].weight != 0;
  }
  const std::string name = sim_sysfile(out_modelname, "out.flt");
  // Checked before the run too; an input noted since (a command file, a
  // link made meanwhile) keeps the list from being written at the end.
  if (sim_output_refused(name.c_str(), 2)) {
    sim_exit_status_override = 18;
    return false;
  }
  FILE* out = file->open(name) ? file->fp() : nullptr;
  if (out == nullptr) {
    flt_file_not_written(name);
    return false;
  }
  char word[] = "KYP";
  char* words[] = {word, nullptr};
  xpt_put_flt_topline(out, 1, words);
  xpt_put_flt_header(out, static_cast<int>(count));
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.fault_count > 0 && el.faults == nullptr) {
      // Gives up the half-written file before the fatal message, so that it cannot take the place
      // of an older list.
      file->abandon();
      sim_xpt_err(4, 21406, "Invalid element or fault origin when writing output flt file.");
      return false;
    }
    for (int i = 0; i < el.fault_count; ++i) {
      const fault_origin& o = el.faults[i];
      xpt_flt_rec r{};
      r.element = e;
      r.pin = o.pin;
      r.type = o.stuck_at != 0 ? 1 : 0;
      r.status = o.status;
      // The marks are applied to the copy, not to the fault record, so the list carries detections
      // even when it is written before the settlement. The test also covers statuses that the
      // settlement leaves alone: a SUSPENDED fault with mark 1 is written as DETECTED.
      if (o.status != DETECTED) {
        if (o.detect_mark == 1)
          r.status = DETECTED;
        else if (o.detect_mark == 2 || threshold_test(o))
          r.status = PROBABLE;
      }
      r.weight = o.weight;
      r.text = o.text;
      xpt_put_flt(out, &r, 1);
    }
  }
  return true;
}

void calc_times(int kind) {
  if (kind == 21) {
    start_wall = static_cast<int32_t>(xpt_time());
    start_cpu = xpt_cpu_time();
  } else if (kind == 22) {
    setup_wall = static_cast<int32_t>(xpt_time());
    setup_cpu = xpt_cpu_time();
  }
}

void print_timing_info(FILE* s) {
  if (s == nullptr) return;
  const int32_t now_wall = static_cast<int32_t>(xpt_time());
  const int32_t now_cpu = xpt_cpu_time();
  // The subtractions are done in 64 bits so that they cannot overflow, and a negative difference,
  // such as after the wall clock was set back, shows as 0.
  auto pos = [](int64_t v) { return static_cast<int>(v < 0 ? 0 : v); };
  const bool setup = setup_wall != 0;
  // Each span is cut to whole seconds by itself, so the parts need not add up to the total: stamps
  // of 0, 150 and 300 hundredths give 1 and 1 but a total of 3.
  const int setup_c = pos((static_cast<int64_t>(setup_cpu) - start_cpu) / 100);
  const int simul_c = pos((static_cast<int64_t>(now_cpu) - setup_cpu) / 100);
  const int total_c = pos((static_cast<int64_t>(now_cpu) - start_cpu) / 100);
  // Without the set-up stamp the split is unknown, so both elapsed parts show 0 while the total
  // can still be given.
  const int setup_e = setup ? pos(static_cast<int64_t>(setup_wall) - start_wall) : 0;
  const int simul_e = setup ? pos(static_cast<int64_t>(now_wall) - setup_wall) : 0;
  // Before the start stamp is taken (a program that never ran the start-up)
  // no elapsed time is known.
  const int total_e = start_wall != 0 ? pos(static_cast<int64_t>(now_wall) - start_wall) : 0;
  std::fputs("\n+-----------------------------------------+\n", s);
  std::fputs("|  times in hours:min:sec                 |\n", s);
  std::fputs("|                                         |\n", s);
  print_hms(s, "setup cpu time    ", setup_c);
  print_hms(s, "simul cpu time    ", simul_c);
  print_hms(s, "total cpu time    ", total_c);
  print_hms(s, "setup elapsed time", setup_e);
  print_hms(s, "simul elapsed time", simul_e);
  print_hms(s, "total elapsed time", total_e);
  std::fputs("|                                         |\n", s);
  std::fputs("+-----------------------------------------+\n", s);
}

void info_detection_cmd(char*) {
  std::fprintf(sim_stdout, "\nDetection status during vector %d at time %6.0f\n\n", vector_count, wheel_timestep);
  // Prints the counters as they stand, without determine_final_fault_status, which would rewrite
  // fault statuses in the middle of a run.
  if (togs_struct.is_set_up && togs_struct.selecting_set_up) sim_print_togs_stat(sim_stdout, 0);
  if (iddq_struct.set_up) sim_print_iddq_stat(sim_stdout, 0);
  if (fault_sim_flag) print_fault_stat(sim_stdout, 0);
}

void info_statistics_cmd(char*) { print_stat(sim_stdout); }

void initialize_printlog() {
  add_info("statistics", info_statistics_cmd, "List circuit and simulation statistics.");
  add_info("detection", info_detection_cmd, "List fault detection status.");
  if (dfta_flag) return;
  add_com("stable_conflict", 18, stable_conflict_cmd, stable_conflict_help);
  add_com("unknowns", 18, unknowns_cmd, unknowns_help);
  add_com("toggle_count", 18, toggle_count_cmd, toggle_count_help);
}

void sim_reset_fault_reports() {
  if (stt_file != nullptr) std::fclose(stt_file);
  // With both stream and name null the next sim_print_stt_file counts as a first call and opens
  // the file anew, even after an earlier failure.
  stt_file = nullptr;
  stt_file_name = nullptr;
  stt_last_detected = stt_last_probable = stt_last_detectable = stt_last_other = 0;
}
