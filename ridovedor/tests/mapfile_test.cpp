// The map file reader and the names it makes: a table of map files with the
// result, the screen lines and the log lines each must give, then what the
// accepted lines store, then the scan port and chain names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/tests/log_capture.h"
#include "ridovedor/mapfile.h"
#include "tests/support/kyp_test.h"

using namespace rv;
using kyp::test::TempDir;

namespace {

// What one read gives back: the return value of Mapfile::read, the text shown on the screen and
// the whole text of the log file.
struct Read {
  int result;
  std::string screen, log;
};

// Runs the text through a real file and a real log. The rules stay in the caller's m, so a test
// can query them afterwards, while the folder goes away on return; everything needed from it is
// therefore copied into strings first.
Read read_map(Mapfile& m, const std::string& text) {
  TempDir dir;
  kyp::test::write_file(dir / "t.map", text);
  Log::open((dir / "t.log").c_str());
  Capture cap;
  LogImpl::redirect(&cap);
  int r = m.read((dir / "t.map").c_str());
  // The log is closed before it is read back below, so that its lines are complete in the file.
  // The screen is switched back while cap still exists, since redirect was given its address.
  Log::close();
  LogImpl::init_stdout();
  std::string screen = cap.lines;
  // The progress line is cut only when it stands at the very start, which leaves just the messages
  // for the table to compare.
  std::string first = "    Reading map file " + (dir / "t.map").string() + "\n";
  if (screen.rfind(first, 0) == 0) screen = screen.substr(first.size());
  // The errors name the file: "t.map" in the table.
  const std::string folder = dir.path().string() + "/";
  // Each pass removes one occurrence, so the loop ends once the folder is gone: "ERR /tmp/x/t.map:
  // ..." becomes "ERR t.map: ...". The temporary folder's name thus never reaches the expected
  // texts.
  for (std::size_t at; (at = screen.find(folder)) != std::string::npos;) screen.erase(at, folder.size());
  return {r, screen, kyp::test::read_file(dir / "t.log")};
}

// A rule line that is accepted. The quote in Q' marks an output and belongs in the first port list
// only; the table has a case where Q' in the scan cell's list is an error at Q.
const char kRule[] = "rule DFF (D, CK, Q') -> SDFF (D, ScanIn, TestEnable, CK, Q), Clock = CK\n";

}  // namespace

