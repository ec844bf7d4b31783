// The installed program-hook table and the neutral table (see
// sim_program_hooks.h).
#include "sim/kernel/sim_program_hooks.h"

#include <cstdio>

#include "lib/xpt/sim_alloc.h"
#include "sim/sim_vec.h"

namespace {

// Holds the one table of program hooks that the core calls through, along with the neutral
// functions that fill its gaps. The table starts as a copy of the neutral one, and installing
// replaces it entry by entry, with a neutral function wherever the program gave null. Callers can
// therefore call any hook without testing it for null.
int neutral_terminate(int) { return 0; }

int neutral_interrupt_option(int, char*) {
  std::fputs("\n", stdout);
  std::fputs("Unrecognized response!\n", stdout);
  std::fflush(stdout);
  return 0;
}

int neutral_collect_data(int value) { return value; }

const char* neutral_pin_freeze(int) { return nullptr; }

int neutral_bml_var_value(sim_symbol*) { return 0; }

num_descr* neutral_alloc_num_descr(int) { return nullptr; }

int neutral_spool_num_list(num_descr* list) {
  while (list != nullptr) {
    // The link must be read before the cell is freed.
    num_descr* next = list->next;
    m_free(list, sizeof(num_descr));
    list = next;
  }
  return 0;
}

}  // namespace

int sim_keep_num_list(num_descr*) { return 0; }

// Being constexpr lets this table initialise the constinit installed_hooks below, so the hooks
// already work while other files' static objects are being constructed.
extern constexpr core_program_hooks sim_neutral_program_hooks = {
    neutral_terminate,    neutral_interrupt_option, neutral_collect_data,   neutral_pin_freeze,
    neutral_bml_var_value, neutral_alloc_num_descr,  neutral_spool_num_list,
};

namespace {

// The table the core calls through; one per process, set at start-up.
constinit core_program_hooks installed_hooks = sim_neutral_program_hooks;

template <typename F>
F or_neutral(F entry, F neutral) {
  return entry != nullptr ? entry : neutral;
}

}  // namespace

void sim_install_program_hooks(const core_program_hooks& hooks) {
  const core_program_hooks& n = sim_neutral_program_hooks;
  // The whole table is rebuilt: an entry null in a later call goes back to the neutral function,
  // not to the one installed before.
  installed_hooks = {
      or_neutral(hooks.call_atg_terminate, n.call_atg_terminate),
      or_neutral(hooks.atg_interrupt_option, n.atg_interrupt_option),
      or_neutral(hooks.dft_collect_data, n.dft_collect_data),
      or_neutral(hooks.atg_lookup_global_pin_freeze, n.atg_lookup_global_pin_freeze),
      or_neutral(hooks.print_bml_var_value, n.print_bml_var_value),
      or_neutral(hooks.alloc_num_descr, n.alloc_num_descr),
      or_neutral(hooks.spool_num_list, n.spool_num_list),
  };
}

const core_program_hooks& sim_program_hooks() { return installed_hooks; }
