// Controllability rules by primitive type: one element's output numbers
// from its input nets (see tap.h for the numbers and the arithmetic).
#include <algorithm>

#include "duve/tap.h"
#include "duve/tap_internal.h"

using namespace tap_detail;

namespace {

// Simple gates: the minimum or the clamped sum of a shorthand over all
// inputs (an input net on two pins counts twice).
template <class F>
uint64_t min_over(int el, F f) {
  // Starting at TAP_INF makes an element without inputs come out as unreachable.
  uint64_t m = TAP_INF;
  for (int k = 1; k <= in_count(el); ++k) m = std::min<uint64_t>(m, f(in_net(el, k)));
  return m;
}
template <class F>
uint64_t sum_over(int el, F f) {
  // Clamping at each step keeps the sum infinite once one input is infinite; without inputs the
  // sum is 0.
  uint64_t s = 0;
  for (int k = 1; k <= in_count(el); ++k) s = clamp(s + f(in_net(el, k)));
  return s;
}

// Handles AND (16), NAND (17), OR (18) and NOR (19). For an AND whose inputs have CC0 of 1 and 4
// and CC1 of 2 and 3, any_c is 1 and all_c is 5, so the output gets CC0A = 2 and CC1A = 6. A NAND
// with the same inputs gets CC1A = 2 and CC0A = 6.
bool eval_simple(int el, int t) {
  const int o = out_net(el);
  bool c = false;
  // AND: 0 by any input at 0, 1 by all at 1; OR the mirror; NAND/NOR invert.
  const bool and_like = t == 16 || t == 17;
  const bool invert = t == 17 || t == 19;
  uint64_t any_c, all_c, any_s, all_s;
  if (and_like) {
    any_c = min_over(el, cont_c0), all_c = sum_over(el, cont_c1);
    any_s = min_over(el, cont_s0), all_s = sum_over(el, cont_s1);
  } else {
    any_c = min_over(el, cont_c1), all_c = sum_over(el, cont_c0);
    any_s = min_over(el, cont_s1), all_s = sum_over(el, cont_s0);
  }
  // Output value reached by "any input" is 0 for AND, 1 for OR; inverted for NAND/NOR.
  const bool any_gives_zero = and_like != invert;
  // any0 is the index of the value that a single input can force, all0 the one that needs all
  // inputs; despite the names, either can stand for output 1.
  const int any0 = any_gives_zero ? CC0A : CC1A, all0 = any_gives_zero ? CC1A : CC0A;
  c |= lower(o, any0, any_c + 1);
  if (all_c < TAP_INF) c |= lower(o, all0, all_c + 1);
  // No 1 is added here: a gate costs one combinational step but no sequential one.
  c |= lower(o, any0 + 9, any_s);
  c |= lower(o, all0 + 9, all_s);
  return c;
}

// Equal inputs give 0 and different inputs give 1, so each value has two ways and the cheaper is
// taken. Only pins 1 and 2 are read.
uint64_t xor_cont_c0(int el) {
  const int a = in_net(el, 1), b = in_net(el, 2);
  return std::min<uint64_t>(uint64_t{cont_c0(a)} + cont_c0(b), uint64_t{cont_c1(a)} + cont_c1(b));
}
uint64_t xor_cont_c1(int el) {
  const int a = in_net(el, 1), b = in_net(el, 2);
  return std::min<uint64_t>(uint64_t{cont_c0(a)} + cont_c1(b), uint64_t{cont_c1(a)} + cont_c0(b));
}
uint64_t xor_cont_s0(int el) {
  const int a = in_net(el, 1), b = in_net(el, 2);
  return std::min<uint64_t>(uint64_t{cont_s0(a)} + cont_s0(b), uint64_t{cont_s1(a)} + cont_s1(b));
}
uint64_t xor_cont_s1(int el) {
  const int a = in_net(el, 1), b = in_net(el, 2);
  return std::min<uint64_t>(uint64_t{cont_s0(a)} + cont_s1(b), uint64_t{cont_s1(a)} + cont_s0(b));
}

bool eval_parity(int el, int t) {
  // The xor_ helpers read pin 2, so an element with fewer than two inputs must not reach them.
  if (in_count(el) < 2) return false;
  const int o = out_net(el);
  const uint64_t e0 = xor_cont_c0(el), e1 = xor_cont_c1(el), s0 = xor_cont_s0(el), s1 = xor_cont_s1(el);
  const bool x = t == 24;
  // With CC0/CC1 of 1/2 on pin 1 and 3/5 on pin 2, e0 = min(4, 7) = 4 and e1 = min(6, 5) = 5. Type
  // 24 then gets CC0A = 5 and CC1A = 6; type 25 gets them swapped.
  bool c = lower(o, CC0A, (x ? e0 : e1) + 1);
  c |= lower(o, CC1A, (x ? e1 : e0) + 1);
  c |= lower(o, SC0A, x ? s0 : s1);
  c |= lower(o, SC1A, x ? s1 : s0);
  return c;
}

// A value at the output costs the data value plus the enabling level. With data CC0 = 3 and an
// active-high enable of CC1 = 2 and CC0 = 1, CC0A is 3 + 2 + 1 = 6, while CCW and CCZ are 1 + 1 =
// 2.
bool tristate_cont(int el, int en_pin, int data_pin, bool active_low, bool inverting) {
  const int o = out_net(el), en = in_net(el, en_pin), d = in_net(el, data_pin);
  const uint64_t on = active_low ? cont_c0(en) : cont_c1(en), off = active_low ? cont_c1(en) : cont_c0(en);
  const uint64_t son = active_low ? cont_s0(en) : cont_s1(en), soff = active_low ? cont_s1(en) : cont_s0(en);
  const uint64_t v0 = inverting ? cont_c1(d) : cont_c0(d), v1 = inverting ? cont_c0(d) : cont_c1(d);
  const uint64_t sv0 = inverting ? cont_s1(d) : cont_s0(d), sv1 = inverting ? cont_s0(d) : cont_s1(d);
  bool c = lower(o, CC0A, v0 + on + 1);
  c |= lower(o, CC1A, v1 + on + 1);
  // Switching off both floats the output and keeps it out of the way, whatever the data input
  // does.
  c |= lower(o, CCW, off + 1);
  c |= lower(o, CCZ, off + 1);
  c |= lower(o, SC0A, sv0 + son);
  c |= lower(o, SC1A, sv1 + son);
  c |= lower(o, SCW, soff);
  c |= lower(o, SCZ, soff);
  return c;
}

// Gate costs of a switch: conducting and open, combinational and sequential.
struct switch_cost {
  uint64_t on, off, son, soff;
};

switch_cost gate_cost(int el, int t) {
  if (t == 98 || t == 99) {
    const int ng = in_net(el, 2), pg = in_net(el, 3);
    // Two gate pins in parallel: either one conducting is enough, so on is the minimum, but both
    // must be open, so off is the dearer of the two. Opening costs of 3 and 5 give 5, not 8.
    return {std::min(cont_c1(ng), cont_c0(pg)), std::max(cont_c0(ng), cont_c1(pg)),
            std::min(cont_s1(ng), cont_s0(pg)), std::max(cont_s0(ng), cont_s1(pg))};
  }
  const int g = in_net(el, 2);
  if (t == 90 || t == 92) return {cont_c1(g), cont_c0(g), cont_s1(g), cont_s0(g)};
  return {cont_c0(g), cont_c1(g), cont_s0(g), cont_s1(g)};
}

bool eval_switch(int el, int t) {
  const int o = out_net(el), s = in_net(el, 1);
  const switch_cost g = gate_cost(el, t);
  bool c = false;
  // These types pass each strength on unchanged, including W and Z: a source that floats also
  // floats the output through the conducting switch. The remaining types fall through to the code
  // below, which weakens active to passive.
  if (t == 90 || t == 91 || t == 98) {
    c |= lower(o, CCZ, g.off + 1);
    c |= lower(o, CCW, g.off + 1);
    c |= lower(o, SCZ, g.soff);
    c |= lower(o, SCW, g.soff);
    for (int x = CC0A; x <= CCZ; ++x) {
      c |= lower(o, x, g.on + num(s, x) + 1);
      c |= lower(o, x + 9, g.son + num(s, x + 9));
    }
    return c;
  }
  c |= lower(o, CCZ, g.off + 1);
  // The output of these types is never active, so keeping it out of the way costs the minimum;
  // this equals the seed in tap_init_seeds.
  c |= lower(o, CCW, 1);
  c |= lower(o, SCZ, g.soff);
  c |= lower(o, SCW, 0);
  // An active or a passive source both arrive as passive, hence the minimum of the two; CC0A and
  // CC1A are not written on this path.
  c |= lower(o, CC0P, g.on + tap_min(num(s, CC0A), num(s, CC0P)) + 1);
  c |= lower(o, SC0P, g.son + tap_min(num(s, SC0A), num(s, SC0P)));
  c |= lower(o, CC1P, g.on + tap_min(num(s, CC1A), num(s, CC1P)) + 1);
  c |= lower(o, SC1P, g.son + tap_min(num(s, SC1A), num(s, SC1P)));
  // CCW is left out because it already holds its lowest value.
  for (int x : {CC0F, CC1F, CCZ}) {
    c |= lower(o, x, g.on + num(s, x) + 1);
    c |= lower(o, x + 9, g.son + num(s, x + 9));
  }
  return c;
}

bool eval_strength_buffer(int el, bool invert) {
  const int o = out_net(el), in = in_net(el, 1);
  const int s0 = el_array[el].strength % 3, s1 = el_array[el].strength / 3;
  // The input's entries that give the 0 and the 1 output.
  const int a0 = invert ? CC1A : CC0A, a1 = invert ? CC0A : CC1A;
  // p0 is the cost of an actively or passively driven input, since a0 + 1 is the passive entry of
  // the same value; q0 also admits a floating input. The offsets 9 and 10 are their sequential
  // counterparts.
  const uint64_t p0 = tap_min(num(in, a0), num(in, a0 + 1)), q0 = invert ? cont_c1(in) : cont_c0(in);
  const uint64_t sp0 = tap_min(num(in, a0 + 9), num(in, a0 + 10)), sq0 = invert ? cont_s1(in) : cont_s0(in);
  const uint64_t p1 = tap_min(num(in, a1), num(in, a1 + 1)), q1 = invert ? cont_c0(in) : cont_c1(in);
  const uint64_t sp1 = tap_min(num(in, a1 + 9), num(in, a1 + 10)), sq1 = invert ? cont_s0(in) : cont_s1(in);
  bool c = false;
  // Writes one output value at its configured strength. A passive output also satisfies W, and a
  // floating one both W and Z. With strength 3 (0 active, 1 passive) and a non-inverting element
  // whose input costs are p0 = 4 and p1 = 6, CC0A becomes 4 while CC1P and CCW become 6.
  auto row = [&](int strength, int base, uint64_t p, uint64_t q, uint64_t sp, uint64_t sq) {
    if (strength == 0) {
      c |= lower(o, base, p);
      c |= lower(o, base + 9, sp);
    } else if (strength == 1) {
      c |= lower(o, base + 1, p);
      c |= lower(o, CCW, p);
      c |= lower(o, base + 10, sp);
      c |= lower(o, SCW, sp);
    } else {
      c |= lower(o, base + 2, q);
      c |= lower(o, CCW, q);
      c |= lower(o, CCZ, q);
      c |= lower(o, base + 11, sq);
      c |= lower(o, SCW, sq);
      c |= lower(o, SCZ, sq);
    }
  };
  row(s0, CC0A, p0, q0, sp0, sq0);
  row(s1, CC1A, p1, q1, sp1, sq1);
  // When both values come out floating, W and Z hold regardless of the input, so they drop to the
  // same minimum as the seeds.
  if (s0 == 2 && s1 == 2) {
    c |= lower(o, CCW, 1);
    c |= lower(o, CCZ, 1);
    c |= lower(o, SCW, 0);
    c |= lower(o, SCZ, 0);
  }
  // A floating input floats the output whatever the configured strengths, so Z and the floating
  // values are carried across, exchanged when inverting.
  c |= lower(o, CCW, num(in, CCZ));
  c |= lower(o, CCZ, num(in, CCZ));
  c |= lower(o, SCW, num(in, SCZ));
  c |= lower(o, SCZ, num(in, SCZ));
  c |= lower(o, CC0F, num(in, invert ? CC1F : CC0F));
  c |= lower(o, CC1F, num(in, invert ? CC0F : CC1F));
  c |= lower(o, SC0F, num(in, invert ? SC1F : SC0F));
  c |= lower(o, SC1F, num(in, invert ? SC0F : SC1F));
  return c;
}

// Wired nets: each input is one driver of the shared net. The sums over
// the other drivers are one total minus the driver's own term, clamped.
bool eval_wired(int el, int t, int seq) {
  const int o = out_net(el), n = in_count(el);
  // seq is 0 or 9 and shifts each index to the combinational or the sequential half, so one body
  // serves both.
  const int c0a = CC0A + seq, c0p = CC0P + seq, c0f = CC0F + seq, c1a = CC1A + seq, c1p = CC1P + seq,
            c1f = CC1F + seq, w = CCW + seq, z = CCZ + seq;
  // The totals stay unclamped so that one driver's term can be subtracted exactly. With W costs of
  // 2, 99999999 and 3 the total is 100000004, and the others of the second driver cost 5; a total
  // clamped first would leave 0.
  uint64_t t_w = 0, t_z = 0, t_wa0 = 0, t_wa1 = 0, t_zp0 = 0, t_zp1 = 0, t_f0 = 0, t_f1 = 0;
  for (int k = 1; k <= n; ++k) {
    const int d = in_net(el, k);
    t_w += num(d, w), t_z += num(d, z), t_f0 += num(d, c0f), t_f1 += num(d, c1f);
    // Another driver does not disturb an active value if it is out of the way or actively drives
    // the same value, so the cheaper of the two is summed. The passive sums do the same with Z.
    t_wa0 += tap_min(num(d, w), num(d, c0a)), t_wa1 += tap_min(num(d, w), num(d, c1a));
    t_zp0 += tap_min(num(d, z), num(d, c0p)), t_zp1 += tap_min(num(d, z), num(d, c1p));
  }
  uint64_t m0a = TAP_INF, m0p = TAP_INF, m0f = TAP_INF, m1a = TAP_INF, m1p = TAP_INF, m1f = TAP_INF;
  for (int k = 1; k <= n; ++k) {
    const int d = in_net(el, k);
    const uint64_t ow = clamp(t_w - num(d, w)), oz = clamp(t_z - num(d, z));
    const uint64_t owa0 = clamp(t_wa0 - tap_min(num(d, w), num(d, c0a)));
    const uint64_t owa1 = clamp(t_wa1 - tap_min(num(d, w), num(d, c1a)));
    const uint64_t ozp0 = clamp(t_zp0 - tap_min(num(d, z), num(d, c0p)));
    const uint64_t ozp1 = clamp(t_zp1 - tap_min(num(d, z), num(d, c1p)));
    if (t == 33) {  // wired AND: one driver at 0 wins
      m0a = std::min<uint64_t>(m0a, num(d, c0a));
      m0p = std::min<uint64_t>(m0p, num(d, c0p) + ow);
      m0f = std::min<uint64_t>(m0f, num(d, c0f) + oz);
      m1a = std::min<uint64_t>(m1a, num(d, c1a) + owa1);
      m1p = std::min<uint64_t>(m1p, num(d, c1p) + ozp1);
    } else if (t == 34) {  // wired OR: one driver at 1 wins
      m0a = std::min<uint64_t>(m0a, num(d, c0a) + owa0);
      m0p = std::min<uint64_t>(m0p, num(d, c0p) + ozp0);
      m1a = std::min<uint64_t>(m1a, num(d, c1a));
      m1p = std::min<uint64_t>(m1p, num(d, c1p) + ow);
      m1f = std::min<uint64_t>(m1f, num(d, c1f) + oz);
    } else {  // buses: one driver active, the others out of the way
      // With CC0A of 3 and 7 and W of 2 and 1, t_wa0 is 2 + 1 = 3. Driver 1 costs 3 + 1 = 4 and
      // driver 2 costs 7 + 2 = 9, so m0a is 4.
      m0a = std::min<uint64_t>(m0a, num(d, c0a) + owa0);
      m0p = std::min<uint64_t>(m0p, num(d, c0p) + ozp0);
      m1a = std::min<uint64_t>(m1a, num(d, c1a) + owa1);
      m1p = std::min<uint64_t>(m1p, num(d, c1p) + ozp1);
    }
  }
  // A floating value needs every driver floating at that value, except for the winning value of a
  // wired AND or OR, which the loop has already worked out.
  if (t != 33) m0f = clamp(t_f0);
  if (t != 34) m1f = clamp(t_f1);
  bool c = lower(o, c0a, m0a);
  c |= lower(o, c0p, m0p);
  c |= lower(o, c0f, m0f);
  c |= lower(o, c1a, m1a);
  c |= lower(o, c1p, m1p);
  c |= lower(o, c1f, m1f);
  c |= lower(o, w, clamp(t_w));
  c |= lower(o, z, clamp(t_z));
  return c;
}

bool eval_storage(int el, int t) {
  const int o = out_net(el);
  bool c = lower(o, CC0A, 1);
  c |= lower(o, CC1A, 1);
  const int d = in_net(el, 1), g = in_net(el, 2), set = in_net(el, 3), clr = in_net(el, 4);
  // Type 48 needs only the level 1 on pin 2; type 49 needs a 0 and a 1 there, so both costs count.
  const uint64_t clock = t == 48 ? uint64_t{cont_s1(g)} : uint64_t{cont_s0(g)} + cont_s1(g);
  // Pins 3 and 4 act at 0. A stored 0 comes either from data and clock with pin 3 held at 1, or
  // from pin 4 at 0 with pin 3 at 1. The final 1 counts one storage step: costs of 2 by the clock
  // and 5 by pin 4 give SC0A = 3.
  c |= lower(o, SC0A, std::min<uint64_t>(cont_s0(d) + clock + cont_s1(set), uint64_t{cont_s1(set)} + cont_s0(clr)) + 1);
  c |= lower(o, SC1A, std::min<uint64_t>(cont_s1(d) + clock + cont_s1(clr), uint64_t{cont_s0(set)} + cont_s1(clr)) + 1);
  return c;
}

bool eval_memory(int el, int t) {
  const int o = out_net(el);
  bool c = lower(o, CC0A, 1);
  c |= lower(o, CC1A, 1);
  auto in = [&](int k) { return in_net(el, k); };
  // (data pin, write-enable pin) pairs, plus the forced-contents pins (value, control).
  uint64_t s0 = TAP_INF + uint64_t{1}, s1 = s0;
  // A write costs the data value plus a 1 on its control pin, and the cheapest port wins; other
  // pins, such as addresses, add nothing. Type 67 with ports costing 5 and 2 for a 0 gets SC0A =
  // 3.
  auto port = [&](int di, int we) {
    s0 = std::min<uint64_t>(s0, uint64_t{cont_s0(in(di))} + cont_s1(in(we)));
    s1 = std::min<uint64_t>(s1, uint64_t{cont_s1(in(di))} + cont_s1(in(we)));
  };
  if (t == 65) {
    port(1, 2);
  } else if (t == 67) {
    // The control pin comes before the value pin in this second pair, unlike in type 66.
    port(1, 2), port(4, 3);
  } else if (t == 66) {
    port(1, 2), port(3, 4);
  } else {
    port(1, 2), port(3, 4), port(6, 5);
  }
  c |= lower(o, SC0A, s0 + 1);
  c |= lower(o, SC1A, s1 + 1);
  return c;
}

}  // namespace

