// The pattern writers' shared frame (see sim_pattern_frame.h).
#include "sim/testmode/sim_pattern_frame.h"

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_vec.h"

// Lists the port nets by walking the ALLVEC vector and hands those a writer can use to its
// callback. A missing vector gives an empty list and so no callback calls. The timeplate name and
// the closing of files do not depend on that walk.
std::vector<int> sim_pattern_nets() {
  std::vector<int> nets;
  sim_symbol* all = sim_lookup_specific_type("ALLVEC", SIM_SYM_VECTOR);
  const sim_vec* vec = all != nullptr ? static_cast<const sim_vec*>(all->value.ptr) : nullptr;
  for (const sim_vec_entry* e = vec != nullptr ? vec->first : nullptr; e != nullptr; e = e->next)
    if (e->kind == SIM_VEC_NET && e->net != nullptr) {
      // An entry holds a pointer into net_array, so the net number is its distance from record 0;
      // record 0 and numbers above net_count are dropped.
      const int n = static_cast<int>(e->net - net_array);
      if (n >= 1 && n <= net_count) nets.push_back(n);
    }
  return nets;
}

bool sim_pattern_supply_net(int net) { return (net_array[net].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

const char* sim_pattern_timeplate_name() {
  return sim_timepl_ptr != nullptr && sim_timepl_ptr->name != nullptr ? sim_timepl_ptr->name : "";
}

void sim_for_each_pattern_pin(const std::function<void(int net, int type, const timepl_chan* chan)>& pin) {
  for (int net : sim_pattern_nets()) {
    if (sim_pattern_supply_net(net)) continue;
    const timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
    int type = 0;
    if (c == nullptr || sim_get_net_timepl_type(net, &type) == 0 || type == 0) continue;
    pin(net, type, c);
  }
}

void sim_pattern_close(FILE* f) {
  if (f != nullptr && f != stdout) std::fclose(f);
}

void sim_pattern_switch_off(FILE** file, char** name) {
  // A null or standard output stream is left alone here, yet the pointer and the name are replaced
  // in either case.
  sim_pattern_close(*file);
  *file = nullptr;
  *name = strsave("null");
}
