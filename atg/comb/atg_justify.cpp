// Input justification: the ordered input decision list, the assignment loop
// with its trial-plane re-simulation, backtracking and undo.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_implier.h"
#include "atg/atg_justify_lines.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "atg/atg_untestable.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

double_link* PI_link = nullptr;

namespace {

constexpr int X = ATG_VX, Z = ATG_VZ, D = ATG_VD, B = ATG_VDBAR;

atg_gate* G(int g) { return gate_buf[g]; }

constexpr bool wired_type(int t) {
  return t == WIRED_BUS || t == WIRED_REG || t == WIRED_F0 || t == WIRED_F1 || t == WIRED_TRI0 || t == WIRED_TRI1;
}

// Enable input and enabling value of a tri-state type; -1 for others.
constexpr int enable_pin(int t, int* on) {
  switch (t) {
    case TSB: *on = 1; return 0;
    case TSI: *on = 0; return 0;
    case BUFIF1: case NOTIF1: case NMOS: case RNMOS: case CMOS: case RCMOS: *on = 1; return 1;
    case BUFIF0: case NOTIF0: case PMOS: case RPMOS: *on = 0; return 1;
    default: return -1;
  }
}

int table_index(int v) {
  switch (v) {
    case 0: return 0;
    case 1: return 1;
    case D: return 3;
    case B: return 4;
    case Z: return 6;
    default: return 2;
  }
}

// The input's value for the evaluation: the trial value when known.
int input_value(int g) {
  const atg_gate* r = G(g);
  return r->values[1] != X ? r->values[1] : r->values[0];
}

template <class Input>
int evaluate(int t, int no_fanin, const int32_t* fanin, Input input);

// The value's class for the table evaluation: the gates it covers treat
// every code but 0, 1, X, D and D-bar alike.
constexpr uint8_t class_of_code(int v) {
  switch (v) {
    case 0: return 0;
    case 1: return 1;
    case X: return 2;
    case D: return 3;
    case B: return 4;
    default: return 5;
  }
}
// The class of every byte code.
constexpr std::array<uint8_t, 256> kClassOfByte = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = class_of_code(static_cast<int8_t>(static_cast<uint8_t>(b)));
  return t;
}();
// The input value and class of every byte code.
constexpr std::array<atg_trial_input, 256> kTrialInputOfByte = [] {
  std::array<atg_trial_input, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = {static_cast<int8_t>(static_cast<uint8_t>(b)), kClassOfByte[static_cast<size_t>(b)]};
  return t;
}();
// The gate's trial value v in its plane entry, and the input value that
// follows from it: v where known, else the required value.
[[gnu::always_inline]] inline void put_value(atg_trial_value& t, int v) {
  t.trial = static_cast<int8_t>(v);
  const int8_t in = v != X ? static_cast<int8_t>(v) : t.good;
  t.in = kTrialInputOfByte[static_cast<uint8_t>(in)];
}

// The plane entry of a gate without a required value whose trial value is
// v.
atg_trial_value entry_of(int v) {
  atg_trial_value t;
  t.good = static_cast<int8_t>(X);
  put_value(t, v);
  return t;
}

// A plane entry read or written as one four-byte word.
[[gnu::always_inline]] inline atg_trial_value load_entry(const atg_trial_value& from) {
  atg_trial_value t;
  std::memcpy(&t, &from, sizeof t);
  return t;
}
[[gnu::always_inline]] inline void store_entry(atg_trial_value& to, const atg_trial_value& t) {
  std::memcpy(&to, &t, sizeof t);
}

// The inverter's table op, whose row reads its first input's class alone.
constexpr uint8_t kInverterOp = 7;

// The table row of a gate whose output depends on its input classes only
// (0: none).
constexpr uint8_t table_op(int t, int no_fanin) {
  if ((t == INV || t == INVF) && no_fanin >= 1) return kInverterOp;
  if ((t == XOR_GATE || t == XNOR_GATE) && no_fanin >= 2) return t == XOR_GATE ? 5 : 6;
  if (no_fanin != 2) return 0;
  switch (t) {
    case AND_GATE: return 1;
    case NAND_GATE: return 2;
    case OR_GATE: return 3;
    case NOR_GATE: return 4;
    default: return 0;
  }
}

// The table of every op, made by the full evaluation of one code per
// class. The two-input rows come out symmetric (the D-calculus tables
// are), which the cone reader lists rely on (list_cone_readers).
atg_trial_table make_table() {
  constexpr int kCode[kTrialClasses] = {0, 1, X, D, B, Z};
  constexpr int kType[kTrialOps] = {0, AND_GATE, NAND_GATE, OR_GATE, NOR_GATE, XOR_GATE, XNOR_GATE, INV};
  const int32_t pins[2] = {0, 1};
  atg_trial_table table{};
  for (int op = 1; op < kTrialOps; ++op)
    for (int b = 0; b < kTrialClasses; ++b)
      for (int a = 0; a < kTrialClasses; ++a) {
        const auto input = [a, b, &kCode](int i) { return i == 0 ? kCode[a] : kCode[b]; };
        table[static_cast<size_t>((op * kTrialStride + b) * kTrialStride + a)] =
            entry_of(evaluate(kType[op], 2, pins, input));
      }
  for (int op = 1; op < kInverterOp; ++op)
    for (int b = 0; b < kTrialClasses; ++b)
      for (int a = 0; a < b; ++a)
        assert(table[static_cast<size_t>((op * kTrialStride + b) * kTrialStride + a)].trial ==
               table[static_cast<size_t>((op * kTrialStride + a) * kTrialStride + b)].trial);
  return table;
}

// The evaluation depends on nothing but the codes: made once.
const atg_trial_table& plane_table() {
  static const atg_trial_table table = make_table();
  return table;
}

// DLATCH, DFF1, MEMCELL, RAM, MPRAM (atg_is_state_gate), from the type.
constexpr bool state_type(int t) { return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM; }

// A gate's table op (table_op) with kShapeState where it is a state
// element (state_type) and kShapeWired where it is a wired net
// (wired_type, WIRED_AND, WIRED_OR), by its type and input count. A wired
// net's full evaluation is the one whose known output an input going from
// X to a known value may change (see simulate_walk).
constexpr uint8_t kShapeState = 8, kShapeWired = 16;
static_assert(kTrialOps <= kShapeState);
constexpr uint8_t shape_of(int t, int no_fanin) {
  const bool wired = wired_type(t) || t == WIRED_AND || t == WIRED_OR;
  return static_cast<uint8_t>(table_op(t, no_fanin) | (state_type(t) ? kShapeState : 0) | (wired ? kShapeWired : 0));
}
// shape_of for every type below 256 and the input counts 0, 1, 2 and more
// (neither function tells more counts apart), for load_plane, which asks
// it of every gate.
constexpr std::array<std::array<uint8_t, 4>, 256> kShapeOfType = [] {
  std::array<std::array<uint8_t, 4>, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int n = 0; n < 4; ++n) t[static_cast<size_t>(b)][static_cast<size_t>(n)] = shape_of(b, n);
  return t;
}();
uint8_t gate_shape(int t, int no_fanin) {
  if (t < 0 || t > 255) return shape_of(t, no_fanin);
  return kShapeOfType[static_cast<size_t>(t)][static_cast<size_t>(std::clamp(no_fanin, 0, 3))];
}

// Every gate's values and walk entry into the plane, from the records,
// with each gate's inputs, op and state bit, and the total of their
// reader counts. Written through pointers read into locals: the byte
// stores could alias the vectors' own pointers.
size_t load_structure(atg_trial_plane& p) {
  const size_t gates = static_cast<size_t>(no_gate);
  atg_trial_value* const value = p.value.data();
  atg_trial_node* const node = p.node.data();
  uint8_t* const walk = p.walk.data();
  uint8_t* const ops = p.op.data();
  size_t readers = 0;
  uint8_t shapes = 0;
  for (size_t g = 0; g < gates; ++g) {
    const atg_gate* r = G(static_cast<int>(g));
    atg_trial_value v;
    v.good = r->values[0];
    put_value(v, r->values[1]);
    value[g] = v;
    const int no_fanin = r->no_fanin;
    const uint8_t shape = gate_shape(r->type, no_fanin);
    shapes |= shape;
    const uint8_t op = shape & (kShapeState - 1);
    ops[g] = op;
    node[g].first = no_fanin >= 1 ? r->fanin[0] : 0;
    node[g].second = no_fanin >= 2 ? r->fanin[1] : 0;
    node[g].row = op != 0 && v.good == X ? op * kTrialStride * kTrialStride : 0;
    walk[g] = static_cast<uint8_t>(((shape & kShapeState) ? kTrialState : 0) | (r->jmarks != 0 ? kTrialCone : 0));
    readers += static_cast<size_t>(r->no_fanout);
  }
  p.keeps_known = (shapes & kShapeWired) == 0;
  return readers;
}

