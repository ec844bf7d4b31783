// Search lists and decision stack (see atg_search_lists.h).
#include "atg/atg_search_lists.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_loops.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

mod_link* modin = nullptr;
mod_link* brear = nullptr;
mod_link* frear = nullptr;
mod_link* inc = nullptr;
mod_link* rear_inc = nullptr;
int no_inc = 0;
mod_link* dec = nullptr;
mod_link* rear_dec = nullptr;
int no_dec = 0;
mod_link* setco = nullptr;
mod_link* rear_setco = nullptr;
int no_setco = 0;
mod_link* prev_frame = nullptr;
mod_link* rear_prev_frame = nullptr;
int no_nodes_prev_frame = 0;
mod_link* supp_frame1 = nullptr;
mod_link* supp_frame2 = nullptr;
mod_link* supp_frame3 = nullptr;
mod_link* supp_frame4 = nullptr;
mod_link* supp_frame5 = nullptr;
int supp_frame_reqd = 0;
mod_link* close_latch_reqs = nullptr;
frontier_rec* jfront = nullptr;
frontier_rec* jrear = nullptr;
frontier_rec* front = nullptr;
frontier_rec* rear = nullptr;
atg_decision* ptr_backup = nullptr;
int num_backup = 0;
int prex[ATG_MAX_PREX];
int no_prex = 0;
int last_branch = 0;
int cur_machine = 0;
int tag = 0;
vector_link* vector_seq_head = nullptr;
vector_link* vector_seq_tail = nullptr;
vector_link* vector_seq_current = nullptr;
uint64_t modin_mark_epoch = 1;

