// The test generator's commands (see atg_commands.h).
#include "atg/atg_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_scan_filter.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"

// The command handlers split their argument text into words, resolve net names and then either
// report a numbered error or update the shared pin lists, clock list and settings. Without
// arguments, the pin, clock and vector-file commands show the present state instead. The
// vector-file commands share a name, a reader and this end flag: a finished simulation sets the
// flag, and sim then refuses to run until vector_file closes the old stream and names a file
// again. Fault simulation itself goes through one helper, used by the sim command and by
// atg_vector_read.
uint8_t vector_file_end_met = 0;
// close_vector_file leaves this flag alone, so it still tells that a user file was simulated after
// another file has been named.
uint8_t usr_fault_simed_afile = 0;

namespace {

constexpr const char* kUnfreezeHelp =
    "Unfreeze a primary input net.\nThis releases it from a previous freeze command. If no arguments are\ngiven, ATG "
    "will display all currently frozen primary input nets.";
constexpr const char* kFreezeHelp =
    "Freeze a primary input net to a specified value\nor to its current value if no value is specified.\nExample: "
    "'freeze_pin q A1', where 'q' is the primary input net name.\nIf no arguments are given ATG will display all "
    "currently frozen nets.\nThe net is released by using the unfreeze command.\nATG will not use these frozen nets "
    "during the initialization unless an\nexternal stimulus file is used.";
constexpr const char* kQuitHelp = "Exit the test generator.";
constexpr const char* kVectorFileHelp =
    "Set/show the optional stimulus file.\nTo show the current stimulus file name, use the command "
    "'vector_file'.\nTo specify a stimulus file for ATG use the command 'vector_file file_name',\nwhere 'file_name' is "
    "the vector stimulus file.  If a stimulus file was read at\nthe start of ATG, ATG will not perform further "
    "initialization by itself.";
constexpr const char* kSimHelp =
    "Start fault simulating the given vector file.\nIf a vector file has been specified, then ATG will fault "
    "simulate\nthe stimulus file. Also see the 'vector_file' command.";
constexpr const char* kClockInputHelp =
    "This command defines the clock inputs for the circuit.\nThis command must be used if the -forced_clocks option "
    "is used.\nAlso, it is recommended that the user specify the clock inputs\nfor circuits with gated clocks. These "
    "clock inputs will be tried\nin the order they are defined.";
constexpr const char* kScanEnableHelp =
    "This command defines an input pin and its value to enable the \nscan chain. The pin should have that value when "
    "in scan mode. Format is \n         scan_enable <input_name> <value>.";
constexpr const char* kScanDisableHelp =
    "This command defines an input pin and its value to disable the \nscan chain. The pin should have that value when "
    "in functional mode. Format is \n         scan_disable <input_name> <value>.";
constexpr const char* kConflictsHelp =
    "Set the mode for dealing with conflicts on internal buses.\n\nValid options are '0', '1', or '2' (or 'off', "
    "'on', or 'max'). '0' means do\nnot check for conflicts on internal buses. '1' means check for conflicts but\ntreat "
    "only one driver A0 (active 0) and another A1 (active 1) as a conflict.\n'2' means two or more drivers with "
    "strength ACTIVE or UNKNOWN is a conflict\nregardless of whether they are driving the same or opposite "
    "values.\nThe default is '1'.\n\nIn checking for conflicts, ATG examines the vectors it has produced during\ntest "
    "generation for any conflicts they may cause. It then attempts to modify\nthose vectors to avoid the conflicts. If "
    "it fails and the enables for the\ntri-state drivers come exclusively from PIs and scan elements, ATG will "
    "assure\nno conflicts by throwing away vectors if it has to. If non-scan state elements\nare involved, then "
    "vectors will not be thrown away. In both cases, the .diag\nfile will contain a summary of the number of "
    "occurrences.\n\nThis command does not change the treatment of bidirectional I/O. For\nbidirectional ports, "
    "conflicts are always checked and never allowed.";

// Null, empty and whitespace-only text all count as no argument; " \n", for example, is walked to
// its terminator and gives true.
bool blank(const char* args) {
  if (args == nullptr) return true;
  while (*args == ' ' || *args == '\t' || *args == '\n') ++args;
  return *args == '\0';
}

// The words of the argument text (names keep their bus brackets).
std::vector<std::string> words(const char* args) {
  // Null text gives an empty vector, so handlers can test w.empty() without a null check of their
  // own.
  std::vector<std::string> out;
  if (args == nullptr) return out;
  const char* cursor = args;
  std::string token;
  while (get_token(&cursor, token, 1) > 0) out.push_back(token);
  return out;
}

// The net a name denotes: > 0 the net; 0 not a net (238); -1 a net entry
// without a valid net number (239). Only the first match of a wildcard.
int lookup_net(const std::string& name) {
  const char* cursor = name.c_str();
  // The kind is tested as well as the pointer, because value.num is read as a net number only for
  // a net symbol.
  sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET);
  if (s == nullptr || s->kind != SIM_SYM_NET) return 0;
  const int net = static_cast<int>(s->value.num);
  // A number of 0 or below, or one without a net record, becomes -1. Callers can thus tell a name
  // that is no net (0) from a net entry that cannot be used.
  return sim_get_valid_net_ptr(net) != nullptr && net > 0 ? net : -1;
}

