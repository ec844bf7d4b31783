// Observability rules: the CO and SO of an element's input nets from its
// output's observability and the other inputs' controllability (see tap.h).
#include <algorithm>
#include <vector>

#include "duve/tap.h"
#include "duve/tap_internal.h"

using namespace tap_detail;

namespace {

// Applies the candidate pair of one input; true when CO or SO fell.
bool apply(int net, uint64_t c, uint64_t s) {
  uint32_t& co = num(net, CO);
  uint32_t& so = num(net, SO);
  // CO and SO are lowered separately, so the stored pair may mix two candidates: 5 and 3 met by 4
  // and 9 become 4 and 3. A candidate is cast only once it is below a 32-bit number, so the casts
  // lose nothing and an oversized sum is just rejected.
  if (c < co) {
    co = static_cast<uint32_t>(c);
    if (s < so) so = static_cast<uint32_t>(s);
    return true;
  }
  if (s < so) {
    so = static_cast<uint32_t>(s);
    return true;
  }
  return false;
}

// Queues the net only after a fall. The numbers are unsigned and never rise here, so even a loop
// in the netlist stops queueing at some point.
void apply_and_queue(int net, uint64_t c, uint64_t s) {
  if (apply(net, c, s)) add_to_list(net);
}

// AND and OR rules: per input the sum over the inputs on other nets, as one
// total minus the own net's terms (an input net on several pins is left out
// of its own sums on all of them).
template <class FC, class FS>
void eval_obs_gate(int el, FC fc, FS fs) {
  // fc and fs price the value an input must hold to let a change on another input through. cout
  // and sout are copied first, so an update to a net that is also the output does not feed into
  // later pins.
  const int o = out_net(el), n = in_count(el);
  const uint64_t cout = num(o, CO), sout = num(o, SO);
  std::vector<int> nets(n);
  uint64_t tc = 0, ts = 0;
  for (int k = 1; k <= n; ++k) {
    nets[k - 1] = in_net(el, k);
    tc += fc(nets[k - 1]), ts += fs(nets[k - 1]);
  }
  std::vector<int> sorted = nets;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < n; ++k) {
    const int i = nets[k];
    const auto range = std::equal_range(sorted.begin(), sorted.end(), i);
    const uint64_t times = static_cast<uint64_t>(range.second - range.first);
    // Pins on nets 5, 5 and 7 with costs 2, 2 and 3 total 7: net 5 takes off 2 * 2 and keeps 3,
    // net 7 takes off 3 and keeps 4. The clamp must follow the subtraction; clamping the total
    // first would leave too small a difference.
    const uint64_t oc = clamp(tc - times * fc(i)), os = clamp(ts - times * fs(i));
    apply_and_queue(i, cout + 1 + oc, sout + os);
  }
}

void eval_obs_xor(int el) {
  const int o = out_net(el), a = in_net(el, 1), b = in_net(el, 2);
  // With both pins on one net a change reaches both inputs at once and cancels out, so nothing can
  // be observed.
  if (a == b) return;
  const uint64_t cout = num(o, CO), sout = num(o, SO);
  // Either fixed value of the other input passes the change, so the cheaper one counts: cout 3 and
  // costs 4 and 2 for b give 3 + 2 + 1 = 6.
  apply_and_queue(a, cout + tap_min(cont_c0(b), cont_c1(b)) + 1, sout + tap_min(cont_s0(b), cont_s1(b)));
  apply_and_queue(b, cout + tap_min(cont_c0(a), cont_c1(a)) + 1, sout + tap_min(cont_s0(a), cont_s1(a)));
}

// Pins count from 1. The enable is observed with either data value, the data only with the enable
// at its active level: 0 with active_low, 1 without.
void eval_obs_enable(int el, int en_pin, int data_pin, bool active_low) {
  const int o = out_net(el), en = in_net(el, en_pin), d = in_net(el, data_pin);
  const uint64_t cout = num(o, CO), sout = num(o, SO);
  apply_and_queue(en, cout + tap_min(cont_c0(d), cont_c1(d)) + 1, sout + tap_min(cont_s0(d), cont_s1(d)));
  if (active_low)
    apply_and_queue(d, cout + cont_c0(en) + 1, sout + cont_s0(en));
  else
    apply_and_queue(d, cout + cont_c1(en) + 1, sout + cont_s1(en));
}