namespace {

constexpr int X = ATG_VX;

atg_gate* G(int g) { return gate_buf[g]; }

// A kept list: the head node once, then a spare node after the rear.
void ensure_head(mod_link*& head, mod_link*& rear) {
  if (head == nullptr) head = alloc_mod_link();
  if (rear == nullptr) rear = head;
}
void ensure_spare(mod_link*& head, mod_link*& rear) {
  ensure_head(head, rear);
  if (rear->next == nullptr) rear->next = alloc_mod_link();
}

// The count-th node (0-based) of a kept list, made when missing.
mod_link* node_at(mod_link* head, int index) {
  mod_link* n = head;
  for (int i = 0; i < index; ++i) {
    if (n->next == nullptr) n->next = alloc_mod_link();
    n = n->next;
  }
  return n;
}

uint8_t forward_bit(int machine) { return machine == 0 ? MODIN_FWD_GOOD : MODIN_FWD_FAULTY; }
uint8_t backward_bit(int machine) { return machine == 0 ? MODIN_BWD_GOOD : MODIN_BWD_FAULTY; }

// new_entry with the pool empty, apart: a caller then keeps nothing across
// a call on its common path.
[[gnu::noinline, gnu::cold]] mod_link* new_entry_made(int gate, int direction, int machine) {
  mod_link* e = alloc_mod_link();
  e->gate = gate;
  e->second = direction;
  e->value = machine;
  return e;
}

mod_link* new_entry(int gate, int direction, int machine) {
  // The pool's first record, as alloc_mod_link takes it (inline: one per
  // queued entry).
  mod_link* e = mod_link_pool;
  if (e == nullptr) [[unlikely]] return new_entry_made(gate, direction, machine);
  mod_link_pool = e->next;
  e->next = nullptr;
  e->gate = gate;
  e->second = direction;
  e->value = machine;
  return e;
}

inline void queue_backward(int gate, int machine) {
  atg_gate* r = G(gate);
  if (r->modin_mark & backward_bit(machine)) return;
  r->modin_mark = static_cast<int8_t>(r->modin_mark | backward_bit(machine));
  mod_link* e = new_entry(gate, 1, machine);
  if (modin == nullptr) {
    modin = e;
    frear = nullptr;
  } else if (brear != nullptr) {
    e->next = brear->next;
    brear->next = e;
  } else {
    e->next = modin;
    modin = e;
  }
  brear = e;
}

// Queues gate (record r) forward in the machine.
inline void queue_forward(int gate, atg_gate* r, int machine) {
  if (r->modin_mark & forward_bit(machine)) return;
  r->modin_mark = static_cast<int8_t>(r->modin_mark | forward_bit(machine));
  mod_link* e = new_entry(gate, 0, machine);
  if (modin == nullptr) {
    modin = e;
    brear = nullptr;
  } else if (frear != nullptr) {
    e->next = frear->next;
    frear->next = e;
  } else if (brear != nullptr) {
    e->next = brear->next;
    brear->next = e;
  } else {
    mod_link* last = modin;
    while (last->next != nullptr) last = last->next;
    last->next = e;
  }
  frear = e;
}
void queue_forward(int gate, int machine) { queue_forward(gate, G(gate), machine); }

// The latest fan-out walk of add_to_modin, per gate and machine. Once a
// gate's readers were walked in a machine, every reader the walk may queue
// carries its forward mark in that machine (and, for a good-machine walk of
// a gate outside the fault's reach, the reachable readers carry the
// faulty-machine mark), except `unqueued`, the walk's source when it is
// such a reader (-1 otherwise). Marks are only cleared through
// modin_marks_cleared, which bumps the epoch, so while the epoch stands a
// repeated walk of the same gate in the same machine would queue nothing
// but `unqueued`. A clock gate is imposed in both machines once per
// flip-flop it feeds, each time with a walk over all its readers: this
// makes the repeated walks constant.
struct fanout_walk {
  const int32_t* fanout = nullptr;  // the gate's reader list when walked
  int unqueued = -1;
  uint64_t epoch = 0;
  bool sequential = false;  // walked by seq_add_to_modin
};
std::vector<fanout_walk> walks;  // 2 per gate
// Only the walks of gates with at least this many readers are remembered:
// a short walk costs less than its bookkeeping.
constexpr int REMEMBERED_WALK = 8;

// The readers of a gate the sequential walk can queue: its fan-out without
// the readers walk_skips passes and those of a state type, in fan-out
// order (a reader once per input it reads the gate on). Made on a gate's
// first sequential walk in the gate model; kept from target to target,
// since the types are set when the model is built and a list is made again
// where its gate's fan-out has changed (another array or count).
struct seq_reader_list {
  const int32_t* fanout = nullptr;  // the reader list it was made from
  int32_t no_fanout = 0;
  uint32_t begin = 0, count = 0;  // in seq_reader_pool
  int32_t fault_checked = -1;  // the fault site fault_reader was found for
  bool fault_reader = false;   // the fault site is a state reader of the gate
  uint64_t epoch = 0;          // seq_list_epoch when made
};
std::vector<seq_reader_list> seq_readers;
std::vector<int32_t> seq_reader_pool;
// Counts the targets (clear_list): the frame resets' table is made per target.
uint64_t seq_reader_epoch = 1;
// Counts the gate models the reader lists were made in: clear_list starts
// the lists (and their pool) afresh when the gate table or its size is
// another than the lists were made with.
uint64_t seq_list_epoch = 1;
const atg_gate* const* seq_list_model = nullptr;
int seq_list_gates = -1;

void queue_readers(int gate, int source, int direction, int machine, bool sequential);

bool walk_skips(int t) { return t == RNMOS || t == RPMOS || t == RCMOS || t == PULLUP || t == PULLDOWN; }

void empty_frontier(frontier_rec*& head, frontier_rec*& rear) {
  frontier_rec* f = head;
  while (f != nullptr) {
    frontier_rec* next = f->next;
    f->next = frontier_pool;
    frontier_pool = f;
    f = next;
  }
  head = rear = nullptr;
}

// Sorted insertion with merge into a kept list (inc or dec).
void sorted_insert(mod_link*& head, mod_link*& rear, int& count, int gate, int machine) {
  ensure_spare(head, rear);
  if (count == 0) {
    head->gate = gate, head->second = 0, head->value = machine;
    rear = head;
    count = 1;
    return;
  }
  if (gate > rear->gate) {
    mod_link* n = rear->next;
    n->gate = gate, n->second = 0, n->value = machine;
    rear = n;
    ++count;
    return;
  }
  // The gate's pairs lie together: one of the same machine, or of both
  // machines, absorbs the request; both machines widen the gate's first
  // pair; another single machine goes in front of it.
  mod_link* n = head;
  int i = 0;
  while (i < count && n->gate < gate) ++i, n = n->next;
  if (i < count && n->gate == gate) {
    for (mod_link* p = n; p != nullptr && p != rear->next && p->gate == gate; p = p->next)
      if (p->value == machine || p->value == 2) return;
    if (machine == 2) {
      n->value = 2;
      return;
    }
  }
  // Shift the pairs from n on one node towards the rear (the spare takes
  // the last), then write the new pair into n.
  int g = gate, s = 0, m = machine;
  for (mod_link* p = n; i <= count; ++i, p = p->next) {
    std::swap(p->gate, g);
    std::swap(p->second, s);
    std::swap(p->value, m);
    if (i == count) rear = p;
  }
  ++count;
}

mod_link** supp_list(int frame) {
  switch (frame) {
    case 1: return &supp_frame1;
    case 2: return &supp_frame2;
    case 3: return &supp_frame3;
    case 4: return &supp_frame4;
    case 5: return &supp_frame5;
    default: return nullptr;
  }
}

// The key of a gate in the justification frontier.
int32_t frontier_key(const atg_gate* r) { return r->values[0] != 0 ? r->cc1_order : r->cc0_order; }

// Gated-clock path search state, kept across calls.
std::vector<int> path_stack;
std::vector<uint8_t> visited;

// Depth-first search from net r to net a over fan-out elements, not
// crossing state elements; leaves the path (r .. the net before a) on the
// path stack. Iterative: deep logic cannot overflow the call stack, and
// the path is the one the recursive form finds.
bool find_path(int r, int a) {
  if (r == 0) return false;
  if (r == a) return true;
  struct Frame {
    int net;
    int next;  // next connection to examine
  };
  std::vector<Frame> frames;
  visited[r] = 1;
  path_stack.push_back(r);
  frames.push_back({r, 0});
  while (!frames.empty()) {
    Frame& f = frames.back();
    const sim_net& net = net_array[f.net];
    bool descended = false;
    while (f.next < net.fanouts) {
      const int el = net.conn[f.next++].el;
      if (el < 1) continue;
      const int o = sim_get_el_out_net_num(el);
      if (o == a && !is_state(el)) return true;
      if (o <= 0 || o > net_count || visited[o] || is_state(el)) continue;
      visited[o] = 1;
      path_stack.push_back(o);
      frames.push_back({o, 0});
      descended = true;
      break;
    }
    if (descended) continue;
    path_stack.pop_back();
    frames.pop_back();
  }
  return false;
}

// Gives the gate the value in the machine (2: both) as a requirement of
// the previous frame.
// Sets the gate's value in the machine and records it as a requirement.
// `queue` false leaves the implication list alone: for a repeat of a
// requirement whose gate and fan-out are queued already (nothing has been
// taken off the list since), where queueing again would change nothing.
void require(int gate, int machine, int value, bool queue = true) {
  atg_gate* r = G(gate);
  if (machine == 0 || machine == 2) r->values[0] = static_cast<int8_t>(value);
  if (machine == 1 || machine == 2) r->values[1] = static_cast<int8_t>(value);
  add_to_setco(gate, machine);
  if (queue) seq_add_to_modin(gate, -1, 1, machine);
  add_to_prev_frame(gate, machine, value);
}

void add_entry(int gate, int value, bool overwrite) {
  if (vector_seq_current == nullptr) return;
  for (pin_cond* p = vector_seq_current->conditions; p != nullptr; p = p->next) {
    if (p->object == gate) {
      if (overwrite) p->value = value;
      return;
    }
  }
  pin_cond* p = ps_create_pin_cond(gate, value, 0, 0, 0);
  p->next = vector_seq_current->conditions;
  vector_seq_current->conditions = p;
}

}  // namespace

