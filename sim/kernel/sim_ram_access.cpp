// Memory contents access (see sim_ram_access.h).
#include "sim/kernel/sim_ram_access.h"

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_links.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

namespace {

// The descriptor of a valid memory element, else null.
ram_mem* memory_of(int el) {
  // The number is checked before el_supp_array is indexed with it. The size is not checked here,
  // so a caller that needs a usable address range tests addr_bits itself.
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr) return nullptr;
  if (e->type != RAM && e->type != MPRAM && e->type != CRAM && e->type != CMPRAM) return nullptr;
  return el_supp_array[el].storage;
}

// A fault whose status keeps it simulated.
bool simulated(fault_id f) {
  const int el = fault_id_element(f), i = fault_id_origin_index(f);
  // The id splits into an element and an index into that element's fault origins; an id that falls
  // outside either range counts as not simulated.
  if (el < 1 || el > element_count || i < 0 || el_array[el].faults == nullptr || i >= el_array[el].fault_count) return false;
  const int st = el_array[el].faults[i].status;
  return st == UNDETECTED || st == ATG_GAVE_UP || st == ATG_WONT;
}

int net_number(const sim_net* n) { return static_cast<int>(n - net_array); }

// Merges the known addresses of the memory driving `net` into `merged`.
void merge_known(int net, ram_addr_rec** merged) {
  ram_mem* m = ram_descriptor(sim_get_net_driver_el_num(net));
  if (m == nullptr) return;
  ram_addr_rec* known = ram_known_list(m);
  // Inserting with create set keeps `merged` ascending and free of duplicates: 3 and 7 from one
  // memory and 7 and 9 from another give 3, 7, 9. The new records keep the value X, since the dump
  // takes just their addresses.
  for (ram_addr_rec* r = known; r != nullptr; r = r->next) ram_addr_list_find(merged, ram_rec_addr(r), 1, nullptr);
  // ram_known_list builds a fresh list for its caller, so the records go back to the pool here.
  ram_addr_list_free(&known);
}

}  // namespace

int sim_get_ram_num_addr_bits(int el) {
  const ram_mem* m = memory_of(el);
  return m != nullptr && m->addr_bits > 0 ? m->addr_bits : 0;
}

uint32_t sim_get_ram_num_addr(int el) {
  const ram_mem* m = memory_of(el);
  return m != nullptr && m->addr_bits > 0 ? m->addresses : 0;
}

int sim_get_ram_addr_data(int el, uint32_t addr) {
  ram_mem* m = memory_of(el);
  // The limit of 30 bits matches ram_addr_rec, which keeps the address in the low 30 bits of its
  // word and the value in the top two.
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30 || addr >= m->addresses) return 5;
  return ram_read_good(m, addr);
}

void sim_put_ram_addr_data(int el, int value, uint32_t addr, int force) {
  ram_mem* m = memory_of(el);
  if (value < 0 || value > 2 || m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30 || addr >= m->addresses)
    return;
  if (!force && fault_sim_flag && (wheel_timestep > 0 || m->fault_mems != nullptr)) {
    sim_xpt_err(2, 21903, "RAM data for %s cannot not be altered at time %d.", sim_get_el_name(el),
                static_cast<int>(wheel_timestep));
    return;
  }
  // With recording off, the changed-address list gets no entry, so catch_up has no old value to
  // hand to the fault memories.
  ram_store_good(m, value, addr, 0);
}

void sim_unload_ram_memory(sim_vec* vec, FILE* out) {
  ram_addr_rec* merged = nullptr;
  for (sim_vec_entry* e = vec->first; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      if (e->net != nullptr) merge_known(net_number(e->net), &merged);
    } else if (e->bus != nullptr) {
      for (sim_bus_member* b = e->bus->first; b != nullptr; b = b->next)
        if (b->net != nullptr) merge_known(net_number(b->net), &merged);
    }
  }
  if (!sim_interrupt_trapped_flag) {
    sim_control_links.pr_names_to_file(out, vec, 2, 0);
    // The merged list is sorted, so the lines come out in ascending address order. An interrupt
    // ends the loop between two lines, and the list is still freed below.
    for (ram_addr_rec* r = merged; r != nullptr && !sim_interrupt_trapped_flag; r = r->next)
      sim_control_links.pr_node_table_to_file(out, vec, 2, 0, static_cast<double>(ram_rec_addr(r)));
  }
  ram_addr_list_free(&merged);
}

