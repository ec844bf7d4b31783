// Good-circuit implication with a trail (atg_implier.h).
#include "atg/atg_implier.h"

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

// Implies logic values forward and backward over flat, numbered lines, and can take them back. A
// constructor lays the lines out: line g is gate g of the good circuit, and for a fault a constant
// line and copies of the gates it reaches follow. build_readers comes after the last line, since
// it indexes the readers and sizes the values. From then on assign puts each new value on a trail
// and a queue, propagate drains the queue through examine, which calls assign again, and undo
// returns lines to X down to an earlier trail length.
constexpr int8_t X = ATG_VX;

const atg_gate* G(int g) { return gate_buf[g]; }

// One value is held per gate, so a gate with more than one output is refused.
bool supported_element(const atg_gate* r) {
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case XOR_GATE: case XNOR_GATE:
    case INV: case BUF: case BUFF: case DEL:
      return r->no_outputs <= 1 && r->no_fanin > 0;
    case DFF1:
      return r->no_outputs <= 1;
    case ATG_X_GATE:
      return true;
    default:
      return false;
  }
}

// A flip-flop neither waits for its inputs in the order nor passes a fault effect on, so a loop
// through one does not block the order.
bool cut(int g) { return G(g)->type == DFF1; }

}  // namespace

bool atg_and_class(int t) { return t == AND_GATE || t == NAND_GATE || t == OR_GATE || t == NOR_GATE; }

// Meaningful only when atg_and_class holds: every other type also yields 1.
int atg_controlling(int t) { return t == AND_GATE || t == NAND_GATE ? 0 : 1; }

int atg_inverting(int t) { return t == NAND_GATE || t == NOR_GATE || t == INV || t == XNOR_GATE ? 1 : 0; }

bool atg_implier_supports_model() { return !atg_implier_supported_order().empty(); }

std::vector<int> atg_implier_supported_order() {
  for (int g = 1; g <= no_comp; ++g)
    if (!supported_element(G(g))) return {};
  return atg_implier_order();
}

// Kahn's order by fan-in. An undriven input (record 0, which lists no
// readers) does not hold a gate back.
std::vector<int> atg_implier_order() {
  // Counts driven input pins, not distinct drivers, so a gate reading one driver twice needs two
  // entries in that driver's fanout to be released.
  std::vector<int> waiting(static_cast<std::size_t>(no_gate), 0), order;
  order.reserve(static_cast<std::size_t>(no_gate));
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = G(g);
    int& w = waiting[static_cast<std::size_t>(g)];
    for (int i = 0; i < r->no_fanin && !cut(g); ++i)
      if (r->fanin[i] != 0) ++w;
    if (w == 0) order.push_back(g);
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const atg_gate* r = G(order[k]);
    for (int i = 0; i < r->no_fanout; ++i)
      if (!cut(r->fanout[i]) && --waiting[static_cast<std::size_t>(r->fanout[i])] == 0) order.push_back(r->fanout[i]);
  }
  // Gates on a loop, or behind one, never reach zero and leave the order short; the empty result
  // is how callers learn of it.
  if (order.size() != static_cast<std::size_t>(no_gate)) order.clear();
  return order;
}

atg_implier::atg_implier() {
  add_good_lines();
  build_readers();
}

// Line g of the good circuit for every gate g, reading its fan-in.
void atg_implier::add_good_lines() {
  const std::size_t n = static_cast<std::size_t>(no_gate);
  type_.reserve(n);
  gate_.reserve(n);
  faulty_.reserve(n);
  in_start_.reserve(n + 1);
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = G(g);
    type_.push_back(r->type);
    gate_.push_back(g);
    faulty_.push_back(g);
    in_start_.push_back(static_cast<int>(in_.size()));
    for (int i = 0; i < r->no_fanin; ++i) in_.push_back(r->fanin[i]);
  }
}

atg_implier::atg_implier(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order) {
  add_good_lines();
  // The gates the fault reaches, flip-flops cut.
  std::vector<uint8_t> reach(static_cast<std::size_t>(no_gate), 0);
  reach[static_cast<std::size_t>(gate)] = 1;
  // One sweep suffices because the order is topological: a gate's mark is final when it is
  // visited.
  for (int g : order) {
    if (!reach[static_cast<std::size_t>(g)] || (cut(g) && g != gate)) continue;
    const atg_gate* r = G(g);
    for (int i = 0; i < r->no_fanout; ++i)
      if (!cut(r->fanout[i])) reach[static_cast<std::size_t>(r->fanout[i])] = 1;
  }
  // The input start is taken before any input is pushed, so a line that pushes none, like the
  // constant, has an empty range.
  auto add_line = [this](int type, int g) {
    type_.push_back(static_cast<int16_t>(type));
    gate_.push_back(g);
    in_start_.push_back(static_cast<int>(in_.size()));
    return static_cast<int>(type_.size()) - 1;
  };
  const int site = add_line(ATG_CONST_GATE, gate);
  if (!input_fault) faulty_[static_cast<std::size_t>(gate)] = site;
  for (int g : order) {
    if (!reach[static_cast<std::size_t>(g)] || cut(g) || (!input_fault && g == gate)) continue;
    const atg_gate* r = G(g);
    const int line = add_line(r->type, g);
    // Drivers were copied earlier in the order, so faulty_ names their copy, or still the good
    // line where the fault does not reach.
    for (int i = 0; i < r->no_fanin; ++i)
      in_.push_back(input_fault && g == gate && i == input_index ? site : faulty_[static_cast<std::size_t>(r->fanin[i])]);
    faulty_[static_cast<std::size_t>(g)] = line;
  }
  build_readers();
  // Must follow build_readers, which resets every value to X. The stuck value is the first trail
  // entry, so undo(0) would erase it too.
  assign(site, stuck_value);
}