void empty_modin() {
  for (mod_link* e = modin; e != nullptr; e = e->next) G(e->gate)->modin_mark = 0;
  spool_mod_link_list(modin);
  modin = brear = frear = nullptr;
  empty_dalg_modin();
  modin_marks_cleared();
}

namespace {

// The decision stack's blocks, kept from decision to decision: the stack
// grows and shrinks only at its top (store, pop_previous, clear_list), so
// the first `decisions_held` blocks hold its decisions, bottom first, and
// the block past them serves the next store. A block is written whole
// before it is read, so one that grows is not zero-filled; the heap count
// (bytes_malloced) is kept as a block taken and given back per decision
// would keep it.
struct decision_block {
  std::unique_ptr<std::byte[]> memory;
  std::size_t room = 0;
};
std::vector<decision_block> decision_blocks;
std::size_t decisions_held = 0;

// The bytes of a stored decision's block.
std::size_t decision_bytes(const atg_decision& d) {
  return 8 * static_cast<size_t>(d.no_prex + 3 * d.no_inc + 3 * d.no_dec + 2 * d.no_setco + 10);
}

// The block of the next decision, with room for `bytes`.
atg_decision* take_decision(std::size_t bytes) {
  if (decisions_held == decision_blocks.size()) decision_blocks.emplace_back();
  decision_block& b = decision_blocks[decisions_held++];
  if (b.room < bytes) {
    b.room = std::max(bytes, 2 * b.room);
    b.memory = std::make_unique_for_overwrite<std::byte[]>(b.room);
  }
  bytes_malloced += static_cast<long>(bytes);
  return reinterpret_cast<atg_decision*>(b.memory.get());
}

// The top decision's block (of `bytes`) given back.
void give_back_decision(std::size_t bytes) {
  --decisions_held;
  if (static_cast<long>(bytes) < bytes_malloced) bytes_malloced -= static_cast<long>(bytes);
}

}  // namespace

void clear_list() {
  ++seq_reader_epoch;
  if (seq_list_model != gate_buf || seq_list_gates != no_gate) {
    ++seq_list_epoch;
    seq_reader_pool.clear();
    seq_list_model = gate_buf;
    seq_list_gates = no_gate;
  }
  // The D-frontier's records go back to the pool as well.
  empty_frontier(front, rear);
  empty_frontier(jfront, jrear);
  empty_modin();
  ensure_head(inc, rear_inc);
  ensure_head(dec, rear_dec);
  ensure_head(setco, rear_setco);
  ensure_head(prev_frame, rear_prev_frame);
  rear_inc = inc, rear_dec = dec, rear_setco = setco, rear_prev_frame = prev_frame;
  while (ptr_backup != nullptr) {
    atg_decision* d = ptr_backup;
    ptr_backup = d->previous;
    give_back_decision(decision_bytes(*d));
  }
  decisions_held = 0;
  no_inc = no_dec = no_setco = num_backup = no_nodes_prev_frame = no_prex = 0;
  clear_deferred_scan_list();
  clear_supp_reqs();
}

void clear_ms_lists() {
  empty_modin();
  empty_frontier(jfront, jrear);
  no_inc = no_dec = no_setco = no_nodes_prev_frame = 0;
}

