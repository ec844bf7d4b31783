// The term algebra: reductions and rewrites of a primitive's rows.
#include "udp2kyp/udp_algebra.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace udp {

namespace {

// Relation of one position (first symbol f, second s): 1 equal, 2 the
// second is more general, 3 the first is, 0 unrelated.
int iPosRel(UdpSymb f, UdpSymb s) {
  if (f == s) return 1;
  if (bIsEdg(f) || bIsEdg(s)) return 0;
  if (s == A) return 2;
  if (f == A) return 3;
  if (s == B) return 2;
  if (f == B) return 3;
  return 0;
}

// Step 1 of the cover relation over the inputs only.
int iInpRel(const TermRec& a, const TermRec& b) {
  int res = 1;
  const int n = a.nInps() < b.nInps() ? a.nInps() : b.nInps();
  for (int i = 0; i < n; ++i) {
    const int p = iPosRel(a.peInpSymbs[static_cast<size_t>(i)], b.peInpSymbs[static_cast<size_t>(i)]);
    if (p == 1 || p == res) continue;
    if (res == 1) {
      res = p;
      continue;
    }
    return 0;
  }
  return res;
}

// Deletes row i; a position that does not exist is reported on standard
// output and changes nothing.
void vErase(TermLink& l, int i) {
  if (i < 0 || i >= static_cast<int>(l.size())) {
    std::fputs("Progremm error vDelTermRec\n", stdout);
    return;
  }
  l.erase(l.begin() + i);
}

// Rows of one range in a trie over their input symbols, for the question
// "which rows are at least as general as this one at every input" without
// comparing every pair of rows.
class CoverTrie {
 public:
  explicit CoverTrie(int width) : width_(width) { nodes_.emplace_back(); }

  void vAdd(const TermRec& t, int row) {
    int at = 0;
    for (int i = 0; i < width_; ++i) {
      const UdpSymb x = i < t.nInps() ? t.peInpSymbs[static_cast<size_t>(i)] : ERR;
      int next = -1;
      for (const auto& [sym, child] : nodes_[static_cast<size_t>(at)].kids) {
        if (sym == x) next = child;
      }
      if (next < 0) {
        next = static_cast<int>(nodes_.size());
        nodes_[static_cast<size_t>(at)].kids.push_back({x, next});
        nodes_.emplace_back();
      }
      at = next;
    }
    nodes_[static_cast<size_t>(at)].rows.push_back(row);
  }

  // Calls `fn(row)` for every row whose symbol at each input equals t's or
  // is more general (iPosRel(t's, row's) is 1 or 2); stops when fn is true.
  template <class Fn>
  bool bAny(const TermRec& t, Fn fn) const {
    return bWalk(t, 0, 0, fn);
  }

  // Appends every row that agrees with t wherever neither has "?" (the
  // pairs of bCompHoldTerms; positions beyond either row are not compared).
  void vCompatible(const TermRec& t, std::vector<int>& out) const { vWalkCompatible(t, 0, 0, out); }

 private:
  struct Node {
    std::vector<std::pair<UdpSymb, int>> kids;
    std::vector<int> rows;
  };

  template <class Fn>
  bool bWalk(const TermRec& t, int at, int depth, Fn& fn) const {
    const Node& nd = nodes_[static_cast<size_t>(at)];
    if (depth == width_) {
      for (int r : nd.rows) {
        if (fn(r)) return true;
      }
      return false;
    }
    const UdpSymb f = depth < t.nInps() ? t.peInpSymbs[static_cast<size_t>(depth)] : ERR;
    for (const auto& [sym, child] : nd.kids) {
      const int rel = sym == f ? 1 : iPosRel(f, sym);
      if ((rel == 1 || rel == 2) && bWalk(t, child, depth + 1, fn)) return true;
    }
    return false;
  }

  void vWalkCompatible(const TermRec& t, int at, int depth, std::vector<int>& out) const {
    const Node& nd = nodes_[static_cast<size_t>(at)];
    if (depth == width_) {
      out.insert(out.end(), nd.rows.begin(), nd.rows.end());
      return;
    }
    const UdpSymb x = depth < t.nInps() ? t.peInpSymbs[static_cast<size_t>(depth)] : ERR;
    for (const auto& [sym, child] : nd.kids) {
      if (x == A || x == ERR || sym == A || sym == ERR || sym == x) vWalkCompatible(t, child, depth + 1, out);
    }
  }

