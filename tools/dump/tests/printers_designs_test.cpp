// Small Verilog designs through vlcc and back through vlogdump: wired nets
// folded with -r, strengths, min:typ:max delays, tri-state gates, pull
// gates, and user-defined primitives printed with -u. Each printed netlist
// recompiles to the same .ckt, .nnm (and .prm) bytes, and Icarus Verilog
// gives the same outputs for the source and the printed netlist over seeded
// random input sequences.
#include <cctype>
#include <random>
#include <sstream>

#include "tools/dump/tests/dump_test_util.h"

namespace {

namespace fs = std::filesystem;

// Runs small circuits through the compilers and printers inside temporary directories and judges
// them by exit status, printed text, file bytes and simulated outputs. Two tables drive the larger
// tests, and two narrower tests borrow their Verilog from the first table. For the suite's
// primitives, one generator makes the input vectors, and two runners feed them to kyp_lsim and
// Icarus Verilog and return rows in one shared format, so that plain vector equality decides. The
// circuit must be compiled before it is printed, and printed before it is recompiled or simulated.
// The last tests compare exact printed text, spacing included.
struct Design {
  const char* name;
  const char* source;
  // Goes on the vlogdump command line ahead of the model name; vlcc does not get these options.
  std::vector<std::string> options;
  // False would leave a design with the byte comparison alone, without the Icarus runs.
  bool simulate;
};

// Other tests pick entries by position: index 0 must stay the wired design and index 2 the one
// with primitives, so new designs belong at the end. The name has to equal the module name,
// because it also becomes the stem of the .v file and the module passed to sim_compare.py. In the
// table of lat, the literal is split between the two question marks because they would otherwise
// form, with the closing parenthesis, the trigraph for a square bracket.
const Design kDesigns[] = {
    {"wired",
     "module wired(a, b, c, en, y, w, t, p, q);\n"
     "  input a, b, c, en;\n  output y, w, t, p, q;\n  wand w;\n  wor o;\n  tri t;\n"
     "  and (weak0, strong1) #(1, 2) g1 (y, a, b);\n"
     "  nand #(1:2:3, 4:5:6) g2 (n1, a, c);\n"
     "  or (strong0, strong1) #(3, 4) g3 (w, a, n1);\n"
     "  xor g4 (w, b, c);\n"
     "  bufif1 #(1, 2, 3) g5 (t, a, en);\n"
     "  notif0 (pull0, pull1) #(1:2:3, 4:5:6, 7:8:9) g6 (t, b, en);\n"
     "  buf g7 (o, a);\n  not g8 (o, b);\n  xnor g9 (p, o, c);\n"
     "  pullup (weak1) pu (q);\n  nor g10 (q, a, b);\n"
     "endmodule\n",
     {"-r"},
     true},
    {"tris",
     "module tris(a, b, en, y, z);\n"
     "  input a, b, en;\n  output y, z;\n  wor y;\n"
     "  bufif0 (weak0, weak1) #(2, 3, 4) t1 (y, a, en);\n"
     "  notif1 #(1, 1, 1) t2 (y, b, en);\n"
     "  pulldown (pull0) pd (z);\n  nmos #(1, 2, 3) m1 (z, a, en);\n"
     "endmodule\n",
     {"-r"},
     true},
    {"udps",
     "primitive mux2 (y, s, a, b);\n  output y;\n  input s, a, b;\n  table\n"
     "    0 0 ? : 0;\n    0 1 ? : 1;\n    1 ? 0 : 0;\n    1 ? 1 : 1;\n    x 0 0 : 0;\n    x 1 1 : 1;\n"
     "  endtable\nendprimitive\n"
     "primitive lat (q, d, clk, rst);\n  output q; reg q;\n  input d, clk, rst;\n  initial q = 1'b0;\n"
     "  table\n    ? ? 1 : ? : 0;\n    ? (01) 0 : ? : -;\n    0 (10) 0 : ? : 0;\n    1 (10) 0 : ? : 1;\n"
     "    ? (1x) 0 : ? : x;\n    * ? 0 : ? : -;\n    ? (?" "?) 0 : ? : -;\n  endtable\nendprimitive\n"
     "module udps(s, a, b, clk, rst, y, q);\n  input s, a, b, clk, rst;\n  output y, q;\n"
     "  mux2 #(1, 2) m (y, s, a, b);\n  lat l (q, y, clk, rst);\nendmodule\n",
     {"-u"},
     true},
};

// An ASSERT here ends the whole test, so a design that fails to compile or print also stops the
// designs after it. The EXPECT checks let the loop go on and report further differences.
TEST(PrintersDesigns, RoundTripAndSimulation) {
  for (const Design& d : kDesigns) {
    SCOPED_TRACE(d.name);
    kyp::test::TempDir dir;
    const std::string name = d.name;
    kyp::test::write_file(dir / (name + ".v"), d.source);
    auto r = dumptest::tool(dir.path(), "vlcc", {name + ".v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Copied because the table is const; the model name has to follow the options.
    std::vector<std::string> args = d.options;
    args.push_back(name);
    r = dumptest::print_to(dir.path(), "vlogdump", args, dir / "printed.v");
    ASSERT_EQ(r.status, 0) << r.err;
    // The recompile keeps the same file stem, so it needs a directory of its own. In the first
    // directory it would overwrite the files it is to be compared with.
    fs::create_directory(dir / "again");
    fs::copy_file(dir / "printed.v", dir / "again" / (name + ".v"));
    r = dumptest::tool(dir / "again", "vlcc", {name + ".v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The .prm file goes with user-defined primitives, so a design without them may have none. The
    // existence test looks at the first compile's output, and an extension absent there is passed
    // over.
    for (const char* ext : {".ckt", ".nnm", ".prm"}) {
      if (!fs::exists(dir / (name + ext))) continue;
      EXPECT_EQ(kyp::test::read_file(dir / "again" / (name + ext)), kyp::test::read_file(dir / (name + ext)))
          << name << ext << " differs after the round trip";
    }
    // Equal bytes show that vlcc reads the print as the same circuit. The simulation adds a judge
    // that does not depend on vlcc, since Icarus reads both the source text and the printed text
    // itself.
    if (d.simulate) {
      // Seeds are strings because they are handed on as script arguments. With three seeds, a
      // design gets three separate comparisons, and a failure can be repeated from its seed.
      for (const char* seed : {"1", "2", "3"}) {
        auto s = dumptest::python(dir.path(), "sim_compare.py",
                                  {dir.path().string(), (dir / (name + ".v")).string(),
                                   (dir / "printed.v").string(), name, seed, "400"});
        EXPECT_EQ(s.status, 0) << s.out << s.err;
      }
    }
  }
}

// A primitive library that is there but damaged is refused before anything
// is printed, as a damaged circuit; one that is absent means no primitives.
TEST(PrintersDesigns, DamagedPrimitiveLibraryIsRefused) {
  // Three states of udps.prm matter here: whole, cut in half and absent. The compile must succeed
  // first, since the damaged library is made from the real one.
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "udps.v", kDesigns[2].source);
  ASSERT_EQ(dumptest::tool(dir.path(), "vlcc", {"udps.v"}).status, 0);
  const std::string prm = kyp::test::read_file(dir / "udps.prm");
  // Integer division keeps the first half of the bytes, for example 50 of 101, so the file exists
  // but ends early. The .ckt and .nnm files are left as vlcc wrote them, so the library alone can
  // cause the refusal.
  kyp::test::write_file(dir / "udps.prm", prm.substr(0, prm.size() / 2));
  auto r = dumptest::tool(dir.path(), "vlogdump", {"-u", "udps"});
  // Status 50 is what the printers give for a damaged circuit file, with the message on standard
  // output and not on standard error.
  EXPECT_EQ(r.status, 50) << r.out << r.err;
  EXPECT_NE(r.out.find("dumpXXX:CKT file did not expand correctly (primitive library udps.prm not read)\n"),
            std::string::npos)
      << r.out;
  // A Verilog print opens with a header of // lines, so their absence shows that the refusal came
  // before the header was written.
  EXPECT_EQ(r.out.find("//"), std::string::npos) << r.out;
  // With the library gone, the same command must succeed. The search for the word primitive with a
  // space after it would also match the refusal message above, so it is made on the output of this
  // second run.
  fs::remove(dir / "udps.prm");
  r = dumptest::tool(dir.path(), "vlogdump", {"-u", "udps"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("primitive "), std::string::npos) << r.out;
}

// Without -r the wired gates are printed as instances; with -r their
// delays move to the net declarations.
TEST(PrintersDesigns, WiredGatesFoldIntoNetDeclarations) {
  // Both prints come from one compile, so the differences between them can come from the -r option
  // alone.
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "wired.v", kDesigns[0].source);
  ASSERT_EQ(dumptest::tool(dir.path(), "vlcc", {"wired.v"}).status, 0);
  const auto plain = dumptest::tool(dir.path(), "vlogdump", {"wired"});
  const auto folded = dumptest::tool(dir.path(), "vlogdump", {"-r", "wired"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(folded.status, 0);
  EXPECT_NE(plain.out.find("WIRED_AND"), std::string::npos);
  // The net name carries a number and the declaration has fixed column padding. A change in how
  // vlcc numbers its helper nets, or in the printer's column widths, shows up here.
  EXPECT_NE(plain.out.find("wand        WIRE_NET_3;"), std::string::npos) << plain.out;
  // The shared prefix is searched for, not one gate name, so that the wired-AND of w and the
  // wired-OR of o must both have gone.
  EXPECT_EQ(folded.out.find("WIRED_"), std::string::npos) << folded.out;
  EXPECT_EQ(folded.out.find("WIRE_NET"), std::string::npos) << folded.out;
  // The folded net keeps the name from the source, w, and carries three delays, all 0 here because
  // the source gives none for the net itself.
  EXPECT_NE(folded.out.find("wand        #( 0,  0,  0) w;\n"), std::string::npos) << folded.out;
  EXPECT_NE(folded.out.find("wor         #( 0,  0,  0) o;\n"), std::string::npos) << folded.out;
}

// A wired gate whose input net has no driver stays in place with -r.
TEST(PrintersDesigns, WiredGateWithUndrivenInputStays) {
  // Pins are pairs of direction and net number, with 1 for an output and 2 for an input, and nets
  // count from 1. Gate g drives net 3, WIRE_NET_1, from net 2. The wired gate drives net 1, w,
  // from nets 3 and 4. Net 4, WIRE_NET_2, is on no output pin and has no port, so nothing drives
  // it.
  constexpr const char* json = R"({"flags": 256, "outputs": 1, "inputs": 1, "ports": [[1, 1], [2, 2]],
    "nets": [["w", 2], ["a", 0], ["WIRE_NET_1", 2], ["WIRE_NET_2", 2]],
    "elements": [{"name": "g", "type": 22, "pins": [[1, 3], [2, 2]], "words": [0, 0, 6, 6]},
                 {"name": "WIRE_GATE_1", "type": 33, "pins": [[1, 1], [2, 3], [2, 4]], "words": [1, 2, 3]}]})";
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "u", json);
  const auto r = dumptest::tool(dir.path(), "vlogdump", {"-r", "u"});
  // Leaving the gate in place is reported on standard error but is no failure: the status stays 0
  // and the print is complete.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("wired gate WIRE_GATE_1 left in place: its input net WIRE_NET_2 has no driver"),
            std::string::npos)
      << r.err;
  // The gate's words 1, 2, 3 come out as its delays, and both inputs are kept, the undriven one
  // included. The line break after the opening parenthesis is part of the printed text, so it
  // belongs in the expected string.
  EXPECT_NE(r.out.find("WIRED_AND      #( 1,  2,  3)     WIRE_GATE_1  (\nw, {WIRE_NET_1, WIRE_NET_2});"),
            std::string::npos)
      << r.out;
}

// Circuits holding the suite's own primitives, printed by vlogdump without
// -r: the text names them as the installed library does, vlcc reads it back
// with that library alone, kyp_lsim gives the recompiled circuit the same
// outputs as the original over the same vectors (one input changing per
// vector), and Icarus Verilog with the installed kyp_models.v gives them
// too. VHDL circuits come from vhcc and flatr, whose option picks the wired
// type of a resolved net; flatr refuses the set/reset latches, which come
// from a circuit file laid out as vhcc writes them and from vlcc itself.
struct PrintedCase {
  // File stem and model name in one. Two cases may share it, since each case runs in a fresh
  // directory.
  const char* name;
  const char* vhdl;                // compiled by vhcc -x, then flatr with `flatr`
  // Holds either nothing or an option and its value: the trace message reads entries 0 and 1
  // whenever the list is not empty.
  std::vector<std::string> flatr;
  // The test looks at vhdl first, then at verilog, and takes ckt when both are null, so a case
  // sets exactly one of the three.
  const char* verilog;             // or compiled by vlcc: the round trip keeps the bytes
  const char* ckt;                 // or written by ckt_write.py
  // Order matters. Character i of a vector goes to inputs[i], and the output order sets the column
  // order of the compared rows. The spelling is that of the print: the VHDL cases declare their
  // ports in lower case but list them here in upper case.
  std::vector<std::string> inputs, outputs;  // the printed port names
  // Some entries end in a space, which keeps them from matching a longer name with the same
  // beginning.
  std::vector<std::string> printed;          // primitive names the print holds
  // Set for the wb case; the others stop after the comparison with the kyp_lsim rows.
  const char* source;  // hand-written Verilog of the same netlist for Icarus, or null
};

// Two tri-state buffers drive n with opposite enable senses, so the bus meets every situation.
// With e1=1 and e2=1 only a drives it, with 0 and 0 only b, with 1 and 0 both do, and with 0 and 1
// neither does, which is where the wired types can differ.
constexpr const char* kTristateBus =
    "entity wf is\n"
    "  port (a, b, e1, e2 : in std_logic; y : out std_logic);\n"
    "end wf;\n"
    "architecture s of wf is\n"
    "  signal n : std_logic;\n"
    "begin\n"
    "  t1 : BUFIF1 port map (n, a, e1);\n"
    "  t2 : BUFIF0 port map (n, b, e2);\n"
    "  o : BUF port map (y, n);\n"
    "end s;\n";

// The case wb gives flatr no option and gets WIRED_BUS, and its plain assignment of a to w becomes
// a KYP_DEL. The two wf cases share one source and differ in the flatr option, which turns the bus
// into WIRED_F1 or WIRED_F0. In lv, nets 3 and 4 feed both latches, which drive nets 1 and 2, the
// same connections as the Verilog of lt.
const PrintedCase kPrintedCases[] = {
    {"wb",
     "entity wb is\n"
     "  port (a, b, e1, e2, d, ck, sn : in std_logic; y, q, w : out std_logic);\n"
     "end wb;\n"
     "architecture s of wb is\n"
     "  signal n : std_logic;\n"
     "begin\n"
     "  t1 : BUFIF1 port map (n, a, e1);\n"
     "  t2 : BUFIF0 port map (n, b, e2);\n"
     "  o : BUF port map (y, n);\n"
     "  f : DFF1 port map (q, d, ck, sn, '1');\n"
     "  w <= a;\n"
     "end s;\n",
     {},
     nullptr,
     nullptr,
     {"A", "B", "E1", "E2", "D", "CK", "SN"},
     {"Y", "Q", "W"},
     {"WIRED_BUS", "KYP_DEL", "KYP_DFF1"},
     "module wb (A, B, E1, E2, D, CK, SN, Y, Q, W);\n"
     "  input A, B, E1, E2, D, CK, SN;\n  output Y, Q, W;\n  tri N;\n"
     "  bufif1 (N, A, E1);\n  bufif0 (N, B, E2);\n  buf (Y, N);\n"
     "  KYP_DFF1 f (Q, D, CK, SN, 1'b1);\n  buf (W, A);\n"
     "endmodule\n"},
    {"wf", kTristateBus, {"-t", "ttl"}, nullptr, nullptr, {"A", "B", "E1", "E2"}, {"Y"}, {"WIRED_F1 "}, nullptr},
    {"wf", kTristateBus, {"-r", "0"}, nullptr, nullptr, {"A", "B", "E1", "E2"}, {"Y"}, {"WIRED_F0 "}, nullptr},
    {"lt", nullptr, {},
     "module lt(s, c, q, r);\n  input s, c;\n  output q, r;\n"
     "  KYP_NAND_LATCH na (q, s, c);\n  KYP_NOR_LATCH no (r, s, c);\nendmodule\n",
     nullptr, {"s", "c"}, {"q", "r"}, {"KYP_NAND_LATCH ", "KYP_NOR_LATCH "}, nullptr},
    {"lv", nullptr, {}, nullptr,
     R"({"flags": 0, "outputs": 2, "inputs": 2, "ports": [[1, 1], [2, 2], [3, 3], [4, 4]],
         "nets": [["Q", 0], ["R", 0], ["S", 0], ["C", 0]],
         "elements": [
           {"name": "NA", "type": 46, "pins": [[1, 1], [2, 3], [2, 4]], "words": [1, 2, 0, 0, 0, 6, 6]},
           {"name": "NO", "type": 47, "pins": [[1, 2], [2, 3], [2, 4]], "words": [2, 1, 0, 0, 0, 6, 6]}]})",
     {"S", "C"}, {"Q", "R"}, {"KYP_NAND_LATCH ", "KYP_NOR_LATCH "}, nullptr},
};

