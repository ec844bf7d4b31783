// The table model, the row queries, the term algebra and the
// classification on small tables.
#include <gtest/gtest.h>

#include <sstream>

#include "udp2kyp/udp_algebra.h"
#include "udp2kyp/udp_classes.h"
#include "udp2kyp/udp_model.h"

namespace {

using namespace udp;

// "in1 in2 ... : state : out" or "in ... : out" (symbol texts of the table).
TermRec row(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  TermRec t;
  size_t i = 0;
  for (; i < f.size() && f[i] != ":"; ++i) t.peInpSymbs.push_back(eLookupSymb(f[i]));
  std::vector<UdpSymb> rest;
  for (++i; i < f.size(); ++i) {
    if (f[i] != ":") rest.push_back(eLookupSymb(f[i]));
  }
  if (rest.size() == 2) {
    t.eStateVal = rest[0];
    t.eOutVal = rest[1];
  } else if (rest.size() == 1) {
    t.eOutVal = rest[0];
  }
  return t;
}

TermLink rows(std::initializer_list<const char*> texts) {
  TermLink l;
  for (const char* t : texts) l.push_back(row(t));
  return l;
}

std::string show(const TermRec& t) {
  static const char* names[] = {"ERR", "?",  "0",  "1",  "x",  "b",  "U",  "D",  "-",  "*",  "(b?)", "(0?)",
                                "(1?)", "(x?)", "(?b)", "(bb)", "(0b)", "(xb)", "(1b)", "(?0)", "(b0)", "(x0)", "f",
                                "n",    "F",    "(?1)", "(b1)", "r",    "(x1)", "p",    "R",    "(?x)", "(bx)", "(0x)", "(1x)"};
  std::string s;
  for (UdpSymb x : t.peInpSymbs) s += std::string(names[x]) + " ";
  return s + ": " + names[t.eStateVal] + " : " + names[t.eOutVal];
}

std::string show(const TermLink& l) {
  std::string s;
  for (const TermRec& t : l) s += show(t) + "\n";
  return s;
}

TEST(UdpTableModel, SymbolLookup) {
  const std::vector<std::pair<std::string, UdpSymb>> cases = {
      {"R", LH},  {"(0X)", LX}, {"*", AA},  {"(?\?)", AA}, {"F", HL}, {"n", N},  {"P", P},   {"B", B},
      {"(b1)", BH}, {"(1b)", HB}, {"-", S}, {"(00)", L},  {"(11)", H}, {"(xx)", X}, {"(q1)", ERR}, {"", ERR},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(eLookupSymb(text), code) << text;
}

UdpInp& feed(const std::vector<std::string>& rowsText, int nInps, bool seq) {
  static std::FILE* sink = std::tmpfile();
  vInitUdp2Kyp(sink, nullptr, 0, 0, 0);
  vInitPrim("p");
  vAddOutName("q");
  for (int i = 0; i < nInps; ++i) iAddScanInpName(("i" + std::to_string(i)).c_str());
  if (seq) vSetSeqUdpType();
  vInitUdpConv(nInps);
  for (const std::string& r : rowsText) {
    std::istringstream in(r);
    int pos = 0, fields = 0;
    for (std::string w; in >> w;) {
      if (w == ":") {
        ++fields;
        continue;
      }
      vAddInpSymb(w.c_str(), pos++);
    }
    vAddUdpTerm(fields);
  }
  static std::unique_ptr<UdpInp> held;
  held = pTakeCurrentUdp();
  vDeinitPrim();
  return *held;
}

TEST(UdpTableModel, StoringRows) {
  UdpInp& u = feed({"1 0 : ? : -", "1 0 : 0 : -", "p 0 : ? : 1", "n (0X) : ? : 0", "R * : ? : 1"}, 2, true);
  EXPECT_EQ(show(u.pTerms),
            "1 0 : 0 : 0\n1 0 : 1 : 1\n1 0 : 0 : 0\nr 0 : ? : 1\nn (0x) : ? : 0\nr * : ? : 1\n");
  EXPECT_EQ(u.bEdg, 1);
  UdpInp& c = feed({"1 0 : 1", "? 1 : 0"}, 2, false);
  EXPECT_EQ(show(c.pTerms), "1 0 : ERR : 1\n? 1 : ERR : 0\n");
  EXPECT_EQ(c.iNmbLevSetTerms, 2);
  EXPECT_EQ(pGetTermByInd(c.pTerms, 2), nullptr);
}

TEST(UdpRowQueries, Table) {
  const TermRec r = row("1 ? 0 : ? : 1");
  EXPECT_EQ(iGetFirstEdgSymbIndex(r, nullptr), 3);
  UdpSymb s = ERR;
  EXPECT_EQ(iGetFirstDefLvlSymbInd(row("? x 0 : 1"), &s), 2);
  EXPECT_EQ(s, L);
  EXPECT_EQ(iGetNmbDefLvlSymbs(r), 2);
  const TermLink l = rows({"1 0 : 1", "0 1 : 0"});
  EXPECT_EQ(pGetTermByStamp(l, ERR, ERR, nullptr), &l[0]);
  EXPECT_EQ(eGetDomInpValByOutVal(l, A), H);  // as many 1s as 0s
  EXPECT_EQ(eChkTermsUniformity(rows({"? 1 : 1", "x 1 : 1"})), H);
  EXPECT_EQ(eChkTermsUniformity(rows({"1 x : 1"})), X);
  EXPECT_EQ(eChkTermsUniformity(TermLink{}), X);
  EXPECT_EQ(iGetTermsPower(rows({"? ? : 1"}), 4), 4);
  EXPECT_EQ(iGetTermsPower(rows({"1 0 : 1"}), 4), 1);
  EXPECT_EQ(iGetPower(2, 0), 1);
  EXPECT_EQ(iGetPower(2, 40), std::int64_t{1} << 40);  // no int overflow
  // Coverage is not enumerated above the bound: not covering.
  TermLink all;
  TermRec any;
  any.peInpSymbs.assign(25, A);
  any.eOutVal = H;
  all.push_back(any);
  EXPECT_FALSE(bTermsCoverAll(all, 25));
  any.peInpSymbs.assign(3, A);
  EXPECT_TRUE(bTermsCoverAll(TermLink{any}, 3));
}

TEST(UdpTermAlgebra, CoverAndSwallow) {
  EXPECT_EQ(eGetInterVal(row("0 1 : ? : 1"), row("? 1 : ? : 1")), 2);
  EXPECT_EQ(eGetInterVal(row("1 ? : ? : 1"), row("1 1 : 0 : 1")), 3);
  EXPECT_EQ(eGetInterVal(row("1 1 : ? : 1"), row("1 1 : 0 : 1")), 0);
  EXPECT_EQ(eGetInterVal(row("b 1 : 1"), row("x 1 : 1")), 3);
  for (auto order : {rows({"0 1 : ? : 1", "? 1 : ? : 1"}), rows({"? 1 : ? : 1", "0 1 : ? : 1"})}) {
    TermLink l = order;
    iSwallTerms(l);
    EXPECT_EQ(show(l), "? 1 : ? : 1\n");
  }
  // Of two identical rows the earlier stays in iSwallTerms, the later in
  // iTermsSwallow (told apart here by a field the relation ignores).
  TermLink l = rows({"1 1 : ? : 1", "1 1 : ? : 1"});
  l[0].peInpSymbs.reserve(7);
  const UdpSymb* first = l[0].peInpSymbs.data();
  iSwallTerms(l);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].peInpSymbs.data(), first);
  UdpInp u;
  u.pInpNames = {"a", "b"};
  u.pTerms = rows({"1 1 : ? : 1", "1 1 : ? : 1"});
  u.pTerms[1].peInpSymbs.reserve(9);
  const UdpSymb* second = u.pTerms[1].peInpSymbs.data();
  u.iNmbLevSetTerms = 2;
  EXPECT_EQ(iTermsSwallow(u), 1);
  EXPECT_EQ(u.pTerms[0].peInpSymbs.data(), second);
  EXPECT_EQ(u.iNmbLevSetTerms, 1);
}

