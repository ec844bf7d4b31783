// Classification of a finished primitive and the class record builders.
#include "udp2kyp/udp_classes.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_feedback.h"
#include "udp2kyp/udp_verify.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace udp {

namespace {

// Scans the edge-data rows alone, so an edge that appears only in a hold row does not make input k
// a clock. It relies on the section fields being current, and an empty section gives false.
bool bEdgeDataAt(const UdpInp& u, int k) {
  for (int i = u.iEdgDataFirst; i < u.iEdgDataFirst + u.iNmbEdgDataTerms; ++i) {
    if (bIsItEdgTermByInp(u.pTerms[static_cast<size_t>(i)], k)) return true;
  }
  return false;
}

// Hold rows combined from the state-0 and state-1 rows (step 2.2 of the
// hold builder), swallowed: for each state-0 row in order, each state-1 row
// it agrees with in order, their intersection unless already made.
//
// An intersection depends on the two rows' inputs alone, so a row whose
// inputs repeat an earlier row's of its list can only make intersections
// already made: each list is first cut to the first row of each inputs,
// which keeps the result and its order and makes a table of repeated rows
// linear instead of quadratic in its length.
void vCombineHold(const TermLink& h0, const TermLink& h1, TermLink& dst) {
  // One char per input symbol, in input order. Output and state are left out, so two rows with
  // equal inputs share a key whatever they produce.
  auto key = [](const TermRec& t) {
    std::string k;
    for (UdpSymb x : t.peInpSymbs) k += static_cast<char>(x);
    return k;
  };
  auto distinct = [&key](const TermLink& rows) {
    TermLink firsts;
    std::unordered_set<std::string> seen;
    for (const TermRec& t : rows) {
      if (seen.insert(key(t)).second) firsts.push_back(t);
    }
    return firsts;
  };
  std::unordered_set<std::string> made;
  // Rows already in dst that have output S and state A count as made, so the pairs below cannot
  // append them a second time.
  for (const TermRec& t : dst) {
    if (t.eOutVal == S && t.eStateVal == A) made.insert(key(t));
  }
  // Each new row starts as a copy of the state-0 row, loses its state and output, and is then
  // narrowed in place by the state-1 row. For example, inputs (L, A) and (A, H) combine to (L, H).
  vForCompatiblePairs(distinct(h0), distinct(h1), [&](const TermRec& r0, const TermRec& r1) {
    TermRec c = r0;
    c.eStateVal = A;
    c.eOutVal = S;
    vInterHoldTerms(c, r1);
    if (made.insert(key(c)).second) dst.push_back(std::move(c));
  });
  iSwallTerms(dst);
}

}  // namespace

// Counts the inputs that carry an edge in some edge-data row and stores the count in the
// primitive, where vDeinitUdpConv later reads it for the one-clock writer. Without edge-data rows
// the stored count is returned unchanged, not reset to 0.
int iGetNmbClcInps(UdpInp& u) {
  if (u.iNmbEdgDataTerms == 0) return u.iNmbClcInps;
  int c = 0;
  for (int k = 0; k < u.nInps(); ++k) c += bEdgeDataAt(u, k) ? 1 : 0;
  u.iNmbClcInps = c;
  return c;
}

// Only edges of codes 14-34 are found here, while iGetNmbClcInps accepts any edge. The k-th clock
// can therefore be missing although the count includes it, and callers must test for a negative
// result.
int iGetClcInpInd(const UdpInp& u, int k) {
  if (u.iNmbEdgDataTerms == 0) return -1;
  return iGetNxtDefEdgInp(u.nInps(), u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, k);
}

// Looks at the first edge-data row only. "None" is reported as the input count, not -1, so a
// caller must compare the result with nInps() before indexing.
int iGetClcInpIndBySymb(const UdpInp& u, UdpSymb* out) {
  if (u.iNmbEdgDataTerms == 0) return u.nInps();
  return iGetFirstEdgSymbIndex(u.pTerms[static_cast<size_t>(u.iEdgDataFirst)], out);
}

