// The delay-file grammar: parses a whole SDF text, builds the records of
// sim_sdf_records.h and hands each finished CELL to a callback (the
// binding's cell_timing_spec). The parse stops at the first syntax error;
// cells finished before it keep their effect.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/model/sim_sdf_records.h"

// The reader state kept from file to file: the time scale (picoseconds per
// SDF time unit, 10 at start), the count of unsupported constructs met and
// the hierarchy divider ('.' or '/').
struct sdf_parser_state {
  double scale = 10.0;
  int unsupported = 0;
  char divider = '.';
};
extern sdf_parser_state sdf_state;

using sdf_cell_action =
    std::function<void(const std::string& celltype, const sdf_instances& insts, std::vector<sdf_timingspec>& specs)>;

// Parses the text of the file `file_name` (named in messages). Returns 0 on
// success, 1 after a syntax error (message 23009) or a nesting too deep
// ("yacc stack overflow"). Unsupported constructs give 23010 and are
// counted. Throws sdf_scan_fatal for the scanner's fatal conditions.
int sdf_parse(std::string_view text, const char* file_name, const sdf_cell_action& on_cell);

// Picoseconds per unit: "s" 1e12, "ms" 1e9, "us" 1e6, "ns" 1000, "ps" 1,
// "fs" 0.001 (any case), times the value; 100 for any other unit.
double build_scalefactor(double value, const char* unit);

// A number of the file in simulation time units: (v x scale +
// half_ps_precision) / ps_precision.
float sdf_convert_time(double v);
