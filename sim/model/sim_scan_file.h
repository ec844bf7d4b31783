// The scan file reader: which storage elements are scan elements, how they
// are chained, which nets are scan-out and test points and test-mode inputs,
// and which scan design rules the file overrides. It fills `pscan_struct`
// and `tm_control_struct` (sim/kernel/sim_scan_descr.h) with the records of
// sim_scan_records.h, once per run, during the core's start-up.
//
// The file (`pscan_struct.scan_file_name`, by default <model>.scn) is read
// only under full scan (-sf), partial scan (-sp) or test mode (-st). Under
// full scan a missing file is first written as the automatic full-scan list
// (every DFF1 and DLATCH element) and then read. Errors in the file are all
// reported with their line numbers and then end the run (21657).
#pragma once

// Reads the scan file as the scan and test-mode options ask (nothing when
// none is on). Called once by the core's start-up after the circuit is
// loaded; fatal conditions end the program through the message layer.
void sim_read_scn_file();

// Adds one storage element to the scan list at run time. Returns 1 and
// changes nothing when the element already is a scan element, is no scan
// storage element, or no list cell can be had (alloc_num_descr gives none);
// otherwise appends it, rebuilds the copy list, redoes the dead-end marking
// and returns 0.
int sim_add_ff_to_scan(int el);

// 1 when the element can be a scan element: a DFF1 or DLATCH, or (outside
// the test generator) a user-defined primitive with state.
int sim_el_is_scan_storage(int el);

// Writes the automatic full-scan list to `file_name` (complete or absent):
// "-- " and the program banner, "-- SCAN_FFS FULL", an empty line, then
// "SCN <name>" for every DFF1 and DLATCH element in element order. Returns
// false when the file cannot be written.
bool sim_write_full_scan_list(const char* file_name);
