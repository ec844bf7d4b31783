// Good-circuit implication with a trail (atg_implier.h).
#include "atg/atg_implier.h"

#include <algorithm>
#include <array>

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int8_t X = ATG_VX;

// The parts of a line's rule byte (atg_implier::line_rec::rule).
constexpr uint8_t kInert = atg_implier::kRuleInert;
constexpr uint8_t kAndClass = atg_implier::kRuleAndClass;
constexpr uint8_t kXor = atg_implier::kRuleXor;
constexpr uint8_t kOneInput = atg_implier::kRuleOneInput;
constexpr uint8_t kShape = atg_implier::kRuleShape;
constexpr int kInvertingBit = atg_implier::kRuleInvertingBit;
constexpr int kControllingBit = atg_implier::kRuleControllingBit;
// The first row of the two-input gates' table (kPairActions) for the
// exclusive-or gates, after the AND class's four.
constexpr int kXorPairRow = 4;
// The rows of the readers' table (kReaderActions) after the pair rows: a
// reader sent to its full examination, an inert reader, an AND-class gate
// of another input count (controlling value x 2 + inversion after the
// first) and a gate of one input (inversion after the first).
constexpr uint32_t kReaderGeneralRow = (kXorPairRow + 2) << 6;
constexpr uint32_t kReaderInertRow = (kXorPairRow + 3) << 6;
constexpr uint32_t kReaderAndRow = (kXorPairRow + 4) << 6;
constexpr uint32_t kReaderOneInputRow = (kXorPairRow + 8) << 6;
constexpr int kReaderRows = kXorPairRow + 10;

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
  std::size_t edges = 0;
  for (std::size_t g = 0; g < n; ++g) edges += static_cast<std::size_t>(gate_buf[g]->no_fanin);
  type_.resize(n);
  gate_.resize(n);
  faulty_.resize(n);
  in_start_.reserve(n + 1);
  in_start_.resize(n);
  in_.resize(edges);
  int16_t* type = type_.data();
  int* gate = gate_.data();
  int* faulty = faulty_.data();
  int* start = in_start_.data();
  int* in = in_.data();
  int at = 0;
  for (std::size_t g = 0; g < n; ++g) {
    const atg_gate* r = gate_buf[g];
    type[g] = r->type;
    gate[g] = static_cast<int>(g);
    faulty[g] = static_cast<int>(g);
    start[g] = at;
    const int k = r->no_fanin;
    const int32_t* f = r->fanin;
    for (int i = 0; i < k; ++i) in[at + i] = f[i];
    at += k;
  }
}

atg_implier::atg_implier(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order) {
  add_good_lines();
  add_faulty_lines(reach_of(gate, order), gate, input_fault, input_index);
  build_readers();
  site_value_ = stuck_value;
  assign(site_, stuck_value);
}

atg_implier::atg_implier(const atg_implier& good, int gate, int input_fault, int input_index, int stuck_value,
                         const std::vector<int>& order) {
  // The good lines as `good` holds them (add_good_lines and build_readers
  // of the same model), each store sized for the faulty lines too (the
  // site and the reached gates' copies) before it is filled.
  const fault_reach reach = reach_of(gate, order);
  const std::size_t n = good.type_.size(), lines = n + reach.gates.size() + 1;
  type_.reserve(lines);
  type_.assign(good.type_.begin(), good.type_.end());
  gate_.reserve(lines);
  gate_.assign(good.gate_.begin(), good.gate_.end());
  faulty_ = good.faulty_;
  in_start_.reserve(lines + 1);
  in_start_.assign(good.in_start_.begin(), good.in_start_.begin() + static_cast<std::ptrdiff_t>(n));
  in_.reserve(good.in_.size() + reach.edges);
  in_.assign(good.in_.begin(), good.in_.end());
  rec_.reserve(lines);
  rec_.assign(good.rec_.begin(), good.rec_.end());
  wait_values_.reserve(lines);
  wait_values_.assign(good.wait_values_.begin(), good.wait_values_.end());
  add_fault_from(good, reach, gate, input_fault, input_index, stuck_value);
}

