// Run and general commands (see sim_general_cmds.h).
#include "sim/control/sim_general_cmds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_choices.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_init_env.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_plot.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_primitives_info.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_fault_load.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/testmode/sim_vcd.h"

namespace {

// Sets up command tables, prompts and info topics, and handles the general commands among them.
// sim_init_sim_commands serves the simulators and the test generator, sim_init_dft_commands the
// advisor programs; both fill the tables through add_com, add_info and the small helpers here, and
// the handlers are later called with the argument text or null. The handlers for settings take
// null as a request to show the value and otherwise try to set it first, so they end by printing
// what is in force. sim_cmd is the way into a run: it turns its argument into a stop time and
// enters the run loop.
constexpr const char* kEchocmdHelp =
    "Set/show 'echo command' mode.  Commands will be written\nto the 'model.ech' file when executed.";
constexpr const char* kEchostringHelp =
    "Print a constant string.  Give string as argument.\nC escape sequences may be used in the argument.  No "
    "newline is\nadded at the end of the argument.  Use '\\n' if you want a newline\nto be printed.";
constexpr const char* kDocumentHelp =
    "Document a user-defined command.\nGive command name as argument.  Give documentation on following "
    "lines.\nEnd with a line containing just 'end'.";
constexpr const char* kDefineHelp =
    "Define a new command name.  Command name is argument.\nThe command name can be alphanumeric, and may contain "
    "an underscore ('_').\nDefinition appears on following lines, one command per line.  End\nwith a line "
    "containing just 'end'.  Use the 'document' command\nto give documentation for the new command.  Commands "
    "defined in\nthis way do not take arguments.  Double dashes '--' can be used to\nbegin a comment.  The comment "
    "is not saved or executed.";
constexpr const char* kMemReserveHelp =
    "Set/show the memory reserve in Mb.\nThis command is used to reserve computer memory at the start of the "
    "run.\nWhen the swap space is exceeded, the fault simulator will free 1 Mb of the\nreserved space, and then "
    "automatically suspend (drop) faults until memory\nuse is within range.  This option only affects stuck-at "
    "fault simulation.\nThe default memory reserve is 0 to 4 Mb depending on circuit size.";
// Registered by sim_init_dft_commands in place of kMemReserveHelp. The two texts differ in the
// closing sentence on the exit status, so a change to the shared part has to be made in both.
constexpr const char* kMemReserveDftHelp =
    "Set/show the memory reserve in Mb.\nThis command is used to reserve computer memory at the start of the "
    "run.\nWhen the swap space is exceeded, the fault simulator will free 1 Mb of the\nreserved space, and then "
    "automatically suspend (drop) faults until memory\nuse is within range.  This option only affects stuck-at "
    "fault simulation.\nThe default memory reserve is 0 to 4 Mb depending on circuit size.  When\nfaults are "
    "suspended automatically, the exit $status variable is set to 9.";
constexpr const char* kMemLimitHelp =
    "Set/show the memory limit in Mb.\nThis command is used to set a limit on the amount of host computer "
    "memory\nthat will be used during the run.  When the limit is exceeded, the fault\nsimulator will "
    "automatically suspend (drop) faults until memory use is\nwithin range.  This option only affects stuck-at "
    "fault simulation.\nTo specify no limit, set the value to 0.  The default memory limit\nis 90% of the "
    "available swap space.  On systems where swap space cannot\nbe determined, the default limit is 0 (no "
    "limit), and the run must\nrely on the 'mem_reserve' to avoid failure.  When faults are suspended\n"
    "automatically, the exit $status variable is set to 9.";
constexpr const char* kMemLimitDftHelp =
    "Set/show the memory limit in Mb.\nThis command is used to set a limit on the amount of host computer "
    "memory\nthat will be used during the run.  When the limit is exceeded, the fault\nsimulator will "
    "automatically suspend (drop) faults until memory use is\nwithin range.  This option only affects stuck-at "
    "fault simulation.\nTo specify 'no limit', set the value to 0.  The default memory limit\nis 90% of the "
    "available swap space.  On systems where swap space cannot\nbe determined, the default limit is 0 (no "
    "limit), and the run must\nrely on the 'mem_reserve' to avoid failure.";
constexpr const char* kIncludeHelp =
    "Read commands from a named file.  For example, 'include startup'.\nNote that a single startup file is read "
    "automatically in this way\nwhen the program is started.  The search order for startup files is:\n"
    "'model.atginit', 'model.fsiminit' or 'model.lsiminit' specifically for atg,\nfsim or lsim runs, "
    "'model.siminit', and 'model.kypinit'.  A file named '.kypinit'\nin the user's home directory can also "
    "contain startup commands.  The home '.kypinit'\nfile is always read in addition to the other startup files "
    "described above.  Double\ndashes '--' can be used to begin a comment in these files.  Also, long lines can "
    "be\ncontinued onto the next line with a backslash '\\'. The command 'source' is\nequivalent to 'include'.";
constexpr const char* kIncludeDftHelp =
    "Read commands from a named file.  For example, 'include startup'.\nNote that a single startup file is read "
    "automatically in this way\nwhen the VEZI program is started.  The search order for startup files is:\n"
    "'model.dizoruzo' and 'model.kypinit'.  A file named '.kypinit' in the user's\nhome directory can also "
    "contain startup commands.  The home '.kypinit' file\nis always read in addition to the other startup files "
    "described above.  Double\ndashes '--' can be used to begin a comment in these files.  Also, long lines can "
    "be\ncontinued onto the next line with a backslash '\\'. The command 'source' is\nequivalent to 'include'.";
constexpr const char* kHelpHelp =
    "Print a list of command classes ('help').\nPrint the commands within each class ('help control').\nAlso "
    "print a description of an individual command ('help show').";
constexpr const char* kInfoHelp =
    "Generic command for printing status and information.\nFor example, 'info version' will print the program "
    "version number.\nEnter 'info' to find a list of the items that can be printed.";
constexpr const char* kUserHelp =
    "User-defined commands.\nThe commands in this class are those defined by the user.\nUse the 'define' command "
    "to define a command.";

// The prompt variable in use (as the command loop chooses it).
char*& prompt_in_use() {
  // The first test that holds decides, so a full-scan generator run uses its own prompt even when
  // one of the interactive modes is on. A reference to the global pointer is returned, which lets
  // prompt_cmd replace the prompt in use.
  if (pscan_struct.full_scan && atpg_flag) return atg_fscan_prompt;
  if (interactive_lsim_mode) return atg_logic_prompt;
  if (interactive_debug_atg_mode) return atg_debug_prompt;
  return sim_prompt;
}

// The copy is made before the old text is freed, so text may point into the old prompt. The size
// to free is the length plus one for the closing null, so a prompt variable must hold null or a
// string from strsave; a literal assigned to it would be passed to m_free.
void set_prompt(char*& var, const char* text) {
  char* old = var;
  var = strsave(text);
  if (old != nullptr) m_free(old, std::strlen(old) + 1);
}

void prompt_cmd(char* args) {
  char*& var = prompt_in_use();
  // Adds a space after the typed text, so 'abc' becomes 'abc ' and input does not stick to the
  // prompt. The temporary string lives until set_prompt has copied it.
  if (args != nullptr) set_prompt(var, (std::string(args) + " ").c_str());
  // Compares addresses and not texts, since two prompts can hold the same string.
  const char* format = &var == &atg_fscan_prompt    ? "Atg full scan prompt string is '%s'\n"
                       : &var == &atg_logic_prompt ? "Atg logic simulation prompt string is '%s'\n"
                       : &var == &atg_debug_prompt ? "Atg debug prompt string is '%s'\n"
                                                   : "Prompt string is '%s'\n";
  std::fprintf(sim_stdout, format, var);
}

void quit_cmd(char*) { exit_simulation(0); }

void echocmd_cmd(char* args) {
  if (args != nullptr) {
    const char* cursor = args;
    std::string token;
    // An argument without a word leaves the flag alone. A word that sim_on_word does not accept
    // turns echoing off, with no error message.
    if (get_token(&cursor, token, 0) > 0) {
      echo_command_echo_file = sim_on_word(token) ? 1 : 0;
    }
  }
  std::fprintf(sim_stdout, "Echo commands flag is %s.\n", echo_command_echo_file ? "on" : "off");
}

void echostring_cmd(char* args) {
  // Written with fputs and not as a format, so a '%' in the argument prints as itself.
  if (args != nullptr) std::fputs(args, sim_stdout);
  std::fputs("\n", sim_stdout);
}

// The first token of the argument as a signed whole number; false when it
// is none.
bool first_int(const char* args, long& value) {
  // The sign is taken off here and the rest is read in base 10, so '-5' is read as 5 and negated.
  // On failure value keeps what the caller put there. args must not be null; both callers check
  // that first.
  const char* cursor = args;
  std::string token;
  get_token(&cursor, token, 0);
  if (token.empty()) return false;
  const bool negative = token[0] == '-';
  int error = 0;
  const int v = sim_get_token_int(token.c_str() + (negative ? 1 : 0), &error, 10);
  if (error) return false;
  value = negative ? -static_cast<long>(v) : v;
  return true;
}

void mem_limit_cmd(char* args) {
  if (args != nullptr) {
    long v = 0;
    // The order of the tests matters. An init file read at time 0 may not override a limit from
    // the command line, so that is settled before the argument is parsed; the upper range test
    // comes after first_int because v has no meaning until it succeeds. 0 to 1999 are accepted:
    // 2000 gives message 20759 and the old limit stays.
    if (wheel_timestep == 0 && sim_reading_init_file && sim_cmd_mem_limit_selected)
      sim_xpt_err(2, 20757, "Memory limit option was set by command-line, and will not\nbe reset by an init file command.");
    else if (!first_int(args, v) || v < 0)
      sim_xpt_err(2, 20758, "Memory limit value must be greater than or equal to 0.");
    else if (v >= 2000)
      sim_xpt_err(2, 20759, "Memory limit value %d is in Mb and must be less than 2000.", static_cast<int>(v));
    else
      sim_mem_limit_value = static_cast<unsigned long>(v);
  }
  if (sim_mem_limit_value == 0) std::fprintf(sim_stdout, "Memory limit in Mb is %lu (no limit).\n", 0UL);
  else std::fprintf(sim_stdout, "Memory limit in Mb is %lu.\n", sim_mem_limit_value);
}

void mem_reserve_cmd(char* args) {
  if (args != nullptr) {
    long v = 0;
    // Accepts 0 to 63. The old reserve stays after an error, and the pool is made anew just when
    // the number changes, so repeating the same value has no effect.
    if (!first_int(args, v) || v < 0)
      sim_xpt_err(2, 20760, "Memory reserve value must be greater than or equal to 0.");
    else if (v >= 64)
      sim_xpt_err(2, 20761, "Memory reserve value %d is in Mb and must be less than 64.", static_cast<int>(v));
    else if (v != sim_mem_reserve_value) {
      sim_mem_reserve_value = static_cast<int>(v);
      sim_new_mem_pool_reserve();
    }
  }
  std::fprintf(sim_stdout, "Memory reserve in Mb is %d.\n", sim_mem_reserve_value);
}

void primitives_info(char* args) { sim_primitives_info(args); }

// A class name is entered as a command with a null handler: it carries the help text for its class
// number but has nothing to run.
void heading(const char* name, int cmd_class, const char* help) { add_com(name, cmd_class, nullptr, help); }

void info_and_version() {
  add_prefix_cmd("info", 9, info_cmd, kInfoHelp, &infoList, "info ", 0, &cmdlist);
}

}  // namespace

