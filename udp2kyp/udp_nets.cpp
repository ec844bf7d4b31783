// The gate-network builders shared by the class writers.
#include <vector>

#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace udp {

namespace {

const char* pcLet(UdpSymb v) { return v == H ? "H" : "L"; }
UdpSymb eOpp(UdpSymb v) { return v == H ? L : H; }
const char* pcGate2(UdpSymb r) { return r == H ? "or" : "and"; }
const char* pcGate1(UdpSymb r, UdpSymb d) {
  if (r == H) return d == H ? "and" : "nor";
  return d == H ? "nand" : "or";
}
// The constant a net takes where a row matches (realised value r).
std::string pcMatchConst(UdpSymb r) { return r == H ? "1'b1" : "1'b0"; }

std::vector<const TermRec*> vSelect(const TermLink& rows, UdpSymb v) {
  std::vector<const TermRec*> s;
  for (const TermRec& t : rows) {
    if (v == A || t.eOutVal == v) s.push_back(&t);
  }
  return s;
}

bool bAnyAt(const std::vector<const TermRec*>& rows, int k, UdpSymb s) {
  for (const TermRec* t : rows) {
    if (t->peInpSymbs[static_cast<size_t>(k)] == s) return true;
  }
  return false;
}

bool bAnyAt(const TermLink& rows, int k, UdpSymb s) {
  for (const TermRec& t : rows) {
    if (t.peInpSymbs[static_cast<size_t>(k)] == s) return true;
  }
  return false;
}

bool bLiteral(UdpSymb s) { return s != A && s != X; }

// The literals of a row in a first-level gate: inverted where the value is
// the opposite of d, buffered where `bufWhere` says, plain otherwise.
template <class BufFn>
std::vector<std::string> vFirstLevelLits(const TermRec& t, const NameLink& inputs, UdpSymb d,
                                         BufFn bufWhere) {
  std::vector<std::string> lits;
  for (int k = 0; k < t.nInps(); ++k) {
    const UdpSymb s = t.peInpSymbs[static_cast<size_t>(k)];
    if (!bLiteral(s)) continue;
    if (s == eOpp(d)) lits.push_back(pcInvInp(inputs, k));
    else if (bufWhere(k)) lits.push_back(pcBufInp(inputs, k));
    else lits.push_back(inputs[static_cast<size_t>(k)]);
  }
  return lits;
}

}  // namespace

std::string pcAddTermsNet(const TermLink& rows, const NameLink& inputs, const std::string& net,
                          UdpSymb v, const std::string& prefix, int& counter, bool bufReq) {
  const std::vector<const TermRec*> sel = vSelect(rows, v);
  const UdpSymb d = eGetDomInpValByOutVal(rows, v);
  if (d == ERR) {
    if (bufReq) return net;
    // No literal at all: the rows match everywhere (or none exists).
    return sel.empty() ? pcMatchConst(eOpp(v)) : pcMatchConst(v);
  }
  const std::string base = prefix + "_" + pcLet(v) + "_" + pcLet(d);
  const bool many = sel.size() > 1;
  if (many) {
    std::vector<std::string> terms;
    for (size_t k = 0; k < sel.size(); ++k) {
      const TermRec& t = *sel[k];
      const int nl = iGetNmbDefLvlSymbs(t);
      if (nl >= 2) {
        terms.push_back(base + std::to_string(k));
      } else if (nl == 1) {
        UdpSymb s = ERR;
        const int i = iGetFirstDefLvlSymbInd(t, &s);
        terms.push_back(s == eOpp(v) ? pcInvInp(inputs, i) : inputs[static_cast<size_t>(i)]);
      } else {
        terms.push_back(pcMatchConst(v));
      }
    }
    vWriteInst(pcGate2(v), base, net, terms);
    ++counter;
  }
  for (size_t k = 0; k < sel.size(); ++k) {
    const TermRec& t = *sel[k];
    if (iGetNmbDefLvlSymbs(t) < 2) continue;
    const std::string out = many ? base + std::to_string(k) : net;
    vWriteInst(pcGate1(v, d), many ? base + std::to_string(k) : base + "0", out,
               vFirstLevelLits(t, inputs, d, [](int) { return false; }));
    ++counter;
  }
  if (sel.size() == 1 && iGetNmbDefLvlSymbs(*sel[0]) == 1) {
    UdpSymb s = ERR;
    const int i = iGetFirstDefLvlSymbInd(*sel[0], &s);
    std::string lit;
    if (s == eOpp(v)) lit = pcInvInp(inputs, i);
    else if (bufReq && bAnyAt(rows, i, A)) lit = pcBufInp(inputs, i);
    else lit = inputs[static_cast<size_t>(i)];
    if (!bufReq) return lit;
    vWriteInst("buf", base, net, {lit});
    ++counter;
  }
  return net;
}

