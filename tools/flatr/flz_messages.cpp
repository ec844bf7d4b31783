/*
 * Turns a negative message code into text, sends it to the log, standard error or standard output
 * by the range of the code, and ends the process for fatal, usage and invalid codes. flzError
 * looks up and formats the text, then flz_report picks the streams; for warnings and errors it
 * first asks flzErrorCntManager whether the per-code limit leaves room, and adds to the totals
 * only after that. Log text goes to whatever err_file points to and is skipped while it is null.
 * Paths that end the process go through end_run, which starts the log so that buffered messages
 * are not lost.
 */
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_log.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <vector>

FILE* err_file = nullptr;

namespace {

struct msg {
  int code;
  const char* text;
};

// One text per code of -1..-2, -50..-51, -100..-114, -400..-409, -700..-733
// and -1000..-1002. The codes marked "reserved" are never raised.
constexpr msg flz_msg_table[] = {
    {-1, "Flatr added WIRE_NET_# starts from %d to avoid conflict with user-def nets.\n"},
    {-2, "Flatr added WIRE_GATE_# starts from %d to avoid conflict with user-def element names.\n"},
    {-50, "Net %s driven by fixed-strength gates, %s and wired-nets added.\n"},
    {-51, "Net %s driven by variable-strength gates, %s and wired-nets added.\n"},
    {-100, "model %s has an empty body.\n"},
    {-101, "Reserved warning.\n"},
    {-102, "Reserved warning.\n"},
    {-103, "Net %s with non-zero fanout is driven by a single tristate gate.\n"},
    {-104, "Reserved warning.\n"},
    {-105, "Reserved warning.\n"},
    {-106, "Reserved warning.\n"},
    {-107, "Net %s undriven.\n"},
    {-108, "In model %s, number of generic parameters is < definition.\nDefault 0 values used for unspecified values.\n"},
    {-109, "In model %s, number of generic parameters is > definition.\nExtra maps are ignored.\n"},
    {-110, "In model %s, -ve generic expression %d encountered.\n"},
    {-111, "Name association for primitives is not implemented yet, bypassed for element %s.\n"},
    {-112, "Model %s does not have any input port.\n"},
    {-113, "Model %s does not have any output port.\n"},
    {-114, "Circuit configuration. warning:\n   Net %s is driven by both fixed-strength and variable-strength elements.\n"},
    {-400, "KYP primitive %s element number %d not supported by ATG.\n"},
    {-401, "Reserved error.\n"},
    {-402, "VCC driven by element number %d.\n"},
    {-403, "GND driven by element number %d.\n"},
    {-404, "%s name-association maps, element %s's definition nbr of port maps is %d.\n"},
    {-405, "Reserved error.\n"},
    {-406, "Comp %s: KYP primitive %s requires %d ports, too many portmaps specified.\n"},
    {-407, "Comp %s: KYP primitive %s requires %d ports, too few portmaps, input ports unmapped!\n"},
    {-408, "Generic map name %s, is not declared in model %s, Constant value 0 substituted.\n"},
    {-409, "In model %s, component %s is unreachable.\n"},
    {-700, "library linkage compilation status:  %d\n"},
    {-701, "model %s %d ports conflicts with element %s %d pins\n"},
    {-702, "Cannot open file %s\n"},
    {-703, "Model %s has inconsistent model count\n"},
    {-704, "Object file %s for behavioral model %s not found.\n"},
    {-705, "Plb file %s for behavioral model %s not found.\n"},
    {-706, "%s.smo file version is incorrect.\n"},
    {-707, "Negative netname count encountered in %s file.\n"},
    {-708, "Reserved fatal error.\n"},
    {-709, "Error closing file %s.\n"},
    {-710, "Reserved fatal error.\n"},
    {-711, "System Error doing read().\n"},
    {-712, "HashTable internal error.\n"},
    {-713, "System Error doing write().\n"},
    {-714, "Reserved fatal error.\n"},
    {-715, "Front end has generated wrong smo expr: '%s'.\n"},
    {-716, "Internally assignning generic maps for non kyp primitive in %s.\n"},
    {-717, "Front end generated unknown comptype #%d, found in component %s.\n"},
    {-718, "Name %s too long in output .nnm file.\n"},
    {-719, "Number of component declaration ports of %s is invalid.\n"},
    {-720, "Component declaration section of %s in model %s, \n        # component declaration ports %d is different "
           "from # design entity ports %d.\n"},
    {-721, "The Association name %s of element %s in model '%s'\nis not found in definition."},
    {-722, "Component declaration section of %s in model %s,\n        Port name %s of design entity is not found in "
           "component declaration.\n"},
    {-723, "The version of smo-sms file of model '%s' is old, please compile\n        with release 2.0 vhcc.\n"},
    {-724, "Unable to open file %s for writing, please check permission rights.\n"},
    {-725, "Failed to allocate %d bytes of memory.\n"},
    {-726, "Reserved fatal error.\n"},
    {-727, "There is no primary %s port in model %s.\n"},
    {-728, "Internal error: inconsistent element count when dumping .nam file.\n"},
    {-729, "Internal error: invalid post-flattened circuit component type %d.\n"},
    {-730, "Internal error: inconsistent scomp count.\n"},
    {-731, "Top level model %s has no components in body.\n"},
    {-732, "Front end has generated inconsistent smo element count = %d\n        and sms element count = %d.\n"},
    {-733, "Front end has generated %s %d out of range 1..%d in model %s.\n"},
    {-734, "Model %s contains itself through component %s.\n"},
    {-1000, "Top level module name is not specified.\n"},
    {-1001, "Usage: %s [-h] [-r{B|0|1|R}] [-t{CMOS|TTL|ECL}]\n                     [-l library_path]  model\n"},
    {-1002, "Unknown wired gate type specified.\nUsage : %s [-r {B | 0 | 1 | R}]\n        (for WIRED_BUS, WIRED_F0, "
            "WIRED_F1, WIRED_REG).  Default type : WIRED_BUS\n"},
};
// Makes a dropped or doubled row a compile error: 2 + 2 + 15 + 10 + 35 + 3 entries give 67. Change
// the number together with the table.
static_assert(sizeof flz_msg_table / sizeof flz_msg_table[0] == 67);

// Totals over all codes. Modes 0 and 1 of flzErrorCntManager clear the per-code counters below but
// leave these two alone.
int warnings = 0;
int errors = 0;
int warn_count[15];  // codes -100..-114
int err_count[10];   // codes -400..-409
// Reports let through per code. The value 50 also applies when flzErrorCntManager was not called
// with mode 0 or 1 first.
int limit = 50;

// The text is already formatted, so it is written with fputs: a percent sign inside a net or model
// name must not be read as a conversion.
void to_log(const char* prefix, const std::string& text) {
  if (err_file) {
    std::fputs(prefix, err_file);
    std::fputs(text.c_str(), err_file);
  }
}

void to_stderr(const char* prefix, const std::string& text) {
  std::fputs(prefix, stderr);
  std::fputs(text.c_str(), stderr);
}

// Leaves through std::exit, so the exit handlers run and the temporaries registered by
// flz_out_temp are removed.
[[noreturn]] void end_run(int code) {
  flz_log_start();  // the messages kept so far go to the log
  std::fflush(nullptr);
  // Keeps the low 8 bits of the negative code: -724 gives 44 and -1001 gives 23. A multiple of 256
  // such as -768 gives 0, which the next line turns into 1.
  int status = code & 0xff;
  if (status == 0) status = 1;  // an invalid code never ends the run as a success
  std::exit(status);
}

[[noreturn]] void wrong_type(int code) {
  std::fputs("Wrong error type, exiting...\n", stderr);
  if (err_file) std::fputs("Wrong error type, exiting...\n", err_file);
  end_run(code);
}

// The format must take the verb, the number and the plural ending in this order. A count of 1
// selects "is" and no ending, 3 selects "are" and "s", and 0 prints nothing.
void summary_line(const char* fmt, int n) {
  if (n != 0) std::printf(fmt, n == 1 ? "is" : "are", n, n == 1 ? "" : "s");
}

}  // namespace

