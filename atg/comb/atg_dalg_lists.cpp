// Requirement lists of the D-algorithm: the justification frontier, the
// ordered implication queue, the step change lists on both frontiers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_tap.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

atg_gate* G(int g) { return gate_buf[g]; }

// Puts the record at the head of the frontier_pool free list and overwrites f->next, so a caller
// must have read or relinked that pointer first, as drop_jrecords does.
void free_frontier(frontier_rec* f) {
  f->next = frontier_pool;
  frontier_pool = f;
}

// Judges by the inputs alone; the output value is not read here. An AND-type gate counts when no
// input is 0 and at least one is X, so inputs 1, X need work while 0, X do not.
bool needs_justification(const atg_gate* r) {
  auto count = [r](int v) {
    int n = 0;
    for (int i = 0; i < r->no_fanin; ++i) n += G(r->fanin[i])->values[0] == v;
    return n;
  };
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case WIRED_AND: return count(0) == 0 && count(ATG_VX) > 0;
    case OR_GATE: case NOR_GATE: case WIRED_OR: return count(1) == 0 && count(ATG_VX) > 0;
    // With one X input the known output already fixes that input, so a choice remains only when
    // two or more inputs are X.
    case XOR_GATE: case XNOR_GATE: return r->no_fanin >= 2 && count(ATG_VX) >= 2;
    case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1: case NMOS: case PMOS: case RNMOS:
    case RPMOS: case CMOS: case RCMOS: case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1:
    case WIRED_TRI0: case WIRED_TRI1:
      return count(ATG_VX) > 0;
    default: return false;
  }
}

// Unlinks the first record of the list matching `pred`; returns it.
template <class Pred>
frontier_rec* unlink_first(frontier_rec*& head, frontier_rec*& tail, Pred pred) {
  frontier_rec* prev = nullptr;
  for (frontier_rec* f = head; f != nullptr; prev = f, f = f->next) {
    if (!pred(f)) continue;
    if (prev == nullptr) head = f->next;
    else prev->next = f->next;
    // Removing the last record moves the tail back, and removing the sole record leaves head and
    // tail both null.
    if (tail == f) tail = prev;
    f->next = nullptr;
    return f;
  }
  return nullptr;
}

// Removes link n, the index-th of a kept list (inc): the links behind it
// move up one place.
void remove_kept(mod_link* head, mod_link*& rear_link, int& count, mod_link* n, int index) {
  // Contents are copied up and no link is taken out, so the chain keeps its length. With gates 3,
  // 5, 9 and index 1, the second link takes 9, count drops to 2 and rear_link ends on that second
  // link.
  for (int i = index; i + 1 < count; ++i, n = n->next) {
    n->gate = n->next->gate;
    n->second = n->next->second;
    n->value = n->next->value;
  }
  --count;
  rear_link = head;
  for (int i = 1; i < count; ++i) rear_link = rear_link->next;
}

bool has_jrecord(int g, int v) {
  for (frontier_rec* f = jfront; f != nullptr; f = f->next)
    if (f->gate == g && f->value == v) return true;
  return false;
}

// Enters (g, v) into jfront; `keep_head`: behind the head record.
void enter_jrecord(int g, int v, bool keep_head) {
  frontier_rec* r = alloc_frontier();
  r->gate = g;
  r->value = v;
  // The mask v + 1 is 1 for value 0, 2 for value 1 and 3 for value 2, so value 2 sets both bits.
  // drop_jrecords toggles the same mask.
  G(g)->jmarks = static_cast<int8_t>(G(g)->jmarks | (v + 1));
  if (jfront == nullptr) {
    jfront = jrear = r;
  } else if (!keep_head) {
    insert_by_contrl(jfront, r);
  } else if (jfront->next == nullptr) {
    jfront->next = r;
    jrear = r;
  } else {
    insert_by_contrl(jfront->next, r);
  }
}

// Step 1 of both updates: drop (g, v) records from jfront.
void drop_jrecords(int g, int v) {
  G(g)->jmarks = static_cast<int8_t>(G(g)->jmarks ^ (v + 1));
  frontier_rec* prev = nullptr;
  frontier_rec* f = jfront;
  while (f != nullptr) {
    if (f->gate == g && (f->value == v || v == 2)) {
      if (prev == nullptr) jfront = f->next;
      else prev->next = f->next;
      if (jrear == f) jrear = prev;
      free_frontier(f);
      return;
    }
    // A record of value 2 covers both binary values, so dropping one leaves the other: dropping 0
    // turns the record into a requirement of 1.
    if (f->gate == g && f->value == 2) f->value = 1 - v;
    prev = f;
    f = f->next;
  }
}

}  // namespace