// load_values for a gate whose record differs from what the plane holds:
// its entry, row and walk entry loaded, and the gate listed at `changed`
// where its row or cone bit changed; the count listed then. Out of line:
// the pass over the gates keeps its registers for its test.
[[gnu::noinline]] size_t load_changed_gate(atg_trial_plane& p, size_t g, const atg_gate* r, size_t changed) {
  const int8_t good = r->values[0];
  atg_trial_value v;
  v.good = good;
  put_value(v, r->values[1]);
  store_entry(p.value[g], v);
  const uint8_t op = p.op[g];
  const int32_t row = op != 0 && good == X ? op * kTrialStride * kTrialStride : 0;
  const uint8_t before = p.walk[g];
  // The state bit is the structure's: only the cone bit may change.
  const uint8_t w = static_cast<uint8_t>((before & kTrialState) | (r->jmarks != 0 ? kTrialCone : 0));
  atg_trial_node& t = p.node[g];
  if (t.row != row || ((before ^ w) & kTrialCone) != 0) p.relist[changed++] = static_cast<int32_t>(g);
  t.row = row;
  p.walk[g] = w;
  return changed;
}

// Every gate's values and walk entry into the plane, from the records,
// its inputs, op and state bit being those the plane holds (loaded from
// the same model), and no walk bit but the state and cone bits set. A
// gate's entry follows from its two values alone (put_value; the walks
// store the table's entries of the same form), and its row from its
// required value and op: only the gates whose values or cone mark differ
// from what the plane holds are written again (on the sine a few hundred
// of the 4 323 gates per load, the loop before having put back its trial
// values, restore_loaded). The gates whose row or cone bit differ from
// the ones the plane held (all that the cone's reader lists read besides
// the structure) are listed in p.relist[0 .. the count returned).
size_t load_values(atg_trial_plane& p) {
  const size_t gates = static_cast<size_t>(no_gate);
  atg_gate* const* const records = gate_buf;
  const atg_trial_value* const value = p.value.data();
  const uint8_t* const walk = p.walk.data();
  size_t changed = 0;
  for (size_t g = 0; g < gates; ++g) {
    const atg_gate* r = records[g];
    const atg_trial_value held = load_entry(value[g]);
    const bool same = r->values[0] == held.good && r->values[1] == held.trial &&
                      (r->jmarks != 0) == ((walk[g] & kTrialCone) != 0);
    if (same) [[likely]] continue;
    changed = load_changed_gate(p, g, r, changed);
  }
  return changed;
}

// Gate g's readers the re-simulation evaluates (in the cone, not state
// elements), in the order of its reader list, written from `out` on; the
// end of what was written. Each entry's walk entry names g as its first
// input, so that the walk reads g's class once for all its readers:
// where g is a table gate's second input the two are swapped (the
// two-input rows are symmetric). A table gate whose table inputs g is
// not (a wider XOR's third input, an inverter's second) is evaluated by
// the walk's other path (row 0), which reads both inputs as they are.
// Its reader list's ends are read into locals first: the entries' stores
// could alias the record. Inlined: the load of a structure lists every
// gate.
[[gnu::always_inline]] inline atg_trial_reader* list_cone_readers(const atg_trial_node* node, const uint8_t* walk,
                                                                  const uint8_t* ops, int g, atg_trial_reader* out) {
  const atg_gate* r = G(g);
  const int32_t* f = r->fanout;
  const int32_t* const end = f + r->no_fanout;
  for (; f != end; ++f) {
    const int32_t e = *f;
    if ((walk[e] & (kTrialState | kTrialCone)) != kTrialCone) continue;
    const atg_trial_node& t = node[e];
    // The entry is e's own, its first two inputs swapped where g is the
    // second (the two-input rows are symmetric).
    atg_trial_reader& x = *out++;
    x = {e, t};
    if (t.first != g) {
      if (t.second == g && ops[e] != kInverterOp) [[likely]] x.node.first = g, x.node.second = t.first;
      else x.node.row = 0;
    }
  }
  return out;
}

// The holders of each gate (the gates whose reader lists name it), for
// the loads that list again the cone readers of the gates some changed
// gate is a reader of.
void make_holders(atg_trial_plane& p) {
  const size_t gates = static_cast<size_t>(no_gate);
  p.holder_begin.assign(gates + 2, 0);
  int32_t* const begin = p.holder_begin.data();
  for (size_t g = 0; g < gates; ++g) {
    const atg_gate* r = G(static_cast<int>(g));
    for (int i = 0; i < r->no_fanout; ++i) ++begin[static_cast<size_t>(r->fanout[i]) + 2];
  }
  for (size_t g = 2; g <= gates + 1; ++g) begin[g] += begin[g - 1];
  p.holders.resize(static_cast<size_t>(begin[gates + 1]));
  int32_t* const holders = p.holders.data();
  for (size_t g = 0; g < gates; ++g) {
    const atg_gate* r = G(static_cast<int>(g));
    for (int i = 0; i < r->no_fanout; ++i)
      holders[begin[static_cast<size_t>(r->fanout[i]) + 1]++] = static_cast<int32_t>(g);
  }
  p.holders_made = true;
}

// The present search's number (counted from 1 by justify_new_search), by
// which the assignment loop's plane tells the structure entries it loaded
// in the same search.
uint64_t search_number = 0;

// What the stores kept from search to search read of the model they were
// built from (the assignment loop's plane structure and cone reader
// lists, the implication's order, the good-circuit implier): the gate and
// element counts, then per gate its type, input count, output count and
// reader count, its inputs and its readers. Compared with the model once
// per search (the model does not change within one; a change of its gate
// count is compared again) and taken again, under a new number, where the
// model reads otherwise. Each store names the number it was built under
// and is kept while the number stays: one comparison of the model per
// search for all of them. Its size is that of the model's records and
// input and reader lists.
struct model_reads {
  std::vector<int32_t> reads;
  uint64_t number = 0;  // 0 until taken
  uint64_t search = 0;  // the search it was last compared or taken in
};
model_reads search_model;

void take_model_reads(std::vector<int32_t>& reads) {
  reads.assign({no_gate, no_comp});
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = G(g);
    reads.insert(reads.end(), {static_cast<int32_t>(r->type), r->no_fanin, r->no_outputs, r->no_fanout});
    reads.insert(reads.end(), r->fanin, r->fanin + r->no_fanin);
    reads.insert(reads.end(), r->fanout, r->fanout + r->no_fanout);
  }
}

bool same_model_reads(const std::vector<int32_t>& reads) {
  const int32_t* at = reads.data();
  const int32_t* const end = at + reads.size();
  if (reads.size() < 2 || at[0] != no_gate || at[1] != no_comp) return false;
  at += 2;
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = G(g);
    const int32_t k = r->no_fanin, o = r->no_fanout;
    if (end - at < 4 + static_cast<ptrdiff_t>(k) + o || at[0] != r->type || at[1] != k || at[2] != r->no_outputs ||
        at[3] != o)
      return false;
    at += 4;
    const int32_t* const in = r->fanin;
    for (int32_t i = 0; i < k; ++i)
      if (at[i] != in[i]) return false;
    at += k;
    const int32_t* const out = r->fanout;
    for (int32_t i = 0; i < o; ++i)
      if (at[i] != out[i]) return false;
    at += o;
  }
  return at == end;
}

// The number of the model reads that stand for the model as it is in
// this search (search_model), compared or taken at the first call of the
// search.
uint64_t model_of_search() {
  model_reads& m = search_model;
  if (m.number != 0 && m.search == search_number && m.reads[0] == no_gate) return m.number;
  if (m.number == 0 || !same_model_reads(m.reads)) {
    take_model_reads(m.reads);
    ++m.number;
  }
  m.search = search_number;
  return m.number;
}

// Every gate's values and walk entry into the plane, then each gate's cone
// readers. `search` is the present search's number where the model stays
// as it is from one call to the next (the searches' loops), else 0: the
// gates' inputs, ops and state bits, with the cone reader lists' rooms and
// the holders, follow from the model alone, and are loaded again only at
// a search whose model reads are not those the structure was loaded
// under (model_of_search; a load of the same search does not ask). A
// load that keeps them writes only the entries whose records differ from
// what the plane holds (load_values) and lists again the readers of the
// gates whose row or cone bit changed: on the sine the searches share one
// model, and each one's first load lists again what its cone changed
// instead of every gate's readers.
void load_plane(atg_trial_plane& p, uint64_t search) {
  p.table = &plane_table();
  const size_t gates = static_cast<size_t>(no_gate);
  // A new search on the model the structure was loaded from keeps it too.
  const bool structure = search == 0 || p.value.size() != gates ||
                         (p.structure_search != search && p.structure_model != model_of_search());
  p.value.resize(gates);
  p.node.resize(gates);
  p.walk.resize(gates);
  p.op.resize(gates);
  p.relist.resize(gates + 1);
  p.structure_search = search;
  atg_trial_node* const node = p.node.data();
  uint8_t* const walk = p.walk.data();
  if (!structure && p.read_marked) {
    // The marks of an undo before are not loaded: cleared, so that the
    // walk bits are the load's alone.
    for (size_t g = 0; g < gates; ++g) walk[g] &= static_cast<uint8_t>(~kTrialRead);
  }
  p.read_marked = false;
  if (!structure) {
    // Gate g's list reads the rows and the cone and state bits of its
    // readers (and the structure, the same in one search): only the lists
    // of the gates a changed gate is a reader of change, and they are
    // listed again, each in its own room.
    const size_t changed = load_values(p);
    if (changed == 0) return;
    if (!p.holders_made) make_holders(p);
    const int32_t* const relist = p.relist.data();
    const int32_t* const begin = p.holder_begin.data();
    const int32_t* const holders = p.holders.data();
    std::vector<int>& again = p.work;
    again.clear();
    for (size_t k = 0; k < changed; ++k) {
      const size_t e = static_cast<size_t>(relist[k]);
      for (int32_t h = begin[e]; h != begin[e + 1]; ++h) {
        const int32_t f = holders[h];
        if (walk[f] & kTrialRelist) continue;
        walk[f] |= kTrialRelist;
        again.push_back(f);
      }
    }
    ptrdiff_t most = p.most_readers;
    for (const int f : again) {
      walk[f] &= static_cast<uint8_t>(~kTrialRelist);
      atg_trial_reader* const first = p.cone_begin[static_cast<size_t>(f)];
      atg_trial_reader* const end = list_cone_readers(node, walk, p.op.data(), f, first);
      p.cone_end[static_cast<size_t>(f)] = end;
      most = std::max(most, end - first);
    }
    p.most_readers = static_cast<int32_t>(most);
    return;
  }
  const size_t readers = load_structure(p);
  // A load outside the searches' loops may come between changes of the
  // model: it names no model reads.
  p.structure_model = search == 0 ? 0 : model_of_search();
  p.holders_made = false;
  // Each gate's list in a room of its reader count, so that a later load
  // lists one gate again in place.
  p.cone_begin.resize(gates);
  p.cone_end.resize(gates);
  p.cone_out.resize(readers);
  atg_trial_reader** const cone_begin = p.cone_begin.data();
  const atg_trial_reader** const cone_end = p.cone_end.data();
  atg_trial_reader* room = p.cone_out.data();
  const uint8_t* const ops = p.op.data();
  ptrdiff_t most = 0;
  for (size_t g = 0; g < gates; ++g) {
    cone_begin[g] = room;
    const atg_trial_reader* const end = list_cone_readers(node, walk, ops, static_cast<int>(g), room);
    cone_end[g] = end;
    most = std::max(most, end - room);
    room += G(static_cast<int>(g))->no_fanout;
  }
  p.most_readers = static_cast<int32_t>(most);
}

