// Line reader, executor and redirection (see sim_cmd_exec.h).
#include "sim/control/sim_cmd_exec.h"

#include "sim/control/sim_startup.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"

int include_level = 0;
int user_cmd_line_count = 0;
int echo_log_command_flag = 0;

namespace {

// The line being read, shared by all readers.
std::string cmd_line_buf;

// The command output streams: standard output, then the file of the
// command being redirected.
std::vector<FILE*> sim_stdout_stack{stdout};

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The longest command line (continuations included): far above any
// command, far below what exhausts memory.
constexpr size_t kMaxCommandLine = size_t{16} << 20;

// The next character of the command input. A carriage return right before
// a newline is part of the line end, so that command and start-up files
// written with CR LF line ends read as they look.
int next_char() {
  const int c = xpt_fgetc(sim_stdin);
  if (c != '\r') return c;
  const int d = xpt_fgetc(sim_stdin);
  if (d == '\n') return d;
  if (d != EOF) std::ungetc(d, sim_stdin);
  return c;
}

// Reads one line from `sim_stdin` into cmd_line_buf; false when there is no
// line (end of input, or a non-ASCII character).
bool read_into_buffer() {
  cmd_line_buf.clear();
  if (sim_stdin == nullptr) return false;
  int c = next_char();
  if (c == EOF) return false;
  for (;;) {
    if (c == EOF || c == '\n') break;
    if (c < 0 || c > 127) {
      sim_xpt_err(3, 20713, "Unexpected non-ascii character (0x%x) in command input.", static_cast<unsigned>(c));
      if (sim_stdin != stdin) {
        std::fclose(sim_stdin);
        sim_stdin = nullptr;
      }
      cmd_line_buf.clear();
      return false;
    }
    if (cmd_line_buf.size() >= kMaxCommandLine) {
      sim_xpt_err(3, 20773, "Command line longer than %zu characters in command input.", kMaxCommandLine);
      if (sim_stdin != stdin) {
        std::fclose(sim_stdin);
        sim_stdin = nullptr;
      }
      cmd_line_buf.clear();
      return false;
    }
    if (c == '\t') {
      cmd_line_buf += ' ';
    } else if (c == '\\') {
      const int d = next_char();
      if (d == '\n') {
        c = next_char();
        continue;
      }
      cmd_line_buf += '\\';
      c = d;  // read again as the next character
      continue;
    } else {
      cmd_line_buf += static_cast<char>(c);
    }
    c = next_char();
  }
  xpt_str_zero_double_dash_comment(cmd_line_buf.data());
  cmd_line_buf.resize(std::strlen(cmd_line_buf.c_str()));
  return true;
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The directory part of the output model name ("" when it has none).
std::string out_model_dir() {
  if (out_modelname == nullptr) return "";
  const char* slash = std::strrchr(out_modelname, '/');
  return slash == nullptr ? std::string() : std::string(out_modelname, static_cast<size_t>(slash + 1 - out_modelname));
}

void run_user_command(cmd_entry* e, const char* line, const char* rest) {
  if (*rest != '\0') {
    sim_xpt_err(2, 20705,
                "Invalid user-defined command name, or arguments are\npresent. Arguments are not allowed with "
                "user-defined commands.\nCommand '%s' ignored.",
                line);
    return;
  }
  // The body stays alive while it runs, even when one of its lines
  // redefines or removes this command.
  cmd_line* body = e->body;
  sim_cmd_body_run_begin(body);
  for (cmd_line* l = body; l != nullptr; l = l->next) {
    if (++user_cmd_line_count >= 20) sim_xpt_err(4, 20706, "Possible recursion in user command. Command '%s'.", line);
    execute_command(l->text);
  }
  user_cmd_line_count = 0;
  sim_cmd_body_run_end(body);
}

}  // namespace

void sim_reset_command_output() {
  sim_stdout_stack.assign(1, stdout);
  sim_stdout = stdout;
}

const char* sim_current_prompt() {
  if (pscan_struct.full_scan && atpg_flag) return atg_fscan_prompt;
  if (interactive_lsim_mode) return atg_logic_prompt;
  if (interactive_debug_atg_mode) return atg_debug_prompt;
  return sim_prompt;
}

char* read_line() {
  if (sim_stdin == stdin) {
    std::fputs(sim_current_prompt(), sim_stdout);
    std::fflush(sim_stdout);
  }
  if (!read_into_buffer()) return nullptr;
  return cmd_line_buf.data();
}

cmd_line* read_command_lines() {
  cmd_line* head = nullptr;
  cmd_line** tail = &head;
  while (read_into_buffer()) {
    const std::string text = trim(cmd_line_buf);
    if (xpt_strcaseeq(text.c_str(), "end")) break;
    if (text.empty()) continue;
    auto* l = new cmd_line;
    l->text = new char[text.size() + 1];
    std::memcpy(l->text, text.c_str(), text.size() + 1);
    *tail = l;
    tail = &l->next;
  }
  return head;
}

namespace {

// Where one command's output goes: the file as opened, whether the command
// appends to it and its size before (what a failed append cuts it back to).
struct redirection {
  std::string path;
  bool append = false;
  long long start = 0;
};

// sim_redirect_output, telling `r` where the output went.
int redirect_output(char* args, redirection& r) {
  if (args == nullptr) return 0;
  char* op = nullptr;
  bool escaped = false;
  for (char* p = args; *p != '\0'; ++p) {
    if (*p == '\\') escaped = true;
    else if (is_blank(*p)) escaped = false;
    else if (*p == '>' && !escaped) {
      op = p;
      break;
    }
  }
  if (op == nullptr) return 0;
  const bool append = op[1] == '>';
  char* name = op + (append ? 2 : 1);
  char* cut = op;
  while (cut > args && is_blank(cut[-1])) --cut;
  while (*name != '\0' && is_blank(*name)) ++name;
  // The file name and what follows it, before the argument text is cut.
  const char* name_end = name;
  while (*name_end != '\0' && !is_blank(*name_end)) ++name_end;
  const std::string file(name, static_cast<size_t>(name_end - name));
  std::string extra(name_end);
  extra = trim(extra);
  *cut = '\0';
  if (file.empty()) {
    sim_xpt_err(2, 20707, "File name needed for redirection (output not redirected).");
    return 0;
  }
  const bool plain = file[0] != '.' && file.find('/') == std::string::npos;
  if (sim_reading_vector_cmd_block && !plain) {
    // A vector file's commands may only write plain file names into the
    // output directory.
    sim_xpt_err(2, 21851, "Redirection to '%s' refused in a vector file command block (output not redirected).",
                file.c_str());
    return 0;
  }
  std::string path = file;
  if (plain && !xpt_streq(out_modelname, modelname)) path = out_model_dir() + file;
  if (sim_output_refused(path.c_str(), 2)) return 0;
  FILE* f = std::fopen(path.c_str(), append ? "a" : "w");
  if (f == nullptr) {
    sim_xpt_err(2, 20708, "Cannot open file '%s' (output not redirected).", path.c_str());
    return 0;
  }
  struct stat st {};
  r.path = path;
  r.append = append;
  r.start = append && ::fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  sim_stdout_stack.push_back(f);
  sim_stdout = f;
  if (!extra.empty()) sim_xpt_err(2, 20709, "Extra input '%s' in command is ignored.", extra.c_str());
  return 1;
}

// Ends the redirection of the command just run: its file is closed with the
// writes checked, and one cut short (a full disk) fails the run as any cut
// output does. A file the command wrote anew is removed; one it appended to
// is cut back to what it held before.
void end_redirection(const redirection& r) {
  FILE* f = sim_stdout_stack.back();
  sim_stdout_stack.pop_back();
  sim_stdout = sim_stdout_stack.back();
  if (r.append)
    sim_close_appended_output(f, r.path.c_str(), r.start);
  else
    sim_close_streamed_output(f, r.path.c_str());
}

}  // namespace

int sim_redirect_output(char* args) {
  redirection r;
  return redirect_output(args, r);
}

namespace {

// While a vector file's command block runs: commands that would run the
// simulation or open a vector source re-enter the run loop or start a shell
// filter named in the file; output-file commands may only name plain files
// in the output directory. Returns 1 when the command is refused.
int refused_in_vector_block(const cmd_entry* e, const char* args) {
  static const char* const kRunning[] = {"run", "continue", "next", "step", "vector_file", "sim"};
  static const char* const kOutputFiles[] = {"dct", "outflt", "qvtl", "spt", "tvc", "vcd", "wgl", "memunload"};
  for (const char* name : kRunning)
    if (xpt_strcaseeq(e->name.c_str(), name)) {
      sim_xpt_err(2, 20723, "Command '%s' refused in a vector file command block.", e->name.c_str());
      return 1;
    }
  for (const char* name : kOutputFiles)
    if (xpt_strcaseeq(e->name.c_str(), name)) {
      const char* p = args;
      std::string word;
      while (get_token(&p, word, 0))
        if (word[0] == '.' || word.find('/') != std::string::npos) {
          sim_xpt_err(2, 21851, "File name '%s' refused in a vector file command block (command ignored).",
                      word.c_str());
          return 1;
        }
    }
  return 0;
}

}  // namespace

void execute_command(const char* line_in) {
  continue_cmd_executed = 0;
  sim_interrupt_trapped_flag = 0;
  if (line_in == nullptr) return;
  // Own copy: the handler may read further lines into the shared buffer.
  const std::string line_copy(line_in);
  const char* line = line_copy.c_str();
  while (*line != '\0' && is_blank(*line)) ++line;
  if (*line == '\0') {
    sim_clear_wild_symbol(&sim_wild_a);
    sim_interrupt_trapped_flag = 0;
    return;
  }
  if (echo_log_command_flag)
    sim_print_alog("(echo) %s\n", line);
  else if (dfta_flag && log_file != nullptr && log_file != sim_stdout)
    std::fprintf(log_file, "%s %s\n", "(echo)", line);
  if (echo_command_echo_file) sim_print_echo_file("%s\n", line);

  const char* cursor = line;
  cmd_entry* e = lookup_cmd(&cursor, cmdlist, "", 0);
  if (e == nullptr) return;
  if (e->handler == nullptr && e->body == nullptr) {
    sim_xpt_err(2, 20704, "That is not a command, just a help topic.");
    return;
  }
  if (sim_reading_vector_cmd_block && refused_in_vector_block(e, cursor)) return;
  if (e->cmd_class == SIM_HELP_USER && e->body != nullptr) {
    run_user_command(e, line, cursor);
  } else {
    sim_cmd_func handler = e->handler;
    std::string args(cursor);
    redirection r;
    int redirected = 0;
    if (args.empty()) {
      handler(nullptr);
    } else {
      redirected = redirect_output(args.data(), r);
      args.resize(std::strlen(args.c_str()));
      handler(args.empty() ? nullptr : args.data());
    }
    if (redirected) end_redirection(r);
  }
  sim_clear_wild_symbol(&sim_wild_a);
  sim_interrupt_trapped_flag = 0;
}
