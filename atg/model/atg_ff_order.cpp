// Flip-flop order by sequential distance (breadth-first from the outputs).
#include "atg/atg_ff_order.h"

#include <deque>

#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_marking.h"

// Walks the gate graph backwards from the primary outputs and chains the state elements as they
// are reached. record() appends to the chain and the queue carries the logic in between; the
// gates' marks keep an element from entering twice. gate_buf and flip_flop_array must be filled
// first. The two queries at the end ask the simulator about a single element.
num_descr* ff_list = nullptr;

namespace {

// RAM and MPRAM are left out, so the walk passes through them like logic.
bool is_ff(const atg_gate* r) { return r->type == DLATCH || r->type == DFF1 || r->type == MEMCELL; }

struct order_builder {
  num_descr* head = nullptr;
  num_descr* tail = nullptr;
  std::deque<int> queue;  // the combinational work queue

  void record(int s, int distance) {
    num_descr* n = alloc_num_descr(s);
    n->next = nullptr;
    if (tail == nullptr) head = n;
    else tail->next = n;
    tail = n;
    gate_buf[s]->mark = 1;
    for (int i = 0; i < ff_count; ++i) {
      if (flip_flop_array[i].gate != s) continue;
      flip_flop_array[i].distance = distance;
      gate_buf[s]->ff_index = i;
      break;
    }
  }
};

}  // namespace

void reorder_ff_list() {
  order_builder b;
  for (int g = no_gate - 1; g >= 0; --g) {
    atg_gate* r = gate_buf[g];
    r->mark = 0;
    if (r->po_mark != ATG_PO_MARK) continue;
    if (is_ff(r)) b.record(g, 0);
    else b.queue.push_back(g);
  }
  int level = 1;
  num_descr* pass_start = nullptr;
  while (true) {
    while (!b.queue.empty()) {
      const int c = b.queue.front();
      b.queue.pop_front();
      atg_gate* r = gate_buf[c];
      if (r->mark) continue;
      r->mark = 1;
      if (is_ff(r)) {
        // record() sets the mark again; the element enters the order once.
        r->mark = 0;
        b.record(c, level);
        continue;
      }
      for (int i = r->no_fanin - 1; i >= 0; --i)
        if (r->fanin[i] > 0 && !gate_buf[r->fanin[i]]->mark) b.queue.push_back(r->fanin[i]);
    }
    // Nothing was added since the last walk, or the chain is still empty.
    if (b.tail == pass_start) break;
    ++level;
    // Elements recorded here join the chain being walked and are expanded at once. With A at an
    // output, B feeding A and C feeding B directly, B and C both get 2.
    for (num_descr* n = pass_start == nullptr ? b.head : pass_start->next; n != nullptr; n = n->next) {
      const atg_gate* s = gate_buf[n->number];
      for (int i = s->no_fanin - 1; i >= 0; --i) {
        const int f = s->fanin[i];
        if (f <= 0 || gate_buf[f]->mark) continue;
        if (is_ff(gate_buf[f])) b.record(f, level);
        else b.queue.push_back(f);
      }
    }
    // Set before the queue is drained, so elements found through logic lie behind this point and
    // are expanded in the next pass.
    pass_start = b.tail;
  }
  spool_num_list(ff_list);
  ff_list = b.head;
}

int are_faults_trapped_inFF(int gate) {
  if (gate <= 0 || gate >= no_gate || !is_ff(gate_buf[gate])) return 0;
  return sim_get_el_num_visible_faults(gate, 0, nullptr, 1);
}

bool any_faults_trapped_inFF(int gate) {
  if (gate <= 0 || gate >= no_gate || !is_ff(gate_buf[gate])) return false;
  return sim_get_el_num_visible_faults(gate, 1, nullptr, 1) > 0;
}
