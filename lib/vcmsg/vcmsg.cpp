// The compilers' message reporter and its counters.
#include "lib/vcmsg/vcmsg.h"

#include <cstdlib>
#include <span>

#include "lib/xpt/xpt_outfile.h"

namespace vc {

int number_of_messages = 0;
int number_of_informations = 0;
int number_of_warnings = 0;
int number_of_errors = 0;
int number_of_hard_errors = 0;
int hard_error_detected = 0;

std::FILE* log_file = nullptr;
std::string current_input_file;
int yylineno = 0;

namespace {

const char* (*token_text_source)() = nullptr;

std::span<const MsgEntry> table_of(int severity) {
  switch (severity) {
    case SEV_INFORMATION: return information_msg_table;
    case SEV_WARNING: return warning_msg_table;
    case SEV_ERROR: return error_msg_table;
    case SEV_ABORT: return abort_msg_table;
    case SEV_SOURCE_ERROR: return vc_error_msg_table;
    case SEV_SOURCE_WARNING: return vc_warning_msg_table;
    default: return {};
  }
}

}  // namespace

std::string vcmsg_line(int severity, int code, std::initializer_list<FmtArg> args) {
  if (severity == SEV_CONTINUED) return "\n";
  std::span<const MsgEntry> table = table_of(severity);
  std::string text;
  if (code >= 0 && static_cast<std::size_t>(code) < table.size()) {
    text = vcformat(table[static_cast<std::size_t>(code)].text, args);
  } else {
    // A caller's mistake; say so rather than read outside the table.
    text = vcformat("vlcc internal error: no message %d of severity %d", {code, severity});
  }
  std::string line;
  switch (severity) {
    case SEV_WARNING: line = "KYP/VLCC WARNING: "; break;
    case SEV_ERROR: line = "KYP/VLCC ERROR: "; break;
    case SEV_ABORT: line = "KYP/VLCC ABORT: "; break;
    case SEV_SOURCE_ERROR:
      line = vcformat("`%s', line %d, %s",
                      {current_input_file, yylineno, code == 0 ? "SYNTAX ERROR " : "ERROR: "});
      break;
    case SEV_SOURCE_WARNING:
      line = vcformat("`%s', line %d, %s", {current_input_file, yylineno, "WARNING: "});
      break;
    default: break;
  }
  line += text;
  line += '\n';
  return line;
}

void vcmsg_emit(int severity, int code, const std::string& line) {
  ++number_of_messages;
  switch (severity) {
    case SEV_INFORMATION: ++number_of_informations; break;
    case SEV_WARNING:
    case SEV_SOURCE_WARNING: ++number_of_warnings; break;
    case SEV_ERROR:
    case SEV_SOURCE_ERROR:
      ++number_of_errors;
      ++number_of_hard_errors;
      break;
    default: break;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (log_file) {
    std::fwrite(line.data(), 1, line.size(), log_file);
    if (severity == SEV_ABORT) std::fflush(log_file);
  }
  if (severity == SEV_ABORT) std::exit(code);
}

void print_beahvior_warn(const std::string& text) { vcmsg(SEV_SOURCE_WARNING, 2, text); }

void set_token_text_source(const char* (*source)()) { token_text_source = source; }

void yyerror(const char* /*msg*/) {
  const char* token = token_text_source ? token_text_source() : "";
  vcmsg(SEV_SOURCE_ERROR, 0, token ? token : "");
}

void close_log_file(const char* name) {
  std::FILE* log = log_file;
  log_file = nullptr;  // the abort below goes to standard error alone
  if (!xpt_close_output_stream(log, name)) vcabort(6, name);
}

void reset_hard_err_count() { number_of_hard_errors = 0; }
void reset_warning_count() { number_of_warnings = 0; }
int reset_error_counts() {
  number_of_hard_errors = 0;
  number_of_warnings = 0;
  return 1;
}
void add_err_count(int n) { number_of_hard_errors += n; }
void add_warning_count(int n) { number_of_warnings += n; }

int get_hard_error_count() {
  if (number_of_hard_errors > 0) hard_error_detected = 1;
  return number_of_hard_errors;
}

int get_warning_count() { return number_of_warnings; }
int any_hard_error_in_compilation() { return hard_error_detected; }

}  // namespace vc
