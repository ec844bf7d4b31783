// vlogdump's strength and delay rules.
#include "tools/dump/vlog_params.h"

#include <algorithm>

#include "lib/xpt/xpt_prim.h"

namespace {

constexpr const char* kStrength0[8] = {"highz0  ", "small0  ", "medium0 ", "weak0   ",
                                       "large0  ", "pull0   ", "strong0 ", "supply0 "};
constexpr const char* kStrength1[8] = {"highz1  ", "small1  ", "medium1 ", "weak1   ",
                                       "large1  ", "pull1   ", "strong1 ", "supply1 "};

}  // namespace

// A code outside the table yields "?" instead of an out-of-range read; vlogdump has
// vlog_check_params refuse such codes before it prints.
const char* vlog_strength0(int32_t code) { return code >= 0 && code < 8 ? kStrength0[code] : "?"; }
const char* vlog_strength1(int32_t code) { return code >= 0 && code < 8 ? kStrength1[code] : "?"; }

// Picks the clauses from type and word count; a combination that no branch matches keeps the
// defaults, and so prints no clause.
vlog_plan vlog_plan_of(const comp_rec& c, bool vhdl_circuit) {
  vlog_plan p;
  const int32_t t = c.type();
  // The cap keeps the copy inside `w`; slots past `n` stay 0, so later branches may read them.
  const int32_t n = std::min(c.nparams(), PRT_MAX_PARAMS);
  int32_t w[PRT_MAX_PARAMS + 1] = {};  // w[1] .. w[14], 0 beyond n
  for (int32_t k = 0; k < n; ++k) w[k + 1] = c.params()[k];
  auto pair = [&](bool always) {
    if (n < 2) return;
    // Codes 6 and 6 (strong0, strong1) sum to 12 and get no clause, as that is Verilog's default.
    // The sum is 64-bit because the words are still unchecked here and could overflow.
    if (!always && static_cast<int64_t>(w[n - 1]) + w[n] == 12) return;
    p.strength = vlog_plan::STRENGTH_PAIR;
    p.s0 = w[n - 1];
    p.s1 = w[n];
  };
  // print_delays indexes `values` by fixed position, so the list must hold 2, 3, 6 or 9 entries to
  // match the kind `d`.
  auto take = [&](vlog_plan::Delay d, std::initializer_list<int> idx) {
    p.delay = d;
    for (int k : idx) p.values.push_back(w[k]);
  };
  if (vhdl_circuit) {
    if (t == BUFF || t == INVF) pair(true);
    // Leaves DELAY_NONE: an empty DELAY_LIST would print "#(" without its closing parenthesis.
    if (n == 0) return p;
    p.delay = vlog_plan::DELAY_LIST;
    // Verilog takes at most three delays (rise, fall, turn-off) on the
    // three-state and switch primitives, two on the others and none on
    // pullup and pulldown: the other generic words do not print.
    if (t == TSB || t == TSI) {
      // Each delay is the larger of two words: w[1] = 2 and w[9] = 5 print 5. With fewer than nine
      // words w[9] is 0.
      p.values = {std::max(w[1], w[9]), std::max(w[2], w[7]), std::max(w[6], w[8])};
    } else if (t == PULLUP || t == PULLDOWN) {
      p.delay = vlog_plan::DELAY_NONE;
    } else if (n >= 5 && n <= 7) {
      p.values = {w[1], w[2]};
    } else if (prt_bufif_group(t) || prt_switch_group(t) || prt_wired_group(t)) {
      p.values = {w[1], w[2]};
      if (n >= 6) p.values.push_back(w[6]);
    } else {
      p.values.assign(w + 1, w + 1 + std::min(n, 2));
    }
    return p;
  }
  // For gates, 2 words are two delays and 6 are two min:typ:max triples; 4 and 8 add a strength
  // pair at the end.
  if (prt_gate_group(t)) {
    if (n == 2) take(vlog_plan::DELAY_TWO, {1, 2});
    if (n == 4) { pair(false); take(vlog_plan::DELAY_TWO, {1, 2}); }
    if (n == 6) take(vlog_plan::DELAY_TWO_MTM, {1, 2, 3, 4, 5, 6});
    if (n == 8) { pair(false); take(vlog_plan::DELAY_TWO_MTM, {1, 2, 3, 4, 5, 6}); }
  } else if (prt_bufif_group(t)) {
    // Only the column count that print_delays passes to prt_bump, not the printed values.
    p.three_estimate = 10;
    if (n == 3) take(vlog_plan::DELAY_THREE, {1, 2, 3});
    if (n == 5) { pair(false); take(vlog_plan::DELAY_THREE, {1, 2, 3}); }
    if (n == 9) take(vlog_plan::DELAY_THREE_MTM, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    if (n == 11) { pair(false); take(vlog_plan::DELAY_THREE_MTM, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }
  } else if (prt_switch_group(t) || prt_wired_group(t)) {
    p.three_estimate = prt_switch_group(t) ? 12 : 13;
    if (n == 3) take(vlog_plan::DELAY_THREE, {1, 2, 3});
    if (n == 9) take(vlog_plan::DELAY_THREE_MTM, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  } else if (t == PULLUP && n >= 1) {
    p.strength = vlog_plan::STRENGTH_PULL1;
    // s0 stays 0, and vlog_check_params does not test it for a lone pull1 strength.
    p.s1 = w[n];
  } else if (t == PULLDOWN && n >= 1) {
    p.strength = vlog_plan::STRENGTH_PULL0;
    p.s0 = w[n];
  } else if (t == BUFF || t == INVF) {
    pair(true);
  }
  return p;
}

// Tests the plan that will be printed, not the raw words: a gate's pair 4 and 8 sums to 12, is
// dropped, and so is not refused. The count check comes first because vlog_plan_of silently cuts
// extra words.
void vlog_check_params() {
  prt_check_param_counts();
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    const comp_rec& c = prt.comps[static_cast<size_t>(i)];
    if (!prt_has_params(c.type())) continue;
    const vlog_plan p = vlog_plan_of(c, prt.vhdl_ckt_file_flag != 0);
    const bool bad0 = (p.strength == vlog_plan::STRENGTH_PAIR || p.strength == vlog_plan::STRENGTH_PULL0) &&
                      (p.s0 < 0 || p.s0 > 7);
    const bool bad1 = (p.strength == vlog_plan::STRENGTH_PAIR || p.strength == vlog_plan::STRENGTH_PULL1) &&
                      (p.s1 < 0 || p.s1 > 7);
    if (bad0 || bad1)
      prt_ckt_fail("element %d %s: strength code %d outside 0..7", i, c.name.c_str(), bad0 ? p.s0 : p.s1);
  }
}

// An empty list means that the type carries parameters but this element has none, unlike nullopt.
// The copy is not capped at PRT_MAX_PARAMS.
std::optional<std::vector<int32_t>> get_par_list(int32_t element) {
  if (element < 1 || element > prt.nbr_comps) return std::nullopt;
  const comp_rec& c = prt.comps[static_cast<size_t>(element)];
  if (!prt_has_params(c.type())) return std::nullopt;
  const int32_t n = std::max(c.nparams(), 0);
  return std::vector<int32_t>(c.params(), c.params() + n);
}
