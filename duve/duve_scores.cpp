// The control-score engine: input shares, blocked fault effects, the two
// demand sources, backward propagation with an explicit stack, withdrawal,
// activity weighting, normalisation and fan-out clearing.
#include "duve/duve_scores.h"

#include <cstddef>
#include <vector>

using std::size_t;

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Turns the statistics of the simulated vectors into two demands per net, one for value 0 and one
// for value 1. calc_cont_scores seeds pending0 and pending1 from open faults and blocked fault
// effects, walks them backwards into score0 and score1, weights the result and sums it per storage
// element. Demand that meets a net already reached from the same source waits in following0 and
// following1 for another pass. The walks share net_visited and the sign flag propagation_positive,
// so they cannot be interleaved. They need the shares from compute_input_shares and a
// dft_vector_count above zero.
int propagation_positive = 1;
double score_normalizer = 0;

namespace {

// A share of this size or less still counts in the score of the net it reaches but is not carried
// further back, which keeps the walks short.
constexpr float kThreshold = 0.0001f;

std::vector<int64_t> cell_base;  // per element: index of its pin 1 in `cells`
std::vector<dft_pin_cell> cells;

// Rebuilds the table only when the element count has changed. Input k uses offset k from the
// element's base, so an element with one output and two inputs owns slots 0 to 2 and its inputs
// use 1 and 2. A rebuild zeroes the shares too, so compute_input_shares has to run again after it.
void ensure_cells() {
  if (cell_base.size() == static_cast<size_t>(element_count) + 1) return;
  cell_base.assign(static_cast<size_t>(element_count) + 1, 0);
  int64_t total = 0;
  for (int e = 1; e <= element_count; ++e) {
    cell_base[static_cast<size_t>(e)] = total;
    total += el_array[e].outputs + el_array[e].inputs;
  }
  cells.assign(static_cast<size_t>(total), dft_pin_cell{});
}

enum class fam { other, and_f, nand_f, buf_f, inv_f, parity, tsb, tsi, bufif1, bufif0, notif1, notif0, cmos };

// Groups types by how a demanded output value maps to an input value, not by which value controls
// the gate. AND and OR therefore share a family: a 1 at the output asks for 1s at the inputs in
// both, and the shares divide that demand.
fam family(int type) {
  switch (type) {
    case AND_GATE: case OR_GATE: case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG:
    case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1:
      return fam::and_f;
    case NAND_GATE: case NOR_GATE: return fam::nand_f;
    case BUF: case DEL: case BUFF: case PULLUP: case PULLDOWN: return fam::buf_f;
    case INV: case INVF: return fam::inv_f;
    case XOR_GATE: case XNOR_GATE: return fam::parity;
    case TSB: return fam::tsb;
    case TSI: return fam::tsi;
    case BUFIF1: case NMOS: case RNMOS: return fam::bufif1;
    case BUFIF0: case PMOS: case RPMOS: return fam::bufif0;
    case NOTIF1: return fam::notif1;
    case NOTIF0: return fam::notif0;
    case CMOS: case RCMOS: return fam::cmos;
    default: return fam::other;
  }
}

// Pins are stored outputs first, so input k (from 1) sits at index outputs + k - 1. A result of 0
// or less means that there is no net to work on, and callers test for it.
int in_net(int el, int k) { return el_array[el].pins[el_array[el].outputs + k - 1].net; }

// Faults with one of these three status codes create demand; add_unsensitized_fault_demand skips
// the others.
bool is_open_status(int s) { return s == 0 || s == 4 || s == 9; }

dft_net_rec& nd(int n) { return net_data[static_cast<size_t>(n)]; }

// Fraction of vectors in which the net was not at 0, used as the weight of a demand for 0. With
// 100 vectors and vec_at_0 = 90 it is 0.1: a net that is often 0 already gains little from being
// forced there.
float q0_of(int n) {
  const int V = dft_vector_count;
  return static_cast<float>(V - nd(n).vec_at_0) / static_cast<float>(V);
}
float q1_of(int n) {
  const int V = dft_vector_count;
  return static_cast<float>(V - nd(n).vec_at_1) / static_cast<float>(V);
}
// Fraction of vectors in which the net was at neither 0 nor 1. It weights data inputs of tri-state
// and switch elements in add_blocked_fe_demand.
float r_of(int n) {
  const int V = dft_vector_count;
  return static_cast<float>(V - nd(n).vec_at_0 - nd(n).vec_at_1) / static_cast<float>(V);
}

// Uses the lookup set when the net has one and otherwise scans the list, so both forms must hold
// the same ids.
bool observed_at(const dft_net_rec& r, fault_id id) {
  if (r.observed_set != nullptr) return r.observed_set->count(id) != 0;
  for (fault_id f : r.observed)
    if (f == id) return true;
  return false;
}

// Demand of an unsensitized fault on the output of `el`, towards input k's
// net n (stuck value v).
void output_fault_demand(fam f, int k, int n, int v, float t, int inputs, int el) {
  // A stuck value v is excited by the opposite value at the output, so v = 0 creates demand for an
  // output of 1. The inverting families then swap the value asked of the input. This only adds to
  // pending0 and pending1; the backward walk comes later.
  dft_net_rec& r = nd(n);
  const dft_pin_cell& c = dft_input_cell(el, k);
  const bool en = k == 1, second = k == 2;
  switch (f) {
    case fam::and_f:
      if (v == 0) r.pending1 += t * c.share1;
      else if (v == 1) r.pending0 += t * c.share0;
      break;
    case fam::nand_f:
      if (v == 0) r.pending0 += t * c.share0;
      else if (v == 1) r.pending1 += t * c.share1;
      break;
    case fam::buf_f:
      if (v == 0) r.pending1 += t;
      else if (v == 1) r.pending0 += t;
      break;
    case fam::inv_f:
      if (v == 0) r.pending0 += t;
      else if (v == 1) r.pending1 += t;
      break;
    case fam::parity: {
      // Either input value can produce the wanted parity, so t is split over both values and over
      // the inputs: t = 10 with two inputs gives 2.5 to each of the four demands.
      const float add = static_cast<float>(static_cast<double>(t) / (2.0 * inputs));
      r.pending0 += add;
      r.pending1 += add;
      break;
    }
    case fam::tsb:
    case fam::tsi:
      // The enable input gets its demand whatever v is, because both output values depend on the
      // element driving; only the data input looks at v.
      if (en) {
        if (f == fam::tsb) r.pending0 += t * q0_of(n);
        else r.pending1 += t * q1_of(n);
      } else if (v == 0) r.pending1 += t * q1_of(n);
      else if (v == 1) r.pending0 += t * q0_of(n);
      break;
    case fam::bufif1:
    case fam::bufif0:
      if (second) {
        if (f == fam::bufif1) r.pending0 += t * q0_of(n);
        else r.pending1 += t * q1_of(n);
      } else if (k == 1) {
        if (v == 0) r.pending1 += t * q1_of(n);
        else if (v == 1) r.pending0 += t * q0_of(n);
      }
      break;
    case fam::notif1:
    case fam::notif0:
      if (second) {
        if (f == fam::notif1) r.pending0 += t * q0_of(n);
        else r.pending1 += t * q1_of(n);
      } else if (k == 1) {
        if (v == 0) r.pending0 += t * q1_of(n);
        else if (v == 1) r.pending1 += t * q0_of(n);
      }
      break;
    case fam::cmos:
      if (k == 2) r.pending0 += t * q0_of(n);
      else if (k == 3) r.pending1 += t * q1_of(n);
      else if (k == 1) {
        if (v == 0) r.pending0 += t * q1_of(n);
        else if (v == 1) r.pending1 += t * q0_of(n);
      }
      break;
    case fam::other:
      break;
  }
}

// One frame of the backward walk: the driver g of a net whose demand
// (d0, d1) goes to g's inputs, the next input to visit and the last shares.
struct walk_frame {
  // k counts down from the number of inputs to 1. t0 and t1 outlive a step because an enable
  // branch sets just one of them, and the other keeps the value of the input before it.
  int g;
  int k;
  float d0, d1, t0, t1;
};

// Withdrawal sends negative demand through the same walk, so the threshold test has to follow the
// sign in propagation_positive.
bool above(float t0, float t1) {
  return propagation_positive ? (t0 > kThreshold || t1 > kThreshold) : (t0 < -kThreshold || t1 < -kThreshold);
}

// Repeats the walk with the demand that earlier walks parked in following0 and following1, until
// no net holds more than the threshold. Marks are net numbers and come back in each pass, so
// net_visited has to be cleared here or a source would find its own old marks.
void propagation_passes() {
  for (;;) {
    for (int n = 1; n <= net_count; ++n) {
      dft_net_rec& r = nd(n);
      net_visited[n] = 0;
      r.pending0 = r.following0;
      r.pending1 = r.following1;
      r.following0 = r.following1 = 0;
    }
    bool any = false;
    for (int a = 1; a <= net_count; ++a) {
      // The walk changes scores and the following pair but not the pending pair, so the values
      // read here do not depend on the sources already handled in this pass.
      const dft_net_rec& r = nd(a);
      if (above(r.pending0, r.pending1)) {
        any = true;
        propagate_demand_from_net(a, a, r.pending0, r.pending1);
      }
    }
    if (!any) return;
  }
}

}  // namespace

