// The vector input sources and filters (see sim_vec_source.h).
#include "sim/stimulus/sim_vec_source.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_bvc_input.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vcd_input.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vector_table.h"

// Opens the vector input and moves it along its sources, which may be a plain file, a filter
// command read through a pipe, or a comma-separated list of both. sim_new_vec_file resets the
// shared state, opens the first source, tells the formats apart by the first line and either reads
// a vector at once or schedules the first read by a breakpoint. At the end of a list element,
// sim_advance_vec_source opens the next one from vec_source_list_cursor. Filter names turn into
// shell commands through definition files that are read at first use. Failures are remembered in a
// flag and the line counts judge whether the input held any vectors.
FILE* vector_file = nullptr;
int vector_file_line_num = 0;
std::string vec_source_list_cursor;
int vec_source_is_list = 0;
int vec_source_is_pipe = 0;
std::string vec_source_element;
// Raised by sim_advance_vec_source for each further list element. It stays 0 for the first source,
// which sim_new_vec_file opens.
int vec_source_opened_flag = 0;
double base_time_of_vector_file = 0;
int sim_iddq_strobe_request_vector = 0;

namespace {

// One named shell command template. Names are unique in filter_defs, and a template is stored only
// after sim_filter_expand has accepted it.
struct FilterDef {
  std::string name;
  std::string tmpl;
};
std::vector<FilterDef> filter_defs;
bool filter_defs_read = false;
std::string vec_filter_last_command;
std::string current_name;  // storage of vector_file_name while a source is read

// vector_file_name points into current_name, so callers may pass a local string. The pointer must
// be set again after each assignment, because the string may move its storage.
void set_vector_file_name(const std::string& name) {
  current_name = name;
  vector_file_name = current_name.data();
}

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Empty elements are kept: "a,,b" gives three. Parentheses do not protect a comma, so "f(a,b)"
// splits into "f(a" and "b)", and filter arguments cannot hold one.
std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    out.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Pops the next element off the list cursor.
std::string next_element() {
  // With "a.vec,b.vec" this returns "a.vec" and leaves "b.vec". For the last element comma is
  // npos, so substr takes the whole rest and the cursor becomes empty, which is how
  // sim_advance_vec_source sees the end of the list.
  const size_t comma = vec_source_list_cursor.find(',');
  std::string e = vec_source_list_cursor.substr(0, comma);
  vec_source_list_cursor = comma == std::string::npos ? std::string() : vec_source_list_cursor.substr(comma + 1);
  return e;
}

// Closes the stream of the variables; returns the pipe status (0 for a file).
int close_stream(FILE** stream, int* is_pipe) {
  int status = 0;
  if (*stream != nullptr) {
    if (*is_pipe) {
      const int s = pclose(*stream);
      // An exit with code 3 gives 3. A shell ended by a signal has no exit code, so its raw wait
      // status is passed on, which is nonzero and still counts as a failure.
      status = s == -1 ? -1 : WIFEXITED(s) ? WEXITSTATUS(s) : s;
    } else {
      std::fclose(*stream);
    }
  }
  *stream = nullptr;
  return status;
}

// Each switch is cleared only while its own default flag is set; otherwise its value is kept.
void reset_unstable_switches() {
  if (unstable_show_default) unstable_show_events = 0;
  if (unstable_cancel_default) unstable_cancel_good_events = 0;
  if (unstable_drop_default) unstable_drop_fault_events = 0;
}

// Returns the first period boundary strictly after the current time. With a period of 100, time
// 250 gives 250 - 50 + 100 = 300, and time 200, already on a boundary, also gives 300. Without a
// timeplate the period is 1.
double period_boundary() {
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : 1;
  return wheel_timestep - std::fmod(wheel_timestep, period) + period;
}

}  // namespace

// Works in one pass, so percent signs inside args are copied as they are and not expanded again.
// "cat %s | f 5%%" with "a.vec" gives "cat a.vec | f 5%". A template without "%s" is valid and
// drops args. On false, out holds only the part built so far.
bool sim_filter_expand(const std::string& tmpl, const std::string& args, std::string* out) {
  out->clear();
  bool used = false;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '%') {
      out->push_back(tmpl[i]);
      continue;
    }
    if (i + 1 >= tmpl.size()) return false;
    const char c = tmpl[++i];
    if (c == '%') {
      out->push_back('%');
    } else if (c == 's' && !used) {
      out->append(args);
      used = true;
    } else {
      return false;
    }
  }
  return true;
}

