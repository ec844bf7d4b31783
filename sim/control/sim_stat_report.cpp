// Statistics report (see sim_stat_report.h).
#include "sim/control/sim_stat_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_unknowns.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

namespace {

using u64 = unsigned long;

// Any non-zero value, negative ones included, reads "on". The 64-bit parameter takes int flags and
// wider counters alike without cutting off high bits.
const char* onoff(int64_t v) { return v != 0 ? "on" : "off"; }
// Tests for null and nothing else: an empty string counts as a name, so name_line prints it as
// nothing after the equals sign.
bool named(const char* s) { return s != nullptr; }

// "<label> = <name>" or "<label> = null".
void name_line(FILE* s, const char* label, const char* name) {
  // The label comes in already padded, because this format adds just " = ". Callers must therefore
  // pad their labels to the column of the neighbouring lines, 24 characters in the first sections
  // and 26 in the wider fault, IDDQ and toggle lines.
  std::fprintf(s, "%s = %s\n", label, named(name) ? name : "null");
}

// Picks the word for a three-way setting: 0 gives a, 1 gives b, and any other value gives c. A
// setting outside 0 to 2, negative ones included, therefore shows up as the last word and not as
// an error.
const char* pick3(int v, const char* a, const char* b, const char* c) { return v == 0 ? a : v == 1 ? b : c; }

// Prints names, sizes and behaviour flags of the loaded circuit from the global model state,
// followed by one line for each gate type in use. It has no condition of its own, so this section
// is part of every report written to a real stream.
void model_parameters(FILE* s) {
  std::fprintf(s, "\n\nMODEL PARAMETERS\n\n");
  // The null test comes before the call because passing a null pointer to %s is undefined in C.
  // This line and the next show a missing name as "(null)", whereas name_line writes "null".
  std::fprintf(s, "    model  name          = %s\n", named(modelname) ? modelname : "(null)");
  std::fprintf(s, "    out model name       = %s\n", named(out_modelname) ? out_modelname : "(null)");
  // The %-5d used throughout the report pads on the right to five characters and cuts nothing off:
  // 42 prints with three blanks after it, 1234567 prints in full. A tool that compares reports has
  // to expect the trailing blanks.
  std::fprintf(s, "    in  port count       = %-5d\n", in_pin_count);
  std::fprintf(s, "    out port count       = %-5d\n", out_pin_count);
  std::fprintf(s, "    net count            = %-5d\n", net_count);
  std::fprintf(s, "    dead net count       = %-5d\n", dead_net_count);
  std::fprintf(s, "    undriven net count   = %-5d\n", dead_undriven_count);
  std::fprintf(s, "    element count        = %-5d\n", element_count);
  std::fprintf(s, "    equiv element count  = %-5d\n", static_cast<int>(equivalent_element_count));
  std::fprintf(s, "    zero delay elements  = %-5d\n", zero_delay_count);
  // Options 1 and 2 have their own words; any other value, 0 included, is shown as "max".
  std::fprintf(s, "    delay option         = %-s\n",
               sim_mintypmax_delay_option == 1 ? "min" : sim_mintypmax_delay_option == 2 ? "typ" : "max");
  std::fprintf(s, "    vl behavior flag     = %s\n", onoff(vl_bhvr_flag));
  std::fprintf(s, "    weak cmos X flag     = %s\n", onoff(weak_cmos_x_bhvr_flag));
  std::fprintf(s, "    supply bidir flag    = %s\n", onoff(sim_supply_bidir));
  // The precision in %24.24s takes at most 24 characters. Text in the style of the C library's
  // ctime has exactly 24 before its closing newline, so the newline is dropped and the raw number
  // in brackets stays on the same line.
  std::fprintf(s, "    model file date      = %24.24s  (%-5d)\n", xpt_ctime(ckt_file_date), ckt_file_date);
  std::fprintf(s, "\n\nMODEL GATE TYPE COUNTS\n\n");
  // The index is the component type code, which xpt_comp_type_name turns into a printable name.
  // Types with a zero count are left out, so the list is as long as the number of different types
  // in the circuit. The bound of 128 must not exceed the size of sim_gate_type_count.
  for (int t = 0; t < 128; ++t)
    if (sim_gate_type_count[t] != 0) std::fprintf(s, "    %-20s = %d\n", xpt_comp_type_name(t), sim_gate_type_count[t]);
  // User-defined primitives are counted in one separate variable, so they get a single line after
  // the loop whatever their number of different definitions.
  if (sim_udp_gate_type_count != 0) std::fprintf(s, "    %-20s = %d\n", "UDP", sim_udp_gate_type_count);
}

// Prints heap, record and limit figures, and nothing at all, not even the heading, when the
// environment variable is missing. The test is for null alone, so what the variable contains does
// not matter.
void memory_usage(FILE* s) {
  if (xpt_getenv(kSimMemoryStatsVariable) == nullptr) return;
  std::fprintf(s, "\n\nMEMORY USAGE PARAMETERS\n\n");
  std::fprintf(s, "    bytes from heap      = %-5lu\n", static_cast<u64>(bytes_malloced));
  // This line and the next two derive bytes as a record count times a fixed size: 1000 symbols
  // print 40000. The cast comes before the multiplication, so the product is formed in unsigned
  // long; where that has 64 bits, 100 million event records give 4800000000 without wrapping. The
  // sizes are literals, not sizeof, and do not follow a change of the record types.
  std::fprintf(s, "    bytes for symbols    = %-5lu\n", static_cast<u64>(symbol_count) * 40);
  std::fprintf(s, "    bytes for events     = %-5lu\n", static_cast<u64>(event_link_count) * 48);
  std::fprintf(s, "    bytes fault origins  = %-5lu\n", static_cast<u64>(FO_count) * 64);
  std::fprintf(s, "    bytes fault effects  = %-5lu\n", static_cast<u64>(FE_memory));
  std::fprintf(s, "    memory limit Mb      = %-5lu\n", static_cast<u64>(sim_mem_limit_value));
  std::fprintf(s, "    memory reserve Mb    = %-5d\n", sim_mem_reserve_value);
}

// Prints the settings that commands can change, as they stand at the moment of the call. The cycle
// time is a parameter because print_stat has to derive a value for runs without a timeplate.
void command_variables(FILE* s, double cycle) {
  std::fprintf(s, "\n\nCOMMAND VARIABLES\n\n");
  // Without a timeplate the name prints as "null", and the cycle time on the next line is then the
  // default worked out in print_stat.
  name_line(s, "    timeplate name      ", sim_timepl_ptr != nullptr ? sim_timepl_ptr->name : nullptr);
  std::fprintf(s, "    cycle time           = %6.0f (scaled)\n", cycle);
  // The conversion is %-5u and the letters "ps" after it are literal text. The padding falls
  // between the two, so 100 prints as "100", two blanks and "ps".
  std::fprintf(s, "    time scale factor    = %-5ups\n", static_cast<unsigned>(ps_precision));
  std::fprintf(s, "    max delta            = %-5d\n", max_delta);
  std::fprintf(s, "    max oscillations     = %-5d\n", max_oscillations);
  std::fprintf(s, "    oscillation limit    = %-5d\n", osc_threshold);
  std::fprintf(s, "    oscillation set_to_x = %s\n", onoff(oscillation_set_to_x_flag));
  std::fprintf(s, "    ram x address limit  = %-5d\n", sim_x_addr_bit_threshold);
  std::fprintf(s, "    ram x report  limit  = %-5lu\n", static_cast<u64>(sim_ram_num_xaddr_report_limit));
  // The setting is used as an index into logic_state_str, so it is copied once and checked against
  // both ends of the table first. A value outside the table prints "?" instead of reading past the
  // array.
  const int init = load_init_state_value;
  std::fprintf(s, "    initial state value  = %s\n", init >= 0 && init < LOGIC_STATE_COUNT ? logic_state_str[init] : "?");
  std::fprintf(s, "    random init states   = %s\n", onoff(load_init_state_rand_option));
  std::fprintf(s, "    random init seed     = %d\n", load_init_state_rand_seed);
  std::fprintf(s, "    print time spt       = %s\n", onoff(print_time));
  // Shows which of two output modes is in force, so it has its own pair of words instead of on and
  // off.
  std::fprintf(s, "    print all changes    = %s\n", output_all_changes ? "changes" : "vector");
  std::fprintf(s, "    unstable show events = %s\n", onoff(unstable_show_events));
  std::fprintf(s, "    unstable cancel      = %s\n", onoff(unstable_cancel_good_events));
  // Three values have fixed words and whatever remains prints "c", so this needs one choice more
  // than pick3 offers.
  std::fprintf(s, "    breakpoint unknowns  = %s\n",
               break_on_to_unknown == 0   ? "off"
               : break_on_to_unknown == 1 ? "reg"
               : break_on_to_unknown == 2 ? "all"
                                          : "c");
  // In the pick3 lines the order of the words is the numeric order of the setting. With
  // stable_conflict_option at 1 the line reads "bidir". Reordering the words would change the
  // meaning of the report without any compile error.
  std::fprintf(s, "    stable conflict      = %s\n", pick3(stable_conflict_option, "off", "bidir", "all"));
  // Here 0 already stands for an action, "report", where most of the neighbouring settings use 0
  // for "off".
  std::fprintf(s, "    stable conflict rpt  = %s\n", pick3(stable_conflict_report, "report", "break", "abort"));
  std::fprintf(s, "    compare outputs      = %s\n", onoff(sim_strobe_compare_option));
  std::fprintf(s, "    compare outputs rpt  = %s\n", pick3(sim_strobe_compare_report, "off", "summary", "all"));
  std::fprintf(s, "    toggle count         = %s\n", onoff(toggle_count_option));
  std::fprintf(s, "    toggle count report  = %s\n", pick3(toggle_count_report_option, "io_reg_only", "no_io_reg", "all"));
  // From here to the end of the section the lines are file names, where null means that no name
  // has been set. name_line handles that case, so the pointers need no test here.
  name_line(s, "    vector file name    ", vector_file_name);
  name_line(s, "    tvc file name       ", tvc_file_name);
  name_line(s, "    wgl file name       ", wgl_file_name);
  name_line(s, "    qvtl file name      ", qvtl_file_name);
  name_line(s, "    vcd file name       ", vcd_file_name);
  name_line(s, "    spt file name       ", spt_file_name);
  name_line(s, "    plot order file name", ord_file_name);
  name_line(s, "    source cmd file name", init_so_file_name);
  name_line(s, "    initial states file ", ins_file_name);
  name_line(s, "    sdf (delay) file    ", sdf_file_name);
}

// Prints the running counters of the good-circuit simulation. Counters are widened to unsigned
// long before printing so that one format fits whatever integer type they are declared with.
void scheduler_parameters(FILE* s) {
  std::fprintf(s, "\n\nSCHEDULER PARAMETERS\n\n");
  // The number shown is one less than the internal counter and is held at zero: a counter of 10
  // prints 9, while 1 and 0 both print 0. Without the test an unused counter would print -1.
  std::fprintf(s, "%s = %-5d\n", "    number of vectors   ", vector_count <= 0 ? 0 : vector_count - 1);
  // The format has no decimals, so a fractional timestep is rounded to a whole number in the
  // report; the stored value is unaffected.
  std::fprintf(s, "    timestep             = %6.0f\n", wheel_timestep);
  std::fprintf(s, "    events scheduled     = %-5lu\n", static_cast<u64>(events_created));
  std::fprintf(s, "    events executed      = %-5lu\n", static_cast<u64>(events_executed));
  std::fprintf(s, "    events cancelled     = %-5lu\n", static_cast<u64>(events_canceled));
  std::fprintf(s, "    events altered       = %-5lu\n", static_cast<u64>(events_altered));
  std::fprintf(s, "    zero delay events    = %-5lu\n", static_cast<u64>(zero_delay_events));
  std::fprintf(s, "    nonzero delay events = %-5lu\n", static_cast<u64>(non_zero_delay_events));
  std::fprintf(s, "    evaluations          = %-5lu\n", static_cast<u64>(evaluation_count));
  std::fprintf(s, "    macro tq event count = %-5lu\n", static_cast<u64>(macro_tq_event_count));
  std::fprintf(s, "    event records        = %-5lu\n", static_cast<u64>(event_link_count));
  std::fprintf(s, "    unstable count       = %-5lu\n", static_cast<u64>(unstable_count));
  std::fprintf(s, "    toggle zero count    = %-5lu\n", static_cast<u64>(total_toggle_count_zero));
  std::fprintf(s, "    toggle one count     = %-5lu\n", static_cast<u64>(total_toggle_count_one));
  std::fprintf(s, "    ram x address count  = %-5lu\n", static_cast<u64>(sim_ram_num_xaddr_counter));
  std::fprintf(s, "    ram addrdata records = %-5u\n", static_cast<unsigned>(sim_ram_ad_mem_pool_count));
  std::fprintf(s, "    ram evaluations      = %-5lu\n", static_cast<u64>(sim_num_good_ram_evals));
  std::fprintf(s, "    strobe compare match = %-5lu\n", static_cast<u64>(sim_num_strobe_compare_match));
  std::fprintf(s, "    strobe compare mis   = %-5lu\n", static_cast<u64>(sim_num_strobe_compare_mismatch));
  // Shown from debug level 1 up. The accumulated time is divided by 100 and cut to a whole number,
  // so 250 prints 2 and anything below 100 prints 0.
  if (debug >= 1)
    std::fprintf(s, "    ram eval cpu sec     = %-5d\n", static_cast<int>(sim_good_ram_eval_cpu_time / 100));
  // Printed one higher than it is stored: a stored 4 shows as 5.
  std::fprintf(s, "    min clock cycle req  = %-5d\n", min_clock_cycle_needed + 1);
}

// Prints the scan configuration and the results of comparing scan data, with two more lines when
// faults are simulated.
void scan_parameters(FILE* s) {
  const pscan_descr& p = pscan_struct;
  // Needs one of the two scan flags and at least one scan element. A circuit declared as scan but
  // without elements gets no section.
  if (!(p.partial_scan || p.full_scan) || p.scan_element_count == 0) return;
  std::fprintf(s, "\n\nSCAN PARAMETERS\n\n");
  std::fprintf(s, "    full scan flag       = %-5d\n", p.full_scan ? 1 : 0);
  std::fprintf(s, "    number scan elements = %-5d\n", p.scan_element_count);
  std::fprintf(s, "    number scan ins      = %-5d\n", p.pscan_vector_count);
  std::fprintf(s, "    number scan outs     = %-5d\n", p.run_count);
  std::fprintf(s, "    scan compare match   = %-5lu\n", static_cast<u64>(sim_num_scan_compare_match));
  std::fprintf(s, "    scan compare mis     = %-5lu\n", static_cast<u64>(sim_num_scan_compare_mismatch));
  // The two counts are fetched by calls, and these are made just when a fault simulation is
  // running; otherwise the section ends with the compare counters.
  if (fault_sim_flag) {
    std::fprintf(s, "    faults dct  scn out  = %-5d\n", sim_scan_out_detected_count());
    std::fprintf(s, "    faults prob scn out  = %-5d\n", sim_scan_out_probable_count());
  }
}

// Prints the virtual test-mode figures, taken from two descriptors: the test-mode one and, for the
// observation points, the scan one.
void test_mode_parameters(FILE* s) {
  const tm_control_descr& t = tm_control_struct;
  // Either a list of entries or a non-zero count is enough to print the section; both have to be
  // missing for it to be skipped.
  if (t.entries == nullptr && t.tm_entries_read == 0) return;
  std::fprintf(s, "\n\nVIRTUAL TM 0/1 and TPO PARAMETERS\n\n");
  // This length comes from a list held in pscan_struct, not in the test-mode descriptor, so a
  // change to the scan data can alter a line of this section.
  std::fprintf(s, "    number TPOs          = %-5d\n", sim_count_num_descr_list_length(pscan_struct.scan_out_nets));
  std::fprintf(s, "    number TM 0/1        = %-5d\n", static_cast<int>(t.tm_entries_read));
  // The first two slots of tm_flags hold counts here, despite the name: slot 0 the pins and slot 1
  // the groups.
  std::fprintf(s, "    number TM pins       = %-5d\n", static_cast<int>(t.tm_flags[0]));
  std::fprintf(s, "    number TM groups     = %-5d\n", static_cast<int>(t.tm_flags[1]));
  std::fprintf(s, "    number TM decoder el = %-5d\n", static_cast<int>(t.tm_counter));
}

// Prints three blocks for a fault simulation: the settings, the fault totals by status, and the
// work counters. All three depend on the one flag tested first.
void fault_sections(FILE* s) {
  if (!fault_sim_flag) return;
  int visible_effects = 0;
  // One call yields both figures, the origins as its result and the effects through the pointer.
  // It is made before any printing, and the values are used near the end of the last block.
  const int visible_origins = sim_get_num_visible_origins(&visible_effects);
  std::fprintf(s, "\n\nVOZO COMMAND VARIABLES\n\n");
  name_line(s, "    fault file name     ", fault_file_name);
  std::fprintf(s, "%s = %-5d\n", "    hard detection limit", detection_threshold);
  std::fprintf(s, "%s = %-5d\n", "    probable     limit  ", probable_threshold);
  std::fprintf(s, "    hyperactive  limit   = %-5d\n", hyperactive_limit);
  std::fprintf(s, "    hypertrophic limit   = %-5d\n", hypertrophic_limit);
  std::fprintf(s, "%s = %s\n", "    resimulate probables", onoff(resim_probables));
  std::fprintf(s, "%s = %s\n", "    resimulate hyper    ", onoff(resim_hyperactives));
  std::fprintf(s, "%s = %s\n", "    keep sim probables  ", onoff(keepsim_probables));
  std::fprintf(s, "%s = %s\n", "    tester detects Zs   ", onoff(tester_detects_z));
  // The setting is stored as "ignore", the opposite of the label, so the test is reversed: 0
  // prints "on". Passing the variable to onoff would turn the meaning round.
  std::fprintf(s, "%s = %s\n", "    detect strength     ", ignore_strg_detect == 0 ? "on" : "off");
  std::fprintf(s, "    accelerate mode      = %-5d\n", sim_accelerate_vozo_mode);
  std::fprintf(s, "    unstable drop flts   = %s\n", onoff(unstable_drop_fault_events));
  std::fprintf(s, "\n\nVOZO FAULT STATUS\n\n");
  std::fprintf(s, "    fault  total           = %-5d\n", fault_total);
  std::fprintf(s, "    faults detectable      = %-5d\n", sig_faults);
  std::fprintf(s, "    faults detected        = %-5d\n", total_faults_detected);
  std::fprintf(s, "    faults undetected      = %-5d\n", undetected_faults);
  std::fprintf(s, "    faults undetectable    = %-5d\n", undetectable_faults);
  std::fprintf(s, "    faults probable        = %-5d\n", probable_detected);
  std::fprintf(s, "    faults atg_wont        = %-5d\n", atg_wont_faults);
  std::fprintf(s, "    faults atg_gave_up     = %-5d\n", atg_gave_up_faults);
  std::fprintf(s, "    faults hyperactive     = %-5d\n", hyperactive_faults);
  std::fprintf(s, "    faults oscillate       = %-5d\n", oscillating_faults);
  std::fprintf(s, "    faults suspended       = %-5d\n", suspended_faults);
  std::fprintf(s, "    faults ignore          = %-5d\n", ignore_faults);
  // Adds the probable detections to the certain ones: 120 detected and 8 probable print 128. The
  // earlier "faults detected" line shows the 120 alone.
  std::fprintf(s, "    total faults detected  = %-5d\n", total_faults_detected + probable_detected);
  std::fprintf(s, "\n\nVOZO PARAMETERS\n\n");
  std::fprintf(s, "    fault num repartitions = %-5lu\n", static_cast<u64>(repartition_count));
  std::fprintf(s, "    fault repart suspend   = %-5lu\n", static_cast<u64>(repartition_suspended_faults));
  std::fprintf(s, "    fault repart collected = %-5lu\n", static_cast<u64>(repartition_num_fep));
  std::fprintf(s, "    fault evaluations      = %-5lu\n", static_cast<u64>(fault_evaluation_count));
  std::fprintf(s, "    fault events scheduled = %-5lu\n", static_cast<u64>(fault_events_created));
  std::fprintf(s, "    fault events executed  = %-5lu\n", static_cast<u64>(fault_events_executed));
  std::fprintf(s, "    fault events cancelled = %-5lu\n", static_cast<u64>(fault_events_canceled));
  std::fprintf(s, "    alloc fault effects    = %-5lu\n", static_cast<u64>(FE_count));
  std::fprintf(s, "    used  fault effects    = %-5lu\n", static_cast<u64>(active_FE_count));
  std::fprintf(s, "    visible fault effects  = %-5d\n", visible_effects);
  std::fprintf(s, "    visible fault origins  = %-5d\n", visible_origins);
  std::fprintf(s, "    fault ram evaluations  = %-5lu\n", static_cast<u64>(sim_num_fault_ram_evals));
  // Follows the same rule as the RAM time of the good circuit: debug level 1 or higher, divided by
  // 100, fraction dropped.
  if (debug >= 1)
    std::fprintf(s, "    fault ram eval cpu sec = %-5d\n", static_cast<int>(sim_fault_ram_eval_cpu_time / 100));
  std::fprintf(s, "    fault ram records      = %-5u\n", static_cast<unsigned>(sim_ram_fault_mem_pool_count));
  std::fprintf(s, "    fault ram eval hazards = %-5lu\n", static_cast<u64>(sim_ram_num_fault_hazard_counter));
  name_line(s, "    dct file name         ", dct_file_name);
  std::fprintf(s, "    dct compact option     = %s\n", onoff(sim_dct_compact));
}

// Prints settings and results of the quiescent-current test, all read from one record. Until that
// record is marked as set up its contents are not looked at.
void iddq_sections(FILE* s) {
  if (!iddq_struct.set_up) return;
  const sim_iddq_rec& q = iddq_struct;
  std::fprintf(s, "\n\nIDDQ COMMAND VARIABLES\n\n");
  std::fprintf(s, "    count iddq each vec    = %s\n", onoff(q.count_each_vector));
  std::fprintf(s, "    detect iddq each vec   = %s\n", onoff(q.strobe_each_vector));
  std::fprintf(s, "    detect iddq percent    = %-5d\n", q.strobe_percent);
  std::fprintf(s, "    iddq strobe limit      = %-5d\n", q.strobe_limit);
  std::fprintf(s, "    detect stuck at iddq   = %s\n", onoff(q.detect_stuck_at));
  std::fprintf(s, "    detect stuck conflicts = %s\n", onoff(q.detect_conflicts));
  std::fprintf(s, "    check iddq strobe      = %s\n", pick3(q.check_level, "off", "on", "all"));
  std::fprintf(s, "    check iddq report      = %s\n", pick3(q.check_report, "off", "summary", "all"));
  std::fprintf(s, "    iddq allow events      = %s\n", onoff(q.allow_events));
  std::fprintf(s, "    iddq allow charged     = %s\n", onoff(q.allow_charged));
  // Net number 0 means that no net has been chosen. The name lookup is skipped for it and the line
  // reads "null".
  name_line(s, "    iddq set net          ", sim_iddq_set_net_num != 0 ? sim_get_net_name(sim_iddq_set_net_num) : nullptr);
  name_line(s, "    iddq models file      ", q.model_file_name);
  name_line(s, "    iddq results file     ", q.counts_file_name);
  std::fprintf(s, "\n\nIDDQ PARAMETERS\n\n");
  std::fprintf(s, "    total iddq faults      = %-5d\n", q.total_faults);
  std::fprintf(s, "    iddq faults detected   = %-5d\n", q.detected_faults);
  std::fprintf(s, "    num iddq shorts        = %-5d\n", q.short_count);
  std::fprintf(s, "    num iddq short detects = %-5d\n", q.short_detects);
  std::fprintf(s, "    sa detected by iddq    = %-5d\n", q.sa_detected);
  std::fprintf(s, "    num iddq strobes       = %-5d\n", q.strobes_performed);
  std::fprintf(s, "    num iddq strobes det   = %-5d\n", q.strobes_counted);
  std::fprintf(s, "    last iddq strobe vec   = %-5d\n", q.last_strobe_vector);
  std::fprintf(s, "    last iddq detect vec   = %-5d\n", q.last_detect_vector);
  std::fprintf(s, "    prim inst with iddq flt= %-5d\n", q.primitive_instances);
  std::fprintf(s, "    cell inst with iddq flt= %-5d\n", q.cell_instances);
}

// Prints the settings and results of toggle selection. Both flags must be set, since the
// descriptor can be set up without selection being active.
void toggle_sections(FILE* s) {
  const togs_descr& t = togs_struct;
  if (!t.is_set_up || !t.selecting_set_up) return;
  int last_vector = 0;
  // Takes the highest vector number among the strobes, not that of the last record, so the result
  // does not depend on their order: strobes at 12, 40 and 33 give 40. With no strobes it stays 0.
  for (int k = 0; k < t.strobe_count; ++k) last_vector = std::max(last_vector, t.strobes[k].vector);
  std::fprintf(s, "\n\nIDDQ TOGGLE SELECT COMMAND VARIABLES\n\n");
  std::fprintf(s, "    toggle select limit    = %-5d\n", t.strobe_limit);
  std::fprintf(s, "    check toggle strobe    = %s\n", pick3(t.check_level, "off", "on", "all"));
  std::fprintf(s, "    check toggle report    = %s\n", pick3(t.check_report, "off", "summary", "all"));
  std::fprintf(s, "    toggle allow events    = %s\n", onoff(t.allow_events));
  std::fprintf(s, "    toggle allow charged   = %s\n", onoff(t.allow_charged));
  // The name is a std::string, whose c_str is not null, so an unset name prints as nothing here
  // and not as "null".
  name_line(s, "    toggle select results ", t.tss_file_name.c_str());
  std::fprintf(s, "\n\nIDDQ TOGGLE SELECT PARAMETERS\n\n");
  std::fprintf(s, "    num toggle select nets = %-5d\n", t.observed_net_count);
  std::fprintf(s, "    toggle select 0 det    = %-5d\n", t.zero_detects);
  std::fprintf(s, "    toggle select 1 det    = %-5d\n", t.one_detects);
  std::fprintf(s, "    num toggle select vecs = %-5d\n", t.strobe_count);
  std::fprintf(s, "    last toggle strobe vec = %-5d\n", last_vector);
}

// Describes a serial cross-check run in one of two forms. A faulty run names the pin that carries
// the fault; a good run gives two counts followed by the names of the observed nets, outputs first
// and scan elements after them.
void sfsim_section(FILE* s) {
  if (!sfsim_good_run && !sfsim_falt_run) return;
  std::fprintf(s, "\n\nSFSIM RUN VARIABLES\n\n");
  // The faulty run is tested first and ends the section, so with both flags set the lists of the
  // good run are not printed.
  if (sfsim_falt_run) {
    std::fprintf(s, "%s = %s\n", "    sfsim_falt_run      ", sim_make_el_pin_name(sfsim_falt_el_num, sfsim_falt_pin_num));
    return;
  }
  // The element count is used when a scan flag is set and is otherwise taken as 0. That zero is
  // printed and also suppresses the scan list further down.
  const int scan = (pscan_struct.partial_scan || pscan_struct.full_scan) ? pscan_struct.scan_element_count : 0;
  std::fprintf(s, "%s = %d\n", "    sfsim_good_run      ", alloutput_vec != nullptr ? alloutput_vec->entries : 0);
  std::fprintf(s, "%s = %d\n", "    sfsim_num_scan_opin ", scan);
  // Walks the output vector in its own order. An entry without a net is skipped, so fewer names
  // than the printed count can follow. The net number is the distance of the entry's pointer from
  // the start of net_array, which requires the pointer to lie in that array.
  if (alloutput_vec != nullptr)
    for (const sim_vec_entry* e = alloutput_vec->first; e != nullptr; e = e->next)
      if (e->net != nullptr)
        std::fprintf(s, "                           %s\n", sim_get_esc_net_name(static_cast<int>(e->net - net_array)));
  // The scan names follow the outputs with no heading between them, so a reader needs the two
  // counts above to tell where one list ends and the next begins.
  if (scan != 0)
    for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
      const int el = d->number;
      // Element numbers start at 1 and run up to element_count itself. The range is checked before
      // el_array is indexed, and the pin table before its first entry is read; an element failing
      // either test is left out.
      if (el < 1 || el > element_count || el_array[el].pins == nullptr) continue;
      // A scan element is shown by the net on its pin 0, not by its own name.
      std::fprintf(s, "                           %s\n", sim_get_esc_net_name(el_array[el].pins[0].net));
    }
}

}  // namespace

