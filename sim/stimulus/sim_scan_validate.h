// Validation and search of the actual scan chains: every chain must be
// present in the circuit (each cell reached from the previous one through
// combinational logic under scan mode, each cell clocked by a scan clock,
// pins on primary inputs and outputs, no conflicting pin shared between
// chains); the chain search locates the chains when the scan file gives
// them only in part and writes each attempt to the <model>.rsc report.
#pragma once

struct scan_chain;
struct scan_chain_cell;

// Checks the chain list: 0 valid, 1 invalid. `report` prints the per-chain,
// per-cell and pairwise messages; `keep_going` goes on after the first
// problem (and prints the count messages). No chain at all: abort 22344.
int validate_actual_scan_chains(int report, int keep_going);
// The chain search (at most 4 iterations); 0 found, 1 not found (the chains
// of the last iteration stay).
int locate_actual_scan_chains();
// For the pattern writers: 1 when usable chains exist (validated, accepted
// by the cell count, or found by the search), else 0.
int sim_validate_actual_chains();

// The parts of the search and the checks.
int try_add_scan_cell(int iteration, scan_chain_cell* cell, scan_chain* chain);
int find_scan_data_in(scan_chain_cell* cell, scan_chain* chain);
int find_scan_clock(scan_chain_cell* cell, scan_chain* chain);
int validate_scan_chain(scan_chain* chain, int report, int keep_going);
int validate_scan_cell_paths(scan_chain* chain, scan_chain_cell* cell, int report, int keep_going);
