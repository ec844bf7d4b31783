/*
 * Hands out the records of a fault list in random portions, none twice from the same pool. A pool
 * holds a shuffled array of record positions, fixed once made, and the intervals of that array not
 * yet given out. select_faults takes positions from the front of the intervals and writes those
 * records in file order; count_faults adds up what is left. The pool has its own share of the
 * fault list until KypDeleteRandomFF.
 */
#include "kyptcl/sample_pool.h"

#include <algorithm>
#include <utility>

#include "kyptcl/problem.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_util.h"

SamplePool* makeRandomFaultAccessor(FaultFileObj* ff) {
  auto* pool = new SamplePool;
  const int64_t count = static_cast<int64_t>(ff->records.size());
  pool->permutation.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) pool->permutation[static_cast<size_t>(i)] = static_cast<int32_t>(i);
  xpt_srand(12345678);
  // Swapping keeps the array a permutation, with each position in it exactly once. With no records
  // the loop does not run, so there is no division by zero.
  for (int64_t i = 0; i < count; ++i) {
    const int64_t a = xpt_rand() % count;
    const int64_t b = xpt_rand() % count;
    std::swap(pool->permutation[static_cast<size_t>(a)], pool->permutation[static_cast<size_t>(b)]);
  }
  // No interval is ever empty; an empty list simply gets none.
  if (count > 0) pool->intervals.push_back({0, count});
  pool->ff = ff;
  faultFileShare(ff);
  return pool;
}

bool select_faults(SamplePool* pool, int64_t n, const std::string& path, int64_t* written) {
  if (n < 0) {
    setProblem("fault count %lld is negative", static_cast<long long>(n));
    return false;
  }
  // The positions of the portion, taken from the front of the pool; the
  // pool itself changes only once the file is in place.
  std::vector<int32_t> indices;
  size_t whole = 0;          // intervals taken whole
  int64_t partTaken = 0;     // positions taken from the next one
  int64_t left = n;
  while (whole < pool->intervals.size() && left > 0) {
    const SampleInterval& iv = pool->intervals[whole];
    const int64_t take = std::min(left, iv.length);
    for (int64_t k = 0; k < take; ++k) indices.push_back(pool->permutation[static_cast<size_t>(iv.start + k)]);
    left -= take;
    if (take < iv.length) {
      partTaken = take;
      break;
    }
    ++whole;
  }
  std::sort(indices.begin(), indices.end());
  const auto& recs = pool->ff->records;
  int64_t count = 0;
  // Records of weight 0 use up their place in the portion but are left out of the header count.
  for (int32_t i : indices) count += recs[static_cast<size_t>(i)].weight != 0;
  xpt_outfile out;
  if (!out.open(path)) {
    setProblem("Error opening fault file %s.\n", path.c_str());
    return false;
  }
  xpt_put_flt_topline(out.fp(), 0, nullptr);
  xpt_put_flt_header(out.fp(), static_cast<int>(count));
  for (int32_t i : indices) {
    if (xpt_put_flt(out.fp(), &recs[static_cast<size_t>(i)], 1) != 1) break;
  }
  // On failure the intervals are untouched, so the same request picks the same records again.
  if (std::ferror(out.fp()) || !out.commit()) {
    out.abandon();
    setProblem("Error writing fault file %s.\n", path.c_str());
    return false;
  }
  // With 10 records, extracting 4 turns {0, 10} into {4, 6}. Asking for 8 next takes the 6 that
  // remain and leaves no interval.
  pool->intervals.erase(pool->intervals.begin(), pool->intervals.begin() + static_cast<std::ptrdiff_t>(whole));
  if (partTaken > 0) {
    pool->intervals.front().start += partTaken;
    pool->intervals.front().length -= partTaken;
  }
  *written = count;
  return true;
}

int64_t count_faults(const SamplePool* pool) {
  int64_t n = 0;
  for (const auto& iv : pool->intervals) n += iv.length;
  return n;
}

void KypDeleteRandomFF(SamplePool* pool) {
  if (!pool) return;
  faultFileDelete(pool->ff);
  delete pool;
}