int atg_drives_po(int g) { return G(g)->po_mark == ATG_PO_MARK ? 1 : 0; }

int atg_is_effect(int v) { return v == ATG_VD || v == ATG_VDBAR; }

// Without a tapnums table every gate yields 0, so insert_by_observ sees ties and places each new
// gate at the head.
int atg_gate_co(int g) {
  const atg_gate* r = G(g);
  if (tapnums == nullptr || r->no_outputs == 0) return 0;
  return tapnums[r->out_nets[0]].CO;
}

int atg_gate_cc(int g, int v) {
  const atg_gate* r = G(g);
  if (tapnums == nullptr || r->no_outputs == 0) return v == 0 ? r->cc0 : r->cc1;
  return v == 0 ? tapnums[r->out_nets[0]].CC0 : tapnums[r->out_nets[0]].CC1;
}

// Rebuilds jfront from the present values by walking backward from target, breadth first. The walk
// does not pass X lines or state gates. It uses jmarks as visited marks, which is why they are
// cleared for the whole circuit first.
void generate_consis_s() {
  while (jfront != nullptr) {
    frontier_rec* n = jfront->next;
    free_frontier(jfront);
    jfront = n;
  }
  jrear = nullptr;
  for (int g = 0; g < no_gate; ++g) G(g)->jmarks = 0;
  // With no valid target, jfront stays empty, the old records having gone back to the pool.
  if (target < 0 || target >= no_gate) return;
  std::vector<int> work;
  // The walk does not go through state gates, so a state gate as target has to be started from its
  // inputs that carry a value.
  if (atg_is_state_gate(target)) {
    const atg_gate* t = G(target);
    for (int i = 0; i < t->no_fanin; ++i)
      if (G(t->fanin[i])->values[0] != ATG_VX) work.push_back(t->fanin[i]);
  } else {
    work.push_back(target);
  }
  G(target)->jmarks = 1;
  // The loop goes by index because push_back extends the vector during the walk and may move its
  // storage.
  for (size_t k = 0; k < work.size(); ++k) {
    const int g = work[k];
    atg_gate* r = G(g);
    const int v = r->values[0];
    if ((v == 0 || v == 1 || v == ATG_VZ) && needs_justification(r)) {
      frontier_rec* f = alloc_frontier();
      f->gate = g;
      f->value = v;  // the required value
      if (jfront == nullptr) {
        jfront = jrear = f;
      } else if (podem_flag) {
        f->next = jfront;
        jfront = f;
      } else {
        insert_by_contrl(jfront, f);
      }
    }
    if (v != ATG_VX && !atg_is_state_gate(g)) {
      for (int i = r->no_fanin - 1; i >= 0; --i) {
        const int in = r->fanin[i];
        if (G(in)->jmarks != 0) continue;
        G(in)->jmarks = 1;
        work.push_back(in);
      }
    }
  }
}

