// Implication of two-valued line values through the gate model: each value
// given to a line is carried forward to its readers and backward to its
// inputs (an AND-class gate at its non-controlling output value needs every
// input there; at the controlling one with a single input left open, that
// input; exclusive-or gates by parity; inverters and buffers both ways)
// until nothing more follows or two values meet on one line. A trail of
// the values given lets a caller take back everything after a mark.
//
// The lines are the good circuit's gates (line g is gate g) and, for a
// stuck-at fault when asked, the faulty circuit's copies of the gates the
// fault reaches: a copy reads the faulty lines of its inputs inside that
// reach and the good ones outside, and the faulty site is a constant at
// the stuck value. The rules are those of AND, NAND, OR, NOR, exclusive-or,
// inverter and buffer elements; a D flip-flop's output is a free line
// shared by both circuits (the flip-flop is cut, no effect passes it) and
// the undriven-input record 0 never takes a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// True when every element of the model is one the implication has rules
// for and the model has no combinational loop.
bool atg_implier_supports_model();

// The gates of the model in the order of their fan-in, flip-flops first
// (cut from their inputs); empty when a loop leaves gates unordered.
std::vector<int> atg_implier_order();

// atg_implier_order() when the model is one the implication supports
// (atg_implier_supports_model), else empty: one pass for a caller that
// needs both.
std::vector<int> atg_implier_supported_order();

// Whether the type is AND, NAND, OR or NOR.
bool atg_and_class(int type);
// The input value that decides an AND-class gate's output alone.
int atg_controlling(int type);
// 1 for the inverting types (NAND, NOR, INV, XNOR), else 0.
int atg_inverting(int type);

// Line values, X until given or implied.
class atg_implier {
 public:
  // The parts of a line's rule byte (line_rec::rule): the shape in the low
  // bits, the inverting and controlling-value bits above.
  static constexpr uint8_t kRuleInert = 0;     // no implication at the line
  static constexpr uint8_t kRuleAndClass = 1;  // AND, NAND, OR, NOR
  static constexpr uint8_t kRuleXor = 2;       // XOR, XNOR
  static constexpr uint8_t kRuleOneInput = 3;  // inverters, buffers and the rest
  static constexpr uint8_t kRuleShape = 3;
  static constexpr int kRuleInvertingBit = 2;
  static constexpr int kRuleControllingBit = 3;
  // Set on an AND-class or exclusive-or line of two inputs, the bulk of
  // netlists.
  static constexpr uint8_t kRulePair = 16;
  // The gates a stuck-at fault at gate `gate` reaches (flip-flops cut), in
  // `order` from the gate on, each marked in `marked` (by gate number), and
  // the input entries of those gates. With `past_site` false the effect
  // stops at the gate (a fault observed there). The fault's implier sizes
  // its stores by it before they are filled; the untestability proof walks
  // the reached gates.
  struct fault_reach {
    std::vector<int> gates;
    std::vector<uint8_t> marked;
    std::size_t edges = 0;
  };
  static fault_reach reach_of(int gate, const std::vector<int>& order, bool past_site = true);

  // The good circuit alone.
  atg_implier();
  // The good circuit and the faulty one of the stuck-at fault (stuck_value
  // 0 or 1) at the output of gate `gate` (input_fault 0) or at its input
  // `input_index` (input_fault 1), given the model's order
  // (atg_implier_order()); the faulty site already holds the stuck value
  // (call propagate).
  atg_implier(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order);
  // The same implier (the same lines, reader lists and rules, so the same
  // implication) with the good circuit's lines taken from `good`, a
  // good-circuit implier of the present model (the caller checks that the
  // model did not change since it was built): only the faulty lines are
  // walked, for a caller that builds one implier per fault.
  atg_implier(const atg_implier& good, int gate, int input_fault, int input_index, int stuck_value,
              const std::vector<int>& order);
  // Makes this implier the one the constructor above builds from `good`
  // for the given fault, keeping its stores: only the lines of the fault it
  // was built for are taken back and the new fault's lines made, not the
  // good lines copied again. `good` must be the implier this one was built
  // (or last refitted) from, unchanged since; one built otherwise is built
  // whole. For a caller that implies for one fault after another on one
  // model.
  void refit(const atg_implier& good, int gate, int input_fault, int input_index, int stuck_value,
             const std::vector<int>& order);

