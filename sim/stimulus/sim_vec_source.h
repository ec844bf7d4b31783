// The vector input: resolves a source specifier (a file with extension
// search, a filter "name(args)" run through the shell, or a comma-separated
// list of both), decides the reader from the first line, applies or
// schedules the first vector and moves from source to source of a list.
// Filter commands come from templates in .kypFilterDefinitions files.
#pragma once


#include <cstdio>
#include <string>

#include "sim/sim_timepl_data.h"

// The open input (file or filter pipe), the number of lines read from it,
// the list rest not yet opened, the pipe flag, the element being opened, the
// "Getting vectors" flag of a further element and the time base of "@"
// times of the current element. vector_file_name (sim_options.h) names the
// source being read.
extern FILE* vector_file;
extern int vector_file_line_num;
extern std::string vec_source_list_cursor;
extern int vec_source_is_list;
extern int vec_source_is_pipe;
extern std::string vec_source_element;
extern int vec_source_opened_flag;
extern double base_time_of_vector_file;
// The input is an event-vector file or a value-change dump: bvc_file_flag,
// vcd_file_flag (sim_timepl_data.h).
// 1 until the user sets the matching unstable switch with its command
// (which clears it); a timed first vector, an event-vector file or a
// value-change dump then turns the switch off.
// (defined with the stimulus settings, stimulus/sim_stimulus_settings.cpp)
extern int unstable_show_default;
extern int unstable_cancel_default;
extern int unstable_drop_default;
// The vector at which the last STROBE_IDDQ line asked for an IDDQ strobe.
extern int sim_iddq_strobe_request_vector;

// Opens the vector input for a run (null: the model's own vector file).
// Afterwards a source is open and its first vector applied or scheduled,
// or sim_stop_flag is 6 (no vectors) or 12 (bad first time).
void sim_new_vec_file(const char* spec);
// Validates every element of a list (38000, 38001, 38400); 1 when valid.
int sim_check_vec_source_list(const char* list);
// The extension search (.vec, .tvc, .bvc); stores the name opened or tried
// last in *opened.
FILE* sim_open_vec_file_by_name(const char* name, std::string* opened, int explicit_name);
// 1 once a vector source the user named (a file or a list element) could
// not be opened (error 38000), or an input time was refused
// (sim_refuse_vector_time): a batch run then ends with a failure status,
// not as if it had simulated. Missing default files do not count.
int sim_vector_source_failed();
// Marks the vector source failed (as sim_vector_source_failed tells): call
// when a reader refuses a file it has opened, so that the batch run that
// simulated none of it ends with a failure status.
void sim_fail_vector_source();
// Counts a line of the vector input read as a vector: clean 1 when every
// character of its state field was a state of its column (the reader
// warned about none) and it filled a column. Called by the vector reader.
void sim_note_vector_line(int clean);
// At the end of the vector input: when it offered lines as vectors and none
// of them was clean (a file of another kind, a names or circuit listing),
// error 21858 naming the input, and the source is failed
// (sim_vector_source_failed). The counts restart for the next input.
void sim_check_vector_lines();
// Most vector periods that one step of an input's time may leap over: each
// is simulated as a vector of its own (strobes, a line of results), so a
// time further ahead (a huge timescale, a time of many digits) is refused
// rather than simulated for hours.
inline constexpr double SIM_MAX_IDLE_PERIODS = 1e6;
// 1 when an input time `t` lies beyond the end of simulated time or more
// than SIM_MAX_IDLE_PERIODS periods of the current timeplate after the
// current time. The readers then report the time and call
// sim_refuse_vector_time.
int sim_input_time_too_far(double t);
// Stops the run at an input time that cannot be simulated (stop reason 12)
// and marks the source failed, as sim_vector_source_failed tells.
void sim_refuse_vector_time();
// The same for a time of a vector file line, reported first as error
// `number` (21801 or 21850) with the file name and the line.
void sim_refuse_vector_file_time(int number, const char* name, double t);
// Closes the stream held in the variables, then opens a file or a filter.
FILE* openVectorSource(const char* spec, FILE** stream, int* is_pipe);
// The shell command of a filter: the template of its definition with the
// argument text, or "name args" without one. Empty when the argument text
// cannot be passed (see sim_filter_expand).
std::string getPipeCommand(const char* name, const char* args);
// Reads one definition file into the filter table (warnings 38400). A file
// that anyone may write, or that is no regular file, is ignored; with `own`
// (the working folder's and the home folder's files) so is one that belongs
// to another user than the one running (root's excepted).
void readFilterDefFile(const char* path, bool own = true);
// Expands a template: "%s" (once) takes the argument text, "%%" gives "%";
// any other "%" use makes the template invalid (false).
bool sim_filter_expand(const std::string& tmpl, const std::string& args, std::string* out);
// Opens the next element of a list when the current source has ended; 1
// when one was opened, 0 at the end of the input.
int sim_advance_vec_source();
// Closes the input (reaping a filter) without messages; for tests and the
// end of the program.
void sim_close_vec_source();
// Forgets the filter table so that the definition files are read again
// (tests).
void sim_reset_filter_defs();
