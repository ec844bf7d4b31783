// Stand-ins of the stimulus subsystem's later issues (see stimulus_standins.h).
#include "sim/stimulus/stimulus_standins.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <cmath>
#include <cstdio>
#include <utility>

#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/sim_model.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_query.h"

int scan_vector_count = 0;

void sim_execute_bvc_event(sim_bvc_event*) {}
void sim_execute_bvc_repeat(sim_breakpnt* bp) { bp->done = 1; }
void sim_free_bvc_event(sim_bvc_event*) {}
void sim_free_bvc_repeat(sim_bvc_repeat*) {}
void sim_read_bvc_header() { sim_stop_flag = SIM_STOP_NO_VECTORS; }
void sim_read_bvc_vector() {}
void sim_read_vcd_header() { sim_stop_flag = SIM_STOP_NO_VECTORS; }
void sim_read_vcd_vector() {}
void sim_validate_serial_scan_in() {}
int sim_is_serial_scan_in_vector() { return 0; }

void initialize_serialize_cmd() {}
void sim_setup_serialize(int) {}

namespace {
std::string lower(const char* text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
void free_text(char*& text) {
  if (text != nullptr) m_free(text, std::strlen(text) + 1);
  text = nullptr;
}
}  // namespace

void sim_compile_scan_chains() {
  int number = 0;
  std::unordered_map<std::string, sim_scan_chain*> by_name;  // lower-case name, first chain
  std::unordered_map<sim_scan_chain*, sim_scan_cell**> tails;
  for (sim_scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    c->number = ++number;
    c->cell_count = 0;
    by_name.try_emplace(lower(c->name), c);
    sim_scan_cell** tail = &c->cells;
    while (*tail != nullptr) tail = &(*tail)->next;
    tails[c] = tail;
  }
  pscan_struct.chain_count = number;
  sim_scan_cell* cell = pscan_struct.pending_cells;
  pscan_struct.pending_cells = nullptr;
  while (cell != nullptr) {
    sim_scan_cell* next = cell->next;
    cell->next = nullptr;
    const auto found = by_name.find(lower(cell->chain_name));
    sim_scan_chain* chain = found == by_name.end() ? nullptr : found->second;
    const bool scan_el = sim_get_num_descr_entry(cell->element, pscan_struct.scan_elements) != nullptr;
    if (chain == nullptr || !scan_el) {
      if (chain == nullptr)
        sim_xpt_err(2, 22301, "Scan chain '%s' not found for scan element %s.", cell->chain_name,
                    sim_get_el_name(cell->element));
      else
        sim_xpt_err(2, 22300, "Scan chain '%s' virtual scan element %s not found.", cell->chain_name,
                    sim_get_el_name(cell->element));
      free_text(cell->chain_name);
      m_free(cell, sizeof(sim_scan_cell));
    } else {
      free_text(cell->chain_name);
      cell->chain = chain->number;
      sim_scan_cell**& tail = tails[chain];
      *tail = cell;
      tail = &cell->next;
      if (++chain->cell_count > pscan_struct.max_chain_cells) pscan_struct.max_chain_cells = chain->cell_count;
    }
    cell = next;
  }
}

sim_scan_chain* sim_free_scan_chain_list(sim_scan_chain* list) {
  while (list != nullptr) {
    sim_scan_chain* next = list->next;
    for (sim_scan_cell* c = list->cells; c != nullptr;) {
      sim_scan_cell* n = c->next;
      free_text(c->chain_name);
      m_free(c, sizeof(sim_scan_cell));
      c = n;
    }
    spool_pin_cond_list(list->controls);
    spool_pin_cond_list(list->clocks);
    free_text(list->name);
    m_free(list, sizeof(sim_scan_chain));
    list = next;
  }
  return nullptr;
}

int is_valid_scan_clock_net(int) { return 0; }
