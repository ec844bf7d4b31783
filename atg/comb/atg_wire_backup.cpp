// Wired-bus resolution after the fault effect reached an observation point.
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int X = ATG_VX, Z = ATG_VZ, D = ATG_VD, B = ATG_VDBAR;

atg_gate* G(int g) { return gate_buf[g]; }
int val(int g) { return gate_buf[g]->values[0]; }
void setv(int g, int v) { gate_buf[g]->values[0] = static_cast<int8_t>(v); }
int in(int g, int i) { return gate_buf[g]->fanin[i]; }
bool tri(int g) { return G(g)->type == TSB || G(g)->type == TSI; }

// Justifies line x: log, queue with the wired gate as source, imply backwards.
void justify_line(int x, int w) {
  // Setting jint to the index just before the entry added next makes the backward implication
  // start at x, not at requirements logged earlier. A conflict shows up in FAIL.
  jint = no_setco - 1;
  add_to_setco(x, 0);
  aug_modin(x, w);
  D_back_imply();
}

// The driver list of one call, in fan-in order (double links from the pool).
struct driver_list {
  double_link* head = nullptr;
  // Gives the links back on each return path of the caller, failing ones included. The vector
  // points at the same nodes, so pass the list by reference: a copy would give them back twice.
  ~driver_list() { spool_dl(head); }
  std::vector<double_link*> links;
  void build(int w) {
    double_link* prev = nullptr;
    for (int i = 0; i < G(w)->no_fanin; ++i) {
      double_link* l = alloc_double_link();
      l->gate = in(w, i);
      l->value = 0;
      l->previous = prev;
      if (prev != nullptr) prev->next = l;
      else head = l;
      prev = l;
      links.push_back(l);
    }
  }
};

// Step 6: the statuses decide every driver's enable (the faulty gate drives w).
void apply_statuses(int w, const driver_list& list) {
  for (double_link* l : list.links) {
    const int d = l->gate;
    const int en = in(d, 0);
    const int t = G(d)->type;
    if (t == TSB || t == TSI) {
      // The status is the level wanted on the enable, not on or off. An open enable takes it and a
      // known one must agree, but D or D-bar is accepted as it stands.
      if (val(en) == X) setv(en, l->value);
      else if (val(en) != l->value && !atg_is_effect(val(en))) return (void)(FAIL = 1);
      // TSB is on at 1, TSI at 0: for a TSI with status 0 both comparisons are false, hence equal,
      // and the driver is on.
      const bool on = (t == TSB) == (l->value == 1);
      if (on) {
        if (val(in(d, 1)) != X) {
          justify_line(in(d, 1), w);
          if (FAIL) return;
        }
      } else if (val(d) == X) {
        setv(d, Z);
      }
    } else {
      if (val(en) == X) setv(en, Z);
      if (val(d) == X) setv(d, Z);
    }
    if (val(en) != X) {
      justify_line(en, w);
      if (FAIL) return;
    }
  }
}

}  // namespace

double_link* spool_dl(double_link* chain) { return spool_PI_list(chain); }

