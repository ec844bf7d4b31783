// The fault-simulation commands of help class 4: thresholds, limits,
// accelerate mode, detection options, monitoring, suspend and unsuspend.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

namespace {

// Handlers here read their words from one argument string, store the result in simulator-wide
// settings or apply it to fault origins, and print to sim_stdout. The settings handlers share a
// pattern: an empty argument changes nothing, a word is checked before it is stored, and the value
// in force is printed afterwards, even when the word was rejected. suspend and unsuspend instead
// turn their words into a Target through read_target, and each_selected then walks the element
// array and hands the matching fault origins to a callback. initialize_flt_cmd connects the
// handlers to their command names; which names exist depends on the run's flags when it is called.
const char* on_off(int v) { return v ? "on" : "off"; }

// The first word of the arguments, or "".
std::string first_word(const char* args) {
  // get_token advances the local pointer c, so the caller's args still points at the start of the
  // string. Null arguments give the empty word, which the handlers take as a request to show the
  // setting.
  std::string w;
  if (args != nullptr) {
    const char* c = args;
    get_token(&c, w, 0);
  }
  return w;
}

// A start-up file at time 0 may not change a setting given on the command line.
bool refused(int given_on_command_line, int number, const char* text) {
  // All three conditions must hold for a refusal: the same command typed by a user, or read from
  // the file after time 0, goes through. Callers test for an empty word first, so merely showing a
  // setting never prints the refusal message.
  if (!(given_on_command_line && sim_reading_init_file && wheel_timestep == 0)) return false;
  sim_xpt_err(2, number, "%s", text);
  return true;
}

// A non-negative integer argument: 1 with *value set, 0 on an error.
bool number_arg(const std::string& w, int* value) {
  // *value is written even when the conversion fails. Callers therefore read into a local and copy
  // it to the setting only after a true result, so a bad word leaves the old setting in place.
  int error = 0;
  *value = sim_get_token_int(w.c_str(), &error, 10);
  return error == 0;
}

void show_hard() {
  // Both format strings take the one %d argument, so the choice between them changes only the
  // text; 0 is the value that means detected faults are not dropped.
  std::fprintf(sim_stdout, detection_threshold == 0 ? "Threshold for dropping hard detects is %d (no dropping of hard detects).\n"
                                                     : "Threshold for dropping hard detects is %d.\n",
               detection_threshold);
}

// Accepts 0 to 65535: "hard 3" stores 3, while "hard 65536" prints an error and keeps the old
// threshold. Refused and rejected words still reach show_hard, so the user sees which value
// remains in force.
void hard_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_hard_selected, 20920,
                             "Hard detection option was set by command-line, and will not\nbe reset by an init file command.")) {
    int n = 0;
    // The conversion error is tested before the range, because n is worth comparing or printing
    // only when the word was a number.
    if (!number_arg(w, &n)) sim_xpt_err(2, 20900, "Hard detection threshold value must be greater than or equal to 0.");
    else if (n >= 65536) sim_xpt_err(2, 20901, "Hard detection threshold value %d must be less than 65536.", n);
    else detection_threshold = n;
  }
  show_hard();
}

// Follows the same steps as hard_cmd, with its own command-line flag, message numbers and
// threshold, and the same upper bound of 65535.
void probable_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_probable_selected, 20921,
                             "Probable threshold option was set by command-line, and will not\nbe reset by an init file command.")) {
    int n = 0;
    if (!number_arg(w, &n)) sim_xpt_err(2, 20902, "Probable threshold value must be greater than or equal to 0.");
    else if (n >= 65536) sim_xpt_err(2, 20903, "Probable threshold value %d must be less than 65536.", n);
    else probable_threshold = n;
  }
  std::fprintf(sim_stdout, probable_threshold == 0 ? "Threshold for dropping probable detects is %d (no probable detects).\n"
                                                    : "Threshold for dropping probable detects is %d.\n",
               probable_threshold);
}

