// The zero-time reset run before every port combination (see
// cell_implication.h): the kernel's time-0 state, from Z and with no delay.
#include "lib/xpt/xpt_prim.h"
#include "programs/kyp_vavavu/cell_implication.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

void initialize_circuit_at_time_zero() {
  // Nothing of the previous combination may still be pending.
  for (int n = 1; n <= net_count; ++n) delete_all_events(n);
  sim_force_nets_at_time_zero();
  for (int n = 1; n <= element_count; ++n) {
    sim_el& e = el_array[n];
    if (e.pins == nullptr || e.outputs < 1) continue;
    e.state = 0;
    int c;
    if (e.type >= KYP_BML_FIRST && e.type <= KYP_BML_LAST) {
      // A behaviour-model element is evaluated once and starts at Z.
      evaluate(&e);
      c = sim_assign_el_strength(n, LS_FX, 1);
    } else {
      int no_delay = 0;  // every initial output goes out at delay 0 here
      c = sim_initial_output(n, LS_FX, &no_delay);
    }
    const int out = e.pins[0].net;
    if (out <= 0 || out > net_count) continue;
    assign_net_and_timepl(&net_array[out], c, 0);
  }
}