void sim_clear_set_to_x_ram_faults(int el) {
  ram_mem* m = memory_of(el);
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30) return;
  // This also sets change_state to 0, so a faulty evaluation later in the same delta finds no old
  // values to copy into its fault memory.
  ram_clear_changes(m);
  ram_free_storage(m);
  if (!fault_sim_flag || trial_lsimg) return;
  sim_el& e = el_array[el];
  for (int i = 0; e.faults != nullptr && i < e.fault_count; ++i) {
    fault_origin& o = e.faults[i];
    if (!o.faulty_state) continue;
    // Create is 0 in this search, so a fault without a memory does not get one just to have it
    // dropped.
    if (ram_fault_mem* f = ram_find_fault_mem(m, o.id, 0)) ram_drop_fault_mem(m, f);
    o.faulty_state = 0;
  }
  for (fault_effect* fe = e.effects; fe != nullptr; fe = fe->next) {
    // The state of the first pin decides whether the effect has a fault memory to look for; the
    // bytes of its whole pin list are then cleared.
    if (!fe->first.state) continue;
    if (ram_fault_mem* f = ram_find_fault_mem(m, fe->id, 0)) ram_drop_fault_mem(m, f);
    for (fault_effect_pin* p = &fe->first; p != nullptr; p = p->next) p->state = 0;
  }
}

int sim_get_ram_num_visible_faults(int el, int stop_at_first, uint32_t addr) {
  ram_mem* m = memory_of(el);
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30 || addr >= m->addresses) return 0;
  if (ram_read_good(m, addr) == 2) return 0;
  int count = 0;
  for (ram_fault_mem* f = m->fault_mems; f != nullptr; f = f->next) {
    // A fault with no difference at `addr` reads the good value through ram_fault_read and is
    // counted as well.
    if (!simulated(f->fault) || ram_fault_read(m, f, addr) == 2) continue;
    ++count;
    if (stop_at_first) return 1;
  }
  return count;
}

void sim_get_ram_visible_faddr(int el, pin_cond** list, int limit) {
  *list = nullptr;
  ram_mem* m = memory_of(el);
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30 || limit <= 0) return;
  int listed = 0, visited = 0;
  for (ram_fault_mem* f = m->fault_mems; f != nullptr && listed < limit; f = f->next) {
    if (!simulated(f->fault)) continue;
    // With a limit of 10 the search ends after 80 simulated faults if something was found; while
    // the list is empty it goes on through the remaining faults.
    if (++visited > 8 * limit && *list != nullptr) break;
    int taken = 0;
    // The share per fault spreads the addresses over several faults: a limit of 10 allows 4 from
    // one fault.
    for (ram_addr_rec* d = f->diffs; d != nullptr && taken < limit / 3 + 1 && listed < limit; d = d->next) {
      const uint32_t a = ram_rec_addr(d);
      int pos = 0;
      // Create is 0, so looking at an address that was never stored allocates no page or record.
      if (ram_rec_value(d) == 2 || ram_slot(m, a, &pos, 0) == nullptr || ram_read_good(m, a) == 2) continue;
      bool present = false;
      for (pin_cond* c = *list; c != nullptr && !present; c = c->next) present = c->object == static_cast<int32_t>(a);
      // An address that is already listed still uses up part of the fault's share, though it adds
      // no entry.
      ++taken;
      if (present) continue;
      pin_cond* c = alloc_pin_cond();
      c->object = static_cast<int32_t>(a);
      c->value = 1;
      // The top two flag bits become 01 and the low six keep their values.
      c->flags = static_cast<uint8_t>((c->flags & ~0xC0) | 0x40);
      c->next = *list;
      *list = c;
      ++listed;
    }
  }
}

void sim_converge_fault_ram_mem(int el, fault_id fault) {
  ram_mem* m = memory_of(el);
  if (m == nullptr) return;
  if (ram_fault_mem* f = ram_find_fault_mem(m, fault, 0)) ram_drop_fault_mem(m, f);
}

ram_addr_rec* sim_get_fault_ram_diff_ptr(int el, fault_id fault) {
  ram_mem* m = memory_of(el);
  ram_fault_mem* f = m != nullptr ? ram_find_fault_mem(m, fault, 0) : nullptr;
  // The list still belongs to the fault memory. The pointer must not be kept across a store to
  // that memory or its drop, which may return the head record to the pool.
  return f != nullptr ? f->diffs : nullptr;
}

void sim_copy_fault_ram_states_to_good(int el, fault_id fault) {
  ram_mem* m = memory_of(el);
  ram_fault_mem* f = m != nullptr ? ram_find_fault_mem(m, fault, 0) : nullptr;
  if (f == nullptr) return;
  for (ram_addr_rec* d = f->diffs; d != nullptr; d = d->next)
    if (ram_rec_addr(d) < m->addresses) ram_store_good(m, ram_rec_value(d), ram_rec_addr(d), 0);
}