// Only the percentage is stored. The absolute limit printed at the end is worked out here for the
// message and is not kept.
void hyperactive_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_hyperactive_selected, 20922,
                             "Hyperactive option was set by command-line, and will not\nbe reset by an init file command.")) {
    int n = 0;
    if (!number_arg(w, &n)) sim_xpt_err(2, 20904, "Hyperactive value must be greater than or equal to 0.");
    else hyperactive_limit = n;
  }
  // Values below 1 are shown as 0 and return early, so the computation below runs with a positive
  // percentage.
  if (hyperactive_limit < 1) {
    std::fprintf(sim_stdout, "Hyperactive threshold is 0 (no limit).\n");
    return;
  }
  // This ceiling is what gets printed until more than 10000 evaluations have been made; before
  // that, no percentage is taken of the count.
  uint32_t limit = 4294967040u;
  if (evaluation_count > 10000) {
    // With 20000 evaluations and a setting of 500, x is 20000 * 500 / 100 = 100000. The product is
    // formed in double so that it cannot wrap as an integer, and it is compared with the ceiling
    // before the cast, since converting a double beyond the range of uint32_t is undefined.
    const double x = static_cast<double>(evaluation_count) * hyperactive_limit / 100.0;
    limit = x > 4294967040.0 ? 4294967040u : static_cast<uint32_t>(x);
    if (limit == 0) limit = 1;
  }
  std::fprintf(sim_stdout, "Hyperactive threshold is %d (computed limit is %u).\n", hyperactive_limit, limit);
}

void hypertrophic_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_hypertrophic_selected, 20923,
                             "Hypertrophic option was set by command-line, and will not\nbe reset by an init file command.")) {
    int n = 0;
    if (!number_arg(w, &n)) {
      sim_xpt_err(2, 20905, "Hypertrophic value must be greater than or equal to 0.");
    } else {
      hypertrophic_limit = n;
      // Must follow the store and precede the message: the line printed below reads
      // hyper_FE_count_limit next to the new percentage.
      sim_compute_hyper_limits();
    }
  }
  // The setting has three cases: negative is the automatic default, 0 is no limit, and a positive
  // value is a percentage. The computed limit is printed only in the last case.
  if (hypertrophic_limit < 0) std::fprintf(sim_stdout, "Hypertrophic threshold (default).\n");
  else if (hypertrophic_limit == 0) std::fprintf(sim_stdout, "Hypertrophic threshold is 0 (no limit).\n");
  else std::fprintf(sim_stdout, "Hypertrophic threshold is %d%% (computed limit is %u).\n", hypertrophic_limit, hyper_FE_count_limit);
}

// The argument is either a request to sort at once or a new threshold. "sortlists now" leaves the
// threshold as it was, and "sortlists 40" stores 40 without sorting here. There is no command-line
// check, so a start-up file can change the threshold at time 0.
void sortlists_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty()) {
    if (w[0] == 'T' || w[0] == 't' || xpt_strcaseeq(w.c_str(), "now")) {
      std::fprintf(sim_stdout, "Begin full internal memory sort.\n");
      // The flag is raised before the collection is called, so that it is already set while
      // vozo_garbage_collection runs.
      sort_lists_flag = 1;
      vozo_garbage_collection();
    } else {
      int n = 0;
      if (!number_arg(w, &n)) sim_xpt_err(2, 20906, "Sortlists threshold value must be greater than or equal to 0.");
      else sort_lists_limit = n;
    }
  }
  std::fprintf(sim_stdout, "Sortlists threshold value is %d%%.\n", sort_lists_limit);
}