void atg_implier::refit(const atg_implier& good, int gate, int input_fault, int input_index, int stuck_value,
                        const std::vector<int>& order) {
  const std::size_t n = good.type_.size();
  // Not one built from `good` (its good lines' stores shorter than
  // good's): built whole.
  if (site_ < 0 || type_.size() <= n || in_.size() < good.in_.size() || out_.size() < good.out_.size() ||
      faulty_.size() != good.faulty_.size()) {
    *this = atg_implier(good, gate, input_fault, input_index, stuck_value, order);
    return;
  }
  // The fault before changed, of the good lines' stores, only the faulty
  // line of each gate it reached (a gate a line from n on copies) and the
  // records of the good lines its lines read (their reader lists placed
  // again): both taken back from `good`, then every store cut to the good
  // lines. Every value is taken back first (each given line is on the
  // trail), so the values left are the open ones a new implier has.
  undo(0);
  const int* const in = in_.data();
  for (std::size_t l = n; l < type_.size(); ++l) {
    const std::size_t g = static_cast<std::size_t>(gate_[l]);
    faulty_[g] = good.faulty_[g];
    for (int e = in_start_[l]; e < in_start_[l + 1]; ++e) {
      const std::size_t x = static_cast<std::size_t>(in[e]);
      if (x < n) rec_[x] = good.rec_[x];
    }
  }
  type_.resize(n);
  gate_.resize(n);
  in_start_.resize(n);
  in_.resize(good.in_.size());
  rec_.resize(n);
  out_.resize(good.out_.size());
  wait_values_.resize(n);
  work_ = 0;
  add_fault_from(good, reach_of(gate, order), gate, input_fault, input_index, stuck_value);
}

// The fault's lines after the good lines of `good` the stores hold: the
// faulty lines, their reader lists and records, the value stores sized to
// every line and the site at the stuck value.
void atg_implier::add_fault_from(const atg_implier& good, const fault_reach& reach, int gate, int input_fault,
                                 int input_index, int stuck_value) {
  add_faulty_lines(reach, gate, input_fault, input_index);
  build_readers_from(good);
  site_value_ = stuck_value;
  assign(site_, stuck_value);
}

// Every gate is reached from the faulty gate only through gates before it
// in the order (a reader comes after the gates it reads; a flip-flop,
// which comes first, is cut), so the walk starts at the faulty gate and
// each gate is reached before the order comes to it.
atg_implier::fault_reach atg_implier::reach_of(int gate, const std::vector<int>& order, bool past_site) {
  fault_reach reach;
  std::vector<uint8_t>& reached = reach.marked;
  reached.assign(static_cast<std::size_t>(no_gate), 0);
  reached[static_cast<std::size_t>(gate)] = 1;
  for (auto k = std::find(order.begin(), order.end(), gate); k != order.end(); ++k) {
    const int g = *k;
    if (!reached[static_cast<std::size_t>(g)] || (cut(g) && g != gate)) continue;
    const atg_gate* r = G(g);
    reach.gates.push_back(g);
    reach.edges += static_cast<std::size_t>(r->no_fanin);
    if (!past_site) continue;
    for (int i = 0; i < r->no_fanout; ++i)
      if (!cut(r->fanout[i])) reached[static_cast<std::size_t>(r->fanout[i])] = 1;
  }
  return reach;
}

// The faulty circuit's lines of the stuck-at fault, after the good ones:
// the site, a constant, then a copy of each gate the fault reaches, in
// the order, reading the faulty lines of its inputs inside the reach.
void atg_implier::add_faulty_lines(const fault_reach& reach, int gate, int input_fault, int input_index) {
  type_.reserve(type_.size() + reach.gates.size() + 1);
  gate_.reserve(gate_.size() + reach.gates.size() + 1);
  in_start_.reserve(in_start_.size() + reach.gates.size() + 2);
  in_.reserve(in_.size() + reach.edges);
  auto add_line = [this](int type, int g) {
    type_.push_back(static_cast<int16_t>(type));
    gate_.push_back(g);
    in_start_.push_back(static_cast<int>(in_.size()));
    return static_cast<int>(type_.size()) - 1;
  };
  const int site = add_line(ATG_CONST_GATE, gate);
  int* const faulty = faulty_.data();
  if (!input_fault) faulty[gate] = site;
  for (int g : reach.gates) {
    if (cut(g) || (!input_fault && g == gate)) continue;
    const atg_gate* r = G(g);
    const int line = add_line(r->type, g);
    for (int i = 0; i < r->no_fanin; ++i)
      in_.push_back(input_fault && g == gate && i == input_index ? site : faulty[r->fanin[i]]);
    faulty[g] = line;
  }
  site_ = site;
}