// freeze_pin, scan_enable, scan_disable: a net and an optional value.
void net_value_cmd(char* args, const char* invalid, int (*add)(int, int)) {
  // w[0] needs at least one word, so each of the three commands that come here handles blank text
  // first. The first word is the net, the second its value, and further words are not looked at.
  const std::vector<std::string> w = words(args);
  const int net = lookup_net(w[0]);
  if (net == 0) {
    sim_xpt_err(2, 238, "%s", invalid);
    return;
  }
  if (net < 0) {
    sim_xpt_err(2, 239, "%s", invalid);
    return;
  }
  int value;
  if (w.size() > 1) {
    // A negative result means the word is no logic value; the request is then dropped before add
    // is called, so the list stays as it was.
    value = sim_get_value(w[1].c_str());
    if (value < 0) {
      sim_xpt_err(2, 240, "Invalid logic value - request ignored.");
      return;
    }
  } else {
    // Without a value the net's present active state is taken: 'freeze_pin q' holds q at whatever
    // it has now.
    value = sim_get_net_active_state(net);
  }
  add(net, value);
}

// A null on either side gives false, so a name that is not set matches nothing and strcmp is not
// called with null.
bool same_name(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Fault-simulates the named vector file (steps 4 on of the sim command).
void simulate_vector_file() {
  // stdout and sim_stdout can buffer separately; flushing both puts earlier text out before the
  // messages of this run.
  std::fflush(stdout);
  if (sim_stdout != nullptr) std::fflush(sim_stdout);
  // Both callers check the global name for null first, since a std::string cannot be built from
  // null. The copy keeps the messages below independent of later changes to the global.
  const std::string name = vector_file_name;
  // The input must not be the file the generator writes, whether that was named explicitly or is
  // formed from the output model name. The test comes before any flag is changed or the file is
  // opened, so a refusal leaves the state as it was.
  if (same_name(name.c_str(), tvc_file_name) || name == sim_sysfile(out_modelname, "tvc")) {
    std::fputs("\n\tCannot use output vector file name as input!\n\n", stdout);
    return;
  }
  // Generation is flagged off for the run and on again at the end, on the success path as well as
  // the failure path.
  atpg_flag = 0;
  // Cleared before the file is opened, so a stop left from earlier work cannot make the test below
  // reject this file.
  sim_stop_flag = 0;
  sim_new_vec_file(name.c_str());
  if (vector_file != nullptr && sim_stop_flag == 0) {
    vector_file_end_met = 0;
    reading_vector_file = 1;
    atg_scan_filter_wake_all();  // the file's vectors are not judged by the filter
    fault_controller();
    std::printf("\n...finished with vectors from '%s' file.\n\n", name.c_str());
    // Set only after fault_controller returns. From here on natg_sim_cmd and atg_vector_read do
    // not replay the file; close_vector_file clears the flag.
    vector_file_end_met = 1;
    reading_vector_file = 0;
    usr_fault_simed_afile = 1;
    print_fault_coverage();
  } else {
    // The end flag is not set on this path, so the sim command can be given again for the same
    // name.
    std::printf("\n\tCould not use vector file %s for input.\n\n", name.c_str());
  }
  // Vectors (the seed vectors, or a sim command's) that could not be read,
  // or held no vector: a batch run went on without what it was asked to
  // simulate and ends with status 18.
  if (sim_vector_source_failed()) sim_note_input_not_read();
  atpg_flag = 1;
}

}  // namespace