// Vectors from all 0, each changing one input.
std::vector<std::string> one_change_vectors(size_t inputs, int count, unsigned seed) {
  // The C++ standard fixes the output sequence of mt19937, and the remainder below is plain
  // arithmetic, so a seed gives the same vectors with every standard library. A distribution class
  // would not promise that.
  std::mt19937 random(seed);
  // The all-0 start counts as a vector, so a count of 60 means 59 changes. It is returned even for
  // a count below 1.
  std::vector<std::string> vectors{std::string(inputs, '0')};
  while (static_cast<int>(vectors.size()) < count) {
    std::string v = vectors.back();
    // The input count must not be 0, because it is the divisor. For 4 inputs, a random value of 7
    // picks position 3 and turns 0000 into 0001.
    char& bit = v[random() % inputs];
    bit = bit == '0' ? '1' : '0';
    vectors.push_back(v);
  }
  return vectors;
}

// kyp_lsim on `model` in `dir` over `vectors`: the print file's head in
// upper case and, per vector, the output values (the state before the
// first vector left out).
std::pair<std::string, std::vector<std::string>> lsim_outputs(const fs::path& dir, const std::string& model,
                                                              const PrintedCase& c,
                                                              const std::vector<std::string>& vectors) {
  // The .vec file starts with a line of input names, followed by one line of bits per vector; the
  // .ord file lists the outputs in the order wanted in the print. For lt, the .vec file begins
  // with the line "s c", then 00.
  std::string vec, ord;
  for (const auto& in : c.inputs) vec += in + " ";
  vec += "\n";
  for (const auto& v : vectors) vec += v + "\n";
  for (const auto& out : c.outputs) ord += out + " ";
  kyp::test::write_file(dir / (model + ".vec"), vec);
  kyp::test::write_file(dir / (model + ".ord"), ord + "\n");
  const auto r = dumptest::tool(dir, "kyp_lsim", {model, "-spt", "out.spt", "-log_file", "null"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string head;
  std::vector<std::string> rows;
  // A missing out.spt reads as empty text, which leaves no rows. The caller's check of the row
  // count then stops the test with a clear failure.
  std::stringstream in(fs::exists(dir / "out.spt") ? kyp::test::read_file(dir / "out.spt") : std::string());
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) == 0) {
      // Upper case makes heads comparable when the two circuits spell their names differently. The
      // lambda takes an unsigned char because toupper is undefined for negative values.
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char ch) { return std::toupper(ch); });
      head += line + "\n";
      continue;
    }
    // The first two fields, number and time, are read and dropped. The rest are joined without
    // spaces, so a line "3 2000 1 0 X" gives the row 10X, the same shape that the Icarus runner
    // produces.
    std::stringstream fields(line);
    std::string number, time, value, values;
    fields >> number >> time;
    while (fields >> value) values += value;
    rows.push_back(values);
  }
  // Without this the rows would run one behind the vectors, 61 against 60. The guard is needed
  // because erasing from an empty vector is undefined.
  if (!rows.empty()) rows.erase(rows.begin());
  return {head, rows};
}