dft_pin_cell& dft_input_cell(int el, int k) {
  ensure_cells();
  return cells[static_cast<size_t>(cell_base[static_cast<size_t>(el)] + k)];
}

void compute_input_shares() {
  ensure_cells();
  const int V = dft_vector_count;
  for (int e = 1; e <= element_count; ++e) {
    const fam f = family(el_array[e].type);
    const int inputs = el_array[e].inputs;
    if ((f != fam::and_f && f != fam::nand_f) || inputs < 1) continue;
    // An input's share is its part of the vectors in which the gate's inputs missed the value.
    // With 10 vectors and two inputs at 1 in 9 and 7 of them, the misses are 1 and 3, so share1
    // becomes 0.25 and 0.75.
    int64_t s0 = 0, s1 = 0;
    for (int k = 1; k <= inputs; ++k) {
      const int n = in_net(e, k);
      if (n <= 0) continue;
      s0 += V - nd(n).vec_at_0;
      s1 += V - nd(n).vec_at_1;
    }
    for (int k = 1; k <= inputs; ++k) {
      const int n = in_net(e, k);
      dft_pin_cell& c = dft_input_cell(e, k);
      const int64_t m0 = n > 0 ? V - nd(n).vec_at_0 : 0, m1 = n > 0 ? V - nd(n).vec_at_1 : 0;
      // A zero sum means that no connected input ever missed the value; an equal split then avoids
      // dividing by zero and keeps the shares adding up to 1.
      c.share1 = s1 != 0 ? static_cast<float>(m1) / static_cast<float>(s1) : 1.0f / static_cast<float>(inputs);
      c.share0 = s0 != 0 ? static_cast<float>(m0) / static_cast<float>(s0) : 1.0f / static_cast<float>(inputs);
    }
  }
}

