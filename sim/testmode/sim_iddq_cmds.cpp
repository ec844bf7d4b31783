// The IDDQ commands: settings of `iddq_struct`, the strobe condition lists,
// short pairs, the strobe-select net, and "count now" / "strobe now".
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_iddq_internal.h"
#include "sim/testmode/sim_strobe_check_cmd.h"
#include "sim/testmode/sim_testmode_settings.h"
#include "sim/testmode/sim_toggle.h"

namespace {

// Reads and shows the IDDQ settings in `iddq_struct` and carries out the immediate "now" actions.
// Most handlers share one pattern: the first word, if present, changes a setting, and the value in
// force is then printed, so a command without arguments only shows it. Settings take effect later,
// in the set-up and at vector boundaries, while "now" runs set-up and detection at once or writes
// a report. Fault models can be chosen only until the set-up has built the fault list.
// initialize_iddq_cmd ties the handlers to their command names.
FILE* out() { return sim_stdout != nullptr ? sim_stdout : stdout; }
const char* onoff(int v) { return v ? "on" : "off"; }
// Any value other than 0 and 1 selects `c`.
const char* pick3(int v, const char* a, const char* b, const char* c) { return v == 0 ? a : v == 1 ? b : c; }

// The comparison ignores case and needs the whole word, so "NOW" matches but "now1" is treated as
// a setting.
bool is_now(const std::string& w) { return strcasecmp(w.c_str(), "now") == 0; }

// A word that begins with a digit and is wholly an integer in base 0.
bool number_word(const std::string& w, long* value) {
  // The digit test rejects signs and leading blanks, which strtol would accept, so `value` is
  // never negative.
  if (w.empty() || w[0] < '0' || w[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix decide: "10" gives 10, "0x10" gives 16 and "010" gives 8. "08" is
  // refused, because 8 is no octal digit and stays unread.
  const long v = std::strtol(w.c_str(), &end, 0);
  // errno was cleared above so that an out-of-range number can be told from a valid one; `value`
  // is written only on success.
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  *value = v;
  return true;
}

// The first word of the argument text; empty when there is none.
std::string first_word(char* args, const char** rest = nullptr) {
  // A handler may be called with null arguments, which are read here as empty text.
  const char* p = args != nullptr ? args : "";
  std::string w;
  get_token(&p, w, 0);
  if (rest != nullptr) *rest = p;
  return w;
}

// Tests access only and opens nothing; the model file itself is read later, by the set-up.
bool readable(const std::string& name) { return access(name.c_str(), R_OK) == 0; }

void set_model_file(const std::string& name) { iddq_struct.model_file_name = make_file_name(name.c_str(), iddq_struct.model_file_name); }

// `text` must hold exactly one %s, for "on" or "off". A word that sim_on_word does not accept
// turns the flag off, while no word at all leaves it unchanged.
void flag_cmd(char* args, int32_t* flag, const char* text) {
  const std::string w = first_word(args);
  if (!w.empty()) *flag = sim_on_word(w) ? 1 : 0;
  std::fprintf(out(), text, onoff(*flag));
}

// Returns 0 for a missing symbol or one that is not a net. Nets are numbered from 1, so callers
// need only their range check to catch both.
int net_of(sim_symbol* s) { return s != nullptr && s->kind == SIM_SYM_NET ? static_cast<int>(s->value.num) : 0; }

bool is_supply(int n) { return (net_array[n].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// A short has no direction, so the pair 5, 9 also matches an entry stored as 9, 5.
bool short_given(const iddq_short_pair* p, int a, int b) {
  for (; p != nullptr; p = p->next)
    if ((p->net_a == a && p->net_b == b) || (p->net_a == b && p->net_b == a)) return true;
  return false;
}

// Counts what a strobe would detect now, without marking faults as detected and without adding to
// `strobes_performed`.
void count_now() {
  sim_iddq_rec& q = iddq_struct;
  // Taken before the set-up, so that anything the set-up itself adds to the totals also shows as a
  // change below.
  const int detected = q.detected_faults, sa = q.sa_detected;
  // The result is not used: the count goes ahead even when the circuit fails the check, whereas
  // strobe_now gives up.
  if (q.check_level != 0) iddq_strobe_quiescent(vector_count);
  if (!trial_lsimg) {
    sim_setup_iddq_faults();
    // `set_up` is tested again because the set-up can fail, and there is then no fault list to run
    // over.
    if (q.set_up) sim_detect_iddq_faults(0);
  }
  sim_print_iddq_stat(out(), 0);
  // A counts line is written only if this call changed a total or something was detected at this
  // vector.
  if (detected != q.detected_faults || sa != q.sa_detected || q.detected_this_vector > 0) write_iddq_counts();
}

// Makes one real strobe at the current vector: detected faults are marked, and a strobe that found
// something is passed on to sim_count_iddq_strobe.
void strobe_now() {
  sim_iddq_rec& q = iddq_struct;
  // Only one strobe is made per vector; a second request gets a warning and changes no counter.
  if (q.last_strobe_vector == vector_count) {
    sim_xpt_err(2, 22016, "IDDQ faults already strobed at vector %d.", vector_count);
    return;
  }
  // A refused strobe returns before the increment, so `strobes_performed` holds only strobes that
  // were really made.
  if (q.check_level != 0 && !iddq_strobe_quiescent(vector_count)) return;
  ++q.strobes_performed;
  const int detected = q.detected_faults, sa = q.sa_detected;
  if (!trial_lsimg) {
    sim_setup_iddq_faults();
    if (q.set_up) sim_detect_iddq_faults(1);
  }
  sim_print_iddq_stat(out(), 0);
  if (detected != q.detected_faults || sa != q.sa_detected || q.detected_this_vector > 0) sim_count_iddq_strobe();
}

}  // namespace

// Chooses the fault model file. The name is tried as given, then in the library's iddq folder,
// then with ".fmd" added, and the first readable one is taken; if none is, the earlier name stays.
void fmd_cmd(char* args) {
  sim_iddq_rec& q = iddq_struct;
  // Finds the default first, so that a call without arguments can already show the name that would
  // be used.
  if (q.model_file_name == nullptr) find_default_fmd_file();
  const std::string w = first_word(args);
  if (!w.empty()) {
    // The models are read once, during set-up, so a new name would have no effect afterwards.
    if (q.set_up) {
      sim_xpt_err(2, 22010, "IDDQ fault model file %s has already been read.",
                  q.model_file_name != nullptr ? q.model_file_name : "");
    } else if (readable(w)) {
      set_model_file(w);
    } else {
      sim_xpt_err(2, 22011, "Cannot open file %s.", w.c_str());
      char lib[4096] = "";
      xpt_getkyplibd(lib, sizeof lib);
      const std::string in_lib = std::string(lib) + "/iddq/" + w;
      // Without a known library directory `in_lib` would begin at the root of the file system,
      // hence the test for an empty `lib`.
      if (lib[0] != '\0' && readable(in_lib)) set_model_file(in_lib);
      else if (readable(w + ".fmd")) set_model_file(w + ".fmd");
    }
  }
  std::fprintf(out(), "IDDQ fault model input file is %s.\n", q.model_file_name != nullptr ? q.model_file_name : "");
}

void out_fmd_cmd(char* args) {
  const std::string w = first_word(args);
  if (is_now(w)) {
    // The output file lists undetected faults, which are known only once the fault list is built.
    if (iddq_struct.set_up) sim_print_fmd_out_file();
    else sim_xpt_err(2, 22013, "IDDQ has not yet been setup.");
    return;
  }
  flag_cmd(args, &iddq_struct.write_fault_models, "Generate output fmd file at the end of the run flag is %s.\n");
}

void iddq_report_iut_cmd(char* args) {
  const std::string w = first_word(args);
  if (is_now(w)) {
    if (!iddq_struct.set_up) sim_xpt_err(2, 22013, "IDDQ has not yet been setup.");
    else if (!iddq_struct.disabled) sim_print_iut_file();
    return;
  }
  flag_cmd(args, &iddq_struct.report_undetected, "Report undetected IDDQ faults at the end of the run flag is %s.\n");
}

void detect_cf_iddq_cmd(char* args) {
  flag_cmd(args, &iddq_struct.detect_conflicts, "Detect SA01 fault bus conflicts by IDDQ flag is %s.\n");
}

void detect_sa_iddq_cmd(char* args) {
  flag_cmd(args, &iddq_struct.detect_stuck_at, "Detect SA01 faults by IDDQ flag is %s.\n");
}

// Chooses the net that goes to 1 at counted strobes; "null" stops using one. A name that is not
// found, or a supply net, leaves the earlier choice in force.
void iddq_set_net_cmd(char* args) {
  const char* p = args != nullptr ? args : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') {
    if (strncasecmp(p, "null", 4) == 0) {
      sim_iddq_set_net_num = 0;
    } else {
      const int n = net_of(parse_exp(&p, SIM_SYM_NET));
      if (n < 1 || n > net_count) {
        sim_xpt_err(2, 22050, "Did not find an iddq_set_net net name.");
      } else {
        const char* name = sim_get_net_name(n);
        // A driver or a fanout only gives a warning, and the net is still accepted; only a supply
        // net is refused.
        if (net_array[n].drivers > 0) sim_xpt_err(2, 22051, "Iddq_set_net '%s' has a driver gate.", name);
        if (net_array[n].fanouts > 0) sim_xpt_err(2, 22052, "Iddq_set_net '%s' has fanout gates.", name);
        if (is_supply(n)) {
          // The value of a supply net is fixed, so it could not follow the strobes.
          sim_xpt_err(2, 22053, "Iddq_set_net '%s' is a supply net that cannot be set.", name);
        } else if (n != sim_iddq_set_net_num) {
          // Naming the current net again skips this branch and so leaves its state alone.
          int32_t budget = 100;
          sim_control_links.set_net(n, 0, &budget);
          sim_iddq_set_net_num = n;
        }
      }
    }
  }
  if (sim_iddq_set_net_num > 0) std::fprintf(out(), "Iddq_set_net is '%s'.\n", sim_get_net_name(sim_iddq_set_net_num));
  else std::fprintf(out(), "Iddq_set_net is unspecified.\n");
}

void no_iddq_strobe_cmd(char* args) {
  sim_nv_option_no_iddq_strobe.code = 2;
  // Raised before the words are processed and lowered again if the list ends up empty, so that
  // after each call the switch is 1 exactly when there are conditions. Deleting the last condition
  // thus turns it off.
  iddq_strobe_noset_option = 1;
  sim_process_nv_option_cmd(args, "no_iddq_strobe", &sim_nv_option_no_iddq_strobe);
  if (sim_nv_option_is_empty(&sim_nv_option_no_iddq_strobe)) iddq_strobe_noset_option = 0;
}

void set_iddq_strobe_cmd(char* args) {
  sim_nv_option_set_iddq_strobe.code = 3;
  // Works like the switch in no_iddq_strobe_cmd, but for the list of conditions that force a
  // strobe.
  iddq_strobe_set_option = 1;
  sim_process_nv_option_cmd(args, "set_iddq_strobe", &sim_nv_option_set_iddq_strobe);
  if (sim_nv_option_is_empty(&sim_nv_option_set_iddq_strobe)) iddq_strobe_set_option = 0;
}

// Reads net names in pairs: "a b c d" adds the shorts a-b and c-d. Each accepted pair is appended
// to the undetected list and counted as one more fault.
void iddq_short_cmd(char* args) {
  sim_iddq_rec& q = iddq_struct;
  const char* p = args != nullptr ? args : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') {
    sim_print_iddq_stat(out(), 0);
    return;
  }
  // This is only a warning; the shorts are still added.
  if (wheel_timestep != 0)
    sim_xpt_err(2, 22024, "IDDQ shorts should not be added after time 0. Time is %6.0f.", wheel_timestep);
  sim_symbol* s = parse_exp(&p, SIM_SYM_NET);
  if (s == nullptr) {
    sim_xpt_err(2, 22029, "Did not find a short net name.");
    return;
  }
  for (; s != nullptr; s = parse_exp(&p, SIM_SYM_NET)) {
    const int a = net_of(s);
    // An unusable first name ends the command, but pairs accepted before it stay in the list.
    if (a < 1 || a > net_count) {
      sim_xpt_err(2, 22025, "Did not find a short net name.");
      return;
    }
    // The second name is consumed before any check, so the `continue` branches below go on with
    // the next pair and not in the middle of this one.
    const int b = net_of(parse_exp(&p, SIM_SYM_NET));
    if (b < 1 || b > net_count) {
      sim_xpt_err(2, 22026, "Did not find the second short net for net %s.\nThis short will not be simulated.",
                  sim_get_net_name(a));
      continue;
    }
    if (a == b) {
      sim_xpt_err(2, 22027, "Cannot short a net %s to itself.\nThis short will not be simulated.", sim_get_net_name(a));
      continue;
    }
    // Both lists are searched, because a short that has been detected must not be added again as
    // undetected.
    if (short_given(q.undetected_shorts, a, b) || short_given(q.detected_shorts, a, b)) {
      sim_xpt_err(2, 22028, "Short %s to %s has already been specified.\nThis short will not be duplicated.",
                  sim_get_net_name(a), sim_get_net_name(b));
      continue;
    }
    auto* pair = new iddq_short_pair{nullptr, a, b, 0};  // lives for the process, as every IDDQ record
    // The tail pointer keeps the shorts in the order given; it is null only while the list is
    // empty, and then the new pair also becomes the head.
    if (q.undetected_shorts_tail != nullptr) q.undetected_shorts_tail->next = pair;
    else q.undetected_shorts = pair;
    q.undetected_shorts_tail = pair;
    ++q.short_count;
    // Shorts are part of the overall fault total, so both counters have to rise together.
    ++q.total_faults;
  }
}

void check_strobe_iddq_cmd(char* args) {
  sim_iddq_rec& q = iddq_struct;
  // The settings are passed by position, so their order must match what
  // sim_read_strobe_check_words expects: level, report, events, charged.
  sim_read_strobe_check_words(args, {&q.check_level, &q.check_report, &q.allow_events, &q.allow_charged},
                              "check_strobe_iddq", 22054);
  std::fprintf(out(), "Validate circuit for IDDQ strobing option is %s. The report option is %s.\n",
               pick3(q.check_level, "off", "on", "all"), pick3(q.check_report, "off", "summary", "all"));
  std::fprintf(out(), "The validate allow events option is %s, and the allow charged option is %s.\n",
               onoff(q.allow_events), onoff(q.allow_charged));
}

void iddq_strobe_limit_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty()) {
    long v = 0;
    // The upper bound keeps the narrowing cast exact. A word that is no number, or is too large,
    // leaves the old limit in place.
    if (number_word(w, &v) && v <= INT32_MAX) iddq_struct.strobe_limit = static_cast<int32_t>(v);
    else sim_xpt_err(2, 22021, "IDDQ strobe limit value must be greater than or equal to 0.");
  }
  std::fprintf(out(), "Number of IDDQ measurement strobes limit is %d.\n", iddq_struct.strobe_limit);
}