namespace {

// The effect mark set_initial_relation gives a gate: 2 on a primary
// input, on an element 0 when one of its drivability numbers is finite,
// else 2; -1 for any other gate (left alone).
int initial_relation(int g, const atg_gate* r) {
  if (g >= 1 && g <= no_comp) return r->drive_d < ATG_IMPOSSIBLE || r->drive_dbar < ATG_IMPOSSIBLE ? 0 : 2;
  if (g > no_comp && g <= no_comp + nbr_PI) return 2;
  return -1;
}

// What every frame reset of a target writes, made on its first reset after
// clear_list (drivabilities, types, fan-outs and the fault site are fixed
// while a target is searched): each gate's effect mark (initial_relation,
// 0 for the gates it leaves alone), and the gates the supply nets and the
// frozen inputs impose, in the order the lists give them, with the value,
// the effect mark and whether the sequential walk from the gate queues a
// reader at all (a supply net read only by flip-flops queues none). Reading
// the drivabilities took a second cache line of each element's record in
// every reset; walking the supply lists cost a reader walk per flip-flop.
// The sequential reset at the start of a target (no effect marks) uses the
// imposed gates and their walks too; the marks are made by the first reset
// that asks for them (`marked`), as before, from the drivabilities then.
struct imposed_gate {
  int32_t gate;
  int8_t value, relation;
  bool queues;
};
struct frame_reset_table {
  std::vector<int8_t> marks;
  std::vector<imposed_gate> imposed;
  bool marked = false;
  uint64_t epoch = 0;
  atg_gate** model = nullptr;
  int gates = 0, elements = 0, inputs = 0, site = -1;
  const void* lists[4] = {};
  int supplies[2] = {};
};
frame_reset_table reset_table;

[[gnu::always_inline]] inline const int32_t* sequential_readers(int gate, const atg_gate* r, int& count);

// Calls `impose(gate, value)` for the supply nets' gates and the frozen
// inputs, in the reset's order.
template <typename F>
void for_imposed(F impose) {
  auto in_range = [&impose](int gate, int value) {
    if (gate >= 0 && gate < no_gate) impose(gate, value);
  };
  if (VCC_net_num != 0)
    for (const num_descr* n = VCC_net_num_list; n != nullptr; n = n->next)
      if (n->number >= 0 && n->number <= no_net) in_range(net_gate_map[n->number], 1);
  if (GND_net_num != 0)
    for (const num_descr* n = GND_net_num_list; n != nullptr; n = n->next)
      if (n->number >= 0 && n->number <= no_net) in_range(net_gate_map[n->number], 0);
  for (const pin_cond* list : {global_pin_freeze_list, funct_frozen_inps})
    for (const pin_cond* p = list; p != nullptr; p = p->next) in_range(p->object + 1, p->value - '0');
}

// An element's effect mark (initial_relation for an element).
int8_t element_mark(const atg_gate* r) {
  return static_cast<int8_t>(r->drive_d < ATG_IMPOSSIBLE || r->drive_dbar < ATG_IMPOSSIBLE ? 0 : 2);
}

// The imposed gates' effect marks; the table marked.
void mark_imposed(frame_reset_table& t) {
  for (imposed_gate& e : t.imposed) {
    const int rel = initial_relation(e.gate, G(e.gate));
    e.relation = static_cast<int8_t>(rel >= 0 ? rel : 2);
  }
  t.marked = true;
}

// The marks and the imposed gates' effect marks, from the drivabilities.
void mark_frame_table(frame_reset_table& t) {
  t.marks.resize(static_cast<std::size_t>(no_gate));
  // initial_relation over the ranges of gate numbers (record 0, the
  // elements, the primary inputs, the rest), the globals read once: the
  // byte stores could alias them.
  int8_t* const marks = t.marks.data();
  atg_gate* const* const buf = gate_buf;
  const int gates = no_gate, elements = std::min(no_comp, gates - 1), inputs = std::min(no_comp + nbr_PI, gates - 1);
  int g = 0;
  for (; g < gates && g < 1; ++g) marks[g] = 0;
  for (; g <= elements; ++g) marks[g] = element_mark(buf[g]);
  for (; g <= inputs; ++g) marks[g] = 2;
  for (; g < gates; ++g) marks[g] = 0;
  mark_imposed(t);
}

// The table of the present target; with `marks` its effect marks made.
const frame_reset_table& frame_table(bool marks) {
  frame_reset_table& t = reset_table;
  const void* lists[4] = {VCC_net_num_list, GND_net_num_list, global_pin_freeze_list, funct_frozen_inps};
  if (t.epoch == seq_reader_epoch && t.model == gate_buf && t.gates == no_gate && t.elements == no_comp &&
      t.inputs == nbr_PI && t.site == faulty_gate && std::equal(lists, lists + 4, t.lists) &&
      t.supplies[0] == VCC_net_num && t.supplies[1] == GND_net_num) {
    if (marks && !t.marked) mark_frame_table(t);
    return t;
  }
  t.marked = false;
  t.imposed.clear();
  for_imposed([&t](int gate, int value) {
    const atg_gate* r = G(gate);
    int count = 0;
    const bool queues = sequential_readers(gate, r, count) == nullptr || count > 0;
    t.imposed.push_back({gate, static_cast<int8_t>(value), 2, queues});
  });
  t.epoch = seq_reader_epoch, t.model = gate_buf, t.gates = no_gate, t.elements = no_comp, t.inputs = nbr_PI;
  t.site = faulty_gate;
  std::copy(lists, lists + 4, t.lists);
  t.supplies[0] = VCC_net_num, t.supplies[1] = GND_net_num;
  if (marks) mark_frame_table(t);
  return t;
}

// A reset's values and marks of one gate, its effect mark `rel`.
inline void clear_gate(atg_gate* r, int8_t rel) {
  r->values[0] = r->values[1] = X;
  r->jmarks = 0;
  r->modin_mark = 0;
  r->relation = rel;
}

// initial_circuit_and_imply_VCCGND; with `relation` (the frame reset,
// always sequential) followed by set_initial_relation, both in one pass
// over the gates. Without `queue` the imposed gates take their values but
// queue no reader on modin.
void reset_gates(bool sequential, bool relation, bool queue = true) {
  const frame_reset_table* table = sequential && queue ? &frame_table(relation) : nullptr;
  const int8_t* relations = relation ? table->marks.data() : nullptr;
  // The globals read once: the byte stores could alias them.
  atg_gate* const* const buf = gate_buf;
  const auto clear = [buf](int g, int8_t rel) { clear_gate(buf[g], rel); };
  if (relations != nullptr) {
    for (int g = no_gate - 1; g >= 0; --g) clear(g, relations[g]);
  } else {
    for (int g = no_gate - 1; g >= 0; --g) clear(g, 0);
  }
  spool_mod_link_list(modin);
  modin = brear = frear = nullptr;
  empty_dalg_modin();
  modin_marks_cleared();
  if (table != nullptr) {
    for (const imposed_gate& e : table->imposed) {
      atg_gate* r = G(e.gate);
      r->values[0] = r->values[1] = e.value;
      r->relation = relation ? e.relation : 2;
      if (e.queues) queue_readers(e.gate, -1, 0, 2, sequential);
    }
  } else {
    for_imposed([sequential, queue](int gate, int value) {
      atg_gate* r = G(gate);
      r->values[0] = r->values[1] = static_cast<int8_t>(value);
      r->relation = 2;
      if (queue) queue_readers(gate, -1, 0, 2, sequential);
    });
  }
  if (comb_loops_flag && try_present_state) {
    for (const ffb_link* f = ffb_list; f != nullptr; f = f->next) {
      G(f->gate)->values[0] = static_cast<int8_t>(f->value);
      if (queue) queue_readers(f->gate, -1, 0, 0, sequential);
    }
  }
}

// reset_target: reset_gates(true, false) with each gate's effect mark for
// the new target written in the same pass. The effect marks are the frame
// reset's marks up to the primary inputs and 2 past them, and an imposed
// gate's is its table entry's; the table's marks are made here when it has
// none yet (both come from the drivabilities, fixed while the target is
// searched).
void reset_for_target() {
  const frame_reset_table& t = frame_table(false);
  // The globals read once: the byte stores could alias them.
  atg_gate* const* const buf = gate_buf;
  const int gates = no_gate, inputs = std::min(no_comp + nbr_PI, gates - 1);
  int g = 0;
  if (t.marked) {
    const int8_t* const marks = t.marks.data();
    for (; g <= inputs; ++g) clear_gate(buf[g], marks[g]);
  } else {
    // A new target's table (the common case): its marks are made in the
    // same pass over the gates as the reset, as mark_frame_table makes them.
    frame_reset_table& made = reset_table;
    made.marks.resize(static_cast<std::size_t>(gates));
    int8_t* const marks = made.marks.data();
    const int elements = std::min(no_comp, gates - 1);
    for (; g < gates && g < 1; ++g) clear_gate(buf[g], marks[g] = 0);
    for (; g <= elements; ++g) {
      atg_gate* r = buf[g];
      clear_gate(r, marks[g] = element_mark(r));
    }
    for (; g <= inputs; ++g) clear_gate(buf[g], marks[g] = 2);
    std::fill(marks + g, marks + gates, int8_t{0});
    mark_imposed(made);
  }
  for (; g < gates; ++g) clear_gate(buf[g], 2);
  spool_mod_link_list(modin);
  modin = brear = frear = nullptr;
  empty_dalg_modin();
  modin_marks_cleared();
  for (const imposed_gate& e : t.imposed) {
    atg_gate* r = G(e.gate);
    r->values[0] = r->values[1] = e.value;
    r->relation = e.relation;
    if (e.queues) queue_readers(e.gate, -1, 0, 2, true);
  }
  if (comb_loops_flag && try_present_state) {
    for (const ffb_link* f = ffb_list; f != nullptr; f = f->next) {
      G(f->gate)->values[0] = static_cast<int8_t>(f->value);
      queue_readers(f->gate, -1, 0, 0, true);
    }
  }
}

}  // namespace

