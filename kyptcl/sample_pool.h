// Random samples of a loaded fault list, extracted in portions.
//
// A pool is a permutation of the list's record indices (the library's
// generator seeded with 12345678, two draws per swap, so the order depends
// only on the record count) and the positions not yet extracted. Each
// portion is written as a fault list with its records in the list's order;
// no fault is extracted twice. The pool holds a share of its fault list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kyptcl/fault_file.h"

struct SampleInterval {
  int64_t start;   // position in the permutation
  int64_t length;
};

struct SamplePool {
  FaultFileObj* ff = nullptr;             // one share of it
  std::vector<int32_t> permutation;       // record indices 0 .. count-1
  std::vector<SampleInterval> intervals;  // positions still to be extracted, in order
};

// A new pool over the fault list (taking a share of it).
SamplePool* makeRandomFaultAccessor(FaultFileObj* ff);

// Extracts the next `n` faults into the fault list at `path` (complete or
// absent) and stores the number of records written in *written. On success
// the positions leave the pool and true is returned; on failure (negative
// `n`, a file that cannot be written) the pool is unchanged and
// problemReport is set. n = 0 and an empty pool write a list of 0 records.
bool select_faults(SamplePool* pool, int64_t n, const std::string& path, int64_t* written);

// The number of faults not yet extracted.
int64_t count_faults(const SamplePool* pool);

// Frees the pool and releases its share of the fault list.
void KypDeleteRandomFF(SamplePool* pool);
