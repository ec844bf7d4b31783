// IDDQ fault simulation: the option and statistics record `iddq_struct`, the
// fault models read from the IDDQ fault model file (.fmd), the per-element
// and per-cell IDDQ records, the set-up that builds the IDDQ fault list, the
// detection pass, the strobe decision at every vector boundary and the
// reports (.idq counts, .itt coverage curve, .iut undetected faults,
// .out.fmd model file of the undetected faults).
//
// An IDDQ fault is a named transistor-level fault of an instance (a
// primitive element or a cell instance of the design hierarchy); it is
// detected when a strobe is made while the instance's pins are in one of the
// states its model lists for it. State patterns compare class letters: each
// logic state maps to "0", "1", "X" or "Z" (`iddq_state_class`); a pattern
// character "+" matches any class, "-" none, and an entry made of "*" is
// detected at set-up. User-given net pairs (shorts) are IDDQ faults too.
//
// Everything here runs on the simulation thread; the models and records are
// built once per process and never freed.
#pragma once

#include <cstdint>
#include <cstdio>

// One detect entry: the state pattern and the faults it detects.
struct iddq_detect_entry {
  iddq_detect_entry* next;
  char* pattern;            // pattern_length characters (upper case)
  int16_t* faults;          // fault identifiers in the order written
  int32_t fault_n;          // number of identifiers
};

// One fault name of a model; identifiers run from 1.
struct iddq_fault_name {
  iddq_fault_name* next;
  char* name;
  int16_t id;
};

// One IDDQ fault model of a primitive type (kind 0) or cell type (kind 1).
struct iddq_fault_model {
  iddq_fault_model* next;
  int32_t kind;             // 0 primitive, 1 cell
  int32_t type;             // primitive type code, or the .nam model number
  int32_t inputs;
  int32_t outputs;
  uint8_t named_only;       // names its instances; never a default model
  uint8_t exclusive;        // no state matches more than one entry
  int32_t fault_count;
  int32_t entry_count;
  int32_t pattern_length;   // inputs + outputs
  int32_t* port_map;        // cell models: the 0-based port of each position
  iddq_detect_entry* entries;
  iddq_fault_name* fault_names;
};

// The IDDQ record of an element (primitive instance).
struct iddq_element_rec {
  uint8_t written;          // used by the model writer
  uint8_t excluded;         // inside a cell instance or outside the selection
  iddq_fault_model* model;
  uint8_t* status;          // per fault: 0 undetected, 1 detected, 2 counted
};

// The IDDQ record of a cell instance (component of the hierarchy names).
struct iddq_cell_rec {
  uint8_t written;
  uint8_t excluded;
  iddq_fault_model* model;
  int32_t* port_nets;       // per pattern position: the net on the cell port
  uint8_t* status;
};

// A short between two nets: met when one is A0 and the other A1.
struct iddq_short_pair {
  iddq_short_pair* next;
  int32_t net_a, net_b;
  int32_t detect_vector;    // 0 until detected
};

// The process-wide IDDQ option and statistics record.
struct sim_iddq_rec {
  int32_t set_up = 0;                 // 1 once the IDDQ fault list is built
  int32_t disabled = 0;               // 1 after a failed set-up or cleared options
  int32_t cell_instances = 0;         // cell instances whose model has faults
  int32_t primitive_instances = 0;    // elements whose model has faults
  int32_t total_faults = 0;           // faults of all instances plus the short pairs
  int32_t detected_faults = 0;
  int32_t sa_detected = 0;            // stuck-at faults detected by IDDQ
  int32_t strobes_performed = 0;
  int32_t strobes_counted = 0;        // strobes that detected a new fault
  int32_t last_strobe_vector = 0;
  int32_t last_detect_vector = 0;     // marked "STROBE_IDDQ" in the output vectors
  int32_t requested_vector = 0;       // a "STROBE_IDDQ" vector line asked for a strobe
  int32_t detected_this_vector = 0;
  int32_t count_each_vector = 0, strobe_each_vector = 0, strobe_percent = 0, strobe_limit = 0;
  int32_t detect_stuck_at = 0, detect_conflicts = 0;
  int32_t check_level = 0, check_report = 0, allow_events = 0, allow_charged = 0;
  int32_t report_undetected = 0, write_fault_models = 0;
  int32_t short_count = 0, short_detects = 0;
  int32_t exclude_mode = 0;           // iddq_exclude_submodule
  int32_t reverse_cell_sense = 0;     // toggle_exclude_submodule
  iddq_element_rec* elements = nullptr;  // 1..ckt_file_element_count
  iddq_cell_rec* cells = nullptr;        // 1..component count of the .nam data
  iddq_short_pair* undetected_shorts = nullptr;
  iddq_short_pair* undetected_shorts_tail = nullptr;
  iddq_short_pair* detected_shorts = nullptr;
  iddq_short_pair* detected_shorts_tail = nullptr;
  iddq_fault_model* fault_models = nullptr;
  FILE* counts_file = nullptr;
  char* counts_file_name = nullptr;
  FILE* curve_file = nullptr;
  char* curve_file_name = nullptr;
  char* model_file_name = nullptr;
  // Sizes of the record arrays as allocated at set-up.
  int32_t element_recs = 0, cell_recs = 0;
};
extern sim_iddq_rec iddq_struct;

