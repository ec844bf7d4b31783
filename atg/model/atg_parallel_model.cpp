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

bool supported(const atg_gate* r, bool cut_flip_flops) {
  if (cut_flip_flops && r->type == DFF1) return r->no_outputs == 1 && r->out_nets != nullptr;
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

// The gate's output word from its input words, `in(i)` the word of input i
// (NAND, NOR, XNOR and INV invert).
template <class In>
word evaluate_with(int type, int n, In in) {
  word v = in(0);
  switch (type) {
    case AND_GATE: case NAND_GATE:
      for (int i = 1; i < n; ++i) v &= in(i);
      return type == NAND_GATE ? ~v : v;
    case OR_GATE: case NOR_GATE:
      for (int i = 1; i < n; ++i) v |= in(i);
      return type == NOR_GATE ? ~v : v;
    case XOR_GATE: case XNOR_GATE:
      for (int i = 1; i < n; ++i) v ^= in(i);
      return type == XNOR_GATE ? ~v : v;
    case INV:
      return ~v;
    default:
      return v;
  }
}

// Two words of vectors side by side, for the flip's two-input gates.
using pair_of_words = word __attribute__((vector_size(16)));
inline pair_of_words load_pair(const word* p) {
  pair_of_words v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// The words live[0 .. lives) of a gate's output from its n inputs' words
// src[i][w] into out[w], as evaluate_with gives them, the type's switch
// taken once for every word; returns the bits of open[w] in which out[w]
// differs from goods[w], or-ed over the words. `Dense`: the words are
// 0 .. lives - 1 (no word closed yet, the common case), read without the
// list. Inline in the flip's loop: it runs once per gate the flip reaches.
template <bool Dense>
[[gnu::always_inline]] inline word evaluate_words(int type, int n, const word* const* src, const uint32_t* live,
                                                  std::size_t lives, word* out, const word* goods, const word* open) {
  // The loop over the words, with the two-input gate, the most common,
  // written out.
  auto each = [&](auto op, word invert) __attribute__((always_inline)) {
    word any = 0;
    if (n == 2) {
      const word* a = src[0];
      const word* b = src[1];
      std::size_t k = 0;
      if constexpr (Dense) {
        // Two words to a step in the machine's 16-byte registers: out is
        // no input's row, so the words are independent.
        pair_of_words both{0, 0};
        for (; k + 2 <= lives; k += 2) {
          const pair_of_words v = op(load_pair(a + k), load_pair(b + k)) ^ invert;
          __builtin_memcpy(out + k, &v, sizeof v);
          both |= (v ^ load_pair(goods + k)) & load_pair(open + k);
        }
        any = both[0] | both[1];
      }
      for (; k < lives; ++k) {
        const std::size_t w = Dense ? k : live[k];
        const word v = op(a[w], b[w]) ^ invert;
        out[w] = v;
        any |= (v ^ goods[w]) & open[w];
      }
      return any;
    }
    for (std::size_t k = 0; k < lives; ++k) {
      const std::size_t w = Dense ? k : live[k];
      word v = src[0][w];
      for (int i = 1; i < n; ++i) v = op(v, src[i][w]);
      v ^= invert;
      out[w] = v;
      any |= (v ^ goods[w]) & open[w];
    }
    return any;
  };
  const auto all = [](auto a, auto b) { return a & b; };
  const auto some = [](auto a, auto b) { return a | b; };
  const auto odd = [](auto a, auto b) { return a ^ b; };
  const auto first = [](auto a, auto) { return a; };
  switch (type) {
    case AND_GATE: return each(all, 0);
    case NAND_GATE: return each(all, ~word{0});
    case OR_GATE: return each(some, 0);
    case NOR_GATE: return each(some, ~word{0});
    case XOR_GATE: return each(odd, 0);
    case XNOR_GATE: return each(odd, ~word{0});
    case INV: return each(first, ~word{0});
    default: return each(first, 0);
  }
}

word evaluate(int type, const word* in, int n) {
  return evaluate_with(type, n, [in](int i) { return in[i]; });
}

// Queues the readers of gate ug not yet queued in pass `now` (their
// `queued` stamps), each at its level, none above level `top`; `highest`
// takes the highest level queued. The flips' spread, which keeps the
// tables in locals.
[[gnu::always_inline]] inline void queue_readers_up_to(std::size_t ug, std::size_t top, long now, const uint32_t* out_begin,
                                                       const int32_t* outs, const int* level, long* queued,
                                                       std::vector<int>* buckets, std::size_t& highest) {
  for (uint32_t k = out_begin[ug]; k < out_begin[ug + 1]; ++k) {
    const int f = outs[k];
    const std::size_t uf = static_cast<std::size_t>(f);
    if (queued[uf] == now) continue;
    const std::size_t fl = static_cast<std::size_t>(level[uf]);
    if (fl > top) continue;
    queued[uf] = now;
    buckets[fl].push_back(f);
    highest = std::max(highest, fl);
  }
}

}  // namespace

template <class In>
[[gnu::always_inline]] inline atg_parallel_model::word atg_parallel_model::eval_gate(int g, In in) const {
  const std::size_t ug = static_cast<std::size_t>(g);
  const int32_t* d = ins_.data() + in_begin_[ug];
  return evaluate_with(type_[ug], static_cast<int>(in_begin_[ug + 1] - in_begin_[ug]), [&](int i) { return in(d[i]); });
}

bool atg_parallel_model::build(bool cut_flip_flops) {
  if (gate_buf == nullptr) return false;
  const std::size_t gates = static_cast<std::size_t>(no_gate);
  for (int g = 1; g <= no_comp; ++g)
    if (!supported(gate_buf[g], cut_flip_flops)) return false;
  cut_.assign(gates, 0);
  cut_gates_.clear();
  supply1_.clear();
  for (int g = 1; g <= no_comp && cut_flip_flops; ++g)
    if (gate_buf[g]->type == DFF1) {
      cut_[static_cast<std::size_t>(g)] = 1;
      cut_gates_.push_back(g);
    }
  for (int g = no_comp + nbr_PI + 1; g < no_gate; ++g)
    if (is_supply1_gate_num(g)) supply1_.push_back(g);
  type_.assign(gates, 0);
  follows_.assign(gates, 2);
  in_begin_.assign(gates + 1, 0);
  out_begin_.assign(gates + 1, 0);
  ins_.clear();
  outs_.clear();
  for (std::size_t g = 0; g < gates; ++g) {
    const atg_gate* r = gate_buf[g];
    type_[g] = r->type;
    // An AND or NAND output follows one input when every other input is
    // 1, an OR or NOR output when every other is 0.
    if (r->type == AND_GATE || r->type == NAND_GATE) follows_[g] = 1;
    else if (r->type == OR_GATE || r->type == NOR_GATE) follows_[g] = 0;
    in_begin_[g] = static_cast<uint32_t>(ins_.size());
    out_begin_[g] = static_cast<uint32_t>(outs_.size());
    if (g >= 1 && g <= static_cast<std::size_t>(no_comp) && !cut_[g]) ins_.insert(ins_.end(), r->fanin, r->fanin + r->no_fanin);
    for (int i = 0; i < r->no_fanout; ++i)
      if (!cut_[static_cast<std::size_t>(r->fanout[i])]) outs_.push_back(r->fanout[i]);
  }
  in_begin_[gates] = static_cast<uint32_t>(ins_.size());
  out_begin_[gates] = static_cast<uint32_t>(outs_.size());
  // The implication's topological order (empty with a loop); every gate
  // here has its inputs driven, so any such order evaluates it after them.
  order_ = atg_implier_order();
  if (order_.empty()) return false;
  level_.assign(gates, 0);
  int levels = 1;
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const int g = order_[k];
    if (g < 1 || g > no_comp || cut_[static_cast<std::size_t>(g)]) continue;
    int l = 0;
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
  // A flip-flop's pins are observed: what reaches them is captured (or
  // sets, clears or clocks the cell) and scanned out.
  for (int g : cut_gates_)
    for (int i = 0; i < gate_buf[g]->no_fanin; ++i) {
      const int d = gate_buf[g]->fanin[i];
      if (d >= 1 && d <= no_comp) drives_output_[static_cast<std::size_t>(d)] = 1;
    }
  lone_.assign(gates, 0);
  for (std::size_t g = 0; g < gates; ++g) lone_[g] = gate_buf[g]->no_fanout == 1 && !drives_output_[g] ? 1 : 0;
  // Per gate, the gate nearest to it that every path from it to a
  // primary output passes (kOutputs when the paths meet only there,
  // kNowhere when none reaches a primary output), from the outputs back:
  // two candidates meet at the first gate on both chains of dominators,
  // which lies later in the order than either.
  std::vector<std::size_t> position(gates, 0);
  for (std::size_t k = 0; k < order_.size(); ++k) position[static_cast<std::size_t>(order_[k])] = k;
  auto later = [&](int a) { return a == kOutputs ? order_.size() : position[static_cast<std::size_t>(a)]; };
  dominator_.assign(gates, kNowhere);
  for (std::size_t k = order_.size(); k-- > 0;) {
    const int g = order_[k];
    if (g < 1 || g > no_comp || cut_[static_cast<std::size_t>(g)]) continue;
    int d = drives_output_[static_cast<std::size_t>(g)] ? kOutputs : kNowhere;
    const atg_gate* r = gate_buf[g];
    for (int i = 0; i < r->no_fanout; ++i) {
      int f = r->fanout[i];
      if (cut_[static_cast<std::size_t>(f)] || dominator_[static_cast<std::size_t>(f)] == kNowhere) continue;
      if (d == kNowhere) {
        d = f;
        continue;
      }
      while (d != f) {
        if (later(d) < later(f)) d = dominator_[static_cast<std::size_t>(d)];
        else f = dominator_[static_cast<std::size_t>(f)];
      }
    }
    dominator_[static_cast<std::size_t>(g)] = d;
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
  observed_stamp_.assign(gates, 0);
  chain_.assign(gates, 0);
  chain_flips_.assign(gates, 0);
  buckets_.assign(static_cast<std::size_t>(levels), {});
  lowest_ = buckets_.size();
  highest_ = 0;
  ++vectors_set_;
  injected_.assign(gates, {});
  std::size_t widest = 1;
  for (std::size_t g = 0; g < gates; ++g) widest = std::max<std::size_t>(widest, in_begin_[g + 1] - in_begin_[g]);
  srcs_.assign(widest, nullptr);
  return true;
}

bool atg_parallel_model::fits(const atg_parallel_fault& f) const {
  if (f.element < 1 || f.element > no_comp || (f.stuck_at != 0 && f.stuck_at != 1)) return false;
  if (cut_[static_cast<std::size_t>(f.element)]) return false;
  const atg_gate* site = gate_buf[f.element];
  const int input = f.pin - 2;
  return f.pin == 1 ? site->out_nets[0] == f.net : input >= 0 && input < site->no_fanin && site->in_nets[input] == f.net;
}

bool atg_parallel_model::set_vectors(const std::vector<std::string>& vectors) {
  n_ = vectors.size();
  words_ = (n_ + 63) / 64;
  ++vectors_set_;
  good_.assign(static_cast<std::size_t>(no_gate) * words_, 0);
  // observe's rows and machine, per gate and word like good_.
  observed_.resize(good_.size());
  flipped_.resize(good_.size());
  const std::size_t length = static_cast<std::size_t>(nbr_PI) + cut_gates_.size();
  for (std::size_t v = 0; v < n_; ++v) {
    if (vectors[v].size() < length) {
      n_ = words_ = 0;
      return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
      const char c = vectors[v][i];
      if (c != '0' && c != '1') {
        n_ = words_ = 0;  // no vector set
        return false;
      }
      const int g = i < static_cast<std::size_t>(nbr_PI) ? no_comp + 1 + static_cast<int>(i)
                                                          : cut_gates_[i - static_cast<std::size_t>(nbr_PI)];
      if (c == '1') good(g, v / 64) |= word{1} << (v % 64);
    }
    for (int g : supply1_) good(g, v / 64) |= word{1} << (v % 64);
  }
  for (int g : order_) {
    if (g < 1 || g > no_comp || cut_[static_cast<std::size_t>(g)]) continue;
    for (std::size_t w = 0; w < words_; ++w) good(g, w) = eval_gate(g, [&](int d) { return good(d, w); });
  }
  return true;
}

long atg_parallel_model::change_vector(const std::string& v) {
  const std::size_t length = static_cast<std::size_t>(nbr_PI) + cut_gates_.size();
  if (n_ != 1 || words_ != 1) return set_vectors({v}) ? static_cast<long>(length) : -1;
  if (v.size() < length) {
    n_ = words_ = 0;
    return -1;
  }
  // queue and spread written out with the tables in locals, as in
  // flip_cone: the bucket appends store pointers, which the compiler must
  // assume may change any member.
  const long now = ++now_;
  const auto [type, in_begin, ins, out_begin, outs, level, stamp, queued, buckets] = raw();
  word* const good = good_.data();
  const std::size_t levels = buckets_.size();
  std::size_t lowest = levels, highest = 0;
  auto queue_readers = [&](std::size_t ug) {
    for (uint32_t k = out_begin[ug]; k < out_begin[ug + 1]; ++k) {
      const int f = outs[k];
      const std::size_t uf = static_cast<std::size_t>(f);
      if (queued[uf] == now) continue;
      queued[uf] = now;
      const std::size_t l = static_cast<std::size_t>(level[uf]);
      buckets[l].push_back(f);
      lowest = std::min(lowest, l);
      highest = std::max(highest, l);
    }
  };
  long changed = 0;
  const std::size_t inputs = static_cast<std::size_t>(nbr_PI);
  const int first_input = no_comp + 1;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = v[i];
    if (c != '0' && c != '1') {
      n_ = words_ = 0;
      ++vectors_set_;
      for (std::vector<int>& bucket : buckets_) bucket.clear();
      return -1;
    }
    const std::size_t ug = i < inputs ? static_cast<std::size_t>(first_input) + i : static_cast<std::size_t>(cut_gates_[i - inputs]);
    word& x = good[ug];
    if ((x & 1) == static_cast<word>(c - '0')) continue;
    x = static_cast<word>(c - '0');
    queue_readers(ug);
    if (out_begin[ug + 1] != out_begin[ug]) ++changed;
  }
  // spread: level by level, each queued gate evaluated once its inputs
  // are final; a changed one is stamped and its readers queued.
  for (std::size_t l = lowest; l <= highest && l < levels; ++l) {
    std::vector<int>& bucket = buckets[l];
    for (std::size_t b = 0; b < bucket.size(); ++b) {
      const std::size_t ug = static_cast<std::size_t>(bucket[b]);
      const int32_t* d = ins + in_begin[ug];
      const word x = evaluate_with(type[ug], static_cast<int>(in_begin[ug + 1] - in_begin[ug]),
                                   [&](int i) { return good[static_cast<std::size_t>(d[i])]; });
      word& old = good[ug];
      if (((x ^ old) & 1) == 0) continue;
      old = x;
      ++changed;
      stamp[ug] = now;
      queue_readers(ug);
    }
    bucket.clear();
  }
  // The observability rows found so far read only values of gates with
  // readers (and the flipped gate's, whose flip differs in every vector
  // whatever its value): where none of these changed they still hold.
  if (changed != 0) ++vectors_set_;
  return changed;
}

int atg_parallel_model::net_value(int net) const {
  if (n_ != 1 || net < 0 || static_cast<std::size_t>(net) >= net_gate_.size() || net_gate_[static_cast<std::size_t>(net)] == 0)
    return 2;
  return static_cast<int>(good_[static_cast<std::size_t>(net_gate_[static_cast<std::size_t>(net)])] & 1);
}

[[gnu::always_inline]] inline void atg_parallel_model::queue(int g) {
  const std::size_t ug = static_cast<std::size_t>(g);
  if (queued_[ug] == now_) return;
  queued_[ug] = now_;
  const std::size_t l = static_cast<std::size_t>(level_[ug]);
  buckets_[l].push_back(g);
  lowest_ = std::min(lowest_, l);
  highest_ = std::max(highest_, l);
}

template <class Differs>
[[gnu::always_inline]] inline void atg_parallel_model::spread(Differs differs) {
  // Level by level: a gate's inputs are final when it is evaluated, and a
  // gate is queued only when an input differs from the good machine or a
  // fault sits on it.
  for (std::size_t l = lowest_; l <= highest_ && l < buckets_.size(); ++l) {
    std::vector<int>& bucket = buckets_[l];
    for (std::size_t b = 0; b < bucket.size(); ++b) {
      const int g = bucket[b];
      if (!differs(g)) continue;
      const std::size_t ug = static_cast<std::size_t>(g);
      stamp_[ug] = now_;
      for (uint32_t k = out_begin_[ug]; k < out_begin_[ug + 1]; ++k) queue(outs_[k]);
    }
    bucket.clear();
  }
  lowest_ = buckets_.size();
  highest_ = 0;
}

template <bool One>
void atg_parallel_model::flip_cone(int g, int stop, const word* care) {
  if constexpr (!One) {
    flip_cone_words(g, stop, care);
    return;
  }
  // One word of vectors from here on (several take flip_cone_words).
  const std::size_t words = 1;
  word* observed = observed_.data() + static_cast<std::size_t>(g) * words;
  std::fill(observed, observed + words, word{0});
  const std::size_t top = stop >= 0 ? static_cast<std::size_t>(level_[static_cast<std::size_t>(stop)]) : SIZE_MAX;
  // The output of g flipped in every vector, all words of vectors in one
  // pass: only the gates the flip reaches in some vector are evaluated (a
  // gate it reaches in no vector keeps its good values; one it reaches
  // keeps them in the words it does not reach). With a stop gate, where
  // the flip changes it is kept and nothing past it is evaluated (no gate
  // above its level is queued).
  // A gate counts as changed only by the bits of vectors set and cared
  // for: the bits past the last vector of the last word hold no vector,
  // and a flip spread through them (or through vectors the caller masks
  // out) would only evaluate gates no vector that matters reaches. The
  // vectors are independent bits, so the cared ones come out exact.
  const std::size_t last = words - 1;
  const word tail = n_ % 64 != 0 ? (word{1} << (n_ % 64)) - 1 : ~word{0};
  auto cared = [&](std::size_t w) { return (care != nullptr ? care[w] : ~word{0}) & (w == last ? tail : ~word{0}); };
  // One word: the cared vectors not yet seen at an observed gate; none
  // left, the row is complete.
  word open = cared(0);
  // spread, written out with the tables in locals: the bucket appends
  // store pointers, which the compiler must assume may change any member.
  const long now = ++now_;
  const auto [type, in_begin, ins, out_begin, outs, level, stamp, queued, buckets] = raw();
  const char* const drives = drives_output_.data();
  const word* const good = good_.data();
  word* const flipped = flipped_.data();
  const std::size_t ug = static_cast<std::size_t>(g);
  std::size_t highest = static_cast<std::size_t>(level[ug]);
  queued[ug] = now;
  buckets[highest].push_back(g);
  for (std::size_t l = highest; l <= highest; ++l) {
    std::vector<int>& bucket = buckets[l];
    for (std::size_t b = 0; b < bucket.size(); ++b) {
      const int h = bucket[b];
      const std::size_t uh = static_cast<std::size_t>(h);
      word* out = flipped + uh * words;
      const word* goods = good + uh * words;
      word any = 0;
      if (h == g) {
        for (std::size_t w = 0; w < words; ++w) out[w] = ~goods[w];
        any = ~word{0};
      } else {
        const int32_t* d = ins + in_begin[uh];
        const int n = static_cast<int>(in_begin[uh + 1] - in_begin[uh]);
        for (std::size_t w = 0; w < words; ++w) {
          out[w] = evaluate_with(type[uh], n, [&](int i) {
            const std::size_t x = static_cast<std::size_t>(d[i]);
            return stamp[x] == now ? flipped[x * words + w] : good[x * words + w];
          });
          any |= (out[w] ^ goods[w]) & open;
        }
      }
      if (any == 0) continue;
      bool complete = false;
      if (h == stop) {
        for (std::size_t w = 0; w < words; ++w) observed[w] = out[w] ^ goods[w];
        complete = true;
      } else if (drives[uh]) {
        for (std::size_t w = 0; w < words; ++w) observed[w] |= out[w] ^ goods[w];
        complete = stop < 0 && (open &= ~observed[0]) == 0;
      }
      if (complete) {
        for (std::size_t rest = l; rest <= highest; ++rest) buckets[rest].clear();
        return;
      }
      stamp[uh] = now;
      queue_readers_up_to(uh, top, now, out_begin, outs, level, queued, buckets, highest);
    }
    bucket.clear();
  }
}

void atg_parallel_model::flip_cone_words(int g, int stop, const word* care) {
  const std::size_t words = words_;
  const std::size_t ug = static_cast<std::size_t>(g);
  word* observed = observed_.data() + ug * words;
  std::fill(observed, observed + words, word{0});
  const std::size_t top = stop >= 0 ? static_cast<std::size_t>(level_[static_cast<std::size_t>(stop)]) : SIZE_MAX;
  // As flip_cone with one word, per word of vectors: open[w] holds the
  // cared vectors of word w not yet seen at an observed gate (without a
  // stop gate; with one, the cared vectors), and a gate counts as changed
  // only by those bits. A vector seen at an observed gate is in the row
  // whatever the gates past it do, and the vectors are independent bits,
  // so the cared ones come out exact. Only the words with open vectors
  // (`live`) are evaluated: a word that closes is left as it stands in
  // every gate past that point, its bits in the row already found; a
  // word with no cared vector stays 0 in the row. The spread ends once
  // no word is open.
  const std::size_t last = words - 1;
  const word tail = n_ % 64 != 0 ? (word{1} << (n_ % 64)) - 1 : ~word{0};
  open_.resize(words);
  live_.clear();
  for (std::size_t w = 0; w < words; ++w) {
    open_[w] = (care != nullptr ? care[w] : ~word{0}) & (w == last ? tail : ~word{0});
    if (open_[w] != 0) live_.push_back(static_cast<uint32_t>(w));
  }
  if (live_.empty()) return;
  word* const open = open_.data();
  uint32_t* const live = live_.data();
  std::size_t lives = live_.size();
  const word** const src = srcs_.data();
  // spread, written out with the tables in locals: the bucket appends
  // store pointers, which the compiler must assume may change any member.
  const long now = ++now_;
  const auto [type, in_begin, ins, out_begin, outs, level, stamp, queued, buckets] = raw();
  const char* const drives = drives_output_.data();
  const word* const good = good_.data();
  word* const flipped = flipped_.data();
  std::size_t highest = static_cast<std::size_t>(level[ug]);
  // After gate h (its words `out`, its good ones `goods`) differs from the
  // good machine in an open vector: whether the row is complete, else h
  // stamped and its readers queued.
  auto settle = [&](std::size_t uh, const word* out, const word* goods, std::size_t l) __attribute__((always_inline)) {
    if (drives[uh]) {
      bool closed = false;
      for (std::size_t k = 0; k < lives; ++k) {
        const std::size_t w = live[k];
        observed[w] |= out[w] ^ goods[w];
        if (stop < 0 && (open[w] &= ~observed[w]) == 0) closed = true;
      }
      if (closed) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < lives; ++k)
          if (open[live[k]] != 0) live[kept++] = live[k];
        lives = kept;
        if (lives == 0) {
          for (std::size_t rest = l; rest <= highest; ++rest) buckets[rest].clear();
          return true;
        }
      }
    }
    stamp[uh] = now;
    queue_readers_up_to(uh, top, now, out_begin, outs, level, queued, buckets, highest);
    return false;
  };
  // The flipped gate first: its words are the good ones inverted, and it
  // differs in every vector. Its readers lie at higher levels.
  queued[ug] = now;
  {
    word* out = flipped + ug * words;
    const word* goods = good + ug * words;
    for (std::size_t k = 0; k < lives; ++k) out[live[k]] = ~goods[live[k]];
    if (settle(ug, out, goods, highest)) return;
  }
  for (std::size_t l = static_cast<std::size_t>(level[ug]) + 1; l <= highest; ++l) {
    // A gate's readers lie at higher levels than it: no gate joins this
    // level's bucket while it is read.
    std::vector<int>& bucket = buckets[l];
    const int* const items = bucket.data();
    const std::size_t count = bucket.size();
    for (std::size_t b = 0; b < count; ++b) {
      const int h = items[b];
      const std::size_t uh = static_cast<std::size_t>(h);
      word* out = flipped + uh * words;
      const word* goods = good + uh * words;
      // Each input's words: the flipped ones where the flip changed it.
      const int32_t* d = ins + in_begin[uh];
      const int n = static_cast<int>(in_begin[uh + 1] - in_begin[uh]);
      auto words_of = [&](std::size_t x) { return (stamp[x] == now ? flipped : good) + x * words; };
      word any = 0;
      if (n == 2) {
        const word* const pair[2] = {words_of(static_cast<std::size_t>(d[0])), words_of(static_cast<std::size_t>(d[1]))};
        any = lives == words ? evaluate_words<true>(type[uh], 2, pair, live, lives, out, goods, open)
                             : evaluate_words<false>(type[uh], 2, pair, live, lives, out, goods, open);
      } else {
        for (int i = 0; i < n; ++i) src[i] = words_of(static_cast<std::size_t>(d[i]));
        any = lives == words ? evaluate_words<true>(type[uh], n, src, live, lives, out, goods, open)
                             : evaluate_words<false>(type[uh], n, src, live, lives, out, goods, open);
      }
      if (any == 0) continue;
      if (h == stop) {
        for (std::size_t k = 0; k < lives; ++k) observed[live[k]] = out[live[k]] ^ goods[live[k]];
        for (std::size_t rest = l; rest <= highest; ++rest) buckets[rest].clear();
        return;
      }
      if (settle(uh, out, goods, l)) return;
    }
    bucket.clear();
  }
}

template <bool One>
[[gnu::always_inline]] inline atg_parallel_model::word atg_parallel_model::flip_at_dominator(int c, std::size_t w) const {
  const std::size_t words = One ? 1 : words_;
  const word* const good = good_.data() + (One ? 0 : w);
  const std::size_t uc = static_cast<std::size_t>(c), ud = static_cast<std::size_t>(dominator_[uc]);
  const word v = eval_gate(dominator_[uc], [&](int i) {
    const std::size_t x = static_cast<std::size_t>(i);
    return x == uc ? ~good[x * words] : good[x * words];
  });
  return v ^ good[ud * words];
}

void atg_parallel_model::find_observed(int g) {
  if (words_ == 1) observe_words<true>(g);
  else observe_words<false>(g);
}

template <bool One>
void atg_parallel_model::observe_words(int g) {
  const std::size_t words = One ? 1 : words_;
  // Every path from a gate to a primary output passes its dominator d
  // (dominator_): the flip of the gate changes a primary output exactly
  // where it changes d and d's own flip changes one, since every changed
  // gate a primary output reads through no d is one d reads. The chain of
  // dominators is followed to a gate whose flip is spread through its
  // whole cone (one whose paths meet only at the outputs) or that reaches
  // no primary output.
  // With one word of vectors, a gate read by its dominator alone whose
  // flip leaves the dominator as it is in every vector set has its row
  // found there (none observed), the chain beyond it not followed; where
  // its flip does change the dominator, that word is kept with the gate in
  // the chain (chain_flips_) for the way back.
  // The chain holds distinct gates: chain_ and chain_flips_, sized to the
  // gate count at build, need no capacity test.
  int* const chain = chain_.data();
  word* const chain_flips = chain_flips_.data();
  long* const stamps = observed_stamp_.data();
  word* const observed = observed_.data();
  const int* const dominator = dominator_.data();
  const long set = vectors_set_;
  std::size_t length = 0;
  int h = g;
  const word valid = n_ >= 64 ? ~word{0} : (word{1} << n_) - 1;
  while (stamps[static_cast<std::size_t>(h)] != set && dominator[static_cast<std::size_t>(h)] >= 0) {
    if (One && read_by_dominator_alone(h)) {
      const word flip = flip_at_dominator<true>(h, 0);
      if ((flip & valid) == 0) {
        observed[static_cast<std::size_t>(h)] = 0;
        stamps[static_cast<std::size_t>(h)] = set;
        break;
      }
      chain_flips[length] = flip;
    }
    chain[length++] = h;
    h = dominator[static_cast<std::size_t>(h)];
  }
  if (stamps[static_cast<std::size_t>(h)] != set) {
    if (dominator[static_cast<std::size_t>(h)] == kOutputs) {
      flip_cone<One>(h, -1, nullptr);
    } else {
      std::fill(observed + static_cast<std::size_t>(h) * words, observed + (static_cast<std::size_t>(h) + 1) * words, word{0});
    }
    stamps[static_cast<std::size_t>(h)] = set;
  }
  for (std::size_t k = length; k-- > 0;) {
    const int c = chain[k];
    const int d = dominator[static_cast<std::size_t>(c)];
    const std::size_t uc = static_cast<std::size_t>(c), ud = static_cast<std::size_t>(d);
    const word* beyond = observed + ud * words;
    if constexpr (One) {
      // The row is the flip's effect at d, and-ed with d's row (which,
      // where d's flip is observed in no vector, makes it 0 at once).
      if (read_by_dominator_alone(c)) observed[uc] = chain_flips[k] & beyond[0];
      else if (beyond[0] == 0) observed[uc] = 0;
      else {
        flip_cone<true>(c, d, beyond);
        observed[uc] &= beyond[0];
      }
    } else if (std::all_of(beyond, beyond + words, [](word x) { return x == 0; })) {
      // d's flip is observed in no vector: neither is c's.
      std::fill(observed + uc * words, observed + (uc + 1) * words, word{0});
    } else if (read_by_dominator_alone(c)) {
      // Read by d alone: d is evaluated with c flipped.
      for (std::size_t w = 0; w < words; ++w) observed[uc * words + w] = flip_at_dominator<false>(c, w) & observed[ud * words + w];
    } else {
      flip_cone<One>(c, d, beyond);
      for (std::size_t w = 0; w < words; ++w) observed[uc * words + w] &= observed[ud * words + w];
    }
    stamps[uc] = set;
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
  observe(g);
  const word* observed = observed_.data() + static_cast<std::size_t>(g) * words_;
  for (std::size_t w = 0; w < words_; ++w) {
    const word valid = w == words_ - 1 && n_ % 64 != 0 ? (word{1} << (n_ % 64)) - 1 : ~word{0};
    mask[w] = flips(f, w) & observed[w] & valid;
  }
  return true;
}

atg_parallel_model::word atg_parallel_model::flips(const atg_parallel_fault& f, std::size_t w) {
  const word stuck = f.stuck_at == 1 ? ~word{0} : word{0};
  const int input = f.pin - 2;
  const std::size_t e = static_cast<std::size_t>(f.element);
  const int32_t* d = ins_.data() + in_begin_[e];
  const word v = f.pin == 1 ? stuck : evaluate_with(type_[e], static_cast<int>(in_begin_[e + 1] - in_begin_[e]), [&](int i) {
    return i == input ? stuck : good(d[i], w);
  });
  return v ^ good(f.element, w);
}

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
    const std::size_t ug = static_cast<std::size_t>(g);
    auto in_gate = [&](int d) {
      return stamp_[static_cast<std::size_t>(d)] == now_ ? faulty_[static_cast<std::size_t>(d)] : good_all(d);
    };
    const std::vector<injection>& at = injected_[ug];
    if (at.empty()) return eval_gate(g, in_gate);
    const int n = static_cast<int>(in_begin_[ug + 1] - in_begin_[ug]);
    const int32_t* d = ins_.data() + in_begin_[ug];
    in_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) in_[static_cast<std::size_t>(i)] = in_gate(d[i]);
    for (const injection& j : at)
      if (j.input >= 0) {
        word& x = in_[static_cast<std::size_t>(j.input)];
        x = (x & ~j.mask) | j.stuck;
      }
    word v = evaluate(type_[ug], in_.data(), n);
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
  for (int g : touched_) injected_[static_cast<std::size_t>(g)].clear();
  touched_.clear();
  return detected;
}
