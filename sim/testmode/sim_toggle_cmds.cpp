// The toggle commands: toggle_count, and the toggle-select commands that
// the IDDQ command registrar adds (no_toggle_strobe, set_toggle_strobe,
// check_toggle_strobe, toggle_select, toggle_use_usernames,
// clear_toggle_strobe).
#include <strings.h>

#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_strobe_check_cmd.h"
#include "sim/testmode/sim_testmode_settings.h"
#include "sim/testmode/sim_toggle.h"

// Command handlers turn argument words into the shared settings of togs_struct and the global
// option flags, which the set-up, the strobe gate and the report writers read later. The two
// condition-list commands share condition_cmd, so that a list and its in-use flag change together.
// The limit, check and counting commands print the settings in force after reading their words, so
// without words they only show them. Once togs_struct.is_set_up is on, toggle_select has to keep
// the strobe table large enough and toggle_use_usernames refuses a change. initialize_togs_cmd
// puts the handlers other than toggle_count_cmd in the command table.
const char* const toggle_count_help =
    "Set/show the toggle counting options.\n"
    "Words, in any order: on | off (counting), now (write the .tog report now),\n"
    "sort | no_sort, net_names | gate_names, io_reg_only | no_io_reg | all.";

namespace {

const char* const no_toggle_strobe_help =
    "Set/show the option to disable IDDQ toggle select strobing\non specified vector numbers and/or circuit states.\n"
    "Arguments: none (show), delete, vector <n | n-m>..., net <net names>...";
const char* const set_toggle_strobe_help =
    "Set/show the option to force IDDQ toggle select strobing\non specified vector numbers and/or circuit states.\n"
    "Arguments: none (show), delete, vector <n | n-m>..., net <net names>...";
const char* const check_toggle_strobe_help =
    "Set/show the option to check valid IDDQ states\nduring toggle select mode.\n"
    "Arguments: on | all | off, then off | summary | all (report),\n"
    "allow_events | no_allow_events, allow_charged | no_allow_charged.";
const char* const toggle_select_help =
    "Set/show the limit on number of IDDQ toggle select strobes.\nArgument: the limit (0 switches selection off).";
const char* const toggle_use_usernames_help =
    "Use user level names for toggle reports.\nArgument: on | off (superseded by report_cell_level).";
const char* const clear_toggle_strobe_help = "Clear all settings for IDDQ toggle select strobes.";

// Falls back on the C stream while sim_stdout is null, so a command can print either way.
FILE* out() { return sim_stdout != nullptr ? sim_stdout : stdout; }

// Anything but 0 and 1 gives the third text, so 2 picks c and so does a value out of range.
const char* pick3(int v, const char* a, const char* b, const char* c) { return v == 0 ? a : v == 1 ? b : c; }


// The list's code and the in-use flag are set before the words are read, and both go back to 0 if
// the list ends up empty. The flag is therefore 1 only while the list holds a condition, and the
// strobe gate can test it before asking the list.
void condition_cmd(char* args, const char* name, sim_nv_option* list, int code, int* in_use) {
  list->code = code;
  *in_use = 1;
  sim_process_nv_option_cmd(args, name, list);
  if (sim_nv_option_is_empty(list)) {
    *in_use = 0;
    list->code = 0;
  }
}

}  // namespace

// While this list is in use, sim_strobe_togs_faults takes no strobe where it is active, and the
// coverage curve leaves those vectors out.
void no_toggle_strobe_cmd(char* args) {
  condition_cmd(args, "no_toggle_strobe", &sim_nv_option_no_togs_strobe, 4, &toggle_strobe_noset_option);
}

// While this list is in use, strobes are taken only where it is active, and there neither the
// quiescence checks nor the strobe limit holds them back.
void set_toggle_strobe_cmd(char* args) {
  condition_cmd(args, "set_toggle_strobe", &sim_nv_option_set_togs_strobe, 5, &toggle_strobe_set_option);
}

// The word reader gets the addresses of the four fields and so writes straight into togs_struct. A
// check_level of 0 switches the checks off, whereas a check_report of 0 only silences the messages
// of quiescent(), which still refuses the strobe.
void check_toggle_strobe_cmd(char* args) {
  togs_descr& t = togs_struct;
  sim_read_strobe_check_words(args, {&t.check_level, &t.check_report, &t.allow_events, &t.allow_charged},
                              "check_toggle_strobe", 22055);
  std::fprintf(out(), "Validate circuit for IDDQ toggle select strobing option is %s. The report option is %s.\n",
               pick3(t.check_level, "off", "on", "all"), pick3(t.check_report, "off", "summary", "all"));
  std::fprintf(out(), "The validate allow events option is %s, and the allow charged option is %s.\n",
               t.allow_events ? "on" : "off", t.allow_charged ? "on" : "off");
}

