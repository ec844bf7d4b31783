// srcgen run as a process on .smo/.sms pairs written by
// tests/data/smos_write.py: the dump equals the text the script predicts
// from the files it wrote; the Verilog and VHDL netlists of every ISCAS
// .bench (one flat entity, and one with its flip-flops in a sub-entity
// instantiated by name association) are proved equivalent to the ISCAS .v by
// Yosys and ABC (the VHDL through GHDL), and vlcc compiles the flat Verilog
// to the gates of the .bench; small fixtures give golden texts; command
// lines, missing, short and corrupt files, and unwritable outputs end with
// the listed statuses.
#include <functional>
#include <random>
#include <set>

#include "tools/dump/tests/dump_test_util.h"

namespace {

// The first line of srcgen's VHDL.
std::string srcgen_mark(const std::string& design) {
  // Expected .vhd texts below start with this line, while the .ver and .vhc texts have no such
  // head, so it is prepended to the .vhd ones alone.
  return "-- Structural VHDL written by srcgen from " + design + ".smo and " + design + ".sms\n";
}

namespace fs = std::filesystem;
using dumptest::python;
using dumptest::tool;

// Writes the .smo/.sms pair of one fixture into `dir`. The kind is not the design name: "vectors"
// gives vec, "assoc" gives top and "plain" gives noports, while "wide" and "edge" keep their
// names. A failed ASSERT returns from this helper alone; the calling test is marked failed but
// runs on.
void fixture(const fs::path& dir, const std::string& kind) {
  const auto r = python(dir, "smos_write.py", {"fixture", kind, dir.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// With no format switch srcgen writes <design>.dump. The prediction comes on the script's standard
// output and is made from the same directory, so the fixtures must be written before either
// program runs.
TEST(Srcgen, DumpEqualsThePrediction) {
  kyp::test::TempDir dir;
  for (const char* kind : {"vectors", "assoc", "plain", "wide"}) fixture(dir.path(), kind);
  for (const char* design : {"vec", "top", "noports", "wide"}) {
    const auto r = tool(dir.path(), "srcgen", {design});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match at the start alone, so this asks that the banner open the
    // output, not merely occur in it.
    EXPECT_EQ(r.out.rfind("KYP smo/sms Reader    ", 0), 0u) << r.out;
    const auto p = python(dir.path(), "smos_write.py", {"dump", dir.path().string(), design});
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(kyp::test::read_file(dir / (std::string(design) + ".dump")), p.out) << design;
  }
  // The dump of the plain fixture ends with the generic section's head.
  const std::string plain = kyp::test::read_file(dir / "noports.dump");
  // The expected line is 24 characters long with its newline. The dump must have at least that
  // many: a shorter one would wrap the unsigned subtraction and make substr throw.
  EXPECT_EQ(plain.substr(plain.size() - 24), "=== Generic section ===\n");
}

TEST(Srcgen, VerilogTexts) {
  kyp::test::TempDir dir;
  for (const char* kind : {"vectors", "assoc", "plain", "wide"}) fixture(dir.path(), kind);
  // One run converts four designs, and the exact comparison of stderr below covers them all: the
  // sole warning is for g8 of vec, whose KYP_BUFF is then printed as an instance of that name.
  auto r = tool(dir.path(), "srcgen", {"-verilog", "vec", "top", "noports", "wide"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "*****warning: KYP_BUFF can not be mapped into a Verilog primitive.\n");
  // Vector elements become scalar names, so q(3) is q__3 and d(5) is d__5. The module head keeps
  // one port order (a, en, q, odd, d), while the declarations are grouped as outputs, inputs,
  // inouts. g2 has data before enable, as bufif1 takes them; the VHDL text of the same gate has
  // the enable first. The open output of g8 stays as an empty place, since dropping it would shift
  // n1 into the first position.
  EXPECT_EQ(kyp::test::read_file(dir / "vec.ver"),
            "\n`timescale 100ps / 100ps\n\nmodule vec(a__0, a__1, en, q__3, q__2, q__1, q__0, odd, d__5);\n\n"
            "output  q__3;\noutput  q__2;\noutput  q__1;\noutput  q__0;\noutput  odd;\n"
            "input  a__0;\ninput  a__1;\ninput  en;\ninout  d__5;\n\n"
            "wire   s__1;\nwire   s__0;\nwire   n1;\n\n"
            "and #(1,2)  g1  (q__3, a__0, a__1);\n"
            "bufif1  g2 (q__2, s__1, en);\n"
            "not  g3  (q__1, 1'b0);\n"
            "buf  g4  (q__0, n1);\n"
            "and  g5  (s__1, a__0, en);\n"
            "and  g6  (s__0, a__1, en);\n"
            "xor  g7  (odd, s__0, s__1);\n"
            "KYP_BUFF  g8  (, n1);\n"
            "buf  g9  (n1, d__5);\n\nendmodule\n");
  // Instances of sub connect by name, so an open element is simply left out: u1 has no o__1 and u2
  // no o__0. VCC and gnd are declared as supply nets rather than wires, and the behavioural model
  // appears as an empty always block.
  EXPECT_EQ(kyp::test::read_file(dir / "top.ver"),
            "\n`timescale 100ps / 100ps\n\nmodule top(a, b, y, z);\n\n"
            "output  y;\noutput  z;\ninput  a;\ninput  b;\n\n"
            "wire   w1;\nsupply1   VCC;\nsupply0   gnd;\n\n"
            "sub #(3,4)  u1  (.o__0(w1), .i(a));\n"
            "sub  u2  (.o__1(y), .i(w1));\n"
            "//Behavioral model. \nalways @ () begin\nend\n"
            "pullup  u4  (z);\n\nendmodule\n");
  EXPECT_EQ(kyp::test::read_file(dir / "noports.ver"), "\n`timescale 100ps / 100ps\n\nmodule noports;\n\n\n\n\nendmodule\n");
  const std::string wide = kyp::test::read_file(dir / "wide.ver");
  // Both long lists break after their thirteenth name: i1 to i13 in the module head, o and i1 to
  // i12 in the gate. The comma opens the continuation line.
  EXPECT_NE(wide.find("module wide(i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13\n, o);\n"), std::string::npos);
  EXPECT_NE(wide.find("and  g  (o, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12\n\t, i13);\n"), std::string::npos);
  // -T: no time-scale line; -C: the module name upper-cased.
  r = tool(dir.path(), "srcgen", {"-ver", "-T", "-C", "noports"});
  ASSERT_EQ(r.status, 0);
  // This run replaces the noports.ver of the run above. -ver is taken as -verilog, and the upper
  // case of -C reaches the module name but not the file name.
  EXPECT_EQ(kyp::test::read_file(dir / "noports.ver"), "\n\nmodule NOPORTS;\n\n\n\n\nendmodule\n");
}

TEST(Srcgen, VhdlTexts) {
  kyp::test::TempDir dir;
  for (const char* kind : {"vectors", "assoc", "plain", "wide"}) fixture(dir.path(), kind);
  // The switch is given as -VHDL on purpose of the comparison: the texts below must come out
  // although the other tests spell it in lower case. It also follows -verilog, so two formats are
  // asked for at once.
  auto r = tool(dir.path(), "srcgen", {"-verilog", "-VHDL", "vec", "top", "noports", "wide"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "vec.ver"));  // -vhdl wins
  // The port list is kept apart because the entity in vec.vhd and the component in vec.vhc must
  // carry exactly the same text. Ports are grouped by direction, and the one-element vector d
  // keeps its index as the range 5 to 5.
  const std::string vec_ports =
      "\tq : out std_logic_vector(3 downto 0);\n\todd : out std_logic;\n"
      "\ta : in std_logic_vector(0 to 1);\n\ten : in std_logic;\n\td : inout std_logic_vector(5 to 5));\n";
  EXPECT_EQ(kyp::test::read_file(dir / "vec.vhd"),
            srcgen_mark("vec") + "entity vec is port(\n" + vec_ports + "end vec;\n\n" +
                "architecture structure of vec is\n"
                "\tsignal s :  std_logic_vector(1 downto 0);\n\tsignal n1 : std_logic;\n"
                "begin\n"
                "\tg1: AND_GATE generic map(1,2)\n\t port map(q(3), a(0), a(1));\n"
                "\tg2: TSB  port map(q(2), en, s(1));\n"
                "\tg3: INV_GATE  port map(q(1), '0');\n"
                "\tg4: BUF_GATE generic map(width 2 *)\n\t port map(q(0), n1);\n"
                "\tg5: AND_GATE  port map(s(1), a(0), en);\n"
                "\tg6: AND_GATE  port map(s(0), a(1), en);\n"
                "\tg7: XOR_GATE  port map(odd, s(0), s(1));\n"
                "\tg8: BUFF  port map(OPEN, n1);\n"
                "\tg9: BUF_GATE  port map(n1, d(5));\n"
                "end structure;\n");
  EXPECT_EQ(kyp::test::read_file(dir / "vec.vhc"), "\ncomponent vec port(\n" + vec_ports + "end component;\n");
  // Unlike the Verilog text, an open element is written out here: u1 maps o(1) to OPEN and u2 maps
  // o(0). u1 also has three generics, 3, 4 and 5, where its Verilog delay has just the first two.
  EXPECT_EQ(kyp::test::read_file(dir / "top.vhd"),
            srcgen_mark("top") + "entity top is port(\n\ty, z : out std_logic;\n\ta, b : in std_logic);\nend top;\n\n"
            "architecture structure of top is\n"
            "--component sub port(\n--\to : ?? std_logic_vector(1 downto 0);\n--\ti : ?? std_logic\n--\t);\n"
            "--end component;\n\n"
            "\tsignal w1, VCC, gnd :  std_logic;\n"
            "begin\n"
            "\tu1: sub generic map(3,4,5)\n\t port map(o(1)=>OPEN, o(0)=>w1, i=>a);\n"
            "\tu2: sub  port map(o(1)=>y, o(0)=>OPEN, i=>w1);\n"
            "beh: process()\n\tbegin\n\tend;\n\n"
            "\tu4: PULLUP  port map(z);\n"
            "end structure;\n");
  EXPECT_EQ(kyp::test::read_file(dir / "noports.vhd"),
            srcgen_mark("noports") + "entity noports is\nend noports;\n\narchitecture structure of noports is\nbegin\nend structure;\n");
  EXPECT_EQ(kyp::test::read_file(dir / "noports.vhc"), "\ncomponent noports\nend component;\n");
  // The VHDL lists break one name earlier than the Verilog ones, after the twelfth: i1 to i12 in
  // the port clause, o and i1 to i11 in the port map.
  const std::string wide = kyp::test::read_file(dir / "wide.vhd");
  EXPECT_NE(wide.find("\ti1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12\n\t, i13 : in std_logic);\n"),
            std::string::npos)
      << wide;
  EXPECT_NE(wide.find("port map(o, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11\n\t, i12, i13);\n"), std::string::npos);
  // -C: the design name upper-cased in the text, not in the file names.
  r = tool(dir.path(), "srcgen", {"-vhdl", "-C", "noports"});
  EXPECT_EQ(kyp::test::read_file(dir / "noports.vhc"), "\ncomponent NOPORTS\nend component;\n");
}

// The ISCAS netlists as intermediate files, through both writers and back
// to the netlists' functions.
void check_bench(const fs::path& circuits, const std::string& name) {
  // The first letter of the name selects the directory and the kind of circuit: s27 is sequential
  // and comes from iscas89, c17 is combinational and comes from iscas85.
  const bool seq = name[0] == 's';
  const fs::path bench = circuits / (seq ? "iscas89" : "iscas85") / (name + ".bench");
  const fs::path source = circuits / (seq ? "iscas89" : "iscas85") / (name + ".v");
  const std::string text = kyp::test::read_file(source);
  const bool clock = text.find("(CK,") != std::string::npos;  // the flip-flops' clock is a port
  // The outer list holds one empty argument list, which is the flat variant; it is not an empty
  // list. Combinational circuits run the loop once, sequential ones a second time with --sub.
  std::vector<std::vector<std::string>> variants = {{}};
  if (seq) variants.push_back({"--sub"});
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant.empty() ? "flat" : "with sub-entity");
    kyp::test::TempDir dir;
    std::vector<std::string> args = {"bench", bench.string(), dir.path().string(), name, "--vfile",
                                     source.string()};
    args.insert(args.end(), variant.begin(), variant.end());
    auto w = python(dir.path(), "smos_write.py", args);
    ASSERT_EQ(w.status, 0) << w.err;
    const bool sub = !variant.empty();
    // With --sub the flip-flops are a design of their own, DFFS, with its own .smo/.sms pair. It
    // has to be named on the srcgen command line too, or the netlist would instantiate a module
    // for which no text was written.
    std::vector<std::string> designs = {name};
    if (sub) designs.push_back("DFFS");
    std::vector<std::string> sv = {"-verilog"};
    sv.insert(sv.end(), designs.begin(), designs.end());
    auto r = tool(dir.path(), "srcgen", sv);
    ASSERT_EQ(r.status, 0) << r.err;
    // equiv.py takes several files as one comma-separated argument. vhcs stays empty for the flat
    // variant but is still passed below, so the argument count does not change.
    std::string vers = (dir / (name + ".ver")).string(), vhds = (dir / (name + ".vhd")).string(), vhcs;
    if (sub) {
      vers += "," + (dir / "DFFS.ver").string();
      vhds += "," + (dir / "DFFS.vhd").string();
      vhcs = (dir / "DFFS.vhc").string();
    }
    auto e = python(dir.path(), "equiv.py", {"verilog", dir.path().string(), source.string(), name, vers});
    EXPECT_EQ(e.status, 0) << e.out << e.err;
    // The print is compiled in a directory of its own, renamed to .v, and the compiled circuit is
    // then compared with the .bench by the script's "view" command. This covers the flat text
    // alone; the variant with DFFS rests on the equivalence proofs.
    if (!sub) {
      fs::create_directory(dir / "c");
      fs::copy_file(dir / (name + ".ver"), dir / "c" / (name + ".v"));
      r = tool(dir / "c", "vlcc", {name + ".v"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      // The extra clock port is in the .v and not in the .bench, so the script is told about it by
      // --clock.
      std::vector<std::string> vargs = {"view", bench.string(), name};
      if (clock) vargs.push_back("--clock");
      auto v = python(dir / "c", "smos_write.py", vargs);
      EXPECT_EQ(v.status, 0) << v.out << v.err;
    }
    // Just the format switch is exchanged; the design names after it stay. Both languages are
    // therefore written from the same intermediate files.
    sv[0] = "-vhdl";
    r = tool(dir.path(), "srcgen", sv);
    ASSERT_EQ(r.status, 0) << r.err;
    e = python(dir.path(), "equiv.py", {"vhdl", dir.path().string(), source.string(), name, vhds, vhcs});
    EXPECT_EQ(e.status, 0) << e.out << e.err;
  }
}

class SrcgenIscas : public testing::TestWithParam<std::string> {};

// check_bench returns early when an ASSERT in it fails. Nothing may be added after the call that
// relies on its files without checking for that first.
TEST_P(SrcgenIscas, NetlistsAreEquivalent) {
  KYP_REQUIRE_CIRCUITS(circuits);
  check_bench(circuits, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Iscas85, SrcgenIscas, testing::Values("c17", "c432", "c499", "c880", "c1355"));
// Not s420 (its shared .bench is empty) nor s953 (its .bench names some nets
// differently from its .v: InDoneHS1 for IInDoneHS1).
INSTANTIATE_TEST_SUITE_P(Iscas89, SrcgenIscas,
                         testing::Values("s27", "s298", "s344", "s349", "s382", "s386", "s400", "s444", "s510",
                                         "s526", "s641", "s713", "s820", "s832", "s1196", "s1238", "s1423",
                                         "s1488"));

TEST(Srcgen, CommandLinesAndStatuses) {
  kyp::test::TempDir dir;
  fixture(dir.path(), "vectors");
  // err and out are substrings to be found in the two streams, not whole texts. An empty string is
  // found in any output, so it means that the stream is not checked.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
    const char* out;
  };
  // Switches are read up to the first design name, so in "vec -vhdl" the second word is taken as a
  // design and -vhdl.smo is looked for. Its position in the table does not matter, but the checks
  // after the loop need this case, since it is what leaves vec.dump behind. A switch without a
  // design ends with 0, an empty command line with 1.
  const std::vector<Case> cases = {
      {{}, 1, "\n********** Too few argument **********\n", "\n\nUsage: "},
      {{"-x", "vec"}, 1, "\n********** Bad command line switch **********\n", "              -h: display on-line help.\n"},
      {{"-o"}, 1, "\n********** Too few arguments **********\n", "Usage: "},
      {{"-o", "a", "-o", "b", "vec"}, 1, "\n********** Output directory is given twice **********\n", "Usage: "},
      {{"-h"}, 0, "", "           -vhdl: generate VHDL netlist.\n"},
      {{"-vhdl"}, 0, "", "KYP smo/sms Reader    "},
      {{"vec", "-vhdl"}, 1, "\n***** Can not open smo file: -vhdl.smo\n", "KYP smo/sms Reader    "},
      {{"nothere"}, 1, "\n***** Can not open smo file: nothere.smo\n", ""},
      {{std::string(251, 'd')}, 1, "\n***** Design name too long: ", ""},
  };
  for (const Case& c : cases) {
    const auto r = tool(dir.path(), "srcgen", c.args);
    // The first argument serves as the failure label; the test for an empty list is needed because
    // the first case has no arguments.
    EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  EXPECT_TRUE(fs::exists(dir / "vec.dump"));  // "vec" before "-vhdl" was dumped
  // Shows that the late -vhdl did not change the format of the design before it.
  EXPECT_FALSE(fs::exists(dir / "vec.vhd"));
  // The .sms is removed while the .smo stays, so the error has to come from the second file. The
  // removal also clears the name for the symbolic link below, whose creation throws if the name
  // exists.
  fs::remove(dir / "vec.sms");
  const auto r = tool(dir.path(), "srcgen", {"vec"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\n***** Can not open sms file: vec.sms\n"), std::string::npos);
  // A device in a file's place is not read (/dev/zero would not end).
  fs::create_symlink("/dev/zero", dir / "vec.sms");
  const auto z = tool(dir.path(), "srcgen", {"vec"});
  EXPECT_EQ(z.status, 1);
  EXPECT_NE(z.err.find("\n***** Can not open sms file: vec.sms\n"), std::string::npos) << z.err;
}

// Overwrites four bytes of `s` at `at` with `v`, most significant byte first, as the intermediate
// files store their numbers. 100000000 is 0x05f5e100 and is written as 05 f5 e1 00; -1 gives four
// bytes ff. Shifting the unsigned copy keeps negative values well defined. The caller must make
// sure that at + 4 does not pass the end, since nothing is checked here and the string does not
// grow.
void put32(std::string& s, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) s[at + static_cast<size_t>(k)] = static_cast<char>((u >> (24 - 8 * k)) & 0xff);
}

TEST(Srcgen, RefusesCorruptFiles) {
  // Offsets in the "vectors" fixture: .smo header 28 bytes, 9 port records,
  // then the first component {size, type, pin count, pins...}.
  constexpr size_t comp1 = 28 + 9 * 8;
  // `change` receives both files so that one table can hold damage to either; a case leaves the
  // parameter it does not touch unnamed.
  struct Case {
    const char* what;
    std::function<void(std::string& smo, std::string& sms)> change;
    const char* err;
  };
  // comp1 is 28 + 72 = 100, so the first component has its size at byte 100, type at 104, pin
  // count at 108 and pins from 112. comp1 + 16 is thus the second pin, which the messages call pin
  // 1. In the .sms, byte 18 starts the first port's number, byte 22 is the high byte of its name
  // length, so ff makes the length negative, and the name starts at 24. A change to the "vectors"
  // fixture moves these offsets and the limits 14 and 9 in the messages.
  const std::vector<Case> cases = {
      {"short .smo", [](std::string& m, std::string&) { m.resize(m.size() - 3); }, "fread: vec.smo: unexpected end of file\n"},
      {"short .sms", [](std::string&, std::string& s) { s.resize(s.size() - 1); }, "fread: vec.sms: unexpected end of file\n"},
      {"negative component count", [](std::string& m, std::string&) { put32(m, 8, -1); }, "negative component count -1"},
      {"huge component count", [](std::string& m, std::string&) { put32(m, 8, 100000000); },
       "100000000 components cannot fit"},
      {"record size below its bytes", [](std::string& m, std::string&) { put32(m, comp1, 12); },
       "component 1: record size 12 below the"},
      {"negative pin count", [](std::string& m, std::string&) { put32(m, comp1 + 8, -4); }, "negative pin count -4"},
      {"pin net outside the nets", [](std::string& m, std::string&) { put32(m, comp1 + 16, 99); },
       "component 1: pin 1 on net 99 outside 1..14"},
      {"pin net 0", [](std::string& m, std::string&) { put32(m, comp1 + 16, 0); }, "pin 1 on net 0 outside"},
      {"type code 0", [](std::string& m, std::string&) { put32(m, comp1 + 4, 0); }, "component 1: type code 0"},
      {"model past the list", [](std::string& m, std::string&) { put32(m, comp1 + 4, 1025); },
       "type code 1025 names a model past the 0"},
      {"type code above the primitive libraries", [](std::string& m, std::string&) { put32(m, comp1 + 4, 7000); },
       "component 1: type code 7000"},
      {"behaviour model past the list", [](std::string& m, std::string&) { put32(m, comp1 + 4, 130); },
       "type code 130 names a model past the 0"},
      {"port number outside the ports", [](std::string&, std::string& s) { put32(s, 18, 10); },
       "port number 10 outside 1..9"},
      {"negative name length", [](std::string&, std::string& s) { s[22] = static_cast<char>(0xff); },
       "negative name length"},
      // A name is one word: one that begins with its pad is empty.
      {"empty port name", [](std::string&, std::string& s) { s[24] = '\0'; }, "empty port name"},
      {"port name with a blank", [](std::string&, std::string& s) { s[24] = ' '; }, "with a blank or control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case keeps damage and outputs of one case out of the next, which
    // the listing at the end depends on.
    kyp::test::TempDir dir;
    fixture(dir.path(), "vectors");
    std::string smo = kyp::test::read_file(dir / "vec.smo"), sms = kyp::test::read_file(dir / "vec.sms");
    c.change(smo, sms);
    kyp::test::write_file(dir / "vec.smo", smo);
    kyp::test::write_file(dir / "vec.sms", sms);
    // -C chooses no format, so the third run goes through the dump. All three paths must refuse
    // the file, with 255 where a bad command line or a file that cannot be opened gives 1.
    for (const char* mode : {"-verilog", "-vhdl", "-C"}) {
      const auto r = tool(dir.path(), "srcgen", {mode, "vec"});
      EXPECT_EQ(r.status, 255) << mode << r.err;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << mode << "\n" << r.err;
    }
    // Checked after the three runs together: what remains may be the fixture's own files, so a
    // refused input leaves no partial .dump, .ver, .vhd or .vhc.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string f = e.path().filename().string();
      EXPECT_TRUE(f.find(".smo") != std::string::npos || f.find(".sms") != std::string::npos ||
                  f.find(".json") != std::string::npos)
          << "left behind: " << f;
    }
  }
}

// An output that cannot be written completely (here the file-size limit)
// leaves no file and ends with status 255.
TEST(Srcgen, OutputThatCannotBeWritten) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  ASSERT_EQ(python(dir.path(), "smos_write.py",
                   {"bench", (circuits / "iscas85" / "c1355.bench").string(), dir.path().string(), "c1355"})
                .status,
            0);
  // The inputs are written above, before the limit exists; it applies to the shell started below
  // and to srcgen, which takes its place.
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  for (const char* mode : {"", "-verilog", "-vhdl"}) {
    // A process that passes the file-size limit is normally killed by SIGXFSZ. An ignored signal
    // stays ignored across exec, so srcgen sees a failed write instead and can report it. bash
    // counts the limit in units of 1024 bytes, so 4 means 4096 bytes; the circuit must be large
    // enough for its output to exceed that in each format. exec makes the status srcgen's own.
    const auto r = kyp::test::run(
        {"bash", "-c", std::string("trap '' XFSZ; ulimit -f 4; exec ") + kyp::test::bin("srcgen") + " " + mode + " c1355"},
        opt);
    EXPECT_EQ(r.status, 255) << mode << r.err;
    // The message is matched up to the dot, because the extension differs between the three modes.
    EXPECT_NE(r.err.find("srcgen: cannot write c1355."), std::string::npos) << r.err;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().filename().string().rfind("c1355", 0) == 0;
    EXPECT_EQ(files, 3) << mode;  // .smo, .sms, .design.json
  }
}

// The content of a damaged file may still be acceptable, so status 0 is allowed here. What must
// not happen is an end by a signal or with a status outside 0, 1 and 255.
TEST(Srcgen, FuzzedFilesEndWithAListedStatus) {
  kyp::test::TempDir dir;
  fixture(dir.path(), "assoc");
  const std::string smo = kyp::test::read_file(dir / "top.smo"), sms = kyp::test::read_file(dir / "top.sms");
  // Writes one damaged pair under the name f and runs the three output paths on it. The originals
  // smo and sms are never changed, so damage does not add up from call to call.
  auto check = [&](const std::string& m, const std::string& s, const std::string& what) {
    kyp::test::write_file(dir / "f.smo", m);
    kyp::test::write_file(dir / "f.sms", s);
    for (const char* mode : {"-verilog", "-vhdl", "-C"}) {
      const auto r = tool(dir.path(), "srcgen", {mode, "f"});
      EXPECT_FALSE(r.signaled) << what;
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 255) << what << ": " << r.status << r.err;
    }
  };
  // The cuts start with an empty file and go up in steps of 3, so they fall inside the four-byte
  // numbers as well as between them. The other file stays whole.
  for (size_t len = 0; len < smo.size(); len += 3) check(smo.substr(0, len), sms, "smo cut at " + std::to_string(len));
  for (size_t len = 0; len < sms.size(); len += 3) check(smo, sms.substr(0, len), "sms cut at " + std::to_string(len));
  // The fixed seed makes the sequence the same on each run, so the round number in a failure
  // message is enough to find the damage again.
  std::mt19937 rng(3);
  for (int round = 0; round < 100; ++round) {
    std::string m = smo, s = sms;
    // `t` must be a reference: the change has to land in m or s, which are passed to check. Odd
    // rounds damage the .smo, even ones the .sms.
    std::string& t = round % 2 ? m : s;
    const size_t at = rng() % t.size();
    // Rounds 0 and 1 of each four replace a whole number, rounds 2 and 3 a single byte; round 5
    // thus writes a number into the .smo. The second condition keeps put32 inside the string, and
    // an offset in the last three bytes falls through to the single byte.
    if (round % 4 < 2 && at + 4 <= t.size())
      put32(t, at, static_cast<int32_t>(rng()));
    else
      t[at] = static_cast<char>(rng());
    check(m, s, "round " + std::to_string(round));
  }
}

}  // namespace

namespace {

// Primitives without a descriptor (MEMCELL, RCMOS) print their VHDL-style
// names; DEL prints DEL_GATE; a vector pending when the last internal net is
// skipped is declared.
TEST(Srcgen, VhdlEdgeCases) {
  kyp::test::TempDir dir;
  fixture(dir.path(), "edge");
  const auto r = tool(dir.path(), "srcgen", {"-vhdl", "edge"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The declaration of v is the one at stake: r and d use v(1) and v(0), which would be undeclared
  // names if the pending vector were dropped.
  EXPECT_EQ(kyp::test::read_file(dir / "edge.vhd"),
            srcgen_mark("edge") + "entity edge is port(\n\to : out std_logic;\n\ta : in std_logic);\nend edge;\n\n"
            "architecture structure of edge is\n"
            "\tsignal n1 :  std_logic;\n\tsignal v :  std_logic_vector(1 downto 0);\n"
            "begin\n"
            "\tm: MEMCELL  port map(o, a);\n"
            "\tr: RCMOS  port map(n1, a, v(1), v(0));\n"
            "\td: DEL_GATE  port map(v(1), '1');\n"
            "end structure;\n");
}

// A .vhd beside the intermediate files that srcgen did not write (the
// source they were compiled from) is not replaced; srcgen's own earlier
// output is.
TEST(Srcgen, VhdlSourceIsNotReplaced) {
  kyp::test::TempDir dir;
  for (const char* kind : {"vectors", "assoc", "plain", "wide"}) fixture(dir.path(), kind);
  const std::string source = "entity top is port (y, z : out bit; a, b : in bit); end top;\n";
  // The file stands where srcgen would write its own output, and it lacks the mark line that
  // srcgen's texts begin with.
  kyp::test::write_file(dir / "top.vhd", source);
  auto r = tool(dir.path(), "srcgen", {"-vhdl", "top"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("top.vhd exists and was not written by srcgen: not replaced"), std::string::npos) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "top.vhd"), source);
  // The refusal comes before anything is written for the design, so no .vhc is left beside the
  // untouched source.
  EXPECT_FALSE(fs::exists(dir / "top.vhc"));
  fs::remove(dir / "top.vhd");
  ASSERT_EQ(tool(dir.path(), "srcgen", {"-vhdl", "top"}).status, 0);
  const std::string first = kyp::test::read_file(dir / "top.vhd");
  // The second run meets the output of the first. Equal texts show that the file is rewritten as a
  // whole and not appended to.
  r = tool(dir.path(), "srcgen", {"-vhdl", "top"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "top.vhd"), first);
}

// Vector ports as the compiler writes their elements ("Y(1)") are declared
// as one std_logic_vector, which GHDL reads; the compiler reads the netlist
// again.
TEST(Srcgen, VhdlBusPortsFromTheCompiler) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "top.vhd",
                        "entity top is port (a : in bit_vector(1 downto 0); s : in bit;\n"
                        "  y : out bit_vector(1 downto 0)); end top;\n"
                        "architecture r of top is signal t : bit; begin\n"
                        "  g0 : AND_GATE port map (t, a(0), s);\n  g1 : OR_GATE port map (y(1), a(1), t);\n"
                        "  g2 : INV port map (y(0), t);\nend r;\n");
  auto r = tool(dir.path(), "vhcc", {"-x", "top.vhd"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // srcgen runs in a directory without the source, since a top.vhd it did not write would make it
  // refuse. top.smo and top.sms are all it needs.
  fs::create_directory(dir / "g");
  for (const char* f : {"top.smo", "top.sms"}) fs::copy_file(dir / f, dir / "g" / f);
  r = tool(dir / "g", "srcgen", {"-vhdl", "top"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string vhd = kyp::test::read_file(dir / "g" / "top.vhd");
  // The names come back in upper case and the outputs before the inputs, although the source
  // declares a first and in lower case.
  EXPECT_NE(vhd.find("\tY : out std_logic_vector(1 downto 0);\n\tA : in std_logic_vector(1 downto 0);\n"),
            std::string::npos)
      << vhd;
  // GHDL is optional here: without it on the path this step is passed over and the test still goes
  // on to the recompilation.
  if (std::system("command -v ghdl >/dev/null 2>&1") == 0) {
    // The print has no library or use clauses and no component declarations, so they are put in
    // front of it: a package with the gates, then the clauses that apply to the entity that
    // follows. INV and INV_GATE are both declared, so either name in the print is accepted.
    kyp::test::write_file(dir / "g" / "all.vhd",
                          "library ieee; use ieee.std_logic_1164.all;\npackage p is\n"
                          "component AND_GATE port (z : out std_logic; a, b : in std_logic); end component;\n"
                          "component OR_GATE port (z : out std_logic; a, b : in std_logic); end component;\n"
                          "component INV port (z : out std_logic; a : in std_logic); end component;\n"
                          "component INV_GATE port (z : out std_logic; a : in std_logic); end component;\n"
                          "end p;\nlibrary ieee; use ieee.std_logic_1164.all; use work.p.all;\n" + vhd);
    kyp::test::RunOptions opt;
    opt.cwd = dir / "g";
    // This is analysis without elaboration, so the components need declarations but no entities
    // behind them.
    const auto g = kyp::test::run({"ghdl", "-a", "--std=08", "all.vhd"}, opt);
    EXPECT_EQ(g.status, 0) << g.out << g.err;
  }
  // The directory holds the print and nothing else, so the compiler cannot pick up the source or
  // the earlier intermediate files.
  fs::create_directory(dir / "again");
  fs::copy_file(dir / "g" / "top.vhd", dir / "again" / "top.vhd");
  r = tool(dir / "again", "vhcc", {"-x", "top.vhd"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace

