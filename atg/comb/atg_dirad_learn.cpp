// Static learning for the combinational D-algorithm (atg_dirad_learn.h).
#include "atg/atg_dirad_learn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_gate.h"
#include "atg/atg_gate_rules.h"
#include "atg/atg_implier.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using atg_rules::G;
using atg_rules::val;

// A literal is line g at value v: 2g + v.
constexpr int lit(int g, int v) { return 2 * g + v; }
constexpr int neg(int l) { return l ^ 1; }
constexpr int line_of(int l) { return l >> 1; }

// Past this many direct implications in all the table is not built: the
// learning would cost more than the search it shortens.
constexpr std::size_t max_direct = std::size_t{1} << 25;

// The learned implications of one model, found again only for another.
struct learned_table {
  uint64_t key = 0;
  bool have_key = false;
  // A D flip-flop of the model the table was last built for, which left it
  // empty (the learning is made for combinational models only); -1 when
  // none did.
  int flip_flop = -1;
  std::vector<int> start;            // per literal, into lits
  std::vector<int> lits;             // what each literal implies
  std::vector<uint8_t> impossible;   // per literal: the line never takes it
  std::vector<uint8_t> reach;        // per gate: inside the fault's reach
  int reach_site = -1;
  bool enabled = true;
  long count = 0, impossible_count = 0;
};

learned_table& table() {
  static learned_table t;
  return t;
}

// A digest of the model's structure: element types and connections.
uint64_t model_key() {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](uint64_t x) { h = (h ^ x) * 1099511628211ULL; };
  mix(static_cast<uint64_t>(no_gate));
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = G(g);
    mix(static_cast<uint64_t>(r->type));
    mix(static_cast<uint64_t>(r->no_fanin));
    for (int i = 0; i < r->no_fanin; ++i) mix(static_cast<uint64_t>(r->fanin[i]));
    mix(static_cast<uint64_t>(r->no_fanout));
  }
  return h;
}

// The first D flip-flop of the model, or -1 when it has none.
int first_flip_flop() {
  for (int g = 1; g < no_gate; ++g)
    if (G(g)->type == DFF1) return g;
  return -1;
}

void build(learned_table& t) {
  t.start.clear();
  t.lits.clear();
  t.impossible.clear();
  t.reach.clear();
  t.reach_site = -1;
  t.count = t.impossible_count = 0;
  t.flip_flop = -1;
  if (no_gate < 2) return;
  t.flip_flop = first_flip_flop();
  if (t.flip_flop >= 0 || atg_implier_supported_order().empty()) return;
  const std::size_t nl = 2 * static_cast<std::size_t>(no_gate);
  // What each literal implies directly, sorted per literal.
  std::vector<int> dstart(nl + 1, 0), direct;
  std::vector<uint8_t> impossible(nl, 0);
  atg_implier imp;
  for (int g = 1; g < no_gate; ++g) {
    for (int v = 0; v <= 1; ++v) {
      const int a = lit(g, v);
      dstart[static_cast<std::size_t>(a)] = static_cast<int>(direct.size());
      const std::size_t m = imp.mark();
      if (!imp.assign(g, v) || !imp.propagate()) {
        impossible[static_cast<std::size_t>(a)] = 1;
      } else {
        const auto& trail = imp.trail();
        const std::size_t from = direct.size();
        for (std::size_t k = m; k < trail.size(); ++k)
          if (trail[k] != g) direct.push_back(lit(trail[k], imp.value(trail[k])));
        std::sort(direct.begin() + static_cast<std::ptrdiff_t>(from), direct.end());
      }
      imp.undo(m);
      if (direct.size() > max_direct) return;
    }
  }
  dstart[2] = dstart[0] = dstart[1] = 0;
  dstart[nl] = static_cast<int>(direct.size());
  auto implies = [&](int a, int b) {
    const auto first = direct.begin() + dstart[static_cast<std::size_t>(a)];
    const auto last = direct.begin() + dstart[static_cast<std::size_t>(a) + 1];
    return std::binary_search(first, last, b);
  };
  // a => b gives not b => not a; kept where the direct implication of
  // not b misses it, with its own contrapositive a => b beside it so that
  // either line's assignment finds the clash.
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t a = 2; a < nl; ++a) {
    for (int k = dstart[a]; k < dstart[a + 1]; ++k) {
      const int b = direct[static_cast<std::size_t>(k)];
      const int nb = neg(b), na = neg(static_cast<int>(a));
      if (impossible[static_cast<std::size_t>(nb)] || implies(nb, na)) continue;
      pairs.emplace_back(nb, na);
      pairs.emplace_back(static_cast<int>(a), b);
    }
  }
  t.start.assign(nl + 1, 0);
  for (const auto& p : pairs) ++t.start[static_cast<std::size_t>(p.first) + 1];
  for (std::size_t a = 0; a < nl; ++a) t.start[a + 1] += t.start[a];
  t.lits.resize(pairs.size());
  std::vector<int> fill(t.start.begin(), t.start.end() - 1);
  for (const auto& p : pairs) t.lits[static_cast<std::size_t>(fill[static_cast<std::size_t>(p.first)]++)] = p.second;
  t.impossible = std::move(impossible);
  t.count = static_cast<long>(pairs.size() / 2);
  t.impossible_count = static_cast<long>(std::count(t.impossible.begin(), t.impossible.end(), 1));
  if (t.count == 0 && t.impossible_count == 0) t.start.clear();
}

