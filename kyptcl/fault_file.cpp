// Loading, counting, reporting, writing and merging fault lists.
#include "kyptcl/fault_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "kyptcl/problem.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_sf.h"

namespace {

struct FileCloser {
  FILE* fp;
  ~FileCloser() {
    if (fp) std::fclose(fp);
  }
};

// Indexed by status code, so the order must match the status values. Each format takes a long long
// and then a double.
const char* const kStatusLines[11] = {
    "\tUndetected:\t%6lld\t%6.1f%%\n", "\tDetected:\t%6lld\t%6.1f%%\n",   "\tProbable:\t%6lld\t%6.1f%%\n",
    "\tUndetectable:\t%6lld\t%6.1f%%\n", "\tATG_Gave_Up:\t%6lld\t%6.1f%%\n", "\tHyperactive:\t%6lld\t%6.1f%%\n",
    "\tSuspended:\t%6lld\t%6.1f%%\n",  "\tUnexpected:\t%6lld\t%6.1f%%\n", "\tIgnore:\t\t%6lld\t%6.1f%%\n",
    "\tATG_Wont:\t%6lld\t%6.1f%%\n",   "\tOscillates:\t%6lld\t%6.1f%%\n",
};

// The share of `n` in `of`: the quotient in single precision, then scaled
// by 100 in double precision.
double percent(long long n, float of) {
  // `of` must not be 0; the callers return early or print a fixed 100% when their divisor is below
  // 1.
  const float q = static_cast<float>(n) / of;
  return static_cast<double>(q) * 100.0;
}

void printStatusLine(FILE* stream, int status, long long n, float of) {
  std::fprintf(stream, kStatusLines[status], n, percent(n, of));
}

// The count lines of a block whose counts are known.
void printCountLines(FILE* stream, const std::string& path, const BlockCounts& c, bool equivalent, int indent) {
  std::fprintf(stream, "\n%*s", indent, "");
  if (path.empty())
    std::fputs("-- Top Level Module\n\n", stream);
  else
    std::fprintf(stream, "-- Block %s \n", path.c_str());
  std::fprintf(stream, "%*s", indent, "");
  if (equivalent)
    std::fprintf(stream, "Equiv Total=%lld ", static_cast<long long>(c.equivTotal));
  else
    std::fprintf(stream, "Collaped Total=%lld ", static_cast<long long>(c.total));
  std::fputs("-->", stream);
  // One number per status in code order, from 0 through OSCILLATES, each in the same unit as the
  // total before it.
  for (int s = 0; s <= OSCILLATES; ++s)
    std::fprintf(stream, "  %lld", static_cast<long long>(equivalent ? c.equiv[s] : c.count[s]));
  std::fputs("\n", stream);
}

}  // namespace

// Each record owns its text, freed here one by one. The tree is only released, since other fault
// lists or the loader may still hold shares.
FaultFileObj::~FaultFileObj() {
  for (auto& r : records) sf_free(r.text);
  circuitTreeDelete(tree);
}

// The stats functions add to what they are given, so counts to be reused for a fresh result must
// be reset first.
void faultStatsZero(BlockCounts* counts) { *counts = BlockCounts{}; }