// The definitions name shell commands: a file that someone else could have
// written is not read. `own` asks that the file belong to the user (or to
// root), as the working folder's and the home folder's must; the
// installation's may belong to its administrator.
void readFilterDefFile(const char* path, bool own) {
  // stat follows symbolic links, so the tests below judge the target. A file that does not exist
  // is passed over without a message, since each definition file is optional.
  struct stat st {};
  if (::stat(path, &st) != 0) return;
  if (st.st_mode & S_IWOTH) {
    sim_xpt_err(2, 38400, "vector filter definition file %s is writable by anyone (file ignored)\n", path);
    return;
  }
  if (own && st.st_uid != ::geteuid() && st.st_uid != 0) {
    sim_xpt_err(2, 38400, "vector filter definition file %s is not owned by you (file ignored)\n", path);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    sim_xpt_err(2, 38400, "vector filter definition file %s is not a regular file (file ignored)\n", path);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  int line_num = 0;
  while (std::getline(in, line)) {
    ++line_num;
    // Only a '#' in the first column makes a quiet comment. A blank line falls through to the next
    // test and draws the warning.
    if (!line.empty() && line[0] == '#') continue;
    const std::string shown = line + "\n";
    if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) {
      sim_xpt_err(2, 38400,
                  "vector filter definition invalid at line %d of %s (line should begin with filter name which must "
                  "start with an alphabetic character):%s\n",
                  line_num, path, shown.c_str());
      continue;
    }
    // The name is the leading run of letters and digits. For "gz zcat %s", i stops at 2, the name
    // is "gz", and after the blanks the template is "zcat %s".
    size_t i = 0;
    while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || (line[i] != ' ' && line[i] != '\t')) {
      sim_xpt_err(2, 38400,
                  "vector filter definition invalid at line %d of %s (expected whitespace after alphanumeric filter "
                  "name):%s\n",
                  line_num, path, shown.c_str());
      continue;
    }
    const std::string name = line.substr(0, i);
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string tmpl = line.substr(i);
    // getline removes only the newline, so a file with CR LF line ends would otherwise carry a
    // carriage return into the shell command.
    if (!tmpl.empty() && tmpl.back() == '\r') tmpl.pop_back();
    std::string probe;
    // A trial expansion with empty arguments is enough, because validity depends on the template
    // alone. This lets getPipeCommand ignore the result of its own expansion.
    if (!sim_filter_expand(tmpl, "", &probe)) {
      // Templates are never handed to a printf function: only one "%s" and
      // "%%" are understood.
      sim_xpt_err(2, 38400,
                  "vector filter definition invalid at line %d of %s (only one %%s and %%%% may follow a percent "
                  "sign):%s\n",
                  line_num, path, shown.c_str());
      continue;
    }
    bool found = false;
    // A repeated name replaces the earlier template, so the file read last wins.
    for (FilterDef& d : filter_defs)
      if (d.name == name) {
        d.tmpl = tmpl;
        found = true;
        break;
      }
    if (!found) filter_defs.push_back({name, tmpl});
  }
}

// Makes the next getPipeCommand read the definition files again.
void sim_reset_filter_defs() {
  filter_defs.clear();
  filter_defs_read = false;
}

// Builds the shell command of a filter. A name without a definition is used as the command itself:
// "gunzip" with "a.gz" gives "gunzip a.gz".
std::string getPipeCommand(const char* name, const char* args) {
  if (!filter_defs_read) {
    filter_defs_read = true;
    filter_defs.clear();
    // The order sets the precedence: a definition under HOME replaces one under KYP_ROOT, and one
    // in the working folder replaces both. Only the KYP_ROOT file is read without the ownership
    // test.
    for (const char* var : {"KYP_ROOT", "HOME"})
      if (const char* v = std::getenv(var))
        readFilterDefFile((std::string(v) + "/.kypFilterDefinitions").c_str(), std::string(var) == "HOME");
    readFilterDefFile("./.kypFilterDefinitions", true);
  }
  for (const FilterDef& d : filter_defs)
    if (d.name == name) {
      std::string out;
      sim_filter_expand(d.tmpl, args, &out);
      return out;
    }
  return std::string(name) + " " + args;
}

