// Stand-in of the path search (see sim_net_path_standin.h).
#include "sim/model/sim_net_path_standin.h"

#include <cstddef>
#include <deque>
#include <vector>

#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Searches outward from the start net, passing from each net through its fanout elements to their
// output nets. A net is marked when it is queued, so loops end and none is queued twice. One step
// handles one net, and reaching the limit gives 0, the same answer as having no path.
int sim_find_net_path(int from_net, int to_net, const xpt_nam_inst* inst) {
  if (from_net < 1 || from_net > net_count || to_net < 1 || to_net > net_count) return 0;
  if (from_net == to_net) return 1;
  // One slot more than net_count, because nets are numbered from 1.
  std::vector<bool> seen(static_cast<size_t>(net_count) + 1, false);
  std::deque<int> todo{from_net};
  seen[from_net] = true;
  for (int steps = 0; !todo.empty() && steps < 100000; ++steps) {
    const sim_net& n = net_array[todo.front()];
    todo.pop_front();
    for (int k = 0; k < n.fanouts; ++k) {
      const int el = n.conn[k].el;
      if (el < 1 || el > element_count) continue;
      if (inst != nullptr && !sim_is_el_num_in_cinst(el, inst)) continue;
      const sim_el& e = el_array[el];
      for (int p = 0; p < e.outputs; ++p) {
        const int out = e.pins[p].net;
        if (out == to_net) return 1;
        if (out >= 1 && out <= net_count && !seen[out]) {
          seen[out] = true;
          todo.push_back(out);
        }
      }
    }
  }
  return 0;
}
