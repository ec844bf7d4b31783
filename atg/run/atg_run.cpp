// The test generator's entry and start-up order (see atg_run.h).
#include "atg/atg_run.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "atg/atg_commands.h"
#include "atg/atg_compaction.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_hooks.h"
#include "atg/atg_install_links.h"
#include "atg/atg_loops.h"
#include "atg/atg_options.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_phase.h"
#include "atg/atg_scan_report.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_tap.h"
#include "atg/atg_terminate.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_read_circuit.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_scan_validate.h"

namespace {

bool is_state_type(int t) { return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM; }

// Element types the combinational generator does not handle.
constexpr int kSequentialOnlyTypes[] = {WIRED_REG, BUFIF0, BUFIF1, NOTIF0, NOTIF1, NAND_LATCH, NOR_LATCH,
                                        NMOS,      PMOS,   RNMOS,  RPMOS,  INVF,   CMOS,       RCMOS,
                                        PULLUP,    PULLDOWN};

// The state store must stay addressable with 32-bit offsets; a frame count
// that makes it larger is refused like a malformed command line.
void check_state_store_size() {
  const long long bytes = static_cast<long long>(ff_count) * (static_cast<long long>(MAX_BACK_FRAMES) + 1);
  if (bytes <= INT32_MAX) return;
  xpt_err(stdout, XPT_ERROR, 500008, "Command-line: valid integer expected for '%s'.\n", "-seq_back_frames");
  std::fflush(stdout);
  std::exit(92);
}

}  // namespace

bool atg_combinational_types_only() {
  for (int t : kSequentialOnlyTypes)
    if (sim_gate_type_count[t] > 0) return false;
  return sim_udp_gate_type_count == 0;
}

void init_dalg() {
  gen_gate_structure_from_vozo();
  podem_flag = weski ? (scan_flag ? 1 : 0) : (ff_count == 0 ? 1 : 0);
  if (!atg_combinational_types_only()) podem_flag = 0;
  // With full scan a possible detection (an X against a known value in a
  // scan element) is usually made hard by a later scan-in: such faults stay
  // simulated, and targets, until then (a start-up command may turn it off).
  if (scan_flag) keepsim_probables = 1;

  for (int g = 1; g <= no_comp + nbr_PI; ++g) gate_buf[g]->scan_mark = 0;
  if (scan_flag || save_use_partial_scan_flag) {
    for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next)
      if (n->number >= 1 && n->number <= no_comp) gate_buf[n->number]->scan_mark = 3;
    if (save_use_partial_scan_flag && pscan_struct.scan_elements == nullptr) {
      std::fputs("  *****  ERROR: Partial scan asked but no list of scan ffs present\n", stdout);
      std::fputs("\n           !!!!!!!    PARTIAL  SCAN   DISABLED    !!!!!!!\n", stdout);
      save_use_partial_scan_flag = 0;
      pscan_struct.partial_scan = 0;
    }
  }
  if (scan_out_seed_vectors && pscan_struct.scan_elements == nullptr)
    sim_xpt_err(3, 714, "Scan file was not specified for -SS option.");
}

void gen_scan_list() { sim_allocate_ps_stimulus_list(); }

// The state-element records (one per flip-flop, indexed by its ff_index,
// last value X) and the per-input counters of the random phases.
void atg_alloc_run_records() {
  if (ff_count > 0) {
    flip_flop_array = static_cast<flip_flop_rec*>(m_alloc(sizeof(flip_flop_rec) * static_cast<size_t>(ff_count)));
    for (int g = 1; g <= no_comp; ++g)
      if (is_state_type(gate_buf[g]->type)) {
        flip_flop_array[gate_buf[g]->ff_index].gate = g;
        flip_flop_array[gate_buf[g]->ff_index].last_value = 2;
      }
  }
  zeros_count_array = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * static_cast<size_t>(nbr_PI + 1)));
  ones_count_array = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * static_cast<size_t>(nbr_PI + 1)));
  join_flag_array = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(in_pin_count) + 4));
}