void accelerate_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_accelerate_selected, 20928,
                             "Accelerate option was set by command-line, and will not\nbe reset by an init file command.")) {
    // Only the first character is tested for 0, F and f, so "0", "false" and "F" all switch the
    // mode off, as does "off". Any other word stores 1.
    const bool off = w[0] == '0' || w[0] == 'F' || w[0] == 'f' || xpt_strcaseeq(w.c_str(), "off");
    sim_accelerate_vozo_mode = off ? 0 : 1;
    // Switching acceleration off under natg_flag also turns keepsim_undetectables on. Switching
    // acceleration on again does not undo this; keep_atg_wont_cmd can set that flag separately.
    // Both settings are stored before sim_set_vozo_accelerate_mode is called.
    if (natg_flag && sim_accelerate_vozo_mode == 0) keepsim_undetectables = 1;
    sim_set_vozo_accelerate_mode();
  }
  std::fprintf(sim_stdout, "Accelerated fault simulation mode is %d.\n", sim_accelerate_vozo_mode);
}

void keep_probable_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty()) keepsim_probables = sim_on_word(w) ? 1 : 0;
  std::fprintf(sim_stdout, "Keep simulating probably detected faults flag is %s.\n", on_off(keepsim_probables));
}

// The flag set here is also forced to 1 by accelerate_cmd when acceleration is switched off under
// natg_flag, so the later of the two commands decides.
void keep_atg_wont_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty()) keepsim_undetectables = sim_on_word(w) ? 1 : 0;
  std::fprintf(sim_stdout, "Keep simulating 'unlikely to be detected' faults flag is %s.\n", on_off(keepsim_undetectables));
}

void show_highz() { std::fprintf(sim_stdout, "Detect high-Z flag is %s.\n", on_off(tester_detects_z)); }

// The stored flag has the opposite sense of the command: "on" clears ignore_strg_detect and "off"
// sets it, which is why the message prints its negation.
void detect_strength_cmd(char* args) {
  const std::string w = first_word(args);
  bool highz_changed = false;
  if (!w.empty() && !refused(sim_cmd_no_detect_strength_selected, 20924,
                             "Detect strength option was set by command-line, and will not\nbe reset by an init file command.")) {
    if (sim_on_word(w)) {
      ignore_strg_detect = 0;
    } else {
      ignore_strg_detect = 1;
      // Turning strength detection off takes high-Z detection with it. The change is remembered so
      // that a second line reports it, and only if the flag was really on. Turning strength
      // detection on again does not restore it.
      if (tester_detects_z) {
        tester_detects_z = 0;
        highz_changed = true;
      }
    }
  }
  std::fprintf(sim_stdout, "Detect strength differences flag is %s.\n", on_off(!ignore_strg_detect));
  if (highz_changed) show_highz();
}

void detect_highz_cmd(char* args) {
  const std::string w = first_word(args);
  if (!w.empty() && !refused(sim_cmd_no_detect_highz_selected, 20925,
                             "Detect high-Z option was set by command-line, and will not\nbe reset by an init file command."))
    tester_detects_z = sim_on_word(w) ? 1 : 0;
  show_highz();
}

// Enables the condition list and lets the control's parser read its
// vector ranges and net groups ("delete" empties it).
void no_detect_strobe_cmd(char* args) {
  sim_nv_option_no_detect_strobe.code = 1;
  sim_process_nv_option_cmd(args, "no_detect_strobe", &sim_nv_option_no_detect_strobe);
}

// Two words are read in order from the same advancing pointer: the vector name, then the report
// kind. If the name is not found, the vector monitored before stays selected and the closing
// message shows it.
void monitor_faults_cmd(char* args) {
  const char* c = args;
  std::string name, report;
  if (c != nullptr) get_token(&c, name, 1);
  if (c != nullptr) get_token(&c, report, 0);
  if (!name.empty()) {
    if (xpt_strncaseeq(name.c_str(), "null", 4)) {
      monitor_visible_faults_vec = nullptr;
      monitor_visible_faults_report = 0;
    } else if (sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_VECTOR); s != nullptr) {
      monitor_visible_faults_vec = static_cast<sim_vec*>(s->value.ptr);
      // A report word starting with "all" gives 2; a missing or different word gives 1, the
      // summary.
      monitor_visible_faults_report = xpt_strncaseeq(report.c_str(), "all", 3) ? 2 : 1;
    } else {
      sim_xpt_err(2, 20929, "Did not find a monitor_faults vector name.");
    }
  }
  if (monitor_visible_faults_vec == nullptr) {
    std::fprintf(sim_stdout, "Monitor visible faults option is off.\n");
  } else {
    std::fprintf(sim_stdout, "Monitor visible faults vector is '%s'. The report option is %s.\n",
                 monitor_visible_faults_vec->name, monitor_visible_faults_report == 2 ? "all" : "summary");
  }
}

