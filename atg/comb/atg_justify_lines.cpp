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

// One decision: its alternatives as (line, value) lists to assign, the
// next alternative, the trail mark before the decision and the trail
// position of the line decided.
struct decision {
  std::vector<std::vector<std::pair<int, int>>> alternatives;
  std::size_t next = 0;
  std::size_t mark = 0;
  std::size_t at = 0;
};

// The alternatives for the line; false when one needs an undriven input.
bool alternatives_of(const atg_implier& im, int line, decision& d) {
  const int t = im.type(line);
  if (xor_type(t)) {
    for (int x : im.inputs(line)) {
      if (im.value(x) != X) continue;
      if (x == 0) return false;
      d.alternatives = {{{x, 0}}, {{x, 1}}};
      return true;
    }
    return false;
  }
  const int c = atg_controlling(t);
  std::vector<std::pair<int, int>> open;  // (cost, line)
  for (int x : im.inputs(line)) {
    if (im.value(x) != X) continue;
    if (x == 0) return false;
    const atg_gate* r = G(im.gate_of(x));
    open.emplace_back(c == 0 ? r->cc0 : r->cc1, x);
  }
  std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < open.size(); ++k) {
    std::vector<std::pair<int, int>> alt;
    for (std::size_t j = 0; j < k; ++j) alt.emplace_back(open[j].second, 1 - c);
    alt.emplace_back(open[k].second, c);
    d.alternatives.push_back(std::move(alt));
  }
  return true;
}

// The trail position of the first line from `from` on that waits for a
// decision; the trail's length when none. A line that waits for none keeps
// so while values are only added, so a search resumes where the decision
// it made was.
std::size_t next_line(const atg_implier& im, std::size_t from) {
  const std::span<const int> trail = im.trail();
  for (std::size_t k = from; k < trail.size(); ++k)
    if (im.waits(trail[k])) return k;
  return trail.size();
}

}  // namespace

atg_lines_result atg_justify_lines(atg_implier& im, long work_limit,
                                   const std::function<bool(const atg_implier&)>& accept) {
  std::vector<decision> stack;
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
      if (!alternatives_of(im, im.trail()[k], d)) return atg_lines_result::gave_up;
      d.mark = im.mark();
      d.at = k;
      stack.push_back(std::move(d));
    }
    // Take the next alternative that implies without conflict, stepping
    // back over spent decisions.
    for (;;) {
      if (stack.empty()) return declined ? atg_lines_result::gave_up : atg_lines_result::impossible;
      decision& top = stack.back();
      if (top.next == top.alternatives.size()) {
        im.undo(top.mark);
        stack.pop_back();
        continue;
      }
      im.undo(top.mark);
      bool ok = true;
      for (const auto& [x, v] : top.alternatives[top.next]) ok = ok && im.assign(x, v);
      ++top.next;
      scan = top.at;
      if (ok && im.propagate()) break;
      if (im.work() > work_limit) return atg_lines_result::gave_up;
    }
  }
}
