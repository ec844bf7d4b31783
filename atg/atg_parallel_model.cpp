// The bit-parallel gate model (see atg_parallel_model.h).
#include "atg/atg_parallel_model.h"

#include <algorithm>
#include <bit>

#include "atg/atg_gate.h"
#include "atg/atg_implier.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"

namespace {

using word = atg_parallel_model::word;

// Simulates the circuit on 64 input vectors at once, one bit of a word per vector, and finds which
// vectors detect a stuck-at fault. build accepts or refuses the circuit and sizes the tables,
// set_vectors then computes the good words, and the fault queries read those. observe and
// detect_group both queue gates by level and let spread carry differences towards the outputs.
// Both mark gates with the round number now_, so raising it discards the previous round's marks
// without clearing any table.
bool supported(const atg_gate* r) {
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case XOR_GATE: case XNOR_GATE:
    case INV: case BUF: case BUFF: case DEL:
      break;
    default:
      return false;
  }
  if (r->no_outputs != 1 || r->no_fanin < 1 || r->out_nets == nullptr) return false;
  for (int i = 0; i < r->no_fanin; ++i)
    if (r->fanin[i] == 0) return false;
  return true;
}

// The gate's output word from its input words, `in(i)` the word of input i.
template <class In>
word evaluate_with(int type, int n, In in) {
  // Input 0 is read unconditionally, so n must be at least 1; supported refuses gates without
  // inputs. Single-input types fall through to the default case with this value.
  word v = in(0);
  switch (type) {
    case AND_GATE: case NAND_GATE:
      for (int i = 1; i < n; ++i) v &= in(i);
      break;
    case OR_GATE: case NOR_GATE:
      for (int i = 1; i < n; ++i) v |= in(i);
      break;
    case XOR_GATE: case XNOR_GATE:
      for (int i = 1; i < n; ++i) v ^= in(i);
      break;
    default:
      break;
  }
  // Inverting once after the fold lets each pair of types share a loop: NAND of 1100 and 1010
  // folds to 1000 and returns 0111 in its low four bits.
  return atg_inverting(type) ? ~v : v;
}

word evaluate(int type, const word* in, int n) {
  return evaluate_with(type, n, [in](int i) { return in[i]; });
}

}  // namespace

bool atg_parallel_model::build() {
  // Past this test, gates 1..no_comp are components, the next nbr_PI are the primary inputs, and
  // number 0 stays unused, which set_vectors and net_value rely on.
  if (no_gate != no_comp + nbr_PI + 1 || gate_buf == nullptr) return false;  // supply gates
  const std::size_t gates = static_cast<std::size_t>(no_gate);
  for (int g = 1; g <= no_comp; ++g)
    if (!supported(gate_buf[g])) return false;
  // The implication's topological order (empty with a loop); every gate
  // here has its inputs driven, so any such order evaluates it after them.
  order_ = atg_implier_order();
  if (order_.empty()) return false;
  level_.assign(gates, 0);
  int levels = 1;
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const int g = order_[k];
    if (g < 1 || g > no_comp) continue;
    int l = 0;
    // One more than the deepest input: inputs at levels 0 and 2 put the gate at level 3. Primary
    // inputs keep level 0.
    for (int i = 0; i < gate_buf[g]->no_fanin; ++i) l = std::max(l, level_[static_cast<std::size_t>(gate_buf[g]->fanin[i])] + 1);
    level_[static_cast<std::size_t>(g)] = l;
    levels = std::max(levels, l + 1);
  }
  drives_output_.assign(gates, 0);
  for (int k = 0; k < nbr_PO; ++k) {
    const int g = out_fans[k].gate;
    if (g < 1 || g > no_comp) continue;  // an input wired to an output holds no fault effect
    if (gate_buf[g]->out_nets[0] != out_fans[k].net) return false;
    drives_output_[static_cast<std::size_t>(g)] = 1;
  }
  net_gate_.clear();
  for (int g = 1; g < no_gate; ++g) {
    const atg_gate* r = gate_buf[g];
    if (r->no_outputs < 1 || r->out_nets == nullptr || r->out_nets[0] < 0) continue;
    const std::size_t net = static_cast<std::size_t>(r->out_nets[0]);
    if (net >= net_gate_.size()) net_gate_.resize(net + 1, 0);
    net_gate_[net] = g;
  }
  n_ = words_ = 0;
  faulty_.assign(gates, 0);
  stamp_.assign(gates, 0);
  queued_.assign(gates, 0);
  buckets_.assign(static_cast<std::size_t>(levels), {});
  // An empty queue has lowest_ past the last bucket and highest_ at 0, so the first queued gate
  // sets both and spread does nothing without one.
  lowest_ = buckets_.size();
  highest_ = 0;
  observed_gate_ = -1;
  injected_.assign(gates, {});
  return true;
}

