// The scan and test-mode descriptors of the scan file: one process-wide
// record each, all zero (no scan mode) until the scan file reader fills
// them. The dead-end marking reads the scan modes and the scan elements.
#pragma once

#include <cstdint>

struct num_descr;
struct scan_override;
struct scan_chain;
struct scan_chain_cell;
struct tm_entry;
struct tm_pin;
struct tm_group;
struct pscan_stim_cell;
struct pin_cond;

struct pscan_descr {
  uint8_t unused0;
  uint8_t partial_scan;          // -sp
  uint8_t unused1;
  uint8_t full_scan;             // -sf
  uint8_t third_scan_flag;
  uint8_t run_flags[8];          // partial-scan stimulus machinery
  uint8_t untouched[3];          // the second: a flag of the test generator
  int32_t scan_in_state;
  int32_t run_counters[4];
  pscan_stim_cell* stim_cells;
  num_descr* scan_el_copy;       // copy of the scan-element list
  uint64_t word;
  num_descr* scan_out_nets;      // scan-out and test-point nets
  num_descr* scan_elements;      // scan elements, in file order
  int32_t scan_element_count;
  int32_t pscan_vector_count;
  int32_t run_count;
  scan_override* overrides;
  num_descr* unsafe_el_clk;
  num_descr* unsafe_set;
  num_descr* unsafe_clr;
  int32_t max_chain_cells;
  int32_t chain_count;
  scan_chain* chains;
  scan_chain_cell* pending_cells;
  char* scan_file_name;           // -scan_file or <model>.scn
  // The serial scan-in of the first-run set-up: the scan cell elements in
  // chain order, per cell its element, scan-in value and previous output,
  // and the vector of the last scan-in (0 none).
  num_descr* scan_cells;  // read through sim_scan_cell_list(), which prefers the scan file's elements
  pin_cond* scan_in_list;
  int32_t last_scan_in_vector;
};

struct tm_control_descr {
  uint32_t test_mode;            // -st
  uint32_t tm_flags[2];
  uint32_t tm_entries_read;
  uint32_t tm_counter;
  int32_t next_group;
  tm_entry* entries;
  tm_pin* pins;
  tm_group* groups;
  uint64_t word;
};

extern pscan_descr pscan_struct;
extern tm_control_descr tm_control_struct;