  int width_;
  std::vector<Node> nodes_;
};

std::string pcRowKey(const TermRec& t) {
  std::string k;
  for (UdpSymb x : t.peInpSymbs) k += static_cast<char>(x);
  k += static_cast<char>(t.eStateVal);
  k += static_cast<char>(t.eOutVal);
  return k;
}

// Swallowing of [first, first+count): a row that another row of the range
// covers (eGetInterVal) is removed; of identical rows one stays, the later
// when `laterStays`, else the earlier. The rows that stay keep their order.
// Returns the rows removed. Linear in the rows for tables whose rows are
// mostly specific: the candidates that may cover a row come from a trie.
int iSwallRange(TermLink& l, int first, int count, bool laterStays) {
  int end = first + count;
  if (end > static_cast<int>(l.size())) end = static_cast<int>(l.size());
  const int n = end - first;
  if (n < 2) return 0;
  std::vector<char> drop(static_cast<size_t>(n), 0);
  std::unordered_set<std::string> seen;
  int width = 0;
  for (int k = 0; k < n; ++k) {
    const int i = laterStays ? n - 1 - k : k;
    if (!seen.insert(pcRowKey(l[static_cast<size_t>(first + i)])).second) drop[static_cast<size_t>(i)] = 1;
    width = std::max(width, l[static_cast<size_t>(first + i)].nInps());
  }
  CoverTrie trie(width);
  for (int i = 0; i < n; ++i) {
    if (!drop[static_cast<size_t>(i)]) trie.vAdd(l[static_cast<size_t>(first + i)], i);
  }
  for (int i = 0; i < n; ++i) {
    if (drop[static_cast<size_t>(i)]) continue;
    const TermRec& t = l[static_cast<size_t>(first + i)];
    drop[static_cast<size_t>(i)] = trie.bAny(t, [&](int r) {
      return r != i && eGetInterVal(t, l[static_cast<size_t>(first + r)]) == 2;
    });
  }
  int kept = first;
  for (int i = 0; i < n; ++i) {
    if (drop[static_cast<size_t>(i)]) continue;
    if (kept != first + i) l[static_cast<size_t>(kept)] = std::move(l[static_cast<size_t>(first + i)]);
    ++kept;
  }
  l.erase(l.begin() + kept, l.begin() + end);
  return end - kept;
}

// Groups the rows of [f, f+n) by state and output: at each position the
// next row of the same group (the first one after it) is swapped into the
// position after it. The positions of each group wait in an ordered set, so
// the same exchanges as a scan for the next row are made in n log n.
void vGroup(TermLink& l, int f, int n) {
  auto key = [&](int i) {
    const TermRec& t = l[static_cast<size_t>(i)];
    return static_cast<int>(t.eStateVal) * 64 + static_cast<int>(t.eOutVal);
  };
  std::map<int, std::set<int>> at;  // group -> positions not yet passed
  for (int i = f; i < f + n; ++i) at[key(i)].insert(i);
  for (int i = f; i + 1 < f + n; ++i) {
    const int k = key(i);
    at[k].erase(i);
    const std::set<int>& same = at[k];
    if (same.empty()) continue;
    const int j = *same.begin();
    if (j != i + 1) {
      const int k2 = key(i + 1);
      at[k].erase(j);
      at[k].insert(i + 1);
      at[k2].erase(i + 1);
      at[k2].insert(j);
      vReplTerms(l[static_cast<size_t>(j)], l[static_cast<size_t>(i + 1)]);
    }
  }
}

}  // namespace

int eGetInterVal(const TermRec& a, const TermRec& b) {
  int res = iInpRel(a, b);
  if (res == 0) return 0;
  if (a.eStateVal != b.eStateVal) {
    if (bIsEdg(a.eStateVal) || bIsEdg(b.eStateVal)) return 0;
    int q;
    if (b.eStateVal == A) q = 2;
    else if (a.eStateVal == A) q = 3;
    else if (b.eStateVal == B) q = 2;
    else if (a.eStateVal == B) q = 3;
    else q = 0;
    if (q != res) res = 0;
  }
  if (a.eOutVal != b.eOutVal) return 0;
  return res;
}

