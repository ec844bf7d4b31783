// The VHDL compiler's message reporter, its counts, the parser's error entry,
// the held errors and the per-file summary.
#include "vhcc/vh_msg.h"

#include <cstring>
#include <span>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_gram_actions.h"

namespace vh {

// Formats each diagnostic as one text, writes it to standard error and the open log, and raises
// the shared, per-file and per-program counts. A design unit compares the program counts with a
// recorded mark to learn whether new hard errors appeared. Some reports wait in one static record:
// an index check or name lookup stores its finding there, and a later call confirms, rewords or
// drops it, so the order of hold, confirm and cancel decides what is printed.
int number_of_hazards = 0;
std::array<int, 5> total_file_error_count{};
std::array<int, 5> total_program_error_count{};
int current_hard_error_count = 0;
int open_file_error_count = 0;

namespace {

// The pending held errors. A range error and a null-slice error share one
// stored name and bounds (a later hold overwrites them); the name is kept
// until neither flag is set, so the second of two held reports still names
// its object. The delayed undeclared name is separate.
struct HeldErrors {
  bool range = false;
  bool nullslice = false;
  std::string name;
  int left = 0;
  std::string direction;
  int right = 0;
  bool undeclared = false;
  std::string undeclared_name;
} held;

std::span<const msg_record> table_of(int severity) {
  switch (severity) {
    case SEV_INFORMATION: return information_msg_table;
    case SEV_WARNING: return warning_msg_table;
    case SEV_ERROR: return error_msg_table;
    case SEV_HAZARD: return hazard_msg_table;
    default: return {};
  }
}

const char* severity_word(int severity) {
  switch (severity) {
    case SEV_WARNING: return "warning: ";
    case SEV_ERROR: return "error: ";
    case SEV_HAZARD: return "abort: ";
    default: return "";
  }
}

void write_both(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (log_file) std::fwrite(text.data(), 1, text.size(), log_file);
}

void report_undeclared(const char* what) {
  held.undeclared = false;
  xptMsgManager(package_name, module_name, SEV_ERROR, 25, held.undeclared_name, what);
}

}  // namespace

void xptMsgManager_args(const char* package, const char* module, int severity, int code,
                        std::initializer_list<vc::FmtArg> args) {
  std::span<const msg_record> table = table_of(severity);
  // The test precedes all counting, so a bad call raises only the counts of the substitute
  // message. Code 1 lies inside the three-entry hazard table, so the nested call cannot recurse
  // again.
  if (code < 0 || static_cast<std::size_t>(code) >= table.size()) {
    // A caller's mistake: say so rather than read outside a table.
    xptMsgManager(package, module, SEV_HAZARD, 1);
    return;
  }
  ++vc::number_of_messages;
  switch (severity) {
    case SEV_INFORMATION: ++vc::number_of_informations; break;
    case SEV_WARNING: ++vc::number_of_warnings; break;
    case SEV_ERROR:
      ++vc::number_of_errors;
      ++vc::number_of_hard_errors;
      break;
    default:
      ++number_of_hazards;
      ++vc::number_of_hard_errors;
      break;
  }
  const std::size_t slot = static_cast<std::size_t>(severity);
  std::string text;
  if (module && std::strcmp(module, "vhd") == 0) {
    ++total_file_error_count[slot];
    // Before the first source is opened there is no place to name.
    if (file_name)
      text = vc::vcformat("`%s', line %d, %s", {file_name, yylineno, severity_word(severity)});
    else
      text = severity_word(severity);
  } else {
    text = severity_word(severity);
  }
  text += vc::vcformat(table[static_cast<std::size_t>(code)].text, args);
  // With a null package or module no newline is added, so later output continues on the same line
  // unless the format itself ends with one.
  if (package && module) text += '\n';
  write_both(text);
  ++total_program_error_count[slot];
}

// Only the exact text "syntax error" is treated as an error in the source, and a delayed name may
// add error 25 after it. Any other text is written to standard error alone; just the compiler
// error that follows it also reaches the log.
void yyerror(const char* text) {
  in_case_item = 0;
  if (text && std::strcmp(text, "syntax error") == 0) {
    if (yylval.token) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 6, yylval.token->text,
                    option[6] ? ".  Skipping tokens until recovery" : "");
    } else {
      xptMsgManager(package_name, module_name, SEV_ERROR, 102);
    }
    if (held.undeclared) report_undeclared("an array, a type identifier or a function name");
    return;
  }
  if (yyout) std::fflush(yyout);
  const char* program = bmlc_name ? bmlc_name : "";
  if (in_yyparse) {
    std::fprintf(stderr, "%s: %s near line %d.\n", program, text ? text : "", yylineno);
  } else {
    std::fprintf(stderr, "%s: %s.\n", program, text ? text : "");
  }
  std::fflush(stderr);
  xptMsgManager(package_name, module_name, SEV_HAZARD, 0);
}