void count_iddq_cmd(char* args) {
  const std::string w = first_word(args);
  if (is_now(w)) {
    count_now();
    return;
  }
  flag_cmd(args, &iddq_struct.count_each_vector, "Count IDDQ detections every vector flag is %s.\n");
}

// Sets automatic strobing either by percent or at every vector; choosing one clears the other.
// "25" gives percent 25 with the flag off, and "on" gives percent 0 with the flag on.
void strobe_iddq_cmd(char* args) {
  sim_iddq_rec& q = iddq_struct;
  const std::string w = first_word(args);
  if (is_now(w)) {
    strobe_now();
    return;
  }
  long v = 0;
  if (!w.empty()) {
    if (number_word(w, &v)) {
      // 100 itself is accepted; a larger value changes neither setting.
      if (v > 100) {
        sim_xpt_err(2, 22017, "Detect IDDQ faults percent must be less than 100.");
      } else {
        q.strobe_percent = static_cast<int32_t>(v);
        q.strobe_each_vector = 0;
      }
    } else {
      // Any word starting with T or t counts as on, as does "on" in any case; other words turn
      // both ways of strobing off.
      q.strobe_each_vector = (w[0] == 'T' || w[0] == 't' || strcasecmp(w.c_str(), "on") == 0) ? 1 : 0;
      q.strobe_percent = 0;
    }
  }
  // A percent of 0 means that the percent mode is not in use, so after "0" the flag line is
  // printed, with "off".
  if (q.strobe_percent > 0) std::fprintf(out(), "Detect IDDQ faults percent %d.\n", q.strobe_percent);
  else std::fprintf(out(), "Detect IDDQ faults every vector flag is %s.\n", onoff(q.strobe_each_vector));
}