void initial_circuit_and_imply_VCCGND(bool sequential) { reset_gates(sequential, false); }

void reset_target() { reset_for_target(); }

void reset_combinational_circuit() { reset_gates(false, false, false); }

void reset_frame() { reset_gates(true, true); }

namespace {

// The gate types whose forward entries imply_check passes over: state
// elements carry their values through the frame mechanism.
bool state_gate(int t) { return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM; }

// The gate's sequential readers; nullptr when the fault site is a state
// reader of the gate (then the faulty machine queues it and the full
// fan-out is walked).
// Inlined into queue_readers, its hot caller (frame_table calls it too).
[[gnu::always_inline]] inline const int32_t* sequential_readers(int gate, const atg_gate* r, int& count) {
  if (seq_readers.size() < static_cast<std::size_t>(no_gate)) seq_readers.resize(static_cast<std::size_t>(no_gate));
  seq_reader_list& l = seq_readers[static_cast<std::size_t>(gate)];
  if (l.epoch != seq_list_epoch || l.fanout != r->fanout || l.no_fanout != r->no_fanout) {
    l = {r->fanout, r->no_fanout, static_cast<uint32_t>(seq_reader_pool.size()), 0, -1, false, seq_list_epoch};
    for (int k = 0; k < r->no_fanout; ++k) {
      const int t = G(r->fanout[k])->type;
      if (!walk_skips(t) && !state_gate(t)) seq_reader_pool.push_back(r->fanout[k]);
    }
    l.count = static_cast<uint32_t>(seq_reader_pool.size()) - l.begin;
  }
  if (l.fault_checked != faulty_gate) {
    l.fault_checked = faulty_gate;
    l.fault_reader = faulty_gate >= 0 && faulty_gate < no_gate && state_gate(G(faulty_gate)->type) &&
                     std::find(r->fanout, r->fanout + r->no_fanout, faulty_gate) != r->fanout + r->no_fanout;
  }
  if (l.fault_reader) return nullptr;
  count = static_cast<int>(l.count);
  return seq_reader_pool.data() + l.begin;
}

// add_to_modin; with `sequential` a reader of a state type is not queued
// forward, except the fault site in the faulty machine (the only such
// entry imply_check acts on).
// (`sequential` a template argument: its tests fold away in each form.
// `forward`: the caller's source is -1, its direction 0 and its machine 0
// or 1, so those tests fold away too.)
template <bool sequential, bool forward = false>
void queue_readers(int gate, int source, int direction, int machine) {
  if (!forward && machine == 2) {
    queue_readers<sequential>(gate, source, direction, 0);
    queue_readers<sequential>(gate, source, direction, 1);
    return;
  }
  // A reader other than the source (every reader in the forward form).
  auto not_source = [source](int f) { return forward || f != source; };
  const atg_gate* r = G(gate);
  if (!forward && direction == 1) {
    queue_backward(gate, machine);
    if (r->no_fanout == 0) return;
  }
  const bool outside = machine == 0 && atg_unreachable(r);
  // With a filtered reader list every reader is queued; otherwise the
  // full fan-out with its tests.
  int count = r->no_fanout;
  const int32_t* readers = sequential ? sequential_readers(gate, r, count) : nullptr;
  const bool filtered = readers != nullptr;
  if (!filtered) readers = r->fanout, count = r->no_fanout;
  auto passed_over = [filtered](int f, const atg_gate* reader, int m) {
    return !filtered && sequential && state_gate(reader->type) && !(f == faulty_gate && m == 1);
  };
  auto skipped = [filtered](const atg_gate* reader) { return !filtered && walk_skips(reader->type); };
  if (r->no_fanout < REMEMBERED_WALK) {
    // The gate table read once (the mark stores could alias it); a filtered
    // list has neither skipped nor passed-over readers.
    atg_gate* const* const buf = gate_buf;
    if (filtered) {
      for (int k = 0; k < count; ++k) {
        const int f = readers[k];
        atg_gate* reader = buf[f];
        if (not_source(f)) queue_forward(f, reader, machine);
        if (outside && !atg_unreachable(reader)) queue_forward(f, reader, 1);
      }
      return;
    }
    for (int k = 0; k < count; ++k) {
      const int f = readers[k];
      atg_gate* reader = buf[f];
      if (skipped(reader)) continue;
      if (not_source(f) && !passed_over(f, reader, machine)) queue_forward(f, reader, machine);
      if (outside && !atg_unreachable(reader) && !passed_over(f, reader, 1)) queue_forward(f, reader, 1);
    }
    return;
  }
  if (walks.size() < 2 * static_cast<std::size_t>(no_gate)) walks.resize(2 * static_cast<std::size_t>(no_gate));
  fanout_walk& last = walks[2 * static_cast<std::size_t>(gate) + static_cast<std::size_t>(machine)];
  if (last.epoch == modin_mark_epoch && last.fanout == r->fanout && last.sequential == sequential) {
    if (last.unqueued >= 0 && not_source(last.unqueued)) {
      queue_forward(last.unqueued, machine);
      last.unqueued = -1;
    }
    return;
  }
  int unqueued = -1;
  atg_gate* const* const buf = gate_buf;  // as in the short walk
  if (filtered) {
    for (int k = 0; k < count; ++k) {
      const int f = readers[k];
      atg_gate* reader = buf[f];
      if (not_source(f)) queue_forward(f, reader, machine);
      else unqueued = f;
      if (outside && !atg_unreachable(reader)) queue_forward(f, reader, 1);
    }
  } else {
    for (int k = 0; k < count; ++k) {
      const int f = readers[k];
      atg_gate* reader = buf[f];
      if (skipped(reader)) continue;
      if (!passed_over(f, reader, machine)) {
        if (not_source(f)) queue_forward(f, reader, machine);
        else unqueued = f;
      }
      if (outside && !atg_unreachable(reader) && !passed_over(f, reader, 1)) queue_forward(f, reader, 1);
    }
  }
  last = {r->fanout, unqueued, modin_mark_epoch, sequential};
}

void queue_readers(int gate, int source, int direction, int machine, bool sequential) {
  if (sequential) queue_readers<true>(gate, source, direction, machine);
  else queue_readers<false>(gate, source, direction, machine);
}

// The gate's sequential reader list when a walk of queue_readers<true>
// would take it as it stands: made in this gate model from the gate's
// present fan-out, checked for the present fault site, which is no state
// reader of the gate, and shorter than a remembered walk. nullptr
// otherwise (the list is then made, checked or walked by queue_readers).
inline const seq_reader_list* ready_readers(int gate, const atg_gate* r) {
  // The bound on addresses, as integers: the record is 40 bytes, and a
  // count of them costs a multiplication per call. A negative gate, taken
  // as unsigned, lies past every record; an empty table has none.
  const auto first = reinterpret_cast<std::uintptr_t>(seq_readers.data());
  const auto last = reinterpret_cast<std::uintptr_t>(seq_readers.data() + seq_readers.size());
  const std::uintptr_t at = first + std::uintptr_t{static_cast<uint32_t>(gate)} * sizeof(seq_reader_list);
  if (at >= last) return nullptr;
  const auto* const l = reinterpret_cast<const seq_reader_list*>(at);
  if (l->epoch != seq_list_epoch || l->fanout != r->fanout || l->no_fanout != r->no_fanout ||
      l->fault_checked != faulty_gate || l->fault_reader || l->no_fanout >= REMEMBERED_WALK)
    return nullptr;
  return l;
}

// queue_readers<true>'s short walk of a ready list in machine 0 or 1: each
// reader (but `source`, with `Source`) queued forward, and with a
// good-machine gate outside the fault's reach each reachable reader in the
// faulty machine as well. The sequential implication's common case,
// without the general walk's tests and bookkeeping.
template <bool Source>
inline void queue_ready_readers(const seq_reader_list& l, const atg_gate* r, int source, int machine) {
  const bool outside = machine == 0 && atg_unreachable(r);
  atg_gate* const* const buf = gate_buf;  // read once: the mark stores could alias it
  const int32_t* k = seq_reader_pool.data() + l.begin;
  for (const int32_t* const end = k + l.count; k != end; ++k) {
    const int f = *k;
    atg_gate* reader = buf[f];
    if (!Source || f != source) queue_forward(f, reader, machine);
    if (outside && !atg_unreachable(reader)) queue_forward(f, reader, 1);
  }
}

// The general walks, apart from the ready lists' callers: inlined there,
// they would make every call save the registers they need.
[[gnu::noinline]] void seq_queue_general(int gate, int source, int direction, int machine) {
  queue_readers<true>(gate, source, direction, machine);
}
[[gnu::noinline]] void seq_queue_forward_general(int gate, int machine) {
  queue_readers<true, true>(gate, -1, 0, machine);
}

}  // namespace