namespace {

// The D-algorithm's implication queue: the set of queued gates, taken
// smallest gate number first. One bit per gate in `words`, and one bit per
// word in `summary` for the words that hold a queued gate, so that taking
// the smallest gate reads a few summary words and one word, and queueing
// sets two bits (a heap cost a sift per gate queued and per gate taken,
// and the forward implication queues every reader of each line it sets).
// `first` is a summary word below which no word holds a gate. Every bit is
// 0 while nothing is queued.
struct dalg_queue {
  std::vector<uint64_t> words;
  std::vector<uint64_t> summary;
  size_t first = 0;
  // Number of distinct queued gates; at 0, popping and emptying return without reading the bit
  // arrays.
  size_t live = 0;
};

dalg_queue implication_queue;

// The lowest set bit of a word known not to be 0.
[[gnu::always_inline]] inline size_t lowest_bit(uint64_t bits) { return static_cast<size_t>(__builtin_ctzll(bits)); }

// Sizes the arrays for the whole circuit, or for f if that is larger; bits already set survive the
// resize. For 130 gates this gives three words and one summary word.
void queue_grow(dalg_queue& q, size_t f) {
  const size_t gates = std::max(f + 1, static_cast<size_t>(std::max(no_gate, 0)));
  const size_t words = (gates + 63) / 64;
  q.words.resize(words, 0);
  q.summary.resize((words + 63) / 64, 0);
}

[[gnu::always_inline]] inline void queue_push(dalg_queue& q, int f) {
  const size_t g = static_cast<size_t>(f);
  const size_t w = g / 64;
  if (w >= q.words.size()) queue_grow(q, g);
  const uint64_t bit = uint64_t{1} << (g % 64);
  uint64_t& word = q.words[w];
  if ((word & bit) != 0) return;
  // A word that is not 0 already has its summary bit set and lies at or above `first`, so both are
  // updated only when the word leaves 0.
  if (word == 0) {
    q.summary[w / 64] |= uint64_t{1} << (w % 64);
    if (w / 64 < q.first) q.first = w / 64;
  }
  word |= bit;
  ++q.live;
}

// Clears the queued bit of gate g (known to be set).
[[gnu::always_inline]] inline void queue_clear(dalg_queue& q, size_t g) {
  const size_t w = g / 64;
  uint64_t& word = q.words[w];
  word &= ~(uint64_t{1} << (g % 64));
  // `first` is not raised here. It is just a lower bound, and the next pop moves it up.
  if (word == 0) q.summary[w / 64] &= ~(uint64_t{1} << (w % 64));
  --q.live;
}

bool queued(const dalg_queue& q, int g) {
  if (g < 0) return false;
  const size_t w = static_cast<size_t>(g) / 64;
  return w < q.words.size() && ((q.words[w] >> (static_cast<size_t>(g) % 64)) & 1U) != 0;
}

}  // namespace

// Queues the readers of g except src, normally the gate whose rule has just set the line and so
// needs no new visit on its account.
void aug_modin(int g, int src) {
  const atg_gate* r = G(g);
  dalg_queue& q = implication_queue;
  for (int k = 0; k < r->no_fanout; ++k) {
    const int f = r->fanout[k];
    if (f != src) queue_push(q, f);
  }
}

void aug_modin_all(int g) { aug_modin(g, -1); }

int dalg_modin_pop() {
  dalg_queue& q = implication_queue;
  if (q.live == 0) return -1;
  // A live count above 0 means some summary word at or after `first` is not 0, so the scan needs
  // no bounds test. With gate 130 alone, summary bit 2 leads to word 2, whose bit 2 gives 2 * 64 +
  // 2 = 130.
  size_t s = q.first;
  while (q.summary[s] == 0) ++s;
  q.first = s;
  const size_t w = s * 64 + lowest_bit(q.summary[s]);
  const size_t g = w * 64 + lowest_bit(q.words[w]);
  queue_clear(q, g);
  return static_cast<int>(g);
}

bool dalg_modin_empty() { return implication_queue.live == 0; }

void empty_dalg_modin() {
  dalg_queue& q = implication_queue;
  if (q.live == 0) return;
  for (size_t s = q.first; s < q.summary.size(); ++s) {
    for (uint64_t bits = q.summary[s]; bits != 0; bits &= bits - 1)
      q.words[s * 64 + lowest_bit(bits)] = 0;
    q.summary[s] = 0;
  }
  q.first = 0;
  q.live = 0;
}

void remove_from_modin(int g) {
  dalg_queue& q = implication_queue;
  if (!queued(q, g)) return;
  queue_clear(q, static_cast<size_t>(g));
}

void remove_from_inc(int gate, int machine) {
  // The early return takes the rear link's gate as the greatest in inc, so it relies on inc being
  // in ascending gate order.
  if (no_inc == 0 || rear_inc->gate < gate) return;
  mod_link* n = inc;
  for (int i = 0; i < no_inc; ++i, n = n->next)
    if (n->gate == gate && n->value == machine) {
      remove_kept(inc, rear_inc, no_inc, n, i);
      return;
    }
}

// Leaves jfront itself alone. An existing record is logged in dec for update_ConDecInc to drop;
// otherwise a matching entry still pending in inc is cancelled.
int cdec(int gate, int value) {
  if (has_jrecord(gate, value)) {
    add_to_dec(gate, value);
    return gate;
  }
  remove_from_inc(gate, value);
  return gate;
}

