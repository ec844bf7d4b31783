// The per-pin fault table built from a compiled circuit.
#include "tools/faults/fault_table.h"

#include <sys/stat.h>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xptio.h"

// Turns a compiled circuit into one flat array of fault slots and writes the weighted entries back
// in circuit order. The loader adds up the pin counts in first_, and both lookup and writing use
// these sums to find a pin's slot. The entries own their texts, which is why the destructor walks
// the slots. The output function counts the weighted entries before writing them, because the
// header with the count precedes the records.
FaultTable::~FaultTable() {
  for (FaultSlot& s : slots_)
    for (FaultEntry& e : s.type) sf_free(e.text);
}

// Use the table only after kOk: a failure part way leaves first_ partly filled and slots_ still
// empty. Before loading, num_comps() is -1 and entry() returns null for any element.
FaultTable::Load FaultTable::load(std::FILE* ckt, const std::string& circuit_name, int32_t* version) {
  struct stat st {};
  if (::fstat(fileno(ckt), &st) != 0) return Load::kHeaderUnreadable;
  const int64_t file_size = st.st_size;
  kyp_ckt_header hdr{};
  if (xptfGetCktHeader(ckt, &hdr) != 0) return Load::kHeaderUnreadable;
  *version = hdr.version;
  // Checked before the other header fields are used; *version is already set for the caller's
  // message.
  if (hdr.version != KYP_CKT_VERSION) return Load::kBadVersion;
  const int vhdl = (hdr.flags & KYP_CKT_FLAG_VERILOG) ? 0 : 1;
  xpt_set_xpt_env_ckt(circuit_name.c_str(), vhdl, vhdl);

  if (hdr.outputs < 0 || hdr.inputs < 0 || hdr.elements < 0) return Load::kElementUnreadable;
  // Skips 8 bytes for each output and input: 3 outputs and 5 inputs put the first element 64 bytes
  // after the header. The cast keeps the sum from overflowing 32 bits.
  int64_t offset = KYP_CKT_HEADER_SIZE + 8 * (static_cast<int64_t>(hdr.outputs) + hdr.inputs);
  // Each element takes at least its 12-byte header in the file.
  if (offset + 12 * static_cast<int64_t>(hdr.elements) > file_size) return Load::kElementUnreadable;

  // Starts the running sums: elements with 2 and 3 pins give 0, 2, 5, one value more than there
  // are elements.
  first_.assign(1, 0);
  first_.reserve(static_cast<size_t>(hdr.elements) + 1);
  int64_t total = 0;
  for (int32_t e = 0; e < hdr.elements; ++e) {
    kyp_ckt_element el{};
    if (std::fseek(ckt, static_cast<long>(offset), SEEK_SET) != 0 || xptfGetCktElement(ckt, &el) != 0)
      return Load::kElementUnreadable;
    // An element with 2 pins needs at least 12 + 16 = 28 bytes. The lower limit also makes offset
    // grow on each pass.
    if (el.pins < 0 || el.size % 4 != 0 || el.size < 12 + 8 * static_cast<int64_t>(el.pins) ||
        offset + el.size > file_size)
      return Load::kElementUnreadable;
    total += el.pins;
    first_.push_back(total);
    offset += el.size;
  }
  // Allocated once, after each element has passed its checks, so pointers from entry() stay valid
  // while the table is not loaded again.
  slots_.assign(static_cast<size_t>(total), FaultSlot{});
  return Load::kOk;
}

FaultEntry* FaultTable::entry(int32_t e, int32_t p, int t) {
  if (e < 1 || e > num_comps() || t < 0 || t > 3) return nullptr;
  const int64_t pins = first_[e] - first_[e - 1];
  if (p < 1 || p > pins) return nullptr;
  // With sums 0, 2, 5, pin 3 of element 2 is slot 2 + 3 - 1 = 4, the last one.
  return &slots_[static_cast<size_t>(first_[e - 1] + p - 1)].type[t];
}

void FaultTable::set_text(FaultEntry* entry, char* text) {
  // Setting the text an entry already holds must not free it, or the entry would keep a dangling
  // pointer.
  if (entry->text != text) sf_free(entry->text);
  entry->text = text;
}

// Counts entries, not weights: a fault of weight 5 adds 1. The test must stay the same as the one
// in write(), or the header would disagree with the records.
int64_t FaultTable::count_weighted() const {
  int64_t n = 0;
  for (const FaultSlot& s : slots_)
    for (const FaultEntry& e : s.type) n += e.weight != 0;
  return n;
}

bool FaultTable::write(std::FILE* out) const {
  for (int32_t e = 1; e <= num_comps(); ++e) {
    const int64_t pins = first_[e] - first_[e - 1];
    for (int64_t p = 1; p <= pins; ++p) {
      const FaultSlot& s = slots_[static_cast<size_t>(first_[e - 1] + p - 1)];
      for (int t = 0; t < 4; ++t) {
        const FaultEntry& f = s.type[t];
        if (f.weight == 0) continue;
        xpt_flt_rec rec{};
        rec.element = e;
        rec.pin = static_cast<int16_t>(p);
        rec.type = static_cast<uint8_t>(t);
        rec.status = f.status == FLT_NO_STATUS ? static_cast<uint8_t>(EQUIVALENT) : f.status;
        rec.weight = f.weight;
        // Only lent to the writer; the table still owns the text.
        rec.text = f.text;
        if (xpt_put_flt(out, &rec, 1) != 1) return false;
      }
    }
    if (std::ferror(out)) return false;
  }
  return !std::ferror(out);
}

// Must run before the next record is read, because the message takes its line number from the
// reader's global counter.
FaultEntry* locate_record(FaultTable* table, const xpt_flt_rec& rec, const char* prefix, const std::string& file) {
  FaultEntry* f = table->entry(rec.element, rec.pin, rec.type);
  if (!f)
    std::fprintf(stderr, "%s: fault record outside the circuit in %s at line %d: element %d pin %d\n", prefix,
                 file.c_str(), xpt_fault_file_line, rec.element, static_cast<int>(rec.pin));
  return f;
}

int write_fault_output(const FaultTable& table, xpt_outset* set, std::FILE* out, bool update_mode, bool had_errors,
                       const std::string& output_name, const char* program, int argc, char** argv) {
  const int status = had_errors ? 1 : 0;
  const int64_t count = table.count_weighted();
  if (count == 0) std::fprintf(stderr, "%s: Warning: no faults left to write\n", program);
  if (update_mode) {
    // The input is replaced only by a result made from complete lists.
    if (had_errors) {
      std::fprintf(stderr, "%s: Warning: input errors, %s not updated\n", program, output_name.c_str());
      return status;
    }
    out = set->open(output_name);
    if (!out) {
      std::fprintf(stderr, "Can not open output file %s\n", output_name.c_str());
      return 1;
    }
    xpt_put_flt_topline(out, argc, argv);
  }
  xpt_put_flt_header(out, static_cast<int>(count));
  // Flushing brings out errors of data still in the buffer, so a failed write returns before
  // commit().
  if (!table.write(out) || std::fflush(out) != 0) {
    std::fprintf(stderr, "%s: error writing output file\n", program);
    return 7;
  }
  if (!set->commit()) {
    std::fprintf(stderr, "Close for %s failed. Aborting.\n", output_name.c_str());
    return 16;
  }
  return status;
}
