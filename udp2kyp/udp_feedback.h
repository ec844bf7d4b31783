// The general form of a sequential primitive, used when the class writers'
// module does not match the table: the output is held by one storage
// primitive whose set and clear inputs carry every level-forced value of the
// table, and, when the table has a clock, a flip-flop whose data is the next
// state as a function of the other inputs and of the present output (fed
// back), so hold, toggle and enable rows are kept.
//
//   latch form:     kyp_dlatch OUT (OUT; 1'b0, 1'b0, FB_SET_N, FB_CLR_N)
//   flip-flop form: kyp_dff1   OUT (OUT; FB_D, clk or clk_INV, FB_SET_N, FB_CLR_N)
//
// The module is built from the table as written (power pins and notifier are
// inputs like any other) and is kept only when the equivalence check of
// udp_verify.h passes; otherwise nothing is written.
#pragma once

#include <cstdint>
#include <vector>

#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_verify.h"

namespace udp {

// Tables of at most this many inputs are tried.
inline constexpr int kMaxFeedbackInps = 10;

// Builds, checks and keeps (as the pending module) the general form of the
// sequential primitive `u` whose table as written is `t`. False when no
// form matches the table; nothing is kept then.
bool bAddKypFeedback(const UdpTable& t, const UdpInp& u);

// A product term over n variables: `mask` has the variables that appear,
// `val` their values.
struct Cube {
  uint32_t mask = 0;
  uint32_t val = 0;
};

// A small cover of the `on` minterms (each a bit vector over n variables)
// by prime cubes of on ∪ dc. Call with n <= kMaxFeedbackInps + 1.
std::vector<Cube> vCover(int n, const std::vector<uint32_t>& on, const std::vector<uint32_t>& dc);

}  // namespace udp
