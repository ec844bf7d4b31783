// Line justification of good-circuit values (atg_justify_lines.h).
#include "atg/atg_justify_lines.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int X = ATG_VX;

const atg_gate* G(int g) { return gate_buf[g]; }

bool xor_type(int t) { return t == XOR_GATE || t == XNOR_GATE; }

// One decision, its candidate lines kept in the search's shared pool (a
// stack, as the decisions are) from `first` on: for an exclusive-or line
// one open input, its alternatives that input at 0, then at 1; for an
// AND-class line its open inputs cheapest first, alternative k the first k
// at the non-controlling value and the next at the controlling one `c`.
// The next alternative, the trail mark before the decision and the trail
// position of the line decided.
struct decision {
  std::size_t first = 0;
  std::size_t alternatives = 0;
  bool exclusive_or = false;
  int c = 0;
  std::size_t next = 0;
  std::size_t mark = 0;
  std::size_t at = 0;
};

// The alternatives for the line, its candidates appended to `pool`; false
// when one needs an undriven input.
bool alternatives_of(const atg_implier& im, int line, decision& d, std::vector<int>& pool,
                     std::vector<std::pair<int, int>>& open) {
  const int t = im.type(line);
  d.first = pool.size();
  if (xor_type(t)) {
    for (int x : im.inputs(line)) {
      if (im.value(x) != X) continue;
      if (x == 0) return false;
      pool.push_back(x);
      d.exclusive_or = true;
      d.alternatives = 2;
      return true;
    }
    return false;
  }
  const int c = atg_controlling(t);
  open.clear();  // (cost, line), in input order, then stably by cost
  for (int x : im.inputs(line)) {
    if (im.value(x) != X) continue;
    if (x == 0) return false;
    const atg_gate* r = G(im.gate_of(x));
    const int cost = c == 0 ? r->cc0 : r->cc1;
    // Inserted after every entry of no greater cost: equal costs stay in
    // input order.
    const auto after = std::upper_bound(open.begin(), open.end(), cost,
                                        [](int v, const std::pair<int, int>& e) { return v < e.first; });
    open.insert(after, {cost, x});
  }
  for (const auto& o : open) pool.push_back(o.second);
  d.c = c;
  d.alternatives = open.size();
  return true;
}

// The trail position of the first line from `from` on that waits for a
// decision; the trail's length when none. A line that waits for none keeps
// so while values are only added, so a search resumes where the decision
// it made was.
std::size_t next_line(const atg_implier& im, std::size_t from) { return im.first_waiting(from); }

}  // namespace

atg_lines_result atg_justify_lines(atg_implier& im, long work_limit,
                                   const std::function<bool(const atg_implier&)>& accept) {
  std::vector<decision> stack;
  std::vector<int> pool;                   // the decisions' candidate lines
  std::vector<std::pair<int, int>> open;   // one decision's (cost, line), reused
  bool declined = false;
  std::size_t scan = 0;  // every line on the trail before it waits for nothing
  for (;;) {
    if (im.work() > work_limit) return atg_lines_result::gave_up;
    const std::size_t k = next_line(im, scan);
    if (k == im.trail().size()) {
      if (accept(im)) return atg_lines_result::solved;
      declined = true;
    } else {
      decision d;
      if (!alternatives_of(im, im.trail()[k], d, pool, open)) return atg_lines_result::gave_up;
      d.mark = im.mark();
      d.at = k;
      stack.push_back(d);
    }
    // Take the next alternative that implies without conflict, stepping
    // back over spent decisions.
    for (;;) {
      if (stack.empty()) return declined ? atg_lines_result::gave_up : atg_lines_result::impossible;
      decision& top = stack.back();
      if (top.next == top.alternatives) {
        im.undo(top.mark);
        pool.resize(top.first);
        stack.pop_back();
        continue;
      }
      im.undo(top.mark);
      const int* cand = pool.data() + top.first;
      bool ok = true;
      if (top.exclusive_or) {
        ok = im.assign(cand[0], static_cast<int>(top.next));
      } else {
        for (std::size_t j = 0; j < top.next; ++j) ok = ok && im.assign(cand[j], 1 - top.c);
        ok = ok && im.assign(cand[top.next], top.c);
      }
      ++top.next;
      scan = top.at;
      if (ok && im.propagate()) break;
      if (im.work() > work_limit) return atg_lines_result::gave_up;
    }
  }
}