void atg_start_up(int argc, char** argv, const char* description) {
  // 1, 2. Identity, output stream, start values, the arguments.
  xpt_init_xpt_env("ATG", "Test Pattern Generator", KYP_RELEASE_STRING, description);
  sim_reset_command_output();
  sim_control_install_links();
  sim_install_program_hooks(atg_program_hooks);
  atg_install_links();
  sim_stdout = stdout;
  sim_stdin = stdin;
  natg_flag = 1;
  keepsim_undetectables = 1;
  vector_limit = 200000;
  simmain_argc = argc;
  simmain_argv = argv;
  // 3. Options.
  atg_parse_options(argc, argv);
  atg_check_options();
  // 4, 5. Identity for the core, commands, the core's start-up.
  atpg_flag = 1;
  fault_sim_flag = 1;
  initialize_natg_cmd();
  sim_init_circuit();
}

void atg_main(int argc, char** argv) {
  atg_start_up(argc, argv, "ATG - generates test vectors for a circuit from its structural description.");
  // 6. Scan chain validation.
  if (validate_scan_chains_flag && pscan_struct.chain_count > 0 && validate_actual_scan_chains(1, 0) != 0 &&
      locate_actual_scan_chains() != 0)
    sim_xpt_err(4, 99999, "Incorrect scan chain definition.");
  // 7. Incoming vector and supply nets.
  if (incoming_vector_array != nullptr) incoming_vector_array[0] = 'X';
  if (xpt_supply1_nets_ptr != nullptr) VCC_net_num = xpt_supply1_nets_ptr->net;
  if (xpt_supply0_nets_ptr != nullptr) GND_net_num = xpt_supply0_nets_ptr->net;
  // 8. The gate model and the first side lists.
  init_dalg();
  check_state_store_size();
  find_bids();
  find_wire_bus_list();
  identify_VCC_GND_clr_vectors();
  // 9. and 10. State-element records and per-input counters.
  atg_alloc_run_records();
  // 11. Full scan needs every state element in the scan file.
  if (scan_flag && ff_count != pscan_struct.scan_element_count)
    sim_xpt_err(4, 713,
                " The '-SF' option (full scan) is not compatible with the existing scn file.\n"
                " The existing scn file contains %d FFs, but should contain %d FFs.\n"
                " Please delete the existing scn file before proceeding with ATG full scan.\n",
                pscan_struct.scan_element_count, ff_count);
  // 12. Validation mode: combinational or full-scan circuits only.
  if (atg_target_validation_flag) {
    if (ff_count == 0 || scan_flag) {
      inhibit_D_random = 1;
      sim_atg_rtest_detect_only_fault_ID = 4294967295ULL;
      sim_atg_rtest_use_suspend_flag = 0;
      if (probable_threshold != 0) probable_threshold = 1;
      std::fputs("Dirad/vozo validation option is enabled\n", stderr);
    } else {
      atg_target_validation_flag = 0;
    }
  }
  // 13, 14. Testability numbers, output lists.
  execute_and_read_tap(argc, argv);
  create_tri_state_list();
  make_PO_transition_count_list();
  // 15, 16. Scan stimulus list, combinational loops.
  if (ff_count > 0 && scan_flag) gen_scan_list();
  if (comb_loops_flag) {
    dep_look_for_loops();
    cut_all_loops();
    create_feedback_list();
  }
  // 17. Scan rules, start-up command files, clocks, initialisation.
  ps_check_out_all_scan_rules();
  sim_source_startup_file();
  update_join_flag_array();
  extract_timepl_info();
  sinit_input();
  // 18. Random phases.
  if (scan_flag && !inhibit_D_random) random_scan();
  if (ff_count == 0 && !inhibit_D_random) D_random();
  // 19. Numbers into the model, state store.
  load_scoap_numbers();
  alloc_state_info();
  // 20, 21. The fault loop once, the end of run.
  try_hard_to_deactivate = 1;
  scontrol();
  atg_compact_vectors();
  call_atg_terminate(0);
  std::exit(0);  // not reached: the end of run leaves the process
}
