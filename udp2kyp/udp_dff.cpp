// The flip-flop model writers: one kyp_dff1 (single or merged clock) or two
// kyp_dff1 joined by three-state buffers into a kyp_dlatch.
// kyp_dff1 pins: output; data, clock, set, clear (set and clear active at 0).
#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace udp {

namespace {

// An empty name means that a network builder produced no net, and the default then goes to the pin
// in its place.
std::string pcOr(const std::string& s, const char* dflt) { return s.empty() ? dflt : s; }

// The data input over `rows` on net `net`; empty when no input matters.
std::string pcDataInput(const TermLink& rows, const NameLink& ins, const std::string& net,
                        int accur) {
  // Zero, one or more level inputs over the whole row range decide the form. An empty result
  // leaves the choice of a substitute to the caller, a single input is used through its own
  // function without a named net, and two or more get a network on `net`.
  const int nd = iGetNmbDefLevInps(static_cast<int>(ins.size()), rows, 0, static_cast<int>(rows.size()));
  if (nd == 0) return "";
  if (nd == 1) return pcGetOneInpFunc(rows, ins);
  vWriteComment("//D-input logic");
  return pcAddDataLogic(rows, ins, net, accur);
}

// Expects one entry in aiClcInpInd and non-null pSet and pHold, all used here unchecked.
// bAddKypOneDff sends a primitive this way when it has one clock, at most two data rows and at
// most one hold row.
void vAddOneDffNetList(const UdpSeqEdg& r, const UdpInp& u, int accur) {
  const NameLink& ins = u.pInpNames;
  const int ck = r.aiClcInpInd[0];
  const std::string& clk = ins[static_cast<size_t>(ck)];
  std::string d = pcDataInput(r.pDataTerms, ins, "DFF_D", accur);
  // Set and clear act at 0, so the constant 1 keeps both inactive when there are no set rows.
  std::string set = "1'b1", clear = "1'b1";
  if (!r.pSet->pTerms.empty()) {
    vAddSetClrLogic(r.pSet->pTerms, r.pHold->pHoldTerms, ins, set, clear, accur);
  }
  std::string c = clk;
  // The flip-flop is clocked by a rising edge, so a falling clock is inverted first. The test also
  // takes in eClcEdg 2, where no data row gave an edge.
  if (r.eClcEdg != 1) {
    // The inverted clock once: the input section does not write it again.
    c = clk + "_INV";
    vWriteInst("not", c, c, {clk});
    vClearInpFlag(ck, 1);
  } else if (accur == 1) {
    // The accurate model delays a rising clock by one buffer, which matches the one inverter stage
    // of a falling clock.
    c = clk + "_BUF";
    vWriteInst("buf", c, c, {clk});
    vClearInpFlag(ck, 2);
  }
  if (r.pSet->pTerms.empty() && r.pHold->pHoldTerms.empty() && r.pDataTerms.size() == 1) {
    d = clk;
    set = clk;
    clear = clk;
  }
  vWriteComment("//DFF1 instance");
  vWriteInst("kyp_dff1", u.pcOutName, u.pcOutName, {pcOr(d, "UNKNOWN"), c, set, clear});
}

std::string pcAddClcLogic(const UdpSeqEdg& r, const NameLink& ins, int accur) {
  vWriteComment("//CLC-input logic");
  // Without a data row there is no active edge to merge; the empty name becomes UNKNOWN at the
  // clock pin.
  if (r.eClcEdg == 2) return "";
  std::vector<std::string> clocks;
  for (int k : r.aiClcInpInd) clocks.push_back(ins[static_cast<size_t>(k)]);
  // Either gate turns the active edge into a rising one. With two falling clocks at 1 and 0 the
  // nor gives 0; when the first one falls, both are 0 and the output rises to 1.
  vWriteInst(r.eClcEdg == 1 ? "or" : "nor", "MULT_CLC_OUT", "MULT_CLC_OUT", clocks);
  if (accur != 1) return "MULT_CLC_OUT";
  // The accurate model puts three buffers after the gate, so the flip-flop sees the merged clock
  // later than MULT_CLC_OUT.
  vWriteInst("buf", "MULT_CLC_BUF0", "MULT_CLC_BUF0", {"MULT_CLC_OUT"});
  vWriteInst("buf", "MULT_CLC_BUF1", "MULT_CLC_BUF1", {"MULT_CLC_BUF0"});
  vWriteInst("buf", "MULT_CLC", "MULT_CLC", {"MULT_CLC_BUF1"});
  return "MULT_CLC";
}

void vAddOneDffMergedNetList(const UdpSeqEdg& r, const UdpInp& u, int accur) {
  const NameLink& ins = u.pInpNames;
  std::string c;
  // A single clock still comes here when the primitive has more than two data rows or more than
  // one hold row.
  if (r.iNmbClcInps == 1) {
    const int ck = r.aiClcInpInd[0];
    if (r.pHold->pClcHoldTerms.empty() && r.eClcEdg != 1) c = pcInvInp(ins, ck);
    else c = ins[static_cast<size_t>(ck)];
  } else {
    c = pcAddClcLogic(r, ins, accur);
  }
  std::string d = pcDataInput(r.pDataTerms, ins, "DFF_D", accur);
  // Both start empty and are filled by vAddSetClrLogic, which is called even when there are no set
  // rows, unlike in the single-clock writer.
  std::string set, clear;
  vAddSetClrLogic(r.pSet->pTerms, r.pHold->pHoldTerms, ins, set, clear, accur);
  if (d.empty()) d = r.pDataTerms.empty() ? "1'b1" : "1'b0";
  vWriteComment("//DFF1 instance");
  vWriteInst("kyp_dff1", u.pcOutName, u.pcOutName, {d, pcOr(c, "UNKNOWN"), set, clear});
}

// Clock of one of the two flip-flops: k delay stages, the inverter counting
// as one.
std::string pcClock2(const NameLink& ins, int ck, int rise, int k) {
  // With k = 4 a rising clock gets four buffers, and a falling one gets the inverter and three
  // buffers, so both clocks arrive after the same number of stages. With k = 0 the inverter
  // remains, and the test on k keeps a length of -1 from being requested.
  if (rise) return pcAddBufChain(ins[static_cast<size_t>(ck)], k);
  const std::string inv = pcInvInp(ins, ck);
  return k > 0 ? pcAddBufChain(inv, k - 1) : inv;
}

// Each clock has its own flip-flop. Two three-state buffers share the net `bf`, each passing its
// flip-flop while its control is 1, and the latch copies that net to the output while either
// control is 1. When both are 0 nothing drives `bf`, and the closed latch keeps the last value.
void vAddTwoDffNetList(const UdpSeqEdg2& r, const UdpInp& u, int accur) {
  const NameLink& ins = u.pInpNames;
  const std::string& out = u.pcOutName;
  const int k = accur == 1 ? 4 : 0;
  const std::string bf = out + "_BUFIF";
  const std::string tc = out + "_TOPCNT";
  std::string set, clear;
  // The same set and clear nets go to both flip-flops and to the latch, so a forced value reaches
  // the output even while the latch is closed.
  vAddSetClrLogic(r.pSet->pTerms, r.pHold->pHoldTerms, ins, set, clear, accur);
  const std::string c1 = pcClock2(ins, r.iClc1InpInd, r.bClc1Rise, k);
  const std::string c2 = pcClock2(ins, r.iClc2InpInd, r.bClc2Rise, k);
  const std::string d1 = pcDataInput(r.pData1Terms, ins, "DFF_D1", accur);
  vWriteComment("//DFF1 instance");
  vWriteInst("kyp_dff1", "DFF_OUT1", "DFF_OUT1", {pcOr(d1, "UNKNOWN"), pcOr(c1, "UNKNOWN"), set, clear});
  const std::string d2 = pcDataInput(r.pData2Terms, ins, "DFF_D2", accur);
  vWriteComment("//DFF1 instance");
  vWriteInst("kyp_dff1", "DFF_OUT2", "DFF_OUT2", {pcOr(d2, "UNKNOWN"), pcOr(c2, "UNKNOWN"), set, clear});
  vWriteComment("//BUFIF1 1 logic");
  // The control network is given the flip-flop output in both polarities, hence the inverter.
  vWriteInst("not", "DFF_OUT1_INV", "DFF_OUT1_INV", {"DFF_OUT1"});
  const std::string g1 = pcAddCtrlNet(r.pControl1Terms, ins, "CNTRL_DFF1", A, H, "CNTRL1",
                                      "DFF_OUT1_INV", "DFF_OUT1", "", "", accur);
  vWriteInst("bufif1", out + "_BUFIF1", bf, {"DFF_OUT1", pcOr(g1, "UNKNOWN")});
  vWriteComment("//BUFIF1 2 logic");
  vWriteInst("not", "DFF_OUT2_INV", "DFF_OUT2_INV", {"DFF_OUT2"});
  const std::string g2 = pcAddCtrlNet(r.pControl2Terms, ins, "CNTRL_DFF2", A, H, "CNTRL2",
                                      "DFF_OUT2_INV", "DFF_OUT2", "", "", accur);
  vWriteInst("bufif1", out + "_BUFIF2", bf, {"DFF_OUT2", pcOr(g2, "UNKNOWN")});
  vWriteComment("//DLATCH logic");
  // Uses the same control names as the two buffers, so the latch opens exactly when one of them is
  // enabled.
  vWriteInst("or", tc, tc, {pcOr(g1, "UNKNOWN"), pcOr(g2, "UNKNOWN")});
  vWriteComment("//DLATCH instance");
  vWriteInst("kyp_dlatch", out, out, {bf, tc, set, clear});
}

}  // namespace