bool atg_parallel_model::fits(const atg_parallel_fault& f) const {
  if (f.element < 1 || f.element > no_comp || (f.stuck_at != 0 && f.stuck_at != 1)) return false;
  const atg_gate* site = gate_buf[f.element];
  const int input = f.pin - 2;
  // Pin 1 is the output and pin p from 2 up is input p - 2; the fault's net must also be the one
  // connected there.
  return f.pin == 1 ? site->out_nets[0] == f.net : input >= 0 && input < site->no_fanin && site->in_nets[input] == f.net;
}

bool atg_parallel_model::set_vectors(const std::vector<std::string>& vectors) {
  n_ = vectors.size();
  words_ = (n_ + 63) / 64;
  // The cached observation belongs to the old good values, so it must not survive new vectors.
  observed_gate_ = -1;
  good_.assign(static_cast<std::size_t>(no_gate) * words_, 0);
  for (std::size_t v = 0; v < n_; ++v) {
    if (vectors[v].size() < static_cast<std::size_t>(nbr_PI)) {
      n_ = words_ = 0;
      return false;
    }
    for (int i = 0; i < nbr_PI; ++i) {
      const char c = vectors[v][static_cast<std::size_t>(i)];
      if (c != '0' && c != '1') {
        n_ = words_ = 0;  // no vector set
        return false;
      }
      // Vector 70 lands in word 1, bit 6.
      if (c == '1') good(no_comp + 1 + i, v / 64) |= word{1} << (v % 64);
    }
  }
  for (int g : order_) {
    if (g < 1 || g > no_comp) continue;
    const atg_gate* r = gate_buf[g];
    in_.resize(static_cast<std::size_t>(r->no_fanin));
    for (std::size_t w = 0; w < words_; ++w) {
      for (int i = 0; i < r->no_fanin; ++i) in_[static_cast<std::size_t>(i)] = good(r->fanin[i], w);
      good(g, w) = evaluate(r->type, in_.data(), r->no_fanin);
    }
  }
  return true;
}

// Answers 0 or 1 only while exactly one vector is set, and 2 when the value is not known.
int atg_parallel_model::net_value(int net) const {
  if (n_ != 1 || net < 0 || static_cast<std::size_t>(net) >= net_gate_.size() || net_gate_[static_cast<std::size_t>(net)] == 0)
    return 2;
  return static_cast<int>(good_[static_cast<std::size_t>(net_gate_[static_cast<std::size_t>(net)])] & 1);
}

[[gnu::always_inline]] inline void atg_parallel_model::queue(int g) {
  const std::size_t ug = static_cast<std::size_t>(g);
  // A gate reached through several inputs is queued once per round.
  if (queued_[ug] == now_) return;
  queued_[ug] = now_;
  const std::size_t l = static_cast<std::size_t>(level_[ug]);
  buckets_[l].push_back(g);
  lowest_ = std::min(lowest_, l);
  highest_ = std::max(highest_, l);
}

template <class Differs>
void atg_parallel_model::spread(Differs differs) {
  // Level by level: a gate's inputs are final when it is evaluated, and a
  // gate is queued only when an input differs from the good machine or a
  // fault sits on it.
  for (std::size_t l = lowest_; l <= highest_ && l < buckets_.size(); ++l) {
    // Fanout gates lie on higher levels, so queueing them never grows the bucket being walked,
    // though it may raise highest_ and extend the outer loop.
    std::vector<int>& bucket = buckets_[l];
    for (std::size_t b = 0; b < bucket.size(); ++b) {
      const int g = bucket[b];
      if (!differs(g)) continue;
      // The stamp tells readers that faulty_ holds this round's value; a gate without it is read
      // from the good machine.
      stamp_[static_cast<std::size_t>(g)] = now_;
      const atg_gate* r = gate_buf[g];
      for (int i = 0; i < r->no_fanout; ++i) queue(r->fanout[i]);
    }
    bucket.clear();
  }
  lowest_ = buckets_.size();
  highest_ = 0;
}

void atg_parallel_model::observe(int g) {
  observed_gate_ = g;
  observed_.assign(words_, 0);
  // Per word of vectors, the output of g flipped in every vector: only the
  // gates the flip reaches are evaluated (a gate it does not reach keeps
  // its good value).
  for (std::size_t w = 0; w < words_; ++w) {
    ++now_;
    word detected = 0;
    queue(g);
    spread([&](int h) {
      const std::size_t uh = static_cast<std::size_t>(h);
      word v = ~good(h, w);
      if (h != g) {
        const atg_gate* r = gate_buf[h];
        v = evaluate_with(r->type, r->no_fanin, [&](int i) {
          const int d = r->fanin[i];
          return stamp_[static_cast<std::size_t>(d)] == now_ ? faulty_[static_cast<std::size_t>(d)] : good(d, w);
        });
      }
      const word diff = v ^ good(h, w);
      if (diff == 0) return false;
      faulty_[uh] = v;
      if (drives_output_[uh]) detected |= diff;
      return true;
    });
    observed_[w] = detected;
  }
}