// Merges the two id lists, which must be sorted in descending order. For A = 9, 5 and O = 7, 5 the
// 9 is counted, the 7 is skipped and the 5s cancel, giving 1. If b is no net, the nonzero ids of A
// all count as blocked.
int count_blocked_fes(int a, int b) {
  if (a <= 0 || nd(a).observed.empty()) return 0;
  const std::vector<fault_id>& A = temp_net_data[static_cast<size_t>(a)].ids;
  static const std::vector<fault_id> none;
  const std::vector<fault_id>& O = b > 0 ? temp_net_data[static_cast<size_t>(b)].ids : none;
  size_t j = 0, k = 0;
  int count = 0;
  while (j < A.size()) {
    if (k >= O.size()) {
      for (; j < A.size(); ++j) count += A[j] != 0;
      break;
    }
    // Zero entries are empty places and are stepped over in both lists before any comparison,
    // since a 0 would upset the descending order.
    if (A[j] == 0) ++j;
    else if (O[k] == 0) ++k;
    else if (A[j] == O[k]) ++j, ++k;
    else if (A[j] > O[k]) ++count, ++j;
    else ++k;
  }
  return count;
}

void add_unsensitized_fault_demand() {
  // One open fault weighs as much as five times the average fan-out in fault effects, which puts
  // both demand sources on one scale.
  const float t = 5.0f * avg_fanout;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) continue;
    const int out = sim_get_el_out_net_num(e);
    const fam f = family(el.type);
    for (int i = el.fault_count - 1; i >= 0; --i) {
      const fault_origin& o = el.faults[i];
      if (!is_open_status(o.status)) continue;
      if (out > 0 && observed_at(nd(out), o.id)) continue;
      const int v = o.stuck_at;
      // A fault on pin 1 belongs to the output, so its demand goes to each connected input. Faults
      // on other pins are turned into an input number below and dropped if that falls outside 1 to
      // el.inputs.
      if (o.pin == 1) {
        for (int k = el.inputs; k >= 1; --k) {
          const int n = in_net(e, k);
          if (n > 0) output_fault_demand(f, k, n, v, t, el.inputs, e);
        }
        continue;
      }
      const int k = o.pin - el.outputs;
      if (k < 1 || k > el.inputs) continue;
      // An open input fault also counts as blocked effects at its pin, rounded to the nearest
      // integer: t = 7.5 adds 8. add_blocked_fe_demand then asks the other inputs to let it
      // through, so it must run after this.
      dft_input_cell(e, k).blocked += static_cast<int32_t>(static_cast<double>(t) + 0.5);
      const int n = in_net(e, k);
      if (n <= 0) continue;
      if (v == 0) nd(n).pending1 += t * q1_of(n);
      else if (v == 1) nd(n).pending0 += t * q0_of(n);
    }
  }
}

