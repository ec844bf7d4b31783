// Back-annotation of the circuit with the delays of an SDF file: each
// IOPATH becomes a pin-to-pin delay record (sim_pp_delay.h) on the element
// that drives the output port, and the instance's gate delays are cleared;
// PORT and INTERCONNECT entries are bound after the whole file is read.
#pragma once

#include <string>
#include <vector>

#include "sim/model/sim_sdf_records.h"

// Reads and binds the delay file named by sdf_file_name (once, during
// circuit initialisation, after the model is loaded). 0 when the file
// cannot be opened, 2 when the parse failed (cells before the error are
// bound), 1 otherwise.
int sim_read_sdf();

// The SDF reader's initialisation hook, called at program start: nothing
// to do.
void init_apf();

// Binds one finished CELL (the grammar's action): its DELAY entries'
// IOPATHs at once, PORT and INTERCONNECT entries deferred to the end of the
// file.
void cell_timing_spec(const std::string& celltype, const sdf_instances& insts, std::vector<sdf_timingspec>& specs);

// One user of a net as a path source: the (instance path, element) pairs
// that received a record from it, newest first.
struct pp_net_user {
  uint8_t kind;        // the absval kind that made the record
  std::string inst;    // instance path
  int el;
  pp_net_user* next;
};
// Indexed 0..net_count; null until the first record.
extern std::vector<pp_net_user*> pp_net_users;

// Resets the binding's run state (instance-failure count, deferred list) —
// for tests that read several files in one process.
void sim_sdf_reset_for_test();