TEST(RvMapfile, LinesAndTheirMessages) {
  struct Case {
    std::string text;
    // 1 if all lines were accepted, 0 if one or more were bad; reading goes on after a bad line.
    int result;
    std::string screen;   // error lines, exactly
    std::string log_has;  // a log line that must be there
  } cases[] = {
      {"# comment\n   // comment\n  \t \n", 1, "", ""},
      {kRule, 1, "", "    map file line 1: rule DFF -> SDFF\n"},
      {"rule DFF (D, CK, Q') \\\n  -> SDFF (D, ScanIn, \\\n  TestEnable, CK, Q), Clock = XX\n", 0,
       "ERR t.map: map file line 3 at Clock\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, ScanIn) \\ \n, Clock=CK\n", 0,
       "ERR t.map: map file line 1 at \\\nERR t.map: map file line 2: syntax error\n", ""},
      {"define LocalNet net_\n", 1, "", "    map file line 1: define LocalNet=net_\n"},
      {"define ScanIn si\n", 0, "ERR t.map: map file line 1: bad define\n", ""},
      {"define LocalNet\n", 0, "ERR t.map: map file line 1: bad define\n", ""},
      {"gate inv INV (Out, In0, In1)\n", 0, "ERR t.map: map file line 1 at bad port\n", ""},
      {"gate mux MX (Out, In0, In1, Clk)\n", 0, "ERR t.map: map file line 1 at bad port\n", ""},
      {"gate and AN (Out, In0, Bogus)\n", 0, "ERR t.map: map file line 1 at Bogus\n", ""},
      {"gate inv INV (Out)\n", 0, "ERR t.map: map file line 1 at bad port\n", ""},
      {"gate mux MX (Out, In0, In1, In1)\n", 0, "ERR t.map: map file line 1 at bad port\n", ""},
      {"gate latch LT (Out, In0, !Clk)\n", 1, "", "    map file line 1: gate latch=LT\n"},
      {"gate and AN (Out, !In0, In1)\n", 0, "ERR t.map: map file line 1 at !In0\n", ""},
      {"gate xor XR (Out, In0, In1)\n", 0, "ERR t.map: map file line 1: bad gate\n", ""},
      {"gate inv INV Out, In0\n", 0, "ERR t.map: map file line 1: bad gate\n", ""},
      {"gate inv INV (Out, )\n", 0, "ERR t.map: map file line 1 at <null>\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, Bogus, CK, Q)\n", 0, "ERR t.map: map file line 1 at Bogus\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, ScanIn, CK, Q), Clock=CK, Clock=D\n", 0, "ERR t.map: map file line 1 at Clock\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, ScanIn, CK, Q, ScanOut), ScanOut=Q\n", 0,
       "ERR t.map: map file line 1 at ScanOut\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, ScanIn, CK, Q), ScanOut=Q\n", 1, "", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, CK, Q), Primitive=CK\n", 0, "ERR t.map: map file line 1 at Primitive\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, CK, Q'), Clock=CK\n", 0, "ERR t.map: map file line 1 at Q\n", ""},
      {"rule DFF (-D, CK, Q') -> SDFF (D, CK, Q)\n", 0, "ERR t.map: map file line 1 at D\n", ""},
      {"rule DFF (D, , Q') -> SDFF (D, Q)\n", 0, "ERR t.map: map file line 1 at <null>\n", ""},
      {"rule DFF (D, CK, Q') SDFF (D, CK, Q)\n", 0,
       "ERR t.map: map file line 1: bad rule\n    A line reads like: rule your_dff (D, CK, Q') -> your_sdff (D, ScanIn, "
       "TestEnable, CK, Q), Clock=CK\n",
       ""},
      {"rule0 LAT D, G, Q'\n", 0, "ERR t.map: map file line 1: bad rule\n    A line reads like: rule0 your_latch (D, G, Q'), Enable=G\n", ""},
      {"rule (D, CK, Q') -> SDFF (D, CK, Q)\n", 0, "ERR t.map: map file line 1: no module name\n", ""},
      {"rule DFF (D, CK, Q') -> (D, CK, Q)\n", 0, "ERR t.map: map file line 1: no module name\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, CK, Q), Clock\n", 0, "ERR t.map: map file line 1 at Clock\n", ""},
      {"rule DFF (D, CK, Q') -> SDFF (D, CK, Q), Clock=\n", 0, "ERR t.map: map file line 1 at Clock\n", ""},
      {"rule0 LAT (D, G, Q'), Enable=!G, Primitive=latch\n", 1, "", "    map file line 1: rule0 LAT\n"},
      {"rule0 LAT (D, G, Q'), Enable=G, Clock=G\n", 0, "ERR t.map: map file line 1 at Clock\n", ""},
      {"rule0 LAT (D, G, Q'), Clock=ScanIn\n", 0, "ERR t.map: map file line 1 at Clock\n", ""},
      {"bogus line\n", 0, "ERR t.map: map file line 1: syntax error\n", ""},
      {"ruleX DFF (D)\n", 0, "ERR t.map: map file line 1: syntax error\n", ""},
      // Long lines are read whole: a long comment stays a comment.
      {"# " + std::string(5000, 'c') + "\n" + kRule, 1, "", "    map file line 2: rule DFF -> SDFF\n"},
      // One bad line among good ones: reported, the others kept, result 0.
      {std::string("gate inv INV (Out, In0)\n") + kRule + "bad\n" + kRule, 0, "ERR t.map: map file line 3: syntax error\n",
       "    map file line 4: rule DFF -> SDFF\n"},
  };
  for (const Case& c : cases) {
    Mapfile m;
    Read r = read_map(m, c.text);
    EXPECT_EQ(r.result, c.result) << c.text;
    EXPECT_EQ(r.screen, c.screen) << c.text;
    // An empty log_has means that the case makes no demand on the log.
    if (!c.log_has.empty()) { EXPECT_NE(r.log.find(c.log_has), std::string::npos) << c.text << "\n" << r.log; }
  }
}