// Adds to a line that the caller has begun and will end, so it prints no newline of its own.
void print_debug_fields(const fault_origin& o) {
  if (debug >= 2) std::fprintf(sim_stdout, " e:%-6d %3d %d n:%d", fault_id_element(o.id), o.pin, o.stuck_at, o.net);
}

// The stuck-at word: 0, 1 or 2 (both); -1 for another word.
int stuck_at_word(const std::string& w) {
  // A missing word selects both stuck-at values, so "suspend all" covers the same faults as
  // "suspend all sa01".
  if (w.empty()) return 2;
  std::string u = w;
  // Only ASCII letters are raised and digits pass unchanged, so "sa0", "Sa0" and "SA0" meet the
  // same comparison below.
  for (char& ch : u) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  if (u == "0" || u == "A0" || u == "SA0") return 0;
  if (u == "1" || u == "A1" || u == "SA1") return 1;
  if (u == "01" || u == "A01" || u == "SA01" || u == "10" || u == "A10" || u == "SA10") return 2;
  return -1;
}

// Applies `act` to the faults of a pin (element > 0) or of every element
// (element 0) with the stuck-at selection.
template <class F>
void each_selected(int element, int pin, int sa, F act) {
  // Elements are numbered from 1, which leaves 0 free to mean all of them. A positive element
  // makes first and last equal, so the same loop visits just that one.
  const int first = element > 0 ? element : 1, last = element > 0 ? element : element_count;
  for (int el = first; el <= last; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k) {
      fault_origin& o = el_array[el].faults[k];
      // The pin is compared only when one element was named; for element 0 it is ignored. With sa
      // 2 the stuck-at value is not compared either, so each_selected(0, 0, 2, act) reaches every
      // fault origin.
      if ((element == 0 || o.pin == pin) && (sa == 2 || o.stuck_at == sa)) act(o);
    }
}

// Reads "pin [sa]" or "all [sa]"; false after a message. msg: the three
// message numbers (stuck-at, request, pin) and whether suspend's keywords
// are allowed.
struct Target {
  // The defaults already describe "all" with both stuck-at values. pin keeps 0 in that case and is
  // not consulted.
  int element = 0, pin = 0, sa = 2;
};
// The caller has already taken the first word and passes it in; c stands just after it and is
// advanced here past the stuck-at word. For "all sa1" the result is element 0 and sa 1. After a
// false return t may be partly filled, so callers must stop without using it.
bool read_target(const char*& c, const std::string& first, Target& t, const int numbers[3], const char* what) {
  if (xpt_strncaseeq(first.c_str(), "all", 3)) {
    t.element = 0;
  } else {
    const char* obj = first.c_str();
    sim_symbol* s = parse_exp(&obj, SIM_SYM_PIN);
    // The element number is checked here before it indexes el_array below.
    if (s == nullptr || s->kind != SIM_SYM_PIN || s->value.num < 1) {
      sim_xpt_err(2, numbers[1], "Invalid %s request.", what);
      return false;
    }
    t.element = static_cast<int>(s->value.num);
    t.pin = s->pin;
    const sim_el& e = el_array[t.element];
    // Pins are numbered from 1 across outputs and inputs together: an element with 1 output and 2
    // inputs accepts pins 1 to 3.
    if (t.pin < 1 || t.pin > e.outputs + e.inputs) {
      sim_xpt_err(2, numbers[2], "Invalid pin number, request ignored.");
      return false;
    }
  }
  std::string w;
  get_token(&c, w, 0);
  t.sa = stuck_at_word(w);
  if (t.sa < 0) {
    sim_xpt_err(2, numbers[0], "Invalid stuck-at value, request ignored.");
    return false;
  }
  return true;
}