// The site gate and every gate it feeds.
void mark_reach(learned_table& t, int site) {
  t.reach.assign(static_cast<std::size_t>(no_gate), 0);
  std::vector<int> work{site};
  t.reach[static_cast<std::size_t>(site)] = 1;
  while (!work.empty()) {
    const atg_gate* r = G(work.back());
    work.pop_back();
    for (int i = 0; i < r->no_fanout; ++i) {
      const int f = r->fanout[i];
      if (!t.reach[static_cast<std::size_t>(f)]) t.reach[static_cast<std::size_t>(f)] = 1, work.push_back(f);
    }
  }
  t.reach_site = site;
}

// Whether the value v on line g leaves no choice to the justification: a
// primary input, or a value the backward implication carries to every
// input (an AND-class gate at its non-controlled output value, an
// inverter or a buffer).
bool settled_by_its_inputs(int g, int v) {
  const int t = G(g)->type;
  if (t == ATG_PI_GATE) return true;
  if (t == INV || t == BUF || t == BUFF || t == DEL) return true;
  if (!atg_and_class(t)) return false;
  return v != (atg_controlling(t) ^ atg_inverting(t));
}

}  // namespace

void atg_learn_prepare() {
  learned_table& t = table();
  // Every model with a D flip-flop gets the same empty table: while the
  // gate that emptied it is still one, the model need not be read again.
  if (t.have_key && t.flip_flop >= 1 && t.flip_flop < no_gate && G(t.flip_flop)->type == DFF1) return;
  const uint64_t key = model_key();
  if (t.have_key && t.key == key) return;
  t.key = key;
  t.have_key = true;
  build(t);
}

bool atg_learned_imply(int site, int* seen) {
  learned_table& t = table();
  if (!t.enabled || t.start.empty()) {
    *seen = no_setco;
    return false;
  }
  if (t.reach_site != site || t.reach.size() != static_cast<std::size_t>(no_gate)) mark_reach(t, site);
  const mod_link* n = setco;
  int i = 0;
  for (; i < *seen && n != nullptr; ++i) n = n->next;
  // Appended entries are walked too, so chains of learned values follow.
  // A line takes an implied value only where that leaves the
  // justification no choice (settled_by_its_inputs); any other value would
  // be one more line for it to produce, which costs more than the
  // contradictions it shows (the multiplier gives up more often).
  for (; i < no_setco && n != nullptr; ++i, n = n->next) {
    const int h = n->gate;
    if (h <= 0 || h >= no_gate || t.reach[static_cast<std::size_t>(h)]) continue;
    const int v = val(h);
    if (v != 0 && v != 1) continue;
    const int a = lit(h, v);
    if (t.impossible[static_cast<std::size_t>(a)]) return true;
    for (int k = t.start[static_cast<std::size_t>(a)]; k < t.start[static_cast<std::size_t>(a) + 1]; ++k) {
      const int b = t.lits[static_cast<std::size_t>(k)];
      const int g = line_of(b);
      if (t.reach[static_cast<std::size_t>(g)]) continue;
      const int w = val(g);
      if (w == ATG_VX && settled_by_its_inputs(g, b & 1)) {
        atg_rules::setv(g, b & 1);
        add_to_setco(g, 0);
        if (G(g)->no_fanout > 0) aug_modin(g, -1);
      } else if (w == (1 - (b & 1))) {
        return true;
      }
    }
  }
  *seen = no_setco;
  return false;
}

void atg_learn_set_enabled(bool on) { table().enabled = on; }

long atg_learned_count() { return table().count; }
long atg_learned_impossible() { return table().impossible_count; }
