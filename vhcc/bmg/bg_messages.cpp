// The generator's reporter, its four message tables and the once-per-line
// gates that decide whether a warning or error is printed and counted.
#include <cstdarg>

#include "vhcc/bmg/bg_generator.h"

namespace vh {

// A macro rather than a constant, because adjacent string literals are joined at compile time and
// row 4 below needs the bar twice inside one literal.
#define BIF_STARS "************************************************************************************"

// Rows are picked by position, and the number stored in a row is not consulted when printing, so a
// new row must go at the index its callers pass. Rows 0 and 1 are the singular forms of rows 2 and
// 3.
const msg_record bif_information_msg_table[6] = {
    {0, "\n >>>>> There is %d BIF warning.\n"},
    {1, "\n >>>>> There is %d BIF error.\n"},
    {2, "\n >>>>> There are %d BIF warnings.\n"},
    {3, "\n >>>>> There are %d BIF errors.\n"},
    {4, "\n" BIF_STARS "\n" BIF_STARS "\n"},
    {5, " BIF is not generated for `%s' due to the existence of error%c.\n"},
};

// Each row fixes the arguments its callers must pass: row 0 takes a string and then a line, row 16
// takes nothing, and the others take one line number.
const msg_record bif_warning_msg_table[18] = {
    {0, "Logic state %s at line %d is ignored.\n"},
    {1, "Statement at line %d is ignored due to the appearance of logic state 'X' or 'Z'.\n"},
    {2, "Vector and scalar operand mixed in condition at line %d.\n"},
    {3, "Cannot avoid generating edge condition(s) for temporary variables \n                  at line %d. "
        "Please \"lift\" the deep edge conditions to prevent this from happenning.\n"},
    {4, "Negation of a RISING_EDGE condition is ignored at line %d.\n"},
    {5, "Negation of a FALLING_EDGE condition is ignored at line %d.\n"},
    {6, "Negation of a EDGE condition is ignored at line %d.\n"},
    {7, "Element/slice reference through non-constant index at line %d.\n"},
    {8, "Number of bits shifted or rotated should be a constant at line %d.\n"},
    {9, "Statement(s) at line %d cannot be reached \n                  because the nesting 'if' or 'case' "
        "conditions are conflicting.\n"},
    {10, "Procedure call at line %d is ignored.\n"},
    {11, "The Otherwise statement at line %d is ignored.\n"},
    {12, "The REPEAT statement at line %d is ignored.\n"},
    {13, "The WITH statement at line %d is ignored.\n"},
    {14, "The assignment statement at line %d has been replaced by a procedure call to 'INC' or `DEC'.\n"},
    {15, "There are multiple edge conditions (up_edge or down_edge) at line %d.\n"},
    {16, "The following register/pseudo_register arrays are treated as if they were sets of unrelated bits.\n\n"},
    {17, "Self assignment statement at line %d is ignored.\n"},
};

// Rows 17 and 18 take no argument and row 19 takes a name before the line; the rest take the line
// alone. These codes are not the gate slots: the for loop asks slot 1 and then prints code 10.
const msg_record bif_error_msg_table[20] = {
    {0, "Cannot handle set expression at line %d\n"},
    {1, "Bad expression appears in the assignment statement at line %d for updating a loop control variable.\n"},
    {2, "Multiple updates of the loop control variable is encountered at line %d.\n"},
    {3, "Update of a loop control variable at line %d is not statically determinable.\n"},
    {4, "Illegal operator is encountered at line %d.\n"},
    {5, "Actual arguments of the subprogram invocation at line %d are not consistent with the corresponding "
        "formal arguments.\n"},
    {6, "Condition at line %d is not implemented yet.\n"},
    {7, "Cannot handle record field at line %d.\n"},
    {8, "Cannot handle the pointer at line %d.\n"},
    {9, "Expression at line %d is not implemented yet.\n"},
    {10, "Bad value expression for the for-statement at line %d.\n"},
    {11, "The order between the initial value and the final value of the for-loop \n statement at line %d is "
         "not consistent with that specified by the \n direction indicator.\n"},
    {12, "There is no initialization for control variable of the while-loop statement at line %d.\n"},
    {13, "Bad expression in the initialization for the while-loop statement at line %d.\n"},
    {14, "Bad condition in the while-loop statement at line %d.\n"},
    {15, "The while-loop statement at line %d may not terminate.\n"},
    {16, "Illegal update of loop-control variable at line %d.\n"},
    {17, "Number of bits attempt to shift is more than size of variable.\n"},
    {18, "Trying to shift -ve number of bits.\n"},
    {19, "Recursive invocation of subprogram %s at line %d is not expanded.\n"},
};

// Rows 0 to 4 take a procedure name and then the line, row 5 only the line, rows 6 and 7 nothing.
const msg_record bif_hazard_msg_table[8] = {
    {0, "Internal error is encountered in procedure `%s' due to null pointer at line %d.\n"},
    {1, "Internal error is encountered in procedure `%s' due to not an expected object at line %d."},
    {2, "Internal error is encountered in procedure `%s' due to null condition at line %d.\n"},
    {3, "Internal error is encountered in procedure `%s' due to constant condition at line %d.\n"},
    {4, "Internal error is encountered in procedure `%s' due to ***** FRONT END Internal Error at line %d.\n"},
    {5, "Nil variable is encountered in procedure generate_variable at line %d.\n"},
    {6, "Internal Error: Invalid shift direction encountered.\n"},
    {7, "Negative variable index is encountered.\n"},
};

#undef BIF_STARS

// Only tested for null by the reporter; the printed prefix shows software_name.
const char* kyp_name = "KYP";
const char* software_name = "bif";

// Slots 0 to 19 count warnings and element 20 holds their sum; for errors the slots are 0 to 16
// and the sum sits in element 17. The line arrays have the same length, but the gate never touches
// their last element.
std::int32_t total_bif_warning_count[21];
std::int32_t line_no_of_last_warning_message[21];
std::int32_t total_bif_error_count[18];
std::int32_t line_no_of_last_error_message[18];

// Looks the text up by severity and code and formats it to stderr. The format comes from a table,
// so the compiler cannot check the variable arguments against it; a caller must match the row's
// conversions in type and order. It neither counts nor filters, which is why callers ask a display
// function first for gated messages.
void xpt_error(const char* product, const char* tool, int severity, int code, ...) {
  const msg_record* table = nullptr;
  int size = 0;
  char letter = 0;
  switch (severity) {
    case BIF_INFORMATION: table = bif_information_msg_table; size = 6; break;
    case BIF_WARNING: table = bif_warning_msg_table; size = 18; letter = 'w'; break;
    case BIF_ERROR: table = bif_error_msg_table; size = 20; letter = 'e'; break;
    case BIF_HAZARD: table = bif_hazard_msg_table; size = 8; letter = 'h'; break;
    default: return;
  }
  // The sizes set in the switch must grow with their tables, or a new last row is silently dropped
  // here.
  if (code < 0 || code >= size) return;
  // Information messages have no letter and so print without a prefix; an error starts with "
  // e***bif: ".
  if (letter && product && tool) std::fprintf(stderr, " %c***%s: ", letter, tool);
  va_list args;
  va_start(args, code);
  std::vfprintf(stderr, table[code].text, args);
  va_end(args);
}

namespace {

// Returns 1 when the caller should print, and has then already counted the message, so it must be
// called once per message and not as a mere query.
int gate(int slot, std::int32_t* counts, std::int32_t* last_lines, int slots) {
  if (slot < 0 || slot >= slots) return 0;
  const std::int32_t line = current_line_number;
  // An unrolled body is generated many times from the same source lines. The count is 1 during the
  // first pass and grows after each, so later passes stay silent. Only the innermost loop's entry
  // is looked at.
  if (binding_stack && binding_stack->iteration_count != 1) {
    last_lines[slot] = line;
    return 0;
  }
  if (last_lines[slot] == line) return 0;
  last_lines[slot] = line;
  ++counts[slot];
  return 1;
}

}  // namespace

int display_warning_message(int slot) {
  // The limit 20 keeps a caller from reaching element 20, which would corrupt the sum.
  return gate(slot, total_bif_warning_count, line_no_of_last_warning_message, 20);
}

int display_error_message(int slot) {
  return gate(slot, total_bif_error_count, line_no_of_last_error_message, 17);
}

// The gate does not keep the sums current, so this must run after generation and before the sums
// are read. The loops stop short of the sum elements, so calling it twice gives the same result.
void compute_total_bif_error_and_warning_count() {
  std::int32_t w = 0, e = 0;
  for (int i = 0; i < 20; ++i) w += total_bif_warning_count[i];
  for (int i = 0; i < 17; ++i) e += total_bif_error_count[i];
  total_bif_warning_count[20] = w;
  total_bif_error_count[17] = e;
}

// Reads the stored sum, which stays 0 until compute_total_bif_error_and_warning_count has run,
// even if errors were already counted.
int check_total_bif_error_count() { return total_bif_error_count[17] != 0 ? 1 : 0; }

// Clears the remembered lines as well as the counts and sums; otherwise a message at the line last
// reported would be suppressed in the next run.
void reset_bif_message_counters() {
  for (int i = 0; i < 21; ++i) total_bif_warning_count[i] = line_no_of_last_warning_message[i] = 0;
  for (int i = 0; i < 18; ++i) total_bif_error_count[i] = line_no_of_last_error_message[i] = 0;
}

}  // namespace vh