// Unlike cdec, this changes the frontier at once. A gate that entered in the same step is taken
// back out of inc, leaving no net change; otherwise it goes to dec so that update_FroIncDec can
// restore it. Returns 1 if the gate was on the frontier.
int adec(int gate) {
  frontier_rec* f = unlink_first(front, rear, [gate](frontier_rec* r) { return r->gate == gate; });
  if (f == nullptr) return 0;
  free_frontier(f);
  if (no_inc > 0 && rear_inc->gate >= gate) {
    mod_link* n = inc;
    for (int i = 0; i < no_inc; ++i, n = n->next) {
      if (n->gate == gate) {
        remove_kept(inc, rear_inc, no_inc, n, i);
        return 1;
      }
    }
  }
  add_to_dec(gate, 0);
  return 1;
}

// Carries out a step on jfront, dropping dec before entering inc, so a pair found in both lists
// ends up present.
void update_ConDecInc() {
  mod_link* n = dec;
  for (int i = 0; i < no_dec && jfront != nullptr; ++i, n = n->next) drop_jrecords(n->gate, n->value);
  n = inc;
  for (int i = 0; i < no_inc; ++i, n = n->next)
    if (!has_jrecord(n->gate, n->value)) enter_jrecord(n->gate, n->value, false);
}

// Reverses update_ConDecInc by swapping the roles of the two lists. Restored records go in behind
// the head, which keeps its place.
void update_ConIncDec() {
  mod_link* n = inc;
  for (int i = 0; i < no_inc && jfront != nullptr; ++i, n = n->next) drop_jrecords(n->gate, n->value);
  n = dec;
  for (int i = 0; i < no_dec; ++i, n = n->next)
    if (!has_jrecord(n->gate, n->value)) enter_jrecord(n->gate, n->value, true);
}

// Takes back a step's frontier changes: gates logged by add_to_front leave, and gates logged by
// adec return.
void update_FroIncDec() {
  mod_link* n = inc;
  for (int i = 0; i < no_inc; ++i, n = n->next) {
    const int g = n->gate;
    frontier_rec* f = unlink_first(front, rear, [g](frontier_rec* r) { return r->gate == g; });
    if (f != nullptr) free_frontier(f);
  }
  n = dec;
  for (int i = 0; i < no_dec; ++i, n = n->next) {
    if (in_front(n->gate)) continue;
    frontier_rec* f = alloc_frontier();
    f->gate = n->gate;
    if (front == nullptr) front = rear = f;
    else insert_by_observ(f);
  }
}

// Keeps the frontier in ascending CO with a new record ahead of its equals: into 3, 5, 8 a new 5
// goes before the old one. On an empty frontier p is not linked, so callers start the list
// themselves.
void insert_by_observ(frontier_rec* p) {
  if (front == nullptr) return;
  const int co = atg_gate_co(p->gate);
  frontier_rec* prev = nullptr;
  for (frontier_rec* f = front; f != nullptr; prev = f, f = f->next) {
    if (atg_gate_co(f->gate) >= co) {
      p->next = f;
      if (prev == nullptr) front = p;
      else prev->next = p;
      return;
    }
  }
  p->next = nullptr;
  rear->next = p;
  rear = p;
}

// With a = 0 this gives the value of lower CC, with a = 1 the other one. For CC0 = 7 and CC1 = 2,
// a = 0 returns 1; a tie returns a.
int assign_by_contr(int gate, int a) {
  if (atg_gate_cc(gate, 1) >= atg_gate_cc(gate, 0)) return a;
  return a == 0 ? 1 : 0;
}

int in_front(int gate) {
  for (frontier_rec* f = front; f != nullptr; f = f->next)
    if (f->gate == gate) return 1;
  return 0;
}

int front_size() {
  int n = 0;
  for (frontier_rec* f = front; f != nullptr; f = f->next) ++n;
  return n;
}

void add_to_front(int gate) {
  if (in_front(gate)) return;
  frontier_rec* f = alloc_frontier();
  f->gate = gate;
  if (front == nullptr) {
    front = rear = f;
  } else if (nousetap) {
    f->next = front;
    front = f;
  } else {
    insert_by_observ(f);
  }
  // Reached only when the gate was really added, so undoing the step cannot remove one that was
  // there before.
  add_to_inc(gate, 0);
}