// Icarus Verilog on the print with the installed models over `vectors`:
// the output values after each vector, in upper case.
std::vector<std::string> icarus_outputs(const fs::path& dir, const std::string& model, const PrintedCase& c,
                                        const std::vector<std::string>& vectors) {
  // Builds a testbench around the printed module. Ports are connected by name, so the module's
  // port order has no influence.
  std::string tb = "module tb;\n";
  std::string connections, format, outputs;
  for (const auto& in : c.inputs) {
    tb += "  reg " + in + ";\n";
    // The first connection goes without a leading comma. The outputs below always put one in
    // front, which relies on the case having at least one input.
    connections += (connections.empty() ? "." : ", .") + in + "(" + in + ")";
  }
  for (const auto& out : c.outputs) {
    tb += "  wire " + out + ";\n";
    connections += ", ." + out + "(" + out + ")";
    // One %b per output with nothing between them, so three outputs print as 10x and line up with
    // a kyp_lsim row.
    format += "%b";
    outputs += ", " + out;
  }
  tb += "  " + model + " dut (" + connections + ");\n  initial begin\n";
  for (const auto& v : vectors) {
    tb += "   ";
    // All inputs are assigned at one simulation time, and just one of them differs from the vector
    // before.
    for (size_t i = 0; i < c.inputs.size(); ++i) tb += " " + c.inputs[i] + " = 1'b" + v[i] + ";";
    // The outputs are sampled 1000 time units after the change, to give the gates time to settle.
    // The row therefore holds final values and no transitions.
    tb += " #1000 $display(\"" + format + "\"" + outputs + ");\n";
  }
  tb += "    $finish;\n  end\nendmodule\n";
  kyp::test::write_file(dir / "tb.v", tb);
  const std::string models = (kyp::test::kyp_root() / "lib" / "verilog" / "kyp_models.v").string();
  const auto build = kyp::test::run({"iverilog", "-o", (dir / "tb.vvp").string(), models,
                                     (dir / "printed.v").string(), (dir / "tb.v").string()});
  EXPECT_EQ(build.status, 0) << build.out << build.err;
  // With -n, vvp treats a $stop as $finish, so the run cannot end up waiting at an interactive
  // prompt.
  const auto sim = kyp::test::run({"vvp", "-n", (dir / "tb.vvp").string()});
  EXPECT_EQ(sim.status, 0) << sim.err;
  std::vector<std::string> rows;
  std::stringstream in(sim.out);
  for (std::string line; std::getline(in, line);) {
    // These are lines vvp may print about its own doings, not output values. Left in, they would
    // add rows and break the comparison.
    if (line.find("$finish") != std::string::npos || line.rfind("VCD", 0) == 0) continue;
    // Verilog's %b prints unknown and floating bits as lower-case x and z, while the kyp_lsim rows
    // use X.
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char ch) { return std::toupper(ch); });
    rows.push_back(line);
  }
  return rows;
}

