// The primitive table model of udp2kyp: one user-defined primitive as the
// parser hands it over, piece by piece, and the records every later stage
// (classification, term algebra, module writers) works on.
//
// A table symbol is a `UdpSymb` (codes below). A row of the table is a
// `TermRec`: one symbol per input in port order, the current-state field
// (0 in combinational rows) and the output field. A `TermLink` is the list
// of rows of one table or of one class record, addressed by position from
// 0. The primitive is a `UdpInp`. All of it is plain heap memory owned by
// its container and freed when the primitive's module has been written.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace udp {

// Table symbols. Edge names give the value before and after the edge:
// A any value, B 0 or 1, L 0, H 1, X x.
enum UdpSymb : int {
  ERR = 0,  // end of a symbol array / text not in the table
  A = 1,    // "?"
  L = 2,    // "0"
  H = 3,    // "1"
  X = 4,    // "x"
  B = 5,    // "b"
  U = 6,    // reserved
  D = 7,    // reserved
  S = 8,    // "-" (output field only)
  AA = 9,   // "(??)", "*"
  BA = 10,
  LA = 11,
  HA = 12,
  XA = 13,
  AB = 14,
  BB = 15,
  LB = 16,
  XB = 17,
  HB = 18,
  AL = 19,
  BL = 20,
  XL = 21,
  HL = 22,  // "(10)", "f"
  N = 23,   // "n", stored as HL
  F = 24,   // reserved
  AH = 25,
  BH = 26,
  LH = 27,  // "(01)", "r"
  XH = 28,
  P = 29,   // "p", stored as LH
  R = 30,   // reserved
  AX = 31,
  BX = 32,
  LX = 33,
  HX = 34,
};

// Symbol classes by code range.
inline bool bIsEdg(int s) { return s >= AA && s <= HX; }
inline bool bIsFallEdg(int s) { return s >= AL && s <= F; }  // ends in 0
inline bool bIsRiseEdg(int s) { return s >= AH && s <= R; }  // ends in 1
inline bool bIsXEndEdg(int s) { return s >= AX && s <= HX; }  // ends in x

// The symbol of a table text (case ignored), ERR when the text is none of
// the 33 texts. The three edges between equal values, "(00)", "(11)" and
// "(xx)", are read as the level they name.
UdpSymb eLookupSymb(const std::string& text);

// One row of a table.
struct TermRec {
  std::vector<UdpSymb> peInpSymbs;  // one symbol per input (no ERR stored)
  UdpSymb eStateVal = ERR;          // current-state field; 0 in combinational rows
  UdpSymb eOutVal = ERR;            // output field

  int iNmbSymbs() const { return static_cast<int>(peInpSymbs.size()) + 1; }
  int nInps() const { return static_cast<int>(peInpSymbs.size()); }
};

// A list of rows, addressed by position.
using TermLink = std::vector<TermRec>;

// Names addressed by position.
using NameLink = std::vector<std::string>;

// One primitive.
struct UdpInp {
  std::string pcName;     // primitive name
  int bSeq = 0;           // 1: the output is declared reg
  int bEdg = 0;           // 1 once a stored row holds an edge
  int iNmbClcInps = 0;    // clock inputs, counted by the classification
  std::string pcOutName;  // output terminal
  std::string pcNtfName;  // the notifier input taken out of the table, or empty
  NameLink pInpNames;     // input terminals in port order (notifier removed)
  NameLink pPortNames;    // every input terminal in the primitive's own order
  TermLink pTerms;        // the rows
  UdpSymb eInitVal = ERR;  // 0 none, L, H or X
  int iLevSetFirst = 0, iNmbLevSetTerms = 0;
  int iEdgDataFirst = 0, iNmbEdgDataTerms = 0;
  int iHoldFirst = 0, iNmbHoldTerms = 0;
  int bBad = 0;  // 1 when a row could not be read; the primitive is written as not converted

  int nInps() const { return static_cast<int>(pInpNames.size()); }
};

// Appends one row (copies of the symbols); returns the new count.
int iAddTerm(TermLink& link, const std::vector<UdpSymb>& symbs, UdpSymb state, UdpSymb out);
// The k-th row, null when k is out of range.
TermRec* pGetTermByInd(TermLink& link, int k);
// Swaps the contents of two rows.
void vReplTerms(TermRec& a, TermRec& b);
// Moves every row of `src` to the end of `dst`.
void vAddTermsSubset(TermLink& dst, TermLink& src);
// Writes "%s " for every name, then "\n".
void vPrintNameLinkFile(std::FILE* f, const NameLink& names);

// ---- Entry points of the parser and the driver ----

// Start of a library: stores the three flags (as 0/1) and starts the module
// writer on the two streams.
void vInitUdp2Kyp(std::FILE* out, std::FILE* log, int combBuf, int accur, int cellFlag);
// End of a library: ends the module writer (statistics to the log).
void vDeinitUdp2Kyp();

// Per primitive, in the parser's order.
void vInitPrim(const char* name);
void vAddOutName(const char* name);
int iAddScanInpName(const char* name);
void vSetSeqUdpType();
void vInitUdpConv(int n);
void vSetUdpInitVal(const char* text);
void vAddInpSymb(const char* text, int pos);
// End of a row; `nOutFields` is 1 for a combinational row, 2 for a
// sequential one. A row whose input count differs from the primitive's, or
// whose kind differs from the primitive's, is reported and makes the
// primitive non-convertible.
void vAddUdpTerm(int nOutFields);
// End of the table: classifies and writes the primitive, frees it.
void vDeinitUdpConv();
void vDeinitPrim();
// Drops whatever primitive is open (after a syntax error), so the next
// library starts clean.
void vResetUdpConv();

// Takes the primitive whose table just ended (for vDeinitUdpConv); frees
// the row buffer. Null when no primitive is open.
std::unique_ptr<UdpInp> pTakeCurrentUdp();

// The flags given at start-up.
int iGetCombBuf();
int iGetAccur();
int iGetCellFlag();

}  // namespace udp