// The gates the cone reads marked kTrialRead in the plane's walk entries:
// the cone's gates and every gate in front of them, walked back from the
// cone. Made by the first undo that re-simulates (compute_backup), the
// only reader of the marks: most loops log their decisions and never
// re-simulate to step back.
void mark_read(atg_trial_plane& p) {
  uint8_t* const walk = p.walk.data();
  std::vector<int>& work = p.work;
  work.clear();
  for (int g = 0; g < no_gate; ++g) {
    uint8_t& w = walk[static_cast<size_t>(g)];
    if (w & kTrialCone) w |= kTrialRead, work.push_back(g);
  }
  for (size_t k = 0; k < work.size(); ++k) {
    const atg_gate* r = G(work[k]);
    for (int i = 0; i < r->no_fanin; ++i) {
      uint8_t& f = walk[r->fanin[i]];
      if (f & kTrialRead) continue;
      f |= kTrialRead;
      work.push_back(r->fanin[i]);
    }
  }
  p.read_marked = true;
}

// The gate's trial value in the plane, unlogged. The records' values[1]
// take the plane's trial values when the loop ends (plane_to_records):
// nothing reads them while it runs, and a write to each record would
// touch memory the walks otherwise never read.
[[gnu::always_inline]] inline void put_trial(atg_trial_plane& p, int g, int v) {
  put_value(p.value[static_cast<size_t>(g)], v);
}

// The gate's trial value, logged on the plane's trail when it records.
// Inlined: the re-simulation calls it for every value it changes.
[[gnu::always_inline]] inline void set_trial(atg_trial_plane& p, int g, int v) {
  if (p.record) {
    const atg_trial_value before = p.value[static_cast<size_t>(g)];
    if (before.trial == v) return;
    if (p.trail_size == p.trail.size()) p.trail.resize(std::max<size_t>(1024, 2 * p.trail.size()));
    p.trail[p.trail_size++] = {g, before};
  }
  put_trial(p, g, v);
}

// Every gate's trial value from the plane into its record.
void plane_to_records(const atg_trial_plane& p) {
  for (int g = 0; g < no_gate; ++g) G(g)->values[1] = p.value[static_cast<size_t>(g)].trial;
}

// The same for a plane that logged every change since its load: the
// gates off the trail hold the trial values loaded from their records
// (a change taken back restores the entry logged before it), so only the
// trail's gates are written, or every gate where the trail is longer.
void logged_to_records(const atg_trial_plane& p) {
  if (p.trail_size >= static_cast<size_t>(no_gate)) return plane_to_records(p);
  const atg_trial_value* const value = p.value.data();
  for (size_t t = 0; t < p.trail_size; ++t) {
    const int g = p.trail[t].first;
    G(g)->values[1] = value[g].trial;
  }
}

// The plane's entries back as its load left them, from a trail that
// logged every change since (newest first, so that a gate logged more than
// once takes its first entry), and the trail emptied: the next load of the
// same search then writes only what differs from them (load_values).
void restore_loaded(atg_trial_plane& p) {
  atg_trial_value* const value = p.value.data();
  const std::pair<int32_t, atg_trial_value>* const trail = p.trail.data();
  for (size_t t = p.trail_size; t > 0; --t) value[trail[t - 1].first] = trail[t - 1].second;
  p.trail_size = 0;
}

// The trial value of the gate in the plane (the record's values[1] once
// the loop has ended).
int trial_of(const atg_trial_plane& p, int g) { return p.value[static_cast<size_t>(g)].trial; }

// Gives the link's input the trial value v: a decision, logged from here
// when the input had none.
void decide(atg_trial_plane& p, const double_link* l, int v) {
  if (p.record && p.value[static_cast<size_t>(l->gate)].trial == X) p.decided.emplace_back(l, p.trail_size);
  set_trial(p, l->gate, v);
}

// The full evaluation of gate g, one the table does not cover, from its
// record's type and inputs. Out of line: the walks keep their registers
// for the table's gates.
[[gnu::noinline]] int plane_eval_full(const atg_trial_plane& p, int g) {
  const auto input = [&p](int x) { return static_cast<int>(p.value[static_cast<size_t>(x)].in.value); };
  const atg_gate* r = G(g);
  return evaluate(r->type, r->no_fanin, r->fanin, input);
}

// The output of gate g (entry t) from the plane's input values. The
// inverter's row is the same in every column, so its `second` (the
// undriven record 0) may be read as any class.
inline int plane_eval(const atg_trial_plane& p, int g, const atg_trial_node& t) {
  const uint8_t op = p.op[static_cast<size_t>(g)];
  if (op == 0) return plane_eval_full(p, g);
  const int a = p.value[static_cast<size_t>(t.first)].in.cls;
  const int b = p.value[static_cast<size_t>(t.second)].in.cls;
  return (*p.table)[static_cast<size_t>((op * kTrialStride + b) * kTrialStride + a)].trial;
}

void insert_link(int gate, int64_t cost) {
  double_link* l = alloc_double_link();
  l->gate = gate;
  l->value = static_cast<int16_t>(std::min<int64_t>(cost, 32767));
  double_link* prev = nullptr;
  double_link* cur = PI_link;
  while (cur != nullptr && cur->value >= l->value) prev = cur, cur = cur->next;
  l->next = cur;
  l->previous = prev;
  if (cur != nullptr) cur->previous = l;
  if (prev != nullptr) prev->next = l;
  else PI_link = l;
}

int first_frozen(const pin_cond* list, int gate) {
  for (const pin_cond* p = list; p != nullptr; p = p->next)
    if (p->object + 1 == gate) return (p->value & 1);
  return -1;
}

// Backtracks of an assignment loop after which the line justification is
// asked once, and the implier's work it may spend per gate of the model.
constexpr int kLinesAfterBacktracks = 64;
constexpr long kLinesWorkPerGate = 50;

bool evaluation_limit_hit = false;
// Set when an undo stops at its evaluation limit: the far end of the cone
// keeps the values of the undone trial, so later conflicts are not sound.
bool undo_limit_hit = false;

// After a step back: an undo that stopped early ends the justification as
// a give-up (the stale trial values could fake a conflict or hide one).
bool gave_up_in_undo() {
  if (!undo_limit_hit) return false;
  FAIL = 1;
  GAVE_UP_B = 1;
  giveup_cause = GIVEUP_UNDO;
  return true;
}

// Forward re-simulation from the gate in the trial plane over the marked
// cone; returns true on a conflict with a required value. kRecord is the
// plane's `record`, a parameter so that each walk has no test of it.
// `p` is the caller's scratch, reused from call to call. The plane's
// arrays, the list's and the trail's positions, the count and the limit
// flag are read into locals first: the loop's byte stores could alias the
// vectors' own pointers, which the compiler would then load again after
// every store.
// Grows the re-simulation's list (`queued` entries used) and, with
// `record`, the trail (`logged` used) to hold at least one gate's readers
// more, and returns the room both have left. Out of line, with its
// positions passed by value: the walk keeps them in registers.
[[gnu::noinline]] int64_t plane_room(atg_trial_plane& p, size_t queued, size_t logged, bool record) {
  const size_t most = static_cast<size_t>(p.most_readers);
  const size_t want_queue = queued + most + 1024;
  if (p.queue.size() < want_queue) p.queue.resize(std::max(2 * p.queue.size(), want_queue));
  size_t room = p.queue.size() - queued;
  if (record) {
    const size_t want_trail = logged + most + 1024;
    if (p.trail.size() < want_trail) p.trail.resize(std::max(2 * p.trail.size(), want_trail));
    room = std::min(room, p.trail.size() - logged);
  }
  return static_cast<int64_t>(room);
}

