// The actual scan chains of the scan file: the records that the scan-file
// reader fills from SCN_CHAIN and SCN_CHAIN_EL lines, their binding into
// chains (sim_compile_scan_chains), the look-ups by element, the listing in
// scan-file syntax and their release. The checks and the chain search are
// in sim_scan_validate.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct pin_cond;

// Chain types.
inline constexpr int SCAN_CHAIN_MD = 0;       // multiplexed data (MD, MUX_DATA)
inline constexpr int SCAN_CHAIN_LSSD = 1;     // refused by the reader
inline constexpr int SCAN_CHAIN_MSCD = 2;     // mux sync clock and data
inline constexpr int SCAN_CHAIN_UNTYPED = 3;  // no type given yet

// One cell: a storage element of a chain (or a pending SCN_CHAIN_EL line).
struct scan_chain_cell {
  scan_chain_cell* next = nullptr;
  int32_t element = 0;       // element number; 0 marks a placed cell of the search's remainder
  int32_t chain_number = 0;  // the chain holding the cell, 0 before binding
  int32_t from_file = 0;     // 1: read from an SCN_CHAIN_EL line; 0: added by the chain search
  std::string chain_name;    // chain named on the SCN_CHAIN_EL line (cleared when bound)
  int32_t polarity = 1;      // 1: the data path into the cell does not invert; 0: it inverts
  int32_t cum_parity = 1;    // serial scan-in: 1 when an even number of inversions lie before the cell
  int32_t load_value = 23;   // serial scan-in: the state the cell must receive (23 none)
  int32_t prev_state = 23;   // serial scan-in: the SCAN_IN entry's previous output state
};
using sim_scan_cell = scan_chain_cell;

// One actual scan chain (an SCN_CHAIN line or a chain of the search).
struct scan_chain {
  scan_chain* next = nullptr;
  int32_t number = 0;                // 1-based position in the chain list
  std::string name;
  int32_t type = SCAN_CHAIN_UNTYPED; // SCAN_CHAIN_*
  pin_cond* controls = nullptr;      // scan mode pin (state selects scan mode), then CONTROL pins
  pin_cond* clocks = nullptr;        // clock pins; state = parity of the path to the clock inputs
  int32_t data_in = 0;               // DATA_IN net, 0 none
  int32_t data_in_column = 0;        // serial buffer column of DATA_IN
  int32_t data_out = 0;              // DATA_OUT net, 0 none
  int32_t data_out_polarity = 1;     // parity of the path from the last cell to DATA_OUT
  int32_t cell_count = 0;
  scan_chain_cell* cells = nullptr;  // from the DATA_IN side to the DATA_OUT side
};
using sim_scan_chain = scan_chain;

// Makes a chain record (for the scan-file reader): name, type, no pins.
scan_chain* sim_new_scan_chain(const char* name, int type);
// Makes a pending cell record (for the scan-file reader) and appends it to
// pscan_struct's pending cells.
scan_chain_cell* sim_add_pending_scan_cell(int element, const char* chain_name, int polarity);
// Appends a chain to pscan_struct's chain list.
void sim_append_scan_chain(scan_chain* chain);

// Numbers the chains 1, 2, ... and binds the pending cells to the chains
// whose names equal their chain names ignoring case (22301: no such chain;
// 22300: the element is not a virtual scan cell); then frees the pending
// cells. Called by the scan-file reader once it has read the file.
void sim_compile_scan_chains();

// Appends a copy of `cell` to `chain` (chain name cleared, chain number
// set, count and pscan_struct's maximum chain length updated).
scan_chain_cell* sim_append_scan_cell_copy(scan_chain* chain, const scan_chain_cell* cell);

// The first cell of the element (chains and cells in list order), or null.
scan_chain_cell* sim_get_scan_el_cell_ptr(int el);
// The chain holding the element, or null.
scan_chain* sim_get_scan_el_chain_ptr(int el);

// Writes the chain list in scan-file syntax (reads back as a scan file).
void sim_print_scan_chain_defs(FILE* stream);

// Releases the chains with their cells and pin lists; returns null.
scan_chain* sim_free_scan_chain_list(scan_chain* list);
// Releases a cell list; returns null.
scan_chain_cell* sim_free_scan_cell_list(scan_chain_cell* list);

struct num_descr;

// The scan set-up's cell list (the virtual scan cells) and its observation
// list (the cells whose outputs a scan-out observes).
num_descr* sim_scan_cell_list();
num_descr*& sim_scan_observation_list();
// The scan-out check flag of the scan set-up (a byte of pscan_struct).
uint8_t& sim_scan_out_check_flag();