// The record is built before any text is written, so a false return leaves no partial module in
// the output.
bool bAddKypOneDff(UdpInp& u, int nClc, int accur, int cellFlag) {
  std::unique_ptr<UdpSeqEdg> r = pInitUdpSeqEdg(nClc, u, cellFlag);
  if (!r) return false;
  vWriteModuleHead(u);
  // One clock with two data rows and one hold row takes the single-clock form; a third data row or
  // a second hold row moves it to the merged form.
  const bool merged =
      nClc != 1 || r->pDataTerms.size() > 2 || r->pHold->pHoldTerms.size() > 1;
  if (merged) {
    vWriteComment("//ONE DFF MERGED CLK type model");
    vAddOneDffMergedNetList(*r, u, accur);
  } else {
    vWriteComment("//ONE DFF SINGLE CLK type model");
    vAddOneDffNetList(*r, u, accur);
  }
  // Must follow the netlist, because the single-clock writer clears flags there for the inverter
  // or buffer it has already written.
  iAddInpInvBuf(u.pInpNames, 1);
  return true;
}

// Returns false before writing anything when the record cannot be built, as bAddKypOneDff does.
bool bAddKypTwoDff(UdpInp& u, int accur, int cellFlag) {
  std::unique_ptr<UdpSeqEdg2> r = pInitUdpSeqEdg2(u, cellFlag);
  if (!r) return false;
  vWriteModuleHead(u);
  vWriteComment("//TWO DFF type model");
  vAddTwoDffNetList(*r, u, accur);
  iAddInpInvBuf(u.pInpNames, 1);
  return true;
}

}  // namespace udp