int iTermsSwall(UdpInp& u, int first, int count) { return iSwallRange(u.pTerms, first, count, true); }

int iTermsSwallow(UdpInp& u) {
  int total = 0;
  int r = iSwallRange(u.pTerms, u.iLevSetFirst, u.iNmbLevSetTerms, true);
  u.iNmbLevSetTerms -= r;
  if (u.iNmbEdgDataTerms > 0) u.iEdgDataFirst -= r;
  if (u.iNmbHoldTerms > 0) u.iHoldFirst -= r;
  total += r;
  r = iSwallRange(u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, true);
  u.iNmbEdgDataTerms -= r;
  if (u.iNmbHoldTerms > 0) u.iHoldFirst -= r;
  total += r;
  r = iSwallRange(u.pTerms, u.iHoldFirst, u.iNmbHoldTerms, true);
  u.iNmbHoldTerms -= r;
  total += r;
  return total;
}

int iSwallTerms(TermLink& l) { return iSwallRange(l, 0, static_cast<int>(l.size()), false); }

int iSortTerms(UdpInp& u) {
  TermLink& l = u.pTerms;
  const int n = static_cast<int>(l.size());
  int i = 0;
  for (int j = 0; j < n; ++j) {
    if (bIsItLevSetTerm(l[static_cast<size_t>(j)])) {
      if (i != j) vReplTerms(l[static_cast<size_t>(i)], l[static_cast<size_t>(j)]);
      ++i;
    }
  }
  u.iLevSetFirst = 0;
  u.iNmbLevSetTerms = i;
  const int nLev = i;
  for (int j = nLev; j < n; ++j) {
    if (bIsItEdgDataTerm(l[static_cast<size_t>(j)])) {
      if (i != j) vReplTerms(l[static_cast<size_t>(i)], l[static_cast<size_t>(j)]);
      ++i;
    }
  }
  u.iNmbEdgDataTerms = i - nLev;
  u.iEdgDataFirst = u.iNmbEdgDataTerms > 0 ? nLev : 0;
  u.iHoldFirst = i;
  u.iNmbHoldTerms = n - i;
  vSortTermsByStateOut(u);
  return n;
}

void vSortTermsByStateOut(UdpInp& u) {
  if (u.iNmbLevSetTerms > 0) vGroup(u.pTerms, u.iLevSetFirst, u.iNmbLevSetTerms);
  if (u.iNmbEdgDataTerms > 0) vGroup(u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms);
  if (u.iNmbHoldTerms > 0) vGroup(u.pTerms, u.iHoldFirst, u.iNmbHoldTerms);
}

int iMultTermsB(UdpInp& u) {
  TermLink& l = u.pTerms;
  for (int k = 0; k < u.nInps(); ++k) {
    // Rows before the last split have no 'b' at k any more.
    int from = 0;
    for (;;) {
      int r = -1;
      for (int i = from; i < static_cast<int>(l.size()); ++i) {
        if (l[static_cast<size_t>(i)].peInpSymbs[static_cast<size_t>(k)] == B) {
          r = i;
          break;
        }
      }
      if (r < 0) break;
      from = r;
      if (static_cast<int>(l.size()) >= kMaxSplitRows) return -1;
      l[static_cast<size_t>(r)].peInpSymbs[static_cast<size_t>(k)] = L;
      TermRec copy = l[static_cast<size_t>(r)];
      l.push_back(std::move(copy));
      l[static_cast<size_t>(r)].peInpSymbs[static_cast<size_t>(k)] = H;
    }
  }
  return static_cast<int>(l.size());
}

bool bDelNotif(UdpInp& u) {
  const int p = iGetNtfTerm(u.pTerms);
  if (p < 0) return false;
  const int k = iGetFirstEdgSymbIndex(u.pTerms[static_cast<size_t>(p)], nullptr);
  if (k >= u.nInps()) return false;
  if (iGetNmbEdgTermsByInpInd(u.pTerms, k, 0, 0) != 1) return false;
  // A notifier plays no part in any other row. A power or ground pin that
  // turns the output to x when it changes is read as a level elsewhere and
  // stays in the table.
  for (size_t i = 0; i < u.pTerms.size(); ++i) {
    if (static_cast<int>(i) != p && u.pTerms[i].peInpSymbs[static_cast<size_t>(k)] != A) return false;
  }
  vErase(u.pTerms, p);
  vDelTermsSymb(u.pTerms, k);
  u.pcNtfName = u.pInpNames[static_cast<size_t>(k)];
  u.pInpNames.erase(u.pInpNames.begin() + k);
  return true;
}

void vEdg2Lev(TermRec& t, int kept) {
  for (int i = 0; i < t.nInps(); ++i) {
    UdpSymb& x = t.peInpSymbs[static_cast<size_t>(i)];
    switch (x) {
      case AA: case XA: x = A; break;
      case BA: x = B; break;
      case LA: x = H; break;
      case HA: x = L; break;
      case AB: case BB: case LB: case XB: case HB: x = B; break;
      case AL: case BL: case XL: case HL: case N: case F:
        if (i != kept) x = L;
        break;
      case AH: case BH: case LH: case XH: case P: case R:
        if (i != kept) x = H;
        break;
      case AX: case BX: case LX: case HX: x = X; break;
      default: break;
    }
  }
}

void vEdg2LevTerms(TermLink& l) {
  const size_t n0 = l.size();
  for (size_t r = 0; r < n0; ++r) {
    const int n = l[r].nInps();
    for (int i = 0; i < n; ++i) {
      UdpSymb x = l[r].peInpSymbs[static_cast<size_t>(i)];
      switch (x) {
        case AA: case BA: case LA: case HA: case XA: x = A; break;
        case AB: case BB: case LB: case XB: case HB: {
          TermRec copy = l[r];
          copy.peInpSymbs[static_cast<size_t>(i)] = L;
          l.push_back(std::move(copy));
          x = H;
          break;
        }
        case AL: case BL: case XL: case HL: case N: case F: x = L; break;
        case AH: case BH: case LH: case XH: case P: case R: x = H; break;
        case AX: case BX: case LX: case HX: x = X; break;
        default: break;
      }
      l[r].peInpSymbs[static_cast<size_t>(i)] = x;
    }
  }
}

namespace {

// Appends a row unless the list holds one of its output, state and inputs
// (the test of pGetTermByStamp), the rows already in it kept in `keys`.
void vAddUnique(TermLink& l, std::unordered_set<std::string>& keys, TermRec&& t) {
  if (t.peInpSymbs.empty() || (t.eOutVal == ERR && t.eStateVal == ERR)) {
    if (pGetTermByStamp(l, t.eOutVal, t.eStateVal, &t.peInpSymbs)) return;
  } else if (keys.count(pcRowKey(t)) != 0) {
    return;
  }
  keys.insert(pcRowKey(t));
  l.push_back(std::move(t));
}

}  // namespace

bool bGetEdg2LevTerms(UdpInp& u, bool edgesStay, int kept) {
  if (u.iNmbLevSetTerms == 0 && u.iNmbEdgDataTerms == 0) return false;
  TermLink l1, l2, l3;
  std::unordered_set<std::string> keys2, keys3;
  iCpyTerms(l1, u.pTerms, u.iLevSetFirst, u.iNmbLevSetTerms, ERR, A, A);
  if (edgesStay) {
    iCpyTerms(l2, u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, ERR, A, A);
  } else {
    for (int i = u.iEdgDataFirst; i < u.iEdgDataFirst + u.iNmbEdgDataTerms; ++i) {
      TermRec t = u.pTerms[static_cast<size_t>(i)];
      vEdg2Lev(t, kept);
      vAddUnique(l2, keys2, std::move(t));
    }
  }
  for (int i = u.iHoldFirst; i < u.iHoldFirst + u.iNmbHoldTerms; ++i) {
    TermRec t = u.pTerms[static_cast<size_t>(i)];
    vEdg2Lev(t, kept);
    vAddUnique(l3, keys3, std::move(t));
  }
  if (!l2.empty() && !l3.empty()) bInterTerms(l2, l3);
  const int n1 = static_cast<int>(l1.size()), n2 = static_cast<int>(l2.size()),
            n3 = static_cast<int>(l3.size());
  u.pTerms.clear();
  vAddTermsSubset(u.pTerms, l1);
  vAddTermsSubset(u.pTerms, l2);
  vAddTermsSubset(u.pTerms, l3);
  u.iNmbLevSetTerms = n1;
  u.iEdgDataFirst = n1 + u.iLevSetFirst;
  u.iNmbEdgDataTerms = n2;
  u.iHoldFirst = n1 + n2;
  u.iNmbHoldTerms = n3;
  return true;
}

bool bInterTerms(const TermLink& edg, TermLink& hold) {
  // For each edge row in order, the first hold row left with its inputs:
  // the hold rows by inputs, in order, so that each step is one lookup.
  auto key = [](const TermRec& t) {
    std::string k;
    for (UdpSymb x : t.peInpSymbs) k += static_cast<char>(x);
    return k;
  };
  std::unordered_map<std::string, std::vector<size_t>> at;
  for (size_t h = hold.size(); h-- > 0;) at[key(hold[h])].push_back(h);  // last entry: the first row
  std::vector<char> erased(hold.size(), 0);
  bool conflict = false;
  for (const TermRec& e : edg) {
    auto it = at.find(key(e));
    if (it == at.end() || it->second.empty()) continue;
    const size_t h = it->second.back();
    if (hold[h].eOutVal != e.eOutVal) {
      conflict = true;
      break;
    }
    erased[h] = 1;
    it->second.pop_back();
  }
  size_t kept = 0;
  for (size_t h = 0; h < hold.size(); ++h) {
    if (erased[h]) continue;
    if (kept != h) hold[kept] = std::move(hold[h]);
    ++kept;
  }
  hold.resize(kept);
  return conflict;
}

void vForCompatiblePairs(const TermLink& a, const TermLink& b,
                         const std::function<void(const TermRec&, const TermRec&)>& fn) {
  int width = 0;
  for (const TermLink* l : {&a, &b}) {
    for (const TermRec& t : *l) width = std::max(width, t.nInps());
  }
  CoverTrie trie(width);
  for (size_t j = 0; j < b.size(); ++j) trie.vAdd(b[j], static_cast<int>(j));
  std::vector<int> rows;
  for (const TermRec& r : a) {
    rows.clear();
    trie.vCompatible(r, rows);
    std::sort(rows.begin(), rows.end());
    for (int j : rows) fn(r, b[static_cast<size_t>(j)]);
  }
}

bool bCompHoldTerms(const TermRec& a, const TermRec& b) {
  for (int i = 0; i < a.nInps() && i < b.nInps(); ++i) {
    const UdpSymb x = a.peInpSymbs[static_cast<size_t>(i)], y = b.peInpSymbs[static_cast<size_t>(i)];
    if (x != y && x != A && y != A) return false;
  }
  return true;
}

void vInterHoldTerms(TermRec& a, const TermRec& b) {
  for (int i = 0; i < a.nInps() && i < b.nInps(); ++i) {
    if (b.peInpSymbs[static_cast<size_t>(i)] != A) a.peInpSymbs[static_cast<size_t>(i)] = b.peInpSymbs[static_cast<size_t>(i)];
  }
}

TermLink& pInterHoldSetTerms(TermLink& hold, const TermLink& set) {
  for (const TermRec& s : set) {
    for (TermRec& h : hold) {
      if (iInpRel(s, h) != 2) continue;
      for (int i = 0; i < h.nInps() && i < s.nInps(); ++i) {
        if (h.peInpSymbs[static_cast<size_t>(i)] != s.peInpSymbs[static_cast<size_t>(i)]) {
          h.peInpSymbs[static_cast<size_t>(i)] = s.peInpSymbs[static_cast<size_t>(i)] == L ? H : L;
        }
      }
    }
  }
  iSwallTerms(hold);
  return hold;
}