// Opens a plain file, or a pipe when spec has the form "name(args)". The previous stream is closed
// first even if the new spec then proves invalid, so after a null return *stream is null too.
FILE* openVectorSource(const char* spec, FILE** stream, int* is_pipe) {
  if (*stream != nullptr) {
    const bool pipe = *is_pipe != 0;
    const int status = close_stream(stream, is_pipe);
    // The exit status of a filter is known only once its pipe is closed, so its failure is
    // reported here, when the next source is opened.
    if (pipe && status != 0) sim_xpt_err(2, 38301, "Vector input pipe returned %d\n", status);
  }
  const char* open = std::strchr(spec, '(');
  if (open == nullptr) {
    *is_pipe = 0;
    *stream = sim_open_regular_input(spec);
    if (*stream == nullptr) {
      // errno is saved before the message is issued, since the output calls may change it.
      const int err = errno;
      sim_xpt_err(3, 38300, "Failed to open vector file '%s'", spec);
      std::fprintf(sim_stdout, ": %s\n", std::strerror(err));
    }
    return *stream;
  }
  const char* close = std::strchr(open, ')');
  if (close == nullptr) {
    sim_xpt_err(3, 38302, "Vector input specifier '%s' not valid - missing ')'\n", spec);
    return nullptr;
  }
  // The first ')' after the '(' must end the spec, so nested parentheses such as "f(a(b))" are
  // refused.
  if (close[1] != '\0') {
    sim_xpt_err(3, 38303, "Vector input specifier '%s' not valid - last character should be ')'\n", spec);
    return nullptr;
  }
  const std::string name(spec, static_cast<size_t>(open - spec));
  const std::string args(open + 1, static_cast<size_t>(close - open - 1));
  const std::string command = getPipeCommand(name.c_str(), args.c_str());
  vec_filter_last_command = command;
  // Flushes all output streams before the child starts, so that text already printed comes ahead
  // of anything the filter writes to the same place.
  std::fflush(nullptr);
  *stream = popen(command.c_str(), "r");
  *is_pipe = 1;
  // A null stream means that the pipe or the process could not be created. A command the shell
  // cannot find still yields a stream, and shows up as a nonzero status when that is closed.
  if (*stream == nullptr) {
    const int err = errno;
    sim_xpt_err(3, 38304, "Failed to open vector input pipe '%s'", command.c_str());
    std::fprintf(sim_stdout, ": %s\n", std::strerror(err));
  }
  return *stream;
}

namespace {
// Set once a vector source the user named could not be opened (a model
// without any of the default vector files is not a failure: the run may
// consist of start-up commands alone).
bool vector_source_failed = false;
// Lines of the current vector input read as vectors, and those of them read
// without a rejected character.
long vector_lines_read = 0, vector_lines_clean = 0;
}  // namespace

// The flag also covers refused vector times and inputs without one clean line. Nothing clears it,
// so one failure counts for the rest of the process.
int sim_vector_source_failed() { return vector_source_failed ? 1 : 0; }

void sim_fail_vector_source() { vector_source_failed = true; }

void sim_note_vector_line(int clean) {
  ++vector_lines_read;
  if (clean) ++vector_lines_clean;
}

// One clean line is enough to accept the input: 5 lines read with 1 clean pass, 5 with none clean
// fail. The counts are zeroed here and in sim_new_vec_file, so this must run before a new source
// is opened.
void sim_check_vector_lines() {
  if (vector_lines_read > 0 && vector_lines_clean == 0) {
    sim_xpt_err(3, 21858,
                "Vector file %s holds no vector: each of its %ld lines read as a vector holds characters that are "
                "not states.",
                vector_file_name != nullptr ? vector_file_name : "", vector_lines_read);
    sim_fail_vector_source();
  }
  vector_lines_read = vector_lines_clean = 0;
}

int sim_input_time_too_far(double t) {
  if (!(t <= SIM_MAX_TIME)) return 1;  // beyond the end, or not a number
  const double period = sim_timepl_ptr != nullptr && sim_timepl_ptr->period > 0 ? sim_timepl_ptr->period : 1;
  // The limit is relative to the current time and inclusive: at time 200 with a period of 100, the
  // latest accepted time is 200 + 100 * SIM_MAX_IDLE_PERIODS. A missing timeplate or a period that
  // is not positive counts as 1.
  return t - wheel_timestep > period * SIM_MAX_IDLE_PERIODS ? 1 : 0;
}

// Both are needed: the stop flag ends the run, and the failure flag keeps the cause available
// through sim_vector_source_failed.
void sim_refuse_vector_time() {
  sim_fail_vector_source();
  sim_stop_flag = SIM_STOP_BAD_VECTOR_TIME;
}

void sim_refuse_vector_file_time(int number, const char* name, double t) {
  sim_xpt_err(3, number,
              "Invalid time in vector file %s at line %d.\nTime %6.0f lies beyond the end of simulated time or more "
              "than %.0f timeplate periods ahead.",
              name, vector_file_line_num, t, SIM_MAX_IDLE_PERIODS);
  sim_refuse_vector_time();
}