// For each gate a net feeds, sums the effects blocked at the gate's other inputs and asks this net
// for the value that would let them pass. With an AND whose inputs hold 4, 2 and 6, the net on the
// first gets d = 8, and with q1 = 0.5 its pending1 grows by 4.
void add_blocked_fe_demand() {
  const int V = dft_vector_count;
  for (int i = 1; i <= net_count; ++i) {
    const sim_net& net = net_array[i];
    dft_net_rec& r = nd(i);
    for (int x = net.fanouts - 1; x >= 0; --x) {
      const int e = net.conn[x].el;
      if (e <= 0) continue;
      const sim_el& el = el_array[e];
      const int c = net.conn[x].pin - el.outputs;
      int64_t sum = 0;
      for (int k = 1; k <= el.inputs; ++k)
        if (k != c) sum += dft_input_cell(e, k).blocked;
      const float d = static_cast<float>(sum);
      const float q0 = q0_of(i), q1 = q1_of(i);
      // Splits a demand evenly between 0 and 1 where neither value is preferred, computing in
      // double and rounding once.
      auto half = [&](double factor) { return static_cast<float>(static_cast<double>(d) * factor * 0.5); };
      switch (el.type) {
        case AND_GATE: case NAND_GATE: r.pending1 += d * q1; break;
        case OR_GATE: case NOR_GATE: r.pending0 += d * q0; break;
        case XOR_GATE: case XNOR_GATE: {
          const float h = half(1.0);
          r.pending0 += h;
          r.pending1 += h;
          break;
        }
        case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1:
        case NMOS: case PMOS: case RNMOS: case RPMOS: {
          const int control = (el.type == TSB || el.type == TSI) ? 1 : 2;
          if (c == control) {
            const bool to1 = el.type == TSB || el.type == BUFIF1 || el.type == NOTIF1 || el.type == NMOS ||
                             el.type == RNMOS;
            if (to1) r.pending1 += d * q1;
            else r.pending0 += d * q0;
          } else {
            const float h = half(static_cast<double>(r_of(i)));
            r.pending0 += h;
            r.pending1 += h;
          }
          break;
        }
        case CMOS: case RCMOS:
          if (c == 1) {
            const float h = half(static_cast<double>(r_of(i)));
            r.pending0 += h;
            r.pending1 += h;
          } else if (c == 2) r.pending1 += d * q1;
          else if (c == 3) r.pending0 += d * q0;
          break;
        case WIRED_AND:
          r.pending1 += d * (static_cast<float>(r.vec_active - r.vec_strong_1) / static_cast<float>(V));
          break;
        case WIRED_OR:
          r.pending0 += d * (static_cast<float>(r.vec_active - r.vec_strong_0) / static_cast<float>(V));
          break;
        case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1: {
          const float h = half(static_cast<double>(static_cast<float>(r.vec_active) / static_cast<float>(V)));
          r.pending0 += h;
          r.pending1 += h;
          break;
        }
        default: break;
      }
    }
  }
}

