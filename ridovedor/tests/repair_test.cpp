// The repaired flip-flop modules written by Mapfile::repair: the gates that
// target repairs add (or, nor with an inverted scan pin, the and placeholder
// of a map file without it, the clock multiplexer under an active-low test
// enable), the comments of a bad repair and of a cell without rule, one module
// per name, and the port needs carried up a chain of three module copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/mapfile.h"
#include "ridovedor/subst.h"
#include "ridovedor/tests/log_capture.h"
#include "tests/support/kyp_test.h"

using namespace rv;
using kyp::test::TempDir;

namespace {

using K = CommandFile;

const char kGates[] =
    "gate inv inv (Out, In0)\ngate or or2 (Out, In0, In1)\ngate and and2 (Out, In0, In1)\n"
    "gate mux mux2 (Out, In0, In1, Select)\n";
// The set input active low; its scan pin inverted in the second rule.
const char kSetLow[] =
    "rule dffsr (CK, SN, RN, D, Q') -> sdffsr (D, ScanIn, TestEnable, CK, SN, RN, Q), Clock=CK, Set=!SN, Clr=!RN, "
    "ScanOut=Q\n";
const char kSetLowInverted[] =
    "rule dffsr (CK, SN, D, Q') -> sdffs (D, ScanIn, TestEnable, CK, -SN, Q), Clock=CK, Set=!SN, ScanOut=Q\n";
// The set input active high.
const char kSetHigh[] = "rule dffs (CK, S, D, Q') -> sdffs (D, ScanIn, TestEnable, CK, S, Q), Clock=CK, Set=S, ScanOut=Q\n";

struct FlipFlopSpec {
  const char* cell;
  int repair, polarity;
};

// One copy holding `elements`; the text of kyp_repairs.ver, the screen
// lines, and the port mask each flip-flop record got.
struct Written {
  int result;
  std::string text, screen;
  std::vector<int> ports;
};

Written write_repairs(const std::string& map_text, const std::vector<FlipFlopSpec>& elements) {
  TempDir dir;
  kyp::test::write_file(dir / "t.map", map_text);
  Log::open((dir / "t.log").c_str());
  Capture cap;
  LogImpl::redirect(&cap);
  Mapfile map;
  Written w{};
  if (map.read((dir / "t.map").c_str()) != 1) ADD_FAILURE() << map_text;
  cap.lines.clear();
  zDataBase db;
  auto* m = new zModule;
  db.append_module(m, 1);
  std::vector<SubFlipFlop*> records;
  {
    SubInfo info(&map);
    auto* copy = new SubCopyModule(m, "x.v", 1, 0);
    info.push(copy);
    for (const FlipFlopSpec& e : elements) {
      zCell* cell = nullptr;
      for (int i = 0; i < db.n_cells(); ++i)
        if (db.cell(i)->name == e.cell) cell = db.cell(i);
      if (!cell) db.append_cell(cell = new zCell(e.cell));
      auto* comp = new zComp(cell);
      m->append_comp(comp);
      auto* f = new SubFlipFlop(comp, static_cast<unsigned>(e.repair), static_cast<unsigned>(e.polarity));
      copy->append(f);
      records.push_back(f);
    }
    w.result = map.repair(info, (dir / "kyp_repairs.ver").c_str(), "kyp_ridovedor");
    for (SubFlipFlop* f : records) w.ports.push_back(f->ports);
  }
  Log::close();
  LogImpl::init_stdout();
  w.text = kyp::test::read_file(dir / "kyp_repairs.ver");
  w.screen = cap.lines;
  return w;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

}  // namespace

TEST(RvRepair, GatesOfTargetRepairsAndTheirComments) {
  struct Case {
    const char* what;
    std::string map;
    std::vector<FlipFlopSpec> elements;
    std::vector<std::string> text_has;
    std::string screen;  // exactly
  } cases[] = {
      {"an active-low set under an active-low test enable: or with TestEnable_n",
       std::string(kSetLow) + kGates,
       {{"dffsr", K::ESETTGT, 14}},
       {"    or2    i1(SN_r,SN,TestEnable_n);\n", "    sdffsr i(D,ScanIn,TestEnable_n,CK,SN_r,RN,Q);\n",
        "module dffsr_r4E (TestEnable_n,ScanIn,ScanOut,\n           CK,SN,RN,D,Q);\n"},
       ""},
      {"the clock multiplexer under an active-low test enable: scan clock first",
       std::string(kSetLow) + kGates,
       {{"dffsr", K::ECKTGT, 14}},
       {"    mux2   i1(CK_r,ScanClock,CK,TestEnable);\n", "    sdffsr i(D,ScanIn,TestEnable_n,CK_r,SN,RN,Q);\n",
        "    input  TestEnable,TestEnable_n,ScanClock,ScanIn,CK,SN,RN,D;\n"},
       ""},
      {"a clock repair of each body is a bad repair (22 in hexadecimal)",
       std::string(kSetLow) + kGates,
       {{"dffsr", K::ECKTGT | K::ESRCCK, 15}},
       {"// dffsr_r22F\n// repair: ESRCCK ECKTGT \n// based on rule dffsr(CK,SN,RN,D,Q') -> \\\n"
        "//          sdffsr(D,ScanIn,TestEnable,CK,SN,RN,Q) \\\n"
        "//          ScanOut=Q, Clock=CK, Set=!SN, Clr=!RN, \n// Error: bad repair 22\n\n\n"},
       "ERR bad repair 22 in dffsr_r22F\n"},
      {"an inverted set pin with nor defined: nor, no inverter",
       std::string(kSetLowInverted) + kGates + "gate nor nor2 (Out, In0, In1)\n",
       {{"dffsr", K::ESETTGT, 15}},
       {"    nor2   i1(SN_r,SN,TestEnable);\n    assign ScanOut = Q;\n    sdffs  i(D,ScanIn,TestEnable,CK,SN_r,Q);\n"},
       ""},
      {"an inverted set pin without nor: or, then an inverter; the warning once",
       std::string(kSetLowInverted) + kGates,
       {{"dffsr", K::ESETTGT, 15}, {"dffsr", K::ESETTGT, 7}},
       {"    or2    i1(SN_r,SN,TestEnable);\n    inv    i2(SN_r_n,SN_r);\n    assign ScanOut = Q;\n"
        "    sdffs  i(D,ScanIn,TestEnable,CK,SN_r_n,Q);\n",
        "    or2    i1(SN_r,SN,TestEnable);\n    inv    i2(SN_r_n,SN_r);\n    inv    i3(ScanIn_n,ScanIn);\n"
        "    assign ScanOut = Q;\n    sdffs  i(D,ScanIn_n,TestEnable,CK,SN_r_n,Q);\n"},
       "WAR gate nor is not defined in mapfile\n    using or + inv\n"},
      {"without an and gate: a commented placeholder line, the error once",
       std::string(kSetHigh) + "gate inv inv (Out, In0)\n",
       {{"dffs", K::ESETTGT, 15}, {"dffs", K::ESETTGT, 14}},
       {"    //and  i1(S_r,S,TestEnable_n);\n", "    //and  i1(S_r,S,TestEnable);\n"},
       "ERR gate and is not defined in mapfile\n    Add a line like: gate and your_and(Out,In0,In1)\n"},
      {"a cell without rule: the comment, no module",
       std::string(kSetLow) + kGates,
       {{"nodff", 0, 15}},
       {"// cannot define module \"nodff_r0F\". No rule in mapfile\n//\n\n"},
       "ERR no rule for nodff in map file\n"},
  };
  for (const Case& c : cases) {
    Written w = write_repairs(c.map, c.elements);
    EXPECT_EQ(w.result, 1) << c.what;
    EXPECT_EQ(w.text.rfind("// this file was generated by kyp_ridovedor.\n// It stores the repaired flipflop modules.\n//\n", 0),
              0u)
        << c.what;
    for (const auto& t : c.text_has) EXPECT_NE(w.text.find(t), std::string::npos) << c.what << ": missing\n" << t << "\n---\n" << w.text;
    // The screen lines, without "Creating file ...".
    std::string screen = w.screen.substr(0, w.screen.find("    Creating file "));
    EXPECT_EQ(screen, c.screen) << c.what;
    EXPECT_NE(w.screen.find("    Creating file "), std::string::npos) << c.what;
  }
  // A cell without rule gets a port mask of 0; a bad repair none either.
  EXPECT_EQ(write_repairs(std::string(kSetLow) + kGates, {{"nodff", 0, 15}}).ports, std::vector<int>{0});
}

TEST(RvRepair, OneModulePerNameWithOnePortMask) {
  Written w = write_repairs(std::string(kSetLow) + kGates,
                            {{"dffsr", 0, 15}, {"dffsr", K::ESETTGT, 15}, {"dffsr", 0, 15}});
  EXPECT_EQ(count(w.text, "module dffsr_r0F ("), 1) << w.text;
  EXPECT_EQ(count(w.text, "module dffsr_r4F ("), 1) << w.text;
  ASSERT_EQ(w.ports.size(), 3u);
  // TestEnable, ScanIn, ScanOut.
  EXPECT_EQ(w.ports[0], 1 | 64 | 128);
  EXPECT_EQ(w.ports[2], w.ports[0]);
  EXPECT_NE(w.text.find("    assign ScanOut = Q;\n    sdffsr i(D,ScanIn,TestEnable,CK,SN,RN,Q);\nendmodule\n\n"),
            std::string::npos)
      << w.text;
}

// top -> mid -> leaf, only the leaf holding a flip-flop, the copies listed
// top first so that the needs climb one copy per pass.
TEST(RvRepair, PortNeedsClimbTheCopies) {
  TempDir dir;
  kyp::test::write_file(dir / "t.map", std::string(kSetLow) + kGates);
  Log::open((dir / "t.log").c_str());
  Capture cap;
  LogImpl::redirect(&cap);
  Mapfile map;
  ASSERT_EQ(map.read((dir / "t.map").c_str()), 1);
  zDataBase db;
  zCell* cells[4];
  zModule* mods[3];
  const char* names[] = {"top", "mid", "leaf", "dffsr"};
  for (int i = 0; i < 4; ++i) db.append_cell(cells[i] = new zCell(names[i]));
  for (int i = 0; i < 3; ++i) {
    mods[i] = new zModule;
    mods[i]->set_interface(cells[i]);
    db.append_module(mods[i], i == 0);
  }
  SubInfo info(&map);
  SubCopyModule* copies[3];
  for (int i = 2; i >= 0; --i) info.push(copies[i] = new SubCopyModule(mods[i], "x.v", i == 0, 0));
  for (int i = 0; i < 2; ++i) {
    auto* c = new zComp(cells[i + 1]);
    mods[i]->append_comp(c);
    auto* h = new SubHierInst(c);
    h->target = copies[i + 1];
    copies[i]->append(h);
  }
  auto* ff = new zComp(cells[3]);
  mods[2]->append_comp(ff);
  // Test enable active low: the leaf needs TestEnable_n (kind 1).
  auto* f = new SubFlipFlop(ff, K::ESETTGT, 14);
  copies[2]->append(f);
  copies[0]->top_ports = copies[1]->top_ports = 99;  // cleared by the run
  ASSERT_EQ(map.repair(info, (dir / "kyp_repairs.ver").c_str(), "kyp_ridovedor"), 1);
  Log::close();
  LogImpl::init_stdout();
  const int leaf = 2 | 64 | 128;
  EXPECT_EQ(f->ports, leaf);
  for (SubCopyModule* c : copies) EXPECT_EQ(c->needs, leaf) << c->name.c_str();
  EXPECT_EQ(copies[0]->top_ports, 1);  // only the active-high test enable
  EXPECT_EQ(copies[1]->top_ports, 0);
  EXPECT_EQ(copies[2]->top_ports, 0);
}