TEST(PrintersDesigns, SuitePrimitivesPrintWithTheInstalledModels) {
  // The lookup needs a shell because command is a shell builtin. Both programs must be present:
  // iverilog builds the testbench and vvp runs it.
  const bool icarus = kyp::test::run({"sh", "-c", "command -v iverilog && command -v vvp"}).status == 0;
  for (const PrintedCase& c : kPrintedCases) {
    // Adds the flatr option to the trace, since the two wf cases could not be told apart by name.
    SCOPED_TRACE(std::string(c.name) + (c.flatr.empty() ? "" : " flatr " + c.flatr[0] + " " + c.flatr[1]));
    kyp::test::TempDir dir;
    const std::string name = c.name;
    if (c.vhdl) {
      kyp::test::write_file(dir / (name + ".vhd"), c.vhdl);
      auto r = dumptest::tool(dir.path(), "vhcc", {"-x", name + ".vhd"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      std::vector<std::string> args = c.flatr;
      args.push_back(name);
      r = dumptest::tool(dir.path(), "flatr", args);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    } else if (c.verilog) {
      kyp::test::write_file(dir / (name + ".v"), c.verilog);
      const auto r = dumptest::tool(dir.path(), "vlcc", {name + ".v"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    } else {
      dumptest::write_ckt(dir.path(), name, c.ckt);
    }
    auto r = dumptest::print_to(dir.path(), "vlogdump", {name}, dir / "printed.v");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string printed = kyp::test::read_file(dir / "printed.v");
    for (const std::string& primitive : c.printed)
      EXPECT_NE(printed.find(primitive), std::string::npos) << primitive << "\n" << printed;

    fs::create_directory(dir / "again");
    fs::copy_file(dir / "printed.v", dir / "again" / (name + ".v"));
    r = dumptest::tool(dir / "again", "vlcc", {name + ".v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Equal bytes are asked for when the first circuit also came from vlcc. Circuits from flatr or
    // written straight to a file are held to equal simulation results instead.
    if (c.verilog) {
      for (const char* ext : {".ckt", ".nnm"})
        EXPECT_EQ(kyp::test::read_file(dir / "again" / (name + ext)), kyp::test::read_file(dir / (name + ext)))
            << name << ext << " differs after the round trip";
    }

    // The same vectors go to every simulator run of this case, which is what makes the rows
    // comparable. The input count fixes the vector length.
    const auto vectors = one_change_vectors(c.inputs.size(), 60, 1985);
    const auto [head, rows] = lsim_outputs(dir.path(), name, c, vectors);
    const auto [head2, rows2] = lsim_outputs(dir / "again", name, c, vectors);
    // Checked before the comparisons, because two runs without output would give two empty lists,
    // which are equal.
    ASSERT_EQ(rows.size(), vectors.size()) << head;
    EXPECT_EQ(head2, head);
    EXPECT_EQ(rows2, rows);
    // Known values on the outputs most of the time.
    size_t unknown = 0;
    for (const auto& row : rows) unknown += static_cast<size_t>(std::count(row.begin(), row.end(), 'X'));
    // Rows full of X could agree without showing much. For lt, 60 rows of 2 outputs allow fewer
    // than 60 unknown values; for the single output of wf the limit is 30.
    EXPECT_LT(unknown, rows.size() * c.outputs.size() / 2);
    // Moves on to the next case without skipping the test, so the kyp_lsim checks still cover the
    // whole table on a machine without Icarus.
    if (!icarus) continue;
    EXPECT_EQ(icarus_outputs(dir.path(), name, c, vectors), rows);
    if (c.source) {
      const std::string models = kyp::test::read_file(kyp::test::kyp_root() / "lib" / "verilog" / "kyp_models.v");
      // The models first: the comparison reads the ports after "module <name>".
      kyp::test::write_file(dir / "source.v", models + c.source);
      // Both files carry the models, because the hand-written source and the print both
      // instantiate primitives defined there.
      kyp::test::write_file(dir / "models.v", models + printed);
      for (const char* seed : {"1", "2"}) {
        auto s = dumptest::python(dir.path(), "sim_compare.py",
                                  {dir.path().string(), (dir / "source.v").string(), (dir / "models.v").string(),
                                   name, seed, "300"});
        EXPECT_EQ(s.status, 0) << s.out << s.err;
      }
    }
  }
}

// vhdump prints the delay element as DEL_GATE: GHDL analyses the print with
// the components declared in a package (DEL would be STD.STANDARD's
// character literal there), and vhcc reads it back as the delay element.
TEST(PrintersDesigns, DelayElementPrintsUnderANameOfItsOwn) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "dl.vhd",
                        "entity dl is\n  port (a, b : in std_logic; y, w : out std_logic);\nend dl;\n"
                        "architecture s of dl is\nbegin\n  g : AND_GATE port map (y, a, b);\n  w <= a;\nend s;\n");
  auto r = dumptest::vhcc(dir.path(), "dl.vhd");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The print takes the name dl.vhd again, so it goes to a subdirectory and the source is not
  // overwritten.
  fs::create_directory(dir / "vhdl");
  r = dumptest::print_to(dir.path(), "vhdump", {"dl"}, dir / "vhdl" / "dl.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" : DEL_GATE "), std::string::npos) << r.out;
  // The space after DEL matters: without it the search would also find DEL_GATE.
  EXPECT_EQ(r.out.find(" : DEL "), std::string::npos) << r.out;
  // Skips just the GHDL step when the program is not installed; the read-back through vhcc below
  // still runs.
  if (std::system("command -v ghdl >/dev/null 2>&1") == 0) {
    for (const char* std : {"93c", "08"}) {
      // Each language standard gets its own work directory, so library files of one analysis
      // cannot be picked up by the other.
      const fs::path work = dir / (std::string("ghdl") + std);
      fs::create_directory(work);
      const auto a = dumptest::python(work, "equiv.py", {"analyse", work.string(), std,
                                                         (dir / "vhdl" / "dl.vhd").string()});
      EXPECT_EQ(a.status, 0) << "GHDL --std=" << std << ":\n" << a.out << a.err;
    }
  }
  r = dumptest::vhcc(dir / "vhdl", "dl.vhd");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The recompiled circuit is printed as Verilog to see what vhcc made of DEL_GATE. KYP_DEL in
  // that text shows that it became the delay element again.
  r = dumptest::tool(dir / "vhdl", "vlogdump", {"dl"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("KYP_DEL "), std::string::npos) << r.out;
}

// The whole text of c17 from both printers (time lines masked).
TEST(PrintersDesigns, C17Texts) {
  // The macro also declares circuits, which the compile step below uses.
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  dumptest::compile_iscas(circuits, dir.path(), "c17");
  const auto v = dumptest::tool(dir.path(), "vlogdump", {"c17"});
  ASSERT_EQ(v.status, 0);
  // The odd line breaks, such as the one between the parenthesis and N11, are the printer's own
  // wrapping and are compared as they stand. Only the time is masked, so a changed space, version
  // line or wrap position fails the test.
  EXPECT_EQ(dumptest::mask_time(v.out),
            "\n//\n//\n// VLOGDUMP \n// Version:  KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n//\n"
            "// Module : c17\n// Time   : <time>\n//\n//\n\n`timescale 1ps / 1ps \n\n"
            "module c17(N1, N2, N3, N6, N7, N22, N23);\n\n"
            "input       N1;\ninput       N2;\ninput       N3;\ninput       N6;\ninput       N7;\n"
            "output      N22;\noutput      N23;\n\n"
            "wire        N10;\nwire        N11;\nwire        N16;\nwire        N19;\n\n\n"
            "nand      #( 0,  0)     NAND2_1  (N10, N1, N3);\n"
            "nand      #( 0,  0)     NAND2_2  (\nN11, N3, N6);\n"
            "nand      #( 0,  0)     NAND2_3  (N16, N2, N11);\n"
            "nand      #(\n 0,  0)     NAND2_4  (N19, N11, N7);\n"
            "nand      #( 0,  0)     NAND2_5  (\nN22, N10, N16);\n"
            "nand      #( 0,  0)     NAND2_6  (N23, N16, N19);\n"
            "\n\nendmodule\n");
  const auto h = dumptest::tool(dir.path(), "vhdump", {"c17"});
  ASSERT_EQ(h.status, 0);
  // The same six gates in VHDL: seven generic values stand where the Verilog print has two delays,
  // and each instance stays on one line.
  EXPECT_EQ(dumptest::mask_time(h.out),
            "\n--\n--\n-- VHDUMP \n-- Version:  KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n--\n"
            "-- Module : c17\n-- Time   : <time>\n--\n--\n\n"
            "entity  c17 is         port (\n"
            "            N1 : in std_logic;\n            N2 : in std_logic;\n            N3 : in std_logic;\n"
            "            N6 : in std_logic;\n            N7 : in std_logic;\n            N22 : out std_logic;\n"
            "            N23 : out std_logic\n            ) ;\nend c17 ;\n\n"
            "architecture STRUCTURE of c17 is\n\nsignal    N10 ,N11 ,N16 ,N19 : std_logic;\n\n\nbegin\n\n"
            "NAND2_1 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N10, N1, N3);\n"
            "NAND2_2 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N11, N3, N6);\n"
            "NAND2_3 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N16, N2, N11);\n"
            "NAND2_4 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N19, N11, N7);\n"
            "NAND2_5 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N22, N10, N16);\n"
            "NAND2_6 : NAND_GATE  generic map (0, 0, 0, 0, 0, 0, 0) port map (N23, N16, N19);\n"
            "\n\nend STRUCTURE;\n");
}

}  // namespace