// Works out the cycle time, then calls the section writers in a fixed order. Each optional section
// decides for itself whether it has something to print, so a new one needs its own test and one
// more call here. A null stream returns before anything is read.
void print_stat(FILE* s) {
  if (s == nullptr) return;
  double cycle = 0;
  // A timeplate supplies its own period. Without one the default is 400000 divided by
  // ps_precision, with half the divisor added first so that the integer division rounds to
  // nearest: 1000 gives 400, and 7 gives 400003 / 7 = 57143. A precision of zero or less skips the
  // division and leaves the cycle at 0.
  if (sim_timepl_ptr != nullptr)
    cycle = sim_timepl_ptr->period;
  else if (ps_precision > 0)
    cycle = static_cast<double>((400000u + static_cast<unsigned>(ps_precision) / 2) / static_cast<unsigned>(ps_precision));
  model_parameters(s);
  memory_usage(s);
  command_variables(s, cycle);
  scheduler_parameters(s);
  scan_parameters(s);
  test_mode_parameters(s);
  fault_sections(s);
  iddq_sections(s);
  toggle_sections(s);
  sfsim_section(s);
  // Both the count and the array are tested, so a program that has not stored its arguments gets
  // no command line.
  if (simmain_argc != 0 && simmain_argv != nullptr) {
    std::fprintf(s, "\nInvoked with: ");
    // The short name without its path is preferred and the first argument stands in for it when
    // that is null. The loop therefore starts at 1. Arguments are joined by blanks without quotes,
    // so one that contains a blank looks like two.
    std::fprintf(s, " %s", progsubname != nullptr ? progsubname : simmain_argv[0]);
    for (int i = 1; i < simmain_argc; ++i) std::fprintf(s, " %s", simmain_argv[i]);
    std::fprintf(s, "\n");
  }
  std::fprintf(s, "\n");
}