void eval_cont(int el) {
  if (el <= 0 || el > element_count || el_array[el].outputs == 0) return;
  const int t = el_array[el].type;
  const int o = out_net(el);
  bool changed = false;
  switch (t) {
    case 16: case 17: case 18: case 19:
      changed = eval_simple(el, t);
      break;
    // The value passes at no cost, and whichever input strength was cheapest is stored as active.
    case 22: case 50: {
      const int i = in_net(el, 1);
      changed = lower(o, CC0A, cont_c0(i));
      changed |= lower(o, CC1A, cont_c1(i));
      changed |= lower(o, SC0A, cont_s0(i));
      changed |= lower(o, SC1A, cont_s1(i));
      break;
    }
    case 23: {
      const int i = in_net(el, 1);
      changed = lower(o, CC0A, cont_c1(i));
      changed |= lower(o, CC1A, cont_c0(i));
      changed |= lower(o, SC0A, cont_s1(i));
      changed |= lower(o, SC1A, cont_s0(i));
      break;
    }
    // Keeps the strengths apart and passes W and Z on too; the loop ends at CCZ, so CO and SO are
    // not touched.
    case 36: {
      const int i = in_net(el, 1);
      for (int x = CC0A; x <= CCZ; ++x) {
        changed |= lower(o, x, num(i, x));
        changed |= lower(o, x + 9, num(i, x + 9));
      }
      break;
    }
    case 24: case 25:
      changed = eval_parity(el, t);
      break;
    // The two numbers are the enable pin and the data pin; types 31 and 32 have the enable first,
    // types 42 to 45 the data.
    case 31: changed = tristate_cont(el, 1, 2, false, false); break;
    case 32: changed = tristate_cont(el, 1, 2, true, false); break;
    case 42: changed = tristate_cont(el, 2, 1, true, false); break;
    case 43: changed = tristate_cont(el, 2, 1, false, false); break;
    case 44: changed = tristate_cont(el, 2, 1, true, true); break;
    case 45: changed = tristate_cont(el, 2, 1, false, true); break;
    case 90: case 91: case 92: case 93: case 98: case 99:
      changed = eval_switch(el, t);
      break;
    case 95: changed = eval_strength_buffer(el, false); break;
    case 96: changed = eval_strength_buffer(el, true); break;
    case 103:
      // The single | makes all four calls run; || would stop at the first one that lowered a
      // number.
      changed = lower(o, CC1P, 1) | lower(o, CCW, 1) | lower(o, SC1P, 0) | lower(o, SCW, 0);
      break;
    case 104:
      changed = lower(o, CC0P, 1) | lower(o, CCW, 1) | lower(o, SC0P, 0) | lower(o, SCW, 0);
      break;
    case 33: case 34: case 35: case 37: case 38: case 39: case 40: case 41:
      changed = eval_wired(el, t, 0);
      changed |= eval_wired(el, t, 9);
      break;
    case 48: case 49:
      changed = eval_storage(el, t);
      break;
    case 65: case 66: case 67: case 68:
      changed = eval_memory(el, t);
      break;
    default:
      break;
  }
  // Queues the output once however many numbers fell. The fanouts are evaluated later from the
  // queue rather than by recursion, so long chains and loops do not deepen the stack.
  if (changed) add_to_list(o);
}