void version_info(char*) {
  // The first flag that is set names the program, so an IDDQ run that also has fault_sim_flag set
  // reports IDDQ and not VOZO. Each format takes three strings, release, model name and time, and
  // a new one must do the same. A null modelname becomes an empty string, because a null pointer
  // for %s is undefined.
  const char* format = natg_flag        ? "KYP/ATG       Test Generator %s %s %s\n"
                       : tap_flag       ? "KYP/VAV       Compiler %s %s %s\n"
                       : dfta_flag      ? "KYP/VEZI      Testability Advisor %s %s %s\n"
                       : iddq_flag      ? "KYP/IDDQ      Simulator %s %s %s\n"
                       : fault_sim_flag ? "KYP/VOZO      Simulator %s %s %s\n"
                                        : "KYP/LSIM      Simulator %s %s %s\n";
  std::fprintf(sim_stdout, format, KYP_RELEASE_STRING, modelname != nullptr ? modelname : "",
               xpt_ctime(xpt_time()));
}

// The mode flags must be set before this call: they choose the prompt, the breakpoint class and
// whether mem_limit and quit exist, and nothing here is revised when a flag changes later.
void sim_init_sim_commands() {
  set_prompt(sim_prompt, atpg_flag ? "(atg) " : iddq_flag ? "(iddq) " : fault_sim_flag ? "(vozo) " : "(lsim) ");
  set_prompt(atg_logic_prompt, "(atg).[logic] ");
  set_prompt(atg_fscan_prompt, "(atg).[fscan] ");
  set_prompt(atg_debug_prompt, "(atg).[debug] ");
  if (fault_sim_flag) heading("faults", 4, "Fault simulation commands.");
  heading("select", 6, "IDDQ toggle select commands.");
  heading("iddq", 5, "IDDQ fault testing commands.");
  add_com("prompt", 8, prompt_cmd,
          atpg_flag        ? "Change prompt from default of '(atg)' or '(atg logic)'."
          : fault_sim_flag ? "Change prompt from default of '(vozo)'."
                           : "Change prompt from default of '(lsim)'.");
  heading("user", 13, kUserHelp);
  heading("support", 8, "Support facilities.");
  heading("status", 9, "Status and information inquiries.");
  heading("files", 7, "Specifying and examining files.");
  if (atpg_flag) heading("breakpoints", 2, "Make atg stop at certain times and conditions.");
  else heading("breakpoints", 10, "Make the simulator stop at certain times.");
  heading("display", 18, "Display model structures and values.");
  heading("model", 3, "Model structures, options and values.");
  heading("control", 0, "Controlling simulation of the model.");
  if (atpg_flag) heading("atg", 1, "Atg commands.");
  add_com("echocmd", 8, echocmd_cmd, kEchocmdHelp);
  add_com("echostring", 8, echostring_cmd, kEchostringHelp);
  add_com("document", 8, document_cmd, kDocumentHelp);
  add_com("define", 8, define_cmd, kDefineHelp);
  add_com("mem_reserve", 8, mem_reserve_cmd, kMemReserveHelp);
  if (fault_sim_flag) add_com("mem_limit", 8, mem_limit_cmd, kMemLimitHelp);
  add_com("include", 8, sim_source_cmd, kIncludeHelp);
  if (!atpg_flag) add_com("quit", 8, quit_cmd, "Exit the simulator.");
  add_com("help", 8, help_cmd, kHelpHelp);
  info_and_version();
  // Under the same condition as 'quit' above, so that the alias is not entered without its target.
  if (!atpg_flag) add_com_alias("q", "quit", 8, 1);
  add_com_alias("h", "help", 8, 1);
  add_com_alias("source", "include", 8, 1);
  add_info("primitives", primitives_info, "Describe the primitive element types supported.");
  add_info("version", version_info, "Report the program version number.");
  // Enters words as command symbols that carry a code. The codes are distinct, and 'hyper',
  // 'hyperactive' and 'hypertrophic' have one each, so a reader of the symbol can tell them apart.
  // Renumbering one means changing the code that looks it up as well.
  static const struct {
    const char* name;
    int code;
  } keywords[] = {{"deadlogic", 59}, {"time", 51},  {"version", 52},     {"queue", 53},       {"fe", 54},
                  {"fo", 55},        {"hyper", 56}, {"hyperactive", 57}, {"hypertrophic", 58}};
  for (const auto& k : keywords) sim_install(k.name, SIM_SYM_COMMAND, sim_symbol_value(static_cast<int64_t>(k.code)));
}

