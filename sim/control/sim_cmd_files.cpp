// Command files, start-up files, define and document (see sim_cmd_files.h).
#include "sim/control/sim_cmd_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/sim_control_settings.h"

namespace {

// Runs commands from files and turns text from the command input into user commands and their
// help. sim_source_cmd points sim_stdin at a file and feeds its lines to execute_command, which
// may call it again for a nested file. define_cmd and document_cmd read from the same sim_stdin,
// so inside a command file their text is the lines that follow, which are then not executed.
// Results go into cmdlist.
constexpr int kIncludeLimit = 20;

// Both flags are set back to 0 instead of to their earlier values, so start-up runs must follow
// one another and not nest. The copy provides the writable text that sim_source_cmd takes.
void run_startup(const std::string& path) {
  echo_log_command_flag = 1;
  sim_reading_init_file = 1;
  std::string name = path;
  sim_source_cmd(name.data());
  echo_log_command_flag = 0;
  sim_reading_init_file = 0;
}

// Checks a define/document name: letters, digits and "_" only. Trailing
// blanks (left before a comment) are not part of the name.
bool valid_name(std::string& name, int missing_number, const char* missing_text) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  // The first message shows the name from the bad character on: "a-b" is reported as '-b' in
  // 'a-b'.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (std::isalnum(c) || c == '_') continue;
    sim_xpt_err(2, 20714, "Invalid argument or illegal command name '%s' in '%s'.", name.c_str() + i, name.c_str());
    sim_xpt_err(2, missing_number, "%s", missing_text);
    return false;
  }
  // An empty name fails without a message here; callers test name.empty() to report it themselves,
  // which avoids a second report for a bad character.
  return !name.empty();
}

}  // namespace

void sim_source_cmd(char* args) {
  if (args == nullptr || *args == '\0') {
    sim_xpt_err(2, 20720, "Filename argument required for 'include' command.");
    return;
  }
  const std::string name(args);
  // Counted before the test: nineteen open files pass and the twentieth reaches the limit. Every
  // way out below has to take the count back down.
  if (++include_level >= kIncludeLimit) {
    if (include_level == kIncludeLimit)
      sim_xpt_err(4, 20721, "Too many levels of file inclusion. Limit is %d", kIncludeLimit);
    --include_level;
    return;
  }
  FILE* f = sim_open_regular_input(name.c_str());
  if (f == nullptr) {
    sim_xpt_err(2, 20721, "Cannot open command include file '%s'.", name.c_str());
    sim_note_input_not_read();
    --include_level;
    return;
  }
  sim_note_run_input(name);
  if (!sim_reading_ins_file) sim_print_alog("Commands executed from file '%s'.\n", name.c_str());
  // Held in a local, so each nesting level restores its own caller's input.
  FILE* previous = sim_stdin;
  sim_stdin = f;
  for (;;) {
    char* line = read_line();
    if (line == nullptr) {
      // The line reader closes the file itself and nulls sim_stdin on a character outside ASCII or
      // an overlong line, also within a define body. That ends the loop, and the null test below
      // prevents a second fclose.
      if (sim_stdin == nullptr || std::feof(sim_stdin) || std::ferror(sim_stdin)) break;
      continue;
    }
    execute_command(line);
    // execute_command clears continue_cmd_executed on entry but not on return. Once set in a
    // nested file, it therefore ends the enclosing files' loops too.
    if (atpg_flag && continue_cmd_executed) break;
  }
  if (sim_stdin != nullptr) std::fclose(sim_stdin);
  sim_stdin = previous;
  --include_level;
}

void sim_source_startup_file() {
  char home[1014];
  xpt_gethomed(home, sizeof home);
  if (home[0] != '\0') {
    const std::string path = std::string(home) + "/.kypinit";
    if (xpt_read_access(path.c_str())) run_startup(path);
  }
  if (init_so_file_name != nullptr) {
    if (xpt_strcaseeq(init_so_file_name, "null")) return;
    if (!xpt_read_access(init_so_file_name)) {
      sim_xpt_err(2, 20700, "Cannot open init command file '%s'.", init_so_file_name);
      sim_note_input_not_read();
      return;
    }
    run_startup(init_so_file_name);
    return;
  }
  // The first flag set wins: with iddq_flag and fault_sim_flag both on, the extension is iddqinit.
  const char* own = atpg_flag        ? "atginit"
                    : dfta_flag      ? "dizoruzo"
                    : iddq_flag      ? "iddqinit"
                    : fault_sim_flag ? "fsiminit"
                                     : "lsiminit";
  const bool simulator = !atpg_flag && !dfta_flag;
  // A fault simulator tries fsiminit, siminit, kypinit; the test generator has a null in the
  // middle and tries atginit, then kypinit.
  for (const char* ext : {own, simulator ? "siminit" : nullptr, "kypinit"}) {
    if (ext == nullptr) continue;
    const std::string path = kyp_sysfile(modelname, ext);
    if (!xpt_read_access(path.c_str())) continue;
    run_startup(path);
    return;
  }
}

