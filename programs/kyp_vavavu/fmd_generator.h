// The IDDQ fault-model generator: enumerates every combination of values at
// the ports of a compiled cell, keeps those the cell can show, lets the
// core's IDDQ detection find the element faults each one detects, and
// writes the cell's model to <model>.out.fmd in the IDDQ fault model format.
//
// Port list: the cell's primary inputs, then its primary outputs, in net
// order. A net named "<port>___I" is the input side of the bidirectional
// port <port>: it is not listed, and the output <port> drives it with its
// own value. Combinations: 2^inputs x 3^outputs, the input part counting in
// binary and the output part in base 3 over 0, 1, Z, the last port changing
// fastest; combination k is built from k, never stored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct sim_net;

// One port of the cell (allocated once, never freed).
struct fmd_port {
  int32_t net;
  fmd_port* bidir_input;  // an output's input-side net record, or null
  fmd_port* next;
  uint8_t value;          // the value of the current combination: 0, 1 or 8
  uint8_t is_output;
};

// The largest number of combinations the generator enumerates; a cell with
// more is refused.
inline constexpr uint64_t FMD_MAX_COMBINATIONS = 2147483647u;

// The port list of nets 1..`nets` of `net_records`: the inputs, then the
// outputs with their bidirectional companions. Sets the input, output and
// companion counts read by build_vectors and the header.
fmd_port* build_primary_IO_port_list(int nets, const sim_net* net_records);

// The number of combinations of the port list, 2^inputs x 3^outputs, or
// UINT64_MAX when it does not fit in 64 bits.
uint64_t build_vectors(const fmd_port* first);

// The printable form of combination `index` of a cell with `inputs` inputs
// and `outputs` outputs: "0"/"1" per input, then "0"/"1"/"Z" per output.
std::string fmd_combination_text(int inputs, int outputs, uint64_t index);

// Writes the entries of element `el` for the current combination (faults
// detected in it whose names its model holds) to `out`, with the line
// continuation, and marks them as detected in the run. With `check` set it
// writes nothing and returns 1 when there is such a fault. Each element is
// handled once until its written mark is cleared; returns 0 otherwise.
int create_el_iddq_fmd_entry(int el, std::FILE* out, int check);

// The whole generation for the loaded circuit: output file, port list,
// combinations, total line. Ends the program with status 0.
[[noreturn]] void fmd_generator();