// kKeepKnown (with kRecord, on a plane whose keeps_known is set): the
// combinational justification's plane starts with every trial value X,
// and its walks, decisions, logs restored and undos keep each known trial
// value the output of its gate's evaluation from the inputs' values as
// they are. Within a walk an input's value only goes from X to a known
// one: a required value's gate is not queued and one that gets another
// value clashes, and the other gates' evaluations (all but a wired
// net's, which keeps_known leaves out) keep a known output when an input
// goes from X to a known value, as the D-calculus tables do (their
// (good, faulty) pair sets). So a table gate whose trial value is known
// would take the same value again: it is not evaluated, its evaluation
// counted as the others.
template <bool kRecord, bool kKeepKnown>
bool simulate_walk(int gate, int64_t& count, int64_t limit, atg_trial_plane& p) {
  static_assert(kRecord || !kKeepKnown);
  atg_trial_value* const value = p.value.data();
  const atg_trial_value* const cells = p.table->data();
  atg_trial_reader* const* const cone_begin = p.cone_begin.data();
  const atg_trial_reader* const* const cone_end = p.cone_end.data();
  const int64_t most = p.most_readers;
  int64_t n = count;
  // The limit is passed at an evaluation exactly when some evaluation of
  // this call leaves the count above it (the count only grows), or at the
  // first gate's readers when it was passed before: past `stop` (checked
  // where the walk may end).
  const int64_t stop = evaluation_limit_hit ? n - 1 : std::max(limit, n);
  // Each evaluation adds at most one entry to the list and one to the
  // trail. Both keep room for `most` entries (one gate's readers) while
  // the count stays at or below `grow`, so that a gate's readers are
  // walked without a test of either; past it, they are grown. The list's
  // next and end and the trail's end are held as pointers, one register
  // each; the stores' starts are read again where they are grown (the
  // walk keeps no register for them).
  int64_t grow = n + plane_room(p, 1, p.trail_size, kRecord) - most;
  int32_t* next = p.queue.data();
  int32_t* end = next + 1;
  std::pair<int32_t, atg_trial_value>* trail_end = p.trail.data() + p.trail_size;
  *next = gate;
  int64_t check = std::min(stop, grow);
  // The count is held as what is left to `check` (check - count): one
  // register across the walk of a gate's readers.
  int64_t left = check - n;
  bool clash = false, hit = false;
  while (next != end) {
    const int w = *next++;
    const atg_trial_reader* const first = cone_begin[w];
    const atg_trial_reader* at = cone_end[w];
    // Every reader's entry names w as its first input (list_cone_readers):
    // the recording walk of known values reads its class once, its column
    // taken here. w is known there (it is queued when it takes a known
    // value, the first gate a decided input) and keeps its value while its
    // readers are evaluated, a reader of itself too (see kKeepKnown). The
    // other walks read both inputs at each reader (a gate there may read
    // itself and change).
    const atg_trial_value* const wcells = kKeepKnown ? cells + value[w].in.cls : cells;
    // The readers are evaluated from the last; the count takes them all
    // first, and gives back those a clash leaves unevaluated.
    left -= at - first;
    while (at != first) {
      const atg_trial_reader& reader = *--at;
      const int e = reader.gate;
      const atg_trial_node& t = reader.node;
      atg_trial_value& ev = value[e];
      if (t.row == 0) [[unlikely]] {
        // A gate the table does not cover, or one with a required value:
        // its entry follows from its required value too.
        const int v = plane_eval(p, e, t);
        const atg_trial_value before = ev;
        if (before.good != X) {
          if (!kRecord || before.trial != v) {
            if (kRecord) *trail_end++ = {e, before};
            put_value(ev, v);
          }
          if (v != X && v != before.good) {
            clash = true;
            left += at - first;
            break;
          }
        } else if (v != X && v != before.trial) {
          if (kRecord) *trail_end++ = {e, before};
          put_value(ev, v);
          *end++ = e;
        }
        continue;
      }
      // The table's entry is the gate's whole entry once it takes a value.
      // Both entries are moved as one word each. Without a required value
      // an entry's input value is its trial value: the first byte is
      // compared.
      const atg_trial_value before = load_entry(ev);
      // A gate whose trial value is known keeps it (its evaluation is
      // counted): see kKeepKnown.
      if (kKeepKnown && before.in.value != X) continue;
      // The other input's class picks the row in w's column.
      const std::size_t b = value[t.second].in.cls, a = kKeepKnown ? 0 : value[t.first].in.cls;
      const atg_trial_value r = load_entry(wcells[static_cast<std::size_t>(t.row) + b * kTrialStride + a]);
      if (r.in.value != X && r.in.value != before.in.value) {
        if (kRecord) {
          trail_end->first = e;
          store_entry(trail_end->second, before);
          ++trail_end;
        }
        store_entry(ev, r);
        *end++ = e;
      }
    }
    if (left < 0) {
      n = check - left;
      if (n > stop) {
        hit = true;
        break;
      }
      const int32_t* const queue = p.queue.data();
      const size_t queued = static_cast<size_t>(end - queue), done = static_cast<size_t>(next - queue);
      const size_t now = static_cast<size_t>(trail_end - p.trail.data());
      grow = n + plane_room(p, queued, now, kRecord) - most;
      next = p.queue.data() + done;
      end = p.queue.data() + queued;
      trail_end = p.trail.data() + now;
      check = std::min(stop, grow);
      left = check - n;
    }
    if (clash) break;
  }
  if (kRecord) p.trail_size = static_cast<size_t>(trail_end - p.trail.data());
  count = check - left;  // n as well where the limit was hit
  evaluation_limit_hit = hit;
  return clash;
}

bool simulate_from(int gate, int64_t& count, int64_t limit, atg_trial_plane& p) {
  if (!p.record) return simulate_walk<false, false>(gate, count, limit, p);
  return p.keeps_known ? simulate_walk<true, true>(gate, count, limit, p)
                       : simulate_walk<true, false>(gate, count, limit, p);
}

// What the line justification made of the target's cone.
enum class lines_outcome { open, impossible, solved };

// Set by the assignment loop when the line justification it asked gave up:
// asked again for the same requirements it would give up again, so the
// justification's second loop (lines_spent) does not ask it.
bool lines_left_open = false;
bool lines_spent = false;

// The implication's order of the model (atg_implier_supported_order), taken
// once per search: the model does not change within one (an order of
// another size is another model's, taken again).
std::vector<int> search_order;
bool search_order_known = false;

// The implication of the search's fault for the line justification, built
// on the search's order and kept while the order and the fault stay: the
// justifications of one search reset it instead of building it again. Its
// key is the fault it stands for; a new search forgets the key but keeps
// the implier, whose good lines are good_implier's (it is dropped whenever
// good_implier is built again or dropped), so that the next fault's
// implier is refitted from it (atg_implier::refit) instead of copying the
// good lines again. One implier at a time, of the model's lines and one
// fault's reach (at most twice the gates): what a search held anyway.
std::optional<atg_implier> search_implier;
std::array<int, 4> search_implier_key{};
constexpr std::array<int, 4> kNoFault = {-1, -1, -1, -1};

// The line justification's answers for the search's implier: the
// requirements it was given (gate << 2 | the value's code, in gate order)
// and what it made of them, kept where the answer follows from the
// requirements alone (impossible, or open without an assignment offered to
// the loop's check): the same requirements give the same implication, the
// same decisions and the same work, so they are not justified again.
// Emptied with the implier.
struct lines_answer {
  std::vector<int32_t> required;
  lines_outcome outcome = lines_outcome::open;
};
std::vector<lines_answer> search_lines_answers;

// Forgets the fault of the search's implier and the answers kept for it.
void drop_search_implier() {
  search_implier_key = kNoFault;
  search_lines_answers.clear();
}

// The good-circuit implier of the model, kept from fault to fault and
// search to search while the model it was built from stays (it depends on
// the model alone): the untestability proofs imply on it (each leaves it
// reset) and the search's implier takes its good lines from it. Kept
// while the model reads it was built under stand (model_of_search).
std::optional<atg_implier> good_implier;
uint64_t good_implier_model = 0;

atg_implier& good_implier_of_model() {
  const uint64_t model = model_of_search();
  if (!good_implier || good_implier_model != model) {
    search_implier.reset();
    good_implier.emplace();
    good_implier_model = model;
  }
  return *good_implier;
}

// The model reads the search order was taken under (0: none, or an empty
// order, which is taken again).
uint64_t search_order_model = 0;

// The search's order: taken once per search (again where the model's size
// changed within it), kept from the search before while the model reads
// stand (model_of_search).
const std::vector<int>& supported_order_of_search() {
  if (!search_order_known || (!search_order.empty() && search_order.size() != static_cast<size_t>(no_gate))) {
    const uint64_t model = model_of_search();
    // An implier of another model is built again on this one at its first
    // use.
    if (good_implier && good_implier_model != model) {
      search_implier.reset();
      good_implier.reset();
    }
    if (search_order_model != model) {
      search_order = atg_implier_supported_order();
      search_order_model = search_order.empty() ? 0 : model;
    }
    search_order_known = true;
    drop_search_implier();
  }
  return search_order;
}


