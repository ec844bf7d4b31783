// Tarjan's strongly connected components over the nets (see duve_tarjan.h).
#include "duve/duve_tarjan.h"

#include <algorithm>

#include "sim/sim_model.h"

// Numbers the strongly connected components of the nets in one depth-first search per net not yet
// reached. A frame in work remembers how far the successors of its net have been tried, while
// stack holds nets whose component is still open. A net with low equal to index closes a
// component. For nets 1 and 2 in a ring, net 2 sees index 1 and gets low 1, hands it to net 1, and
// net 1 then closes both as component 1.
std::vector<int32_t> dft_net_components(const std::function<bool(int el)>& through) {
  const size_t count = static_cast<size_t>(net_count) + 1;
  std::vector<int32_t> index(count, 0), low(count, 0), comp(count, 0);
  std::vector<uint8_t> on_stack(count, 0);
  std::vector<int32_t> stack;
  // Work frame: the net, the fanout position and the output position
  // within that fanout element.
  struct frame {
    int net, fanout, out;
  };
  std::vector<frame> work;
  int32_t next_index = 1, next_comp = 1;
  for (int start = 1; start <= net_count; ++start) {
    if (index[static_cast<size_t>(start)] != 0) continue;
    work.push_back(frame{start, 0, 0});
    index[static_cast<size_t>(start)] = low[static_cast<size_t>(start)] = next_index++;
    stack.push_back(start), on_stack[static_cast<size_t>(start)] = 1;
    while (!work.empty()) {
      frame& f = work.back();
      const sim_net& net = net_array[f.net];
      int succ = 0;
      while (succ == 0 && f.fanout < net.fanouts) {
        const int e = net.conn[f.fanout].el;
        if (e <= 0 || !through(e) || f.out >= el_array[e].outputs) {
          ++f.fanout, f.out = 0;
          continue;
        }
        succ = el_array[e].pins[f.out++].net;
        // A pin without a valid net counts as no successor, so the loop moves on to the next
        // output.
        if (succ <= 0 || succ > net_count) succ = 0;
      }
      const size_t v = static_cast<size_t>(f.net);
      if (succ != 0) {
        const size_t w = static_cast<size_t>(succ);
        if (index[w] == 0) {
          index[w] = low[w] = next_index++;
          stack.push_back(succ), on_stack[w] = 1;
          // The push may move the frames and leave f dangling, so f is not used again before the
          // next round fetches it.
          work.push_back(frame{succ, 0, 0});
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // All successors done: close a component, hand the low-link up.
      if (low[v] == index[v]) {
        int32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[static_cast<size_t>(w)] = 0;
          comp[static_cast<size_t>(w)] = next_comp;
        } while (w != f.net);
        ++next_comp;
      }
      const int32_t my_low = low[v];
      work.pop_back();
      if (!work.empty()) {
        const size_t parent = static_cast<size_t>(work.back().net);
        low[parent] = std::min(low[parent], my_low);
      }
    }
  }
  return comp;
}