void sim_init_dft_commands() {
  set_prompt(sim_prompt, kyp_tap_flag ? "(tap) " : "(step) ");
  initialize_plot();
  // With dfta_flag set this enters its two info topics and skips the display commands. It runs
  // before info_and_version enters 'info' itself, so adding a topic must not depend on that
  // command being there.
  initialize_printlog();
  initialize_timepl();
  initialize_breakpnt();
  initialize_flt_cmd();
  initialize_choices();
  heading("topology", 14, "Trace topology of the circuit.");
  heading("testability", 15, "Display testability numbers.");
  heading("user", 13, kUserHelp);
  heading("support", 8, "Support facilities.");
  heading("status", 9, "Status and information inquiries.");
  if (!kyp_tap_flag) {
    heading("vozo", 4, "Fault simulation parameters and commands.");
    heading("faultfiles", 7, "Writing fault files with updated fault status.");
  }
  heading("model", 3, "Examine model structures and configurations.");
  heading("dft", 16, "Advice, user constraints and scan edit commands.");
  heading("control", 0, "Summary and simulation commands.");
  add_com("echocmd", 8, echocmd_cmd, kEchocmdHelp);
  add_com("echostring", 8, echostring_cmd, kEchostringHelp);
  add_com("document", 8, document_cmd, kDocumentHelp);
  add_com("define", 8, define_cmd, kDefineHelp);
  add_com("mem_reserve", 8, mem_reserve_cmd, kMemReserveDftHelp);
  add_com("mem_limit", 8, mem_limit_cmd, kMemLimitDftHelp);
  add_com("quit", 8, quit_cmd, "Exit the VEZI program.");
  add_com("include", 8, sim_source_cmd, kIncludeDftHelp);
  add_com("prompt", 8, prompt_cmd, "Change prompt from default of '(step)'.");
  info_and_version();
  add_com("help", 8, help_cmd, kHelpHelp);
  add_info("primitives", primitives_info, "Describe the primitive element types supported.");
  add_info("version", version_info, "Report the program version number.");
  add_com_alias("source", "include", 8, 1);
  add_com_alias("q", "quit", 8, 1);
  add_com_alias("h", "help", 8, 1);
}