// Formats in two passes, one to measure and one to write, so a long hierarchical name is not cut
// off. When measuring fails or the length is 0 the result is an empty string.
std::string flz_detail::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and leaves the original
  // for the writing pass.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra 1 is room for the terminating null, which lands on the one the string already keeps
  // after its last character.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
  va_end(ap);
  return out;
}

const char* flz_msg_text(int code) {
  for (const msg& m : flz_msg_table)
    if (m.code == code) return m.text;
  // flzError goes on with empty text in this case. The closing summary works this way: its codes
  // have no entry, and flz_report does not use the text for them.
  return nullptr;
}

int flz_warning_total() { return warnings; }
int flz_error_total() { return errors; }

int flzErrorCntManager(int mode, int code) {
  if (mode == 0 || mode == 1) {
    for (int& c : warn_count) c = 0;
    for (int& c : err_count) c = 0;
    limit = mode == 0 ? INT_MAX : 50;
    return 1;
  }
  if (mode != 2) return -1;
  if (code >= 0) wrong_type(code);
  int* counter = nullptr;
  if (code <= -100 && code >= -114) counter = &warn_count[-code - 100];
  else if (code <= -400 && code >= -409) counter = &err_count[-code - 400];
  else if ((code <= -100 && code >= -399) || (code <= -400 && code >= -699)) return 1;  // no counter kept
  else return -1;
  // The test comes before the increment: with a limit of 50, reports 1 to 50 pass and number 51 is
  // dropped. The counter stops at the limit, so it cannot overflow even at INT_MAX.
  if (*counter >= limit) return 0;
  ++*counter;
  return 1;
}

// The ranges are tested from the highest code down, and each test relies on the earlier ones
// having failed: -107 fails the -49 and -99 tests and is taken as a warning. Keep this order when
// adding a class.
int flz_report(int code, const std::string& text, long number) {
  if (code >= 0) wrong_type(code);
  if (code >= -49) {
    to_log("\n>>>>>>>>>> ", text);
    to_stderr("\n>>>>>>>>>> ", text);
  } else if (code >= -99) {
    to_log("m***flz: ", text);
  } else if (code >= -399) {
    // A dropped report still returns the code, so the caller cannot tell it from a printed one.
    if (flzErrorCntManager(2, code) == 0) return code;
    to_log("w***flz: ", text);
    ++warnings;
  } else if (code >= -699) {
    if (flzErrorCntManager(2, code) == 0) return code;
    to_log("e***flz: ", text);
    to_stderr("e***flz: ", text);
    ++errors;
  } else if (code >= -999) {
    to_log("h***flz: ", text);
    to_stderr("h***flz: ", text);
    std::fputs("\n*** FATAL ERROR in Flatr --- CANNOT CONTINUE *****\n\n", stderr);
    end_run(code);
  } else if (code >= -1299) {
    to_stderr("***flz: ", text);
    std::fputs("\n", stderr);
    end_run(code);
  } else {
    // The wired-element count comes from the caller, as the first argument given to flzError; the
    // other two counts are the totals kept here.
    summary_line("\n >>>>> There %s %d wired-element%s added.\n", static_cast<int>(number));
    summary_line("\n >>>>> There %s %d flatr warning%s.\n", warnings);
    summary_line("\n >>>>> There %s %d flatr error%s.\n\n", errors);
  }
  return code;
}
