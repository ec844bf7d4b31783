// The choice of the kept vectors (see atg_compaction_cover.h).
#include "atg/atg_compaction_cover.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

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
  std::vector<std::pair<std::size_t, int>> heap;  // (uncovered count when pushed, vector)
  for (std::size_t v = 0; v < detected_by.size(); ++v)
    if (!detected_by[v].empty()) heap.emplace_back(detected_by[v].size(), static_cast<int>(v));
  std::make_heap(heap.begin(), heap.end());
  std::vector<int> chosen;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    auto [count, v] = heap.back();
    heap.pop_back();
    std::size_t now = 0;
    for (int f : detected_by[static_cast<std::size_t>(v)]) now += covered[static_cast<std::size_t>(f)] ? 0 : 1;
    if (now == 0) continue;
    if (now < count) {  // its count fell since it was pushed: back in the heap with the count it has now
      heap.emplace_back(now, v);
      std::push_heap(heap.begin(), heap.end());
      continue;
    }
    chosen.push_back(v);
    for (int f : detected_by[static_cast<std::size_t>(v)]) covered[static_cast<std::size_t>(f)] = 1;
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

}  // namespace

bool atg_compaction_keep(const std::vector<std::string>& vectors, const std::vector<atg_compaction_fault>& faults,
                         std::vector<int>& kept, std::vector<int>& first) {
  kept.clear();
  first.clear();
  atg_parallel_model model;
  if (!model.build() || !model.set_vectors(vectors)) return false;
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
  first.assign(faults.size(), -1);
  for (std::size_t j = kept.size(); j-- > 0;)
    for (int f : detected_by[static_cast<std::size_t>(kept[j])]) first[static_cast<std::size_t>(f)] = static_cast<int>(j);
  return true;
}