namespace {

// A line's rule byte (atg_implier::line_rec::rule) for its type.
uint8_t rule_of(int t) {
  if (t == ATG_PI_GATE || t == ATG_X_GATE || t == ATG_CONST_GATE || t == DFF1) return kInert;
  const uint8_t shape = atg_and_class(t) ? kAndClass : (t == XOR_GATE || t == XNOR_GATE) ? kXor : kOneInput;
  return static_cast<uint8_t>(shape | atg_inverting(t) << kInvertingBit | atg_controlling(t) << kControllingBit);
}

}  // namespace

// The readers of every line, in ascending line order, a reader listed once
// however many of its inputs read the line (propagate examines it once);
// the value store sized to the lines.
void atg_implier::build_readers() {
  const std::size_t lines = type_.size();
  in_start_.resize(lines + 1);
  in_start_[lines] = static_cast<int>(in_.size());
  const int* const in = in_.data();
  const int* const in_start = in_start_.data();
  // Each line's readers start where the readers of the lines before it
  // end: counted into out_start_[x + 1], summed, then filled in line order
  // (the fill position of line x kept in out_start_[x + 1] as it grows,
  // which leaves it at the start of line x + 1). A reader's inputs on one
  // line are told apart by the reader last listed for the line: l while
  // counting, lines + l while filling.
  out_start_.assign(lines + 2, 0);
  int* const start = out_start_.data();
  std::vector<int> last_reader(lines, -1);
  int* const last = last_reader.data();
  for (std::size_t l = 0; l < lines; ++l)
    for (int e = in_start[l]; e < in_start[l + 1]; ++e)
      if (last[in[e]] != static_cast<int>(l)) {
        last[in[e]] = static_cast<int>(l);
        ++start[in[e] + 2];
      }
  for (std::size_t l = 2; l <= lines + 1; ++l) start[l] += start[l - 1];
  out_.resize(static_cast<std::size_t>(start[lines + 1]));
  reader_entry* const out = out_.data();
  for (std::size_t l = 0; l < lines; ++l)
    for (int e = in_start[l]; e < in_start[l + 1]; ++e)
      if (last[in[e]] != static_cast<int>(lines + l)) {
        last[in[e]] = static_cast<int>(lines + l);
        out[start[in[e] + 1]++].line = static_cast<int>(l);
      }
  out_start_.pop_back();
  // The rule of each type, taken once.
  std::array<uint8_t, 256> rules{};
  std::array<bool, 256> known{};
  // Each record written whole as it is appended (no zeroed store first).
  rec_.clear();
  rec_.reserve(lines);
  const int16_t* const type = type_.data();
  for (std::size_t l = 0; l < lines; ++l) {
    const int t = type[l];
    uint8_t rule = kInert;
    if (l != 0 && in_start[l + 1] != in_start[l]) {
      if (t < 0 || t > 255) {
        rule = rule_of(t);
      } else {
        const std::size_t ti = static_cast<std::size_t>(t);
        if (!known[ti]) {
          rules[ti] = rule_of(t);
          known[ti] = true;
        }
        rule = rules[ti];
      }
    }
    rec_.push_back(record_of(l, rule, out_start_[l], out_start_[l + 1] - out_start_[l]));
  }
  // Each reader's entry from its record, now that the records are made.
  for (std::size_t x = 0; x < lines; ++x)
    for (int e = start[x]; e < start[x + 1]; ++e) out[e] = entry_of(out[e].line, static_cast<int>(x));
  wait_values_.resize(lines);
  for (std::size_t l = 0; l < lines; ++l) wait_values_[l] = wait_values_of(l);
  size_stores();
}

// The line's record from its inputs (in_start_), where its readers lie in
// out_ and the rule of its type (kInert for line 0 and a line without
// inputs).
atg_implier::line_rec atg_implier::record_of(std::size_t l, uint8_t rule, int first_out, int n_out) const {
  const int* const in = in_.data();
  line_rec r;
  r.first_in = in_start_[l];
  r.n_in = in_start_[l + 1] - in_start_[l];
  r.first_out = first_out;
  r.n_out = n_out;
  r.rule = rule;
  if (((r.rule & kShape) == kAndClass || (r.rule & kShape) == kXor) && r.n_in == 2) r.rule |= atg_implier::kRulePair;
  r.pair_a = r.n_in >= 1 ? in[r.first_in] : 0;
  r.pair_b = r.n_in >= 2 ? in[r.first_in + 1] : 0;
  r.pair_row = static_cast<uint16_t>(((r.rule & kShape) == kXor ? kXorPairRow | ((r.rule >> kInvertingBit) & 1)
                                                                 : (r.rule >> kInvertingBit) & 3)
                                     << 6);
  return r;
}

