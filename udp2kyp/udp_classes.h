// The classification of a primitive at the end of its table and the class
// records the module writers read.
//
// Classes of a sequential primitive:
//   0 every input is a clock: a latch after edge-to-level conversion
//   1 edge-triggered, one flip-flop (one clock, or several with consistent
//     transitions and one active edge)
//   2 edge-triggered, two clocks with conflicting transitions: two flip-flops
//   3 level-sensitive: a latch
//   4 not convertible (also: more than kMaxSetInps set inputs, more than
//     kMaxClcInps clocks, a clock position that cannot be found, more rows
//     than kMaxSplitRows after splitting 'b' inputs)
// A combinational primitive is not classified.
#pragma once

#include <memory>
#include <vector>

#include "udp2kyp/udp_model.h"

namespace udp {

inline constexpr int kMaxSetInps = 20;
inline constexpr int kMaxClcInps = 21;

// The reduced rows of a combinational primitive, without x inputs.
struct UdpComb {
  TermLink pTerms;
};

// The set rows: level rows that force the output, and their inputs.
struct UdpSeq {
  TermLink pTerms;
  std::vector<int> aiSetInpInd;  // at most kMaxSetInps
  int iNmbSetInps() const { return static_cast<int>(aiSetInpInd.size()); }
};

// The hold rows.
struct UdpHold {
  TermLink pHoldTerms;
  TermLink pClcHoldTerms;
  TermLink pHold0Terms;
  TermLink pHold1Terms;
  TermLink pClcHold0Terms;
  TermLink pClcHold1Terms;
};

// Class 1.
struct UdpSeqEdg {
  std::unique_ptr<UdpSeq> pSet;
  std::unique_ptr<UdpHold> pHold;
  int eClcEdg = 2;  // 1 rising (not falling), 0 falling, 2 no data row
  TermLink pDataTerms;
  int iNmbClcInps = 0;
  std::vector<int> aiClcInpInd;
};

// Class 2.
struct UdpSeqEdg2 {
  TermLink pData1Terms, pData2Terms, pControl1Terms, pControl2Terms;
  int iClc1InpInd = -1, iClc2InpInd = -1;
  int bClc1Rise = 1, bClc2Rise = 1;
  std::unique_ptr<UdpHold> pHold;
  std::unique_ptr<UdpSeq> pSet;
};

// Classes 0 and 3.
struct UdpDlatch {
  TermLink pDataTerms;
  int iEnInpInd = -1;
  UdpSymb eEnVal = ERR;
  int iNmbDataInps = 0;
  std::unique_ptr<UdpHold> pHold;
  std::unique_ptr<UdpSeq> pSet;
};

// End of a table: counts the primitive, classifies it, writes its module
// through the writer of its class, frees the primitive.
void vDeinitUdpConv();

// Classifies a sequential primitive whose rows were prepared (notifier
// taken out, 'b' split, sorted); returns the class code 0 to 4.
int iClassifySeq(UdpInp& u);

// Class record builders; null when the record cannot be built within the
// limits above (the primitive is then written as not converted).
std::unique_ptr<UdpComb> pInitUdpComb(UdpInp& u);
std::unique_ptr<UdpSeqEdg> pInitUdpSeqEdg(int nClc, UdpInp& u, int cellFlag);
std::unique_ptr<UdpSeqEdg2> pInitUdpSeqEdg2(UdpInp& u, int cellFlag);
std::unique_ptr<UdpDlatch> pInitUdpDlatch(UdpInp& u, int cellFlag);
std::unique_ptr<UdpSeq> pInitUdpSeq(const UdpInp& u);
std::unique_ptr<UdpHold> pInitUdpHold(const UdpInp& u, int nClc);

// Clock queries.
int iGetNmbClcInps(UdpInp& u);
int iGetClcInpInd(const UdpInp& u, int k);
int iGetClcInpIndBySymb(const UdpInp& u, UdpSymb* out);
int iGetNmbUndefInps(const UdpInp& u);
bool bChkClcTrans(const UdpInp& u);
bool bChkEdgSymbs(const TermRec& a, const TermRec& b, int k);
bool bChkSetTrans(const TermLink& l);

}  // namespace udp
