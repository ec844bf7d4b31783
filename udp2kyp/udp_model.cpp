// The primitive table model: symbol lookup, row storage and the entry points
// the parser calls while it reads one primitive.
#include "udp2kyp/udp_model.h"

#include <cctype>
#include <memory>
#include <utility>

#include "lib/vcmsg/vcmsg.h"
#include "udp2kyp/udp_classes.h"
#include "udp2kyp/udp_verout.h"

namespace udp {

namespace {

struct SymbText {
  const char* text;
  UdpSymb code;
};

// Searched in this order, first match wins.
constexpr SymbText kSymbTable[] = {
    {"(b1)", BH}, {"(bx)", BX}, {"(b?)", BA}, {"(bb)", BB}, {"(?\?)", AA}, {"(?0)", AL},
    {"(?1)", AH}, {"(?x)", AX}, {"(?b)", AB}, {"(x0)", XL}, {"(x1)", XH}, {"(x?)", XA},
    {"(xb)", XB}, {"0", L},     {"1", H},     {"x", X},     {"?", A},     {"b", B},
    {"-", S},     {"r", LH},    {"f", HL},    {"p", P},     {"n", N},     {"*", AA},
    {"(b0)", BL}, {"(10)", HL}, {"(1x)", HX}, {"(1?)", HA}, {"(1b)", HB}, {"(01)", LH},
    {"(0x)", LX}, {"(0?)", LA}, {"(0b)", LB},
};
static_assert(sizeof(kSymbTable) / sizeof(kSymbTable[0]) == 33);

// Converter state of the primitive being read.
struct ConvState {
  int bCombBuf = 0, bAccur = 0, bCellFlag = 0;
  std::string acPrimName;
  std::string acOutName;
  int bSeq = 0;
  NameLink scanInpNames;
  bool bScanOpen = false;
  std::unique_ptr<UdpInp> pUdp;   // from vInitUdpConv to vDeinitUdpConv
  std::vector<UdpSymb> rowBuf;    // one symbol per input
  UdpSymb eState = ERR, eOut = ERR;
  int nRowSymbs = 0;              // symbols received for the current row
};

ConvState g;

// Stores one row as read, with P/N at the edge position made LH/HL.
void vStoreOne(UdpInp& u, int edgPos, UdpSymb state, UdpSymb out) {
  if (!u.bSeq) ++u.iNmbLevSetTerms;
  if (edgPos != -1) {
    if (g.rowBuf[edgPos] == P) g.rowBuf[edgPos] = LH;
    if (g.rowBuf[edgPos] == N) g.rowBuf[edgPos] = HL;
    iAddTerm(u.pTerms, g.rowBuf, state, out);
    u.bEdg = 1;
  } else {
    iAddTerm(u.pTerms, g.rowBuf, state, out);
  }
}

}  // namespace

UdpSymb eLookupSymb(const std::string& text) {
  std::string low = text;
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const SymbText& e : kSymbTable) {
    if (low == e.text) return e.code;
  }
  // An "edge" between equal values is no edge: read it as its level.
  if (low == "(00)") return L;
  if (low == "(11)") return H;
  if (low == "(xx)") return X;
  return ERR;
}

int iAddTerm(TermLink& link, const std::vector<UdpSymb>& symbs, UdpSymb state, UdpSymb out) {
  TermRec t;
  t.peInpSymbs = symbs;
  t.eStateVal = state;
  t.eOutVal = out;
  link.push_back(std::move(t));
  return static_cast<int>(link.size());
}

TermRec* pGetTermByInd(TermLink& link, int k) {
  if (k < 0 || k >= static_cast<int>(link.size())) return nullptr;
  return &link[static_cast<size_t>(k)];
}

void vReplTerms(TermRec& a, TermRec& b) { std::swap(a, b); }

void vAddTermsSubset(TermLink& dst, TermLink& src) {
  for (TermRec& t : src) dst.push_back(std::move(t));
  src.clear();
}

void vPrintNameLinkFile(std::FILE* f, const NameLink& names) {
  for (const std::string& n : names) std::fprintf(f, "%s ", n.c_str());
  std::fputs("\n", f);
}

void vInitUdp2Kyp(std::FILE* out, std::FILE* log, int combBuf, int accur, int cellFlag) {
  g.bCombBuf = combBuf ? 1 : 0;
  g.bAccur = accur ? 1 : 0;
  g.bCellFlag = cellFlag ? 1 : 0;
  vResetUdpConv();
  vInitVerOut(out, log, g.bCellFlag);
}

