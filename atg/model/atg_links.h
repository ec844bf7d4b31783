// What the lower floors of the generator (gate model, combinational and
// sequential search, scan, compaction) need of the floors above them: the
// scan operations and vector application of the run, its random bits, its
// end, the bidirectional-port checks, and the sequential floor's feedback
// values that the combinational search loads.
//
// A lower floor never names a function of a higher one. Every such service
// sits in `atg_links`, a table of function pointers whose defaults are
// neutral (nothing done, 0, false or the argument returned); the run floor
// fills it at start-up (`atg_install_links`, run/atg_install_links.h), so
// that a test linking a lower floor alone runs without the floors above.
#pragma once

#include <vector>

struct net_short;
struct pin_cond;

// The table of the higher floors' services. Every entry is always set
// (never null). Each entry is the function of the same name, described in
// the header named with it.
struct atg_links_table {
  // --- the run: vector application (run/atg_vozo.h) ---
  void (*vector_vozo)();
  int (*atg_put_vec_char)(int p, char c);

  // --- the run: scan operations of -sf/-sp runs (run/atg_pscan.h) ---
  int (*discard_partial_scan_stimuli)(int value);
  int (*flush_faults_in_pscanFFs)(int scan, int deactivate);
  void (*insert_values)();
  int (*process_waiting_scan_in_outs)();
  int (*ps_deactivate_ffs)(pin_cond* list);
  int (*vozo_DO_change_these_FFs_to_given_vals)(pin_cond** list, int check);
  // run/atg_fault_loop.h: scan-in and capture of the combinational test.
  void (*atg_apply_scan_test)();

  // --- the run: bidirectional ports (run/atg_conflicts.h) ---
  int (*check_bidirectional_conflicts)();
  char (*bid_last_driven)(int i);

  // --- the run: start-up services (run/atg_sinit.h, run/atg_run.h) ---
  void (*atg_mark_supply_positions)(std::vector<char>& flags, int size, bool gates);
  void (*natg_assign_join_clocks)(int gate, int value, const net_short* from, int target);
  bool (*atg_combinational_types_only)();

  // --- the run: random bits and the end of run ---
  int (*rand_one_bit_value)();          // run/atg_random_fill.h
  int (*call_atg_terminate)(int code);  // run/atg_terminate.h; the run's entry never returns

  // --- the sequential floor (seq/atg_vecseq.h) ---
  void (*load_feedback_elems)();
};

// The installed table (neutral until atg_install_links fills it).
extern atg_links_table atg_links;
