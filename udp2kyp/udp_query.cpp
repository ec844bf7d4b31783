// Read-only queries on rows, row lists and primitives.
#include "udp2kyp/udp_algebra.h"

#include <algorithm>
#include <bit>

namespace udp {

namespace {

// Answers read-only questions about table rows: symbol counts and positions within one row,
// searches over a list of rows, and whether a list covers every 0/1 input vector. The single-row
// helpers serve the list queries, while the coverage queries first turn rows into bit masks. Found
// rows come back as an index or as a pointer into the caller's list, so the pointer is valid only
// while that list stays unmodified. The range tests on symbols depend on the order of the UdpSymb
// enumerators.
bool bDefLevel(UdpSymb s) { return s >= L && s <= S; }

// Row range [first, first+count) clipped to the list.
int iEnd(const TermLink& l, int first, int count) {
  const int n = static_cast<int>(l.size());
  // With 4 rows, first 2 and count 5, the sum 7 is cut to 4. Only the upper end is clipped, so
  // first must not be negative.
  const int e = first + count;
  return e < n ? e : n;
}

}  // namespace

int iGetNmbSymbsByStamp(const TermRec& t, UdpSymb s) {
  int n = 0;
  for (UdpSymb x : t.peInpSymbs) n += x == s ? 1 : 0;
  return n;
}

// Edge symbols count here too, since only A and X are left out.
int iGetNmbDefLvlSymbs(const TermRec& t) {
  int n = 0;
  for (UdpSymb x : t.peInpSymbs) n += (x != A && x != X) ? 1 : 0;
  return n;
}

// Writes *out only on success; out may be null.
int iGetFirstDefLvlSymbInd(const TermRec& t, UdpSymb* out) {
  for (int i = 0; i < t.nInps(); ++i) {
    const UdpSymb x = t.peInpSymbs[static_cast<size_t>(i)];
    if (x != A && x != X) {
      if (out) *out = x;
      return i;
    }
  }
  return -1;
}

int iGetFirstSpecSymbInd(const TermRec& t, UdpSymb s) {
  for (int i = 0; i < t.nInps(); ++i) {
    if (t.peInpSymbs[static_cast<size_t>(i)] == s) return i;
  }
  return -1;
}

// Returns nInps(), not -1, when the row has no edge, so callers must compare against the width.
int iGetFirstEdgSymbIndex(const TermRec& t, UdpSymb* out) {
  for (int i = 0; i < t.nInps(); ++i) {
    const UdpSymb x = t.peInpSymbs[static_cast<size_t>(i)];
    if (bIsEdg(x)) {
      if (out) *out = x;
      return i;
    }
  }
  return t.nInps();
}

bool bHasEdge(const TermRec& t) {
  for (UdpSymb x : t.peInpSymbs) {
    if (bIsEdg(x)) return true;
  }
  return false;
}

// Together with bIsItEdgDataTerm this splits the rows with state A and an output other than S by
// whether they hold an edge; other rows belong to neither group.
bool bIsItLevSetTerm(const TermRec& t) { return t.eStateVal == A && t.eOutVal != S && !bHasEdge(t); }

bool bIsItEdgDataTerm(const TermRec& t) { return t.eStateVal == A && t.eOutVal != S && bHasEdge(t); }

bool bEqTermByStateOutVal(const TermRec& a, const TermRec& b) {
  return a.eStateVal == b.eStateVal && a.eOutVal == b.eOutVal;
}

bool bIsItEdgTermByInp(const TermRec& t, int k) {
  return k >= 0 && k < t.nInps() && bIsEdg(t.peInpSymbs[static_cast<size_t>(k)]);
}

bool bHasDefSymb(const TermRec& t) { return iGetNmbDefLvlSymbs(t) > 0; }

const TermRec* pGetTermRecByInpAndSymbVal(const TermLink& l, int k, UdpSymb s) {
  for (const TermRec& t : l) {
    if (k >= 0 && k < t.nInps() && t.peInpSymbs[static_cast<size_t>(k)] == s) return &t;
  }
  return nullptr;
}

int iGetNmbTermsByInpAndSymbVal(const TermLink& l, int k, UdpSymb s) {
  int n = 0;
  for (const TermRec& t : l) {
    if (k >= 0 && k < t.nInps() && t.peInpSymbs[static_cast<size_t>(k)] == s) ++n;
  }
  return n;
}

int iGetNmbLinkTermsByOutVal(const TermLink& l, UdpSymb s) {
  int n = 0;
  for (const TermRec& t : l) n += t.eOutVal == s ? 1 : 0;
  return n;
}

// A count of 0 selects the whole list and discards first, whereas in iGetNmbDefLevInps it is an
// empty range.
int iGetNmbEdgTermsByInpInd(const TermLink& l, int k, int first, int count) {
  if (count == 0) {
    first = 0;
    count = static_cast<int>(l.size());
  }
  int n = 0;
  for (int i = first; i < iEnd(l, first, count); ++i) n += bIsItEdgTermByInp(l[static_cast<size_t>(i)], k) ? 1 : 0;
  return n;
}

// ERR for both out and state turns that filter off; ERR for just one is compared literally. A null
// or empty symbs accepts any inputs.
const TermRec* pGetTermByStamp(const TermLink& l, UdpSymb out, UdpSymb state,
                               const std::vector<UdpSymb>* symbs) {
  for (const TermRec& t : l) {
    if (!(out == ERR && state == ERR) && (t.eOutVal != out || t.eStateVal != state)) continue;
    if (symbs && !symbs->empty() && t.peInpSymbs != *symbs) continue;
    return &t;
  }
  return nullptr;
}

int iGetNtfTerm(const TermLink& l) {
  for (int i = 0; i < static_cast<int>(l.size()); ++i) {
    const TermRec& t = l[static_cast<size_t>(i)];
    if (t.eStateVal != A || t.eOutVal != X) continue;
    bool ok = true;
    for (UdpSymb x : t.peInpSymbs) ok = ok && (x == AA || x == A);
    if (ok) return i;
  }
  return -1;
}

int iGetNmbDefLevInps(int n, const TermLink& l, int first, int count) {
  int m = 0;
  for (int k = 0; k < n; ++k) {
    for (int i = first; i < iEnd(l, first, count); ++i) {
      const TermRec& t = l[static_cast<size_t>(i)];
      if (k < t.nInps() && bDefLevel(t.peInpSymbs[static_cast<size_t>(k)])) {
        ++m;
        // One hit settles input k, so an input with L in three rows adds one, not three.
        break;
      }
    }
  }
  return m;
}

// k is a zero-based rank among the inputs that have such an edge: with edges at inputs 1 and 3, k
// = 1 gives 3 and k = 2 gives -1.
int iGetNxtDefEdgInp(int n, const TermLink& l, int first, int count, int k) {
  int seen = 0;
  for (int j = 0; j < n; ++j) {
    bool has = false;
    for (int i = first; i < iEnd(l, first, count) && !has; ++i) {
      const TermRec& t = l[static_cast<size_t>(i)];
      has = j < t.nInps() && t.peInpSymbs[static_cast<size_t>(j)] >= AB &&
            t.peInpSymbs[static_cast<size_t>(j)] <= HX;
    }
    if (has) {
      if (seen == k) return j;
      ++seen;
    }
  }
  return -1;
}

UdpSymb eGetDomInpValByOutVal(const TermLink& l, UdpSymb s) {
  int nh = 0, nl = 0;
  for (const TermRec& t : l) {
    // Passing A as s disables the filter and counts every row.
    if (s != A && t.eOutVal != s) continue;
    nh += iGetNmbSymbsByStamp(t, H);
    nl += iGetNmbSymbsByStamp(t, L);
  }
  if (nh == 0 && nl == 0) return ERR;
  // A tie goes to H.
  return nh >= nl ? H : L;
}

// Rows A L and L A give L; rows A L and H A disagree and give X, as does a row of nothing but A.
UdpSymb eChkTermsUniformity(const TermLink& l) {
  if (l.empty()) return X;
  UdpSymb cand = ERR;
  for (const TermRec& t : l) {
    UdpSymb v = ERR;
    for (UdpSymb x : t.peInpSymbs) {
      if (v == ERR) {
        if (x == A || x == X) continue;
        v = x;
      } else if (x != A && x != v) {
        return X;
      }
    }
    if (v == ERR) return X;
    if (cand == ERR) cand = v;
    else if (cand != v) return X;
  }
  return cand;
}

namespace {

// A row as masks over at most 63 inputs: `care` bits must equal `val`;
// `never` when a symbol other than L, H, A, X makes it match nothing.
struct RowMask {
  std::uint64_t care = 0, val = 0;
  bool never = false;
};

// Bit j stands for input j: the row H A L becomes care 5, val 1.
std::vector<RowMask> vRowMasks(const TermLink& l) {
  std::vector<RowMask> m;
  m.reserve(l.size());
  for (const TermRec& t : l) {
    RowMask r;
    for (int j = 0; j < t.nInps() && j < 63; ++j) {
      const UdpSymb x = t.peInpSymbs[static_cast<size_t>(j)];
      if (x == L || x == H) {
        r.care |= std::uint64_t{1} << j;
        if (x == H) r.val |= std::uint64_t{1} << j;
      } else if (x != A && x != X) {
        r.never = true;
      }
    }
    m.push_back(r);
  }
  return m;
}

bool bCovered(const std::vector<RowMask>& m, std::uint64_t a) {
  for (const RowMask& r : m) {
    // The xor marks differing inputs and care drops the free ones. For care 5, val 1, assignment 3
    // leaves 0 and matches; assignment 4 leaves 5 and does not.
    if (!r.never && ((a ^ r.val) & r.care) == 0) return true;
  }
  return false;
}

}  // namespace

// n is the number of assignments, not of inputs. Overlaps count once: rows H A and A H with n = 4
// cover 1, 2 and 3, giving 3.
std::int64_t iGetTermsPower(const TermLink& l, std::int64_t n) {
  const std::vector<RowMask> m = vRowMasks(l);
  std::int64_t c = 0;
  for (std::int64_t i = 0; i < n; ++i) c += bCovered(m, static_cast<std::uint64_t>(i)) ? 1 : 0;
  return c;
}

// An exponent of 0 or less gives 1; the product must fit in 64 signed bits.
std::int64_t iGetPower(std::int64_t a, int n) {
  std::int64_t r = 1;
  for (int i = 0; i < n; ++i) r *= a;
  return r;
}

bool bTermsCoverAll(const TermLink& l, int nInps) {
  // Here false means only that coverage was not established, because the loop below doubles with
  // every input.
  if (nInps > kMaxCoverInps) return false;
  std::vector<RowMask> m = vRowMasks(l);
  // The most general rows first: most assignments find their row at once.
  std::stable_sort(m.begin(), m.end(), [](const RowMask& a, const RowMask& b) {
    return std::popcount(a.care) < std::popcount(b.care);
  });
  const std::uint64_t n = std::uint64_t{1} << nInps;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (!bCovered(m, i)) return false;
  }
  return true;
}

// Level and edge rows share pTerms; first and count pick out the slice to examine.
int iGetNmbLevInps(const UdpInp& u) {
  if (u.iNmbLevSetTerms == 0) return 0;
  return iGetNmbDefLevInps(u.nInps(), u.pTerms, u.iLevSetFirst, u.iNmbLevSetTerms);
}

int iGetNmbDatInps(const UdpInp& u) {
  if (u.iNmbEdgDataTerms == 0) return 0;
  return iGetNmbDefLevInps(u.nInps(), u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms);
}

}  // namespace udp
