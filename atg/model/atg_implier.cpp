// Good-circuit implication with a trail (atg_implier.h).
#include "atg/atg_implier.h"

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int8_t X = ATG_VX;

// The parts of a line's rule byte (atg_implier::line_rec::rule).
constexpr uint8_t kInert = 0;      // no implication at the line
constexpr uint8_t kAndClass = 1;   // AND, NAND, OR, NOR
constexpr uint8_t kXor = 2;        // XOR, XNOR
constexpr uint8_t kOneInput = 3;   // inverters, buffers and the rest
constexpr uint8_t kShape = 3;
constexpr int kInvertingBit = 2;
constexpr int kControllingBit = 3;

const atg_gate* G(int g) { return gate_buf[g]; }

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

bool cut(int g) { return G(g)->type == DFF1; }

}  // namespace

bool atg_and_class(int t) { return t == AND_GATE || t == NAND_GATE || t == OR_GATE || t == NOR_GATE; }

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
  for (int g : order) {
    if (!reach[static_cast<std::size_t>(g)] || (cut(g) && g != gate)) continue;
    const atg_gate* r = G(g);
    for (int i = 0; i < r->no_fanout; ++i)
      if (!cut(r->fanout[i])) reach[static_cast<std::size_t>(r->fanout[i])] = 1;
  }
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
    for (int i = 0; i < r->no_fanin; ++i)
      in_.push_back(input_fault && g == gate && i == input_index ? site : faulty_[static_cast<std::size_t>(r->fanin[i])]);
    faulty_[static_cast<std::size_t>(g)] = line;
  }
  build_readers();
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
  for (std::size_t l = 0; l < lines; ++l) out_start_[l + 1] = out_start_[l] + count[l];
  out_.assign(in_.size(), 0);
  std::vector<int> fill(out_start_.begin(), out_start_.end() - 1);
  for (std::size_t l = 0; l < lines; ++l)
    for (int x : inputs(static_cast<int>(l))) out_[static_cast<std::size_t>(fill[static_cast<std::size_t>(x)]++)] = static_cast<int>(l);
  val_.assign(lines, X);
  static_assert(kOpen == X);
  rec_.assign(lines, line_rec{});
  for (std::size_t l = 0; l < lines; ++l) {
    line_rec& r = rec_[l];
    r.first_in = in_start_[l];
    r.n_in = in_start_[l + 1] - in_start_[l];
    r.first_out = out_start_[l];
    r.n_out = out_start_[l + 1] - out_start_[l];
    r.rule = kInert;
    const int t = type_[l];
    if (l == 0 || t == ATG_PI_GATE || t == ATG_X_GATE || t == ATG_CONST_GATE || t == DFF1 || r.n_in == 0) continue;
    const uint8_t shape = atg_and_class(t) ? kAndClass : (t == XOR_GATE || t == XNOR_GATE) ? kXor : kOneInput;
    r.rule = static_cast<uint8_t>(shape | atg_inverting(t) << kInvertingBit | atg_controlling(t) << kControllingBit);
  }
  trail_.assign(lines, 0);
  queue_.assign(lines, 0);
}

bool atg_implier::propagate() {
  while (queue_size_ != 0) {
    const int g = queue_[--queue_size_];
    bool ok = examine(g);
    const line_rec& r = rec_[static_cast<std::size_t>(g)];
    const int* readers = out_.data() + r.first_out;
    for (int i = 0; ok && i < r.n_out; ++i)
      if (i == 0 || readers[i] != readers[i - 1]) ok = examine(readers[i]);
    if (!ok) {
      queue_size_ = 0;
      return false;
    }
  }
  return true;
}

void atg_implier::undo(std::size_t to) {
  while (trail_size_ > to) val_[static_cast<std::size_t>(trail_[--trail_size_])] = X;
  queue_size_ = 0;
}

bool atg_implier::unjustified(int line) const {
  const int t = type(line);
  if (!atg_and_class(t) || value(line) == X) return false;
  const int c = atg_controlling(t);
  if ((value(line) ^ atg_inverting(t)) != c) return false;
  for (int x : inputs(line))
    if (value(x) == c) return false;
  return true;
}

// Forward and backward implication at one gate; false on a conflict.
// Inlined into propagate, its only caller.
[[gnu::always_inline]] inline bool atg_implier::examine(int g) {
  ++work_;
  const line_rec& r = rec_[static_cast<std::size_t>(g)];
  const uint8_t rule = r.rule;
  const uint8_t shape = rule & kShape;
  if (shape == kInert) return true;
  const int* in = in_.data() + r.first_in;
  const int n = r.n_in;
  const int8_t* val = val_.data();
  const int inv = (rule >> kInvertingBit) & 1;
  if (shape == kAndClass) {
    const int c = (rule >> kControllingBit) & 1;
    if (n == 2) {
      // The two-input gate, the bulk of netlists, by the rules below.
      const int a = in[0], b = in[1];
      const int va = val[a], vb = val[b];
      const bool has_c = va == c || vb == c;
      if (has_c) {
        if (!assign(g, c ^ inv)) return false;
      } else if (va != X && vb != X) {
        if (!assign(g, (1 - c) ^ inv)) return false;
      }
      const int out = val[g];
      if (out == X) return true;
      if ((out ^ inv) == 1 - c) return assign(a, 1 - c) && assign(b, 1 - c);
      if (has_c) return true;
      if (va == X && vb == X) return true;
      if (va != X && vb != X) return false;
      return assign(va == X ? a : b, c);
    }
    int unknown = 0, last_unknown = 0;
    bool has_c = false;
    for (int i = 0; i < n; ++i) {
      const int v = val[in[i]];
      if (v == c) has_c = true;
      else if (v == X) ++unknown, last_unknown = in[i];
    }
    if (has_c && !assign(g, c ^ inv)) return false;
    if (!has_c && unknown == 0 && !assign(g, (1 - c) ^ inv)) return false;
    const int out = val[g];
    if (out == X) return true;
    if ((out ^ inv) == 1 - c) {
      for (int i = 0; i < n; ++i)
        if (!assign(in[i], 1 - c)) return false;
    } else if (!has_c) {
      if (unknown == 0) return false;
      if (unknown == 1 && !assign(last_unknown, c)) return false;
    }
    return true;
  }
  if (shape == kXor) {
    int unknown = 0, last_unknown = 0, parity = inv;
    for (int i = 0; i < n; ++i) {
      const int v = val[in[i]];
      if (v == X) ++unknown, last_unknown = in[i];
      else parity ^= v;
    }
    if (unknown == 0) return assign(g, parity);
    if (unknown == 1 && val[g] != X) return assign(last_unknown, parity ^ val[g]);
    return true;
  }
  // Inverters and buffers.
  const int a = in[0];
  if (val[a] != X && !assign(g, val[a] ^ inv)) return false;
  if (val[g] != X && !assign(a, val[g] ^ inv)) return false;
  return true;
}