void initialize_iddq_cmd() {
  // In the two sfsim runs none of the IDDQ commands exist, but the toggle commands at the end are
  // still registered.
  if (!sfsim_good_run && !sfsim_falt_run) {
    add_com("fmd", SIM_HELP_IDDQ, fmd_cmd,
            "Set/show the IDDQ fault model file.\nArgument: the file name (also looked for in the library's iddq "
            "folder and with \".fmd\" added).");
    add_com("out_fmd", SIM_HELP_IDDQ, out_fmd_cmd,
            "Set/show the option to generate a file of fault models\nconsisting of undetected IDDQ faults.\n"
            "Argument: on | off, or now (write <outmodel>.out.fmd now).");
    add_com("iddq_report_iut", SIM_HELP_IDDQ, iddq_report_iut_cmd,
            "Set/show the option to report undetected IDDQ faults.\nArgument: on | off, or now (write "
            "<outmodel>.iut now).");
    // Both commands deal with stuck-at faults, which are simulated only when fault simulation is
    // on.
    if (fault_sim_flag) {
      add_com("detect_cf_iddq", SIM_HELP_IDDQ, detect_cf_iddq_cmd,
              "Set/show the option to detect stuck-at fault conflicts\nby IDDQ.\nArgument: on | off.");
      add_com("detect_sa_iddq", SIM_HELP_IDDQ, detect_sa_iddq_cmd,
              "Set/show the option to detect stuck-at faults by IDDQ.\nArgument: on | off.");
    }
    add_com("iddq_set_net", SIM_HELP_IDDQ, iddq_set_net_cmd,
            "Set/show the option to set a net to 1 when an IDDQ strobe\nis performed.\nArgument: a net name, or null.");
    add_com("no_iddq_strobe", SIM_HELP_IDDQ, no_iddq_strobe_cmd,
            "Set/show the option to disable IDDQ measurement strobing\non specified vector numbers and/or circuit "
            "states.\nArguments: none (show), delete, vector <n | n-m>..., net <net names>...");
    add_com("set_iddq_strobe", SIM_HELP_IDDQ, set_iddq_strobe_cmd,
            "Set/show the option to force IDDQ measurement strobing\non specified vector numbers and/or circuit "
            "states.\nArguments: none (show), delete, vector <n | n-m>..., net <net names>...");
    add_com("iddq_short", SIM_HELP_IDDQ, iddq_short_cmd,
            "Adds specific shorts to the IDDQ fault list.\nArguments: pairs of net names; none prints the IDDQ "
            "statistics.");
    add_com("check_strobe_iddq", SIM_HELP_IDDQ, check_strobe_iddq_cmd,
            "Set/show the option to check valid IDDQ states.\nArguments: on | all | off, then off | summary | all "
            "(report),\nallow_events | no_allow_events, allow_charged | no_allow_charged.");
    add_com("iddq_exclude_submodule", SIM_HELP_IDDQ, iddq_exclude_submodule, iddq_exclude_submodule_help);
    add_com("iddq_submodule", SIM_HELP_IDDQ, iddq_submodule_cmd, iddq_submodule_help);
    add_com("iddq_strobe_limit", SIM_HELP_IDDQ, iddq_strobe_limit_cmd,
            "Set/show the limit on number of IDDQ measurement strobes.\nArgument: the limit (0: no limit).");
    add_com("count_iddq", SIM_HELP_IDDQ, count_iddq_cmd,
            "Set/show the option to count the number of IDDQ detections.\nArgument: on | off, or now (count now).");
    add_com("strobe_iddq", SIM_HELP_IDDQ, strobe_iddq_cmd,
            "Set/show the option to perform an IDDQ measurement strobe.\nArgument: on | off, a percent 0-100, or "
            "now (strobe now).");
  }
  initialize_togs_cmd();
}