void add_to_modin(int gate, int source, int direction, int machine) {
  queue_readers<false>(gate, source, direction, machine);
}

void seq_add_to_modin(int gate, int source, int direction, int machine) {
  if (direction == 1 && (machine == 0 || machine == 1)) {
    const atg_gate* r = G(gate);
    if (const seq_reader_list* l = ready_readers(gate, r)) {
      queue_backward(gate, machine);
      queue_ready_readers<true>(*l, r, source, machine);
      return;
    }
  }
  seq_queue_general(gate, source, direction, machine);
}

void seq_queue_readers_forward(int gate, int machine) {
  const atg_gate* r = G(gate);
  if (const seq_reader_list* l = ready_readers(gate, r)) {
    queue_ready_readers<false>(*l, r, -1, machine);
    return;
  }
  seq_queue_forward_general(gate, machine);
}

void insert_modin(int gate, int direction, int machine) {
  if (direction == 1) queue_backward(gate, machine);
  else queue_forward(gate, machine);
}

void add_to_inc(int gate, int machine) {
  const int bits = machine == 2 ? 3 : machine + 1;
  if ((G(gate)->jmarks & bits) == bits) return;
  sorted_insert(inc, rear_inc, no_inc, gate, machine);
}

void add_to_dec(int gate, int machine) { sorted_insert(dec, rear_dec, no_dec, gate, machine); }