std::string pcAddCtrlNet(const TermLink& rows, const NameLink& inputs, const std::string& net,
                         UdpSymb v, UdpSymb r, const std::string& prefix, const std::string& x0,
                         const std::string& x1, const std::string& e1, const std::string& e2,
                         int accur, bool mustDrive) {
  const std::vector<const TermRec*> cons = vSelect(rows, v);
  if (cons.empty()) return "";
  const UdpSymb d = eGetDomInpValByOutVal(rows, v);
  if (d == ERR) {
    // Rows without any literal match everywhere.
    if (!mustDrive) return pcMatchConst(r);
    vWriteInst("buf", prefix + "_" + pcLet(r), net, {pcMatchConst(r)});
    return net;
  }
  const std::string base = prefix + "_" + pcLet(r) + "_" + pcLet(d);
  auto firstLevel = [&](const TermRec& t, const std::string& name) {
    std::vector<std::string> lits = vFirstLevelLits(t, inputs, d, [&](int k) {
      return accur == 1 && bAnyAt(cons, k, eOpp(d));
    });
    if (t.eOutVal == L && !x0.empty()) lits.push_back(x0);
    else if (t.eOutVal == H && !x1.empty()) lits.push_back(x1);
    vWriteInst(pcGate1(r, d), name, name, lits);
  };
  if (cons.size() > 1 || accur == 1 || e1 == "SET_CLR_NAND") {
    std::vector<std::string> terms;
    for (size_t k = 0; k < cons.size(); ++k) {
      const TermRec& t = *cons[k];
      const int nl = iGetNmbDefLvlSymbs(t);
      if (nl == 1) {
        UdpSymb s = ERR;
        const int i = iGetFirstDefLvlSymbInd(t, &s);
        if (s == eOpp(r)) terms.push_back(pcInvInp(inputs, i));
        else if (bAnyAt(cons, i, eOpp(r))) terms.push_back(pcBufInp(inputs, i));
        else terms.push_back(inputs[static_cast<size_t>(i)]);
      } else if (nl == 0) {
        terms.push_back(pcMatchConst(r));
      } else {
        terms.push_back(base + std::to_string(k));
      }
    }
    if (!e1.empty()) terms.push_back(e1);
    if (!e2.empty()) terms.push_back(e2);
    vWriteInst(pcGate2(r), base, net, terms);
    for (size_t k = 0; k < cons.size(); ++k) {
      if (iGetNmbDefLvlSymbs(*cons[k]) >= 2) firstLevel(*cons[k], base + std::to_string(k));
    }
    return net;
  }
  const TermRec& t = *cons[0];
  if (iGetNmbDefLvlSymbs(t) >= 2) {
    firstLevel(t, net);
    return net;
  }
  // One row with one literal: the literal itself with the row's polarity.
  UdpSymb s = ERR;
  const int i = iGetFirstDefLvlSymbInd(t, &s);
  const std::string lit = s == eOpp(r) ? pcInvInp(inputs, i) : inputs[static_cast<size_t>(i)];
  if (!mustDrive) return lit;
  vWriteInst("buf", base, net, {lit});
  return net;
}

