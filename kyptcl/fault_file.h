// A fault list loaded against a circuit, and its counts by block.
//
// The records are kept in file order; the loader refuses a list whose
// element numbers go down anywhere, because a block's records are found as
// one contiguous run (by element number) of the list. Counts cover a block's
// own range (start .. end) or its deep range (start .. deepEnd).
//
// Lifetime: the object holds one share of its circuit tree and is itself
// shared: the Tcl object holds the first share and every random sample made
// from it one more (faultFileShare); the last faultFileDelete frees it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kyptcl/ckt_tree.h"
#include "lib/xpt/xpt_fltio.h"

struct FaultFileObj {
  FaultFileObj() = default;
  ~FaultFileObj();
  FaultFileObj(const FaultFileObj&) = delete;
  FaultFileObj& operator=(const FaultFileObj&) = delete;

  CircuitTree* tree = nullptr;      // one share of it
  int shares = 1;
  std::vector<xpt_flt_rec> records;  // in file order, element numbers ascending
};

// Counters of one block: records and weights, in total and per status.
struct BlockCounts {
  int64_t total = 0;
  int64_t equivTotal = 0;
  int64_t count[XPT_FLT_STATUS_COUNT] = {};
  int64_t equiv[XPT_FLT_STATUS_COUNT] = {};
};

// Clears all counters.
void faultStatsZero(BlockCounts* counts);

// Loads the fault list at `path` against `tree`: a new object (taking a
// share of the tree), or null with problemReport set.
FaultFileObj* readFaultFile(const std::string& path, CircuitTree* tree);

// Adds the counts of the block (by full path, or the node) to `counts`; 1, or
// 0 when the block is unknown (no problem report) or the circuit is gone.
int faultFileGetNamedStats(FaultFileObj* ff, const std::string& blockPath, BlockCounts* counts, bool deep);
int faultFileGetNodeStats(FaultFileObj* ff, const BlockNode* block, BlockCounts* counts, bool deep);

// Writes the block's count lines and, with indent 0, its coverage report
// (full: every status) on `stream`, over the block's deep range. 0 when the
// block cannot be counted.
int faultFilePrintCounts(FaultFileObj* ff, const std::string& blockPath, FILE* stream, bool equivalent, bool full,
                         int indent);

// The count lines of one block (the first lines of faultFilePrintCounts).
int faultFilePrintNodeCounts(FaultFileObj* ff, const BlockNode* block, FILE* stream, bool equivalent, int indent);

// One count line per block of the subtree ("%20s - ..." with all statuses).
void CktTreeNodePrintCounts(FaultFileObj* ff, const BlockNode* block, FILE* stream, bool equivalent, bool deep);
// "Counts:\n" and the table of the whole tree.
void cktTreePrintCounts(FaultFileObj* ff, CircuitTree* tree, FILE* stream);

// Nested count listings of the console browser.
void cktTreeNodePrint3(FaultFileObj* ff, const BlockNode* block, FILE* stream, int indent);
void cktTreeNodePrint4(FaultFileObj* ff, const BlockNode* block, FILE* stream, int indent);

// Writes the list with its current statuses to `path` (complete or absent):
// 0, 1 when it cannot be created, 2 when writing fails; problemReport set.
int writeFaultFile(FaultFileObj* ff, const std::string& path);

// Writes the records whose element lies in first .. last to `path` after the
// history line `words`; the header counts the records written. 0 / 1 / 2 as
// writeFaultFile.
int writeFaultRange(FaultFileObj* ff, const std::string& path, int32_t first, int32_t last, int wordCount,
                    char* const* words);

// Takes over the statuses of the records of the list at `path` (the same
// faults in the same order, or a part of them): 0, or 1 with problemReport
// set (statuses taken over before the failure stay).
int mergeFaultFile(const std::string& path, FaultFileObj* ff);

// Adds a share; releases one share and, with the last, frees the records and
// releases the circuit share.
void faultFileShare(FaultFileObj* ff);
void faultFileDelete(FaultFileObj* ff);