// The entry of `reader` in the reader list of `line` (reader_entry), from
// the reader's record.
atg_implier::reader_entry atg_implier::entry_of(int reader, int line) const {
  const line_rec& r = rec_[static_cast<std::size_t>(reader)];
  if (r.rule & kRulePair) return {reader, r.pair_a == line ? r.pair_b : r.pair_a, r.pair_row};
  const uint8_t shape = r.rule & kShape;
  const uint32_t inv = (r.rule >> kInvertingBit) & 1;
  if (shape == kInert) return {reader, line, kReaderInertRow};
  if (shape == kAndClass) return {reader, line, kReaderAndRow + ((r.rule >> kInvertingBit & 3) << 6)};
  if (shape == kOneInput && r.n_in == 1) return {reader, line, kReaderOneInputRow + (inv << 6)};
  return {reader, line, kReaderGeneralRow};
}

// The line's may_wait byte from its type and record.
uint8_t atg_implier::wait_values_of(std::size_t l) const {
  const int t = type_[l];
  if (atg_and_class(t)) return static_cast<uint8_t>(1 << (atg_controlling(t) ^ atg_inverting(t)));
  return (rec_[l].rule & kShape) == kXor ? 3 : 0;
}

// Every value open, the trail and the queue sized to the lines.
void atg_implier::size_stores() {
  const std::size_t lines = type_.size();
  val_.assign(lines, X);
  static_assert(kOpen == X);
  trail_.assign(lines, 0);
  queue_.assign(lines, 0);
}

// build_readers for a fault's implier whose good lines are those of
// `good`: only the faulty lines' inputs are walked. The good lines'
// records, reader lists and wait bytes are `good`'s, which the stores
// hold when it is called (and no value is given); a good line that
// faulty lines read has its list (its readers in `good`, then the faulty
// lines that read it) made again after them, its record pointed there, and
// the faulty lines' lists follow. Every line has the readers and the
// record build_readers gives it; only where its list lies differs.
void atg_implier::build_readers_from(const atg_implier& good) {
  const std::size_t n = good.type_.size(), lines = type_.size();
  in_start_.resize(lines + 1);
  in_start_[lines] = static_cast<int>(in_.size());
  const int* const in = in_.data();
  const int* const in_start = in_start_.data();
  // The faulty readers of each line, a reader counted once per line (then,
  // once the lists are placed, where the line's next faulty reader goes),
  // and the good lines that have any, in the order first met.
  std::vector<int> extra(lines, 0), last_reader(lines, -1);
  std::vector<int> read_good;
  int* const last = last_reader.data();
  for (std::size_t l = n; l < lines; ++l)
    for (int e = in_start[l]; e < in_start[l + 1]; ++e)
      if (last[in[e]] != static_cast<int>(l)) {
        last[in[e]] = static_cast<int>(l);
        if (extra[static_cast<std::size_t>(in[e])]++ == 0 && static_cast<std::size_t>(in[e]) < n)
          read_good.push_back(in[e]);
      }
  // The records: `good`'s, then the faulty lines' own; each list made
  // again placed after `good`'s lists.
  int at = static_cast<int>(good.out_.size());
  for (const int x : read_good) {
    line_rec& r = rec_[static_cast<std::size_t>(x)];
    int& fill = extra[static_cast<std::size_t>(x)];
    const int own = r.n_out;
    r.first_out = at;
    r.n_out = own + fill;
    fill = at + own;
    at += r.n_out;
  }
  for (std::size_t l = n; l < lines; ++l) {
    const int k = extra[l];
    rec_.push_back(record_of(l, in_start[l + 1] != in_start[l] ? rule_of(type_[l]) : kInert, at, k));
    extra[l] = at;
    at += k;
  }
  // The good lines' lists, copied from `good` where the stores do not
  // hold them yet.
  out_.reserve(static_cast<std::size_t>(at));
  if (out_.size() != good.out_.size()) out_.assign(good.out_.begin(), good.out_.end());
  out_.resize(static_cast<std::size_t>(at));
  reader_entry* const out = out_.data();
  for (const int x : read_good) {
    const line_rec& g = good.rec_[static_cast<std::size_t>(x)];
    std::copy(out + g.first_out, out + g.first_out + g.n_out, out + rec_[static_cast<std::size_t>(x)].first_out);
  }
  for (std::size_t l = n; l < lines; ++l)
    for (int e = in_start[l]; e < in_start[l + 1]; ++e)
      if (last[in[e]] != static_cast<int>(lines + l)) {
        last[in[e]] = static_cast<int>(lines + l);
        out[extra[static_cast<std::size_t>(in[e])]++] = entry_of(static_cast<int>(l), in[e]);
      }
  // The list starts are build_readers' alone (this layout has none).
  out_start_.clear();
  for (std::size_t l = n; l < lines; ++l) wait_values_.push_back(wait_values_of(l));
  // Every value open (the good lines' taken back by the caller), the
  // trail and the queue of one entry per line (only their first
  // trail_size_ and queue_size_ entries are read).
  val_.resize(lines, X);
  trail_.resize(lines);
  queue_.resize(lines);
}

