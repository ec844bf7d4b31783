// Loading compiled circuits end to end: the load probe runs read_circuit in
// its own process on files that the tests write independently (bench2ckt.py
// with Python's struct module, or the byte builder of sim_test_util), and
// the tests check the model it reports, its messages and its exit status.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/tests/sim_test_util.h"
#include "tests/support/kyp_test.h"

using kyp::test::RunResult;
using kyp::test::TempDir;
using sim_test::Circuit;

namespace {

// The full path wins when it exists, so a different python3 earlier on PATH is not picked up;
// elsewhere the bare name is left to the PATH search.
std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Converts a benchmark into <dir>/<model>.ckt/.nnm and returns the
// connections bench2ckt.py derived from the netlist.
std::string convert(const std::filesystem::path& bench, const TempDir& dir, const std::string& model,
                    std::vector<std::string> extra = {}) {
  std::vector<std::string> argv = {python(), (kyp::test::source_dir() / "sim/tests/bench2ckt.py").string(),
                                   bench.string(), dir.path().string(), model};
  // The extra options follow the five fixed arguments, so the script still finds its input,
  // directory and model name in their places.
  argv.insert(argv.end(), extra.begin(), extra.end());
  RunResult r = kyp::test::run(argv);
  // A failed conversion is recorded without ending the test, because EXPECT does not return. The
  // caller then goes on with whatever the script printed, so the first failure reported is the one
  // to read.
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Searches standard output alone, which is where the loader's messages are expected. Text on
// standard error never satisfies a check made through this helper.
bool has(const RunResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

}  // namespace

TEST(LoadCircuit, IscasCircuitsMatchTheirNetlists) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (const char* name : {"iscas85/c17", "iscas85/c432", "iscas85/c1355", "iscas89/s27", "iscas89/s298",
                           "iscas89/s1423", "iscas89/s953"}) {
    // A new directory for each circuit keeps the files of one model from being found while another
    // is loaded.
    TempDir dir;
    std::string model = std::filesystem::path(name).filename();
    std::string expected = convert(circuits / (std::string(name) + ".bench"), dir, model);
    RunResult r = sim_test::load(dir.path(), model, {"--dump"});
    ASSERT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    // The whole output is compared, not a part of it. The netlist text comes from the script and
    // the rest from the loader, so a wrong connection, a changed order or one extra warning line
    // fails the test.
    EXPECT_EQ(r.out, "loaded\n" + expected) << name;
  }
}

TEST(LoadCircuit, PortsVectorsAndBuses) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  // The returned connections are not needed here, so the script is told not to print them.
  convert(circuits / "iscas89/s27.bench", dir, "s27", {"--no-dump"});
  RunResult r = sim_test::load(dir.path(), "s27", {"--vectors", "--details"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r, "vector ALLINPUTVEC G0 G1 G2 G3 CK\n"));
  // ALLVEC puts the output G17 before the inputs, while the input vectors keep the inputs in the
  // same order with CK last. The checks include the line end, so a further port at the end of a
  // vector would fail them.
  EXPECT_TRUE(has(r, "vector ALLVEC G17 G0 G1 G2 G3 CK\n"));
  EXPECT_TRUE(has(r, "vector IN G0 G1 G2 G3 CK\n"));
  EXPECT_TRUE(has(r, "vector TESTVEC G0 G1 G2 G3 CK\n"));
  EXPECT_TRUE(has(r, "bus ALL G17 G0 G1 G2 G3 CK\n"));
  EXPECT_TRUE(has(r, "bus ALLBIDIR none\n"));  // empty buses are not installed
  // DFF1 starts in state 0xA0; the supply-1 net carries its tie flag.
  EXPECT_TRUE(has(r, "el G5 type 49 strength 0 fall 0 rise 0 turn 0 min 0 state 160 outputs 1 inputs 4\n"));
  EXPECT_TRUE(has(r, "netinfo KYP_SUPPLY1 port 4 flags 16 type 9"));
  EXPECT_TRUE(has(r, "netinfo $ port 4 flags 0 type 0 drivers 1 fanouts 1\n"));
  // 3 DFF1 x 7 + 2 INV + AND, OR, OR, NAND, 4 NOR (2 inputs: 1 each) = 31.
  EXPECT_TRUE(has(r, "equivalent 31\n"));
}

