// The choice of the kept vectors (see atg_compaction_cover.h).
#include "atg/atg_compaction_cover.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "atg/atg_gate.h"
#include "atg/atg_parallel_model.h"

namespace {

using word = atg_parallel_model::word;

// One pass over the vectors in `order`: a vector is kept when it detects a
// fault that no vector kept before it in the pass detects. Returns the
// kept vectors in ascending order.
std::vector<int> cover_pass(const std::vector<int>& order, const std::vector<std::vector<int>>& detected_by,
                            std::size_t faults) {
  std::vector<char> covered(faults, 0);
  std::vector<int> kept;
  for (int v : order) {
    const std::vector<int>& fs = detected_by[static_cast<std::size_t>(v)];
    bool needed = false;
    for (int f : fs) needed = needed || !covered[static_cast<std::size_t>(f)];
    if (!needed) continue;
    for (int f : fs) covered[static_cast<std::size_t>(f)] = 1;
    kept.push_back(v);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// A greedy cover: the vector detecting the most faults not yet covered
// first (the later vector on a tie), until every fault is covered; then a
// vector all of whose faults another chosen vector detects too is dropped,
// the last chosen first. Returns the chosen vectors in ascending order.
std::vector<int> greedy_cover(const std::vector<std::vector<int>>& detected_by, std::size_t faults) {
  std::vector<char> covered(faults, 0);
  // Per fault, the vectors that detect it (detecting[begin[f] .. begin[f +
  // 1])), so that covering a fault takes it off the count of each of them:
  // left[v] is always the number of v's faults not yet covered.
  std::vector<std::size_t> begin(faults + 1, 0);
  for (const std::vector<int>& fs : detected_by)
    for (int f : fs) ++begin[static_cast<std::size_t>(f) + 1];
  for (std::size_t f = 0; f < faults; ++f) begin[f + 1] += begin[f];
  std::vector<int> detecting(begin[faults]);
  {
    std::vector<std::size_t> at(begin.begin(), begin.end() - 1);
    for (std::size_t v = 0; v < detected_by.size(); ++v)
      for (int f : detected_by[v]) detecting[at[static_cast<std::size_t>(f)]++] = static_cast<int>(v);
  }
  std::vector<std::size_t> left(detected_by.size());
  for (std::size_t v = 0; v < detected_by.size(); ++v) left[v] = detected_by[v].size();
  std::vector<std::pair<std::size_t, int>> heap;  // (uncovered count when pushed, vector)
  for (std::size_t v = 0; v < detected_by.size(); ++v)
    if (!detected_by[v].empty()) heap.emplace_back(detected_by[v].size(), static_cast<int>(v));
  std::make_heap(heap.begin(), heap.end());
  std::vector<int> chosen;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    auto [count, v] = heap.back();
    heap.pop_back();
    const std::size_t now = left[static_cast<std::size_t>(v)];
    if (now == 0) continue;
    if (now < count) {  // its count fell since it was pushed: back in the heap with the count it has now
      heap.emplace_back(now, v);
      std::push_heap(heap.begin(), heap.end());
      continue;
    }
    chosen.push_back(v);
    for (int f : detected_by[static_cast<std::size_t>(v)]) {
      const std::size_t uf = static_cast<std::size_t>(f);
      if (covered[uf]) continue;
      covered[uf] = 1;
      for (std::size_t k = begin[uf]; k < begin[uf + 1]; ++k) --left[static_cast<std::size_t>(detecting[k])];
    }
  }
  std::vector<int> times(faults, 0);
  for (int v : chosen)
    for (int f : detected_by[static_cast<std::size_t>(v)]) ++times[static_cast<std::size_t>(f)];
  std::vector<int> kept;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const std::vector<int>& fs = detected_by[static_cast<std::size_t>(*it)];
    bool redundant = true;
    for (int f : fs) redundant = redundant && times[static_cast<std::size_t>(f)] > 1;
    if (redundant) {
      for (int f : fs) --times[static_cast<std::size_t>(f)];
    } else {
      kept.push_back(*it);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The take-over: a kept vector t is dropped when the other kept vectors,
// each changed in a few inputs, detect its essential faults (those no other
// kept vector detects) and keep detecting every fault that only they, or
// only they and t, detect. A vector u changes in one input at a time, to
// t's value there, choosing the change that detects the most of t's
// remaining essential faults; when no change detects one, t stays and its
// vectors' changes are undone. The vectors t with the fewest essential
// faults are tried first; after a drop the order is formed again.
class take_over {
 public:
  take_over(atg_parallel_model& model, std::vector<std::string>& vectors, const std::vector<atg_compaction_fault>& faults,
            std::vector<std::vector<int>>& detected_by, std::vector<int>& kept, double work)
      : model_(model), vectors_(vectors), faults_(faults), detected_by_(detected_by), kept_(kept), work_left_(work) {
    times_.assign(faults.size(), 0);
    for (int v : kept_)
      for (int f : detected_by_[static_cast<std::size_t>(v)]) ++times_[static_cast<std::size_t>(f)];
    in_t_.assign(faults.size(), 0);
    slot_.assign(faults.size(), -1);
  }

  // Drops what it can; returns whether a vector was dropped. A changed
  // vector's detections then hold only faults it was simulated over.
  bool run() {
    bool dropped = false;
    for (bool progress = true; progress && work_left_ > 0 && kept_.size() > 1;) {
      progress = false;
      std::vector<std::pair<int, int>> order;  // (essential faults, vector)
      for (int v : kept_) {
        int essential = 0;
        for (int f : detected_by_[static_cast<std::size_t>(v)]) essential += times_[static_cast<std::size_t>(f)] == 1 ? 1 : 0;
        order.emplace_back(essential, v);
        work_left_ -= static_cast<double>(detected_by_[static_cast<std::size_t>(v)].size());
      }
      std::sort(order.begin(), order.end());
      for (auto [essential, t] : order) {
        if (work_left_ <= 0) break;
        if (drop(t)) {
          progress = dropped = true;
          break;
        }
      }
    }
    return dropped;
  }

  // The vectors changed, with their first values.
  std::vector<std::pair<int, std::string>> changed;

 private:
  struct undo {
    int vector;
    std::string value;
    std::vector<int> detected;
  };

  bool drop(int t) {
    const std::vector<int>& dt = detected_by_[static_cast<std::size_t>(t)];
    const std::string tv = vectors_[static_cast<std::size_t>(t)];
    work_left_ -= static_cast<double>(dt.size());
    std::vector<undo> undone;
    for (int f : dt) in_t_[static_cast<std::size_t>(f)] = 1;
    bool done = false;
    for (;;) {
      remaining_.clear();
      for (int f : dt)
        if (times_[static_cast<std::size_t>(f)] == 1) remaining_.push_back(f);
      if (remaining_.empty()) {
        done = true;
        break;
      }
      int best = -1;
      std::size_t best_gain = 0;
      if (!best_change(t, tv, best, best_gain)) break;
      const int u = cands_[static_cast<std::size_t>(best)].first;
      undone.push_back({u, vectors_[static_cast<std::size_t>(u)], detected_by_[static_cast<std::size_t>(u)]});
      vectors_[static_cast<std::size_t>(u)][static_cast<std::size_t>(cands_[static_cast<std::size_t>(best)].second)] =
          tv[static_cast<std::size_t>(cands_[static_cast<std::size_t>(best)].second)];
      take_detections(u);
    }
    for (int f : dt) in_t_[static_cast<std::size_t>(f)] = 0;
    if (!done) {
      for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
        std::vector<int>& du = detected_by_[static_cast<std::size_t>(it->vector)];
        for (int f : du) --times_[static_cast<std::size_t>(f)];
        du = std::move(it->detected);
        for (int f : du) ++times_[static_cast<std::size_t>(f)];
        vectors_[static_cast<std::size_t>(it->vector)] = std::move(it->value);
      }
      return false;
    }
    for (const undo& c : undone) {
      const bool seen = std::any_of(changed.begin(), changed.end(), [&](const auto& p) { return p.first == c.vector; });
      if (!seen) changed.emplace_back(c.vector, c.value);
    }
    for (int f : dt) --times_[static_cast<std::size_t>(f)];
    kept_.erase(std::find(kept_.begin(), kept_.end(), t));
    return true;
  }

  // The change of one input of a kept vector u other than t, to t's value,
  // that keeps every fault only u (or only u and t) detects and detects the
  // most of `remaining_`: its place in cands_ and that count; false when
  // none detects one, or the work left does not allow the search. Every
  // change is simulated over `remaining_` first, and only those that
  // detect one of them over the faults they must keep.
  bool best_change(int t, const std::string& tv, int& best, std::size_t& best_gain) {
    std::size_t count = 0;
    for (int u : kept_) {
      if (u == t) continue;
      const std::string& uv = vectors_[static_cast<std::size_t>(u)];
      for (std::size_t i = 0; i < uv.size(); ++i) count += uv[i] != tv[i] ? 1 : 0;
      work_left_ -= static_cast<double>(uv.size());
    }
    if (!affords(count, remaining_.size())) return false;
    cands_.clear();
    strings_.clear();
    for (int u : kept_) {
      if (u == t) continue;
      const std::string& uv = vectors_[static_cast<std::size_t>(u)];
      for (std::size_t i = 0; i < uv.size(); ++i)
        if (uv[i] != tv[i]) {
          cands_.emplace_back(u, static_cast<int>(i));
          strings_.push_back(uv);
          strings_.back()[i] = tv[i];
        }
    }
    simulate(remaining_);
    // The changes that detect some of remaining_, the most first.
    std::vector<std::pair<std::size_t, std::size_t>> gaining;  // (gain, change)
    for (std::size_t c = 0; c < cands_.size(); ++c) {
      std::size_t gain = 0;
      for (std::size_t k = 0; k < remaining_.size(); ++k) gain += detects(k, c) ? 1 : 0;
      if (gain > 0) gaining.emplace_back(gain, c);
    }
    std::stable_sort(gaining.begin(), gaining.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::vector<std::pair<int, int>> all = std::move(cands_);
    std::vector<std::string> all_strings = std::move(strings_);
    // 64 of them at a time, over the faults their vectors must keep: those
    // only the vector, or only it and t, detect.
    for (std::size_t from = 0; from < gaining.size(); from += 64) {
      const std::size_t to = std::min(gaining.size(), from + 64);
      cands_.clear();
      strings_.clear();
      checked_.clear();
      for (int f : remaining_) {
        slot_[static_cast<std::size_t>(f)] = static_cast<int>(checked_.size());
        checked_.push_back(f);
      }
      for (std::size_t g = from; g < to; ++g) {
        const std::size_t c = gaining[g].second;
        cands_.push_back(all[c]);
        strings_.push_back(all_strings[c]);
        const int u = all[c].first;
        for (int f : detected_by_[static_cast<std::size_t>(u)]) {
          const int n = times_[static_cast<std::size_t>(f)];
          if ((n == 1 || (n == 2 && in_t_[static_cast<std::size_t>(f)])) && slot_[static_cast<std::size_t>(f)] == -1) {
            slot_[static_cast<std::size_t>(f)] = static_cast<int>(checked_.size());
            checked_.push_back(f);
          }
        }
      }
      const bool afford = affords(cands_.size(), checked_.size());
      if (afford) simulate(checked_);
      for (std::size_t c = 0; afford && c < cands_.size(); ++c) {
        bool keeps = true;
        for (int f : detected_by_[static_cast<std::size_t>(cands_[c].first)]) {
          const int n = times_[static_cast<std::size_t>(f)];
          if (n == 1 || (n == 2 && in_t_[static_cast<std::size_t>(f)]))
            keeps = keeps && detects(static_cast<std::size_t>(slot_[static_cast<std::size_t>(f)]), c);
        }
        if (!keeps) continue;
        best = static_cast<int>(c);
        best_gain = gaining[from + c].first;
        best_detects_.clear();
        for (std::size_t k = 0; k < checked_.size(); ++k)
          if (detects(k, c)) best_detects_.push_back(checked_[k]);
        break;
      }
      for (int f : checked_) slot_[static_cast<std::size_t>(f)] = -1;
      if (best_gain > 0 || !afford) break;
    }
    return best_gain > 0;
  }

  // Whether the work left allows simulating `vectors` vectors over `fs`
  // faults; when it does not, the take-over ends.
  bool affords(std::size_t vectors, std::size_t fs) {
    const double cost = static_cast<double>(vectors) * static_cast<double>(static_cast<std::size_t>(no_gate) + fs);
    if (vectors == 0) return false;
    if (cost > work_left_) {
      work_left_ = 0;
      return false;
    }
    work_left_ -= cost;
    return true;
  }

  // Simulates strings_ over `fs` into masks_ (row k for fs[k]).
  void simulate(const std::vector<int>& fs) {
    model_.set_vectors(strings_);
    words_ = (strings_.size() + 63) / 64;
    masks_.resize(fs.size() * words_);
    for (std::size_t k = 0; k < fs.size(); ++k) {
      model_.detections(faults_[static_cast<std::size_t>(fs[k])], mask_);
      std::copy(mask_.begin(), mask_.end(), masks_.begin() + static_cast<std::ptrdiff_t>(k * words_));
    }
  }

  // After simulate: whether the change c detects the fault of row k.
  bool detects(std::size_t k, std::size_t c) const { return (masks_[k * words_ + c / 64] >> (c % 64) & 1) != 0; }

  // After u changed: its detections are those the search simulated it
  // over (t's remaining essential faults and the faults the changes tried
  // had to keep), each count following. A fault it may also detect is not
  // counted for it: the counts say less than the vectors detect, never
  // more, so every fault stays covered.
  void take_detections(int u) {
    std::vector<int>& du = detected_by_[static_cast<std::size_t>(u)];
    for (int f : du) --times_[static_cast<std::size_t>(f)];
    std::sort(best_detects_.begin(), best_detects_.end());
    du = best_detects_;
    for (int f : du) ++times_[static_cast<std::size_t>(f)];
  }

  atg_parallel_model& model_;
  std::vector<std::string>& vectors_;
  const std::vector<atg_compaction_fault>& faults_;
  std::vector<std::vector<int>>& detected_by_;
  std::vector<int>& kept_;
  double work_left_;
  std::vector<int> times_;
  std::vector<char> in_t_;
  std::vector<int> slot_;
  std::vector<int> remaining_, checked_;
  std::vector<int> best_detects_;  // what the change chosen detects among checked_
  std::vector<std::pair<int, int>> cands_;  // (vector, input)
  std::vector<std::string> strings_;
  std::vector<word> masks_, mask_;
  std::size_t words_ = 0;
};

// After a take-over that dropped vectors: each changed vector that stays
// is added at the end of `vectors` with its detections, and the vector it
// came from gets its first value back; `kept` becomes the kept vectors not
// changed, in their order, then the added ones. Returns how many were not
// changed.
std::size_t add_changed(const std::vector<std::pair<int, std::string>>& changed, std::vector<std::string>& vectors,
                        std::vector<std::vector<int>>& detected_by, std::vector<int>& kept) {
  std::vector<int> ordered, added;
  for (int v : kept) {
    if (std::none_of(changed.begin(), changed.end(), [&](const auto& c) { return c.first == v; })) {
      ordered.push_back(v);
      continue;
    }
    added.push_back(static_cast<int>(vectors.size()));
    std::string value = vectors[static_cast<std::size_t>(v)];
    std::vector<int> detected = std::move(detected_by[static_cast<std::size_t>(v)]);
    vectors.push_back(std::move(value));
    detected_by.push_back(std::move(detected));
  }
  for (const auto& [v, value] : changed) vectors[static_cast<std::size_t>(v)] = value;
  const std::size_t unchanged = ordered.size();
  ordered.insert(ordered.end(), added.begin(), added.end());
  kept = std::move(ordered);
  return unchanged;
}

// Per fault, the position in `kept` of the first kept vector that detects
// it. The detections of the first `unchanged` kept vectors are exact; a
// changed vector's hold only the faults the take-over needed, so a fault
// no unchanged kept vector detects is simulated over the changed ones.
void first_detections(atg_parallel_model& model, const std::vector<std::string>& vectors,
                      const std::vector<atg_compaction_fault>& faults, const std::vector<std::vector<int>>& detected_by,
                      const std::vector<int>& kept, std::size_t unchanged, std::vector<int>& first) {
  first.assign(faults.size(), -1);
  for (std::size_t j = kept.size(); j-- > 0;)
    for (int f : detected_by[static_cast<std::size_t>(kept[j])]) first[static_cast<std::size_t>(f)] = static_cast<int>(j);
  if (unchanged == kept.size()) return;
  std::vector<std::string> last;
  for (std::size_t j = unchanged; j < kept.size(); ++j) last.push_back(vectors[static_cast<std::size_t>(kept[j])]);
  model.set_vectors(last);
  std::vector<word> mask;
  for (std::size_t k = 0; k < faults.size(); ++k) {
    if (first[k] >= 0 && static_cast<std::size_t>(first[k]) < unchanged) continue;
    model.detections(faults[k], mask);
    for (std::size_t w = 0; w < mask.size(); ++w)
      if (mask[w] != 0) {
        first[k] = static_cast<int>(unchanged + w * 64 + static_cast<std::size_t>(std::countr_zero(mask[w])));
        break;
      }
  }
}

}  // namespace

bool atg_compaction_keep(std::vector<std::string>& vectors, const std::vector<atg_compaction_fault>& faults,
                         std::vector<int>& kept, std::vector<int>& first, bool* too_many, double listed_pairs) {
  kept.clear();
  first.clear();
  if (too_many != nullptr) *too_many = false;
  atg_parallel_model model;
  if (!model.build() || !model.set_vectors(vectors)) return false;
  const auto listable = [&faults, listed_pairs](std::size_t n) {
    return static_cast<double>(faults.size()) * static_cast<double>(n) <= listed_pairs;
  };
  if (!listable(vectors.size())) {
    // The reverse pass keeps a vector exactly when it is the last to detect
    // some fault: those vectors, from each fault's last detection.
    std::vector<char> last(vectors.size(), 0);
    std::vector<word> mask;
    for (const atg_compaction_fault& f : faults) {
      if (!model.detections(f, mask)) return false;
      std::size_t w = mask.size();
      while (w > 0 && mask[w - 1] == 0) --w;
      if (w == 0) return false;
      last[(w - 1) * 64 + 63 - static_cast<std::size_t>(std::countl_zero(mask[w - 1]))] = 1;
    }
    std::vector<std::string> subset;
    for (std::size_t v = 0; v < vectors.size(); ++v)
      if (last[v]) subset.push_back(vectors[v]);
    if (!listable(subset.size())) {
      if (too_many != nullptr) *too_many = true;
      return false;
    }
    if (!atg_compaction_keep(subset, faults, kept, first, too_many, listed_pairs)) return false;
    vectors = std::move(subset);
    return true;
  }
  // Per vector, the faults it detects.
  std::vector<std::vector<int>> detected_by(vectors.size());
  std::vector<word> mask;
  for (std::size_t k = 0; k < faults.size(); ++k) {
    if (!model.detections(faults[k], mask)) return false;
    bool any = false;
    for (std::size_t w = 0; w < mask.size(); ++w)
      for (word m = mask[w]; m != 0; m &= m - 1) {
        detected_by[w * 64 + static_cast<std::size_t>(std::countr_zero(m))].push_back(static_cast<int>(k));
        any = true;
      }
    if (!any) return false;
  }
  for (std::size_t v = 0; v < vectors.size(); ++v) kept.push_back(static_cast<int>(v));
  // Reverse order first (every fault keeps its last detecting vector), then
  // forward over what is left, until a round drops nothing.
  for (std::size_t before = 0; before != kept.size();) {
    before = kept.size();
    kept = cover_pass(std::vector<int>(kept.rbegin(), kept.rend()), detected_by, faults.size());
    kept = cover_pass(kept, detected_by, faults.size());
  }
  // A greedy cover is usually smaller; neither is always.
  std::vector<int> greedy = greedy_cover(detected_by, faults.size());
  if (greedy.size() < kept.size()) kept = std::move(greedy);
  // The take-over, its work bounded by eight times the detections' own
  // and by 10^8 gate-vector and fault-vector pairs.
  const double work = std::min(8.0 * static_cast<double>(static_cast<std::size_t>(no_gate) + faults.size()) *
                                   static_cast<double>(vectors.size()),
                               1e8);
  take_over step(model, vectors, faults, detected_by, kept, work);
  const std::size_t unchanged = step.run() ? add_changed(step.changed, vectors, detected_by, kept) : kept.size();
  first_detections(model, vectors, faults, detected_by, kept, unchanged, first);
  return true;
}

