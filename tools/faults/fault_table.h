// The per-pin fault table of joinfaults and dropfaults: one slot per pin of
// every element of the compiled circuit, each with an entry per fault type
// 0..3. Records laid into it come back out in element, pin and fault-type
// order, whatever the order they were read in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_sf.h"
#include "tools/faults/fltstat.h"

// One fault of the table. Weight 0 means no record (or a removed one).
struct FaultEntry {
  int32_t weight = 0;
  uint8_t status = FLT_NO_STATUS;  // 0..11, or FLT_NO_STATUS
  char* text = nullptr;            // owned (sf_malloc), or null
};

// The four fault types of one pin.
struct FaultSlot {
  FaultEntry type[4];
};

class FaultTable {
 public:
  enum class Load { kOk, kHeaderUnreadable, kBadVersion, kElementUnreadable };

  FaultTable() = default;
  ~FaultTable();
  FaultTable(const FaultTable&) = delete;
  FaultTable& operator=(const FaultTable&) = delete;

  // Builds the table from the compiled circuit open on `ckt` (positioned at
  // its start) and registers `circuit_name` as the current circuit. Every
  // count of the file is checked against the file's size before it sizes
  // anything; a negative pin count, a record too small for its pins or not
  // a multiple of 4, or a record beyond the end is kElementUnreadable.
  // *version receives the header's version (for the kBadVersion message).
  Load load(std::FILE* ckt, const std::string& circuit_name, int32_t* version);

  int32_t num_comps() const { return static_cast<int32_t>(first_.size()) - 1; }

  // The entry of fault type t (0..3) of pin p of element e, or null when
  // the element or pin lies outside the circuit.
  FaultEntry* entry(int32_t e, int32_t p, int t);

  // Replaces the entry's text by `text` (taking ownership; null clears it).
  static void set_text(FaultEntry* entry, char* text);

  // Number of entries with a weight other than 0.
  int64_t count_weighted() const;

  // Writes every entry of non-zero weight as a record, in element, pin and
  // fault-type order. An entry without status (all its records were
  // EQUIVALENT) is written as EQUIVALENT. False when the writer refused a
  // record or the stream has an error.
  bool write(std::FILE* out) const;

 private:
  std::vector<int64_t> first_;  // element e's slots are [first_[e-1], first_[e])
  std::vector<FaultSlot> slots_;
};

// Lays a record read from a fault list into the table: returns the entry,
// or null (after printing "<prefix>: fault record outside the circuit in
// <file> at line <n>: element <e> pin <p>" on standard error) when the
// record's element or pin is not in the circuit.
FaultEntry* locate_record(FaultTable* table, const xpt_flt_rec& rec, const char* prefix,
                          const std::string& file);

// Reads a fault list's header (its history lines copied to `copy` unless
// null) and records, laying each into the table and handing its entry to
// `apply(entry, record)`. `prefix` ("Dropfaults") heads the messages and
// `internal_line` numbers the internal-error one. False after a read error,
// a record beyond the header's count or a record outside the circuit (the messages written; the records read
// so far stay applied).
template <typename Apply>
bool read_fault_list(FaultTable* table, std::FILE* in, std::FILE* copy, const std::string& name, const char* prefix,
                     int internal_line, Apply apply) {
  const int count = xpt_read_flt_header(in, copy);
  if (count < 0) {
    switch (count) {
      case XPT_FLT_ERR_FORMAT: std::fprintf(stderr, "%s: unknown fault file format.\n", prefix); break;
      case XPT_FLT_ERR_INPUT: std::fprintf(stderr, "%s: I/O error reading fault file.\n", prefix); break;
      case XPT_FLT_ERR_STAMP: std::fprintf(stderr, "%s: fault file does not match circuit file.\n", prefix); break;
      default: std::fprintf(stderr, "%s: internal error at line %d\n", prefix, internal_line); break;
    }
    return false;
  }
  for (int i = 0; i < count; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in, &rec, 1) != 1) {
      std::fprintf(stderr, "%s: I/O error reading fault file.\n", prefix);
      return false;
    }
    FaultEntry* f = locate_record(table, rec, prefix, name);
    if (!f) {
      sf_free(rec.text);
      return false;
    }
    apply(f, &rec);
  }
  if (!xpt_read_flt_end(in)) {
    std::fprintf(stderr, "%s: fault file %s holds more records than its header counts (line %d).\n", prefix,
                 name.c_str(), xpt_fault_file_line);
    return false;
  }
  return true;
}

// Writes the table's weighted faults as a tool's output fault list and
// returns the tool's exit status. `program` ("DROPFAULTS") heads the
// warnings. Without faults the warning "no faults left to write" is given
// and the list written is empty (a header counting 0), so that no earlier
// list stands as this run's result. In update mode the output is opened
// here in `set` on `output_name` (the input being replaced), and only when
// `had_errors` is false; otherwise `out` is already open in `set` with its
// top line. 1 after input errors or when the output cannot be opened, 7
// when a write fails, 16 when the output cannot be put in place, else 0.
int write_fault_output(const FaultTable& table, xpt_outset* set, std::FILE* out, bool update_mode, bool had_errors,
                       const std::string& output_name, const char* program, int argc, char** argv);
