// The net levelizer: every net's level counted from the primary inputs,
// with scan-element outputs, supplies and undriven nets as level-0 sources;
// nets on feedback loops take the evaluation level of their driver.
#pragma once

#include <cstdint>

inline constexpr int32_t LEVEL_NONE = 99999999;

struct level_rec {
  uint8_t fixed;  // 1: output of a scan element, kept at level 0
  int32_t level;
};

// net_count + 1 records after levelize; the caller frees them with
// free_level_data.
extern level_rec* level_data;

// Computes level_data. With `flag` set (the testability-number program,
// which runs no advisor set-up) the storage tables of duve_data.h are
// built first. With the core's debug level at 7 or more the elements'
// evaluation levels are printed on standard output.
void levelize(int flag);

// Releases level_data.
void free_level_data();