// One map with orders mixed on purpose, so that a stored index can only be right if it was taken
// from the position in the line. Positions count from 0.
TEST(RvMapfile, WhatTheLinesStore) {
  Mapfile m;
  Read r = read_map(m, std::string(kRule) +
                           "rule FF2 (D, CK, R, Q') -> SFF (D, -ScanIn, TestEnable, CK, , Q), Clock=CK, Clr=!R, "
                           "Primitive=dff\n"
                           "gate latch LT (In0, !Clk, Out)\ngate mux MX (In1, Select, Out, In0)\n"
                           "rule0 LAT (D, G, Q'), Enable=!G\n" +
                           "rule DFF (D, CK, Q') -> SDFF2 (D, CK, Q)\n" + "define LocalChain ch\n");
  ASSERT_EQ(r.result, 1) << r.screen;
  const Mapfile::Rule* dff = m.rule("DFF");
  ASSERT_NE(dff, nullptr);
  EXPECT_STREQ(dff->scan_name.c_str(), "SDFF2");  // the line read last
  const Mapfile::Rule* ff2 = m.rule("FF2");
  ASSERT_NE(ff2, nullptr);
  // The empty place between CK and Q counts too: D 0, ScanIn 1, TestEnable 2, CK 3, nothing 4, Q
  // 5.
  EXPECT_EQ(ff2->n_scan, 6);
  EXPECT_STREQ(ff2->primitive.c_str(), "dff");
  // ports follows the original cell's list (D, CK, R, Q), and index is the place of the same name
  // in the scan cell's list. Q is entry 3 here and has place 5 there.
  EXPECT_EQ(ff2->ports[0].index, 0);
  EXPECT_EQ(ff2->ports[3].index, 5);
  EXPECT_EQ(ff2->ports[3].flags, Mapfile::kOutput | Mapfile::kPresent);
  EXPECT_EQ(ff2->ports[2].flags, 0);  // R does not occur in the scan cell's list
  // key has one entry for a keyword and its _n form, where keyname has two: ScanIn is keyname 6
  // and key 3, ScanMode_n is keyname 3 and key 1. The minus before ScanIn sets kInverted.
  EXPECT_EQ(ff2->key[3].index, 1);
  EXPECT_EQ(ff2->key[3].flags, Mapfile::kPresent | Mapfile::kInverted);
  EXPECT_EQ(ff2->key[1].flags, 0);  // ScanMode absent
  // The place of CK in the scan cell's list, not its place 1 in the original.
  EXPECT_EQ(ff2->clock.index, 3);
  // R is missing from the scan cell, yet Clr=!R is still recorded as present and active low.
  EXPECT_EQ(ff2->clr.flags & (Mapfile::kPresent | Mapfile::kActiveLow), Mapfile::kPresent | Mapfile::kActiveLow);
  const Mapfile::Rule* lat = m.rule("LAT");
  ASSERT_NE(lat, nullptr);
  EXPECT_TRUE(lat->scan_name.empty());
  // A rule0 has no scan cell, so the index is the place in its own list, where G is 1. Enable is
  // stored in the same field as Clock, which is why the table rejects a line giving both.
  EXPECT_EQ(lat->clock.index, 1);
  EXPECT_TRUE(lat->clock.flags & Mapfile::kActiveLow);
  EXPECT_STREQ(m.gate(Mapfile::Latch).name.c_str(), "LT");
  // For a latch in1 holds Clk. It stands at place 1, and the exclamation mark adds 16, giving 17.
  EXPECT_EQ(m.gate(Mapfile::Latch).in1, 1 + 16);
  EXPECT_EQ(m.gate(Mapfile::Mux).out, 2);
  EXPECT_EQ(m.gate(Mapfile::Mux).in0, 3);
  EXPECT_EQ(m.gate(Mapfile::Mux).in1, 0);
  EXPECT_EQ(m.select(), 1);
  EXPECT_TRUE(m.gate(Mapfile::Inv).name.empty());
  EXPECT_STREQ(m.local_chain_prefix().c_str(), "ch");
  // A prefix that no define line sets is its own keyword.
  EXPECT_STREQ(m.local_net_prefix().c_str(), "LocalNet");

  zDataBase db;
  m.create_lib_from_rules(db);
  // Cells are made per rule line, not per name: the DFF rule that was replaced for lookup still
  // yields a cell. The ports come from the original list, so FF2 has 4 and not 6.
  ASSERT_EQ(db.n_cells(), 4);  // DFF twice, FF2, LAT
  for (int i = 0; i < db.n_cells(); ++i) {
    zCell* c = db.cell(i);
    EXPECT_TRUE(c->is_predefined);
    if (c->name == "FF2") {
      ASSERT_EQ(c->n_ports(), 4);
      EXPECT_EQ(c->port(3)->dir, zPort::Output);
      EXPECT_EQ(c->port(0)->dir, zPort::Input);
    }
  }
}