// The same message number is a warning in a plain load, which still succeeds, and an abort with
// status 18 under --atpg. Both runs read the same files, so the option alone makes the difference.
TEST(LoadCircuit, EmptyCircuitWarnsAboutItsInputVector) {
  TempDir dir;
  Circuit c;
  c.write(dir.path(), "empty");
  RunResult r = sim_test::load(dir.path(), "empty");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r, "KYP/LSIM <21608> WARNING: Vector IN does not contain any ports.")) << r.out;
  r = sim_test::load(dir.path(), "empty", {"--atpg"});
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<21608> ABORT")) << r.out;
}

// One broken variant of the small circuit: what is changed, the message
// and the exit status expected.
struct Broken {
  // Names the case in failure output; it plays no part in the check itself.
  const char* what;
  // Edits the circuit before it is turned into bytes, so the files are well formed around the one
  // wrong value. It suits faults that the byte builder can express, such as a net number of 9 in a
  // circuit of 4 nets.
  std::function<void(Circuit&)> change;
  // Edits the finished file contents, for faults the builder cannot express, such as a cut file or
  // a record size that is not a multiple of 4. Setting either string to "<remove>" means that the
  // file is not written at all.
  std::function<void(std::string& ckt, std::string& nnm)> patch;
  const char* message;
  int status;
};

