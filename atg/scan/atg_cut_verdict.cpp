// The sequential search's verdicts checked on the flip-flop-cut circuit
// (see atg_cut_verdict.h).
#include "atg/atg_cut_verdict.h"

#include <cstdio>

#include "atg/atg_dalg.h"
#include "atg/atg_dirad.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_run.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

namespace {

// Whether every state element is a D flip-flop. The elements' types are
// set once, when the gate model is built (each build allocates its own
// gate table), so the walk over the elements is made once per model
// instead of once per target.
bool only_d_flip_flops() {
  static const atg_gate* const* model = nullptr;
  static int elements = -1;
  static bool answer = false;
  if (model == gate_buf && elements == no_comp) return answer;
  answer = true;
  for (int g = 1; g <= no_comp && answer; ++g) {
    const int t = gate_buf[g]->type;
    if (t == DLATCH || t == MEMCELL || t == RAM || t == MPRAM) answer = false;
  }
  model = gate_buf;
  elements = no_comp;
  return answer;
}

const fault_origin& target_origin() { return el_array[cur_flt_el_num].faults[cur_flt_origin_num]; }

void run_dirad() {
  for (int p = 1; p <= nbr_PI; ++p) backup_vec[p] = 1;
  FAIL = GAVE_UP_B = GAVE_UP_F = GAVE_UP_LOOP = 0;
  Dirad(faulty_gate, faulty_net, stuck_val, target_origin().pin, cpu_limit, global_pin_freeze_list);
}

// The combinational generator on the cut circuit for the current target;
// true when it found a test (in values[0] of the inputs and flip-flops).
bool search_cut_circuit() {
  const int saved_mode = podem_flag;
  podem_flag = 1;
  run_dirad();
  Dirad_deeper_on_give_up(faulty_gate, faulty_net, stuck_val, target_origin().pin, cpu_limit,
                          global_pin_freeze_list);
  podem_flag = saved_mode;
  return !FAIL;
}

// The limit behind the latest give-up, as the log names it.
const char* limit_name() {
  switch (giveup_cause) {
    case GIVEUP_BACKTRACK: return "backtrack";
    case GIVEUP_FORWARD: return "forward";
    case GIVEUP_EVALUATION: return "evaluation";
    case GIVEUP_UNDO: return "undo";
    case GIVEUP_TIME: return "time";
    default: return "search";
  }
}

// A search that ended without a test and without a limit: every choice was
// tried, and nothing held back an input.
bool search_was_complete() {
  return FAIL && !GAVE_UP_B && !GAVE_UP_F && !GAVE_UP_LOOP && !cpu_bound && global_pin_freeze_list == nullptr;
}

// Whether the current target can be judged on the cut circuit.
bool cut_verdict_applies() {
  if (comb_loops_flag || !atg_links.atg_combinational_types_only() || !only_d_flip_flops()) return false;
  if (faulty_gate < 1 || faulty_gate > no_comp) return true;
  // A flip-flop's clock, set and clear pins have no site in the cut circuit.
  return gate_buf[faulty_gate]->type != DFF1 || target_origin().pin <= 2;
}

}  // namespace

char atg_cut_verdict(char code, const cut_search_stop* known) {
  if (!cut_verdict_applies()) {
    if (code == 'U' && !DOUBTFUL && !GAVE_UP_B && !GAVE_UP_F) {
      std::fputs("   No proof on the flip-flop-cut circuit for this fault: no verdict.\n", stdout);
      DOUBTFUL = 1;
    }
    return code;
  }
  if (scan_flag) {
    const int saved_b = GAVE_UP_B, saved_f = GAVE_UP_F;
    if (known != nullptr && known->stopped && known->vector == vector_count) {
      // The search made before the time frames, on the same circuit and
      // fault: it stopped at a work limit and would again.
      FAIL = 1;
      cpu_bound = 0;
      GAVE_UP_B = known->gave_up_b;
      GAVE_UP_F = known->gave_up_f;
      GAVE_UP_LOOP = known->gave_up_loop;
      giveup_cause = known->cause;
    } else if (search_cut_circuit()) {
      atg_links.atg_apply_scan_test();
      if (target_origin().status != UNDETECTED) {
        std::fputs("   Test found with the flip-flops scanned.\n", stdout);
        return 'D';
      }
      GAVE_UP_B = saved_b;
      GAVE_UP_F = saved_f;
      return code;
    }
    if (search_was_complete()) {
      std::fputs("   No test with the flip-flops scanned: redundant.\n", stdout);
      DOUBTFUL = 0;
      return 'U';
    }
    // Stopped at a limit: filed as given up, its limit the reason.
    std::printf("   The search with the flip-flops scanned stopped at the %s limit.\n", limit_name());
    if (!GAVE_UP_B && !GAVE_UP_F) GAVE_UP_B = 1;
    return 'U';
  }
  if (code != 'U' || DOUBTFUL || GAVE_UP_B || GAVE_UP_F) return code;
  if (!search_cut_circuit()) {
    if (search_was_complete()) {
      std::fputs("   No test even with every flip-flop cut: redundant.\n", stdout);
      GAVE_UP_B = GAVE_UP_F = 0;
      return 'U';
    }
    std::printf("   The search with every flip-flop cut stopped at the %s limit: no proof.\n", limit_name());
  } else {
    std::fputs("   Testable with every flip-flop cut: no proof from this state, no verdict.\n", stdout);
  }
  GAVE_UP_B = GAVE_UP_F = 0;
  DOUBTFUL = 1;
  return 'U';
}

bool atg_cut_redundant_first(cut_search_stop& stop) {
  stop = cut_search_stop{};
  if (!scan_flag || !cut_verdict_applies()) return false;
  const bool found = search_cut_circuit();
  if (!found && !search_was_complete() && !cpu_bound && global_pin_freeze_list == nullptr) {
    stop.stopped = true;
    stop.gave_up_b = GAVE_UP_B;
    stop.gave_up_f = GAVE_UP_F;
    stop.gave_up_loop = GAVE_UP_LOOP;
    stop.cause = giveup_cause;
    stop.vector = vector_count;
  }
  if (found || !search_was_complete()) {
    FAIL = GAVE_UP_B = GAVE_UP_F = GAVE_UP_LOOP = 0;
    DOUBTFUL = 0;
    return false;
  }
  std::fputs("   No test with the flip-flops scanned: redundant.\n", stdout);
  DOUBTFUL = 0;
  GAVE_UP_B = GAVE_UP_F = 0;
  return true;
}
