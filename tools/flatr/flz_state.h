// The flattener's run state: the options record and the counters record
// that the program makes once (flzInit) and every stage reads and updates,
// the hierarchy name tables namsmodels and namscomps, the rejection counter
// and the top model's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Options record, made by FLZ_NewState with its defaults.
struct flz_state {
  int split = 1;              // split bidirectional top ports, resolve wired nets (always 1)
  int technology = 3;         // 1 TTL, 2 ECL, 3 CMOS
  int behav_model = 0;        // 1 while the module being expanded has behaviour models
  int wired_type = 35;        // primitive type of variable-strength wired nets (WIRED_BUS)
  int hier_map = 0;           // -m h
  int flat_map = 0;           // -m f
  int report_limit_mode = 1;  // 1: at most 50 reports per code; 0 (-e): no limit
};

// Counters record, made by FLZ_NewCounts zero-filled.
struct flz_counts {
  int bidir_ports = 0;      // bidirectional port count of the module being loaded
  int n_models = 0;         // modules loaded so far (the last module number)
  int max_models = 0;       // capacity of namsmodels
  int comp_counter = 0;     // negated number of the last namscomps record
  int max_comps = 0;        // capacity of namscomps
  int final_nets = 0;       // final net counter
  int wired_gates = 0;      // wired elements added
  int wired_nets = 0;       // wired nets added
  int wirenet_base = 0;     // highest WIRE_NET_n number among the loaded names
  int wiregate_base = 0;    // highest WIRE_GATE_n number among the loaded names
  int flat_elems = 0;       // flat element total
  int flat_nets = 0;        // flat net total
  int max_glob_nets = 0;    // capacity of glob_nets
  int max_glob_comps = 0;   // capacity of glob_comps
};

// Hierarchy name file entry of one module (indexed by module number from 1).
struct flz_nam_smodel {
  std::string name;
  int ports = 0;
  int comps = 0;
  int nets = 0;                          // named nets
  std::vector<std::string> port_names;   // from 1 (entry 0 unused)
  std::vector<std::string> comp_names;   // from 0
  std::vector<std::string> net_names;    // from 1 (entry 0 unused)
};

// Hierarchy name file record of one flattened instance or of the top.
struct flz_nam_scomp {
  int model = 0;                  // module number
  std::vector<int32_t> pins;      // {mode, final net} per port of the module
  std::vector<int32_t> comps;     // flat element number, or -record number
  std::vector<int32_t> nets;      // final net per named net (from 1)
};

// The run's tables and values named by the flattener's stages.
extern std::vector<flz_nam_smodel> namsmodels;  // size = capacity + 1 (index from 1)
extern std::vector<flz_nam_scomp> namscomps;    // size = capacity + 1 (index from 1)
extern int rejection_err;                       // rejected elements; no .ckt when not 0
extern std::string modelname;                   // the top model from the command line

// Exit status of a run whose rejected elements (-400, -402, -403) left it
// without a compiled circuit.
inline constexpr int FLZ_EXIT_REJECTED = 2;

// A new options record with its defaults.
flz_state* FLZ_NewState();
// A new zero-filled counters record.
flz_counts* FLZ_NewCounts();
// Makes both records, sets both capacities to 25 and allocates namsmodels and
// namscomps; called once by the program before it scans its options.
void flzInit(flz_state** state, flz_counts** counts);