void eval_obs_cmos(int el) {
  const int o = out_net(el), s = in_net(el, 1), ng = in_net(el, 2), pg = in_net(el, 3);
  const uint64_t cout = num(o, CO), sout = num(o, SO);
  for (int g : {ng, pg})
    apply_and_queue(g, cout + 1 + tap_min(cont_c0(s), cont_c1(s)), sout + tap_min(cont_s0(s), cont_s1(s)));
  // Pin 2 at 1 or pin 3 at 0 is enough to pass s, so the cheaper of the two is charged.
  apply_and_queue(s, cout + 1 + tap_min(cont_c1(ng), cont_c0(pg)), sout + tap_min(cont_s1(ng), cont_s0(pg)));
}

// Wired nets: per driver the clamped sum over the other drivers (by position).
void eval_obs_wired(int el, int t) {
  const int o = out_net(el), n = in_count(el);
  const uint64_t cout = num(o, CO), sout = num(o, SO);
  auto term_c = [t](int d) -> uint64_t {
    if (t == 33) return tap_min(num(d, CC1A), num(d, CCW));
    if (t == 34) return tap_min(num(d, CC0A), num(d, CCW));
    return num(d, CCW);
  };
  auto term_s = [t](int d) -> uint64_t {
    if (t == 33) return tap_min(num(d, SC1A), num(d, SCW));
    if (t == 34) return tap_min(num(d, SC0A), num(d, SCW));
    return num(d, SCW);
  };
  uint64_t tc = 0, ts = 0;
  for (int k = 1; k <= n; ++k) tc += term_c(in_net(el, k)), ts += term_s(in_net(el, k));
  // All candidates come from the numbers before this element's updates
  // (controllabilities do not change in this pass).
  for (int k = 1; k <= n; ++k) {
    const int d = in_net(el, k);
    // One term comes off per pin, so a net on two pins still pays for its other pin: terms 2, 2
    // and 3 leave 5 for either 2. CO gets no extra 1 here, unlike in the gate rules.
    apply_and_queue(d, cout + clamp(tc - term_c(d)), sout + clamp(ts - term_s(d)));
  }
}

void eval_obs_storage(int el, int t) {
  const int q = out_net(el), d = in_net(el, 1), g = in_net(el, 2), set = in_net(el, 3), clr = in_net(el, 4);
  // Passing the element is charged as 1 in SO. The CO of q enters none of the candidates below;
  // their CO part is built from controllabilities alone.
  const uint64_t tt = uint64_t{num(q, SO)} + 1;
  // Type 48 needs g at 1, type 49 pays for both 0 and 1 on g. Widening the first operand keeps
  // large 32-bit numbers from wrapping in the sum.
  const uint64_t clk_c = t == 48 ? uint64_t{cont_c1(g)} : uint64_t{cont_c0(g)} + cont_c1(g);
  const uint64_t clk_s = t == 48 ? uint64_t{cont_s1(g)} : uint64_t{cont_s0(g)} + cont_s1(g);
  apply_and_queue(d, clk_c + cont_c1(set) + cont_c1(clr), tt + clk_s + cont_s1(set) + cont_s1(clr));
  // A change on g shows when q and d differ, so both combinations are tried. The |= below always
  // evaluates its right side, so the second pair is applied even after the first one fell, and g
  // is queued once.
  bool fell = apply(g, uint64_t{cont_c0(q)} + cont_c1(d) + cont_c1(set) + cont_c1(clr),
                    tt + cont_s0(q) + cont_s1(d) + cont_s1(set) + cont_s1(clr));
  fell |= apply(g, uint64_t{cont_c1(q)} + cont_c0(d) + cont_c1(set) + cont_c1(clr),
                tt + cont_s1(q) + cont_s0(d) + cont_s1(set) + cont_s1(clr));
  if (fell) add_to_list(g);
  apply_and_queue(set, uint64_t{cont_c0(q)} + cont_c1(clr), tt + cont_s0(q) + cont_s1(clr));
  apply_and_queue(clr, uint64_t{cont_c1(q)} + cont_c1(set), tt + cont_s1(q) + cont_s1(set));
}

// The data, write-enable and address rules of one RAM port.
void ram_data_we(int dout, int di, int we, uint64_t tt) {
  apply_and_queue(di, cont_c1(we), tt + cont_s1(we));
  bool fell = apply(we, uint64_t{cont_c0(dout)} + cont_c1(di), tt + cont_s0(dout) + cont_s1(di));
  fell |= apply(we, uint64_t{cont_c1(dout)} + cont_c0(di), tt + cont_s1(dout) + cont_s0(di));
  if (fell) add_to_list(we);
}

