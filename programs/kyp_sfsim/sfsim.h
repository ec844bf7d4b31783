// kyp_sfsim, the serial fault-simulation cross-check: settings, the current
// fault, and the steps of the run (see README.md). The program loads no
// circuit: it runs the simulator program as children and reads what they
// leave behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "lib/xpt/xpt_fltio.h"

struct core_program_hooks;

// Settings, from the command line and then from the good run's log.
struct sfsim_settings {
  std::string modelname;
  std::string fault_file_name;       // -fault_file, default <model>.flt (or the sample)
  std::string vector_file_name;      // -vector_file, passed on
  std::string init_so_file_name;     // -init_file, passed on
  bool vector_given = false, init_given = false, hard_given = false, probable_given = false;
  int detection_threshold = 1;       // -hard
  int probable_threshold = 5;        // -probable
  int sfsim_num_faults_limit = 0;    // 0: no limit
  bool print_percent = false;        // -print_percent: progress lines on standard output
  int sfsim_num_compare_failure_limit = 0;
  int sfsim_compare_vozo = 1;        // 0 with -no_compare
  int sfsim_flt_random_sample_percent = 0;
  int sfsim_flt_random_sample_seed = 0;
  std::string sfsim_bin_path_str;    // directory prefix of the simulator program, or empty
  int sfsim_expected_vector_count = 0;
  int resim_probables = 0, resim_hyperactives = 0, keepsim_probables = 0;
  int tester_detects_z = 0, ignore_strg_detect = 0;
  int sfsim_num_detect_pins = 0, sfsim_num_scan_out_pins = 0, sfsim_total_num_detect_pins = 0;
  std::vector<std::string> sfsim_detect_pin_names;  // index 1 .. total
  std::string sfsim_falt_el_name;    // element and pin name of the current fault
  // Files of the run.
  std::string good_spt, falt_spt, good_dct, good_out_flt, out_flt, out_dct;
};

// The current fault: the record read and its working data.
struct sfsim_fault {
  xpt_flt_rec rec{};
  int status = 0;          // working status (sim_fault_status)
  int entry_marker = 0;    // the status read; 1 once a hard detection was seen below the threshold
  uint16_t hard_detections = 0;
  uint16_t possible_detections = 0;
  int detect_good = 0, detect_faulty = 0, detect_vector = 0, detect_pin = 0;  // the recorded detection
};

// Counters of the run.
struct sfsim_counters {
  int sfsim_input_fault_file_length = 0;
  int sfsim_num_faults_run = 0;
  int sfsim_num_compare_status_failures = 0;
  int sfsim_num_compare_detect_failures = 0;
};

extern sfsim_settings sfsim;
extern sfsim_counters sfsim_count;

// Prints "KYP/SFSIM <number> <severity word>: " and the text on standard
// error; severity 3 (ERROR) then ends the program with the low 8 bits of
// the number as exit status.
void report_error(int severity, int number, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Parses the command line into `sfsim` and checks the files it names (the
// random sample is drawn here).
void sfsim_parse_args(int argc, char** argv);

// Runs a child from its argument vector, output and errors into `out_path`
// (null: inherited), echoing it at the debug levels that ask for it. An
// exit status of 3 or more (a signal included) is ERROR 400135, 2 a
// warning at debug level 1 or more. Returns the status.
int log_message(const std::vector<std::string>& argv, const char* out_path, bool errors_too);

// The whole run after the options; returns the exit status (0).
int sfsim_run();

// The program's table of the core's program hooks (sfsim_hooks.cpp): the
// neutral table with a silent interrupt-menu hook and number cells handed
// over left alone (the program loads no circuit itself); main installs it
// before anything else.
core_program_hooks sfsim_program_hooks();

// Reads the good run's log into the settings (400136..400141).
void sfsim_read_good_log(const std::string& log_name);

// The current fault's element and pin name from the faulty run's log
// (400142..400144).
void sfsim_read_falt_log(const std::string& log_name);

// The value of a log line found by its label: the text after the last '=';
// "on"/"off" (after "= ", any case) give 1/0, else the decimal number.
int sfsim_log_value(const std::string& line);

// The lines of a log with a search cursor: a label is searched from the
// cursor to the end, then once from the start.
struct sfsim_log {
  std::vector<std::string> lines;
  size_t cursor = 0;
  // Loads the file; false when it cannot be opened.
  bool load(const std::string& path);
  // The index of the next line beginning with the label (the cursor moves
  // behind it), or -1.
  long find(const std::string& label);
};

// Compares the good and the faulty strobe trace of the fault and sets its
// status; detection lines go to `dct`. Returns nothing; counts into the
// core's statistics counters.
void sfsim_compare_strobes(sfsim_fault& fault, FILE* dct);

// The detected-fault list line of a detection (with its newline).
std::string sfsim_detect_line(const std::string& fault_name, int vector, int good, int faulty,
                              const std::string& pin);

// The name field of a detected-fault list line (the text before " v:",
// blanks trimmed); empty when the line is none.
std::string sfsim_dct_name_field(const std::string& line);

// The fault's name: "<element.pin> SA<v>".
std::string sfsim_fault_name(const sfsim_fault& fault);

// Compares the fault's status and detections with those of the concurrent
// run (status failures, detection failures, the failure limit).
// `serial_lines` are the detection lines written for this fault.
void sfsim_compare_with_vozo(const sfsim_fault& fault, const std::vector<std::string>& serial_lines);

// Reads the concurrent run's output fault list (400120..400124) and
// detected-fault list once; the comparison calls it, the run calls it
// before reading its own fault list.
void sfsim_load_vozo_results();

// Detection lines written for the current fault (the comparison with the
// concurrent run reads them).
extern std::vector<std::string> sfsim_fault_lines;