// Checks come first and effects later: a rejected argument returns before a breakpoint, the
// initial environment or the run has been touched. Without an argument no stop time is added, and
// the run goes on until something else ends it.
void sim_cmd(char* args) {
  // A run command inside a vector file's command block would re-enter the
  // run loop that is reading the file.
  if (sim_reading_vector_cmd_block) {
    sim_xpt_err(2, 20723, "The run command is not allowed in the command block of a vector file (command ignored).");
    return;
  }
  if (args != nullptr) {
    const char* cursor = args;
    while (*cursor == ' ') ++cursor;
    // The plus sign is optional: '+100' and '100' both mean 100 time units from now.
    if (*cursor == '+') ++cursor;
    std::string token;
    get_token(&cursor, token, 0);
    if (token.empty()) {
      sim_xpt_err(2, 20701, "Invalid time (command ignored).");
      return;
    }
    int error = 0;
    const unsigned count = static_cast<unsigned>(sim_get_token_int(token.c_str(), &error, 0));
    if (error || count == 0) {
      sim_xpt_err(2, 20702, "Invalid time '%s' (command ignored).", token.c_str());
      return;
    }
    // At time 500 an argument of 100 gives a stop at 600. The sum is formed in double, so it can
    // go past SIM_MAX_TIME and be caught by the test below instead of wrapping round.
    const double stop = wheel_timestep + static_cast<double>(count);
    if (stop > SIM_MAX_TIME) {
      sim_xpt_err(2, 20703, "Computed stop time %6.0f will overflow time %6.0f\n(command ignored).", stop,
                  wheel_timestep);
      return;
    }
    sim_add_user_breakpnt(0, 0, stop, 0, SIM_BREAK_TIME);
  }
  if (!sim_init_env_setup) sim_set_init_env();
  // From a breakpoint's commands no run loop is entered here: the flag records the wish to go on
  // and control returns to the caller. The stop time was added above, so an argument given in such
  // a command still counts.
  if (sim_ex_breakpnt_commands) {
    continue_cmd_executed = 1;
    return;
  }
  if (fault_sim_flag) run_vozo();
  else run_sim();
  // Both flushes come before control returns, so the waveform file and the printed output are up
  // to date at the stop before the next command is handled.
  sim_flush_vcd_file();
  std::fflush(sim_stdout);
  std::fputs("\n", sim_stdout);
  // The message has to come before the switch, which clears the flag it reports on. The listed
  // values are cleared here so that they do not linger into the next run; other values stay set
  // for the code that called this.
  if (sim_stop_flag != 0) {
    print_stop_message();
    switch (sim_stop_flag) {
      case 1: case 3: case 4: case 5: case 8: case 9: case 12: sim_stop_flag = 0; break;
      default: break;
    }
  }
}
