// The gate-network builders on small row sets: the lines they write and the
// nets they return.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "udp2kyp/tests/udp_run.h"
#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_verout.h"
#include "udp2kyp/udp_writers.h"

namespace {

using namespace udp;

TermLink rows(std::initializer_list<const char*> texts) {
  TermLink l;
  for (const char* text : texts) {
    std::istringstream in(text);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    TermRec t;
    size_t i = 0;
    for (; f[i] != ":"; ++i) t.peInpSymbs.push_back(eLookupSymb(f[i]));
    std::vector<UdpSymb> rest;
    for (++i; i < f.size(); ++i) {
      if (f[i] != ":") rest.push_back(eLookupSymb(f[i]));
    }
    t.eStateVal = rest.size() == 2 ? rest[0] : ERR;
    t.eOutVal = rest.back();
    l.push_back(t);
  }
  return l;
}

// Runs `build` inside a module frame over the inputs; returns the lines
// between the header and "endmodule" and the builder's result.
template <class F>
std::pair<std::string, std::string> frame(const NameLink& inputs, F build) {
  std::FILE* f = std::tmpfile();
  vInitVerOut(f, nullptr, 0);
  UdpInp u;
  u.pcName = "m";
  u.pcOutName = "q";
  u.pInpNames = inputs;
  u.pPortNames = inputs;
  vWriteModuleHead(u);
  const long start = std::ftell(f);
  const std::string result = build(inputs);
  iAddInpInvBuf(inputs, 1);
  std::fflush(f);
  const long end = std::ftell(f);
  std::string text(static_cast<size_t>(end - start), '\0');
  std::fseek(f, start, SEEK_SET);
  if (std::fread(text.data(), 1, text.size(), f) != text.size()) text.clear();
  std::fclose(f);
  return {text.substr(0, text.rfind("endmodule\n")), result};
}

TEST(UdpNets, TermsNetworks) {
  auto [two, n2] = frame({"a", "b"}, [](const NameLink& in) {
    int c = 0;
    return pcAddTermsNet(rows({"1 1 : 1", "0 ? : 1"}), in, "N", H, "P", c, false);
  });
  EXPECT_EQ(two,
            "  or P_H_H_INST (N,P_H_H0,a_INV);\n  and P_H_H0_INST (P_H_H0,a,b);\n"
            "//Input invertors and buffers\n  not a_INV_INST (a_INV,a);\n");
  EXPECT_EQ(n2, "N");
  auto [one, n1] = frame({"a", "b"}, [](const NameLink& in) {
    int c = 0;
    return pcAddTermsNet(rows({"0 0 : 1"}), in, "N", H, "P", c, false);
  });
  EXPECT_EQ(one, "  nor P_H_L0_INST (N,a,b);\n//Input invertors and buffers\n");
  auto [buf, nb] = frame({"a"}, [](const NameLink& in) {
    int c = 0;
    return pcAddTermsNet(rows({"0 : 1"}), in, "N", H, "P", c, true);
  });
  EXPECT_EQ(buf, "  buf P_H_L_INST (N,a_INV);\n//Input invertors and buffers\n  not a_INV_INST (a_INV,a);\n");
  // Without the buffer request the literal itself is the function, with
  // the row's polarity: no net is left undriven.
  auto [lit, nl] = frame({"a"}, [](const NameLink& in) {
    int c = 0;
    return pcAddTermsNet(rows({"0 : 1"}), in, "N", H, "P", c, false);
  });
  EXPECT_EQ(nl, "a_INV");
  EXPECT_EQ(lit, "//Input invertors and buffers\n  not a_INV_INST (a_INV,a);\n");
  // A row without literal among several is the constant it forces.
  auto [cst, nc] = frame({"a", "b"}, [](const NameLink& in) {
    int c = 0;
    return pcAddTermsNet(rows({"1 1 : 1", "? ? : 1"}), in, "N", H, "P", c, false);
  });
  EXPECT_EQ(cst, "  or P_H_H_INST (N,P_H_H0,1'b1);\n  and P_H_H0_INST (P_H_H0,a,b);\n//Input invertors and buffers\n");
}

TEST(UdpNets, OneInputFunctionAndControls) {
  EXPECT_EQ(frame({"a"}, [](const NameLink& in) { return pcGetOneInpFunc(rows({"1 : 0", "0 : 1"}), in); }).second,
            "a_INV");
  EXPECT_EQ(frame({"a"}, [](const NameLink& in) { return pcGetOneInpFunc(rows({"1 : 1", "0 : 0"}), in); }).second,
            "a");
  EXPECT_EQ(frame({"a"}, [](const NameLink& in) { return pcGetOneInpFunc(rows({"1 : 1"}), in); }).second,
            "UNKNOWN");
  // One hold row whose literals are all 1, one set row whose first 0 is s.
  std::string set, clear;
  auto r = frame({"d", "s"}, [&](const NameLink& in) {
    vAddSetClrLogic(rows({"? 0 : ? : 1"}), rows({"1 1 : ? : -"}), in, set, clear, 0);
    return std::string();
  });
  EXPECT_EQ(set, "s");
  EXPECT_EQ(clear, "1'b1");
  EXPECT_EQ(r.first, "//Input invertors and buffers\n");
  // A single control row of one literal is that literal.
  EXPECT_EQ(frame({"a", "b"}, [](const NameLink& in) {
              return pcAddCtrlNet(rows({"1 ? : ? : -"}), in, "E", S, L, "E", "", "", "", "", 0);
            }).second,
            "a_INV");
  EXPECT_EQ(frame({"a"}, [](const NameLink& in) { return pcAddBufChain(in[0], 2); }).first,
            "  buf a_BUF0_INST (a_BUF0,a);\n  buf a_BUF1_INST (a_BUF1,a_BUF0);\n//Input invertors and buffers\n");
}

// Two flip-flops joined by an output latch cannot follow a clock active on
// both edges: the check refuses the module (with or without -accur) and
// the primitive stays as written, with the reason in the log.
TEST(UdpNets, TwoFlipFlopFormIsRefusedWhereItDiffers) {
  const std::string lib =
      "primitive p (q, d, c1, c2);\n output q; reg q; input d, c1, c2;\n table\n"
      "  0 r 0 : ? : 0 ;\n  1 r 0 : ? : 1 ;\n  0 f 0 : ? : 0 ;\n  1 f 0 : ? : 1 ;\n"
      "  0 0 f : ? : 0 ;\n  1 0 f : ? : 1 ;\n  ? ? r : ? : - ;\n  * ? ? : ? : - ;\n"
      " endtable\nendprimitive\n";
  for (const char* mode : {"-accur", "-combbuf"}) {
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "lib.v", lib);
    auto r = udptest::udp2kyp(dir.path(), {mode, "-v", "lib.v"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "lib.v.kypatg"), lib);
    const std::string log = kyp::test::read_file(dir / "udp2kyp.log");
    EXPECT_NE(log.find("WARNING: primitive `p' not converted: the module built for its class differs from the table"),
              std::string::npos)
        << log;
  }
}

}  // namespace