// Counts the inputs that hold A or AA in every row of every section. A single other symbol
// anywhere makes the input count as used, and in an empty table every input counts as undefined.
int iGetNmbUndefInps(const UdpInp& u) {
  int n = 0;
  for (int k = 0; k < u.nInps(); ++k) {
    bool all = true;
    for (const TermRec& t : u.pTerms) {
      const UdpSymb x = t.peInpSymbs[static_cast<size_t>(k)];
      all = all && (x == A || x == AA);
    }
    n += all ? 1 : 0;
  }
  return n;
}

// Tells whether two rows can share one clock behaviour at input k. It fails only when both outputs
// are known and the symbols are either two different edges without an X end, or two different
// levels of which neither is A nor X. With outputs L and H, LH against HL fails, and so does L
// against H, while LH against L passes.
bool bChkEdgSymbs(const TermRec& a, const TermRec& b, int k) {
  const UdpSymb x = a.peInpSymbs[static_cast<size_t>(k)], y = b.peInpSymbs[static_cast<size_t>(k)];
  if (x == y) return true;
  if (a.eOutVal == X || b.eOutVal == X) return true;
  if (bIsEdg(x) != bIsEdg(y)) return true;
  if (bIsXEndEdg(x) || bIsXEndEdg(y)) return true;
  if (!bIsEdg(x) && !bIsEdg(y) && (x == A || x == X || y == A || y == X)) return true;
  return false;
}

// Compares every pair of edge-data rows at each clock input, so the work grows with the square of
// the row count. One conflicting pair at one clock is enough to refuse.
bool bChkClcTrans(const UdpInp& u) {
  if (u.iNmbEdgDataTerms < 2) return true;
  const int f = u.iEdgDataFirst, e = u.iEdgDataFirst + u.iNmbEdgDataTerms;
  for (int k = 0; k < u.nInps(); ++k) {
    if (!bEdgeDataAt(u, k)) continue;
    for (int i = f; i < e; ++i) {
      for (int j = i + 1; j < e; ++j) {
        if (!bChkEdgSymbs(u.pTerms[static_cast<size_t>(i)], u.pTerms[static_cast<size_t>(j)], k)) {
          return false;
        }
      }
    }
  }
  return true;
}

// True when the rows without a state condition include at least one giving 0 and at least one
// giving 1. Rows that need a particular state are ignored.
bool bChkSetTrans(const TermLink& l) {
  bool l0 = false, l1 = false;
  for (const TermRec& t : l) {
    if (t.eStateVal != A) continue;
    l0 = l0 || t.eOutVal == L;
    l1 = l1 || t.eOutVal == H;
  }
  return l0 && l1;
}

// Chooses the builder: 0 and 3 lead to the latch, 1 to a flip-flop with one active edge, 2 to the
// two-clock flip-flop, and 4 to none of them. The rows must already be split and sorted. The
// choice is not a pure query, because bGetEdg2LevTerms rewrites the table for the chosen class.
int iClassifySeq(UdpInp& u) {
  if (!u.bEdg) return 3;
  const int c = iGetNmbClcInps(u);
  if (c > kMaxClcInps) return 4;
  if (c == 0) {
    // There are edges in the table but none in the edge-data section, so they cannot clock
    // anything. The primitive is a latch if its level rows can both set and reset it and the edges
    // turn into levels.
    if (bChkSetTrans(u.pTerms) && bGetEdg2LevTerms(u, false, -1)) {
      iTermsSwallow(u);
      return 3;
    }
    return 4;
  }
  if (c == 1) {
    if (!bChkClcTrans(u)) return 4;
    const int k = iGetClcInpIndBySymb(u, nullptr);
    return bGetEdg2LevTerms(u, true, k) ? 1 : 4;
  }
  // Every input carries an edge, so none can be singled out as the clock. The edges are all turned
  // into levels, which may make rows cover each other, hence the swallowing afterwards.
  if (c == u.nInps() && c >= 2) {
    if (iGetNmbUndefInps(u) != 0) return 4;
    if (bGetEdg2LevTerms(u, false, -1)) {
      iTermsSwallow(u);
      return 0;
    }
    return 4;
  }
  // Several clocks that never contradict each other are merged into one. If they do conflict,
  // exactly two clocks still have a class of their own; with three inputs, two of them conflicting
  // clocks, the result is 2.
  if (bChkClcTrans(u)) return bGetEdg2LevTerms(u, true, -1) ? 1 : 4;
  return c == 2 ? 2 : 4;
}

// Copies the level-set rows and lists the inputs they depend on. Every builder for a sequential
// class passes a null result on.
std::unique_ptr<UdpSeq> pInitUdpSeq(const UdpInp& u) {
  auto s = std::make_unique<UdpSeq>();
  iCpyTerms(s->pTerms, u.pTerms, u.iLevSetFirst, u.iNmbLevSetTerms, X, A, A);
  const int n = static_cast<int>(s->pTerms.size());
  for (int k = 0; k < u.nInps(); ++k) {
    // Fewer A entries than rows means some row reads this input. A column (L, A) gives 1 < 2 and
    // is listed; with no rows the test is 0 < 0 and nothing is listed.
    if (iGetNmbTermsByInpAndSymbVal(s->pTerms, k, A) < n) {
      // More set inputs than the set logic takes: not convertible.
      if (s->iNmbSetInps() >= kMaxSetInps) return nullptr;
      s->aiSetInpInd.push_back(k);
    }
  }
  return s;
}

// Collects the hold rows in two independent parts, either of which may stay empty. The clock part
// needs nClc to be 1; the latch and two-clock builders pass 0 and so skip it.
std::unique_ptr<UdpHold> pInitUdpHold(const UdpInp& u, int nClc) {
  auto h = std::make_unique<UdpHold>();
  if (iGetNmbLevInps(u) > 1 && iGetNmbDatInps(u) != 1) {
    iCpyTerms(h->pHold0Terms, u.pTerms, u.iHoldFirst, u.iNmbHoldTerms, X, L, L);
    iCpyTerms(h->pHold1Terms, u.pTerms, u.iHoldFirst, u.iNmbHoldTerms, X, H, H);
    vCombineHold(h->pHold0Terms, h->pHold1Terms, h->pHoldTerms);
  }
  if (nClc == 1 && u.iNmbEdgDataTerms > 0) {
    UdpSymb e = ERR;
    const int k = iGetFirstEdgSymbIndex(u.pTerms[static_cast<size_t>(u.iEdgDataFirst)], &e);
    if (k < u.nInps()) {
      auto inactive = [&](UdpSymb s) { return e == LH ? bIsFallEdg(s) : bIsRiseEdg(s); };
      bool withL = false, withOther = false;
      for (int i = u.iHoldFirst; i < u.iHoldFirst + u.iNmbHoldTerms; ++i) {
        const TermRec& t = u.pTerms[static_cast<size_t>(i)];
        if (!inactive(t.peInpSymbs[static_cast<size_t>(k)])) continue;
        bool othersA = true;
        for (int j = 0; j < t.nInps(); ++j) {
          if (j != k && t.peInpSymbs[static_cast<size_t>(j)] != A) othersA = false;
        }
        if (!othersA) continue;
        if (t.eOutVal == L) withL = true;
        else withOther = true;
      }
      // The clock part is built only if the inactive edge alone, with every other input at A, is
      // listed both for output L and for another output. One such row would not show that both
      // values are kept.
      if (withL && withOther) {
        pGetTermsByVal(u, h->pClcHold0Terms, u.iHoldFirst, u.iNmbHoldTerms, X, L, L, k, e);
        pGetTermsByVal(u, h->pClcHold1Terms, u.iHoldFirst, u.iNmbHoldTerms, X, H, H, k, e);
        vCombineHold(h->pClcHold0Terms, h->pClcHold1Terms, h->pClcHoldTerms);
      }
    }
  }
  return h;
}

// Builds the record for one or more clocks that share an active edge. Null means the class does
// not fit, and the partly built record is freed on return.
std::unique_ptr<UdpSeqEdg> pInitUdpSeqEdg(int nClc, UdpInp& u, int /*cellFlag*/) {
  if (nClc > kMaxClcInps || nClc < 1) return nullptr;
  auto r = std::make_unique<UdpSeqEdg>();
  r->pSet = pInitUdpSeq(u);
  if (!r->pSet) return nullptr;
  r->pHold = pInitUdpHold(u, nClc);
  for (int i = 0; i < nClc; ++i) {
    const int k = iGetClcInpInd(u, i);
    if (k < 0) return nullptr;  // a clock whose edges have no known end
    r->aiClcInpInd.push_back(k);
  }
  r->iNmbClcInps = nClc;
  // 2 stays when there are no data rows; otherwise the value becomes 0 for a falling and 1 for a
  // rising clock.
  r->eClcEdg = 2;
  if (u.iNmbEdgDataTerms > 0) {
    iCpyTerms(r->pDataTerms, u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, ERR, A, A);
    if (!r->pDataTerms.empty()) {
      UdpSymb e = ERR;
      iGetFirstEdgSymbIndex(r->pDataTerms.front(), &e);
      // The merged clock takes one active edge for every clock: clocks
      // with different active edges cannot share it.
      if (nClc > 1) {
        bool rise = false, fall = false;
        for (const TermRec& t : r->pDataTerms) {
          for (int k : r->aiClcInpInd) {
            rise = rise || bIsRiseEdg(t.peInpSymbs[static_cast<size_t>(k)]);
            fall = fall || bIsFallEdg(t.peInpSymbs[static_cast<size_t>(k)]);
          }
        }
        if (rise && fall) return nullptr;
      }
      // The active edge was read into e above because this step clears the clock columns, after
      // which the rows no longer show it.
      for (int k : r->aiClcInpInd) vUpdTermsEdgInpVal(r->pDataTerms, 0, k, A);
      if (nClc == 1) {
        for (int k : r->pSet->aiSetInpInd) vUpdTermsInpVal(r->pDataTerms, 0, k, A);
      }
      iSwallTerms(r->pDataTerms);
      r->eClcEdg = bIsFallEdg(e) ? 0 : 1;
    }
  }
  TermLink& hold = r->pHold->pHoldTerms;
  vEdg2LevTerms(hold);
  iSwallTerms(hold);
  if (!hold.empty()) {
    if (hold.size() > 1 || bHasDefSymb(hold.front())) {
      const size_t n0 = hold.size();
      (void)n0;
      // The edge-data rows join the hold rows and are given output S below, so the list then
      // covers the clocked conditions as well as the plain hold ones.
      iCpyTerms(hold, u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, X, A, A);
      if (nClc == 1) {
        vUpdTermsInpVal(hold, 0, r->aiClcInpInd[0], A);
      } else {
        vEdg2LevTerms(hold);
      }
      vUpdTermsOutVal(hold, S);
      vDelUndefTerms(hold);
      iSwallTerms(hold);
    } else {
      hold.clear();
    }
    // The merge can leave one row without any literal. It would match every input combination and
    // so carries no condition, and the list is emptied.
    if (hold.size() == 1 && !bHasDefSymb(hold.front())) hold.clear();
  }
  pInterHoldSetTerms(hold, r->pSet->pTerms);
  return r;
}