TEST(UdpTermAlgebra, SplitNotifierEdgesHold) {
  UdpInp u;
  u.pInpNames = {"a", "b"};
  u.pTerms = rows({"b b : ? : 1"});
  EXPECT_EQ(iMultTermsB(u), 4);
  // A notifier column that also holds an edge in a second row stays.
  UdpInp n;
  n.pInpNames = {"d", "ntf"};
  n.pPortNames = n.pInpNames;
  n.pTerms = rows({"0 r : ? : 0", "? * : ? : x"});
  EXPECT_FALSE(bDelNotif(n));
  // A ground pin read as 0 in the other rows is no notifier.
  n.pTerms = rows({"0 0 : ? : 0", "? * : ? : x"});
  EXPECT_FALSE(bDelNotif(n));
  n.pTerms = rows({"0 ? : ? : 0", "? * : ? : x"});
  EXPECT_TRUE(bDelNotif(n));
  EXPECT_EQ(n.pcNtfName, "ntf");
  EXPECT_EQ(n.pInpNames, NameLink{"d"});
  EXPECT_EQ(show(n.pTerms), "0 : ? : 0\n");
  TermRec a = row("(0?) (1?) (0b) r : ? : 1");
  vEdg2Lev(a, 3);
  EXPECT_EQ(show(a), "1 0 b r : ? : 1");
  TermLink b = rows({"(0?) (1?) (0b) : ? : 1"});
  vEdg2LevTerms(b);
  EXPECT_EQ(show(b), "? ? 1 : ? : 1\n? ? 0 : ? : 1\n");
  TermLink d = rows({"? x : ? : -", "x ? : ? : -", "1 ? : ? : -"});
  vDelUndefTerms(d);
  EXPECT_EQ(show(d), "1 ? : ? : -\n");
  TermLink h = rows({"? ? : ? : -"});
  pInterHoldSetTerms(h, rows({"0 1 : ? : 1"}));
  EXPECT_EQ(show(h), "1 0 : ? : -\n");
  // The set-dominance row split of b by iMultTermsB is bounded.
  UdpInp big;
  for (int i = 0; i < 13; ++i) big.pInpNames.push_back("i");
  TermRec all;
  all.peInpSymbs.assign(13, B);
  all.eStateVal = A;
  all.eOutVal = H;
  big.pTerms.push_back(all);
  EXPECT_EQ(iMultTermsB(big), -1);
}

