// Reading and writing whole fault lists in file order.
#include "tools/faults/flt_records.h"

#include "lib/xpt/xpt_sf.h"

// Holds a fault list in file order and writes it back whole or as a chosen sequence of records.
// The texts belong to FltRecords, so a copied record only borrows its text.
FltRecords::~FltRecords() {
  for (xpt_flt_rec& r : recs) sf_free(r.text);
}

bool read_flt_records(std::FILE* in, int count, FltRecords* out) {
  for (int i = 0; i < count; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in, &rec, 1) != 1) return false;
    out->recs.push_back(rec);
  }
  return xpt_read_flt_end(in);
}

bool write_flt_records(std::FILE* out, const FltRecords& all, const std::vector<int>* indices) {
  const size_t n = indices ? indices->size() : all.recs.size();
  for (size_t i = 0; i < n; ++i) {
    // Indices count from 0 and must lie within recs: {2, 0} writes the third record, then the
    // first.
    const xpt_flt_rec& r = all.recs[indices ? static_cast<size_t>((*indices)[i]) : i];
    if (xpt_put_flt(out, &r, 1) != 1) return false;
  }
  return !std::ferror(out);
}

int count_written(const FltRecords& all, const std::vector<int>* indices) {
  const size_t n = indices ? indices->size() : all.recs.size();
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    count += all.recs[indices ? static_cast<size_t>((*indices)[i]) : i].weight != 0;
  return count;
}
