// A whole fault list in memory, for the tools that keep the records in file
// order (splitfaults, restatus).
#pragma once

#include <cstdio>
#include <vector>

#include "lib/xpt/xpt_fltio.h"

// Owns the records and their texts.
struct FltRecords {
  std::vector<xpt_flt_rec> recs;
  FltRecords() = default;
  ~FltRecords();
  FltRecords(const FltRecords&) = delete;
  FltRecords& operator=(const FltRecords&) = delete;
};

// Reads `count` records (the count of the header just read) one by one: the
// storage grows as records arrive, so a header promising more records than
// the file holds costs nothing. False when a record could not be read
// (the records before it are kept) or when more records follow than the
// header counts.
bool read_flt_records(std::FILE* in, int count, FltRecords* out);

// Writes the records of `indices` (or all records when `indices` is null)
// in that order; false when the writer refused one.
bool write_flt_records(std::FILE* out, const FltRecords& all, const std::vector<int>* indices);

// The number of records of `indices` (all when null) that a writer puts in
// the file: records of weight 0 are left out.
int count_written(const FltRecords& all, const std::vector<int>* indices);