std::string pcAddBufChain(const std::string& start, int k) {
  std::string prev = start;
  for (int i = 0; i < k; ++i) {
    const std::string si = start + "_BUF" + std::to_string(i);
    vWriteInst("buf", si, si, {prev});
    prev = si;
  }
  return prev;
}

std::string pcGetOneInpFunc(const TermLink& rows, const NameLink& inputs) {
  if (rows.empty()) return "UNKNOWN";
  const int k = iGetFirstDefLvlSymbInd(rows.front(), nullptr);
  if (k < 0) return rows.front().eOutVal == L ? "1'b0" : "1'b1";
  UdpSymb l = ERR, h = ERR;
  for (const TermRec& t : rows) {
    if (t.eOutVal == L) l = t.peInpSymbs[static_cast<size_t>(k)];
    if (t.eOutVal == H) h = t.peInpSymbs[static_cast<size_t>(k)];
  }
  if (l == L && h == H) return inputs[static_cast<size_t>(k)];
  if (l == H && h == L) return pcInvInp(inputs, k);
  return "UNKNOWN";
}

std::string pcAddDataLogic(const TermLink& rows, const NameLink& inputs, const std::string& net,
                           int accur) {
  if (accur == 1) {
    // Both networks drive N: 1 where a 1-row matches, 0 where a 0-row
    // matches, contended (x) where the rows leave the combination open.
    int c1 = 0, c0 = 0;
    bool constWritten = false;
    pcAddTermsNet(rows, inputs, net, H, net, c1, true);
    if (c1 == 0) {
      vWriteInst("buf", net, net, {"1'b0"});
      constWritten = true;
    }
    pcAddTermsNet(rows, inputs, net, L, net, c0, true);
    if (c0 == 0) vWriteInst("buf", constWritten ? net + "_1" : net, net, {"1'b1"});
    return net;
  }
  const int c0 = iGetNmbLinkTermsByOutVal(rows, L), c1 = iGetNmbLinkTermsByOutVal(rows, H);
  if (c0 == 0 && c1 == 0) return "1'b1";
  UdpSymb v;
  if (c0 == 0) v = H;
  else if (c1 == 0) v = L;
  else v = c0 >= c1 ? H : L;
  int counter = 0;
  return pcAddTermsNet(rows, inputs, net, v, net, counter, false);
}

std::string pcAddAndStage(const std::string& control, const std::string& hold,
                          const std::string& gate, const std::string& name) {
  const std::string n = name + "_" + gate;
  vWriteInst(gate, n, n, {control, hold});
  return n;
}

namespace {

// The net of input k chosen for its value e (active-low control): inverted
// for 1, plain for 0.
std::string pcChosen(const NameLink& inputs, int k, UdpSymb e) {
  return e == H ? pcInvInp(inputs, k) : inputs[static_cast<size_t>(k)];
}

// or NAME (NAME; literals): 0 exactly where the row matches.
std::string pcOrNet(const TermRec& t, const TermLink& setRows, const NameLink& inputs,
                    const std::string& name, int accur) {
  if (iGetNmbDefLvlSymbs(t) == 0) return "1'b0";
  std::vector<std::string> lits;
  for (int k = 0; k < t.nInps(); ++k) {
    const UdpSymb s = t.peInpSymbs[static_cast<size_t>(k)];
    if (!bLiteral(s)) continue;
    if (s == H) lits.push_back(pcInvInp(inputs, k));
    else if (accur == 1 && bAnyAt(setRows, k, H)) lits.push_back(pcBufInp(inputs, k));
    else lits.push_back(inputs[static_cast<size_t>(k)]);
  }
  vWriteInst("or", name, name, lits);
  return name;
}

std::string pcSingleLit(const TermRec& t, const NameLink& inputs) {
  UdpSymb s = ERR;
  const int k = iGetFirstDefLvlSymbInd(t, &s);
  if (k < 0) return "1'b0";
  return pcChosen(inputs, k, s);
}

}  // namespace