void seq_cdec(int gate, int machine) {
  if ((G(gate)->jmarks & (machine + 1)) != 0) {
    cdec(gate, machine);
    return;
  }
  // No frontier record: only this step's addition, if any, is taken back.
  remove_from_inc(gate, machine);
}

// Apart from add_to_setco's common path, which then saves no registers for
// a call.
[[gnu::noinline, gnu::cold]] void make_setco_spare() { ensure_spare(setco, rear_setco); }

void add_to_prev_frame(int gate, int machine, int value) {
  ensure_spare(prev_frame, rear_prev_frame);
  mod_link* n = no_nodes_prev_frame == 0 ? prev_frame : rear_prev_frame->next;
  n->gate = gate, n->second = machine, n->value = value;
  rear_prev_frame = n;
  ++no_nodes_prev_frame;
}

void add_to_supp_frame(int gate, int machine, int value, int frame) {
  mod_link** list = supp_list(frame);
  if (list == nullptr) return;  // no such frame: no node is taken
  mod_link* n = alloc_mod_link();
  n->gate = gate, n->second = machine, n->value = value;
  n->next = *list;
  *list = n;
}

void add_to_close_latch_reqs(int gate, int machine, int value) {
  mod_link* n = alloc_mod_link();
  n->gate = gate, n->second = machine, n->value = value;
  n->next = close_latch_reqs;
  close_latch_reqs = n;
}

void clear_supp_reqs() {
  supp_frame_reqd = 0;
  for (int f = 1; f <= 5; ++f) {
    mod_link** list = supp_list(f);
    spool_mod_link_list(*list);
    *list = nullptr;
  }
}

void clear_close_latch_reqs() {
  spool_mod_link_list(close_latch_reqs);
  close_latch_reqs = nullptr;
}

void store(int decision) {
  const size_t words = static_cast<size_t>(no_prex + 3 * no_inc + 3 * no_dec + 2 * no_setco + 10);
  auto* d = take_decision(8 * words);
  d->previous = ptr_backup;
  ptr_backup = d;
  ++num_backup;
  d->depth = num_backup;
  d->decision = decision;
  d->last_branch = last_branch;
  d->cur_machine = cur_machine;
  d->tag = tag;
  d->no_prex = no_prex;
  d->no_inc = no_inc;
  d->no_dec = no_dec;
  d->no_setco = no_setco;
  int64_t* w = reinterpret_cast<int64_t*>(d + 1);
  for (int i = 0; i < no_prex; ++i) *w++ = prex[i];
  mod_link* n = inc;
  for (int i = 0; i < no_inc; ++i, n = n->next) *w++ = n->gate, *w++ = n->second, *w++ = n->value;
  n = dec;
  for (int i = 0; i < no_dec; ++i, n = n->next) *w++ = n->gate, *w++ = n->second, *w++ = n->value;
  n = setco;
  for (int i = 0; i < no_setco; ++i, n = n->next) *w++ = n->gate, *w++ = n->second;
}

