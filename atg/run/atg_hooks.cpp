// The test generator's table of the core's program hooks (see atg_hooks.h).
// alloc_num_descr and spool_num_list are the number pool (atg_pools.cpp);
// call_atg_terminate is the end of run (atg_terminate.cpp).
#include "atg/atg_hooks.h"

#include <cstdio>

#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_run.h"
#include "atg/atg_terminate.h"
#include "sim/sim_logic.h"

namespace {

int atg_interrupt_option(int choice, char*) {
  switch (choice) {
    case 'q': case 'Q': case 'x': case 'X': call_atg_terminate(0); break;
    case 't': case 'T': print_time_used(0); break;
    default:
      std::fputs("\n", stdout);
      std::fputs("Unrecognized response!\n", stdout);
      break;
  }
  std::fflush(stdout);
  return 0;
}

int atg_collect_data(int value) { return value; }

const char* atg_lookup_global_pin_freeze(int net) {
  if (net <= 0 || net > no_net || net_gate_map == nullptr) return nullptr;
  const int object = net_gate_map[net] - 1;
  for (const pin_cond* e = global_pin_freeze_list; e != nullptr; e = e->next)
    if (e->object == object) return logic_state_str[e->value == '1' ? 1 : 0];
  return nullptr;
}

int atg_print_bml_var_value(sim_symbol*) { return 0; }

}  // namespace

const core_program_hooks atg_program_hooks = {
    call_atg_terminate,
    atg_interrupt_option,
    atg_collect_data,
    atg_lookup_global_pin_freeze,
    atg_print_bml_var_value,
    alloc_num_descr,
    spool_num_list,
};
