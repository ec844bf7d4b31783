// The actual scan chains: records, binding, look-ups, listing, release.
#include "sim/kernel/sim_scan_chain.h"

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

// Keeps the scan chains as singly linked lists hanging from the process-wide pscan_struct: chains
// that own their cells, and pending cells that know their chain only by name. Chains and pending
// cells may be added in either order, but the chains must be in place when sim_compile_scan_chains
// runs, since it numbers them, copies each matching pending cell into its chain and frees the
// pending list. The look-ups and the listing walk bound cells only, so they see nothing of a cell
// that is still pending.
scan_chain* sim_new_scan_chain(const char* name, int type) {
  auto* c = new scan_chain;
  c->name = name != nullptr ? name : "";
  c->type = type;
  return c;
}

scan_chain_cell* sim_add_pending_scan_cell(int element, const char* chain_name, int polarity) {
  auto* cell = new scan_chain_cell;
  cell->element = element;
  cell->from_file = 1;
  cell->chain_name = chain_name != nullptr ? chain_name : "";
  cell->polarity = polarity ? 1 : 0;
  // tail walks the links themselves, so an empty list needs no case of its own; appending at the
  // end keeps file order, which binding carries over into the chains.
  scan_chain_cell** tail = &pscan_struct.pending_cells;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = cell;
  return cell;
}

void sim_append_scan_chain(scan_chain* chain) {
  scan_chain** tail = &pscan_struct.chains;
  while (*tail != nullptr) tail = &(*tail)->next;
  chain->next = nullptr;
  *tail = chain;
}

scan_chain_cell* sim_append_scan_cell_copy(scan_chain* chain, const scan_chain_cell* cell) {
  auto* copy = new scan_chain_cell(*cell);
  // The record copy also took over the source's link, which still leads into the source list.
  copy->next = nullptr;
  copy->chain_name.clear();
  // The chain must have its number by now, or the cell keeps 0, the mark of an unbound cell.
  copy->chain_number = chain->number;
  scan_chain_cell** tail = &chain->cells;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = copy;
  ++chain->cell_count;
  if (chain->cell_count > pscan_struct.max_chain_cells) pscan_struct.max_chain_cells = chain->cell_count;
  return copy;
}

void sim_compile_scan_chains() {
  int n = 0;
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    c->number = ++n;
    c->cell_count = 0;
  }
  pscan_struct.chain_count = n;
  for (scan_chain_cell* cell = pscan_struct.pending_cells; cell != nullptr; cell = cell->next) {
    // The first match wins: with chains A and a, in this order, a cell naming a goes to chain A.
    scan_chain* chain = pscan_struct.chains;
    while (chain != nullptr && !xpt_strcaseeq(chain->name.c_str(), cell->chain_name.c_str())) chain = chain->next;
    // A cell that fails either check is reported and left out, and the loop goes on; a missing
    // chain hides a missing element.
    if (chain == nullptr) {
      sim_xpt_err(2, 22301, "Scan chain '%s' not found for scan element %s.", cell->chain_name.c_str(),
                  sim_get_el_name(cell->element));
    } else if (sim_get_num_descr_entry(cell->element, pscan_struct.scan_elements) == nullptr) {
      sim_xpt_err(2, 22300, "Scan chain '%s' virtual scan element %s not found.", cell->chain_name.c_str(),
                  sim_get_el_name(cell->element));
    } else {
      sim_append_scan_cell_copy(chain, cell);
    }
  }
  // The chains hold copies, so the originals can all go; the null returned empties the list head.
  pscan_struct.pending_cells = sim_free_scan_cell_list(pscan_struct.pending_cells);
}

scan_chain_cell* sim_get_scan_el_cell_ptr(int el) {
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->element == el) return cell;
  return nullptr;
}

// Walks in the same order as sim_get_scan_el_cell_ptr, so for one element the two answer with a
// cell and the chain that holds it.
scan_chain* sim_get_scan_el_chain_ptr(int el) {
  for (scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->element == el) return c;
  return nullptr;
}

namespace {

char state_letter(int v) { return v >= 0 && v <= 22 ? logic_state_chr[v] : '?'; }

}  // namespace

void sim_print_scan_chain_defs(FILE* f) {
  if (f == nullptr) return;
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    std::fprintf(f, "--\n--\n");
    const char* type = c->type == SCAN_CHAIN_MD ? "  MD" : c->type == SCAN_CHAIN_MSCD ? "  MSCD" : "  Unknown Type";
    std::fprintf(f, "SCN_CHAIN %s%s", c->name.c_str(), type);
    if (c->controls != nullptr && c->controls->object != 0)
      std::fprintf(f, "  %c %s", state_letter(c->controls->state), sim_get_esc_net_name(c->controls->object));
    else
      std::fprintf(f, "  NO_SCAN_MODE_PIN_FOUND");
    if (c->data_in != 0) std::fprintf(f, "  DATA_IN %s", sim_get_esc_net_name(c->data_in));
    else std::fprintf(f, "  NO_SCAN_DATA_IN_PIN_FOUND");
    if (c->clocks == nullptr || c->clocks->object == 0) {
      std::fprintf(f, "  NO_SCAN_CLOCK_PIN_FOUND");
    } else {
      for (const pin_cond* p = c->clocks; p != nullptr; p = p->next)
        std::fprintf(f, "  CLOCK %c %s", state_letter(p->state), sim_get_esc_net_name(p->object));
    }
    // The head of controls is the scan mode pin handled above, so the CONTROL pins start at the
    // second entry.
    if (c->controls != nullptr)
      for (const pin_cond* p = c->controls->next; p != nullptr; p = p->next)
        std::fprintf(f, "  CONTROL %c %s", state_letter(p->state), sim_get_esc_net_name(p->object));
    if (c->data_out != 0)
      std::fprintf(f, "  DATA_OUT %c %s", state_letter(c->data_out_polarity), sim_get_esc_net_name(c->data_out));
    std::fprintf(f, "\n--\n");
    for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->element != 0)
        std::fprintf(f, "SCN_CHAIN_EL %s  %c %s\n", c->name.c_str(), state_letter(cell->polarity),
                     sim_get_esc_el_name(cell->element));
  }
}

scan_chain_cell* sim_free_scan_cell_list(scan_chain_cell* list) {
  while (list != nullptr) {
    scan_chain_cell* next = list->next;
    delete list;
    list = next;
  }
  return nullptr;
}

scan_chain* sim_free_scan_chain_list(scan_chain* list) {
  while (list != nullptr) {
    scan_chain* next = list->next;
    sim_free_scan_cell_list(list->cells);
    spool_pin_cond_list(list->controls);
    spool_pin_cond_list(list->clocks);
    delete list;
    list = next;
  }
  return nullptr;
}

num_descr* sim_scan_cell_list() {
  // While scan_elements is null, the scan_cells list stands in for it.
  return pscan_struct.scan_elements != nullptr ? pscan_struct.scan_elements : pscan_struct.scan_cells;
}
num_descr*& sim_scan_observation_list() { return pscan_struct.scan_el_copy; }
uint8_t& sim_scan_out_check_flag() { return pscan_struct.run_flags[3]; }