// The search's implier for the fault, as just built (atg_implier's
// constructor), on `order` (supported_order_of_search()).
atg_implier& implier_of_search(int gate, int input_fault, int input_index, int stuck_value,
                               const std::vector<int>& order) {
  const std::array<int, 4> key = {gate, input_fault, input_index, stuck_value};
  if (search_implier && search_implier_key == key) {
    search_implier->reset();
  } else {
    // The good implier first: building it again drops the kept implier.
    const atg_implier& good = good_implier_of_model();
    if (search_implier)
      search_implier->refit(good, gate, input_fault, input_index, stuck_value, order);
    else
      search_implier.emplace(good, gate, input_fault, input_index, stuck_value, order);
    search_implier_key = key;
    search_lines_answers.clear();
  }
  return *search_implier;
}

// The line justification (atg_justify_lines.h) of the values the marked
// gates require, in the good circuit and in the faulty one (D is 1 in the
// good circuit and 0 in the faulty one, D-bar the reverse, 0 and 1 the
// same in both), on a model the implication supports. impossible: no
// assignment meets them. solved: an assignment met them that the loop's
// own check accepts, each listed input in order at its justified value (an
// input it leaves open at its first value) re-simulated forward without a
// clash, and the trial plane holds it. open otherwise, the trial plane as
// it was.
lines_outcome justify_by_lines(int64_t limit, atg_trial_plane& p) {
  // The fault site (the fault loop's target) carries the effect.
  if (faulty_gate < 1 || faulty_gate > no_comp || G(faulty_gate)->type == DFF1 ||
      !atg_is_effect(G(faulty_gate)->values[0]))
    return lines_outcome::open;
  const std::vector<int>& order = supported_order_of_search();
  if (order.empty()) return lines_outcome::open;
  atg_implier& im = implier_of_search(faulty_gate, gate_input_test, fan_no, fault, order);
  // The requirements: each marked gate at 0, 1, D (code 2) or D-bar (3),
  // read from the plane's cone bits and required values (loaded from the
  // records' marks and values[0], which the loop leaves as they are).
  const uint8_t* const walk = p.walk.data();
  const atg_trial_value* const value = p.value.data();
  std::vector<int32_t> required;
  for (int g = 1; g < no_gate; ++g) {
    if (!(walk[g] & kTrialCone)) continue;
    const int v = value[g].good;
    if (v != 0 && v != 1 && v != D && v != B) continue;
    required.push_back(g << 2 | (v == 0 ? 0 : v == 1 ? 1 : v == D ? 2 : 3));
  }
  for (const lines_answer& a : search_lines_answers)
    if (a.required == required) return a.outcome;
  // Kept for the requirements unless an assignment went to the check.
  const auto answer = [&required](lines_outcome o) {
    search_lines_answers.push_back({std::move(required), o});
    return o;
  };
  for (const int32_t q : required) {
    const int g = q >> 2, code = q & 3;
    const int good = code == 0 || code == 3 ? 0 : 1;
    const int bad = code == 0 || code == 2 ? 0 : 1;
    if (!im.assign(g, good) || !im.assign(im.faulty_line(g), bad)) return answer(lines_outcome::impossible);
  }
  if (!im.propagate()) return answer(lines_outcome::impossible);
  // The gates whose trial values are known at each check's start (the
  // plane as the loop left it: a declined check restores it), listed at
  // the first check. Each check sets them to X, then re-simulates.
  std::vector<int32_t> known;
  bool listed = false;
  // The plane's structure and required values stay as the loop loaded
  // them: only the trial values are set. Every entry the check changes is
  // logged past the end of the plane's trail (the loop's own log, which
  // ends where it was), so that a declined check restores just those
  // entries: the check's log holds at most the known gates and one entry
  // per gate that goes from X to a known value, under two per gate.
  const auto accepted = [&](const atg_implier& j) {
    if (!listed) {
      listed = true;
      for (size_t g = 0; g < p.value.size(); ++g)
        if (p.value[g].trial != X) known.push_back(static_cast<int32_t>(g));
    }
    // The check's values are not the loop's decisions: its log is cut
    // away again.
    // Its walks evaluate every reader (not kKeepKnown's), setting the
    // values the unlogged walk would, and log them.
    struct check_log {
      atg_trial_plane& p;
      const bool record = std::exchange(p.record, true);
      const bool keeps_known = std::exchange(p.keeps_known, false);
      const size_t mark = p.trail_size;
      ~check_log() {
        p.record = record;
        p.keeps_known = keeps_known;
        p.trail_size = mark;
      }
    } check{p};
    if (p.trail.size() < check.mark + known.size())
      p.trail.resize(std::max(2 * p.trail.size(), check.mark + known.size()));
    for (const int32_t g : known) {
      atg_trial_value& v = p.value[static_cast<size_t>(g)];
      p.trail[p.trail_size++] = {g, v};
      put_value(v, X);
    }
    int64_t n = 0;
    bool clash = false;
    for (double_link* l = PI_link; l != nullptr && !clash; l = l->next) {
      if (l->value == 2) continue;
      const atg_gate* r = G(l->gate);
      const int v = j.value(l->gate);
      set_trial(p, l->gate, r->values[0] != X ? r->values[0] : v != X ? v : l->value);
      clash = simulate_from(l->gate, n, limit, p) || evaluation_limit_hit;
    }
    if (!clash) return true;
    evaluation_limit_hit = false;
    atg_trial_value* const value = p.value.data();
    for (size_t t = p.trail_size; t > check.mark; --t) value[p.trail[t - 1].first] = p.trail[t - 1].second;
    return false;
  };
  const auto res = atg_justify_lines(im, im.work() + kLinesWorkPerGate * no_gate, accepted);
  switch (res) {
    case atg_lines_result::impossible: return answer(lines_outcome::impossible);
    case atg_lines_result::solved: return lines_outcome::solved;
    case atg_lines_result::gave_up: break;
  }
  return listed ? lines_outcome::open : answer(lines_outcome::open);
}

}  // namespace

void insert_into_PI_list(int gate, int cost) { insert_link(gate, cost); }

int fetch_value(int element) { return sim_get_el_out_active_state(element); }

namespace {

// What the decision list's walk asks of a gate's type: a state element, a
// primary input, a type with an enable input.
constexpr uint8_t kWalkState = 1, kWalkInput = 2, kWalkEnable = 4;
constexpr uint8_t walk_kind(int t) {
  int on = 0;
  return static_cast<uint8_t>((state_type(t) ? kWalkState : 0) | (t == ATG_PI_GATE ? kWalkInput : 0) |
                              (enable_pin(t, &on) >= 0 ? kWalkEnable : 0));
}
// walk_kind of every type below 256, for the walk, which asks it of every
// input it passes.
constexpr std::array<uint8_t, 256> kWalkKind = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = walk_kind(b);
  return t;
}();

// One step of a frontier walk kept for replay (frontier_walk): an input or
// state element the walk marked, after `count` other gates with `readers`
// readers in all, whose cost terms (each gate's readers times the walk's
// weight, which grows by one per gate) add `weighted` beyond the weight
// at their start times `readers`.
struct frontier_step {
  int32_t gate = 0;
  int32_t count = 0;
  int64_t readers = 0;
  int64_t weighted = 0;
};

// What recording walks (walk_from_frontier) keep, each appending to the
// ends: the gates each marked and walked on from, in order, and its steps
// (the other gates it marked). One store for the walks of a search, so
// that keeping a walk allocates nothing once the store has grown.
struct frontier_record {
  std::vector<int32_t> marked;
  std::vector<frontier_step> steps;
};

// The decision list's walk from frontier gate f, in `list` (room for
// every gate and the start): marks each input it passes (jmarks bit 2)
// and inserts the open inputs and state elements by their cost. With
// kRecord it appends what a replay reads to `rec`. False where the
// walk met a type with an enable input (it may write an input's value) or
// an input with inputs of its own (it walks on from an input only where
// its value is known): its list then depends on more than the walk's
// marks and the inputs' and state elements' values. Inlined: the walk of
// every frontier gate runs it.
template <bool kRecord>
[[gnu::always_inline]] inline bool walk_from_frontier(int f, int* const list, frontier_record* rec) {
  atg_gate* const* const records = gate_buf;
  bool replayable = true;
  list[0] = f;
  size_t listed = 1;
  int64_t s = 0, w = 1;  // 64 bits: w x fan-out sums exceed int on large cones
  // The present step's start (the cost and weight after the last input or
  // state element) and the readers of the gates since.
  int64_t s_step = 0, w_step = 1, readers_step = 0;
  for (size_t k = 0; k < listed; ++k) {
    // The gate's inputs and each input's fields read before its mark is
    // stored: the byte store could alias them, which would then be
    // loaded again.
    const atg_gate* a = records[list[k]];
    const int32_t* const fanin = a->fanin;
    for (int i = a->no_fanin - 1; i >= 0; --i) {
      const int rg = fanin[i];
      atg_gate* r = records[rg];
      const int8_t marks = r->jmarks;
      if (marks & 2) continue;
      const int type = r->type;
      const int good = r->values[0];
      const int64_t readers = r->no_fanout;
      r->jmarks = static_cast<int8_t>(marks | 2);
      const uint8_t kind = type >= 0 && type <= 255 ? kWalkKind[static_cast<size_t>(type)] : walk_kind(type);
      if (kRecord) {
        if (kind & (kWalkState | kWalkInput)) {
          rec->steps.push_back({rg, static_cast<int32_t>(w - w_step), readers_step, s - s_step - w_step * readers_step});
          if ((kind & kWalkInput) && r->no_fanin != 0) replayable = false;
        } else {
          readers_step += readers;
        }
      }
      if ((kind & (kWalkState | kWalkInput)) && good == X) {
        s += w * readers;
        insert_link(rg, s);
        if (kRecord) s_step = s, w_step = w, readers_step = 0;
        continue;
      }
      if (kind & kWalkState) {
        if (kRecord) s_step = s, w_step = w, readers_step = 0;
        continue;
      }
      if (kind & kWalkEnable) [[unlikely]] {
        replayable = false;
        int on = 0;
        const int pin = enable_pin(type, &on);
        if (pin < r->no_fanin) {
          bool feeds_wired = false;
          for (int k2 = 0; k2 < r->no_fanout; ++k2) feeds_wired |= wired_type(G(r->fanout[k2])->type);
          if (!feeds_wired) G(r->fanin[pin])->values[0] = static_cast<int8_t>(on);
        }
      }
      list[listed++] = rg;
      s += w * readers;
      ++w;
      if (kRecord && (kind & kWalkInput)) s_step = s, w_step = w, readers_step = 0;
    }
  }
  // The gates walked on from, but the start (marked only where an input
  // reached it again, then listed again).
  if (kRecord) rec->marked.insert(rec->marked.end(), list + 1, list + listed);
  return replayable;
}