// The class letter of each of the 23 logic states: "0", "1", "X" or "Z".
extern const char iddq_state_class[24];

// ---- fault model file (sim_iddq_model_file.cpp) ----

// Sets `model_file_name` to "<model>.fmd", or, when that cannot be read and
// the installation's library directory is known, "<libdir>/iddq/iddq.fmd".
void find_default_fmd_file();
// Reads the file named by `model_file_name` into `fault_models`; sets
// `disabled` on failure. Called once by the set-up, after the records exist.
void read_iddq_fault_model_file();

// ---- set-up and detection (sim_iddq_setup.cpp) ----

// Builds the IDDQ fault list once (nothing when `set_up` is 1); on failure
// gives 22006, clears the strobe options and leaves `set_up` 0.
void sim_setup_iddq_faults();
// Detection for one element / one cell instance; `mark` 1 detects, 0 counts.
void detect_el_iddq_faults(int el, int mark);
void detect_cell_iddq_faults(int cell, int mark);
// One detection pass with its bookkeeping (set-up on demand, shorts, the
// stuck-at faults by IDDQ in fault simulation, last_strobe_vector).
void sim_detect_iddq_faults(int mark);

// ---- strobe (sim_iddq_strobe.cpp) ----

// 1 while the no-strobe / set-strobe condition list is in use.
extern int32_t iddq_strobe_noset_option;
extern int32_t iddq_strobe_set_option;
// The strobe-select net (0 none): 1 at counted strobe vectors.
extern int sim_iddq_set_net_num;
// The strobe decision of one vector boundary.
void sim_strobe_iddq_faults();
// Returns the strobe-select net to A0 after the vector's outputs; result 1.
int sim_unset_iddq_set_net_num();
// Turns automatic strobing and counting off, empties both condition lists
// and sets `disabled`; result 1.
int sim_clear_iddq_strobe_options();
// Warning 22007 when the circuit has floating element inputs; result 1.
int test_circuit_connect_okay_for_iddq_strobe();
// Counts a strobe that detected: strobes_counted, last_detect_vector, the
// strobe-select net, the counts and curve lines.
void sim_count_iddq_strobe();

// ---- reports (sim_iddq_reports.cpp) ----

// With `curve` and the curve file open: the final curve line and "EOF".
// With a stream: the statistics report, "-- " before every text line when
// `comment` is set.
void sim_print_iddq_stat(FILE* stream, int curve, int comment = 0);
// One counts line (.idq) and one curve line (.itt), opening them first.
void write_iddq_counts();
// <outmodel>.iut: the report and the undetected faults.
void sim_print_iut_file();
// <outmodel>.out.fmd: the models of the undetected faults.
void sim_print_fmd_out_file();
// At the end of a run whose IDDQ set-up failed or was disabled: the .iut
// and .out.fmd files that were asked for but cannot be written are not
// left from an earlier run (sim_remove_stale_output).
void sim_remove_unwritten_iddq_reports();

// ---- commands (sim_iddq_cmds.cpp) ----
// Registers the IDDQ commands (help class 5; none in the -sfg/-sff runs;
// detect_cf_iddq and detect_sa_iddq only in fault simulation), then the
// toggle-select commands (initialize_togs_cmd).
void initialize_iddq_cmd();
