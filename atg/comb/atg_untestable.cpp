// The untestability proof by necessary values (atg_untestable.h).
#include "atg/atg_untestable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_gate.h"
#include "atg/atg_implier.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int8_t X = ATG_VX;

// Gate evaluations the case splits of one proof may make, per gate of the
// model, before the proof gives up proving anything.
constexpr long kWorkPerGate = 200;

const atg_gate* G(int g) { return gate_buf[g]; }

bool and_class(int t) { return atg_and_class(t); }
int controlling(int t) { return atg_controlling(t); }

// A flip-flop is cut: its output a free input of the combinational
// circuit, each of its inputs a place where an effect is observed.
bool cut(int g) { return G(g)->type == DFF1; }

// Whether an effect on g's output is observed at once: g drives an output
// or an input of a flip-flop.
bool observed_at(int g) {
  if (atg_drives_po(g)) return true;
  const atg_gate* r = G(g);
  for (int i = 0; i < r->no_fanout; ++i)
    if (cut(r->fanout[i])) return true;
  return false;
}

using Implier = atg_implier;

// One level of case splits on the unjustified gates until nothing more is
// learned or the implier's work passes `limit`; false when every case of
// some gate conflicts (the proof). A case counts as a conflict too when
// `open` finds no path left for the effect; `open_work` is what one such
// check costs.
template <class Open>
bool learn(Implier& im, long limit, const Open& open, long open_work) {
  std::vector<int8_t> common(static_cast<std::size_t>(no_gate), X), seen(static_cast<std::size_t>(no_gate), X);
  long scanned = 0;  // gates looked at in the passes, counted as work too
  std::vector<int> learned;  // one gate's case values, kept in capacity from gate to gate
  for (bool changed = true; changed;) {
    changed = false;
    scanned += no_gate;
    for (int g = 1; g < no_gate; ++g) {
      if (!im.unjustified(g)) continue;
      const atg_gate* r = G(g);
      const int c = controlling(r->type);
      learned.clear();
      bool any_case = false, undecidable = false;
      for (int i = 0; i < r->no_fanin && !undecidable; ++i) {
        const int x = r->fanin[i];
        if (x == 0) undecidable = true;  // an undriven input may be the one
        if (undecidable || im.value(x) != X) continue;
        if (im.work() + scanned > limit) return true;
        const std::size_t at = im.mark();
        scanned += open_work;
        const bool ok = im.assign(x, c) && im.propagate() && open(im);
        if (ok) {
          const auto tr = im.trail();
          if (!any_case) {
            for (std::size_t k = at; k < tr.size(); ++k) {
              common[static_cast<std::size_t>(tr[k])] = static_cast<int8_t>(im.value(tr[k]));
              learned.push_back(tr[k]);
            }
          } else {
            for (std::size_t k = at; k < tr.size(); ++k) seen[static_cast<std::size_t>(tr[k])] = static_cast<int8_t>(im.value(tr[k]));
            for (int& l : learned)
              if (l > 0 && seen[static_cast<std::size_t>(l)] != common[static_cast<std::size_t>(l)]) {
                common[static_cast<std::size_t>(l)] = X;
                l = 0;
              }
            for (std::size_t k = at; k < tr.size(); ++k) seen[static_cast<std::size_t>(tr[k])] = X;
          }
          any_case = true;
        }
        im.undo(at);
      }
      if (undecidable) {
        for (int l : learned) common[static_cast<std::size_t>(l)] = X;
        continue;
      }
      if (!any_case) return false;
      bool ok = true;
      for (int l : learned) {
        if (l == 0) continue;
        const int v = common[static_cast<std::size_t>(l)];
        common[static_cast<std::size_t>(l)] = X;
        if (ok && im.value(l) == X) {
          ok = im.assign(l, v);
          changed = true;
        }
      }
      if (!ok || !im.propagate() || !open(im)) return false;
    }
  }
  return true;
}

}  // namespace

bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value) {
  return atg_proves_untestable(gate, input_fault, input_index, stuck_value, atg_implier_supported_order());
}

bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order) {
  if (order.empty()) return false;
  Implier im;
  return atg_proves_untestable(gate, input_fault, input_index, stuck_value, order, im);
}

namespace {

// Resets the proof's implier however the proof returns.
struct reset_on_return {
  Implier& im;
  ~reset_on_return() { im.reset(); }
};

}  // namespace

bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order,
                           Implier& im) {
  if (order.empty()) return false;
  const reset_on_return resets{im};
  const atg_gate* site = G(gate);
  const int driver = input_fault ? site->fanin[input_index] : gate;
  if (driver == 0) return false;

  // The gates the effect can reach from the faulty gate, and among them
  // those with a path on to an output (live: 1, or 3 where an effect on
  // the gate's output is observed at once, observed_at).
  // A fault on a flip-flop's input is observed there; the effect of one on
  // its output starts at the output. No effect passes a flip-flop.
  const bool observed_at_site = input_fault && cut(gate);
  // The reached gates in the order, for the passes below, which read
  // nothing of the others.
  const atg_implier::fault_reach fault_reach = atg_implier::reach_of(gate, order, !observed_at_site);
  const std::vector<uint8_t>& reach = fault_reach.marked;
  const std::vector<int>& reached = fault_reach.gates;
  std::vector<uint8_t> live(static_cast<std::size_t>(no_gate), 0);
  for (auto k = reached.rbegin(); k != reached.rend() && !observed_at_site; ++k) {
    const int g = *k;
    const bool observed = observed_at(g);
    bool l = observed;
    const atg_gate* r = G(g);
    for (int i = 0; i < r->no_fanout && !l; ++i) l = live[static_cast<std::size_t>(r->fanout[i])] != 0;
    live[static_cast<std::size_t>(g)] = static_cast<uint8_t>(observed ? 3 : l ? 1 : 0);
  }
  if (observed_at_site) live[static_cast<std::size_t>(gate)] = observed_at(gate) ? 3 : 1;
  // No path to an output or a flip-flop: nothing can observe the fault.
  if (!live[static_cast<std::size_t>(gate)]) return true;
  const auto observed_at_live = [&live](int g) { return (live[static_cast<std::size_t>(g)] & 2) != 0; };

  // Dominators: in topological order, a gate that every edge leaving the
  // gates before it enters lies on every path to an output.
  std::vector<int> dominators;
  if (input_fault) dominators.push_back(gate);
  std::vector<int> entering(static_cast<std::size_t>(no_gate), 0);
  long pending = 0;
  for (int g : reached) {
    if (!live[static_cast<std::size_t>(g)] || observed_at_site) continue;
    const std::size_t gi = static_cast<std::size_t>(g);
    if (g != gate && pending == entering[gi]) dominators.push_back(g);
    pending -= entering[gi];
    const atg_gate* r = G(g);
    for (int i = 0; i < r->no_fanout; ++i) {
      if (cut(r->fanout[i]) || !live[static_cast<std::size_t>(r->fanout[i])]) continue;
      ++pending;
      ++entering[static_cast<std::size_t>(r->fanout[i])];
    }
    if (observed_at_live(g)) ++pending;  // the edge to the outputs
  }

  bool ok = im.assign(driver, 1 - stuck_value);
  for (int d : dominators) {
    const atg_gate* r = G(d);
    if (!and_class(r->type)) continue;
    for (int i = 0; ok && i < r->no_fanin; ++i) {
      const int x = r->fanin[i];
      // The site's own net and the fault's reach are no side inputs.
      if (x == driver || reach[static_cast<std::size_t>(x)]) continue;
      ok = im.assign(x, 1 - controlling(r->type));
    }
  }
  // The gates the effect may pass, in order, for the path check: a test
  // needs a path from the site to an output or a flip-flop along gates of
  // which no input outside the fault's reach holds the controlling value
  // (that input is the same in both circuits and fixes the output).
  std::vector<int> cone;
  for (int g : reached)
    if (live[static_cast<std::size_t>(g)] && (!cut(g) || g == gate)) cone.push_back(g);
  // What the check reads of each gate of the cone, in flat lists made once
  // per proof: whether an effect there is observed, its readers in the
  // cone (a path goes on through them, listed by their place in the cone),
  // and for an AND-class gate its controlling value (else -1) and the
  // inputs whose value at it blocks the gate: outside the reach, at the
  // site (an input fault) every pin but the faulty one.
  const std::size_t cone_size = cone.size();
  std::vector<uint8_t> cone_observed(cone_size, 0);
  std::vector<int8_t> cone_controlling(cone_size, -1);
  std::vector<int> reader_start(cone_size + 1, 0), reader_in, side_start(cone_size + 1, 0), side_in;
  // Each gate's place in the cone (-1 outside it, where no effect passes).
  // Every gate of the cone is in the reach; a reader of one that is in the
  // cone comes after it. The site takes no path in: a flip-flop site may
  // read gates of its own cone through its cut.
  std::vector<int> place(static_cast<std::size_t>(no_gate), -1);
  for (std::size_t k = 0; k < cone_size; ++k) place[static_cast<std::size_t>(cone[k])] = static_cast<int>(k);
  for (std::size_t k = 0; k < cone_size; ++k) {
    const int g = cone[k];
    const atg_gate* r = G(g);
    cone_observed[k] = observed_at_live(g) ? 1 : 0;
    for (int i = 0; i < r->no_fanout; ++i) {
      const int at = place[static_cast<std::size_t>(r->fanout[i])];
      if (r->fanout[i] != gate && at >= 0) reader_in.push_back(at);
    }
    reader_start[k + 1] = static_cast<int>(reader_in.size());
    if (and_class(r->type)) {
      cone_controlling[k] = static_cast<int8_t>(controlling(r->type));
      for (int i = 0; i < r->no_fanin; ++i) {
        const int x = r->fanin[i];
        if (g == gate ? i == input_index : reach[static_cast<std::size_t>(x)] != 0) continue;
        side_in.push_back(x);
      }
    }
    side_start[k + 1] = static_cast<int>(side_in.size());
  }
  const int site_place = place[static_cast<std::size_t>(gate)];
  // The check runs once per case of the proof: its lists are read through
  // raw pointers taken here, as its stores to `seen` and `stack` could
  // alias a vector's own pointers, which would then be loaded again after
  // each.
  const uint8_t* const observed = cone_observed.data();
  const int8_t* const controlling_of = cone_controlling.data();
  const int* const readers_from = reader_start.data();
  const int* const readers_of = reader_in.data();
  const int* const side_from = side_start.data();
  const int* const side_of = side_in.data();
  // Per place in the cone, the check that last met it (a gate met once per
  // check: whether an effect passes it does not depend on the way in), and
  // the places met whose readers are still to be looked at.
  std::vector<int> seen_by(cone_size, 0), to_visit(cone_size);
  int* const seen = seen_by.data();
  int* const stack = to_visit.data();
  int check = 0;
  // Whether an effect can pass from the site to an observed gate: along
  // gates of the cone none of which is blocked by an input outside the
  // reach at the controlling value (at the site, for an input fault, every
  // pin but the faulty one). The walk stops at the first observed gate.
  auto open = [&](const Implier& v) {
    if (observed_at_site) return true;
    const int8_t* const val = v.values();
    const auto blocked = [&](int k) {
      const int c = controlling_of[k];
      if (c < 0) return false;
      for (int j = side_from[k]; j < side_from[k + 1]; ++j)
        if (val[side_of[j]] == c) return true;
      return false;
    };
    if (site_place < 0 || (input_fault && blocked(site_place))) return false;
    ++check;
    std::size_t n = 0;
    seen[site_place] = check;
    stack[n++] = site_place;
    while (n != 0) {
      const int k = stack[--n];
      if (observed[k]) return true;
      for (int j = readers_from[k]; j < readers_from[k + 1]; ++j) {
        const int r = readers_of[j];
        if (seen[r] == check) continue;
        seen[r] = check;
        if (!blocked(r)) stack[n++] = r;
      }
    }
    return false;
  };
  if (!ok || !im.propagate() || !open(im)) return true;
  return !learn(im, im.work() + kWorkPerGate * no_gate, open, static_cast<long>(cone.size()));
}
