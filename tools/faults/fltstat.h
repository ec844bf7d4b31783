// Fault status names and the status merge table shared by the fault-list
// tools (joinfaults, dropfaults, restatus).
#pragma once

// The no-status mark of a fault table entry: no record has given it a
// status yet. Also the "removed" status of restatus's DELETE target.
constexpr int FLT_NO_STATUS = 12;
// Rows and columns of the merge table: statuses 0..11 and the mark.
constexpr int FLT_MERGE_SIZE = 13;

// The status code of a long or short status name ("DETECTED", "det"),
// matched after upper-casing; -1 for an unknown name. EQUIVALENT has no
// name here: faults cannot be merged into or re-statused to it.
int lookup_fault_status(const char* name);

// The merge table, indexed [incoming record status][current entry status]:
// the status of higher priority wins (the current one on a tie), except that
// DETECTED or PROBABLE against UNDETECTABLE (either way) gives UNEXPECTED.
using MergeTable = int[FLT_MERGE_SIZE][FLT_MERGE_SIZE];
void init_merge_table(MergeTable table);
