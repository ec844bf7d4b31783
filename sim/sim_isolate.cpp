// Element isolation (see sim_isolate.h).
#include "sim/sim_isolate.h"

#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {
void set_sensitive(int el, uint8_t on) {
  sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr || e->pins == nullptr) return;
  for (int i = 0; i < e->outputs + e->inputs; ++i) e->pins[i].sensitive = on;
  sim_model_changed();  // what is made from the pins (the fault simulation's zone) follows
}
}  // namespace

void isolate(int el) { set_sensitive(el, 0); }
void un_isolate(int el) { set_sensitive(el, 1); }
