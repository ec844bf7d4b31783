// Record pools of the test generator (see atg_pools.h).
#include "atg/atg_pools.h"

#include "lib/xpt/sim_alloc.h"

vector_link* vector_seq_pool = nullptr;
num_descr* num_pool = nullptr;
double_link* double_link_pool = nullptr;
frontier_rec* frontier_pool = nullptr;
gate_link* gate_link_pool = nullptr;
wire_link* wire_link_pool = nullptr;
mod_link* mod_link_pool = nullptr;

namespace {

// The first record of the free list, unlinked, or a new zero-filled one.
template <typename T>
T* take(T*& pool) {
  if (pool == nullptr) return static_cast<T*>(m_alloc(sizeof(T)));
  T* r = pool;
  pool = r->next;
  r->next = nullptr;
  return r;
}

// Chains the whole list in front of the free list; returns its head.
template <typename T>
T* give_back(T* list, T*& pool) {
  if (list == nullptr) return nullptr;
  T* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = pool;
  pool = list;
  return list;
}

}  // namespace

vector_link* alloc_vector_link() {
  vector_link* r = take(vector_seq_pool);
  r->conditions = nullptr;
  r->previous = nullptr;
  return r;
}

num_descr* alloc_num_descr(int number) {
  num_descr* r = take(num_pool);
  r->number = number;
  return r;
}

int spool_num_list(num_descr* list) {
  give_back(list, num_pool);
  return 0;
}

double_link* alloc_double_link() {
  double_link* r = take(double_link_pool);
  r->previous = nullptr;
  return r;
}

double_link* spool_PI_list(double_link* list) { return give_back(list, double_link_pool); }

frontier_rec* alloc_frontier() { return take(frontier_pool); }

gate_link* alloc_gate_link() { return take(gate_link_pool); }

wire_link* alloc_wire_link() { return take(wire_link_pool); }

mod_link* alloc_mod_link() {
  mod_link* r = take(mod_link_pool);
  r->gate = r->second = r->value = 0;
  return r;
}

mod_link* spool_mod_link_list(mod_link* list) { return give_back(list, mod_link_pool); }
