// Combinational loop analysis (see atg_loops.h).
#include "atg/atg_loops.h"

#include <cstdint>
#include <cstdio>
#include <deque>

#include "atg/atg_gate.h"
#include "atg/atg_dalg.h"
#include "atg/atg_settings.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"

ffb_link* ffb_list = nullptr;
std::vector<strong_comp> strong_comp_list;
int strong_comp_count = 0;
int xnogate = 0;
int loops_broken = 0;

namespace {

// On-stack flag per net; allocated on the first search and kept.
std::vector<uint8_t> net_status;

// Component tag per gate during the cut traversal: one distinct int per
// component (0: no loop gate), so any number of components stays apart.
std::vector<int> comp_tag;

template <typename T>
T* alloc_array(long n) {
  return n > 0 ? static_cast<T*>(m_alloc(sizeof(T) * static_cast<size_t>(n))) : nullptr;
}

// State elements of the cut traversal (the gate latches are not among them).
bool is_cut_state(int type) {
  return type == DLATCH || type == DFF1 || type == MEMCELL || type == RAM || type == MPRAM;
}

// The first output net of gate f, 0 when it has none.
int first_out_net(int f) {
  const atg_gate* r = gate_buf[f];
  return r->no_outputs > 0 && r->out_nets != nullptr ? r->out_nets[0] : 0;
}

// The next edge of net v from fan-out position k on: the first output net
// of the next non-state fan-out of v's driver; k is advanced past it.
// Returns 0 when no edge is left.
int next_edge(int v, int& k) {
  const int g = net_gate_map[v];
  if (g <= 0) return 0;
  const atg_gate* r = gate_buf[g];
  while (k < r->no_fanout) {
    const int f = r->fanout[k++];
    if (is_depstate(f)) continue;
    const int w = first_out_net(f);
    if (w > 0 && w <= no_net) return w;
  }
  return 0;
}

// Tarjan's search from one net, with an explicit stack of (net, fan-out
// position) frames in place of recursion; the visiting order is that of
// the recursive search.
struct scc_search {
  std::vector<int32_t> visit, low;
  std::vector<int> stack;
  int counter = 0;

  struct frame {
    int net;
    int pos;
  };

  void enter(int v, std::vector<frame>& calls) {
    visit[v] = low[v] = ++counter;
    stack.push_back(v);
    net_status[v] = 1;
    calls.push_back({v, 0});
  }

  void finish(int v) {
    if (low[v] != visit[v]) return;
    if (stack.back() != v) {
      // The nets above and including v: one component, v popped last.
      size_t at = stack.size();
      while (stack[at - 1] != v) --at;
      dep_create_scc(static_cast<int>(stack.size() - at + 1));
      while (true) {
        const int w = stack.back();
        stack.pop_back();
        net_status[w] = 0;
        dep_add_to_scc(w);
        if (w == v) break;
      }
      return;
    }
    stack.pop_back();
    net_status[v] = 0;
    const int g = net_gate_map[v];
    if (g > 0 && dep_self_loop(g)) {
      dep_create_scc(1);
      dep_add_to_scc(v);
    }
  }

  void visit_from(int root) {
    std::vector<frame> calls;
    enter(root, calls);
    while (!calls.empty()) {
      frame& f = calls.back();
      const int v = f.net;
      const int w = next_edge(v, f.pos);
      if (w != 0) {
        if (visit[w] == 0) {
          enter(w, calls);  // f may be invalid from here on
          continue;
        }
        if (visit[w] < visit[v] && net_status[w] && visit[w] < low[v]) low[v] = visit[w];
        continue;
      }
      calls.pop_back();
      finish(v);
      if (!calls.empty()) {
        const int parent = calls.back().net;
        if (low[v] < low[parent]) low[parent] = low[v];
      }
    }
  }
};

}  // namespace

int is_depstate(int gate) {
  if (gate < 1 || gate >= no_gate) return 0;
  switch (gate_buf[gate]->type) {
    case NAND_LATCH: case NOR_LATCH: case DLATCH: case DFF1: case MEMCELL: case RAM: case MPRAM: return 1;
    default: return 0;
  }
}

int dep_self_loop(int gate) {
  const atg_gate* r = gate_buf[gate];
  for (int k = 0; k < r->no_fanout; ++k)
    if (r->fanout[k] == gate && !is_depstate(gate)) return 1;
  return 0;
}

int dep_create_scc(int n) {
  strong_comp_list.emplace_back();
  strong_comp_list.back().nets.reserve(static_cast<size_t>(n));
  ++strong_comp_count;
  return n;
}

int dep_add_to_scc(int net) {
  strong_comp_list.back().nets.push_back(net);
  return net;
}

void dep_look_for_loops() {
  strong_comp_list.clear();
  strong_comp_count = 0;
  net_status.assign(static_cast<size_t>(no_net) + 1, 0);
  scc_search s;
  s.visit.assign(static_cast<size_t>(no_net) + 1, 0);
  s.low.assign(static_cast<size_t>(no_net) + 1, 0);
  s.stack.reserve(static_cast<size_t>(no_net) + 1);
  for (int v = 1; v <= no_net; ++v)
    if (s.visit[v] == 0) s.visit_from(v);
}