// Each case damages a fresh small circuit in two stages, change and then patch, and loads it in a
// process of its own. An abort in one case therefore cannot disturb the next. The expected
// messages carry the message number, so a refusal by a different check does not pass for the
// intended one.
TEST(LoadCircuit, BrokenFilesEndTheRunWithTheirMessage) {
  auto none = [](Circuit&) {};
  auto keep = [](std::string&, std::string&) {};
  const std::vector<Broken> cases = {
      {"no circuit file", none, [](std::string& c, std::string&) { c = "<remove>"; },
       "<21500> ABORT: Cannot open model file m.ckt.", 18},
      {"no name file", none, [](std::string&, std::string& n) { n = "<remove>"; },
       "<21501> ABORT: Cannot open model file m.nnm.", 18},
      {"short header", none, [](std::string& c, std::string&) { c.resize(20); },
       "<21502> ABORT: Cannot read model file m.ckt. Please recompile.", 18},
      {"version 3", [](Circuit& c) { c.version = 3; }, keep,
       "<21504> ABORT: Model m did not expand correctly, or the ckt file is\n the wrong version. Please recompile "
       "(file version 3, expected 4) .",
       18},
      {"negative element count", [](Circuit& c) { c.element_count = -5; }, keep, "<21502> ABORT", 18},
      {"element count beyond the file", [](Circuit& c) { c.element_count = 1000000000; }, keep,
       "<21505> ABORT: Cannot read model file m.ckt. Please recompile.", 18},
      {"net count beyond the name file (element lines read as nets)", [](Circuit& c) { c.net_count = 2000000000; }, keep,
       "<21603> ABORT: Net not properly defined in nnm file at line number 4. Please recompile.", 18},
      {"truncated ports", none, [](std::string& c, std::string&) { c.resize(40); }, "<21522> ABORT", 18},
      {"truncated element", none, [](std::string& c, std::string&) { c.resize(c.size() - 6); },
       "<21507> ABORT: Cannot read model file m.ckt. Please recompile.", 18},
      {"port net out of range", [](Circuit& c) { c.out_ports[0].second = 9; }, keep,
       "<21922> ABORT: Ckt file corrupted. Please recompile (references net 9, net count is 4)", 18},
      {"port number out of range", [](Circuit& c) { c.in_ports[0].first = 7; }, keep,
       "<21923> ABORT: Ckt file corrupted. Please recompile (references top-level pin 7, pin count is 3)", 18},
      {"pin net beyond the count", [](Circuit& c) { c.elements[0].pins[1].second = 5; }, keep,
       "<21922> ABORT: Ckt file corrupted. Please recompile (references net 5, net count is 4)", 18},
      {"pin net 0", [](Circuit& c) { c.elements[1].pins[1].second = 0; }, keep,
       "<21922> ABORT: Ckt file corrupted. Please recompile (references net 0, net count is 4)", 18},
      {"pin direction 3", [](Circuit& c) { c.elements[0].pins[2].first = 3; }, keep,
       "<21508> ABORT: Element g1 has an invalid pin direction.\n Pin number 3. Invalid ckt file. Please recompile.",
       18},
      {"primitive type 200", [](Circuit& c) { c.elements[1].type = 200; }, keep,
       "<21524> ABORT: Invalid primitive type (200) for element g2. Invalid ckt file.\n Please recompile.", 18},
      {"two outputs on one driver slot", [](Circuit& c) { c.elements[1].pins[0].second = 3; }, keep,
       "<21601> ABORT: Net n1 has an invalid fanout list.\nInvalid ckt file (or virtual TM 0/1 and TPO ckt).", 18},
      {"record size not a multiple of 4", none,
       [](std::string& c, std::string&) { c[c.size() - 2 * 8 - 4 * 4 - 12 + 3] += 2; },
       "<21507> ABORT: Invalid number of bytes (34) requested for element #2.  Cannot read model file m.ckt. Please "
       "recompile.",
       18},
      {"record shorter than its pins", [](Circuit& c) { c.elements[1].params.clear(); c.elements[1].pins.pop_back(); },
       [](std::string& c, std::string&) { c[c.size() - 8 - 12 + 3] = 16; },
       "<21509> ABORT: Element g2 record size is incorrect in ckt file. Please recompile.", 18},
      {"too many pins", none,
       [](std::string& c, std::string&) {
         // Finds the pin count of the last element by counting back from the end of the file: 2
         // pins of 8 bytes, 4 parameter words of 4 bytes and a 12-byte record header, with the
         // count 8 bytes into that header. The offset holds only while the last element of the
         // small circuit keeps 2 pins and 4 parameters.
         size_t at = c.size() - 2 * 8 - 4 * 4 - 12 + 8;
         // Numbers are stored with the high byte first, so the bytes 0, 1, 0, 0 read as 1 x 65536,
         // above the limit of 32767.
         c[at] = 0, c[at + 1] = 1, c[at + 2] = 0, c[at + 3] = 0;
       },
       "<21506> ABORT: Number of pins 65536 on element g2 exceeds maximum of 32767.", 18},
      {"negative pin count", none,
       [](std::string& c, std::string&) {
         size_t at = c.size() - 2 * 8 - 4 * 4 - 12 + 8;
         // Four bytes of 0xff read as -1 in a signed 32-bit word. A check against the maximum
         // alone would let it through, so the record size check has to refuse it.
         c[at] = c[at + 1] = c[at + 2] = c[at + 3] = static_cast<char>(0xff);
       },
       "<21509> ABORT", 18},
      {"name file one net short", none,
       [](std::string&, std::string& n) { n = n.substr(0, n.find("    4\t")); },
       "<21602> ABORT: EOF encountered reading nnm file at line number 3. Please recompile.", 18},
      {"net line with a word for a number", none,
       [](std::string&, std::string& n) { n.replace(n.find("    2\t"), 5, "  two"); },
       "<21603> ABORT: Net not properly defined in nnm file at line number 1. Please recompile.", 18},
      {"net number out of range", none, [](std::string&, std::string& n) { n.replace(n.find("    2\t"), 5, "   12"); },
       "<21604> ABORT: Net not properly defined in nnm file at line number 1. Line 'b'. Please recompile.", 18},
      {"negative fanout count", [](Circuit& c) { c.nets[2].fanouts = -1; }, keep,
       "<21604> ABORT: Net not properly defined in nnm file at line number 2. Line 'n1'. Please recompile.", 18},
      {"fanout count no file could fill", [](Circuit& c) { c.nets[2].fanouts = 2000000000; }, keep,
       "<21605> ABORT: Too many fanouts (2000000000) for net n1. Only ", 18},
      {"net type 10", [](Circuit& c) { c.nets[0].type = 10; }, keep, "<21604> ABORT", 18},
      {"five parameter words", [](Circuit& c) { c.elements[0].params = {0, 0, 6, 6, 0}; c.elements[1].params = {1, 2, 3, 4, 5}; },
       keep,
       "<21512> WARNING: Element g1 record size is incorrect in ckt file\n (8 parameters expected, 5 present). In the "
       "future, please recompile.",
       18},
  };
  for (const Broken& b : cases) {
    TempDir dir;
    // Nets 1 to 4 are a, b, n1 and y; g1 drives n1 from a and b, and g2 drives y from n1. In a pin
    // pair, the first number is the direction (1 output, 2 input) and the second is the net. The
    // table's indexes start at 0, so nets[2] is net 3, n1.
    Circuit c = sim_test::small_circuit();
    b.change(c);
    // Both texts are made after change and before patch. A patch that looks for a line or counts
    // back from the end relies on this order.
    std::string ckt = c.ckt_bytes(), nnm = c.nnm_text();
    b.patch(ckt, nnm);
    if (ckt != "<remove>") kyp::test::write_file(dir / "m.ckt", ckt);
    if (nnm != "<remove>") kyp::test::write_file(dir / "m.nnm", nnm);
    RunResult r = sim_test::load(dir.path(), "m");
    EXPECT_EQ(r.status, b.status) << b.what << "\n" << r.out << r.err;
    EXPECT_TRUE(has(r, b.message)) << b.what << "\n" << r.out;
    // The probe prints this word after a successful load, so its absence shows that the run ended
    // inside the loader and did not merely report the message and carry on.
    EXPECT_FALSE(has(r, "loaded")) << b.what;
  }
}