  int value(int line) const { return val_[static_cast<std::size_t>(line)]; }
  // Every line's value (value(line) of each), for a scan of many lines.
  const int8_t* values() const { return val_.data(); }
  // The faulty circuit's line of gate g (g itself outside the fault's reach).
  int faulty_line(int g) const { return faulty_[static_cast<std::size_t>(g)]; }
  // The gate a line copies.
  int gate_of(int line) const { return gate_[static_cast<std::size_t>(line)]; }
  // The line's element type and its input lines.
  int type(int line) const { return type_[static_cast<std::size_t>(line)]; }
  std::span<const int> inputs(int line) const { return span_of(in_start_, in_, line); }
  // The trail position to undo to later.
  std::size_t mark() const { return trail_size_; }
  // The lines given or implied values, in order.
  std::span<const int> trail() const { return std::span<const int>(trail_.data(), trail_size_); }
  // Line examinations made so far (the effort).
  long work() const { return work_; }

  // Gives the line the value v (0 or 1) and queues it; false on a
  // contradiction.
  bool assign(int line, int v) {
    return give(val_.data(), trail_.data(), trail_size_, queue_.data(), queue_size_, line, v, 2 * line);
  }
  // Implies every queued value to its fixpoint; false on a conflict.
  bool propagate();
  // Takes back every value given after the mark.
  void undo(std::size_t to);
  // Back to the state the constructor left: every value taken back, the
  // faulty site (if any) at its stuck value again and queued, the work
  // count 0. For a caller that implies for the same fault again on the same
  // model.
  void reset();
  // An AND-class line whose value needs one input at the controlling
  // value, none of them having it yet. Inline from the line's record: the
  // searches ask it of every line they scan.
  bool unjustified(int line) const {
    const line_rec& r = rec_[static_cast<std::size_t>(line)];
    const int v = val_[static_cast<std::size_t>(line)];
    if (v == kOpen) return false;
    // An AND-class line without inputs has no rule of its own.
    if ((r.rule & kRuleShape) != kRuleAndClass) return r.n_in == 0 && line != 0 && unjustified_without_inputs(line);
    const int c = (r.rule >> kRuleControllingBit) & 1;
    if ((v ^ ((r.rule >> kRuleInvertingBit) & 1)) != c) return false;
    // A two-input line's inputs are in its record.
    if (r.rule & kRulePair)
      return val_[static_cast<std::size_t>(r.pair_a)] != c && val_[static_cast<std::size_t>(r.pair_b)] != c;
    const int* in = in_.data() + r.first_in;
    for (int i = 0; i < r.n_in; ++i)
      if (val_[static_cast<std::size_t>(in[i])] == c) return false;
    return true;
  }
  // False where waits(line) is false from the line's value alone: an
  // AND-class line at the output value its inputs decide, any other line
  // but an exclusive-or one, an open line. One byte read per line, for the
  // scans that ask waits() of a whole trail.
  bool may_wait(int line) const {
    const std::size_t l = static_cast<std::size_t>(line);
    return ((wait_values_[l] >> static_cast<uint8_t>(val_[l])) & 1) != 0;
  }
  // unjustified(line), or an exclusive-or line with a value and an open
  // input: whether the line justification must decide at the line. One
  // read of the line's record for the scans that ask it of a whole trail.
  bool waits(int line) const {
    const line_rec& r = rec_[static_cast<std::size_t>(line)];
    if (val_[static_cast<std::size_t>(line)] == kOpen) return false;
    if ((r.rule & kRuleShape) != kRuleXor) return unjustified(line);
    if (r.rule & kRulePair)
      return val_[static_cast<std::size_t>(r.pair_a)] == kOpen || val_[static_cast<std::size_t>(r.pair_b)] == kOpen;
    const int* in = in_.data() + r.first_in;
    for (int i = 0; i < r.n_in; ++i)
      if (val_[static_cast<std::size_t>(in[i])] == kOpen) return true;
    return false;
  }
  // The trail position of the first line from position `from` on that
  // waits (waits()), the trail's length when none: the line
  // justification's scan of the trail, with the arrays it reads in locals.
  std::size_t first_waiting(std::size_t from) const;