void toggle_select_cmd(char* args) {
  togs_descr& t = togs_struct;
  const char* p = args != nullptr ? args : "";
  std::string w;
  if (get_token(&p, w, 0) > 0) {
    int error = 0;
    const int n = sim_get_token_int(w.c_str(), &error, 10);
    // A word that is no number or is negative leaves the old limit standing.
    if (error || n < 0) {
      sim_xpt_err(2, 22056, "IDDQ toggle select strobe limit value must be greater than or equal to 0.");
    } else if (n < t.strobe_count) {
      sim_xpt_err(2, 22056, "%d vectors (more than %d) already selected.", t.strobe_count, n);
      // Strobes already taken are not dropped: with 12 selected, a request for 5 sets the limit to
      // 12, and from then on a new vector can only replace a selected one.
      t.strobe_limit = t.strobe_count;
    } else {
      t.strobe_limit = n;
      // Before set-up there is no table to grow, since sim_setup_togs_faults sizes it from the
      // limit. Afterwards a limit of 25 on a capacity of 10 makes the capacity 25 with 26 records;
      // a smaller limit leaves the table as it is.
      if (t.is_set_up && n >= t.strobe_capacity) {
        t.strobe_capacity = n;
        t.strobes.resize(static_cast<size_t>(n) + 1);
      }
    }
    if (toggle_strobe_set_option)
      sim_xpt_err(2, 22056, "When set_toggle_strobe is used, the toggle_select option will be ignored.");
  }
  std::fprintf(out(), "Number of IDDQ toggle select strobes limit is %d.\n", t.strobe_limit);
}

void toggle_use_usernames_cmd(char* args) {
  const char* p = args != nullptr ? args : "";
  std::string w;
  if (get_token(&p, w, 0) > 0) {
    // Set-up copies the cell-level choice into cell_level_names and picks the observed nets by it,
    // so a later switch would not match them.
    if (togs_struct.is_set_up) {
      sim_xpt_err(2, 22056, "Can not change the toggle_use_usernames option during simulation.");
    } else if (w == "off") {
      // The handler takes a char*, which a string literal cannot be passed as, hence the writable
      // arrays here and below.
      char clear[] = "clear";
      report_cell_level_cmd(clear);
    } else if (w == "on") {
      char all[] = "all .";
      report_cell_level_cmd(all);
    } else {
      sim_xpt_err(2, 22056, "toggle_use_usernames argument must be \"on\" or \"off\".");
    }
  }
  std::fprintf(out(), "Please note that the toggle_use_usernames command\n");
  std::fprintf(out(), "has been superceded by the report_cell_level command.\n\n");
}

// Argument words are ignored.
void clear_toggle_strobe_cmd(char*) {
  sim_clear_togs_strobe_options();
  std::fprintf(out(), "All IDDQ toggle strobe options have been cleared.\n");
}

// Words are matched without regard to case and applied from left to right, so the last of two
// opposing words wins: "on off" leaves counting off. An unknown word is reported and the rest
// still take effect.
void toggle_count_cmd(char* args) {
  const char* p = args != nullptr ? args : "";
  std::string w;
  bool now = false;
  while (get_token(&p, w, 0) > 0) {
    const char* s = w.c_str();
    if (strcasecmp(s, "on") == 0) toggle_count_option = 1;
    else if (strcasecmp(s, "off") == 0) toggle_count_option = 0;
    else if (strcasecmp(s, "now") == 0) now = true;
    else if (strcasecmp(s, "sort") == 0) toggle_count_sort_option = 1;
    else if (strcasecmp(s, "no_sort") == 0) toggle_count_sort_option = 0;
    else if (strcasecmp(s, "net_names") == 0) toggle_count_report_net_names = 1;
    else if (strcasecmp(s, "gate_names") == 0) toggle_count_report_net_names = 0;
    else if (strcasecmp(s, "io_reg_only") == 0) toggle_count_report_option = 0;
    else if (strcasecmp(s, "no_io_reg") == 0) toggle_count_report_option = 1;
    else if (strcasecmp(s, "all") == 0) toggle_count_report_option = 2;
    else sim_xpt_err(2, 21408, "Invalid toggle_count command option '%s'. Ignored.", s);
  }
  std::fprintf(out(), "The toggle counting option is '%s'.  The sort option is '%s'.\n",
               toggle_count_option ? "on" : "off", toggle_count_sort_option ? "sort" : "no_sort");
  std::fprintf(out(), "The name option is '%s'.  The report option is '%s'.\n",
               toggle_count_report_net_names ? "net_names" : "gate_names",
               pick3(toggle_count_report_option, "io_reg_only", "no_io_reg", "all"));
  // The report waits until all words are read, so "now sort" writes a sorted one. With counting
  // off, sim_print_tog_file writes nothing.
  if (now) sim_print_tog_file();
}

void initialize_togs_cmd() {
  // In these two kinds of run the commands are not added at all.
  if (sfsim_good_run || sfsim_falt_run) return;
  add_com("no_toggle_strobe", SIM_HELP_SELECT, no_toggle_strobe_cmd, no_toggle_strobe_help);
  add_com("set_toggle_strobe", SIM_HELP_SELECT, set_toggle_strobe_cmd, set_toggle_strobe_help);
  add_com("check_toggle_strobe", SIM_HELP_SELECT, check_toggle_strobe_cmd, check_toggle_strobe_help);
  add_com("toggle_select", SIM_HELP_SELECT, toggle_select_cmd, toggle_select_help);
  add_com("toggle_use_usernames", SIM_HELP_SELECT, toggle_use_usernames_cmd, toggle_use_usernames_help);
  add_com("clear_toggle_strobe", SIM_HELP_SELECT, clear_toggle_strobe_cmd, clear_toggle_strobe_help);
}
