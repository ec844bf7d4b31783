// The bit-parallel two-valued model of a circuit of simple one-output gates
// (AND, NAND, OR, NOR, XOR, XNOR, INV, BUF) that the test generator's own
// fault simulations run on: the compaction's, 64 vectors to a machine word
// per fault, and the fault loop's, one vector with 64 faulty machines to a
// word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A stuck-at fault on the gate model: element, pin (1 the output, k >= 2
// the input k - 2), stuck-at value (0 or 1) and the pin's net.
struct atg_parallel_fault {
  int element;
  int pin;
  int stuck_at;
  int net;
};

class atg_parallel_model {
 public:
  using word = uint64_t;

  // Takes the circuit's structure from gate_buf: false when an element is
  // not a simple one-output gate with every input driven, when a loop
  // exists, or when a primary output is driven by a gate's net other than
  // its output. Supply gates hold their constant values. With
  // `cut_flip_flops` the D flip-flops are cut points: each flip-flop's
  // output is an input of the model (its value after the primary inputs
  // in a vector, in the order of cut_gates()), and every gate driving one
  // of its pins is observed as a primary output is.
  bool build(bool cut_flip_flops = false);

  // With build(true): the flip-flops in the order their values follow the
  // primary inputs' in a vector.
  const std::vector<int>& cut_gates() const { return cut_gates_; }

  // Whether the fault sits on a pin of the model (element a gate, pin and
  // net agreeing, stuck-at 0 or 1).
  bool fits(const atg_parallel_fault& f) const;

  // The good values of the vectors (one character per primary input, '0'
  // or '1', then one per cut flip-flop; vector v is bit v % 64 of word
  // v / 64); false for a vector that is short or not binary.
  bool set_vectors(const std::vector<std::string>& vectors);

  // With one vector set: sets `v` (as set_vectors would, one vector)
  // instead, evaluating only the gates its changed inputs reach. Returns
  // the number of gates whose value changed, inputs and flip-flops read
  // only by flip-flops left out; -1 (no vector set) for a vector that is
  // short or not binary. With no change counted the rows flip_observed
  // found stay valid.
  long change_vector(const std::string& v);

  // With one vector set: the value (0 or 1) of the net a gate or primary
  // input drives; 2 for any other net or when no vector is set.
  int net_value(int net) const;

  // With one vector set: the value (0 or 1) of gate g's output.
  int gate_value(int g) const {
    return n_ == 1 && g >= 0 && static_cast<std::size_t>(g) < good_.size() ? static_cast<int>(good_[static_cast<std::size_t>(g)] & 1)
                                                                            : 2;
  }

  // The vectors set that detect the fault, one bit each; false when the
  // fault does not fit the model. Where a flip of the fault's gate reaches
  // a primary output is found once per gate and set of vectors.
  bool detections(const atg_parallel_fault& f, std::vector<word>& mask);

  // With one vector set: whether the fault (fitting the model) gives its
  // gate's output the value opposite to the good one; a fault that does
  // not is not detected by the vector.
  bool excited(const atg_parallel_fault& f) { return (flips(f, 0) & 1) != 0; }

  // With one vector set: whether flipping gate g's output changes a
  // primary output (or, with cut flip-flops, a flip-flop pin); found once
  // per gate and vector.
  bool flip_observed(int g) {
    observe(g);
    return (observed_[static_cast<std::size_t>(g) * words_] & 1) != 0;
  }

  // With one vector set: gate g's value (0 or 1), g a gate or input of
  // the model (unchecked, for the full-scan filter's pass over every
  // dormant fault at each frame).
  int bit(int g) const { return static_cast<int>(good_[static_cast<std::size_t>(g)] & 1); }

  // With one vector set: whether a change of input `input` of gate e
  // changes e's output. A fault on that pin excites the gate (excited)
  // exactly where the pin's good value is not the stuck one and this holds.
  // (Inline: the full-scan filter asks it for every dormant input fault at
  // each frame.)
  bool input_sensitized(int e, int input) const {
    const std::size_t ue = static_cast<std::size_t>(e);
    const int sensitive = follows_[ue];
    if (sensitive > 1) return true;
    const int32_t* d = ins_.data() + in_begin_[ue];
    const int n = static_cast<int>(in_begin_[ue + 1] - in_begin_[ue]);
    for (int i = 0; i < n; ++i)
      if (i != input && static_cast<int>(good_[static_cast<std::size_t>(d[i])] & 1) != sensitive) return false;
    return true;
  }

  // With one vector set: the faults of `faults` (at most 64, each fitting
  // the model) the vector detects, bit k for faults[k]. Only the gates the
  // faults' effects reach are evaluated.
  word detect_group(const atg_parallel_fault* faults, std::size_t n);

  // After detect_group: the faults of that group whose machine gives gate
  // g's output the value opposite to the good one, bit k for faults[k].
  word group_differs(int g) const {
    const std::size_t ug = static_cast<std::size_t>(g);
    return stamp_[ug] == now_ ? faulty_[ug] ^ good_all(g) : word{0};
  }