void propagate_demand_from_net(int a, int mark, float d0, float d1) {
  std::vector<walk_frame> stack;
  // Marks the net and queues its driver. The walk ends at a net without a driver, at an element
  // with state and at a driver without inputs; the net's own score is left to the caller.
  auto enter = [&](int net, float e0, float e1) {
    net_visited[net] = mark;
    const int g = sim_get_net_driver_el_num(net);
    if (g <= 0 || is_state(g) || el_array[g].inputs < 1) return;
    stack.push_back(walk_frame{g, el_array[g].inputs, e0, e1, e0, e1});
  };
  enter(a, d0, d1);
  while (!stack.empty()) {
    walk_frame& f = stack.back();
    if (f.k < 1) {
      stack.pop_back();
      continue;
    }
    // Stepping k before going deeper lets the frame resume with the next lower input once the
    // deeper frames are popped.
    const int k = f.k--;
    const int n = in_net(f.g, k);
    const sim_el& g = el_array[f.g];
    const int inputs = g.inputs;
    float t0 = f.t0, t1 = f.t1;
    if (n > 0) {
      const float q0 = q0_of(n), q1 = q1_of(n), sum = f.d0 + f.d1;
      const fam fm = family(g.type);
      const dft_pin_cell* c = (fm == fam::and_f || fm == fam::nand_f) ? &dft_input_cell(f.g, k) : nullptr;
      // No direction can be derived for these types, so both demands are pooled and divided over
      // two values and the inputs: a sum of 8 at four inputs gives 1 each.
      auto spread = [&] { return static_cast<float>(static_cast<double>(sum) / (2.0 * inputs)); };
      switch (fm) {
        case fam::and_f: t0 = f.d0 * c->share0; t1 = f.d1 * c->share1; break;
        case fam::nand_f: t0 = f.d1 * c->share0; t1 = f.d0 * c->share1; break;
        case fam::buf_f: t0 = f.d0; t1 = f.d1; break;
        case fam::inv_f: t0 = f.d1; t1 = f.d0; break;
        case fam::parity: case fam::other: t0 = t1 = spread(); break;
        case fam::tsb: case fam::tsi:
          // The enable input serves both output values, so it takes the sum d0 + d1 where the data
          // input takes them separately.
          if (k == 1) {
            if (fm == fam::tsb) t0 = sum * q0;
            else t1 = sum * q1;
          } else {
            t0 = f.d0 * q0;
            t1 = f.d1 * q1;
          }
          break;
        case fam::bufif1: case fam::bufif0:
          if (k == 2) {
            if (fm == fam::bufif1) t0 = sum * q0;
            else t1 = sum * q1;
          } else {
            t0 = f.d0 * q0;
            t1 = f.d1 * q1;
          }
          break;
        case fam::notif1: case fam::notif0:
          if (k == 2) {
            if (fm == fam::notif1) t0 = sum * q0;
            else t1 = sum * q1;
          } else {
            t0 = f.d1 * q1;
            t1 = f.d0 * q0;
          }
          break;
        case fam::cmos:
          if (k == 2) t0 = sum * q0;
          else if (k == 3) t1 = sum * q1;
          else {
            t0 = f.d0 * q0;
            t1 = f.d1 * q1;
          }
          break;
      }
    }
    f.t0 = t0;
    f.t1 = t1;
    if (n <= 0) continue;
    dft_net_rec& r = nd(n);
    if (net_visited[n] == mark) {
      // A second arrival of the same source's demand ends this call.
      if (!r.on_loop) {
        r.score0 += t0;
        r.score1 += t1;
        r.following0 += t0;
        r.following1 += t1;
      }
      // Only this frame ends: the driver's lower-numbered inputs get nothing from it, and the walk
      // goes on with the frame below.
      stack.pop_back();
      continue;
    }
    r.score0 += t0;
    r.score1 += t1;
    // enter may grow the stack and so invalidate f, which is why this is the last step and works
    // on the local t0 and t1. A net not entered here stays unmarked, so a later arrival counts as
    // its first.
    if (above(t0, t1)) enter(n, t0, t1);
  }
}