// The walk from a frontier gate again from what a replayable recording
// walk (walk_from_frontier) kept, on the same model with the same gates
// marked before it: its gates are marked, and its inputs and state
// elements inserted at the costs the walk would give them from their
// values now. The walk's order and marks follow from the model and the
// marks before it alone: it meets no enable type and no input with
// inputs, so it writes no value, and it walks on from every gate it marks
// but the inputs and state elements, which have no inputs or are not
// walked from. Between two of them the cost grows by the weight at the
// start times the gates' readers plus their `weighted`, and the weight by
// their count.
void replay_frontier(const int32_t* marked, const int32_t* const marked_end, const frontier_step* step,
                     const frontier_step* const steps_end) {
  atg_gate* const* const records = gate_buf;
  for (; marked != marked_end; ++marked) records[*marked]->jmarks = static_cast<int8_t>(records[*marked]->jmarks | 2);
  int64_t s = 0, w = 1;
  for (; step != steps_end; ++step) {
    s += w * step->readers + step->weighted;
    w += step->count;
    atg_gate* r = records[step->gate];
    r->jmarks = static_cast<int8_t>(r->jmarks | 2);
    const int type = r->type;
    const uint8_t kind = type >= 0 && type <= 255 ? kWalkKind[static_cast<size_t>(type)] : walk_kind(type);
    const int64_t readers = r->no_fanout;
    if (r->values[0] == X) {
      s += w * readers;
      insert_link(step->gate, s);
    } else if (!(kind & kWalkState)) {
      s += w * readers;
      ++w;
    }
  }
}

// The frontier walks of the present search's decision lists, as a tree:
// each walk's parent is the walk of the frontier gate before it in its
// list's jfront (-1 for the first). A walk depends on its frontier gate,
// the marks the walks before it left (all clear before the first), the
// model (the same within a search) and the inputs' and state elements'
// values, so a list whose jfront starts with the frontier gates of a kept
// path replays those walks. Emptied at each search's start; only
// replayable walks are kept.
// Each walk's part of the store is [marked, marked_end) and [steps,
// steps_end).
struct frontier_walk {
  int32_t parent = -1;
  int32_t frontier = 0;
  int32_t first_child = -1;
  int32_t next_sibling = -1;
  size_t marked = 0, marked_end = 0;
  size_t steps = 0, steps_end = 0;
};
std::vector<frontier_walk> search_frontier_walks;
// The bound of the store and the walks kept, in entries per gate of the
// model.
constexpr size_t kFrontierStoreGates = 4;
frontier_record search_walks_store;
int32_t search_first_walk = -1;  // the first child of the root
int search_walks_gates = -1;     // the model's gate count they were made on

void forget_frontier_walks() {
  search_frontier_walks.clear();
  search_walks_store.marked.clear();
  search_walks_store.steps.clear();
  search_first_walk = -1;
  search_walks_gates = -1;
}

}  // namespace

void create_PI_list() {
  // One walk's gates, reused from entry to entry, written through a
  // pointer: a gate is listed when its mark is set, so a walk lists at
  // most every gate and its start. Its room is left unset (each entry is
  // written before it is read).
  const std::unique_ptr<int[]> work = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(no_gate) + 1);
  for (frontier_rec* f = jfront; f != nullptr; f = f->next) walk_from_frontier<false>(f->gate, work.get(), nullptr);
  for (double_link* l = PI_link; l != nullptr; l = l->next) l->value = G(l->gate)->values[0];
}

namespace {

// create_PI_list for the assignment loop of the present search, every
// gate's mark bit 2 clear: the frontier walks a path of the search's tree
// holds are replayed, the others walked and kept.
void create_search_PI_list() {
  if (search_walks_gates != no_gate) {
    forget_frontier_walks();
    search_walks_gates = no_gate;
  }
  std::unique_ptr<int[]> work;
  int32_t parent = -1;
  bool on_tree = true;  // the walks so far are a path of the tree
  for (frontier_rec* f = jfront; f != nullptr; f = f->next) {
    if (on_tree) {
      int32_t c = parent < 0 ? search_first_walk : search_frontier_walks[static_cast<size_t>(parent)].first_child;
      while (c >= 0 && search_frontier_walks[static_cast<size_t>(c)].frontier != f->gate)
        c = search_frontier_walks[static_cast<size_t>(c)].next_sibling;
      if (c >= 0) {
        const frontier_walk& kept = search_frontier_walks[static_cast<size_t>(c)];
        const frontier_record& store = search_walks_store;
        replay_frontier(store.marked.data() + kept.marked, store.marked.data() + kept.marked_end,
                        store.steps.data() + kept.steps, store.steps.data() + kept.steps_end);
        parent = c;
        continue;
      }
    }
    if (!work) work = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(no_gate) + 1);
    frontier_record& store = search_walks_store;
    // A full store keeps no more walks: one list's walks mark each gate
    // at most once, so each list would add up to the gate count again.
    const size_t kept = store.marked.size() + store.steps.size() + search_frontier_walks.size();
    if (kept > kFrontierStoreGates * static_cast<size_t>(no_gate) + 4096)
      on_tree = false;
    if (!on_tree) {
      walk_from_frontier<false>(f->gate, work.get(), nullptr);
      continue;
    }
    frontier_walk walk;
    walk.parent = parent;
    walk.frontier = f->gate;
    walk.marked = store.marked.size();
    walk.steps = store.steps.size();
    if (!walk_from_frontier<true>(f->gate, work.get(), &store)) {
      // Not kept: its part of the store is given back.
      store.marked.resize(walk.marked);
      store.steps.resize(walk.steps);
      on_tree = false;
      continue;
    }
    walk.marked_end = store.marked.size();
    walk.steps_end = store.steps.size();
    int32_t& first = parent < 0 ? search_first_walk : search_frontier_walks[static_cast<size_t>(parent)].first_child;
    walk.next_sibling = first;
    const int32_t index = static_cast<int32_t>(search_frontier_walks.size());
    first = index;
    search_frontier_walks.push_back(std::move(walk));
    parent = index;
  }
  for (double_link* l = PI_link; l != nullptr; l = l->next) l->value = G(l->gate)->values[0];
}

}  // namespace

void sort_DIRAD_PIs() {
  double_link* l = PI_link;
  while (l != nullptr && l->next != nullptr) {
    if (l->gate > no_comp && l->next->gate <= no_comp) {
      std::swap(l->gate, l->next->gate);
      std::swap(l->value, l->next->value);
      l = l->previous != nullptr ? l->previous : l->next;
      continue;
    }
    l = l->next;
  }
  for (l = PI_link; l != nullptr; l = l->next)
    if (l->gate <= no_comp) l->value = static_cast<int16_t>(fetch_value(l->gate));
}

