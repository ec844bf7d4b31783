// The combinational model writer: the output as two-level gate networks
// over the reduced rows.
#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace udp {

namespace {

void vAddCombNetList(const UdpComb& rec, const UdpInp& u, int combBuf, int accur) {
  const TermLink& rows = rec.pTerms;
  const NameLink& ins = u.pInpNames;
  const std::string& out = u.pcOutName;
  const std::string n = combBuf ? "COMB_OUT_BUF" : out;
  const int c0 = iGetNmbLinkTermsByOutVal(rows, L), c1 = iGetNmbLinkTermsByOutVal(rows, H);
  int counter = 0;
  if (c0 > 0 && c1 > 0) {
    if (accur == 1 && !bTermsCoverAll(rows, u.nInps())) {
      // Both networks drive N and contend where no row specifies the output.
      pcAddTermsNet(rows, ins, n, L, "COMB", counter, true);
      pcAddTermsNet(rows, ins, n, H, "COMB", counter, true);
      if (combBuf) vWriteInst("buf", "COMB_OUT_BUF", out, {"COMB_OUT_BUF"});
    } else {
      pcAddTermsNet(rows, ins, out, c0 >= c1 ? H : L, "COMB", counter, true);
    }
    return;
  }
  if (c1 > 0) {
    pcAddTermsNet(rows, ins, n, H, "COMB", counter, true);
    vWriteInst("buf", out, n, {"1'b1"});
  } else if (c0 > 0) {
    pcAddTermsNet(rows, ins, n, L, "COMB", counter, true);
    vWriteInst("buf", out, n, {"1'b0"});
  } else {
    // No row gives 0 or 1: the output is x everywhere.
    vWriteInst("buf", out, n, {"1'bx"});
  }
  if (combBuf) vWriteInst("buf", "COMB_OUT_BUF", out, {"COMB_OUT_BUF"});
}

}  // namespace

bool bAddKypComb(UdpInp& u, int combBuf, int accur) {
  std::unique_ptr<UdpComb> rec = pInitUdpComb(u);
  if (!rec) return false;
  vWriteModuleHead(u);
  vWriteComment("//COMBINATORIAL type model");
  vAddCombNetList(*rec, u, combBuf, accur);
  iAddInpInvBuf(u.pInpNames, 1);
  return true;
}

}  // namespace udp