// Works only on a wired gate that already carries D or D-bar. If the faulty gate is one of its
// drivers, a status is chosen for each enable and then applied; otherwise the enables' present
// values decide which drivers turn on, float or need data. The outcome is left in FAIL, and values
// set before a failure are not undone here.
void wire_gate_backup(int w, int faulty, int stuck) {
  FAIL = 0;
  if (!atg_is_effect(val(w))) return;
  const atg_gate* r = G(w);
  int n0 = 0, n1 = 0, nx = 0;
  bool d = false, b = false;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int v = val(in(w, i));
    n0 += v == 0, n1 += v == 1, nx += v == X;
    d |= v == D, b |= v == B;
  }
  // D is 1 and D-bar 0 in the good circuit, so this catches drivers that oppose each other there:
  // 1 beside D-bar fails, 1 beside D passes. A bus with all its drivers open fails too.
  if (((n0 > 0 || b) && (n1 > 0 || d)) || (nx > 0 && nx == r->no_fanin)) {
    FAIL = 1;
    return;
  }
  driver_list list;
  list.build(w);
  int faulty_pos = -1;
  for (size_t i = 0; i < list.links.size(); ++i)
    if (list.links[i]->gate == faulty) faulty_pos = static_cast<int>(i);
  if (faulty_pos >= 0) {
    const int ft = G(faulty)->type;
    auto& L = list.links;
    // Unlike the branches that switch on the second driver, this picks the enable level by the
    // driver's type and also sets its open output to 1.
    auto set_first_on = [&](size_t other) {
      const int og = L[other]->gate;
      L[other]->value = static_cast<int16_t>(G(og)->type == TSB ? 1 : 0);
      const int data = tri(og) ? in(og, 1) : in(og, 0);
      if (val(data) == X) setv(data, 1);
      if (val(og) == X) setv(og, 1);
    };
    if (fan_no != 0) {
      for (double_link* l : L) {
        // Only data at 0 or 1 turns a driver on; X, D and D-bar all leave it off. Other driver
        // types keep the 0 from build.
        const int a = tri(l->gate) ? val(in(l->gate, 1)) : X;
        if (G(l->gate)->type == TSB) l->value = (a == 0 || a == 1) ? 1 : 0;
        else if (G(l->gate)->type == TSI) l->value = (a == 0 || a == 1) ? 0 : 1;
      }
    } else if (stuck == 0 && ft == TSB) {
      for (double_link* l : L) l->value = l->gate == faulty ? 1 : 0;
    } else if (stuck == 0 && ft == TSI) {
      // A TSI is off at 1, so the faulty driver is off in the good circuit and another one must
      // drive the bus: the second if the faulty one is first, else the first.
      for (double_link* l : L) l->value = 1;
      if (faulty_pos == 0 && L.size() > 1) {
        L[1]->value = 0;
        const int og = L[1]->gate;
        const int data = tri(og) ? in(og, 1) : in(og, 0);
        if (val(data) == X) setv(data, 1);
      } else if (faulty_pos != 0) {
        set_first_on(0);
      }
    } else if (stuck == 1 && ft == TSB) {
      // The mirror case: a TSB is off at 0, and again one other driver is turned on.
      for (double_link* l : L) l->value = 0;
      if (faulty_pos == 0 && L.size() > 1) {
        L[1]->value = 1;
        const int og = L[1]->gate;
        const int data = tri(og) ? in(og, 1) : in(og, 0);
        if (val(data) == X) setv(data, 1);
      } else if (faulty_pos != 0) {
        set_first_on(0);
      }
    } else if (stuck == 1 && ft == TSI) {
      for (double_link* l : L) l->value = l->gate == faulty ? 0 : 1;
    }
    apply_statuses(w, list);
    return;
  }
  // The faulty gate is not a driver: the enables decide.
  int e0 = 0, e1 = 0, ed = 0, eb = 0;
  for (double_link* l : list.links) {
    const int ev = val(in(l->gate, 0));
    l->value = static_cast<int16_t>(ev);
    e0 += ev == 0, e1 += ev == 1, ed += ev == D, eb += ev == B;
  }
  const auto& L = list.links;
  const bool two = L.size() == 2;
  if (two && ed == 1 && eb == 1 && tri(L[0]->gate) && tri(L[1]->gate)) {
    const int a0 = in(L[0]->gate, 1), a1 = in(L[1]->gate, 1);
    // With enables at D and D-bar, each circuit sees a different driver, so the effect needs
    // opposite data: known 0 makes the open one 1. If both or neither are open, the last loop
    // takes over.
    if ((val(a0) == X) != (val(a1) == X)) {
      const int x = val(a0) == X ? a0 : a1;
      const int known = val(a0) == X ? val(a1) : val(a0);
      setv(x, known == 0 ? 1 : 0);
      justify_line(x, w);
      return;
    }
  } else {
    const int ft = G(L[0]->gate)->type;
    // Holds when no enable is at a level that turns a driver of the first one's type on in the
    // good circuit.
    const bool tsb_form = ft == TSB && e1 == 0 && ed == 0 && !(two && ed == 1 && eb == 0);
    const bool tsi_form = ft == TSI && e0 == 0 && eb == 0;
    if (tsb_form || tsi_form) {
      for (double_link* l : L) {
        if (val(in(l->gate, 0)) != X) continue;
        const int v = tsb_form ? 1 : 0;
        l->value = static_cast<int16_t>(v);
        if (val(l->gate) == X) setv(l->gate, v);
        justify_line(l->gate, w);
        if (FAIL) return;
        // One driver is enough; further open enables are left to the loop below.
        break;
      }
    }
  }
  for (double_link* l : L) {
    const int g = l->gate;
    const int t = G(g)->type;
    // Read again rather than taken from the link, since the implication above may have changed it.
    const int ev = val(in(g, 0));
    // The good circuit's value decides, so a TSB with its enable at D counts as on and at D-bar as
    // off.
    const bool on = (t == TSB && (ev == 1 || ev == D)) || (t == TSI && (ev == 0 || ev == B));
    const bool off = (t == TSB && (ev == 0 || ev == B)) || (t == TSI && (ev == 1 || ev == D));
    if (on) {
      if (!atg_is_effect(val(g))) {
        const int v = G(w)->type == WIRED_F0 ? 0 : 1;
        if (val(g) == X) setv(g, v);
        if (val(in(g, 1)) == X) {
          // Open data follows the driver's output, which may have been set just above: output 0
          // asks for data 0.
          setv(in(g, 1), val(g) == 0 ? 0 : 1);
          justify_line(in(g, 1), w);
          if (FAIL) return;
        }
      }
    } else if (off) {
      if (val(g) == X) setv(g, Z);
    } else if ((d != b) && val(in(g, 0)) == X && val(g) == X) {
      setv(g, Z);
      justify_line(g, w);
      if (FAIL) return;
    }
  }
}