void atg_implier::undo(std::size_t to) {
  // In locals, as in propagate: the byte stores may alias the members.
  int8_t* const val = val_.data();
  const int* const trail = trail_.data();
  // Four lines a round: the loop's own steps are most of a line's cost.
  std::size_t k = trail_size_;
  for (; k >= to + 4; k -= 4) {
    val[trail[k - 1]] = X;
    val[trail[k - 2]] = X;
    val[trail[k - 3]] = X;
    val[trail[k - 4]] = X;
  }
  for (; k > to; --k) val[trail[k - 1]] = X;
  trail_size_ = std::min(trail_size_, to);
  queue_size_ = 0;
}

void atg_implier::reset() {
  undo(0);
  work_ = 0;
  if (site_ >= 0) assign(site_, site_value_);
}

std::size_t atg_implier::first_waiting(std::size_t from) const {
  const int* const trail = trail_.data();
  const uint8_t* const wait_values = wait_values_.data();
  const uint8_t* const u = reinterpret_cast<const uint8_t*>(val_.data());
  const line_rec* const rec = rec_.data();
  for (std::size_t k = from; k < trail_size_; ++k) {
    const std::size_t l = static_cast<std::size_t>(trail[k]);
    // may_wait, then waits: a two-input AND-class line that may wait has
    // the value that needs an input at the controlling value, and waits
    // where neither input has it.
    if (((wait_values[l] >> u[l]) & 1) == 0) continue;
    const line_rec& r = rec[l];
    if ((r.rule & (kRuleShape | kRulePair)) == (kRuleAndClass | kRulePair)) {
      const uint8_t c = (r.rule >> kRuleControllingBit) & 1;
      if (u[r.pair_a] != c && u[r.pair_b] != c) return k;
    } else if (waits(trail[k])) {
      return k;
    }
  }
  return trail_size_;
}

bool atg_implier::unjustified_without_inputs(int line) const {
  const int t = type(line);
  if (!atg_and_class(t) || value(line) == X) return false;
  const int c = atg_controlling(t);
  if ((value(line) ^ atg_inverting(t)) != c) return false;
  for (int x : inputs(line))
    if (value(x) == c) return false;
  return true;
}

