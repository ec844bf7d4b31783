// The run control's service table with its neutral defaults (see
// sim_run_links.h).
#include "sim/kernel/sim_run_links.h"

namespace {

void nothing() {}
void no_event(event_link*) {}
int no_chains() { return 0; }
void no_scan_in(pin_cond*) {}
void no_timepl(FILE*, const timepl*, int) {}
void no_vcd_event(int, int) {}

}  // namespace

sim_run_link_table sim_run_links = {
    nothing, nothing, nothing, nothing, nothing, no_event, no_chains, no_scan_in, no_timepl, no_vcd_event,
};