void define_cmd(char* args) {
  if (args == nullptr) {
    sim_xpt_err(2, 20715, "Missing define command name.");
    return;
  }
  std::string name(args);
  if (!valid_name(name, 20715, "Missing define command name.")) {
    if (name.empty()) sim_xpt_err(2, 20715, "Missing define command name.");
    return;
  }
  const char* cursor = name.c_str();
  cmd_entry* e = lookup_cmd(&cursor, cmdlist, "", -1);
  if (e != nullptr && (e->cmd_class != SIM_HELP_USER || e->handler != nullptr)) {
    sim_xpt_err(2, 20716, "Built-in command '%s' cannot be redefined.", name.c_str());
    return;
  }
  // Only a user command of exactly this name is redefined; one that the name
  // merely abbreviates stays as it is and the name becomes a new command.
  if (e != nullptr && !xpt_strcaseeq(e->name.c_str(), name.c_str())) e = nullptr;
  if (e != nullptr) sim_xpt_err(0, 20717, "User command '%s' redefined.", name.c_str());
  if (sim_stdin == stdin)
    std::fprintf(sim_stdout, "Type commands for definition of '%s'.\nEnd with a line containing just 'end'.\n",
                 name.c_str());
  // Blank lines are dropped on reading, so a body of blank lines alone comes back null and counts
  // as empty below.
  cmd_line* body = read_command_lines();
  // The entry may have been replaced while the body was read; find it again.
  for (e = cmdlist; e != nullptr && !xpt_strcaseeq(e->name.c_str(), name.c_str()); e = e->next) {
  }
  if (e != nullptr && e->cmd_class == SIM_HELP_USER && e->handler == nullptr) free_command_lines(&e->body);
  if (body == nullptr)
    remove_cmd(name.c_str(), &cmdlist);
  else
    add_user_cmd(name.c_str(), body, "User-defined.", &cmdlist);
}

void document_cmd(char* args) {
  if (args == nullptr) {
    sim_xpt_err(2, 20718, "Missing 'document' command name.");
    return;
  }
  std::string name(args);
  if (!valid_name(name, 20718, "Missing 'document' command name.")) {
    if (name.empty()) sim_xpt_err(2, 20718, "Missing 'document' command name.");
    return;
  }
  const char* cursor = name.c_str();
  cmd_entry* e = lookup_cmd(&cursor, cmdlist, "", 0);
  if (e == nullptr) return;
  if (e->cmd_class != SIM_HELP_USER || e->handler != nullptr || e->body == nullptr) {
    sim_xpt_err(2, 20719, "Command '%s' is not a user 'define' command.", name.c_str());
    return;
  }
  // The lookup may have resolved an abbreviation, so the entry's full name is kept for the second
  // search.
  const std::string target = e->name;
  if (sim_stdin == stdin)
    std::fprintf(sim_stdout, "Type documentation for '%s'.\nEnd with a line containing just 'end'.\n", name.c_str());
  cmd_line* lines = read_command_lines();
  std::string help;
  for (cmd_line* l = lines; l != nullptr; l = l->next) {
    // Newlines go between lines only: "a" and "b" give "a\nb". Indentation and blank lines are
    // already gone.
    if (l != lines) help += '\n';
    help += l->text;
  }
  free_command_lines(&lines);
  // Find the entry again: commands cannot run while the text is read, but
  // the entry is looked up by name rather than trusted across the read.
  for (e = cmdlist; e != nullptr && e->name != target; e = e->next) {
  }
  if (e == nullptr) return;
  // help points into own_help's storage, so it must be set again after each change of own_help.
  e->own_help = help;
  e->help = e->own_help.c_str();
}