TEST(LoadCircuit, WrongParameterCountWarnsOnceAndEndsAfterAllElements) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  // Five words fit neither parameter form used in these tests, 4 words for single values or 8 for
  // min:typ:max. Both elements get the fault, so a warning given per element would appear twice.
  c.elements[0].params = {0, 0, 6, 6, 0};
  c.elements[1].params = {0, 0, 6, 6, 0};
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m");
  EXPECT_EQ(r.status, 18);
  // The first and last occurrence are at the same place when the text does not occur twice, which
  // is how the single warning is checked.
  EXPECT_EQ(r.out.find("<21512>"), r.out.rfind("<21512>")) << r.out;
  EXPECT_TRUE(has(r, "<21510> ABORT: Ckt file m.ckt contained at least one error in the expected\n number of "
                     "parameters for an element. Invalid ckt file. Please recompile."));
}

// The 8-word form holds three rise delays, three fall delays and two strengths; the 4-word form
// holds one rise, one fall and two strengths. The first run uses the default choice and time unit,
// the second sets both by option.
TEST(LoadCircuit, ParametersGiveDelaysAndStrengths) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  // Verilog min:typ:max: rise 1000/2000/3000, fall 1500 x 3, strengths 6 and 5.
  c.elements[0].params = {1000, 2000, 3000, 1500, 1500, 1500, 6, 5};
  // Single values: rise 149 ps, fall 250 ps, strength 9 is unknown.
  c.elements[1].params = {149, 250, 9, 6};
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--details"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The typical values are taken at 100 ps per unit: rise 2000 / 100 = 20 and fall 1500 / 100 =
  // 15. The min field is the smaller of the two, 15.
  EXPECT_TRUE(has(r, "el g1 type 16 strength 3 fall 15 rise 20 turn 0 min 15 ")) << r.out;
  EXPECT_TRUE(has(r, "<21515> WARNING: Unknown drive strength (9) for element g2\n (strength set to passive)."));
  // Delays are rounded to the nearest unit with halves going up: 149 / 100 = 1.49 gives 1, and 250
  // / 100 = 2.5 gives 3. The unknown strength does not stop the load; a substitute is used and the
  // status stays 0.
  EXPECT_TRUE(has(r, "el g2 type 23 strength 1 fall 3 rise 1 turn 0 min 1 ")) << r.out;
  // Minimum choice at 1000 ps per unit; a typical value above the maximum warns.
  c.elements[0].params = {1000, 2000, 1500, 1500, 1500, 1500, 6, 6};
  c.write(dir.path(), "m");
  r = sim_test::load(dir.path(), "m", {"--details", "--delay", "min", "--ps", "1000"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The order of the three delay values is checked even for those that the run does not use: min
  // is selected here, yet typical 2000 above maximum 1500 is still reported.
  EXPECT_TRUE(has(r, "<21526> WARNING: Typ rise delay 2000 is greater than max rise delay 1500 at element g1."));
  // With 1000 ps per unit, the minimum rise 1000 gives 1 and the minimum fall 1500 gives 1.5,
  // rounded up to 2.
  EXPECT_TRUE(has(r, "el g1 type 16 strength 0 fall 2 rise 1 turn 0 min 1 ")) << r.out;
}

TEST(LoadCircuit, VhdlCircuitTakesTypicalDelays) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  // With the flags cleared, the loader reads the parameters as VHDL words. The same words in a
  // Verilog circuit would be seven parameters, a count that matches neither of its forms.
  c.flags = 0;
  // VHDL gate words: tplh, tphl, tplhf, tphlf, load, strength0, strength1.
  c.elements[0].params = {7, 9, 0, 0, 0, 1, 0};
  c.elements[1].params = {3, 4, 0, 0, 0, 5, 0};
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--details", "--delay", "min"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Together with the next check this proves exactly one warning for the run, although two
  // elements are loaded under the unsupported choice.
  EXPECT_EQ(r.out.find("<21523>"), r.out.rfind("<21523>"));
  EXPECT_TRUE(has(r, "<21523> WARNING: Only 'typ' delays are supported for VHDL circuits."));
  // The VHDL delays arrive unscaled: 7 and 9 stay 7 and 9 instead of being divided by the time
  // unit. The request for min is dropped after the warning.
  EXPECT_TRUE(has(r, "el g1 type 16 strength 1 fall 9 rise 7 turn 0 min 7 ")) << r.out;
  EXPECT_TRUE(has(r, "<21513> WARNING: Unknown Zero drive strength (5) for element g2 (strength set to active).\n"));
}

