// Stand-ins of the test generator (see atg_standins.h).
#include "sim/atg_standins.h"

#include "lib/xpt/sim_alloc.h"
#include "sim/sim_vec.h"

int8_t trial_lsimg = 0;
int8_t trial_dbug = 0;

int32_t natg_flag = 0;

namespace {
num_descr* num_descr_pool = nullptr;
}

void call_atg_terminate(int) {}

num_descr* alloc_num_descr(int number) {
  num_descr* d = num_descr_pool;
  if (d != nullptr) num_descr_pool = d->next;
  else d = static_cast<num_descr*>(m_alloc(sizeof(num_descr)));
  d->number = number;
  d->next = nullptr;
  return d;
}

num_descr* spool_num_list(num_descr* list) {
  if (list == nullptr) return nullptr;
  num_descr* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = num_descr_pool;
  num_descr_pool = list;
  return nullptr;
}