namespace {

// What the implication does at a two-input AND-class gate, for its
// controlling value c and inversion and the values (0, 1, X) of its inputs
// a, b and its output: a conflict; or the output's value where the inputs
// decide it; or, where the output's value needs both inputs at the
// non-controlling value, each open one at it (a, then b); or, where it
// needs one input at the controlling value and one input is open and the
// other at the non-controlling value, the open one at c. An input or the
// output already at the value it would take is not given it again.
constexpr uint8_t kPairConflict = 1, kPairOutput = 2, kPairFirst = 4, kPairSecond = 8;
constexpr int kPairOutputValueBit = 4, kPairInputValueBit = 5;

constexpr uint8_t and_pair_action(int c, int inv, int va, int vb, int vg) {
  const bool has_c = va == c || vb == c;
  int out = vg;
  if (has_c || (va != X && vb != X)) {
    const int want = has_c ? c ^ inv : (1 - c) ^ inv;
    if (vg == X) return static_cast<uint8_t>(kPairOutput | want << kPairOutputValueBit);
    if (vg != want) return kPairConflict;
    out = vg;
  }
  if (out == X) return 0;
  if ((out ^ inv) == 1 - c) {
    // Neither input is at c here (the output would have met it above).
    const uint8_t gives = static_cast<uint8_t>((va == X ? kPairFirst : 0) | (vb == X ? kPairSecond : 0));
    return gives == 0 ? 0 : static_cast<uint8_t>(gives | (1 - c) << kPairInputValueBit);
  }
  if (has_c || (va == X && vb == X)) return 0;
  if (va != X && vb != X) return kPairConflict;
  return static_cast<uint8_t>((va == X ? kPairFirst : kPairSecond) | c << kPairInputValueBit);
}

// The same at a two-input exclusive-or gate of inversion inv: a conflict,
// or the output's value where both inputs have one, or the open input's
// value where the other input and the output have one.
constexpr uint8_t xor_pair_action(int inv, int va, int vb, int vg) {
  if (va != X && vb != X) {
    const int want = inv ^ va ^ vb;
    if (vg == X) return static_cast<uint8_t>(kPairOutput | want << kPairOutputValueBit);
    return vg == want ? 0 : kPairConflict;
  }
  if (vg == X || (va == X && vb == X)) return 0;
  const int v = inv ^ (va == X ? vb : va) ^ vg;
  return static_cast<uint8_t>((va == X ? kPairFirst : kPairSecond) | v << kPairInputValueBit);
}

// Indexed by the row << 6 | a << 4 | b << 2 | output, the values being 0,
// 1 or X (2); the row (line_rec::pair_row) is controlling value x 2 +
// inversion for the AND class, kXorPairRow + inversion for exclusive-or.
constexpr std::array<uint8_t, (kXorPairRow + 2) << 6> kPairActions = [] {
  static_assert(X == 2 && kControllingBit == kInvertingBit + 1);
  std::array<uint8_t, (kXorPairRow + 2) << 6> t{};
  for (int row = 0; row < kXorPairRow + 2; ++row)
    for (int va = 0; va < 3; ++va)
      for (int vb = 0; vb < 3; ++vb)
        for (int vg = 0; vg < 3; ++vg)
          t[static_cast<std::size_t>(row << 6 | va << 4 | vb << 2 | vg)] =
              row < kXorPairRow ? and_pair_action(row >> 1, row & 1, va, vb, vg)
                                : xor_pair_action(row - kXorPairRow, va, vb, vg);
  return t;
}();

// A reader's outcome in the readers' table that sends it to its full
// examination (a bit the pair outcomes leave clear).
constexpr uint8_t kReaderGeneral = 128;

// What a reader does when one of its inputs gets its value, indexed by its
// entry's row (atg_implier::reader_entry) + the line's value x 16 + the
// other input's value x 4 + the reader's value. A two-input gate's row is
// its pair row, the line taken as its first input: its rules are the same
// with the inputs swapped (AND, OR and exclusive-or are symmetric), and the
// line has a value, so the outcome gives the other input if any. Then a
// row of kReaderGeneral, one of nothing (an inert reader), and the rows of
// the gates whose outcome follows from the line's value and the reader's
// alone (the other input's value is not read): an AND-class gate of
// another input count at an input at the controlling value (its output
// then has the value it decides), else kReaderGeneral; a gate of one
// input, whose output follows from the line's value.
constexpr std::array<uint8_t, kReaderRows << 6> kReaderActions = [] {
  std::array<uint8_t, kReaderRows << 6> t{};
  for (std::size_t i = 0; i < kPairActions.size(); ++i) {
    const uint8_t act = kPairActions[i];
    const std::size_t va = i >> 4 & 3, vb = i >> 2 & 3, vg = i & 3;
    // What propagate's readers rely on (a throw here stops the build): at
    // a line with a value, an outcome gives only an open line, and never
    // the line itself; an output outcome has no other part.
    if (va != static_cast<std::size_t>(X) &&
        ((act & kPairFirst) || ((act & kPairOutput) && vg != static_cast<std::size_t>(X)) ||
         ((act & kPairSecond) && vb != static_cast<std::size_t>(X))))
      throw "a pair outcome gives a line with a value";
    if ((act & kPairOutput) && (act & ~(kPairOutput | 1 << kPairOutputValueBit)) != 0)
      throw "an output outcome with another part";
    t[i] = act;
  }
  for (std::size_t i = 0; i < 64; ++i) t[kReaderGeneralRow + i] = kReaderGeneral;
  // The output at `want`: given where open, a conflict where the other
  // value.
  const auto output_at = [](int want, std::size_t vg) {
    if (vg == static_cast<std::size_t>(X)) return static_cast<uint8_t>(kPairOutput | want << kPairOutputValueBit);
    return vg == static_cast<std::size_t>(want) ? uint8_t{0} : kPairConflict;
  };
  for (int row = 0; row < 6; ++row)
    for (std::size_t own = 0; own < 2; ++own)
      for (std::size_t other = 0; other < 3; ++other)
        for (std::size_t vg = 0; vg < 3; ++vg) {
          const std::size_t at = own << 4 | other << 2 | vg;
          if (row < 4) {
            const int c = row >> 1, inv = row & 1;
            t[kReaderAndRow + (static_cast<std::size_t>(row) << 6) + at] =
                own == static_cast<std::size_t>(c) ? output_at(c ^ inv, vg) : kReaderGeneral;
          } else {
            t[kReaderOneInputRow + (static_cast<std::size_t>(row - 4) << 6) + at] =
                output_at(static_cast<int>(own) ^ (row - 4), vg);
          }
        }
  return t;
}();

// kReaderActions at the line's value (0, 1; X for completeness): where
// the rows of a line's readers start.
constexpr std::array<const uint8_t*, 3> kReaderActionsAt = {kReaderActions.data(), kReaderActions.data() + 16,
                                                           kReaderActions.data() + 32};

}  // namespace

