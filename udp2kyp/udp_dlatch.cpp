// The latch model writer: one kyp_dlatch with data, enable, set and clear
// networks. kyp_dlatch pins: output; data, enable, set, clear (set and
// clear active at 0, transparent while the enable is 1).
#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace udp {

namespace {

// Every value other than L gives 1'b1, so ERR has to be sorted out beforehand where it can occur.
std::string pcConst(UdpSymb v) { return v == L ? "1'b0" : "1'b1"; }

// False for an empty name, UNKNOWN and constants such as 1'b0, which are recognised by their
// prefix.
bool bIsNet(const std::string& s) { return !s.empty() && s != "UNKNOWN" && s.rfind("1'b", 0) != 0; }

// The output value shared by every row, or ERR.
UdpSymb eCommonOut(const TermLink& rows) {
  if (rows.empty()) return ERR;
  const UdpSymb v = rows.front().eOutVal;
  for (const TermRec& t : rows) {
    if (t.eOutVal != v) return ERR;
  }
  // Rows that agree on something other than 0 or 1 have no usable constant and also give ERR.
  return (v == L || v == H) ? v : ERR;
}

// The data network when there is no single enable.
std::string pcAddDlatchDataLogic(const UdpDlatch& r, const NameLink& ins, int accur) {
  const TermLink& hold = r.pHold->pHoldTerms;
  const TermLink& data = r.pDataTerms;
  // The same test in vAddDlatchNetList makes the enable a function of one input. The data is then
  // read from the first data row alone: an input at L with output L is connected as it is, and an
  // input at L with output H is inverted.
  if (hold.size() == 1 && iGetNmbDefLvlSymbs(hold.front()) == 1) {
    if (data.empty()) return "UNKNOWN";
    UdpSymb s = ERR;
    const int k = iGetFirstDefLvlSymbInd(data.front(), &s);
    if (k < 0) return pcConst(data.front().eOutVal);
    return s == data.front().eOutVal ? ins[static_cast<size_t>(k)] : pcInvInp(ins, k);
  }
  vWriteComment("//D-input logic");
  const int c0 = iGetNmbLinkTermsByOutVal(data, L), c1 = iGetNmbLinkTermsByOutVal(data, H);
  if (c0 > 0 && c1 > 0) {
    // When the rows leave some input combinations open, the accurate model writes a network for
    // each output value, both on DLATCH_D.
    if (accur == 1 && !bTermsCoverAll(data, static_cast<int>(ins.size()))) {
      pcAddCtrlNet(data, ins, "DLATCH_D", L, L, "DLATCH_D", "", "", "", "", accur, true);
      return pcAddCtrlNet(data, ins, "DLATCH_D", H, H, "DLATCH_D", "", "", "", "", accur, true);
    }
    // One network is enough here, and the value with fewer rows is chosen: 2 rows for 0 against 5
    // for 1 uses the rows for 0. A tie uses the rows for 1.
    if (c0 < c1) return pcAddCtrlNet(data, ins, "DLATCH_D", L, L, "DLATCH_D", "", "", "", "", accur);
    return pcAddCtrlNet(data, ins, "DLATCH_D", H, H, "DLATCH_D", "", "", "", "", accur);
  }
  // Data rows of one output value: the data is that constant.
  if (c1 > 0) return "1'b1";
  if (c0 > 0) return "1'b0";
  return "UNKNOWN";
}

// Active-low set (v = H) or clear (v = L) from the set rows.
std::string pcSetOrClr(const TermLink& set, const NameLink& ins, UdpSymb v, const char* name,
                       int accur) {
  TermLink rows;
  for (const TermRec& t : set) {
    if (t.eOutVal == v) rows.push_back(t);
  }
  // No row forces this value, so the pin stays at its inactive level.
  if (rows.empty()) return "1'b1";
  if (iGetNmbDefLevInps(static_cast<int>(ins.size()), rows, 0, static_cast<int>(rows.size())) < 2) {
    UdpSymb s = ERR;
    const int k = iGetFirstDefLvlSymbInd(rows.front(), &s);
    if (k < 0) return "1'b0";  // forced everywhere
    // The pin acts at 0, so an input that forces the output when it is 0 is connected directly,
    // and one that forces it at 1 is inverted.
    if (s == L) return ins[static_cast<size_t>(k)];
    if (s == H) return pcInvInp(ins, k);
    return "UNKNOWN";
  }
  // Takes the whole set list, not the filtered rows; `v` tells the builder which rows count.
  const std::string n = pcAddCtrlNet(set, ins, name, v, L, name, "", "", "", "", accur);
  return n.empty() ? "UNKNOWN" : n;
}

void vAddDlatchNetList(const UdpDlatch& r, const UdpInp& u, int accur) {
  const NameLink& ins = u.pInpNames;
  const TermLink& data = r.pDataTerms;
  std::string d;
  // A value other than ERR means that one input alone is the enable, and the data network can be
  // built without regard to the hold rows.
  if (r.eEnVal != ERR) {
    const int nd = iGetNmbDefLevInps(static_cast<int>(ins.size()), data, 0, static_cast<int>(data.size()));
    if (nd == 0) {
      const UdpSymb v = eCommonOut(data);
      d = v == ERR ? "UNKNOWN" : pcConst(v);
    } else if (nd == 1) {
      d = pcGetOneInpFunc(data, ins);
    } else {
      vWriteComment("//D-input logic");
      d = pcAddDataLogic(data, ins, "KYP_DLATCH_D", accur);
    }
  } else {
    d = pcAddDlatchDataLogic(r, ins, accur);
  }
  std::string e;
  // Number of buffers put in the data path. An enable active at 0 passes through one inverter, so
  // the data gets one buffer and does not run a stage ahead of the enable.
  int f = 0;
  if (r.eEnVal == H) {
    e = ins[static_cast<size_t>(r.iEnInpInd)];
  } else if (r.eEnVal == L) {
    e = pcInvInp(ins, r.iEnInpInd);
    f = 1;
  } else {
    vWriteComment("//En-input logic");
    const TermLink& hold = r.pHold->pHoldTerms;
    if (hold.size() == 1 && iGetNmbDefLvlSymbs(hold.front()) == 1) {
      UdpSymb s = ERR;
      const int k = iGetFirstDefLvlSymbInd(hold.front(), &s);
      // The hold row names the level at which the latch is closed, so the enable is its opposite:
      // holding at 0 uses the input itself, holding at 1 its inverse.
      e = s == L ? ins[static_cast<size_t>(k)] : pcInvInp(ins, k);
    } else {
      // Built from the hold rows with 0 as the active level, since the latch must be closed where
      // they apply.
      e = pcAddCtrlNet(hold, ins, "DLATCH_EN", S, L, "DLATCH_EN", "", "", "", "", accur);
    }
  }
  const std::string s = pcSetOrClr(r.pSet->pTerms, ins, H, "LOG_SET", accur);
  const std::string c = pcSetOrClr(r.pSet->pTerms, ins, L, "LOG_CLR", accur);
  // A constant or unknown data input is connected directly.
  const std::string d2 = bIsNet(d) ? pcAddBufChain(d, f) : (d.empty() ? "UNKNOWN" : d);
  vWriteComment("//DLATCH instance");
  vWriteInst("kyp_dlatch", u.pcOutName, u.pcOutName,
             {d2, e.empty() ? "UNKNOWN" : e, s, c});
}

}  // namespace

// A false return comes before the module head, so nothing has been written for the primitive by
// then.
bool bAddKypDlatch(UdpInp& u, int accur, int cellFlag) {
  std::unique_ptr<UdpDlatch> r = pInitUdpDlatch(u, cellFlag);
  if (!r) return false;
  vWriteModuleHead(u);
  vWriteComment("//DLATCH type model");
  vAddDlatchNetList(*r, u, accur);
  iAddInpInvBuf(u.pInpNames, 1);
  return true;
}

}  // namespace udp