TEST(LoadCircuit, TwoPinGatesBecomeBuffersAndInverters) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  c.elements[0].type = 17;  // NAND with one input
  // Removes the input on net b. The net then has no fanout, so the counts must be made anew before
  // writing, or the loader would refuse the file for a fanout slot that no pin fills.
  c.elements[0].pins.pop_back();
  sim_test::count_connections(c);
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--details"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The file says type 17, but the model reports 23, the inverter type: a NAND of one input only
  // inverts. Code that looks at element types after loading must not expect the type in the file.
  EXPECT_TRUE(has(r, "el g1 type 23 ")) << r.out;
}

// These faults are errors rather than aborts: the loader reports g2 and still goes on to g4, and
// only then ends with status 18. A check that stopped at the first error would lose the second
// message.
TEST(LoadCircuit, ModelChecksReportEveryElementThenEndTheRun) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  c.elements[1].type = 22;  // BUF with two inputs
  c.elements[1].pins.push_back({2, 1});
  c.elements.push_back({"g3", 24, {{1, 5}, {2, 1}, {2, 2}, {2, 3}}, {0, 0, 6, 6}});  // XOR, 3 inputs
  c.elements.push_back({"g4", 16, {{1, 6}, {2, 1}}, {0, 0, 6, 6}});
  c.nets.push_back({"x"});
  // The last value is the net type; 9 marks a supply-1 net. It becomes net 6, the one that g4
  // drives.
  c.nets.push_back({"vdd", 0, 0, 9});
  sim_test::count_connections(c);
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m");
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<21698> ERROR: Invalid number of input pins at element g2. Please recompile."));
  EXPECT_TRUE(has(r, "<21621> ERROR: Supply1 net vdd cannot be driven by an element (g4)."));
  // An XOR of three inputs is accepted in a plain load. The next run, over the same files with
  // --atpg, reports it.
  EXPECT_FALSE(has(r, "element g3"));
  r = sim_test::load(dir.path(), "m", {"--atpg"});
  EXPECT_TRUE(has(r, "<21698> ERROR: Invalid number of input pins at element g3. Please recompile."));
}

TEST(LoadCircuit, BidirectionalPortsArePaired) {
  TempDir dir;
  Circuit c;
  // io (output side, driven by a buffer of a) and io___I (input side, feeding an inverter).
  c.nets = {{"a"}, {"io"}, {"io___I"}, {"y"}};
  c.elements = {{"b1", 22, {{1, 2}, {2, 1}}, {}}, {"i1", 23, {{1, 4}, {2, 3}}, {}}};
  // Port pairs give the top-level pin number and then the net. Net io sits on pin 2 as an output
  // and net io___I on pin 4 as an input, so the two sides are separate ports that the loader has
  // to join by name.
  c.out_ports = {{1, 4}, {2, 2}};
  c.in_ports = {{3, 1}, {4, 3}};
  sim_test::count_connections(c);
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--vectors", "--details"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r, "netinfo io port 2 flags 4 "));
  EXPECT_TRUE(has(r, "netinfo io___I port 1 flags 4 "));
  // In the ALL vectors the pair stands under the output side's name and once only, so four ports
  // give three entries in ALLVEC. The IN vector below keeps the input side's own name, io___I.
  EXPECT_TRUE(has(r, "vector ALLINPUTVEC a io\n")) << r.out;
  EXPECT_TRUE(has(r, "vector ALLOUTPUTVEC y io\n"));
  EXPECT_TRUE(has(r, "vector ALLBIDIRVEC io\n"));
  EXPECT_TRUE(has(r, "vector ALLVEC y a io\n"));
  EXPECT_TRUE(has(r, "bus ALLBIDIRIN io___I\n"));
  EXPECT_TRUE(has(r, "vector IN a io___I\n"));
}