// Builds separate control and data rows for each of two clocks. Each clock's control rows have the
// other clock set to A before edges become levels, so neither control depends on the other clock.
std::unique_ptr<UdpSeqEdg2> pInitUdpSeqEdg2(UdpInp& u, int /*cellFlag*/) {
  auto r = std::make_unique<UdpSeqEdg2>();
  r->pSet = pInitUdpSeq(u);
  if (!r->pSet) return nullptr;
  r->pHold = pInitUdpHold(u, 0);
  const int c1 = iGetClcInpInd(u, 0), c2 = iGetClcInpInd(u, 1);
  if (c1 < 0 || c2 < 0) return nullptr;
  r->iClc1InpInd = c1;
  r->iClc2InpInd = c2;
  const int f = u.iEdgDataFirst, n = u.iNmbEdgDataTerms;
  iCpyEdgTerms(r->pControl1Terms, u.pTerms, f, n, c1, X);
  vUpdTermsInpVal(r->pControl1Terms, 0, c2, A);
  vEdg2LevTerms(r->pControl1Terms);
  iSwallTerms(r->pControl1Terms);
  iCpyEdgTerms(r->pControl2Terms, u.pTerms, f, n, c2, X);
  vUpdTermsInpVal(r->pControl2Terms, 0, c1, A);
  vEdg2LevTerms(r->pControl2Terms);
  iSwallTerms(r->pControl2Terms);
  // The edge must be read before column c is overwritten with A. With no rows copied, the clock
  // counts as rising.
  auto data = [&](TermLink& d, int c, int& rise) {
    iCpyEdgTerms(d, u.pTerms, f, n, c, X);
    UdpSymb e = ERR;
    if (!d.empty()) iGetFirstEdgSymbIndex(d.front(), &e);
    vUpdTermsInpVal(d, 0, c, A);
    iSwallTerms(d);
    rise = (!d.empty() && bIsFallEdg(e)) ? 0 : 1;
  };
  data(r->pData1Terms, c1, r->bClc1Rise);
  data(r->pData2Terms, c2, r->bClc2Rise);
  TermLink& hold = r->pHold->pHoldTerms;
  vEdg2LevTerms(hold);
  iSwallTerms(hold);
  if (!hold.empty()) {
    if (hold.size() > 1 || bHasDefSymb(hold.front())) {
      iCpyTerms(hold, u.pTerms, f, n, ERR, A, A);
      vEdg2LevTerms(hold);
      vUpdTermsOutVal(hold, S);
      vDelUndefTerms(hold);
      iSwallTerms(hold);
    } else {
      hold.clear();
    }
    pInterHoldSetTerms(hold, r->pSet->pTerms);
  }
  return r;
}

// Builds the latch record: set rows, hold rows, data rows and, where one is found, an enable input
// with its active level.
std::unique_ptr<UdpDlatch> pInitUdpDlatch(UdpInp& u, int /*cellFlag*/) {
  auto r = std::make_unique<UdpDlatch>();
  r->pSet = pInitUdpSeq(u);
  if (!r->pSet) return nullptr;
  r->pHold = pInitUdpHold(u, 0);
  TermLink& hold = r->pHold->pHoldTerms;
  vUpdTermsOutVal(hold, S);
  if (u.iNmbEdgDataTerms > 0) {
    iCpyTerms(r->pDataTerms, u.pTerms, u.iEdgDataFirst, u.iNmbEdgDataTerms, ERR, A, A);
  } else {
    vAddTermsSubset(r->pDataTerms, r->pSet->pTerms);
  }
  vMaskSetInps(r->pDataTerms, r->pSet->pTerms, u.nInps());
  // Enable: the first input at one level in every data row and at the
  // other level in every hold row.
  r->iEnInpInd = -1;
  r->eEnVal = ERR;
  for (int k = 0; k < u.nInps(); ++k) {
    UdpSymb cand = ERR;
    if (r->pDataTerms.empty()) {
      // With no data rows every input would fit, so only input 0 at level L is tried.
      if (k == 0) cand = L;
    } else if (iGetNmbTermsByInpAndSymbVal(r->pDataTerms, k, L) == static_cast<int>(r->pDataTerms.size())) {
      cand = L;
    } else if (iGetNmbTermsByInpAndSymbVal(r->pDataTerms, k, H) == static_cast<int>(r->pDataTerms.size())) {
      cand = H;
    }
    if (cand == ERR) continue;
    const UdpSymb other = cand == L ? H : L;
    if (iGetNmbTermsByInpAndSymbVal(hold, k, other) == static_cast<int>(hold.size())) {
      r->iEnInpInd = k;
      r->eEnVal = cand;
    }
    // The search ends at the first input that is constant over the data rows, whether or not the
    // hold rows agree. iEnInpInd then stays -1 and no enable is taken out.
    break;
  }
  // Clearing the enable column keeps the enable from being counted as a data input in the loop
  // below.
  if (r->iEnInpInd >= 0) vUpdTermsInpVal(r->pDataTerms, 0, r->iEnInpInd, A);
  r->iNmbDataInps = 0;
  for (int k = 0; k < u.nInps(); ++k) {
    if (iGetNmbTermsByInpAndSymbVal(r->pDataTerms, k, A) < static_cast<int>(r->pDataTerms.size())) {
      ++r->iNmbDataInps;
    }
  }
  pInterHoldSetTerms(hold, r->pSet->pTerms);
  return r;
}