 private:
  word& good(int g, std::size_t w) { return good_[static_cast<std::size_t>(g) * words_ + w]; }
  // Every bit the good value of the gate in the one vector set.
  word good_all(int g) const { return word{0} - (good_[static_cast<std::size_t>(g) * words_] & 1); }
  // The bits of word w of the vectors set in which the fault gives its
  // gate's output the value opposite to the good one.
  word flips(const atg_parallel_fault& f, std::size_t w);
  // The vectors set in which flipping gate g's output changes a primary
  // output: row g of `observed_`, found once per set of vectors.
  void observe(int g) {
    if (observed_stamp_[static_cast<std::size_t>(g)] != vectors_set_) find_observed(g);
  }
  // observe for a gate whose row is not yet found.
  void find_observed(int g);
  // Whether gate c (with a dominator) is read by its dominator alone and
  // drives no observed point itself (lone_, found at build).
  bool read_by_dominator_alone(int c) const { return lone_[static_cast<std::size_t>(c)] != 0; }
  // For c read by its dominator alone: the bits of word w of the vectors
  // in which flipping c changes its dominator (`One`: words_ is 1, w 0).
  template <bool One>
  word flip_at_dominator(int c, std::size_t w) const;
  // find_observed; `One`: words_ is 1, the loops over words dropped.
  template <bool One>
  void observe_words(int g);
  // Row g of `observed_` by spreading the flip of g's output through the
  // gates it reaches; with a gate `stop` (>= 0) instead the vectors in
  // which the flip changes that gate, nothing past it evaluated. Only the
  // vectors of `care` (one word per word of vectors, null for every
  // vector; with a stop gate the row of its observability, which the
  // caller ands with the result) are followed: bits outside it are left
  // unspecified.
  // `One`: words_ is 1; without a stop gate the spread also ends once
  // every cared vector is observed. Without `One` it is flip_cone_words.
  template <bool One>
  void flip_cone(int g, int stop, const word* care);
  // flip_cone with several words of vectors: only the words holding a
  // cared vector not yet observed are evaluated, and without a stop gate
  // the spread ends once every cared vector is observed.
  void flip_cone_words(int g, int stop, const word* care);
  // Queues gate g for evaluation at its level in the present pass.
  void queue(int g);
  // Evaluates the queued gates level by level: `differs(g)` evaluates gate
  // g in the faulty machines, keeps its values and notes a detection, and
  // says whether it differs from the good machine; such a gate is stamped
  // and its fanout queued. (flip_cone, with its early end and stop level,
  // and change_vector write it out with the tables in locals.)
  template <class Differs>
  void spread(Differs differs);

  struct injection {
    int input;  // -1: the output
    word mask;  // the faulty machines it acts in
    word stuck;
  };

  // Gate g's output word, `in(d)` the word of the gate d driving an input.
  template <class In>
  word eval_gate(int g, In in) const;

  // The structure in flat arrays (read on every evaluation): per gate its
  // type, its inputs' drivers ins_[in_begin_[g] .. in_begin_[g + 1]) and
  // its readers outs_[out_begin_[g] .. out_begin_[g + 1]), cut flip-flops
  // left out.
  std::vector<int16_t> type_;
  // Per gate, the value its other inputs must hold for its output to
  // follow one input: 1 (AND, NAND), 0 (OR, NOR), or 2 where it always
  // follows it (XOR, XNOR, one-input gates).
  std::vector<int8_t> follows_;
  std::vector<uint32_t> in_begin_, out_begin_;
  std::vector<int32_t> ins_, outs_;
  std::vector<int> order_, level_;
  std::vector<int> net_gate_;  // per net, the gate or input driving it (0: none)
  std::vector<char> drives_output_;
  std::vector<char> cut_;          // per gate: a cut flip-flop, never evaluated
  std::vector<int> cut_gates_;     // the cut flip-flops in vector order
  std::vector<int> supply1_;       // the supply gates at 1
  std::vector<word> good_, faulty_, in_;
  std::vector<word> flipped_;  // observe's machine: per gate and word of vectors, like good_
  std::vector<long> stamp_, queued_;
  std::vector<std::vector<int>> buckets_;     // per level, the gates to evaluate in the group
  // The tables above as plain pointers, for the loops that append to the
  // buckets: an append stores pointers, which the compiler must assume may
  // change any member, so those loops keep these in locals.
  struct raw_tables {
    const int16_t* type;
    const uint32_t* in_begin;
    const int32_t* ins;
    const uint32_t* out_begin;
    const int32_t* outs;
    const int* level;
    long* stamp;
    long* queued;
    std::vector<int>* buckets;
  };
  raw_tables raw() {
    return {type_.data(), in_begin_.data(), ins_.data(),    out_begin_.data(), outs_.data(),
            level_.data(), stamp_.data(),   queued_.data(), buckets_.data()};
  }
  std::vector<std::vector<injection>> injected_;  // per gate, the group's faults on it
  std::vector<int> touched_;                   // the gates with injections
  std::vector<word> observed_;     // per gate and word of vectors, like good_: see observe
  std::vector<long> observed_stamp_;  // per gate: the vectors_set_ its row of observed_ holds
  std::vector<char> lone_;         // per gate: read_by_dominator_alone
  // observe's chain of dominators and, for a gate read by its dominator
  // alone, the flip's effect there: each sized to the gate count at build
  // (a chain holds distinct gates), 12 bytes a gate.
  std::vector<int> chain_;
  std::vector<word> chain_flips_;
  std::vector<word> open_;         // flip_cone_words: per word, the cared vectors not yet observed
  std::vector<uint32_t> live_;     // flip_cone_words: the words with open vectors
  std::vector<const word*> srcs_;  // flip_cone_words: per input of the gate evaluated, its words
  // Per gate, its dominator: the nearest gate every path from it to a
  // primary output passes; kOutputs when they meet only at the outputs,
  // kNowhere when no path reaches one.
  static constexpr int kOutputs = -1, kNowhere = -2;
  std::vector<int> dominator_;
  long vectors_set_ = 1;           // counts the builds and sets of vectors
  long now_ = 0;
  std::size_t lowest_ = 0, highest_ = 0;  // the levels holding queued gates
  std::size_t n_ = 0, words_ = 0;
};