void open_file_error(const char* program, const char* what, const char* path) {
  ++open_file_error_count;
  std::fprintf(stderr, "%s: could not open %s file \"%s\"\n", program ? program : "",
               what ? what : "", path ? path : "");
}

int no_open_file_error() { return open_file_error_count == 0 ? 1 : 0; }

int report_current_hard_error_count() {
  return total_program_error_count[SEV_ERROR] + total_program_error_count[SEV_HAZARD];
}

int record_current_hard_error_count() {
  current_hard_error_count = report_current_hard_error_count();
  return 1;
}

// With a mark of 3 and a total of 5 this returns 1. The mark must be taken again whenever the
// program counts are cleared: an old mark of 3 over a total restarted at 0 would hide the next
// three hard errors.
int new_hard_error_found() {
  return report_current_hard_error_count() > current_hard_error_count ? 1 : 0;
}

// There is a single slot, so a second delay before the first is reported replaces the name and the
// earlier one is not shown.
void delay_error_message(const char* name) {
  held.undeclared = true;
  held.undeclared_name = name ? name : "";
}

void change_error_message() {
  if (held.undeclared) report_undeclared("a procedure name");
}

namespace {
// The member pointer selects which flag to raise, while the name and bounds go to the shared
// fields. Null text is stored as an empty string.
void hold(bool HeldErrors::*flag, const char* name, int left, const char* direction, int right) {
  held.*flag = true;
  held.name = name ? name : "";
  held.left = left;
  held.direction = direction ? direction : "";
  held.right = right;
}
}  // namespace

void hold_error_message(const char* name, int left, const char* direction, int right) {
  hold(&HeldErrors::range, name, left, direction, right);
}

void hold_nullslice_message(const char* name, int left, const char* direction, int right) {
  hold(&HeldErrors::nullslice, name, left, direction, right);
}

// A delayed undeclared name stays pending, so a later confirm can still report error 25.
void cancel_error_message() {
  held.range = false;
  held.nullslice = false;
  held.name.clear();
}

// Reports at most one pending error, the first that applies: a held range
// error (96), a delayed undeclared name while no null slice is held (25), a
// held null slice (97).
void confirm_error_message() {
  // With a range error and a null slice both held, the first call reports 96 and keeps the name,
  // and a second call reports 97. With an undeclared name and a null slice, 97 goes first and 25
  // waits for the next call.
  if (held.range) {
    held.range = false;
    xptMsgManager(package_name, module_name, SEV_ERROR, 96, held.name, held.left,
                  held.direction, held.right);
  } else if (held.undeclared && !held.nullslice) {
    report_undeclared("an array, a type identifier or a function name");
  } else if (held.nullslice) {
    held.nullslice = false;
    xptMsgManager(package_name, module_name, SEV_ERROR, 97, held.name, held.left,
                  held.direction, held.right);
  } else {
    return;
  }
  if (!held.range && !held.nullslice) held.name.clear();
}

void print_error_summary_to_file(std::FILE* file, const std::array<int, 5>& counts,
                                 const char* what, const char* name) {
  static constexpr int kOrder[4] = {0, 2, 3, 4};
  static constexpr const char* kWords[5] = {"information message", "", "warning message",
                                            "hard error", "compiler error"};
  int n = 0;
  // Here n counts the severities that occurred, not the messages, and picks the layout. Counts {0,
  // 0, 2, 1, 0} give n = 2: a header, then "2 warning messages" and "1 hard error" indented.
  // Counts {0, 0, 2, 0, 0} give one line that starts with "2 warning messages in".
  for (int s : kOrder) n += counts[static_cast<std::size_t>(s)] != 0;
  if (n == 0) return;
  std::string out;
  if (n > 1) out += vc::vcformat("In %s %s\n", {what, name});
  for (int s : kOrder) {
    const int c = counts[static_cast<std::size_t>(s)];
    if (c == 0) continue;
    if (n > 1) out += "   ";
    out += vc::vcformat("%d ", {c});
    out += kWords[s];
    if (c != 1) out += "s";
    if (n == 1) {
      out += vc::vcformat(" in %s %s", {what, name});
      out += "\n";
      if (s == 4) out += "Please contact ZOLT.\n";
    } else {
      out += s == 4 ? " -- Please contact ZOLT.\n" : "\n";
    }
  }
  std::fwrite(out.data(), 1, out.size(), file);
}

void print_error_summary(const std::array<int, 5>& counts, const char* what, const char* name) {
  print_error_summary_to_file(stderr, counts, what, name);
}

}  // namespace vh