TEST(LoadCircuit, EnvironmentSwitches) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  c.nets[1].name = std::string(5000, 'n');  // long names load whole
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--dump"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Net b is an input of the circuit, so it has no driver, and its one fanout is pin 3 of g1.
  // Matching all 5000 characters up to the following word shows that nothing was cut.
  EXPECT_TRUE(has(r, "net " + std::string(5000, 'n') + " driver - fanouts 1 g1:3\n"));

  kyp::test::RunOptions no_names;
  no_names.env["NO_NNM_NAMES"] = "1";
  r = sim_test::load(dir.path(), "m", {"--details"}, no_names);
  EXPECT_EQ(r.status, 0);
  // The load still succeeds without the element names, so code that prints a name has to cope with
  // its absence.
  EXPECT_TRUE(has(r, "el (null) type 16")) << r.out;

  kyp::test::RunOptions exit_on_read;
  exit_on_read.env["EXIT_ON_READ"] = "1";
  r = sim_test::load(dir.path(), "m", {}, exit_on_read);
  // Status 1 tells this requested exit apart from status 18, which marks a refused circuit.
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(has(r, "loaded"));

  // Net 1 is already called a, so nets 1 and 2 now share a name. The duplicate is reported when
  // the check is switched on; the last run, without the switch, says nothing of it.
  c.nets[1].name = "a";  // a duplicate net name
  c.write(dir.path(), "m");
  kyp::test::RunOptions check;
  check.env["KYP_CHECK_NNM_FILE"] = "1";
  r = sim_test::load(dir.path(), "m", {}, check);
  EXPECT_TRUE(has(r, "<20107> WARNING")) << r.out;
  r = sim_test::load(dir.path(), "m");
  EXPECT_FALSE(has(r, "<20107>"));
}

TEST(LoadCircuit, FaultModelGeneratorGetsPlainMessages) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  c.elements[1].params = {0, 0, 9, 6};
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m", {"--vavavu"});
  EXPECT_EQ(r.status, 0);
  // The text runs on into "loaded", so nothing may be printed between the warning and the end of
  // the load. The message number and program name of the usual form are absent.
  EXPECT_TRUE(has(r, "WARNING! Unknown drive strength (9) for element g2 (strength set to passive).\nloaded"))
      << r.out;
  // The unknown strength is still in the circuit, yet the output below holds the version message
  // alone: the version is judged before the elements are read.
  c.version = 3;
  c.write(dir.path(), "m");
  r = sim_test::load(dir.path(), "m", {"--vavavu"});
  EXPECT_EQ(r.status, 18);  // a refused circuit is a failure
  EXPECT_EQ(r.out,
            "Model m did not expand correctly, or the ckt file is the wrong version. Please recompile (file version 3, "
            "expected 4) .\n");
}

// A fanout or driver slot that no pin fills would be followed by the
// simulation: the loader refuses it at every debug level.
TEST(LoadCircuit, UnfilledFanoutIsRefusedAtEveryDebugLevel) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  c.nets[2].fanouts = 2;  // n1 announces a fanout that no pin fills
  c.write(dir.path(), "m");
  for (const char* level : {"1", "2"}) {
    RunResult r = sim_test::load(dir.path(), "m", {"--debug", level});
    EXPECT_EQ(r.status, 18) << r.out;
    EXPECT_TRUE(has(r, "<21601> ABORT: Net n1 has an invalid fanout list.")) << r.out;
  }
}

