// The neutral services of the higher floors (see atg_links.h).
#include "atg/atg_links.h"

#include <cstddef>

namespace {

// One default serves every entry of its signature that needs the same result, as no_int does for
// three. Only no_supply writes to its caller's data: it makes flags exactly size zeros, and a size
// of -3 leaves it empty.
void nothing() {}
int no_int() { return 0; }
int no_put(int, char) { return 0; }
int same(int value) { return value; }
int no_flush(int, int) { return 0; }
int no_list(pin_cond*) { return 0; }
int no_scan_in(pin_cond**, int) { return 0; }
char no_driven(int) { return 0; }
void no_supply(std::vector<char>& flags, int size, bool) { flags.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0); }
void no_join(int, int, const net_short*, int) {}
bool no_flag() { return false; }
int no_end(int) { return 0; }

}  // namespace

// Function addresses are constants, so the table is filled before any dynamic initializer runs.
// Entries must keep the member order of atg_links_table, and a member left out here would be a
// null pointer.
atg_links_table atg_links = {
    .vector_vozo = nothing,
    .atg_put_vec_char = no_put,
    .discard_partial_scan_stimuli = same,
    .flush_faults_in_pscanFFs = no_flush,
    .insert_values = nothing,
    .process_waiting_scan_in_outs = no_int,
    .ps_deactivate_ffs = no_list,
    .vozo_DO_change_these_FFs_to_given_vals = no_scan_in,
    .atg_apply_scan_test = nothing,
    .check_bidirectional_conflicts = no_int,
    .bid_last_driven = no_driven,
    .atg_mark_supply_positions = no_supply,
    .natg_assign_join_clocks = no_join,
    .atg_combinational_types_only = no_flag,
    .rand_one_bit_value = no_int,
    .call_atg_terminate = no_end,
    .load_feedback_elems = nothing,
};