void ram_address(int a, int di, int we, uint64_t tt) {
  // Both values of the data and of the address bit are paid once, both values of the write enable
  // twice; with every cost 1 that makes 4 + 4 = 8.
  apply_and_queue(a, uint64_t{cont_c0(di)} + cont_c1(di) + cont_c0(a) + cont_c1(a) + 2 * uint64_t{cont_c0(we)} +
                         2 * uint64_t{cont_c1(we)},
                  tt + cont_s0(di) + cont_s1(di) + cont_s0(a) + cont_s1(a) + 2 * uint64_t{cont_s0(we)} +
                      2 * uint64_t{cont_s1(we)});
}

void eval_obs_ram(int el) {
  const int o = out_net(el);
  const uint64_t tt = uint64_t{num(o, SO)} + 1;
  const int di = in_net(el, 1), we = in_net(el, 2);
  ram_data_we(o, di, we, tt);
  for (int k = 3; k <= in_count(el); ++k) ram_address(in_net(el, k), di, we, tt);
}

void eval_obs_mpram(int el) {
  const int o = out_net(el), n = in_count(el);
  if (n < 5) return;
  const uint64_t tt = uint64_t{num(o, SO)} + 1;
  const int dia = in_net(el, 1), wea = in_net(el, 2), dib = in_net(el, 3), web = in_net(el, 4);
  ram_data_we(o, dia, wea, tt);
  ram_data_we(o, dib, web, tt);
  // With 14 inputs b is 3: pins 6 to 8 belong to the first port, 9 to 11 to the second, and 12 to
  // 14 are priced from both. Pins left over by the division get no candidate.
  const int b = (n - 5) / 3;  // three groups of address pins after REC
  for (int j = 0; j < b; ++j) {
    ram_address(in_net(el, 6 + j), dia, wea, tt);
    ram_address(in_net(el, 6 + b + j), dib, web, tt);
    // Takes the cheaper port, for c and s separately, and unlike ram_address leaves out the cost
    // of the address bit itself.
    const uint64_t c = std::min<uint64_t>(
        uint64_t{cont_c0(dia)} + cont_c1(dia) + 2 * uint64_t{cont_c0(wea)} + 2 * uint64_t{cont_c1(wea)},
        uint64_t{cont_c0(dib)} + cont_c1(dib) + 2 * uint64_t{cont_c0(web)} + 2 * uint64_t{cont_c1(web)});
    const uint64_t s = std::min<uint64_t>(
        uint64_t{cont_s0(dia)} + cont_s1(dia) + 2 * uint64_t{cont_s0(wea)} + 2 * uint64_t{cont_s1(wea)},
        uint64_t{cont_s0(dib)} + cont_s1(dib) + 2 * uint64_t{cont_s0(web)} + 2 * uint64_t{cont_s1(web)});
    apply_and_queue(in_net(el, 6 + 2 * b + j), c, tt + s);
  }
}

}  // namespace

void eval_obs(int el) {
  // Elements count from 1. out_net takes the first pin as the output, so an element without
  // outputs must stop here.
  if (el <= 0 || el > element_count || el_array[el].outputs == 0) return;
  const int t = el_array[el].type;
  switch (t) {
    case 16: case 17:
      eval_obs_gate(el, cont_c1, cont_s1);
      break;
    case 18: case 19:
      eval_obs_gate(el, cont_c0, cont_s0);
      break;
    case 24: case 25:
      if (in_count(el) == 2)
        eval_obs_xor(el);
      else
        eval_obs_gate(el, cont_c0, cont_s0);
      break;
    case 22: case 23: case 36: case 50: case 95: case 96: {
      const int o = out_net(el);
      apply_and_queue(in_net(el, 1), num(o, CO), num(o, SO));
      break;
    }
    case 31: case 43: case 45: case 90: case 92:
      if (t == 31) eval_obs_enable(el, 1, 2, false); else eval_obs_enable(el, 2, 1, false);
      break;
    case 32: case 42: case 44: case 91: case 93:
      if (t == 32) eval_obs_enable(el, 1, 2, true); else eval_obs_enable(el, 2, 1, true);
      break;
    case 98: case 99:
      eval_obs_cmos(el);
      break;
    case 33: case 34: case 35: case 37: case 38: case 39: case 40: case 41:
      eval_obs_wired(el, t);
      break;
    case 48: case 49:
      eval_obs_storage(el, t);
      break;
    case 65:
      if (!ram_special) eval_obs_ram(el);
      break;
    case 66:
      if (!ram_special) eval_obs_mpram(el);
      break;
    default:
      break;
  }
}