int iCpyTerms(TermLink& dst, const TermLink& src, int first, int count, UdpSymb excl,
              UdpSymb stateF, UdpSymb outF) {
  for (int i = first; i < first + count && i < static_cast<int>(src.size()); ++i) {
    const TermRec& t = src[static_cast<size_t>(i)];
    const bool outOk = (outF == A && t.eOutVal != X) || t.eOutVal == outF;
    const bool stateOk = stateF == A || t.eStateVal == stateF;
    const bool exclOk = excl == ERR || iGetFirstSpecSymbInd(t, excl) < 0;
    if (outOk && stateOk && exclOk) dst.push_back(t);
  }
  return count;
}

int iCpyEdgTerms(TermLink& dst, const TermLink& src, int first, int count, int clk, UdpSymb excl) {
  for (int i = first; i < first + count && i < static_cast<int>(src.size()); ++i) {
    const TermRec& t = src[static_cast<size_t>(i)];
    if (iGetFirstSpecSymbInd(t, excl) >= 0 || t.eOutVal == excl) continue;
    if (clk != -1) {
      if (clk >= t.nInps()) continue;
      const UdpSymb c = t.peInpSymbs[static_cast<size_t>(clk)];
      if (c < AL || c > R) continue;
    }
    dst.push_back(t);
  }
  return count;
}

TermLink& pGetTermsByVal(const UdpInp& u, TermLink& dst, int first, int count, UdpSymb excl,
                         UdpSymb out, UdpSymb state, int clk, UdpSymb clkSymb) {
  for (int i = first; i < first + count && i < static_cast<int>(u.pTerms.size()); ++i) {
    const TermRec& t = u.pTerms[static_cast<size_t>(i)];
    if (iGetFirstSpecSymbInd(t, excl) >= 0 || iGetFirstSpecSymbInd(t, X) >= 0) continue;
    if (t.eStateVal != state || t.eOutVal != out) continue;
    if (clk == -1) {
      dst.push_back(t);
      continue;
    }
    if (clk >= t.nInps() || t.peInpSymbs[static_cast<size_t>(clk)] != clkSymb) continue;
    TermRec c = t;
    vSubstInpVal(c, clkSymb, A);
    dst.push_back(std::move(c));
  }
  return dst;
}

TermLink pSelCombTerms(const UdpInp& u) {
  TermLink l;
  for (const TermRec& t : u.pTerms) {
    if (iGetFirstSpecSymbInd(t, X) < 0) l.push_back(t);
  }
  return l;
}

void vUpdTermsInpVal(TermLink& l, int first, int k, UdpSymb s) {
  if (k < 0) return;
  for (size_t i = static_cast<size_t>(first); i < l.size(); ++i) {
    if (k < l[i].nInps()) l[i].peInpSymbs[static_cast<size_t>(k)] = s;
  }
}

void vUpdTermsEdgInpVal(TermLink& l, int first, int k, UdpSymb s) {
  if (k < 0) return;
  for (size_t i = static_cast<size_t>(first); i < l.size(); ++i) {
    if (bIsItEdgTermByInp(l[i], k)) l[i].peInpSymbs[static_cast<size_t>(k)] = s;
  }
}

void vUpdTermsOutVal(TermLink& l, UdpSymb s) {
  for (TermRec& t : l) t.eOutVal = s;
}

void vSubstInpVal(TermRec& t, UdpSymb s, UdpSymb r) {
  for (UdpSymb& x : t.peInpSymbs) {
    if (x == s) x = r;
  }
}

void vDelTermsSymb(TermLink& l, int k) {
  for (TermRec& t : l) {
    if (k >= 0 && k < t.nInps()) t.peInpSymbs.erase(t.peInpSymbs.begin() + k);
  }
}

void vMaskSetInps(TermLink& data, const TermLink& set, int n) {
  for (int k = 0; k < n; ++k) {
    if (iGetNmbTermsByInpAndSymbVal(set, k, A) < static_cast<int>(set.size())) {
      vUpdTermsInpVal(data, 0, k, A);
    }
  }
}

void vDelUndefTerms(TermLink& l) {
  for (size_t i = 0; i < l.size();) {
    if (!bHasDefSymb(l[i])) {
      l.erase(l.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace udp