void vAddSetClrLogic(const TermLink& setRows, const TermLink& holdRows, const NameLink& inputs,
                     std::string& set, std::string& clear, int accur) {
  set = "1'b1";
  clear = "1'b1";
  const int count1 = iGetNmbLinkTermsByOutVal(setRows, H);
  const int count0 = iGetNmbLinkTermsByOutVal(setRows, L);
  const int m = static_cast<int>(holdRows.size());
  const UdpSymb u = eChkTermsUniformity(holdRows);
  if (count1 > 1 || count0 > 1) {
    vWriteComment("//Set logic");
    const std::string s = pcAddCtrlNet(setRows, inputs, "LOG_SET", H, L, "LOG_SET", "", "", "", "", accur);
    if (!s.empty()) set = s;
    vWriteComment("//Clr logic");
    const std::string c = pcAddCtrlNet(setRows, inputs, "LOG_CLR", L, L, "LOG_CLR", "", "", "", "", accur);
    if (!c.empty()) clear = c;
    if (!s.empty() && !c.empty() && m > 0) {
      const std::string h =
          pcAddCtrlNet(holdRows, inputs, "LOG_HOLD", S, H, "LOG_HOLD", "", "", "SET_CLR_NAND", "", accur);
      if (!h.empty()) {
        vWriteInst("nand", "SET_CLR_NAND", "SET_CLR_NAND", {set, clear});
        vWriteComment("//Set AND");
        set = pcAddAndStage(set, h, "and", "LOG_SET");
        vWriteComment("//Clr AND");
        clear = pcAddAndStage(clear, h, "and", "LOG_CLR");
      }
    }
    return;
  }
  const TermRec* t1 = nullptr;
  const TermRec* t0 = nullptr;
  for (const TermRec& t : setRows) {
    if (t.eOutVal == H && !t1) t1 = &t;
    if (t.eOutVal == L && !t0) t0 = &t;
  }
  if (!t1 && !t0) return;
  if (m == 1 && (u == L || u == H)) {
    const UdpSymb e = eOpp(u);
    if (t1) {
      const int k = iGetFirstSpecSymbInd(*t1, e);
      if (k >= 0) set = pcChosen(inputs, k, e);
    }
    if (t0) {
      const int k = iGetFirstSpecSymbInd(*t0, e);
      if (k >= 0) clear = pcChosen(inputs, k, e);
    }
    return;
  }
  if (m == 2 && (u == L || u == H)) {
    const UdpSymb e = eOpp(u);
    auto one = [&](const TermRec& t, const std::string& name) -> std::string {
      const int nl = iGetNmbDefLvlSymbs(t);
      if (nl == 1) return pcSingleLit(t, inputs);
      if (nl == 2) {
        const int k = iGetFirstSpecSymbInd(t, e);
        return k >= 0 ? pcChosen(inputs, k, e) : std::string("1'b1");
      }
      return pcOrNet(t, setRows, inputs, name, accur);
    };
    if (t1) set = one(*t1, "LOG_SET");
    if (t0) clear = one(*t0, "LOG_CLR");
    return;
  }
  if (t1) {
    if (t0 || iGetNmbDefLvlSymbs(*t1) != 1) set = pcOrNet(*t1, setRows, inputs, "LOG_SET", accur);
    else set = pcSingleLit(*t1, inputs);
  }
  if (t0) {
    if (iGetNmbDefLvlSymbs(*t0) == 1 && !t1) clear = pcSingleLit(*t0, inputs);
    else clear = pcOrNet(*t0, setRows, inputs, "LOG_CLR", accur);
  }
}

}  // namespace udp
