// Primitive D-cubes of failure of the faulty gate.
#include <cstdio>
#include <initializer_list>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int X = ATG_VX, Z = ATG_VZ, D = ATG_VD, B = ATG_VDBAR;

// Anything but D comes back as D, so the result is only meaningful for w at D or B.
int comp(int w) { return w == D ? B : D; }

// Writes row `row` of a gate with fan-in n: the inputs then the output.
struct rows {
  int n;
  // Cells are row-major with n + 1 per row, so for n = 2 row 1 starts at cell 3. The list's length
  // is not checked against n: a shorter one leaves cells at -1, a longer one runs into the next
  // row.
  void put(int row, std::initializer_list<int> entries) const {
    int i = 0;
    for (int e : entries) matrix_pdcf[row * (n + 1) + i++] = e;
  }
  void fill(int row, int v) const {
    for (int i = 0; i < n; ++i) matrix_pdcf[row * (n + 1) + i] = v;
  }
  void set(int row, int i, int v) const { matrix_pdcf[row * (n + 1) + i] = v; }
  void out(int row, int v) const { matrix_pdcf[row * (n + 1) + n] = v; }
};

void unsupported() { std::fputs("WARN:  unsupported gate type!!!\n", stdout); }

}  // namespace

// Leaves in matrix_pdcf one row per way of exciting the fault and their number in no_pdcf; 0 means
// no cube. With gate_input_test 0 the fault is on the output, otherwise on pin fan_no. w is the
// effect on the faulted line itself, so an inverting path from a faulted pin puts comp(w) on the
// output.
void gen_pdcf_m(int gate, int w) {
  const int cells = size_pdcf * (size_pdcf - 1);
  for (int i = 0; i < cells; ++i) matrix_pdcf[i] = -1;
  no_pdcf = 0;
  const atg_gate* r = gate_buf[gate];
  // sg is the good value the faulted line must take to differ from the stuck value s.
  const int t = r->type, n = r->no_fanin, s = fault, sg = 1 - s;
  const rows m{n};
  const bool is_and = t == AND_GATE || t == NAND_GATE || t == WIRED_AND;
  const bool is_or = t == OR_GATE || t == NOR_GATE || t == WIRED_OR;
  const bool state = t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM;
  if (gate_input_test == 0) {
    if (is_and || is_or) {
      const int cv = is_and ? 0 : 1, ncv = 1 - cv;
      // True when the good output sg needs every input non-controlling, which a single row
      // expresses.
      const bool all_ncv = ((t == AND_GATE || t == WIRED_AND) && sg == 1) || (t == NAND_GATE && sg == 0) ||
                           ((t == OR_GATE || t == WIRED_OR) && sg == 0) || (t == NOR_GATE && sg == 1);
      if (all_ncv) {
        m.fill(0, ncv);
        m.out(0, w);
        no_pdcf = 1;
      } else {
        for (int row = 0; row < n; ++row) {
          // Row k stands for input k being the last one at the controlling value, so the rows are
          // disjoint and together cover every way to control the output. A 3-input AND stuck at 1
          // gets 0 1 1, then X 0 1, then X X 0.
          for (int i = 0; i < n; ++i) m.set(row, i, i < row ? X : i == row ? cv : ncv);
          m.out(row, w);
        }
        no_pdcf = n;
      }
    } else if (t == XOR_GATE) {
      // Both rows give a good output of sg: 0 xor sg is sg, and 1 xor s is 1 - s.
      m.put(0, {0, sg, w});
      m.put(1, {1, s, w});
      no_pdcf = 2;
    } else if (t == XNOR_GATE) {
      m.put(0, {0, s, w});
      m.put(1, {1, sg, w});
      no_pdcf = 2;
    } else if (t == TSB || t == TSI) {
      // Pin 0 is the enable, on at 1 for TSB and at 0 for TSI; pin 1 is the data.
      m.put(0, {t == TSB ? 1 : 0, sg, w});
      no_pdcf = 1;
    } else if (t == BUF || t == DEL || t == BUFF || t == ATG_CUT_GATE) {
      m.put(0, {sg, w});
      no_pdcf = 1;
    } else if (t == INV || t == INVF) {
      m.put(0, {s, w});
      no_pdcf = 1;
    } else if (t == WIRED_BUS || t == WIRED_F0 || t == WIRED_F1) {
      for (int row = 0; row < n; ++row) {
        m.fill(row, X);
        m.set(row, row, sg);
        m.out(row, w);
      }
      no_pdcf = n;
    } else if (t == DLATCH || t == DFF1) {
      if (fan_no == 0) {
        m.put(0, {scan_flag ? w : X, X, 1, 1, w});
        no_pdcf = 1;
      } else {
        std::printf("ERROR IN MONITOR: This is a D%s_gate.\n", t == DLATCH ? "LATCH" : "FF1");
      }
    } else if (t == MEMCELL || t == RAM || t == MPRAM) {
      m.fill(0, X);
      m.out(0, w);
      no_pdcf = 1;
    } else if (t == ATG_PI_GATE) {
      m.out(0, w);
      no_pdcf = 1;
    } else if (t != ATG_X_GATE) {
      unsupported();
    }
    return;
  }
  const int p = fan_no;
  if (state) gate_buf[gate]->ff_drive_mark = 2;
  if (is_and || is_or) {
    m.fill(0, is_and ? 1 : 0);
    // Must follow the fill, which would overwrite it. The other pins stay non-controlling so that
    // pin p alone decides the output.
    m.set(0, p, sg);
    // The output effect comes from s, not w. NAND with s = 1 has pin p at 0 and the rest at 1:
    // good 1, faulty 0, hence D.
    const bool good_one = ((t == AND_GATE || t == OR_GATE || t == WIRED_AND || t == WIRED_OR) && s == 0) ||
                          ((t == NAND_GATE || t == NOR_GATE) && s == 1);
    m.out(0, good_one ? D : B);
    no_pdcf = 1;
  } else if (t == BUF || t == DEL || t == BUFF || t == ATG_CUT_GATE) {
    m.put(0, {sg, w});
    no_pdcf = 1;
  } else if (t == INV || t == INVF) {
    m.put(0, {sg, comp(w)});
    no_pdcf = 1;
  } else if (t == XOR_GATE || t == XNOR_GATE) {
    const bool x = t == XOR_GATE;
    if (p == 0) {
      // The other input at 0 passes the effect through an XOR and at 1 inverts it; XNOR does the
      // opposite.
      m.put(0, {sg, 0, x ? w : comp(w)});
      m.put(1, {sg, 1, x ? comp(w) : w});
    } else {
      m.put(0, {0, sg, x ? w : comp(w)});
      m.put(1, {1, sg, x ? comp(w) : w});
    }
    no_pdcf = 2;
  } else if (t == TSB || t == TSI) {
    const int on = t == TSB ? 1 : 0;
    if (p == 1) {
      m.put(0, {on, sg, w});
      no_pdcf = 1;
    } else if (t == TSB) {
      // For an enable fault one machine drives the data and the other floats, and the floating
      // side counts as the opposite of the data. With s = 1 and data 0 the faulty machine drives
      // 0, giving D.
      if (s == 1) m.put(0, {0, 0, D}), m.put(1, {0, 1, B});
      else m.put(0, {1, 0, B}), m.put(1, {1, 1, D});
      no_pdcf = 2;
    } else {
      if (s == 1) m.put(0, {0, 0, B}), m.put(1, {0, 1, D});
      else m.put(0, {1, 0, D}), m.put(1, {1, 1, B});
      no_pdcf = 2;
    }
  } else if (t == WIRED_BUS || t == WIRED_F0 || t == WIRED_F1) {
    // The other drivers are released, so only pin p determines the bus value.
    m.fill(0, Z);
    m.set(0, p, sg);
    m.out(0, w);
    no_pdcf = 1;
  } else if (t == DLATCH || t == DFF1) {
    if (p == 0) {
      m.put(0, {w, X, 1, 1, X});
      no_pdcf = 1;
    } else if (p == 1) {
      // The output column holds the opposite of the data, so loading the data and keeping the old
      // value can be told apart.
      if (t == DFF1) m.put(0, {1, X, 1, 1, 0}), m.put(1, {0, X, 1, 1, 1});
      else m.put(0, {1, w, 1, 1, 0}), m.put(1, {0, w, 1, 1, 1});
      no_pdcf = 2;
    } else if (p == 2) {
      if (s == 1) m.put(0, {X, X, 0, 1, 0});
      else m.put(0, {X, X, 1, 1, 0});
      no_pdcf = 1;
    } else if (p == 3) {
      if (s == 1) m.put(0, {X, X, 1, 0, 1});
      else m.put(0, {X, X, 1, 1, 1});
      no_pdcf = 1;
    } else {
      std::fputs("Dcom - DFF1_gate(only faults on data pin are considered.\n", stdout);
    }
  } else if (t == MEMCELL) {
    m.put(0, {w, X});
    no_pdcf = 1;
  } else if (t == RAM || t == MPRAM) {
    // Data pins (RAM DI; MPRAM DIA, DIB, REC): one row with the write enable 1.
    const bool ram = t == RAM;
    const bool data = ram ? p == 0 : (p == 0 || p == 2 || p == 4);
    const bool enable = ram ? p == 1 : (p == 1 || p == 3);
    if (data) {
      m.fill(0, X);
      m.set(0, p, w);
      // The enable sits just after its data pin; MPRAM pin 4 has none.
      if (p + 1 < n && !(!ram && p == 4)) m.set(0, p + 1, 1);
      m.out(0, X);
      no_pdcf = 1;
    } else if (enable) {
      for (int row = 0; row < 2; ++row) {
        m.fill(row, X);
        m.set(row, p - 1, row == 0 ? 1 : 0);
        m.set(row, p, w);
        m.out(row, row == 0 ? 0 : 1);
      }
      no_pdcf = 2;
    } else {
      for (int row = 0; row < 2; ++row) {
        m.fill(row, X);
        // The remaining pins are tested through data pin 0 with its enable, pin 1, on; the output
        // column is again the opposite of the data.
        m.set(row, 0, row == 0 ? 1 : 0);
        m.set(row, 1, 1);
        m.set(row, p, w);
        m.out(row, row == 0 ? 0 : 1);
      }
      no_pdcf = 2;
    }
  } else if (t != ATG_X_GATE) {
    unsupported();
  }
}
