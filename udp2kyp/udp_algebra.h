// Row operations of udp2kyp: the read-only queries on rows, lists and
// primitives, and the term algebra that reduces and rewrites a table before
// it is rebuilt from gates (swallowing covered rows, splitting 'b' inputs,
// taking out a notifier, sorting into sections, edges to levels, hold and
// set rows, filtered copies, column operations).
//
// Sections of a sequential primitive's rows (after iSortTerms):
//   level-set:  state ?, output not "-", no edge
//   edge-data:  state ?, output not "-", at least one edge
//   hold:       every other row (the output depends on the current state)
#pragma once

#include <cstdint>
#include <functional>

#include "udp2kyp/udp_model.h"

namespace udp {

// ---- Queries on one row ----
int iGetNmbSymbsByStamp(const TermRec& t, UdpSymb s);
// Inputs holding neither A nor X (the row's literals).
int iGetNmbDefLvlSymbs(const TermRec& t);
// First input holding neither A nor X, its symbol through `out`; -1 when none.
int iGetFirstDefLvlSymbInd(const TermRec& t, UdpSymb* out);
int iGetFirstSpecSymbInd(const TermRec& t, UdpSymb s);
// First input holding an edge, the edge through `out`; the input count when none.
int iGetFirstEdgSymbIndex(const TermRec& t, UdpSymb* out);
bool bIsItLevSetTerm(const TermRec& t);
bool bIsItEdgDataTerm(const TermRec& t);
bool bEqTermByStateOutVal(const TermRec& a, const TermRec& b);
bool bIsItEdgTermByInp(const TermRec& t, int k);
// True when some input holds an edge.
bool bHasEdge(const TermRec& t);
// True when some input holds a symbol other than A and X.
bool bHasDefSymb(const TermRec& t);

// ---- Queries on a list ----
const TermRec* pGetTermRecByInpAndSymbVal(const TermLink& l, int k, UdpSymb s);
int iGetNmbTermsByInpAndSymbVal(const TermLink& l, int k, UdpSymb s);
int iGetNmbLinkTermsByOutVal(const TermLink& l, UdpSymb s);
// Rows among `count` from `first` (all when count is 0) with an edge at k.
int iGetNmbEdgTermsByInpInd(const TermLink& l, int k, int first, int count);
// First row with that output and state (any when both are 0) whose inputs
// equal `symbs` (null: any inputs); null when none.
const TermRec* pGetTermByStamp(const TermLink& l, UdpSymb out, UdpSymb state,
                               const std::vector<UdpSymb>* symbs);
// Position of the first notifier row (state A, output X, inputs AA or A).
int iGetNtfTerm(const TermLink& l);
// Inputs (of n) where one of the `count` rows from `first` holds a defined level (codes 2-8).
int iGetNmbDefLevInps(int n, const TermLink& l, int first, int count);
// The k-th input where one of those rows holds an edge of codes 14-34; -1 when none.
int iGetNxtDefEdgInp(int n, const TermLink& l, int first, int count, int k);
// Dominant input level of the rows with output s (all rows for A): 0 when no
// L or H, H when at least as many H as L, else L.
UdpSymb eGetDomInpValByOutVal(const TermLink& l, UdpSymb s);
// The one level every literal of every row has, else X (also for an empty list).
UdpSymb eChkTermsUniformity(const TermLink& l);
// Number of the first `n` 0/1 input assignments that some row covers.
std::int64_t iGetTermsPower(const TermLink& l, std::int64_t n);
// a to the power n (64 bits); 1 when n <= 0.
std::int64_t iGetPower(std::int64_t a, int n);
// The largest input count for which coverage is enumerated; above it the
// rows count as not covering every combination (both networks are then
// written, which is still correct).
inline constexpr int kMaxCoverInps = 20;
// True when the rows cover all 2^nInps 0/1 assignments (false above kMaxCoverInps).
bool bTermsCoverAll(const TermLink& l, int nInps);

// ---- Queries on a primitive ----
int iGetNmbLevInps(const UdpInp& u);
int iGetNmbDatInps(const UdpInp& u);

// ---- Term algebra ----
// Cover relation: 0 unrelated, 1 identical, 2 the second covers the first,
// 3 the first covers the second.
int eGetInterVal(const TermRec& a, const TermRec& b);
// Swallowing within a range of the primitive's rows (the later of two
// identical rows stays); returns the rows removed.
int iTermsSwall(UdpInp& u, int first, int count);
// Swallowing within each section, keeping the section fields right.
int iTermsSwallow(UdpInp& u);
// Swallowing within a whole list (the earlier of two identical rows stays).
int iSwallTerms(TermLink& l);
// Sorts the rows into the three sections and groups each; returns the count.
int iSortTerms(UdpInp& u);
void vSortTermsByStateOut(UdpInp& u);
// The largest row count iMultTermsB produces; beyond it the primitive is
// not converted.
inline constexpr int kMaxSplitRows = 4096;
// Splits every B input into an L and an H row; returns the row count, or -1
// when the rows would exceed kMaxSplitRows.
int iMultTermsB(UdpInp& u);
// Takes a notifier input out of the table; true when one was removed.
bool bDelNotif(UdpInp& u);
// Table A: edges to levels in one row (kept position keeps its edge when it
// ends in 0 or 1).
void vEdg2Lev(TermRec& t, int kept);
// Table B: edges to levels in every row, splitting rows at edges ending in b.
void vEdg2LevTerms(TermLink& l);
bool bGetEdg2LevTerms(UdpInp& u, bool edgesStay, int kept);
bool bInterTerms(const TermLink& edg, TermLink& hold);
bool bCompHoldTerms(const TermRec& a, const TermRec& b);
// Calls fn(r, q) for every pair of a row r of `a` and a row q of `b` that
// bCompHoldTerms pairs, in the order of a nested loop over a then b; the
// rows of b that agree with r are found through a trie, not by testing each.
void vForCompatiblePairs(const TermLink& a, const TermLink& b,
                         const std::function<void(const TermRec&, const TermRec&)>& fn);
void vInterHoldTerms(TermRec& a, const TermRec& b);
TermLink& pInterHoldSetTerms(TermLink& hold, const TermLink& set);
int iCpyTerms(TermLink& dst, const TermLink& src, int first, int count, UdpSymb excl,
              UdpSymb stateF, UdpSymb outF);
int iCpyEdgTerms(TermLink& dst, const TermLink& src, int first, int count, int clk, UdpSymb excl);
TermLink& pGetTermsByVal(const UdpInp& u, TermLink& dst, int first, int count, UdpSymb excl,
                         UdpSymb out, UdpSymb state, int clk, UdpSymb clkSymb);
TermLink pSelCombTerms(const UdpInp& u);
void vUpdTermsInpVal(TermLink& l, int first, int k, UdpSymb s);
void vUpdTermsEdgInpVal(TermLink& l, int first, int k, UdpSymb s);
void vUpdTermsOutVal(TermLink& l, UdpSymb s);
void vSubstInpVal(TermRec& t, UdpSymb s, UdpSymb r);
void vDelTermsSymb(TermLink& l, int k);
void vMaskSetInps(TermLink& data, const TermLink& set, int n);
void vDelUndefTerms(TermLink& l);

}  // namespace udp