bool atg_parallel_model::detections(const atg_parallel_fault& f, std::vector<word>& mask) {
  mask.assign(words_, 0);
  if (!fits(f)) return false;
  // A fault on a pin of gate g changes the faulty machine only at g's
  // output, where its good and faulty values differ: it is detected
  // exactly in the vectors where it flips that output and the flip reaches
  // a primary output, which every fault on g shares.
  const int g = f.element;
  // Consecutive faults on the same gate reuse one observation, so asking gate by gate saves most
  // of the work.
  if (observed_gate_ != g) observe(g);
  for (std::size_t w = 0; w < words_; ++w) {
    // Unused high bits of the last word must not count as detections: with 70 vectors it keeps
    // bits 0 to 5. A multiple of 64 needs the full word, since the shift would give an empty mask.
    const word valid = w == words_ - 1 && n_ % 64 != 0 ? (word{1} << (n_ % 64)) - 1 : ~word{0};
    mask[w] = flips(f, w) & observed_[w] & valid;
  }
  return true;
}

// Only this gate sees the stuck input; its driver keeps the good value. For an AND with inputs 1
// and 1, one stuck at 0 gives 0 against a good 1, so the bit is set.
atg_parallel_model::word atg_parallel_model::flips(const atg_parallel_fault& f, std::size_t w) {
  const word stuck = f.stuck_at == 1 ? ~word{0} : word{0};
  const int input = f.pin - 2;
  const atg_gate* r = gate_buf[f.element];
  const word v = f.pin == 1 ? stuck : evaluate_with(r->type, r->no_fanin, [&](int i) {
    return i == input ? stuck : good(r->fanin[i], w);
  });
  return v ^ good(f.element, w);
}

// Fault k owns bit k of every word, so n may not exceed 64, and faults on the same gate stay
// independent. Each fault must satisfy fits, because its element and pin are used directly as
// indexes.
word atg_parallel_model::detect_group(const atg_parallel_fault* faults, std::size_t n) {
  ++now_;
  for (std::size_t k = 0; k < n; ++k) {
    const atg_parallel_fault& f = faults[k];
    std::vector<injection>& at = injected_[static_cast<std::size_t>(f.element)];
    if (at.empty()) touched_.push_back(f.element);
    const word bit = word{1} << k;
    at.push_back({f.pin == 1 ? -1 : f.pin - 2, bit, f.stuck_at == 1 ? bit : word{0}});
    queue(f.element);
  }
  auto value = [&](int g) {
    const atg_gate* r = gate_buf[g];
    auto in = [&](int i) {
      const int d = r->fanin[i];
      return stamp_[static_cast<std::size_t>(d)] == now_ ? faulty_[static_cast<std::size_t>(d)] : good_all(d);
    };
    const std::vector<injection>& at = injected_[static_cast<std::size_t>(g)];
    if (at.empty()) return evaluate_with(r->type, r->no_fanin, in);
    in_.resize(static_cast<std::size_t>(r->no_fanin));
    for (int i = 0; i < r->no_fanin; ++i) in_[static_cast<std::size_t>(i)] = in(i);
    for (const injection& j : at)
      if (j.input >= 0) {
        word& x = in_[static_cast<std::size_t>(j.input)];
        // Replaces only the bits of the faults on this input: x = 111 with mask 100 and stuck 0
        // becomes 011.
        x = (x & ~j.mask) | j.stuck;
      }
    word v = evaluate(r->type, in_.data(), r->no_fanin);
    // Output faults are applied after evaluation, because they override whatever the inputs give.
    for (const injection& j : at)
      if (j.input < 0) v = (v & ~j.mask) | j.stuck;
    return v;
  };
  word detected = 0;
  spread([&](int g) {
    const std::size_t ug = static_cast<std::size_t>(g);
    const word v = value(g);
    const word diff = v ^ good_all(g);
    if (diff == 0) return false;
    faulty_[ug] = v;
    if (drives_output_[ug]) detected |= diff;
    return true;
  });
  // Injections must be gone before the next call; touched_ limits the clearing to the gates that
  // received some.
  for (int g : touched_) injected_[static_cast<std::size_t>(g)].clear();
  touched_.clear();
  return detected;
}