// The readers of every line, in ascending line order, a reader listed once
// per input it reads the line on; the value store sized to the lines.
void atg_implier::build_readers() {
  const std::size_t lines = type_.size();
  in_start_.resize(lines + 1);
  in_start_[lines] = static_cast<int>(in_.size());
  std::vector<int> count(lines + 1, 0);
  for (int x : in_) ++count[static_cast<std::size_t>(x)];
  out_start_.assign(lines + 1, 0);
  // Prefix sums: counts 2, 0, 1 give starts 0, 2, 2, 3.
  for (std::size_t l = 0; l < lines; ++l) out_start_[l + 1] = out_start_[l] + count[l];
  out_.assign(in_.size(), 0);
  std::vector<int> fill(out_start_.begin(), out_start_.end() - 1);
  // Scanning lines in ascending order puts a reader's repeated entries side by side, which
  // propagate relies on to skip them.
  for (std::size_t l = 0; l < lines; ++l)
    for (int x : inputs(static_cast<int>(l))) out_[static_cast<std::size_t>(fill[static_cast<std::size_t>(x)]++)] = static_cast<int>(l);
  val_.assign(lines, X);
}

bool atg_implier::assign(int g, int v) {
  if (g == 0) return true;
  int8_t& cell = val_[static_cast<std::size_t>(g)];
  if (cell == v) return true;
  if (cell != X) return false;
  cell = static_cast<int8_t>(v);
  trail_.push_back(g);
  queue_.push_back(g);
  return true;
}

bool atg_implier::propagate() {
  while (!queue_.empty()) {
    const int g = queue_.back();
    queue_.pop_back();
    // The line's own gate is examined for backward implication onto its inputs, its readers for
    // forward implication and for their other inputs.
    bool ok = examine(g);
    const std::span<const int> readers = span_of(out_start_, out_, g);
    for (std::size_t i = 0; ok && i < readers.size(); ++i)
      if (i == 0 || readers[i] != readers[i - 1]) ok = examine(readers[i]);
    if (!ok) {
      // Values assigned before the conflict remain; the caller takes them back with undo.
      queue_.clear();
      return false;
    }
  }
  return true;
}

// `to` is a trail length noted earlier. The queue is dropped as well, since its lines may just
// have lost their values.
void atg_implier::undo(std::size_t to) {
  while (trail_.size() > to) {
    val_[static_cast<std::size_t>(trail_.back())] = X;
    trail_.pop_back();
  }
  queue_.clear();
}

bool atg_implier::unjustified(int line) const {
  const int t = type(line);
  if (!atg_and_class(t) || value(line) == X) return false;
  const int c = atg_controlling(t);
  // True when the output needs a controlling input: a NAND at 1 gives 1 ^ 1 = 0, its controlling
  // value, so some input must be 0.
  if ((value(line) ^ atg_inverting(t)) != c) return false;
  for (int x : inputs(line))
    if (value(x) == c) return false;
  return true;
}

// Forward and backward implication at one gate; false on a conflict.
bool atg_implier::examine(int g) {
  ++work_;
  const int t = type(g);
  const std::span<const int> in = inputs(g);
  const int n = static_cast<int>(in.size());
  // These lines are sources here: nothing is implied through them, and a flip-flop's output is
  // independent of its data input.
  if (g == 0 || t == ATG_PI_GATE || t == ATG_X_GATE || t == ATG_CONST_GATE || t == DFF1 || n == 0) return true;
  const int inv = atg_inverting(t);
  if (atg_and_class(t)) {
    const int c = atg_controlling(t);
    int unknown = 0, last_unknown = 0;
    bool has_c = false;
    for (int i = 0; i < n; ++i) {
      const int v = value(in[static_cast<std::size_t>(i)]);
      if (v == c) has_c = true;
      else if (v == X) ++unknown, last_unknown = in[static_cast<std::size_t>(i)];
    }
    // One controlling input decides the output even with others at X: a NAND with a 0 input
    // becomes 0 ^ 1 = 1.
    if (has_c && !assign(g, c ^ inv)) return false;
    if (!has_c && unknown == 0 && !assign(g, (1 - c) ^ inv)) return false;
    if (value(g) == X) return true;
    // A non-controlled output fixes every input: an AND at 1 needs all inputs at 1.
    if ((value(g) ^ inv) == 1 - c) {
      for (int i = 0; i < n; ++i)
        if (!assign(in[static_cast<std::size_t>(i)], 1 - c)) return false;
    } else if (!has_c) {
      if (unknown == 0) return false;
      // The last unknown input must supply the controlling value: an AND at 0 with inputs 1, 1, X
      // sets X to 0. With two or more unknowns there is a choice, which unjustified reports.
      if (unknown == 1 && !assign(last_unknown, c)) return false;
    }
    return true;
  }
  if (t == XOR_GATE || t == XNOR_GATE) {
    int unknown = 0, last_unknown = 0, parity = inv;
    for (int i = 0; i < n; ++i) {
      const int v = value(in[static_cast<std::size_t>(i)]);
      if (v == X) ++unknown, last_unknown = in[static_cast<std::size_t>(i)];
      else parity ^= v;
    }
    if (unknown == 0) return assign(g, parity);
    // Example: an XNOR at 1 with inputs 1 and X has parity 1 ^ 1 = 0, so the unknown becomes 0 ^ 1
    // = 1.
    if (unknown == 1 && value(g) != X) return assign(last_unknown, parity ^ value(g));
    return true;
  }
  // Inverters and buffers.
  const int a = in[0];
  if (value(a) != X && !assign(g, value(a) ^ inv)) return false;
  if (value(g) != X && !assign(a, value(g) ^ inv)) return false;
  return true;
}