// An explicit name is tried as given, then with each extension, and the first that opens wins: "t"
// tries "t", "t.vec", "t.tvc", "t.bvc". *opened receives the name that succeeded, or the last one
// tried.
FILE* sim_open_vec_file_by_name(const char* name, std::string* opened, int explicit_name) {
  if (explicit_name) {
    *opened = name;
    if (FILE* f = sim_open_regular_input(name)) return f;
  }
  for (const char* ext : {".vec", ".tvc", ".bvc"}) {
    *opened = std::string(name) + ext;
    if (FILE* f = sim_open_regular_input(opened->c_str())) return f;
  }
  // Only a name the user gave marks the source as failed. For the default names each candidate is
  // reported, but the flag stays untouched.
  if (explicit_name) {
    vector_source_failed = true;
    sim_xpt_err(3, 38000, "Cannot open vector file (%s).\n", name);
  } else {
    for (const char* ext : {".vec", ".tvc", ".bvc"})
      sim_xpt_err(3, 38000, "Cannot open vector file (%s).\n", (std::string(name) + ext).c_str());
  }
  return nullptr;
}

// Checks the elements up front without stopping at the first bad one, so that all problems are
// reported together. Filter elements are tested only for their closing ')'; their commands are not
// run.
int sim_check_vec_source_list(const char* list) {
  bool ok = true;
  bool bvc = false;
  const std::vector<std::string> elements = split_list(list);
  for (const std::string& e : elements) {
    if (e.find('(') != std::string::npos) {
      if (e.empty() || e.back() != ')') {
        sim_xpt_err(3, 38400, "Filter vector input designator '%s' should end in ')'\n", e.c_str());
        ok = false;
      }
      continue;
    }
    if (!xpt_read_access(e.c_str())) {
      sim_xpt_err(3, 38000, "Cannot open vector file (%s).\n", e.c_str());
      vector_source_failed = true;
      ok = false;
    }
    if (ends_with(e, ".bvc")) bvc = true;
  }
  if (bvc) {
    sim_xpt_err(3, 38001, "Cannot read .bvc vector files as part of vector input list\n");
    ok = false;
  }
  // The cursor is set even when the check fails, so the caller must clear it then, as
  // sim_new_vec_file does.
  vec_source_list_cursor = list;
  return ok ? 1 : 0;
}

void sim_close_vec_source() {
  close_stream(&vector_file, &vec_source_is_pipe);
  vec_source_list_cursor.clear();
  vec_source_is_list = 0;
}

// Returns 1 when a further list element was opened, and 0 when there is none or it cannot be
// opened. The exhausted stream of the previous element is closed inside openVectorSource.
int sim_advance_vec_source() {
  while (vec_source_is_list && !vec_source_list_cursor.empty()) {
    vec_source_element = next_element();
    vector_file_line_num = 0;
    set_vector_file_name(vec_source_element);
    if (openVectorSource(vec_source_element.c_str(), &vector_file, &vec_source_is_pipe) == nullptr) return 0;
    vec_source_opened_flag = 1;
    // A further element gets the next period boundary as its base time, while the first source
    // keeps the 0 set by sim_new_vec_file.
    base_time_of_vector_file = period_boundary();
    return 1;
  }
  // No later openVectorSource call follows the last source, so its filter status has to be
  // collected and reported here.
  if (vector_file != nullptr && vec_source_is_pipe) {
    const int status = close_stream(&vector_file, &vec_source_is_pipe);
    if (status != 0)
      sim_xpt_err(2, 21849, "filter '%s' returned error code %d\n", vec_filter_last_command.c_str(), status);
  }
  return 0;
}