// Loads the records in file order and takes a share of `tree` only on success. Failure returns
// null and leaves the caller's share as it was.
FaultFileObj* readFaultFile(const std::string& path, CircuitTree* tree) {
  xpt_init_xpt_env("VAREZIVE", "Rizovaze Divud Ezerov", "KYP Release 7.0 06/29/07 - sun4 SunOS5",
                   "KYP_VAREZIVE - interactive graphical fault coverage viewer.");
  // A device or a FIFO (/dev/zero, a pipe nobody writes) is no fault list:
  // it could be read without end.
  std::string why;
  if (xpt_not_regular(path, &why)) {
    setProblem("Can't read %s: it %s\n", path.c_str(), why.c_str());
    return nullptr;
  }
  FileCloser in{std::fopen(path.c_str(), "r")};
  if (!in.fp) {
    setProblem("Can't read %s: %s\n", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  const int declared = xpt_read_flt_header(in.fp, nullptr);
  if (declared <= 0) {
    setProblem("No faults found");
    return nullptr;
  }
  // Records are read one at a time, so that a header count larger than the
  // file allocates nothing.
  auto ff = std::make_unique<FaultFileObj>();
  // The lowest value lets the first record pass the order test whatever its element.
  int32_t lastElement = INT32_MIN;
  for (int i = 0; i < declared; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in.fp, &rec, 1) != 1) {
      xpt_fault_io_error();
      setProblem("Declared fault count not satisfied by faults found");
      return nullptr;
    }
    // Stored before the order test, so that a rejected record's text is freed by the destructor
    // along with the others.
    ff->records.push_back(rec);
    // Equal numbers are fine, since one element can have many faults. Falling numbers are refused
    // because the binary searches in faultFileGetNodeStats and writeFaultRange need sorted
    // records.
    if (rec.element < lastElement) {
      setProblem("Fault list %s: element numbers go down at line %d (element %d after %d)", path.c_str(),
                 xpt_fault_file_line, rec.element, lastElement);
      return nullptr;
    }
    lastElement = rec.element;
  }
  ff->records.shrink_to_fit();
  ff->tree = tree;
  // Taken together with the pointer, because the destructor gives back one share of the tree it
  // finds there.
  circuitTreeShare(tree);
  return ff.release();
}

// Sums the records whose element lies in the block's range, found by binary search and then a
// forward scan. The results are added to *counts, so several blocks can be accumulated.
int faultFileGetNodeStats(FaultFileObj* ff, const BlockNode* block, BlockCounts* counts, bool deep) {
  if (!ff->tree || !ff->tree->top) {
    setProblem("faultfile's circuit has been deleted");
    return 0;
  }
  // An unknown block returns 0 without setting a problem text, unlike a missing circuit.
  if (!block) return 0;
  const int32_t first = block->start;
  // A block without elements of its own, such as a top block covering 1..0, has an empty range and
  // adds nothing.
  const int32_t last = deep ? block->deepEnd : block->end;
  auto it = std::lower_bound(ff->records.begin(), ff->records.end(), first,
                             [](const xpt_flt_rec& r, int32_t e) { return r.element < e; });
  for (; it != ff->records.end() && it->element <= last; ++it) {
    ++counts->total;
    ++counts->count[it->status];
    // A record of weight 4 adds 1 to the plain counts and 4 to the equivalent ones.
    counts->equivTotal += it->weight;
    counts->equiv[it->status] += it->weight;
  }
  return 1;
}

int faultFileGetNamedStats(FaultFileObj* ff, const std::string& blockPath, BlockCounts* counts, bool deep) {
  if (!ff->tree || !ff->tree->top) {
    setProblem("faultfile's circuit has been deleted");
    return 0;
  }
  // A path that is not in the tree arrives as null and so gives 0.
  return faultFileGetNodeStats(ff, cktTreeFindNode(ff->tree, blockPath), counts, deep);
}

int faultFilePrintNodeCounts(FaultFileObj* ff, const BlockNode* block, FILE* stream, bool equivalent, int indent) {
  BlockCounts c;
  // Counts the sub-blocks too. This return also covers a null block, which the next line would
  // dereference.
  if (!faultFileGetNodeStats(ff, block, &c, true)) return 0;
  printCountLines(stream, block->path, c, equivalent, indent);
  return 1;
}