void insert_cut_gate(int gate, int successor) {
  atg_gate* a = gate_buf[gate];
  int kept = 0;
  for (int k = 0; k < a->no_fanout; ++k)
    if (a->fanout[k] != successor) a->fanout[kept++] = a->fanout[k];
  a->no_fanout = kept;

  atg_gate* c = gate_buf[xnogate];
  c->type = ATG_CUT_GATE;
  c->values[0] = c->values[1] = ATG_VX;
  c->no_fanin = 0;
  c->fanin = alloc_array<int32_t>(1);
  c->fanin[0] = gate;
  c->no_outputs = 1;
  c->out_nets = alloc_array<int32_t>(1);
  c->out_nets[0] = first_out_net(gate);
  c->no_fanout = 1;
  c->fanout = alloc_array<int32_t>(1);
  c->fanout[0] = successor;

  atg_gate* d = gate_buf[successor];
  for (int j = 0; j < d->no_fanin; ++j)
    if (d->fanin[j] == gate) d->fanin[j] = xnogate;
  ++xnogate;
}

void analize_loop(int gate) {
  const atg_gate* a = gate_buf[gate];
  const int tag = comp_tag[static_cast<size_t>(gate)];
  for (int k = 0; k < a->no_fanout; ++k) {
    const int f = a->fanout[k];
    if (f < static_cast<int>(comp_tag.size()) && comp_tag[static_cast<size_t>(f)] == tag) {
      insert_cut_gate(gate, f);
      ++loops_broken;
      return;
    }
  }
  std::fputs(" ** Error in identifying loops - Gate not in loop\n", stdout);
}

void cut_all_loops() {
  loops_broken = 0;
  xnogate = no_gate;
  if (strong_comp_count == 0) {
    sim_xpt_err(2, 301, "Can't find any combinational loops. Will continue normal processing.");
    comb_loops_flag = 0;
    return;
  }
  // Room for the cut gates: fewer than 5 x components are made.
  const long room = static_cast<long>(no_gate) + 5L * strong_comp_count;
  atg_gate** grown = alloc_array<atg_gate*>(room);
  for (int g = 0; g < no_gate; ++g) grown[g] = gate_buf[g];
  atg_gate* block = alloc_array<atg_gate>(room - no_gate);
  for (long g = no_gate; g < room; ++g) grown[g] = &block[g - no_gate];
  gate_buf = grown;

  // Cut gates get no tag and level 0: a successor reached after its cut
  // reads its loop input through the cut gate, which has no fan-in.
  comp_tag.assign(static_cast<size_t>(room), 0);
  std::vector<int32_t> level(static_cast<size_t>(room), 0);
  for (int i = 0; i < strong_comp_count; ++i)
    for (int net : strong_comp_list[static_cast<size_t>(i)].nets) {
      const int g = net_gate_map[net];
      if (g > 0 && g < no_gate) comp_tag[static_cast<size_t>(g)] = i + 1;
    }

  // The start queue: each gate put in front of those before it.
  std::deque<int> queue;
  for (int g = 1; g <= no_comp; ++g) {
    const atg_gate* r = gate_buf[g];
    if (is_cut_state(r->type)) {
      for (int j = 0; j < r->no_fanin; ++j) {
        queue.push_front(r->fanin[j]);
        level[static_cast<size_t>(r->fanin[j])] = 1;
      }
    } else if (r->po_mark == ATG_PO_MARK) {
      queue.push_front(g);
      level[static_cast<size_t>(g)] = 1;
    }
  }

  const long bound = 5L * strong_comp_count;
  long reached = 0;
  while (!queue.empty()) {
    const int a = queue.front();
    queue.pop_front();
    if (comp_tag[static_cast<size_t>(a)] != 0) {
      // A loop gate: open its loop here; its fan-ins are not followed.
      if (++reached < bound) analize_loop(a);
      continue;
    }
    const atg_gate* r = gate_buf[a];
    const int32_t next = level[static_cast<size_t>(a)] + 1;
    for (int j = 0; j < r->no_fanin; ++j) {
      const int f = r->fanin[j];
      int32_t& lf = level[static_cast<size_t>(f)];
      if (lf == 0) {
        lf = next;
        queue.push_back(f);
      } else if (lf <= level[static_cast<size_t>(a)]) {
        lf = next;
      }
    }
  }
  comp_tag.clear();
  comp_tag.shrink_to_fit();

  if (loops_broken == 0) {
    sim_xpt_err(2, 300, "Can't find any combinational loops. Will continue normal processing.");
    comb_loops_flag = 0;
  }
}

void create_feedback_list() {
  if (xnogate <= no_gate) return;
  for (int g = no_gate; g < xnogate; ++g) {
    auto* f = static_cast<ffb_link*>(m_alloc(sizeof(ffb_link)));
    f->gate = g;
    f->value = 0;
    f->next = ffb_list;
    ffb_list = f;
  }
  no_gate = xnogate;
}

int cut_gate_source(int gate) {
  const atg_gate* r = gate_buf[gate];
  return r->fanin != nullptr && r->type == ATG_CUT_GATE ? r->fanin[0] : 0;
}
