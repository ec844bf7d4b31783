// The check every written module passes before it is claimed as converted:
// the module's gates and storage primitives are simulated beside the
// primitive's own table on every sequence of 0/1 input changes (one input at
// a time, as a primitive sees them), and wherever the table gives 0 or 1 the
// module must give the same value. A storage element that sees its clock or
// enable change together with its data (a zero-delay race whose outcome
// depends on event order) holds x from there on, so a module that relies on
// such a race where the table claims 0 or 1 is refused too. A refused module
// leaves the primitive unconverted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "udp2kyp/udp_model.h"

namespace udp {

// The primitive as written in the library, before any row was rewritten:
// every input (the notifier included) in port order.
struct UdpTable {
  bool bSeq = false;
  int nInps = 0;
  TermLink rows;
  UdpSymb eInitVal = ERR;  // ERR: no initial statement
};

// One instance of a written module: gate or storage primitive, output net,
// input nets (constants "1'b0", "1'b1", "1'bx"; "UNKNOWN" is undriven).
struct ModInst {
  std::string gate;
  std::string out;
  std::vector<std::string> ins;
};

// The module: its output, its input ports (the primitive's inputs in port
// order) and its instances.
struct ModNet {
  std::string out;
  std::vector<std::string> ports;
  std::vector<ModInst> insts;
};

// Snapshot of a primitive taken before classification rewrites its rows.
UdpTable tTableOf(const UdpInp& u);

// Empty when `m` equals `t` on every 0/1 sequence (see above); otherwise the
// reason, e.g. "inputs 0110 after input 2 changed: table 0, module 1".
// Tables too large to explore are refused with the reason "too large to
// verify".
std::string pcVerifyModule(const UdpTable& t, const ModNet& m);

// Output of the table for 0/1/x values (0, 1, 2 = x): level rows first,
// then, when input `changed` went from `from` to its present value, the edge
// rows of that input; no matching row, or matching rows that contradict each
// other, give x. `q` is the present state (2
// when unknown; ignored for combinational tables).
int iTableNext(const UdpTable& t, const std::vector<int>& in, int changed, int from, int q);

// The table's answers for 0/1 input vectors, precomputed from the rows (each
// row's matching vectors enumerated once), so that a step costs a lookup
// instead of a pass over the rows.
class TableIndex {
 public:
  // Builds the index; false when the table has more than kMaxIndexInps
  // inputs or its rows match too many vectors (then use iTableNext).
  bool bBuild(const UdpTable& t);
  // As iTableNext for the 0/1 vector `v` (input i at bit i), the input
  // `changed` (-1 for none) having just flipped, present state q.
  int iNext(uint32_t v, int changed, int q) const;

  static constexpr int kMaxIndexInps = 16;

 private:
  int n_ = 0;
  std::vector<int8_t> lev_;   // [v * 3 + q]: level rows' answer, -1 none
  std::vector<int8_t> edge_;  // [(j << n) * 3 + v * 3 + q]: edge rows of input j
};

// Output of the level rows (no edge) of the table that match `in` and the
// state `q`; -1 when none matches.
int iTableLevel(const UdpTable& t, const std::vector<int>& in, int q);

}  // namespace udp
