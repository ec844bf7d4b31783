// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

#include <map>
#include <utility>

#include "sim/sim_logic.h"
#include "sim/stimulus/sim_run.h"
#include "sim/sim_model.h"
#include "sim/sim_ram.h"

int sim_is_pp_cond_true(const pp_cond_node* cond) { return cond == nullptr || cond->type == 0 ? 1 : 0; }
int ram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int mpram_gate(sim_el_pin*, sim_el*) { return LS_AX; }

void sim_copy_fault_ram_states_to_good(int, fault_id) {}

namespace {
// The stand-in memory contents: element and address to value.
std::map<std::pair<int, uint32_t>, uint8_t>& ram_contents() {
  static std::map<std::pair<int, uint32_t>, uint8_t> contents;
  return contents;
}
const ram_mem* ram_of(int el) {
  if (el < 1 || el > element_count || el_supp_array == nullptr) return nullptr;
  const ram_mem* r = el_supp_array[el].storage;
  return r != nullptr && r->addr_bits > 0 ? r : nullptr;
}
}  // namespace

int sim_get_ram_addr_data(int el, uint32_t addr) {
  const ram_mem* r = ram_of(el);
  if (r == nullptr || addr >= r->addresses) return 5;
  auto it = ram_contents().find({el, addr});
  return it == ram_contents().end() ? static_cast<int>(LS_AX) : it->second;
}

void sim_put_ram_addr_data(int el, int value, uint32_t addr, int) {
  const ram_mem* r = ram_of(el);
  if (r == nullptr || addr >= r->addresses || value < 0 || value > 2) return;
  ram_contents()[{el, addr}] = static_cast<uint8_t>(value);
}
int fault_ram_gate(uint8_t*, fault_id, sim_el*) { return LS_AX; }
int fault_mpram_gate(uint8_t*, fault_id, sim_el*) { return LS_AX; }
void sim_converge_fault_ram_mem(int, fault_id) {}