namespace {

// Whether every gate of the list is still open (values[0] X), as each was
// when the decision list's walk listed it.
bool all_open(const std::vector<int>& gates) {
  for (const int g : gates)
    if (G(g)->values[0] != X) return false;
  return true;
}

// The decision list of the gates, in order, as create_PI_list leaves it
// for open inputs (each link's value the input's value, X).
void relist_PI_list(const std::vector<int>& gates) {
  double_link* tail = nullptr;
  for (const int g : gates) {
    double_link* l = alloc_double_link();
    l->gate = g;
    l->value = G(g)->values[0];
    l->next = nullptr;
    l->previous = tail;
    if (tail != nullptr) tail->next = l;
    else PI_link = l;
    tail = l;
  }
}

// One run of the assignment loop over a fresh decision list. With
// `keep_inputs` each input first tries the value backup_vec gives it (the
// complement of the input's present value), else 0. `listed` is the
// decision list's gates of the run before in the same justification
// (empty for the first), which this run fills: the loop of that run
// changed no value the list's walk reads but those of the listed inputs
// (the supplies and frozen inputs it fixes), so where they are all still
// open the walk would list the same gates in the same order and mark the
// same cone, and the list is made again from them.
void assign_inputs(bool keep_inputs, std::vector<int>& listed) {
  const bool same_list = !listed.empty() && all_open(listed);
  // The list's walk marks the cone it visits (jmarks bit 2, which also
  // bounds the re-simulation); a second walk starts from unmarked gates.
  for (int g = 0; g < no_gate; ++g) {
    atg_gate* r = G(g);
    r->values[1] = X;
    if (!same_list) r->jmarks = static_cast<int8_t>(r->jmarks & ~2);
  }
  if (same_list) {
    relist_PI_list(listed);
  } else {
    create_search_PI_list();
    listed.clear();
    for (const double_link* l = PI_link; l != nullptr; l = l->next) listed.push_back(l->gate);
  }
  if (ff_count != 0) sort_DIRAD_PIs();
  for (double_link* l = PI_link; l != nullptr; l = l->next) {
    if (l->gate > no_comp) {
      if (min_changes && keep_inputs) {
        const int pos = l->gate - no_comp;
        l->value = static_cast<int16_t>(backup_vec != nullptr && pos >= 1 && pos <= nbr_PI ? backup_vec[pos] & 1 : 0);
      } else {
        l->value = 0;
      }
    } else if (min_changes) {
      if (l->value == 2) {
        const int v = fetch_value(l->gate);
        l->value = static_cast<int16_t>(v == 0 || v == 1 ? v : default_val);
      }
    } else {
      l->value = 0;
    }
  }
  consistency(-1, true);
  spool_PI_list(PI_link);
  PI_link = nullptr;
}

// True when some input's first value under backup_vec is not 0, so that
// the loop with every input first at 0 takes another path.
bool inputs_start_apart() {
  if (!min_changes || backup_vec == nullptr) return false;
  for (int p = 1; p <= nbr_PI; ++p)
    if (backup_vec[p] & 1) return true;
  return false;
}

// The untestability proof's last answer within the present search: the
// fault it judged and whether it was proven (the proof depends on the
// fault and the model only).
int proof_key[4] = {-1, -1, -1, -1};
bool proof_answer = false;


// The justifications' backtracks in the present search. Their bound is
// what one justification may take (its loop and its second loop), and
// enough for one more to reach the line justification
// (kLinesAfterBacktracks): the search tries one frontier choice after
// another, each with a justification of its own, and without a bound of
// its own every failed one could spend the whole limit again.
int64_t search_backtracks = 0;

int64_t search_bound(int limit) { return static_cast<int64_t>(limit) + std::max(1, limit / 4) + kLinesAfterBacktracks; }

// An assignment loop's evaluation limit for a backtrack limit.
int64_t evaluation_limit(int limit) { return std::max<int64_t>(20000, 50LL * limit); }

// The re-simulation's evaluations in the present search's combinational
// justifications, and what the next loop may still take. On a circuit
// whose inputs each reach most of it every decision re-simulates most of
// it, and the loops end at their evaluation limit after a few dozen
// backtracks, well inside the backtrack bound: without a bound of their
// own the search would try every frontier choice, each with whole
// evaluation limits again.
int64_t search_evaluations = 0;
int64_t evaluation_cap = 0;

// What the justifications of one search may evaluate: kEvaluationBoundLoops
// times what one justification's two loops may.
constexpr int64_t kEvaluationBoundLoops = 2;
int64_t search_evaluation_bound(int limit) {
  return kEvaluationBoundLoops * (evaluation_limit(limit) + evaluation_limit(std::max(1, limit / 4)));
}

}  // namespace

void justify_new_search() {
  ++search_number;
  forget_frontier_walks();
  proof_key[0] = -1;
  search_order_known = false;
  drop_search_implier();
  search_backtracks = 0;
  search_evaluations = 0;
}

int64_t justify_search_backtracks() { return search_backtracks; }

bool justify_budget_spent() {
  return search_backtracks >= search_bound(max_backup) || search_evaluations >= search_evaluation_bound(max_backup);
}

bool justify_proves_untestable(int gate, int input_fault, int input_index, int stuck_value) {
  const int key[4] = {gate, input_fault, input_index, stuck_value};
  if (!std::equal(key, key + 4, proof_key)) {
    const std::vector<int>& order = supported_order_of_search();
    proof_answer = !order.empty() &&
                   atg_proves_untestable(gate, input_fault, input_index, stuck_value, order, good_implier_of_model());
    std::copy(key, key + 4, proof_key);
  }
  return proof_answer;
}

void justify() {
  generate_consis_s();
  if (jfront == nullptr) {
    save_solution();
    return;
  }
  // The loop decides the inputs in a fixed order and steps back over the
  // latest decisions first: first values that lead it into a large part of
  // the space without a solution keep it there up to its backtrack limit,
  // where the same requirements with other first values may be met at
  // once. A loop that gave up runs once more with every input first at 0
  // and a quarter of the backtrack limit, unless the fault is proven to
  // have no test; only a loop that finished (a solution, or every decision
  // spent) stands as it was. The decision list is built again for it.
  const int gave_up_before = GAVE_UP_B;
  const int cause_before = giveup_cause;
  const int saved = max_backup;
  // What the search's bound leaves this justification.
  const auto left = [saved] { return search_bound(saved) - search_backtracks; };
  const auto evaluations_left = [saved] { return search_evaluation_bound(saved) - search_evaluations; };
  if (left() <= 0 || evaluations_left() <= 0) {
    FAIL = 1;
    GAVE_UP_B = 1;
    giveup_cause = left() <= 0 ? GIVEUP_BACKTRACK : GIVEUP_EVALUATION;
    return;
  }
  evaluation_cap = evaluations_left();
  GAVE_UP_B = 0;
  max_backup = static_cast<int>(std::min<int64_t>(saved, left()));
  std::vector<int> listed;
  assign_inputs(true, listed);
  search_backtracks += backup_count;
  if (FAIL && GAVE_UP_B && left() > 0 && evaluations_left() > 0 && inputs_start_apart() &&
      !justify_proves_untestable(faulty_gate, gate_input_test, fan_no, fault)) {
    GAVE_UP_B = 0;
    giveup_cause = cause_before;
    max_backup = static_cast<int>(std::min<int64_t>(std::max(1, saved / 4), left()));
    evaluation_cap = evaluations_left();
    lines_spent = lines_left_open;
    assign_inputs(false, listed);
    lines_spent = false;
    search_backtracks += backup_count;
  }
  max_backup = saved;
  GAVE_UP_B |= gave_up_before;
  if (FAIL == 0) save_solution();
}

namespace {

// consistency's scratch, kept from call to call (the loop runs thousands
// of times a run): its arrays are sized once instead of allocated and
// filled at every call, then each call loads what it reads.
atg_trial_plane consistency_plane;

}  // namespace

void consistency(int goal, bool lines) {
  FAIL = 0;
  backup_count = 0;
  const int64_t limit = lines ? std::min(evaluation_limit(max_backup), evaluation_cap) : evaluation_limit(max_backup);
  evaluation_limit_hit = false;
  undo_limit_hit = false;
  for (double_link* l = PI_link; l != nullptr; l = l->next) {
    atg_gate* r = G(l->gate);
    r->values[1] = X;
    if (is_supply1_gate_num(l->gate)) {
      if (r->values[0] == 0) return (void)(FAIL = 1);
      r->values[0] = 1;
      continue;
    }
    if (is_supply0_gate_num(l->gate)) {
      if (r->values[0] == 1) return (void)(FAIL = 1);
      r->values[0] = 0;
      continue;
    }
    for (const pin_cond* list : {global_pin_freeze_list, funct_frozen_inps}) {
      const int v = first_frozen(list, l->gate);
      if (v < 0) continue;
      if (r->values[0] != X && r->values[0] != v) return (void)(FAIL = 1);
      r->values[0] = static_cast<int8_t>(v);
    }
  }
  int64_t n = 0;
  // The combinational justification's evaluations count towards its
  // search's bound, whichever way the loop ends.
  struct count_evaluations {
    const int64_t& n;
    bool on;
    ~count_evaluations() {
      if (on) search_evaluations += n;
    }
  } counted{n, lines};
  // The plane of the call before, its arrays' room kept: every entry the
  // loop reads is loaded again (load_plane), its logs start empty.
  atg_trial_plane& p = consistency_plane;
  p.trail_size = 0;
  p.decided.clear();
  p.work.reserve(static_cast<size_t>(no_gate));
  // The combinational justification reads no trial value outside the
  // cone's reach once it returns (the next one starts from X everywhere).
  p.undo_read_only = lines;
  p.record = lines;
  load_plane(p, lines ? search_number : 0);
  // Whichever way the loop ends, the records hold its trial values. A
  // recording loop logs every change but a solution the line
  // justification set (`unlogged`).
  // The plane's entries then go back to those of the load, so that the
  // next load of the search finds them as it left them (load_values).
  struct records_in_step {
    atg_trial_plane& p;
    bool unlogged;
    ~records_in_step() {
      if (p.record && !unlogged) {
        logged_to_records(p);
        restore_loaded(p);
        return;
      }
      plane_to_records(p);
    }
  } in_step{p, false};
  double_link* l = PI_link;
  // Set once the decisions have stepped back kLinesAfterBacktracks times;
  // when the line justification then found one, a give-up at a limit asks
  // it again, to take its assignment (one that stopped at its effort bound
  // would stop there again).
  bool lines_asked = false;
  lines_left_open = false;
  while (l != nullptr) {
    if (sim_interrupt_trapped_flag) sim_interrupt_handler();
    if (lines && !lines_spent && !lines_asked && backup_count >= kLinesAfterBacktracks) {
      // The decisions keep stepping back: a target the line justification
      // proves impossible fails at once, as the loop would once every
      // decision were spent, and one it justifies takes that assignment,
      // where the loop could go on stepping back up to its limit.
      lines_asked = true;
      const lines_outcome o = justify_by_lines(limit, p);
      if (o == lines_outcome::impossible) return (void)(FAIL = 1);
      if (o == lines_outcome::solved) {
        in_step.unlogged = true;
        break;
      }
      lines_left_open = true;
    }
    const int v = l->value;
    if (v == 2) {
      l = l->next;
      continue;
    }
    const atg_gate* r = G(l->gate);
    const int trial = trial_of(p, l->gate);
    if (r->values[0] == X) {
      if (trial == X) {
        decide(p, l, v);
      } else if (trial == v) {
        withdraw(l, p);
        if (backup_count > max_backup) {
          FAIL = 1;
          GAVE_UP_B = 1;
          if (giveup_cause != GIVEUP_UNDO) giveup_cause = GIVEUP_BACKTRACK;
          return;
        }
        decide(p, l, 1 - v);
      } else {
        l = backup(l, p);
        if (gave_up_in_undo()) return;
        if (l == nullptr) return (void)(FAIL = 1);
      }
    } else if (trial == X) {
      decide(p, l, r->values[0]);
    } else {
      l = backup(l, p);
      if (gave_up_in_undo()) return;
      if (l == nullptr) return (void)(FAIL = 1);
    }
    const bool clash = simulate_from(l->gate, n, limit, p);
    if (evaluation_limit_hit) {
      // Given up: the partial assignment must not become the cube's inputs.
      GAVE_UP_B = 1;
      giveup_cause = GIVEUP_EVALUATION;
      FAIL = 1;
      return;
    }
    if (!clash) l = l->next;
    if (l == nullptr && goal > 0 && trial_of(p, goal) != G(goal)->values[0]) {
      // Every input decided but the goal not reached: the last decision
      // tries its other value or steps back.
      for (double_link* k = PI_link; k != nullptr; k = k->next)
        if (k->value != 2) l = k;
      if (l == nullptr) return (void)(FAIL = 1);
    }
  }
  for (double_link* k = PI_link; k != nullptr; k = k->next) G(k->gate)->values[0] = static_cast<int8_t>(trial_of(p, k->gate));
}