void natg_unfreeze_pin_cmd(char* args) {
  if (blank(args)) {
    natg_show_frozen_pins();
    return;
  }
  const char* cursor = args;
  // One request can name several nets: parse_exp moves the cursor and hands over one symbol per
  // call. A bad entry is reported and skipped with continue, so the entries after it are still
  // released.
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    if (s->kind != SIM_SYM_NET) {
      sim_xpt_err(2, 207, "Invalid unfreeze_pin request.");
      continue;
    }
    const int net = static_cast<int>(s->value.num);
    if (net <= 0 || sim_get_valid_net_ptr(net) == nullptr) {
      sim_xpt_err(2, 208, "Invalid unfreeze_pin request.");
      continue;
    }
    if (!atg_net_is_primary_input(net)) {
      sim_xpt_err(2, 255, "Type of %s must be a primary input port - request ignored.", sim_get_net_name(net));
      continue;
    }
    remove_global_pin_freeze(net);
  }
}

// Takes one net and an optional value, unlike unfreeze_pin, which goes through all the symbols in
// its text.
void natg_freeze_pin_cmd(char* args) {
  if (blank(args)) {
    natg_show_frozen_pins();
    return;
  }
  net_value_cmd(args, "Invalid freeze_pin request.", add_to_global_pin_freeze);
}

void natg_quit_cmd(char* args) {
  if (!blank(args)) {
    // Trailing newlines and spaces are cut from a copy so that the message quotes only the typed
    // argument. An argument is reported but does not stop the exit.
    std::string text = args;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    sim_xpt_err(2, 206, "Argument '%s' ignored.", text.c_str());
  }
  call_atg_terminate(0);
}

void natg_vector_file_cmd(char* args) {
  const std::vector<std::string> w = words(args);
  if (w.empty()) {
    if (vector_file_name != nullptr) std::fprintf(sim_stdout, "Vector stimulus file %s.\n", vector_file_name);
    else std::fputs("No vector stimulus file is being used.\n", sim_stdout);
    // The end flag can outlast the reading, so this second line tells a file already simulated
    // from one still waiting.
    if (vector_file_end_met && vector_file_name != nullptr)
      std::fprintf(sim_stdout, "The end of stimulus file %s reached.\n", vector_file_name);
    return;
  }
  const std::string& name = w[0];
  // An open file that has not been simulated to its end is given up only after a confirmation;
  // answering no leaves the stream, name and flags untouched. Once the end was met, no question is
  // asked.
  if (vector_file != nullptr && !vector_file_end_met) {
    if (!query("An active stimulus file '%s' exists! Read stimulus from '%s' ?",
               vector_file_name != nullptr ? vector_file_name : "", name.c_str())) {
      std::fprintf(sim_stdout, "Vector stimulus file is %s.\n", vector_file_name != nullptr ? vector_file_name : "");
      return;
    }
  }
  if (init_vectors) sim_xpt_err(2, 244, "Using \"vector_file\" command will disable seed vectors.");
  // The order matters: close_vector_file sets vector_file_name to null, so closing after the
  // assignment would lose the new name. It also clears the end flag, which lets sim run on the new
  // file.
  close_vector_file();
  vector_file_name = make_file_name(name.c_str(), nullptr);
  std::fprintf(sim_stdout, "Vector stimulus file %s.\n", vector_file_name);
}

void natg_sim_cmd(char* args) {
  if (!blank(args)) {
    const std::vector<std::string> w = words(args);
    // The tokenizer may find no word even in text that is not blank, hence the test before w[0].
    // The argument is only reported; the simulation goes on.
    sim_xpt_err(2, 245, "Argument '%s' ignored.", w.empty() ? "" : w[0].c_str());
  }
  // A file that was simulated keeps its name, so the end flag has to be tested as well as the
  // name.
  if (vector_file_end_met) {
    sim_xpt_err(2, 247, "End of stimulus file was reached.");
    return;
  }
  if (vector_file_name == nullptr) {
    std::fputs("\n\tNo vector file has been specified as input! Can not simulate.\n\n", stdout);
    return;
  }
  simulate_vector_file();
}

void atg_vector_read() {
  // The same two conditions as in the sim command, but without messages: having no file, or one
  // already simulated, is an ordinary case here.
  if (vector_file_end_met || vector_file_name == nullptr) return;
  simulate_vector_file();
}