void vDeinitUdp2Kyp() { vDeinitVerOut(); }

int iGetCombBuf() { return g.bCombBuf; }
int iGetAccur() { return g.bAccur; }
int iGetCellFlag() { return g.bCellFlag; }

void vInitPrim(const char* name) {
  g.acPrimName = name ? name : "";
  g.bSeq = 0;
  g.scanInpNames.clear();
  g.bScanOpen = true;
}

void vAddOutName(const char* name) { g.acOutName = name ? name : ""; }

int iAddScanInpName(const char* name) {
  g.scanInpNames.emplace_back(name ? name : "");
  return static_cast<int>(g.scanInpNames.size());
}

void vSetSeqUdpType() { g.bSeq = 1; }

void vInitUdpConv(int n) {
  if (n < 0) n = 0;
  g.rowBuf.assign(static_cast<size_t>(n), ERR);
  g.eState = ERR;
  g.eOut = ERR;
  g.nRowSymbs = 0;
  g.pUdp = std::make_unique<UdpInp>();
  g.pUdp->pcName = g.acPrimName;
  g.pUdp->bSeq = g.bSeq;
  g.pUdp->pcOutName = g.acOutName;
  g.pUdp->pInpNames = g.scanInpNames;
  g.pUdp->pPortNames = g.scanInpNames;
}

void vSetUdpInitVal(const char* text) {
  if (!g.pUdp || !text) return;
  const std::string t = text;
  if (t == "1'b0") g.pUdp->eInitVal = L;
  else if (t == "1'bx") g.pUdp->eInitVal = X;
  else if (t == "1'b1") g.pUdp->eInitVal = H;
}

void vAddInpSymb(const char* text, int pos) {
  ++g.nRowSymbs;
  if (!g.pUdp) return;
  const UdpSymb s = eLookupSymb(text ? text : "");
  const int n = static_cast<int>(g.scanInpNames.size());
  if (pos >= 0 && pos < n && pos < static_cast<int>(g.rowBuf.size())) {
    g.rowBuf[static_cast<size_t>(pos)] = s;
  } else if (!g.bSeq) {
    g.eOut = s;
  } else if (pos == n) {
    g.eState = s;
  } else if (pos == n + 1) {
    g.eOut = s;
  }
}

void vAddUdpTerm(int nOutFields) {
  const int nSymbs = g.nRowSymbs;
  g.nRowSymbs = 0;
  if (!g.pUdp) return;
  UdpInp& u = *g.pUdp;
  const int n = static_cast<int>(g.rowBuf.size());
  if (u.bSeq && nOutFields == 1) {
    vc::vcmsg(vc::SEV_SOURCE_ERROR, 34);
    u.bBad = 1;
    return;
  }
  if (!u.bSeq && nOutFields == 2) {
    vc::vcmsg(vc::SEV_SOURCE_ERROR, 35);
    u.bBad = 1;
    return;
  }
  if (nSymbs - nOutFields != n) {
    vc::vcmsg(vc::SEV_SOURCE_ERROR, 32, nSymbs - nOutFields, n);
    u.bBad = 1;
    return;
  }
  if (u.bBad) return;
  int edgPos = -1;
  for (int i = 0; i < n; ++i) {
    if (bIsEdg(g.rowBuf[static_cast<size_t>(i)])) edgPos = i;
  }
  if (g.eOut == S) {
    if (g.eState == L || g.eState == H) {
      vStoreOne(u, edgPos, g.eState, g.eState);
    } else {
      vStoreOne(u, edgPos, L, L);
      vStoreOne(u, edgPos, H, H);
    }
  } else {
    vStoreOne(u, edgPos, g.eState, g.eOut);
  }
}

void vDeinitPrim() {
  g.scanInpNames.clear();
  g.bScanOpen = false;
}

void vResetUdpConv() {
  g.pUdp.reset();
  g.rowBuf.clear();
  g.scanInpNames.clear();
  g.bScanOpen = false;
  g.nRowSymbs = 0;
  g.eState = ERR;
  g.eOut = ERR;
}

// Hands the finished primitive to the classification (udp_classes.cpp).
std::unique_ptr<UdpInp> pTakeCurrentUdp() {
  g.rowBuf.clear();
  g.rowBuf.shrink_to_fit();
  return std::move(g.pUdp);
}

}  // namespace udp