 private:
  // assign() on the given arrays and positions (propagate passes its
  // locals); the line is queued as `entry` (twice the line, plus 1 for
  // one its own gate's inputs decided: see propagate).
  [[gnu::always_inline]] static bool give(int8_t* val, int* trail, std::size_t& trail_size, int* queue,
                                          std::size_t& queue_size, int line, int v, int entry) {
    if (line == 0) return true;
    int8_t& cell = val[line];
    if (cell == v) return true;
    if (cell != kOpen) return false;
    cell = static_cast<int8_t>(v);
    trail[trail_size++] = line;
    queue[queue_size++] = entry;
    return true;
  }
  static std::span<const int> span_of(const std::vector<int>& start, const std::vector<int>& v, int line) {
    const std::size_t b = static_cast<std::size_t>(start[static_cast<std::size_t>(line)]);
    const std::size_t e = static_cast<std::size_t>(start[static_cast<std::size_t>(line) + 1]);
    return std::span<const int>(v.data() + b, e - b);
  }
  static constexpr int8_t kOpen = 2;  // the X value code
  bool unjustified_without_inputs(int line) const;
  void add_good_lines();
  void add_faulty_lines(const fault_reach& reach, int gate, int input_fault, int input_index);
  void build_readers();
  void add_fault_from(const atg_implier& good, const fault_reach& reach, int gate, int input_fault, int input_index,
                      int stuck_value);
  void build_readers_from(const atg_implier& good);
  void size_stores();

  // What examine and propagate read of a line, in one record: where its
  // inputs and readers start in in_ and out_ and how many there are, and
  // its rule: the shape (kInert, kAndClass, kXor, kOneInput) in the low
  // bits, the inverting and controlling-value bits above and kRulePair,
  // taken from the type and the input count once. For a kRulePair line
  // its two inputs and the row of its rule in the pair table as well, so
  // that examine reads the record alone before the values. 32 bytes, so
  // that a line's record is found by one shift.
  struct alignas(32) line_rec {
    int32_t first_in, n_in, first_out, n_out;
    int32_t pair_a, pair_b;
    uint8_t rule;
    uint16_t pair_row;
  };
  // One reader of a line as propagate examines it when the line gets its
  // value: the reader, its other input, and where the reader's rule starts
  // in the readers' table, so that the outcome is one lookup of the
  // line's, the other input's and the reader's values (a two-input gate's
  // pair row; a row of its own for an AND-class gate of another input
  // count and for a gate of one input; else a row that sends the reader to
  // its full examination, or one of nothing to do for an inert reader).
  // The other input is the line itself for a reader that is no two-input
  // gate or reads the line on both inputs.
  struct reader_entry {
    int32_t line, other;
    uint32_t row;
  };
  line_rec record_of(std::size_t l, uint8_t rule, int first_out, int n_out) const;
  reader_entry entry_of(int reader, int line) const;
  uint8_t wait_values_of(std::size_t l) const;
  std::vector<line_rec> rec_;
  std::vector<int16_t> type_;
  std::vector<int> gate_, faulty_;
  std::vector<int> in_start_, in_, out_start_;
  std::vector<reader_entry> out_;
  std::vector<int8_t> val_;
  // Per line, bit v set where the line at value v may wait (may_wait):
  // for an AND-class type the value at which an input must be at the
  // controlling one, for an exclusive-or line both.
  std::vector<uint8_t> wait_values_;
  // The trail and the queue, each of one entry per line: a line gets a
  // value at most once until taken back, and is queued when it gets one.
  std::vector<int> trail_;
  std::vector<int> queue_;
  std::size_t trail_size_ = 0;
  std::size_t queue_size_ = 0;
  long work_ = 0;
  // The faulty site's line and stuck value (-1: the good circuit alone).
  int site_ = -1;
  int site_value_ = 0;
};