int close_vector_file() {
  sim_close_vec_source();
  // The name may come from the command line as well as from make_file_name:
  // it is dropped, not freed.
  vector_file_name = nullptr;
  vector_file_end_met = 0;
  reading_vector_file = 0;
  return 1;
}

// Clocks are checked more strictly than the nets of net_value_cmd: the net must also be a primary
// input before it enters the list.
void natg_clock_input_cmd(char* args) {
  const std::vector<std::string> w = words(args);
  if (w.empty()) {
    natg_show_clock_input();
    return;
  }
  const int net = lookup_net(w[0]);
  if (net == 0) {
    sim_xpt_err(2, 238, "Invalid clock input name.");
    return;
  }
  if (net < 0) {
    sim_xpt_err(2, 239, "Invalid clock input name.");
    return;
  }
  if (!atg_net_is_primary_input(net)) {
    sim_xpt_err(2, 258, "Type of %s must be a primary input port - 'clock_input' request ignored.",
                sim_get_net_name(net));
    return;
  }
  // tail points at the link to fill, so an empty list and a longer one take the same path.
  // Appending keeps the order of definition, in which the clocks are tried: defining a and then b
  // gives a, b. alloc_num_descr returns a cell with a null next, which ends the list.
  num_descr** tail = &clock_net_list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = alloc_num_descr(net);
}

void natg_scan_enable_cmd(char* args) {
  if (blank(args)) {
    natg_show_scan_enable_pins();
    return;
  }
  // Shares the parsing and errors of freeze_pin; only the message text and the receiving list
  // differ.
  net_value_cmd(args, "Invalid scan enable request.", add_to_scan_enable_pins);
}

void natg_scan_disable_cmd(char* args) {
  if (blank(args)) {
    natg_show_scan_disable_pins();
    return;
  }
  net_value_cmd(args, "Invalid scan disable request.", add_to_scan_disable_pins);
}

void natg_conflicts_cmd(char* args) {
  const std::vector<std::string> w = words(args);
  if (!w.empty()) {
    const std::string& word = w[0];
    const char c = word[0];
    int mode;
    // The first character decides, in either case, so 'false' gives 0 and 'T' gives 1. 'on' and
    // 'off' begin with the same letter and therefore need the comparison of the whole word.
    if (c == '0' || c == 'F' || c == 'f' || strcasecmp(word.c_str(), "off") == 0) mode = 0;
    else if (c == '1' || c == 'T' || c == 't' || strcasecmp(word.c_str(), "on") == 0) mode = 1;
    else if (c == '2' || c == 'M' || c == 'm' || strcasecmp(word.c_str(), "max") == 0) mode = 2;
    else mode = -1;
    // An unknown word leaves the present mode in force, and the line printed at the end then shows
    // that mode.
    if (mode < 0) sim_xpt_err(2, 250, "Argument '%s' ignored.", word.c_str());
    else conflict_check_mode = mode;
  }
  // Mode 0 hands the checks a null bus list, which makes their bus loops empty. The pointer is set
  // again on each call, even without an argument, so it follows wire_bus_list.
  check_wire_bus_list = conflict_check_mode != 0 ? wire_bus_list : nullptr;
  std::fprintf(sim_stdout, "Conflict checking on internal buses : mode is %d.\n", conflict_check_mode);
}

// A handler registered here must accept null or blank text as well as words.
void initialize_natg_cmd() {
  add_com("unfreeze_pin", SIM_HELP_MODEL, natg_unfreeze_pin_cmd, kUnfreezeHelp);
  add_com("freeze_pin", SIM_HELP_MODEL, natg_freeze_pin_cmd, kFreezeHelp);
  add_com("quit", SIM_HELP_SUPPORT, natg_quit_cmd, kQuitHelp);
  add_com_alias("q", "quit", SIM_HELP_SUPPORT, 1);
  add_com("vector_file", SIM_HELP_ATG, natg_vector_file_cmd, kVectorFileHelp);
  add_com("sim", SIM_HELP_CONTROL, natg_sim_cmd, kSimHelp);
  add_com("clock_input", SIM_HELP_ATG, natg_clock_input_cmd, kClockInputHelp);
  add_com("scan_enable", SIM_HELP_ATG, natg_scan_enable_cmd, kScanEnableHelp);
  add_com("scan_disable", SIM_HELP_ATG, natg_scan_disable_cmd, kScanDisableHelp);
  add_com("conflicts", SIM_HELP_ATG, natg_conflicts_cmd, kConflictsHelp);
}