// Has three forms, tried in this order: no word lists the suspended faults, a hyper keyword calls
// dump_sorted_hyper, and anything else is read as a pin or "all". The keywords must be tried
// before read_target, which would otherwise try to parse them as pin names.
void suspend_cmd(char* args) {
  const char* c = args;
  std::string w;
  if (c == nullptr || get_token(&c, w, 1) == 0) {
    each_selected(0, 0, 2, [](fault_origin& o) {
      if (o.status != SUSPENDED) return;
      std::fprintf(sim_stdout, "Suspended %27s", sim_make_foa_name(o.id));
      print_debug_fields(o);
      std::fputc('\n', sim_stdout);
    });
    return;
  }
  if (xpt_strcaseeq(w.c_str(), "hyper") || xpt_strcaseeq(w.c_str(), "hyperactive") || xpt_strcaseeq(w.c_str(), "hypertrophic")) {
    if (!fault_sim_flag) {
      sim_xpt_err(2, 20913, "Invalid suspend request.");
      return;
    }
    std::string count;
    int n = 10;
    // The conversion runs only when a word was read, so n keeps its default of 10 without one.
    if (get_token(&c, count, 0) > 0 && !number_arg(count, &n)) {
      sim_xpt_err(2, 20912, "Invalid suspend request value.");
      return;
    }
    // Each test excludes the other keyword, so plain "hyper" passes both and gives both dumps,
    // hypertrophic first. "hypertrophic" gives only the first call and "hyperactive" only the
    // second.
    if (!xpt_strcaseeq(w.c_str(), "hyperactive")) dump_sorted_hyper(n, 1, 1);
    if (!xpt_strcaseeq(w.c_str(), "hypertrophic")) dump_sorted_hyper(n, 0, 1);
    return;
  }
  static const int numbers[3] = {20907, 20908, 20909};
  Target t;
  if (!read_target(c, w, t, numbers, "suspend")) return;
  each_selected(t.element, t.pin, t.sa, [](fault_origin& o) {
    // A negative result means there is nothing to report for this fault, and the walk goes on to
    // the next. Otherwise the returned status decides whether the line carries a detection note.
    const int status = sim_suspend_fault(o.id);
    if (status < 0) return;
    std::fprintf(sim_stdout, "Suspending %27s", sim_make_foa_name(o.id));
    print_debug_fields(o);
    if (status == DETECTED) std::fputs(" (Hard detected)", sim_stdout);
    if (status == PROBABLE) std::fputs(" (Probable)", sim_stdout);
    std::fputc('\n', sim_stdout);
  });
}

// Unlike suspend, this needs an argument: without one it reports an error instead of listing
// faults. It shares read_target and each_selected, so both commands accept the same pin, "all" and
// stuck-at words.
void unsuspend_cmd(char* args) {
  const char* c = args;
  std::string w;
  static const int numbers[3] = {20930, 20931, 20932};
  if (c == nullptr || get_token(&c, w, 1) == 0) {
    sim_xpt_err(2, 20931, "Invalid unsuspend request.");
    return;
  }
  Target t;
  if (!read_target(c, w, t, numbers, "unsuspend")) return;
  each_selected(t.element, t.pin, t.sa, [](fault_origin& o) {
    // Faults in any other state are passed over silently, so "unsuspend all" reactivates and
    // prints only those that are suspended at that moment.
    if (o.status != SUSPENDED) return;
    sim_activate_fault_origin(o.id);
    std::fprintf(sim_stdout, "Unsuspending %27s", sim_make_foa_name(o.id));
    print_debug_fields(o);
    std::fputc('\n', sim_stdout);
  });
}

}  // namespace