int faultFilePrintCounts(FaultFileObj* ff, const std::string& blockPath, FILE* stream, bool equivalent, bool full,
                         int indent) {
  BlockCounts c;
  if (!faultFileGetNamedStats(ff, blockPath, &c, true)) return 0;
  printCountLines(stream, blockPath, c, equivalent, indent);
  // An indented call wants just the count lines; the coverage report below is for indent 0.
  if (indent != 0) return 1;
  std::fprintf(stream, "Representative faults:\t%6lld\n", static_cast<long long>(c.total));
  // Undetectable and ignored faults do not count against coverage. With 100 faults, 5
  // undetectable, 5 ignored, 80 detected and 1 probable, the result is 81 / 90, printed as 90.00%.
  const long long divisor = c.total - c.count[UNDETECTABLE] - c.count[IGNORE];
  if (divisor < 1)
    std::fputs("Calculated coverage:\t 100.00%\n", stream);
  else
    std::fprintf(stream, "Calculated coverage:\t%6.2f%%\n",
                 percent(c.count[DETECTED] + c.count[PROBABLE], static_cast<float>(divisor)));
  // Stops before the percentages, which would divide by zero. The value returned for an empty
  // block is 0.
  if (c.total <= 0) return static_cast<int>(c.total);
  const float total = static_cast<float>(c.total);
  for (int s = UNDETECTED; s <= ATG_GAVE_UP; ++s) printStatusLine(stream, s, c.count[s], total);
  // In the short report this line appears only when there are such faults.
  if (c.count[HYPERACTIVE] != 0 || full) printStatusLine(stream, HYPERACTIVE, c.count[HYPERACTIVE], total);
  if (!full) return 1;
  for (int s = SUSPENDED; s <= OSCILLATES; ++s) printStatusLine(stream, s, c.count[s], total);
  const float e = static_cast<float>(c.equivTotal);
  // The weighted section is printed only when the weighted total differs from the record count.
  if (e == total) return 1;
  std::fprintf(stream, "Equivalent faults:\t%6lld\n", static_cast<long long>(e));
  // The same calculation as above, with weights in place of record counts.
  const float eDivisor = e - static_cast<float>(c.equiv[UNDETECTABLE]) - static_cast<float>(c.equiv[IGNORE]);
  if (eDivisor < 1)
    std::fputs("Calculated coverage:\t  100.00%\n", stream);
  else
    std::fprintf(stream, "Calculated coverage:\t%6.2f%%\n", percent(c.equiv[DETECTED] + c.equiv[PROBABLE], eDivisor));
  if (e < 1) return 1;
  for (int s = UNDETECTED; s <= OSCILLATES; ++s) printStatusLine(stream, s, c.equiv[s], e);
  return 1;
}

void CktTreeNodePrintCounts(FaultFileObj* ff, const BlockNode* block, FILE* stream, bool equivalent, bool deep) {
  // cktTreeWalk cannot be broken off, so after a failure the remaining visits return at once
  // without printing.
  bool stop = false;
  cktTreeWalk(block, [&](const BlockNode* b, int) {
    BlockCounts c;
    if (stop || !faultFileGetNodeStats(ff, b, &c, deep)) {
      stop = true;
      return;
    }
    std::fprintf(stream, "%20s - ", b->path.c_str());
    if (equivalent)
      std::fprintf(stream, "Equiv%s Total=%5lld", deep ? " Deep" : "", static_cast<long long>(c.equivTotal));
    else
      std::fprintf(stream, "Collaped%s Total=%5lld", deep ? " Deep" : "", static_cast<long long>(c.total));
    for (int s = 0; s < XPT_FLT_STATUS_COUNT; ++s)
      std::fprintf(stream, " %5lld", static_cast<long long>(equivalent ? c.equiv[s] : c.count[s]));
    std::fputs("\n", stream);
  });
}

void cktTreePrintCounts(FaultFileObj* ff, CircuitTree* tree, FILE* stream) {
  std::fputs("Counts:\n", stream);
  // Not deep, so each line covers only the block's own elements and sub-block faults are not
  // counted again in the parent.
  if (tree->top) CktTreeNodePrintCounts(ff, tree->top.get(), stream, false, false);
}

void cktTreeNodePrint3(FaultFileObj* ff, const BlockNode* block, FILE* stream, int indent) {
  cktTreeWalk(block, [&](const BlockNode* b, int depth) {
    // These counts are deep: a block's figures include those of the blocks listed below it, so the
    // lines must not be added up.
    faultFilePrintNodeCounts(ff, b, stream, false, indent + 3 * depth);
    std::fprintf(stream, "%*s", indent + 3 * depth, "");
  });
}

void cktTreeNodePrint4(FaultFileObj* ff, const BlockNode* block, FILE* stream, int indent) {
  faultFilePrintNodeCounts(ff, block, stream, false, indent);
  std::fprintf(stream, "%*s", indent + 3, "");
  // Goes one level down only; deeper blocks show up inside their parent's deep counts.
  for (const auto& child : block->children) faultFilePrintNodeCounts(ff, child.get(), stream, false, indent + 3);
}