int pop_previous() {
  atg_decision* d = ptr_backup;
  ptr_backup = d->previous;
  num_backup = static_cast<int>(d->depth) - 1;
  last_branch = static_cast<int>(d->last_branch);
  cur_machine = static_cast<int>(d->cur_machine);
  tag = static_cast<int>(d->tag);
  no_prex = static_cast<int>(d->no_prex);
  no_inc = static_cast<int>(d->no_inc);
  no_dec = static_cast<int>(d->no_dec);
  no_setco = static_cast<int>(d->no_setco);
  const int64_t* w = reinterpret_cast<const int64_t*>(d + 1);
  for (int i = 0; i < no_prex; ++i) prex[i] = static_cast<int>(*w++);
  auto rewrite = [&w](mod_link*& head, mod_link*& rear, int count, int fields) {
    ensure_head(head, rear);
    mod_link* n = head;
    rear = head;
    for (int i = 0; i < count; ++i) {
      if (i > 0) n = node_at(n, 1);
      n->gate = static_cast<int>(*w++);
      n->second = static_cast<int>(*w++);
      if (fields == 3) n->value = static_cast<int>(*w++);
      rear = n;
    }
  };
  rewrite(inc, rear_inc, no_inc, 3);
  rewrite(dec, rear_dec, no_dec, 3);
  rewrite(setco, rear_setco, no_setco, 2);
  const int decision = static_cast<int>(d->decision);
  give_back_decision(decision_bytes(*d));
  return decision;
}

void insert_by_contrl(frontier_rec* head, frontier_rec* record) {
  if (head == nullptr) return;
  const atg_gate* r = G(record->gate);
  const int32_t key = r->relation == 1 ? ATG_IMPOSSIBLE : frontier_key(r);
  frontier_rec* prev = nullptr;
  frontier_rec* cur = head;
  while (cur != nullptr && frontier_key(G(cur->gate)) > key) prev = cur, cur = cur->next;
  if (cur == nullptr) {
    record->next = nullptr;
    prev->next = record;
    jrear = record;
    return;
  }
  record->next = cur;
  if (prev != nullptr) {
    prev->next = record;
  } else if (cur == jfront) {
    jfront = record;
  } else {
    // Before a head in the middle of the frontier: link from its predecessor.
    frontier_rec* p = jfront;
    while (p != nullptr && p->next != cur) p = p->next;
    if (p != nullptr) p->next = record;
  }
}

void add_gated_clock_reqs(int gate, int machine) {
  if (clock_net_list == nullptr) return;
  const atg_gate* target = G(gate);
  if (target->no_outputs == 0) return;
  const int a = target->out_nets[0];
  if (visited.size() != static_cast<size_t>(net_count) + 1) visited.assign(static_cast<size_t>(net_count) + 1, 0);
  if (path_stack.capacity() < 50) path_stack.reserve(50);
  bool found = false;
  for (const num_descr* c = clock_net_list; c != nullptr && !found; c = c->next) {
    const int g = c->number > 0 && c->number <= no_net ? net_gate_map[c->number] : 0;
    if (g < 1 || g >= no_gate || G(g)->no_outputs == 0) continue;
    const int clock = G(g)->out_nets[0];
    if (clock == a) return;
    std::fill(visited.begin(), visited.end(), 0);
    path_stack.clear();
    found = find_path(clock, a);
  }
  if (!found) return;
  std::vector<int> path(path_stack);  // clock net .. the net before a
  path.push_back(a);
  // A side input shared by many gates of the path (a common enable) is
  // required once per gate; its gate and fan-out are queued the first time
  // only, so a long path costs time linear in its length.
  std::unordered_set<int> queued;
  for (size_t i = 1; i < path.size(); ++i) {
    const int n = path[i];
    const int e = sim_get_net_driver_el_num(n);
    if (e < 1) continue;
    const int t = sim_get_el_primitive_type(e);
    int value;
    if (t == AND_GATE || t == NAND_GATE || t == WIRED_AND) value = 1;
    else if (t == OR_GATE || t == NOR_GATE || t == WIRED_OR) value = 0;
    else continue;
    const sim_el& el = el_array[e];
    for (int k = el.outputs; k < el.outputs + el.inputs; ++k) {
      const int in = el.pins[k].net;
      if (in <= 0 || in > no_net || in == path[i - 1]) continue;
      const int side = net_gate_map[in];
      if (side <= 0) continue;
      const bool first = queued.insert(side).second;
      require(side, machine, value, first);
    }
  }
}

int is_state(int element) {
  if (element < 1) return 0;
  const int t = sim_get_el_primitive_type(element);
  return t == NAND_LATCH || t == NOR_LATCH || t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM
             ? 1
             : 0;
}

clock_input_rec* get_clk_ptr(int gate) {
  for (clock_input_rec* c = clock_input_list; c != nullptr; c = c->next)
    if (c->gate == gate) return c;
  return nullptr;
}

void create_vector_back_link() {
  vector_link* v = alloc_vector_link();
  if (vector_seq_current == nullptr) {
    vector_seq_head = vector_seq_tail = vector_seq_current = v;
    return;
  }
  vector_link* cur = vector_seq_current;
  v->next = cur;
  v->previous = cur->previous;
  if (cur->previous != nullptr) cur->previous->next = v;
  else vector_seq_head = v;
  cur->previous = v;
}

void create_vector_forward_link() {
  vector_link* v = alloc_vector_link();
  if (vector_seq_current == nullptr) {
    vector_seq_head = vector_seq_tail = vector_seq_current = v;
    return;
  }
  vector_link* cur = vector_seq_current;
  v->previous = cur;
  v->next = cur->next;
  if (cur->next != nullptr) cur->next->previous = v;
  else vector_seq_tail = v;
  cur->next = v;
}

void append_vec(int gate, int value) { add_entry(gate, value, false); }

void force_vec(int gate, int value) { add_entry(gate, value, true); }

void halt() {
  std::fputs("type <CR> for continue >", stdout);
  std::fflush(stdout);
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}