void initialize_flt_cmd() {
  // Either flag is enough to leave out keep_atg_wont, monitor_faults and hard.
  const bool testability = kyp_tap_flag || tap_flag;
  sim_install_fault_links();
  add_com("accelerate", SIM_HELP_FAULTS, accelerate_cmd,
          "Set/show the option to accelerate fault simulation.\n"
          "accelerate [0|1]: 0 simulates every faulty machine exactly; 1 (the default)\n"
          "evaluates faulty machines early, which may lose accuracy in asynchronous logic.");
  // Registered only under natg_flag, whereas hard below needs that flag clear, so one run never
  // offers both commands.
  if (natg_flag && !testability)
    add_com("keep_atg_wont", SIM_HELP_FAULTS, keep_atg_wont_cmd,
            "Set/show the option to keep simulating unlikely\n"
            "to be detected faults: keep_atg_wont [on|off] (default on).");
  add_com("keep_probable", SIM_HELP_FAULTS, keep_probable_cmd,
          "Set/show the option to keep simulating probably detected faults.\n"
          "keep_probable [on|off] (default off).");
  add_com("sortlists", SIM_HELP_FAULTS, sortlists_cmd,
          "Set/show the options to force sorting of simulator internal lists.\n"
          "sortlists [n|now]: n sets the threshold percentage (default 60); now sorts at once.");
  add_com("unsuspend", SIM_HELP_FAULTS, unsuspend_cmd,
          "Unsuspend faults that were previously suspended.\n"
          "unsuspend element.pin [sa0|sa1|sa01] | all [sa0|sa1|sa01]");
  add_com("suspend", SIM_HELP_FAULTS, suspend_cmd,
          "Suspend specified hyperactive and hypertrophic faults.\n"
          "suspend [element.pin [sa] | all [sa] | hyper|hyperactive|hypertrophic [n]]; no argument lists them.");
  if (!testability)
    add_com("monitor_faults", SIM_HELP_FAULTS, monitor_faults_cmd,
            "Set/show the option to monitor the number of faults\n"
            "visible at a vector's drivers: monitor_faults vector [summary|all] | null.");
  add_com("no_detect_strobe", SIM_HELP_FAULTS, no_detect_strobe_cmd,
          "Set/show the option to disable fault detection strobing\n"
          "for some vectors: no_detect_strobe vector numbers | delete.");
  add_com("hypertrophic", SIM_HELP_FAULTS, hypertrophic_cmd,
          "Set/show the threshold for dropping memory intensive faults.\n"
          "hypertrophic [n]: percent of the live nets; 0 means no limit (default automatic).");
  add_com("hyperactive", SIM_HELP_FAULTS, hyperactive_cmd,
          "Set/show the threshold for dropping activity intensive faults.\n"
          "hyperactive [n]: percent of good-machine evaluations; 0 means no limit (default 500).");
  add_com("detect_strength", SIM_HELP_FAULTS, detect_strength_cmd,
          "Set/show the option to use net strengths when performing\n"
          "fault detection: detect_strength [on|off] (default on).");
  add_com("detect_highz", SIM_HELP_FAULTS, detect_highz_cmd,
          "Set/show the option to use high-z net strengths when performing\n"
          "fault detection: detect_highz [on|off] (default on).");
  add_com("probable", SIM_HELP_FAULTS, probable_cmd,
          "Set/show the threshold for dropping probably detected faults\n"
          "probable [n]: possible detections making a fault probable; 0 never (default 5).");
  // Where this command is not registered, hard_cmd cannot be reached by name and
  // detection_threshold keeps whatever value it was given elsewhere.
  if (!natg_flag && !testability)
    add_com("hard", SIM_HELP_FAULTS, hard_cmd,
            "Set/show the threshold for dropping hard detected faults.\n"
            "hard [n]: hard detections before a fault is dropped; 0 never (default 1).");
}