// Truncated and bit-flipped circuit files end with a message and status 18
// (or load), never with a signal or a sanitizer report.
TEST(LoadCircuit, CorruptedFilesNeverCrash) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  convert(circuits / "iscas85/c17.bench", dir, "c17", {"--no-dump"});
  const std::string good = kyp::test::read_file(dir / "c17.ckt");
  std::vector<std::string> variants;
  // Cuts the file at 0, 12, 24 bytes and so on, starting with an empty file. The complete file is
  // not among the variants.
  for (size_t n = 0; n < good.size(); n += 12) variants.push_back(good.substr(0, n));
  uint32_t seed = 12345;
  for (int i = 0; i < 40; ++i) {
    std::string v = good;
    for (int k = 0; k < 3; ++k) {
      // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same variants on
      // every run, so a failing variant number can be reproduced.
      seed = seed * 1103515245u + 12345u;
      size_t at = (seed >> 8) % v.size();
      // Flips one bit. The byte is chosen from bits 8 and up of the seed and the bit within it
      // from bits 4 to 6, so the two choices do not share seed bits.
      v[at] = static_cast<char>(v[at] ^ (1u << ((seed >> 4) % 8)));
    }
    variants.push_back(v);
  }
  for (size_t i = 0; i < variants.size(); ++i) {
    // Only the circuit file is replaced; the name file from the conversion stays intact, so the
    // damage lies in one place.
    kyp::test::write_file(dir / "c17.ckt", variants[i]);
    RunResult r = sim_test::load(dir.path(), "c17");
    EXPECT_FALSE(r.signaled) << "variant " << i;
    // A flipped bit may still leave a circuit that loads, so status 0 is accepted as well.
    EXPECT_TRUE(r.status == 0 || r.status == 18) << "variant " << i << " status " << r.status << "\n" << r.out << r.err;
    // Some sanitizers print their report and let the program continue, so the exit status alone
    // would not reveal it.
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << "variant " << i << "\n" << r.err;
  }
}

namespace {
// A primitive library with one combinational UDP of two inputs, written
// byte by byte: header, UDP header, counted names, one table row.
std::string one_udp_library() {
  std::string out;
  auto be32 = [&](int v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
  };
  auto name = [&](const std::string& s) {
    // Rounds the length up to an even number: "myudp" has 5 characters and is stored as 6, with
    // one zero byte of padding. The stored length includes the padding, so a reader that skips by
    // it lands on the next name.
    size_t len = (s.size() + 1) / 2 * 2;
    out += static_cast<char>(len >> 8);
    out += static_cast<char>(len & 0xff);
    out += s;
    out.append(len - s.size(), '\0');
  };
  be32(0), be32(1), be32(1);
  be32(2), be32(1), be32(1), be32(1), be32(3);  // inputs, combinational, init, rows, width
  name("myudp"), name("out"), name("a"), name("b");
  // The row is 3 bytes long, one for each of the two inputs and one for the output, and must agree
  // with the row width of 3 written in the UDP header.
  out += std::string("\x02\x03\x03", 3);  // 0 1 -> 1
  return out;
}
}  // namespace

TEST(LoadCircuit, UserDefinedPrimitives) {
  TempDir dir;
  Circuit c = sim_test::small_circuit();
  // Type 4097 stands for the single primitive of the library below, and 4098, used at the end, is
  // one past it. The first load runs before m.prm is written, so it must fail for want of the
  // library.
  c.elements[1].type = 4097;
  c.elements[1].pins.push_back({2, 1});  // the UDP has two inputs
  sim_test::count_connections(c);
  c.write(dir.path(), "m");
  RunResult r = sim_test::load(dir.path(), "m");
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<22221> ABORT: Unable to load the User Defined Primitive library.")) << r.out;
  kyp::test::write_file(dir / "m.prm", one_udp_library());
  r = sim_test::load(dir.path(), "m", {"--details"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r, "el g2 type 4097 strength 0 ")) << r.out;
  // The library stays at two inputs while g2 now has one, so the pin count is checked against the
  // loaded definition and not against a fixed table.
  c.elements[1].pins.pop_back();  // one input only
  sim_test::count_connections(c);
  c.write(dir.path(), "m");
  r = sim_test::load(dir.path(), "m");
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<21698> ERROR: Invalid number of input pins at element g2. Please recompile.")) << r.out;
  c.elements[1].type = 4098;  // not in the library
  c.write(dir.path(), "m");
  r = sim_test::load(dir.path(), "m");
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<22222> ABORT: Element g2 has an invalid UDP type.")) << r.out;
}