double_link* backup(double_link* link, atg_trial_plane& p) {
  double_link* l = link;
  while (l != nullptr) {
    const int v = l->value;
    if (v == 2) {
      l = l->next;
      continue;
    }
    const atg_gate* r = G(l->gate);
    const int trial = trial_of(p, l->gate);
    if (r->values[0] == X) {
      if (trial == v) {
        withdraw(l, p);
        decide(p, l, 1 - v);
        return l;
      }
      if (trial == 1 - v) {
        withdraw(l, p);
        l = l->previous;
        continue;
      }
      decide(p, l, v);
      return l;
    }
    if (trial == r->values[0]) {
      withdraw(l, p);
      l = l->previous;
      continue;
    }
    decide(p, l, r->values[0]);
    return l;
  }
  return nullptr;
}

void withdraw(double_link* link, atg_trial_plane& p) {
  // The input's decision and every later one (none, as the loop steps
  // back over the latest first) are taken back with what they changed.
  size_t k = p.record ? p.decided.size() : 0;
  while (k > 0 && p.decided[k - 1].first != link) --k;
  if (k == 0) {
    // Nothing logged for this input: its cone is simulated again.
    set_trial(p, link->gate, X);
    compute_backup(link, p);
    return;
  }
  ++backup_count;
  const size_t mark = p.decided[k - 1].second;
  p.decided.resize(k - 1);
  // Each logged entry back as it was, on the plane's arrays read into
  // locals (as in simulate_from), newest first; the trail cut once at the
  // end.
  atg_trial_value* const value = p.value.data();
  const std::pair<int32_t, atg_trial_value>* const trail = p.trail.data();
  // Two entries a round: the loop's own steps are most of an entry's cost.
  size_t t = p.trail_size;
  for (; t >= mark + 2; t -= 2) {
    value[trail[t - 1].first] = trail[t - 1].second;
    value[trail[t - 2].first] = trail[t - 2].second;
  }
  if (t > mark) value[trail[t - 1].first] = trail[t - 1].second;
  p.trail_size = mark;
}

void compute_backup(double_link* link, atg_trial_plane& p) {
  if (p.undo_read_only && !p.read_marked) mark_read(p);
  std::vector<int>& work = p.work;
  ++backup_count;
  work.assign(1, link->gate);
  int64_t m = 0;
  for (size_t k = 0; k < work.size(); ++k) {
    const atg_gate* r = G(work[k]);
    for (int i = r->no_fanout - 1; i >= 0; --i) {
      const int e = r->fanout[i];
      const uint8_t walk = p.walk[static_cast<size_t>(e)];
      if ((walk & kTrialState) || (p.undo_read_only && !(walk & kTrialRead))) continue;
      if (++m > 3LL * no_comp) {
        backup_count = max_backup + 2;
        giveup_cause = GIVEUP_UNDO;
        undo_limit_hit = true;
        return;
      }
      const int v = plane_eval(p, e, p.node[static_cast<size_t>(e)]);
      const atg_trial_value& ev = p.value[static_cast<size_t>(e)];
      if (v == ev.trial) continue;
      set_trial(p, e, v);
      if (ev.good == X) work.push_back(e);
    }
  }
}

int consis_eval(int gate) {
  const atg_gate* r = G(gate);
  return evaluate(r->type, r->no_fanin, r->fanin, input_value);
}

namespace {

// The output of a gate of type `t` with the `no_fanin` inputs driven by
// the gates `fanin` lists, from the input values `input` gives for them.
template <class Input>
int evaluate(int t, int no_fanin, const int32_t* fanin, Input input) {
  auto value = [fanin, &input](int i) { return input(fanin[i]); };
  switch (t) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: {
      // A controlling input decides the output at once; the D-calculus
      // tables keep the controlled value whatever follows.
      const bool and_kind = t == AND_GATE || t == NAND_GATE;
      const int ctrl = and_kind ? 0 : 1;
      int acc = 1 - ctrl;
      for (int i = no_fanin - 1; i >= 0; --i) {
        const int v = value(i);
        if (v == ctrl) {
          acc = ctrl;
          break;
        }
        if (v == X || v == D || v == B) acc = and_kind ? D_AND[acc][table_index(v)] : D_OR[acc][table_index(v)];
      }
      return t == NAND_GATE || t == NOR_GATE ? DN_TRANSLATE[acc] : D_TRANSLATE[acc];
    }
    case WIRED_AND: case WIRED_OR: {
      const bool and_kind = t == AND_GATE || t == NAND_GATE || t == WIRED_AND;
      int acc = and_kind ? 1 : 0;
      for (int i = no_fanin - 1; i >= 0; --i) {
        const int v = value(i);
        if (v == (and_kind ? 0 : 1)) {
          acc = and_kind ? 0 : 1;
          continue;
        }
        if (v == X || v == D || v == B) {
          acc = and_kind ? D_AND[acc][table_index(v)] : D_OR[acc][table_index(v)];
        } else if (v == Z && (t == WIRED_AND || t == WIRED_OR)) {
          acc = W_AND[acc][6];
        }
      }
      if (acc > 6) acc = 6;
      return t == NAND_GATE || t == NOR_GATE ? DN_TRANSLATE[acc] : D_TRANSLATE[acc];
    }
    case BUF: case DEL: case BUFF: return value(0);
    case INV: case INVF: {
      const int v = value(0);
      return v == 0 ? 1 : v == X ? X : v == D ? B : v == B ? D : 0;
    }
    case XOR_GATE: case XNOR_GATE: {
      // Z on an input reads as X (an undriven input decides nothing).
      int idx = table_index(value(0));
      if (idx == 6) idx = 2;
      int in1 = table_index(value(1));
      if (in1 == 6) in1 = 2;
      if (in1 != 0) idx = D_EXOR[idx][in1];
      return t == XOR_GATE ? D_TRANSLATE[idx] : DN_TRANSLATE[idx];
    }
    case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1: {
      int acc = 8;
      for (int i = no_fanin - 1; i >= 0; --i) {
        const int v = value(i);
        const int idx = table_index(v);
        if (acc == 2 && idx == 6) continue;  // X with an off driver stays X
        acc = W_AND[acc][idx];
      }
      if (acc == 5) return X;
      return acc >= 6 ? Z : D_TRANSLATE[acc];
    }
    case PULLUP: return 1;
    case PULLDOWN: case ATG_CUT_GATE: return 0;
    default: break;
  }
  int on = 0;
  const int pin = enable_pin(t, &on);
  if (pin < 0) return X;
  const int c = value(pin);
  const int data = pin == 0 ? 1 : 0;
  const bool inverting = t == NOTIF0 || t == NOTIF1;
  if (c == 1 - on) return Z;
  if (c == on || c == (on == 1 ? D : B)) {
    // An enabled driver passes its data input.
    const int v = value(data);
    if (!inverting) return v;
    return v == 0 ? 1 : v == 1 ? 0 : v == D ? B : v == B ? D : v;
  }
  return X;
}

}  // namespace

void save_solution() { ++sol_num; }