int classify(std::initializer_list<const char*> table, int n) {
  static UdpInp u;
  u = UdpInp{};
  u.bSeq = 1;
  for (int i = 0; i < n; ++i) u.pInpNames.push_back("i" + std::to_string(i));
  u.pTerms = rows(table);
  for (const TermRec& t : u.pTerms) u.bEdg |= bHasEdge(t) ? 1 : 0;
  bDelNotif(u);
  iMultTermsB(u);
  iSortTerms(u);
  return iClassifySeq(u);
}

TEST(UdpClasses, Table) {
  EXPECT_EQ(classify({"0 1 : ? : 0", "1 1 : ? : 1", "? 0 : ? : -"}, 2), 3);
  EXPECT_EQ(classify({"0 (01) : ? : 0", "1 (01) : ? : 1", "? (10) : ? : -", "(?\?) ? : ? : -"}, 2), 1);
  EXPECT_EQ(classify({"0 (01) 0 : ? : 0", "1 (10) 0 : ? : 1", "0 0 r : ? : 0"}, 3), 2);
  EXPECT_EQ(classify({"r 0 0 0 : ? : 1", "f 0 0 1 : ? : 0", "0 r 0 0 : ? : 0", "0 0 r 0 : ? : 1"}, 4), 4);
  EXPECT_EQ(classify({"r ? : ? : 1", "* ? : ? : -"}, 2), 1);
  EXPECT_EQ(classify({"r ? : ? : 1", "? * : ? : 0"}, 2), 4);  // every input a clock, one always ?
  // The enable of a latch: 1 in every data row, 0 in every hold row.
  UdpInp u;
  u.bSeq = 1;
  u.pInpNames = {"d", "en"};
  u.pTerms = rows({"0 1 : ? : 0", "1 1 : ? : 1", "? 0 : 0 : 0", "? 0 : 1 : 1"});
  iSortTerms(u);
  auto l = pInitUdpDlatch(u, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->iEnInpInd, 1);
  EXPECT_EQ(l->eEnVal, H);
  EXPECT_EQ(show(l->pDataTerms), "0 ? : ? : 0\n1 ? : ? : 1\n");
}

// Limits that make a primitive non-convertible instead of ending the run.
TEST(UdpClasses, Limits) {
  UdpInp u;
  u.bSeq = 1;
  TermRec t;
  for (int i = 0; i < 21; ++i) {
    u.pInpNames.push_back("s" + std::to_string(i));
    t.peInpSymbs.push_back(L);
  }
  t.eStateVal = A;
  t.eOutVal = H;
  u.pTerms.push_back(t);
  iSortTerms(u);
  EXPECT_EQ(pInitUdpSeq(u), nullptr);
  // A clock position that cannot be found (edges ending in anything).
  UdpInp c;
  c.bSeq = 1;
  c.pInpNames = {"d", "c"};
  c.pTerms = rows({"0 * : ? : 0", "1 * : ? : 1"});
  c.bEdg = 1;
  iSortTerms(c);
  EXPECT_EQ(iClassifySeq(c), 1);
  EXPECT_EQ(pInitUdpSeqEdg(1, c, 0), nullptr);
}

}  // namespace