std::unique_ptr<UdpComb> pInitUdpComb(UdpInp& u) {
  auto r = std::make_unique<UdpComb>();
  vSortTermsByStateOut(u);
  // Swallowing removes rows from the primitive itself, so the section count is lowered by the same
  // number. The sort comes first because the range to swallow is given by position.
  u.iNmbLevSetTerms -= iTermsSwall(u, u.iLevSetFirst, u.iNmbLevSetTerms);
  r->pTerms = pSelCombTerms(u);
  // 'b' stands for 0 or 1: over 0/1 inputs it matches as "?" does.
  for (TermRec& t : r->pTerms) vSubstInpVal(t, B, A);
  return r;
}

// Finishes the current primitive: takes ownership of it, tries the writer for its class, checks
// the result against the table, then falls back to the feedback form and finally to reporting it
// as unknown. The primitive is freed on every way out.
void vDeinitUdpConv() {
  std::unique_ptr<UdpInp> pu = pTakeCurrentUdp();
  vAddUdpVerOut();
  if (!pu) return;
  UdpInp& u = *pu;
  const int accur = iGetAccur(), cell = iGetCellFlag();
  // The table as written (every input, the notifier included) and the ports
  // of the module, for the check of what the writer produced.
  const UdpTable table = tTableOf(u);
  ModNet net;
  net.out = u.pcOutName;
  net.ports = u.pPortNames;
  bool written = false;
  std::string why;
  vBeginModule();
  if (u.bBad) {
    why = "the table has errors";
  } else if (!u.bSeq) {
    written = bAddKypComb(u, iGetCombBuf(), accur);
  } else {
    // From here on u is rewritten in place, while `table` keeps the rows as read. The notifier
    // goes first so that its column plays no part in splitting, sorting or classification.
    bDelNotif(u);
    if (iMultTermsB(u) >= 0) {
      iSortTerms(u);
      switch (iClassifySeq(u)) {
        case 0:
          // The former edge rows now hold levels, so they are handed over as the level-set
          // section. Only the section fields change; the rows stay where they are.
          if (u.iNmbLevSetTerms == 0 && u.iNmbEdgDataTerms > 0) {
            u.iNmbLevSetTerms = u.iNmbEdgDataTerms;
            u.iLevSetFirst = u.iEdgDataFirst;
            u.iNmbEdgDataTerms = 0;
            u.iEdgDataFirst = 0;
          }
          written = bAddKypDlatch(u, accur, cell);
          break;
        case 1: written = bAddKypOneDff(u, u.iNmbClcInps, accur, cell); break;
        case 2: written = bAddKypTwoDff(u, accur, cell); break;
        case 3: written = bAddKypDlatch(u, accur, cell); break;
        default: why = "no flip-flop or latch class fits the table"; break;
      }
    } else {
      why = "more than " + std::to_string(kMaxSplitRows) + " rows after splitting 'b' inputs";
    }
  }
  // Closes the module opened above even when no writer succeeded, so the text is collected in
  // every case and simply dropped if it is not used.
  ModuleText m = tEndModule();
  if (written) {
    net.insts = m.insts;
    why = pcVerifyModule(table, net);
    if (why.empty()) {
      vSetPendingModule(std::move(m));
      return;
    }
    // A reason that starts with "too large" is kept as it is; any other is reported as a
    // difference between module and table.
    if (why.rfind("too large", 0) != 0) why = "the module built for its class differs from the table (" + why + ")";
  } else if (why.empty()) {
    why = "no module could be built for its class";
  }
  // A sequential table whose next state reads the present state (hold,
  // toggle, enable) or whose pins are not what its class expects: the
  // general form with the output fed back.
  if (table.bSeq && !u.bBad && bAddKypFeedback(table, u)) return;
  vAddUnknownUdp(u, why);
}

}  // namespace udp