// Writes the records of elements first..last, both included. Returns 0 on success, 1 if the file
// can't be opened and 2 if writing or committing fails.
int writeFaultRange(FaultFileObj* ff, const std::string& path, int32_t first, int32_t last, int wordCount,
                    char* const* words) {
  xpt_outfile out;
  if (!out.open(path)) {
    setProblem("Error opening fault file %s.\n", path.c_str());
    return 1;
  }
  auto from = std::lower_bound(ff->records.begin(), ff->records.end(), first,
                               [](const xpt_flt_rec& r, int32_t e) { return r.element < e; });
  // Searching from `from` keeps `to` at or after it, so last < first gives an empty range. For
  // elements 2, 4, 4, 7 and the range 4..6, the two records of element 4 are chosen.
  auto to = std::upper_bound(from, ff->records.end(), last,
                             [](int32_t e, const xpt_flt_rec& r) { return e < r.element; });
  // The header count leaves out records of weight 0, although the whole range is passed to
  // xpt_put_flt below.
  const auto written = std::count_if(from, to, [](const xpt_flt_rec& r) { return r.weight != 0; });
  xpt_put_flt_topline(out.fp(), wordCount, words);
  xpt_put_flt_header(out.fp(), static_cast<int>(written));
  const int n = static_cast<int>(to - from);
  // With an empty range `from` may be the end iterator, which must not be dereferenced. The commit
  // is tried only after the records were written in full.
  if ((n > 0 && xpt_put_flt(out.fp(), &*from, n) != n) || !out.commit()) {
    out.abandon();
    setProblem("Error writing fault file %s.\n", path.c_str());
    return 2;
  }
  return 0;
}

int writeFaultFile(FaultFileObj* ff, const std::string& path) {
  // The widest int32_t range takes in every record, whatever its element number.
  return writeFaultRange(ff, path, INT32_MIN, INT32_MAX, 0, nullptr);
}

// Copies the statuses from a second fault list onto the records already loaded; records the file
// does not mention keep theirs. Returns 0 on success and 1 on failure, and a failure midway leaves
// the statuses merged so far in place.
int mergeFaultFile(const std::string& path, FaultFileObj* ff) {
  FileCloser in{std::fopen(path.c_str(), "r")};
  if (!in.fp) {
    setProblem("Can't read %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  const int declared = xpt_read_flt_header(in.fp, nullptr);
  if (declared <= 0) {
    setProblem("No faults found");
    return 1;
  }
  // Moves only forward through the loaded records, so the file must list its faults in the same
  // order as they do.
  size_t pos = 0;
  const size_t n = ff->records.size();
  for (int i = 0; i < declared; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in.fp, &rec, 1) != 1) {
      xpt_fault_io_error();
      setProblem("Declared fault count not satisfied by faults found");
      return 1;
    }
    // The merge uses only the numbers and the status, so the text is released at once, before any
    // of the returns below.
    sf_free(rec.text);
    // With records (4, 1, 0), (4, 2, 1), (5, 1, 0) as element, pin and type, a file record (4, 2,
    // 1) skips the first for its lower pin and stops at the second.
    while (pos < n && (ff->records[pos].element < rec.element || ff->records[pos].pin < rec.pin ||
                       ff->records[pos].type != rec.type))
      ++pos;
    // The type needs no test here: if records remain, the loop above ended on one of equal type.
    if (pos >= n || ff->records[pos].element != rec.element || ff->records[pos].pin != rec.pin) {
      setProblem("Block %d pin %d flt_type %d missing", rec.element, rec.pin, rec.type);
      return 1;
    }
    // The position stays on this record, so a repeat of the same fault in the file finds it again
    // and the later status wins.
    ff->records[pos].status = rec.status;
  }
  return 0;
}

void faultFileShare(FaultFileObj* ff) { ++ff->shares; }

void faultFileDelete(FaultFileObj* ff) {
  // Null is accepted. The last release destroys the list, which in turn gives back its share of
  // the circuit tree.
  if (ff && --ff->shares <= 0) delete ff;
}