void sim_new_vec_file(const char* spec) {
  const std::string given = spec != nullptr ? spec : "";
  // Null and empty differ: null looks for the default files of the model, while an empty spec
  // still counts as a name the user gave.
  const bool has_spec = spec != nullptr;
  close_stream(&vector_file, &vec_source_is_pipe);
  vector_file_line_num = 0;
  vec_source_list_cursor.clear();
  vec_source_is_list = 0;
  vec_source_opened_flag = 0;
  base_time_of_vector_file = 0;
  no_more_stimulus_flag = 0;
  sim_vector_table_active = 0;
  vector_lines_read = vector_lines_clean = 0;
  // A table provider takes the place of every file source, and spec is then ignored. The resets
  // above come first so that nothing of the previous input remains.
  if (sim_vector_table_provider) {
    sim_vector_table_provider();
    return;
  }
  std::string opened;
  FILE* f = nullptr;
  if (!has_spec) {
    f = sim_open_vec_file_by_name(modelname != nullptr ? modelname : "", &opened, 0);
  } else if (given.find(',') != std::string::npos) {
    // The check loads the whole list into the cursor, and next_element then takes off the first
    // element, leaving the rest for sim_advance_vec_source.
    if (sim_check_vec_source_list(given.c_str())) {
      vec_source_is_list = 1;
      vec_source_element = next_element();
      opened = vec_source_element;
      f = openVectorSource(vec_source_element.c_str(), &vector_file, &vec_source_is_pipe);
    } else {
      vec_source_list_cursor.clear();
    }
  } else if (given.find('(') != std::string::npos) {
    opened = given;
    f = openVectorSource(given.c_str(), &vector_file, &vec_source_is_pipe);
  } else {
    f = sim_open_vec_file_by_name(given.c_str(), &opened, 1);
  }
  // openVectorSource has already stored its stream here; the assignment matters for files opened
  // by name.
  vector_file = f;
  if (f == nullptr) {
    sim_stop_flag = SIM_STOP_NO_VECTORS;
    return;
  }
  set_vector_file_name(opened);
  sim_note_run_input(opened);
  if (vector_count < 1) vector_count = 1;
  // The first line is fetched before the format is known, and stays in vector_buffer for the
  // branches below. An input without a line, or a vector limit already reached, ends here.
  if (sim_get_vec_file_line() != 1 || (vector_limit_selected && vector_count >= vector_limit)) {
    sim_stop_flag = SIM_STOP_NO_VECTORS;
    return;
  }
  // This is a reference into the shared buffer, so the text changes with the next line read.
  const std::string& line = vector_buffer.text;
  const size_t first = line.find_first_not_of(' ');
  if (line == " *** BVC Vector Format ***") {
    reset_unstable_switches();
    sim_print_log("\nGetting BVC vectors from file '%s'.\n\n", vector_file_name);
    bvc_file_flag = 1;
    sim_read_bvc_header();
    if (sim_stop_flag != SIM_STOP_NO_VECTORS) sim_read_bvc_vector();
    return;
  }
  // A leading '$' may begin a timeplate name, a "${" command block or a value-change dump keyword
  // such as "$date". Command blocks are excluded here, and the symbol lookup below separates the
  // other two.
  if (line[first] == '$' && line.compare(first, 2, "${") != 0) {
    const size_t rest = line.find_first_not_of(' ', first + 1);
    bool timeplate = false;
    if (rest != std::string::npos) {
      const char* p = line.c_str() + rest;
      sim_symbol* s = parse_exp(&p, SIM_SYM_TIMEPLATE);
      timeplate = s != nullptr && s->kind == SIM_SYM_TIMEPLATE;
    }
    if (!timeplate) {
      reset_unstable_switches();
      sim_print_log("\nGetting VCD vectors from file '%s'.\n\n", vector_file_name);
      vcd_file_flag = 1;
      sim_read_vcd_header();
      // The header reader may set the stop flag, and then no vector is read.
      if (sim_stop_flag != SIM_STOP_NO_VECTORS) sim_read_vcd_vector();
      return;
    }
  }
  sim_parse_vec_line_prefix(vector_buffer);
  const double t = vector_buffer.time;
  // A line without a time has -1 and passes both time tests.
  if (t >= 0 && t < wheel_timestep) {
    sim_xpt_err(3, 21850, "Invalid time in vector file %s at line %d.\nTime %6.0f is less than current time %6.0f.",
                vector_file_name, vector_file_line_num, t, wheel_timestep);
    sim_refuse_vector_time();
    return;
  }
  if (t >= 0) reset_unstable_switches();
  if (t >= 0 && sim_input_time_too_far(t)) {
    sim_refuse_vector_file_time(21850, vector_file_name, t);
    return;
  }
  // At time 0, a line with no time or with time 0 is applied at once. Otherwise an input
  // breakpoint does it later: a line for time 500 waits until 500, and a line with no time, read
  // at 300, is scheduled for 300.
  if (t <= 0 && wheel_timestep == 0) {
    sim_print_log("\nGetting vectors from file '%s'.\n\n", vector_file_name);
    sim_get_next_vector();
  } else {
    // The old input breakpoint is looked up and deleted before the new one is added, so that a
    // read scheduled for the previous source does not remain beside it.
    sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
    sim_add_user_breakpnt(0, 0, t < 0 ? wheel_timestep : t, 0, SIM_BREAK_INPUT);
  }
}
