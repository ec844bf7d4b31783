// Helpers shared by the testability-number files: pin access, the
// store-if-smaller rule and clamped sums.
#pragma once

#include <cstdint>

#include "duve/tap.h"
#include "sim/sim_model.h"

namespace tap_detail {

// The output net of the element (its first pin).
inline int out_net(int el) { return el_array[el].pins[0].net; }
// The net on input pin k (from 1).
inline int in_net(int el, int k) { return el_array[el].pins[el_array[el].outputs + k - 1].net; }
inline int in_count(int el) { return el_array[el].inputs; }

inline uint32_t& num(int net, int index) { return tap_data[net].v[index]; }

// Stores the candidate when it is smaller; true when it was stored.
inline bool lower(int net, int index, uint64_t candidate) {
  uint32_t& cur = tap_data[net].v[index];
  if (candidate < cur) {
    cur = static_cast<uint32_t>(candidate);
    return true;
  }
  return false;
}

// A variable-length sum clamped at infinity (the same as clamping after
// every addition).
inline uint64_t clamp(uint64_t sum) { return sum > TAP_INF ? TAP_INF : sum; }

}  // namespace tap_detail
