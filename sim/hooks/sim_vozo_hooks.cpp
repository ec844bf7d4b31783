// The simulator program's definitions of the core's program hooks
// (sim/control/sim_program_hooks.h): all neutral; the number cells handed
// to spool_num_list are freed.
#include <cstdio>

#include "lib/xpt/sim_alloc.h"
#include "sim/control/sim_program_hooks.h"
#include "sim/sim_vec.h"

int call_atg_terminate(int) { return 0; }

int atg_interrupt_option(int, char*) {
  std::fputs("\n", stdout);
  std::fputs("Unrecognized response!\n", stdout);
  std::fflush(stdout);
  return 0;
}

int dft_collect_data(int value) { return value; }

const char* atg_lookup_global_pin_freeze(int) { return nullptr; }

int print_bml_var_value(sim_symbol*) { return 0; }

num_descr* alloc_num_descr(int) { return nullptr; }

int spool_num_list(num_descr* list) {
  while (list != nullptr) {
    num_descr* next = list->next;
    m_free(list, sizeof(num_descr));
    list = next;
  }
  return 0;
}