// Implies every queued value to its fixpoint: each line taken off the queue
// is examined (forward and backward implication at its gate), then each of
// its readers once. The arrays, the trail's and the queue's positions and
// the work count are held in locals while it runs: the value stores are
// bytes, which may alias any member, so through `this` every pointer and
// position would be loaded again after each store.
bool atg_implier::propagate() {
  const line_rec* const rec = rec_.data();
  const int* const ins = in_.data();
  const reader_entry* const outs = out_.data();
  int8_t* const val = val_.data();
  // The values (0, 1, X) read unsigned: a table index needs no sign
  // extension.
  const uint8_t* const u = reinterpret_cast<const uint8_t*>(val);
  int* const trail = trail_.data();
  int* const queue = queue_.data();
  std::size_t trail_size = trail_size_;
  std::size_t queue_size = queue_size_;
  long work = work_;
  // assign() on the locals.
  const auto give = [&](int line, int v) __attribute__((always_inline)) {
    return atg_implier::give(val, trail, trail_size, queue, queue_size, line, v, 2 * line);
  };
  // The same for the examined gate's own line at the value its inputs
  // decide (forward implication): queued marked (2 x line + 1), as its
  // own examination then finds nothing to imply and no conflict
  // (its inputs already decide it, and a value once given stays), so that
  // only its readers are examined when it is taken off the queue.
  const auto give_forward = [&](int line, int v) __attribute__((always_inline)) {
    return atg_implier::give(val, trail, trail_size, queue, queue_size, line, v, 2 * line + 1);
  };
  // Forward and backward implication at one gate; false on a conflict.
  // The caller counts the examinations.
  const auto examine = [&](int g) __attribute__((always_inline)) {
    const line_rec& r = rec[g];
    const uint8_t rule = r.rule;
    if (rule & atg_implier::kRulePair) {
      // Its outcome looked up (kPairActions).
      const int a = r.pair_a, b = r.pair_b;
      // The fields added, not or-ed (they do not overlap): the sum takes
      // fewer instructions.
      const uint8_t act = kPairActions[std::size_t{r.pair_row} + std::size_t{u[a]} * 16 + std::size_t{u[b]} * 4 +
                                       std::size_t{u[g]}];
      if (act == 0) return true;
      if (act & kPairConflict) return false;
      if (act & kPairOutput) return give_forward(g, (act >> kPairOutputValueBit) & 1);
      const int v = (act >> kPairInputValueBit) & 1;
      if ((act & kPairFirst) && !give(a, v)) return false;
      return !(act & kPairSecond) || give(b, v);
    }
    const uint8_t shape = rule & kShape;
    if (shape == kInert) return true;
    const int* in = ins + r.first_in;
    const int n = r.n_in;
    const int inv = (rule >> kInvertingBit) & 1;
    if (shape == kAndClass) {
      const int c = (rule >> kControllingBit) & 1;
      int unknown = 0, last_unknown = 0;
      bool has_c = false;
      for (int i = 0; i < n; ++i) {
        const int v = val[in[i]];
        if (v == c) has_c = true;
        else if (v == X) ++unknown, last_unknown = in[i];
      }
      if (has_c && !give_forward(g, c ^ inv)) return false;
      if (!has_c && unknown == 0 && !give_forward(g, (1 - c) ^ inv)) return false;
      const int out = val[g];
      if (out == X) return true;
      if ((out ^ inv) == 1 - c) {
        for (int i = 0; i < n; ++i)
          if (!give(in[i], 1 - c)) return false;
      } else if (!has_c) {
        if (unknown == 0) return false;
        if (unknown == 1 && !give(last_unknown, c)) return false;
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
      if (unknown == 0) return give_forward(g, parity);
      if (unknown == 1 && val[g] != X) return give(last_unknown, parity ^ val[g]);
      return true;
    }
    // Inverters and buffers.
    const int a = r.pair_a;
    if (val[a] != X && !give_forward(g, val[a] ^ inv)) return false;
    if (val[g] != X && !give(a, val[g] ^ inv)) return false;
    return true;
  };
  // A line the pair table found open (not line 0, which reads nothing and
  // never takes a value) given the value v and queued as `entry`: give()
  // without its tests.
  const auto give_open = [&](int line, int v, int entry) __attribute__((always_inline)) {
    val[line] = static_cast<int8_t>(v);
    trail[trail_size++] = line;
    queue[queue_size++] = entry;
  };
  // A reader's outcome other than nothing (kReaderActions) carried out for
  // its entry `e` in the reader list of a line; false on a conflict. A
  // pair outcome gives only lines it found open: the reader, or its other
  // input (the line has its value), which may be the undriven record 0.
  // The reader's output, the most frequent outcome, is tested first (an
  // output outcome has no other bit).
  const auto react = [&](const reader_entry& e, uint8_t act) __attribute__((always_inline)) {
    if (act & kPairOutput) {
      give_open(e.line, (act >> kPairOutputValueBit) & 1, 2 * e.line + 1);
      return true;
    }
    if (act & kReaderGeneral) return examine(e.line);
    if (act & kPairConflict) return false;
    if ((act & kPairSecond) && e.other != 0) give_open(e.other, (act >> kPairInputValueBit) & 1, 2 * e.other);
    return true;
  };
  bool ok = true;
  while (ok && queue_size != 0) {
    const int q = queue[--queue_size];
    // A line its own gate's inputs decided is counted as examined without
    // its examination, which would find nothing (give_forward).
    const int g = q >> 1;
    ++work;
    if (!(q & 1) && !examine(g)) {
      ok = false;
      break;
    }
    // Each reader listed once (build_readers), however many inputs it
    // reads the line on, up to a conflict; counted when the list ends.
    // The list's ends in locals: examine's byte stores would have the
    // record loaded again after each. A reader's outcome is looked up from
    // its entry (kReaderActions) and the line's value, which stays while
    // its readers are examined; most find nothing to do.
    const line_rec& r = rec[g];
    const reader_entry* at = outs + r.first_out;
    const reader_entry* const end = at + r.n_out;
    // The table's rows at the line's value (kReaderActionsAt: a pointer
    // the loop holds in one register, not the table and an offset).
    const uint8_t* const actions = kReaderActionsAt[u[g]];
    for (;;) {
      uint8_t act = 0;
      while (at != end &&
             (act = actions[std::size_t{at->row} + std::size_t{u[at->other]} * 4 + std::size_t{u[at->line]}]) == 0)
        ++at;
      // The scan ends at the list's end or at an outcome other than none.
      if (act == 0) break;
      const reader_entry e = *at++;
      if (!react(e, act)) {
        ok = false;
        break;
      }
    }
    // At a conflict, the readers up to it, the list's start read again
    // from the record (which nothing here changes) rather than held
    // through the list.
    work += ok ? r.n_out : at - (outs + rec[g].first_out);
  }
  if (!ok) queue_size = 0;
  trail_size_ = trail_size;
  queue_size_ = queue_size;
  work_ = work;
  return ok;
}