TEST(RvMapfile, ScanPortAndChainNames) {
  Mapfile m;
  read_map(m, "define LocalChain LC\n");
  // Three base names serve six numbers: even ones are plain and odd ones take _n, so 3 is "sm"
  // with _n.
  m.define_portnames("te", "sm", "sc");
  EXPECT_STREQ(Mapfile::keyname(3).c_str(), "ScanMode_n");
  EXPECT_STREQ(Mapfile::keyname(6).c_str(), "ScanIn");
  EXPECT_TRUE(Mapfile::keyname(8).empty());
  EXPECT_STREQ(m.portname(3).c_str(), "sm_n");
  EXPECT_STREQ(m.local_portname(0).c_str(), "te_l");
  EXPECT_STREQ(m.local_portname(5).c_str(), "sc_n");
  EXPECT_TRUE(m.local_portname(6).empty());
  EXPECT_STREQ(m.local_net_TB(7).c_str(), "LocalNet7");
  EXPECT_STREQ(m.local_instance_TB(12).c_str(), "LocalInst12");
  EXPECT_STREQ(Mapfile::make_not("x").c_str(), "x_n");
  EXPECT_STREQ(Mapfile::repaired("x").c_str(), "x_r");

  // Chains are defined from 0 but asked for from 1. The internal names depend on how many chains
  // exist at the time of the call: SI_name(1, -4) is LC_4 now and LC1_4 once a second chain is
  // defined.
  m.define_portnames_chain(0, "si0", "so0");
  EXPECT_STREQ(m.SI_name(1, -4).c_str(), "LC_4");  // one chain: no chain number
  EXPECT_EQ(m.SI_name(1, -4), m.SO_name(1, -4));
  m.define_portnames_chain(1, "si1", "so1");
  // An index this large is ignored, and the count stays 2.
  m.define_portnames_chain(2000, "x", "y");
  EXPECT_EQ(m.n_chains(), 2);
  EXPECT_STREQ(m.portname(6).c_str(), "si0");
  EXPECT_STREQ(m.SI_name(2, 1).c_str(), "si1");
  EXPECT_STREQ(m.SO_name(2, 3).c_str(), "so1_3");
  EXPECT_STREQ(m.SO_name(2, 0).c_str(), "so1");
  EXPECT_STREQ(m.SI_name(1, -4).c_str(), "LC1_4");
  EXPECT_TRUE(m.SI_name(1, 0).empty());
  EXPECT_TRUE(m.SO_name(1, 1).empty());
  // Positions without a name, and chain numbers outside 1 to n_chains, give an empty string rather
  // than an error.
  EXPECT_TRUE(m.SI_name(1, -1).empty());
  EXPECT_TRUE(m.SI_name(0, 1).empty());
  EXPECT_TRUE(m.SO_name(3, 0).empty());
  // scan_full is a global that changes the port names: at 0 the position is appended without its
  // sign, at 1 SI_portname gives the bare chain name. It is left at 0 for whatever runs next.
  scan_full = 0;
  EXPECT_STREQ(m.SI_portname(1, 5).c_str(), "si0_5");
  EXPECT_STREQ(m.SO_portname(1, -3).c_str(), "so0_3");
  EXPECT_STREQ(m.SO_portname(1, 0).c_str(), "so0");
  EXPECT_TRUE(m.SI_portname(1, 0).empty());
  scan_full = 1;
  EXPECT_STREQ(m.SI_portname(1, 5).c_str(), "si0");
  scan_full = 0;
}