// The scores start as a copy of the seeds because the walk adds to the nets behind a source and
// not to the source when it starts.
void propagate_control_demand() {
  propagation_positive = 1;
  for (int n = 1; n <= net_count; ++n) {
    dft_net_rec& r = nd(n);
    net_visited[n] = 0;
    r.score0 = r.pending0;
    r.score1 = r.pending1;
    r.following0 = r.following1 = 0;
  }
  for (int a = 1; a <= net_count; ++a) {
    const dft_net_rec& r = nd(a);
    if (r.pending0 > kThreshold || r.pending1 > kThreshold) propagate_demand_from_net(a, a, r.pending0, r.pending1);
  }
  propagation_passes();
}

// Replays the walk with -x so that the shares added earlier are subtracted again. x is expected to
// be positive, and a value other than 0 is taken as 1. The score of net a is not reset here, and
// the flag goes back to 1 at the end for later callers.
void withdraw_control_demand(int a, int value, float x) {
  propagation_positive = 0;
  for (int n = 1; n <= net_count; ++n) {
    net_visited[n] = 0;
    nd(n).following0 = nd(n).following1 = 0;
  }
  if (value == 0) propagate_demand_from_net(a, a, -x, 0);
  else propagate_demand_from_net(a, a, 0, -x);
  propagation_passes();
  propagation_positive = 1;
}

// The mean comes from the storage elements whenever there are some; start chooses only which
// scores are divided. A mean of 250 gives the divisor 2.5, so a score of 500 becomes 200 and the
// average 100. Below 0.0001 nothing is divided, yet the divisor is still recorded.
void normalize_scores(int start) {
  double mean = 0;
  if (storage_count != 0) {
    double sum = 0;
    for (const dft_storage_rec& s : storage_data) sum += s.control_score;
    mean = sum / storage_count;
  } else if (net_count > 0) {
    double sum = 0;
    for (int n = 1; n <= net_count; ++n) sum += static_cast<double>(nd(n).score0) + nd(n).score1;
    mean = sum / net_count;
  }
  const double a = mean / 100.0;
  if (a >= 0.0001) {
    if (start == 0) {
      for (dft_storage_rec& s : storage_data) s.control_score = static_cast<float>(s.control_score / a);
    } else {
      for (int n = 1; n <= net_count; ++n) {
        nd(n).score0 = static_cast<float>(nd(n).score0 / a);
        nd(n).score1 = static_cast<float>(nd(n).score1 / a);
      }
    }
  }
  score_normalizer = a;
}

void clear_fanout_scores(int a) {
  std::vector<int> stack{a};
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    // Skips elements without an output net and nets already cleared, which also ends the walk on
    // loops.
    if (n <= 0 || net_visited[n] != 0) continue;
    net_visited[n] = 1;
    nd(n).score0 = nd(n).score1 = 0;
    const sim_net& net = net_array[n];
    // Pushed last first so that the first fan-out is walked first.
    for (int x = net.fanouts - 1; x >= 0; --x) {
      const int e = net.conn[x].el;
      if (e > 0 && !is_state(e)) stack.push_back(sim_get_el_out_net_num(e));
    }
  }
}

// The order matters: the blocked counts are assigned first, open input faults are added to them
// next, and only then are they read for the other inputs. Weighting waits until propagation is
// over, so it does not distort the demand passed backwards.
void calc_cont_scores(int start) {
  ensure_cells();
  const int V = dft_vector_count;
  for (int n = 1; n <= net_count; ++n) nd(n).pending0 = nd(n).pending1 = 0;
  for (int e = 1; e <= element_count; ++e) {
    const int out = sim_get_el_out_net_num(e);
    for (int k = 1; k <= el_array[e].inputs; ++k) {
      dft_pin_cell& c = dft_input_cell(e, k);
      c.blocked = count_blocked_fes(in_net(e, k), out);
    }
  }
  add_unsensitized_fault_demand();
  add_blocked_fe_demand();
  propagate_control_demand();
  for (int n = 1; n <= net_count; ++n) {
    // Quiet nets gain most: with 100 vectors the weight is 10 without transitions and 1 with 90 of
    // them. The V / 10 term keeps the divisor above zero.
    const float w = static_cast<float>(static_cast<double>(V) / (static_cast<double>(V) / 10.0 + nd(n).transitions));
    nd(n).score0 *= w;
    nd(n).score1 *= w;
  }
  for (dft_storage_rec& s : storage_data) {
    const int o = sim_get_el_out_net_num(s.element);
    s.control_score = o > 0 ? nd(o).score0 + nd(o).score1 : 0;
  }
  normalize_scores(start);
}
