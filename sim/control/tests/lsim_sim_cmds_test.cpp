// The simulation command module of the installed simulator on circuits
// compiled by vlcc: freeze and unfreeze against Icarus Verilog runs with
// `force`, the messages of set, freeze, unfreeze, list_set, init_state and
// join_signals as a table, the 100-line budget of one command, the
// registration seen through help, and vector and bus changes seen in the
// print file (checked by vector_cmd_oracle.py) and in their messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/control/tests/control_probe_run.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using control_test::count;
using kyp::test::RunResult;

// Each test owns one Session, and its runs share one directory: a circuit built by compile() is
// found later by its bare name, and a file written by one run can be read by the next. The methods
// are const because they change files, not members.
struct Session : kyp::test::Workspace {
  RunResult run(const std::string& program, std::vector<std::string> args, const std::string& input = "",
                const std::map<std::string, std::string>& env = {}) const {
    // The program goes in front of its arguments, so callers pass the arguments alone. The vector
    // is taken by value, which leaves the caller's copy as it was.
    args.insert(args.begin(), program);
    return Workspace::run(args, input, env);
  }
  // With -i the commands come from the input text, and the log is sent to null, so a test has just
  // r.out to search. The circuit name is fixed, so c17.v must have been compiled in this session
  // first.
  RunResult lsim(const std::string& input) const {
    return run(kyp::test::bin("kyp_lsim"), {"c17", "-i", "-log_file", "null"}, input);
  }
  // The simulator with the vectors of the file as its source.
  RunResult table_lsim(const std::string& vectors, std::vector<std::string> args, const std::string& input) const {
    // The probe program is looked for beside the running test binary, so both must be built into
    // the same directory. Reading /proc ties this to Linux.
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    // The probe learns its vector file through the LSIM_TABLE environment variable, not through an
    // argument. The path is made from the workspace directory, so callers give a bare file name.
    return run((self / "lsim_table_probe").string(), std::move(args), input,
               {{"LSIM_TABLE", (dir / vectors).string()}});
  }
  // This returns void because a failing ASSERT_EQ leaves the function with a plain return. That
  // return does not stop the calling test, so callers wrap the call in ASSERT_NO_FATAL_FAILURE;
  // without the wrapper they would run on with no compiled circuit.
  void compile(const std::string& file, const std::string& text) const {
    kyp::test::write_file(dir / file, text);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({kyp::test::bin("vlcc"), file}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

// The expected texts below depend on this wiring. The first net of a gate is its output Z and the
// next two are its inputs A and B, so NAND2_1.Z is N10, NAND2_3.B is N11 and NAND2_5.A is N10.
// Renaming a net or changing the pin order breaks many table rows.
const char* kC17 =
    "module c17 (N1,N2,N3,N6,N7,N22,N23);\ninput N1,N2,N3,N6,N7;\noutput N22,N23;\nwire N10,N11,N16,N19;\n"
    "nand NAND2_1 (N10, N1, N3);\nnand NAND2_2 (N11, N3, N6);\nnand NAND2_3 (N16, N2, N11);\n"
    "nand NAND2_4 (N19, N11, N7);\nnand NAND2_5 (N22, N10, N16);\nnand NAND2_6 (N23, N16, N19);\nendmodule\n";

// The script is run from the source tree and is not copied into the workspace, so its full path is
// needed.
std::string oracle() { return (kyp::test::source_dir() / "sim/control/tests/spt_icarus_oracle.py").string(); }

TEST(LsimNetState, FrozenNetsRunLikeIcarusForce) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // The oracle writes the vectors once, and the cases below share them. The 60 asked for here must
  // match the "60 vectors" looked for after each check.
  auto gen = s.run("python3", {oracle(), "gen", "c17.v", "c17", "60", "7", "vectors.txt"});
  ASSERT_EQ(gen.status, 0) << gen.err;
  // The commands and the forces describe the same net state in two notations: simulator input on
  // one side, net=value pairs for the oracle on the other. A change to one needs the matching
  // change to the other.
  struct Case {
    const char* commands;
    std::vector<std::string> forces;
  };
  // The third row freezes N19 through its driving element, releases it through pin NAND2_4.Z and
  // freezes it again at 1. If the release by pin had no effect, the second freeze would be refused
  // as already frozen and the run would not match N19=1. The last row releases its net again, so
  // it is compared with a run that has no forces.
  const Case cases[] = {
      {"freeze N11 0\nsim\n", {"N11=0"}},
      {"freeze N16 1 N10 0\nsim\n", {"N16=1", "N10=0"}},
      {"freeze NAND2_4\nunfreeze NAND2_4.Z\nfreeze N19 1\nsim\n", {"N19=1"}},  // element output, then its pin
      {"freeze N11 0\nunfreeze N11\nsim\n", {}},
  };
  for (const Case& c : cases) {
    // Each case writes the same out.spt, so the check has to read it before the next case runs.
    auto r = s.table_lsim("vectors.txt", {"c17", "-i", "-log_file", "null", "-spt", "out.spt"}, c.commands);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> args = {oracle(), "c17.v", "c17", "vectors.txt", "out.spt", s.dir.path().string()};
    // The forces follow the fixed arguments, and there may be none, one or two of them.
    args.insert(args.end(), c.forces.begin(), c.forces.end());
    auto check = s.run("python3", args);
    EXPECT_EQ(check.status, 0) << c.commands << check.out << check.err;
    // Exit status 0 alone would also accept a comparison that covered too few vectors. The count
    // proves that the whole set was compared.
    EXPECT_NE(check.out.find("60 vectors"), std::string::npos) << check.out;
  }
}

TEST(LsimNetState, CommandMessages) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // The strings of a row are searched for one by one, so their order in the output is not checked.
  // Where order or adjacency matters, the lines are joined into one string, as in the first row.
  struct Case {
    const char* input;
    std::vector<const char*> wanted;
    std::vector<const char*> absent;
  };
  // Some rows rest on carried state. In "set N1 1 N3" the value 1 also serves N3, while "set N1 1
  // N3 y N6" stops at y, so N3 and N6 stay unset. A freeze without a value holds the net at its
  // present FX. In join_signals a "!" ends one group and starts another, and a single net name
  // drops the groups that hold it: after "join_signals N1", both N1 N2 and N3 N1 are gone and N2
  // can join N6. Once random is chosen, "init_state 0" does not replace it.
  const Case cases[] = {
      {"set N1 1 N3\n", {"Net N1 is set to A1.\nNet N3 is set to A1.\n"}, {}},
      {"set N1 y\n", {"<20405> WARNING: Invalid logic value, request ignored."}, {"is set to"}},
      {"set N1 1 N3 y N6\n", {"Net N1 is set to A1.", "<20405>"}, {"Net N3 is set", "Net N6"}},
      {"set nosuch 1\n", {"<20546> WARNING: Invalid set request."}, {}},
      {"freeze N10 0\nset N10 1\n", {"Net N10 is frozen to A0.", "<20401> WARNING: Net N10 is frozen, change cannot be made."}, {"Net N10 is set"}},
      {"freeze N10\nfreeze N10 1\nfreeze\n",
       {"Net N10 is frozen to FX.", "<20407> WARNING: Net N10 is already frozen at FX.", "Net N10 is frozen at FX.\n"}, {}},
      {"freeze NAND2_3.B 1\nfreeze NAND2_3.B 0\nset NAND2_3.B 0\nfreeze\nunfreeze NAND2_3.B\n",
       {"Pin NAND2_3.B   connected to net N11 is frozen to A1.", "<20410> WARNING: Pin NAND2_3.B   is already frozen at A1.",
        "<20404> WARNING: Pin NAND2_3.B   is frozen, change cannot be made.", "Pin NAND2_3.B   is frozen at A1.\n",
        "Pin NAND2_3.B   connected to net N11 is unfrozen."},
       {}},
      {"freeze N1 y\n", {"<20412> WARNING: Invalid logic value, request ignored."}, {}},
      {"freeze nosuch\n", {"<20547> WARNING: Invalid freeze request."}, {}},
      {"unfreeze NAND2_1\n", {"<20548> WARNING: Invalid unfreeze request."}, {}},
      {"unfreeze N10\n", {}, {"<20548>", "unfrozen"}},  // not frozen: handled, silent
      {"list_set N1 N22 N10\n", {"SET N1 FX -- Primary Input\nSET N22 FX -- Primary Output\nSET N10 FX\n"}, {}},
      {"list_set nosuch\n", {"<20546> WARNING: Invalid list_set request."}, {}},
      {"join_signals N1 N2 ! N3 N6\njoin_signals\n", {"join_signals N1 N2 !\njoin_signals N3 N6 !\n"}, {}},
      {"join_signals N1 N2\njoin_signals N3 N1\njoin_signals N1\njoin_signals N2 N6\njoin_signals\n",
       {"join_signals N2 N6\n"}, {"join_signals N1 N2\n", "join_signals N3 N1\n"}},
      {"join_signals N1 N1\n", {"<20552> WARNING: Cannot join a net N1 to itself."}, {}},
      {"join_signals N1 N10\n", {"<20553> WARNING: Net N1 and net N10 are not both primary inputs."}, {}},
      {"join_signals N1 N2\njoin_signals N2 N1\n", {"<20554> WARNING: Join N2 to N1 has already been specified."}, {}},
      {"join_signals (element)NAND2_1\n", {"<20551> WARNING: Did not find a join net name."}, {}},
      {"init_state\n", {"Initial state value is FX.\n"}, {}},
      {"init_state random 7\ninit_state 0\n",
       {"(lsim) Initial state option is random, with seed 7.\n(lsim) Initial state option is random, with seed 7.\n"},
       {}},
      {"init_state random x\n", {"<20550> WARNING: Invalid random initial state seed.", "Initial state value is FX."}, {}},
      {"init_state y\n", {"<20557> WARNING: Invalid initial state value.", "Initial state value is FX."}, {}},
      {"init_state 1\n", {"Initial state value is A1.\n"}, {}},
  };
  // Each row starts a new simulator, so frozen nets, joins and initial states do not pass from one
  // row to the next. The status must be 0 even for rejected requests: a warning does not fail the
  // run.
  for (const Case& c : cases) {
    auto r = s.lsim(c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out;
    for (const char* w : c.wanted) EXPECT_NE(r.out.find(w), std::string::npos) << c.input << "\nwant: " << w << "\n" << r.out;
    for (const char* a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << c.input << "\nnot: " << a << "\n" << r.out;
  }
}

TEST(LsimNetState, OneCommandPrintsAHundredLinesAndCountsTheRest) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  std::string set = "set";
  // Setting a frozen net gives one 20401 warning per name and value pair, so this builds a single
  // command that causes 150 messages.
  for (int i = 0; i < 150; ++i) set += " N10 1";
  // The second command is cut from the first: "set" takes 3 characters and each " N10 1" takes 6,
  // so 3 + 6 * 20 characters keep 20 pairs.
  auto r = s.lsim("freeze N10 0\n" + set + "\n" + set.substr(0, 3 + 6 * 20) + "\n");
  // The first command prints 100 of its 150 warnings and the second prints its 20, which makes
  // 120. If the budget were not renewed for the second command, the count would stay at 100.
  EXPECT_EQ(count(r.out, "<20401>"), 120) << r.out;
  EXPECT_EQ(count(r.out, "<20550> WARNING: 50 messages were suppressed"), 1) << r.out;
  // One 20550 line in the whole output shows that the second command, with 20 messages, reported
  // nothing suppressed.
  EXPECT_EQ(count(r.out, "<20550>"), 1) << r.out;
}

TEST(LsimNetState, HelpListsTheModuleButNotTheHiddenAliases) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // Both classes are asked for in one run, so the positions found below are offsets in the same
  // text and can be compared.
  auto r = s.lsim("help model\nhelp control\n");
  // A class lists its commands newest first: set was registered after freeze.
  const auto set = r.out.find("\nset                --  Set a net or element pin to a value (0/1/X, or AX, etc).\n");
  const auto freeze = r.out.find("\nfreeze             --  Freeze a net or element pin to a specified value\n");
  // Both positions are asserted before they are compared. A missing text gives npos, the largest
  // value, so a missing freeze line would otherwise pass as coming after set.
  ASSERT_NE(set, std::string::npos) << r.out;
  ASSERT_NE(freeze, std::string::npos) << r.out;
  EXPECT_LT(set, freeze);
  EXPECT_NE(r.out.find("\nsim                --  Start simulation.\n"), std::string::npos) << r.out;
  // The leading newline ties each name to the start of a line, where a listed command stands, so
  // the same word inside a description does not count.
  EXPECT_EQ(r.out.find("\ntoggle_submodule "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nrun "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("deadlogic"), std::string::npos) << r.out;  // advisor only
  EXPECT_EQ(r.out.find("outflt"), std::string::npos) << r.out;     // fault simulation only
}

TEST(LsimVectors, PrintVectorAndBusChangesShowInThePrintFile) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  auto gen = s.run("python3", {oracle(), "gen", "c17.v", "c17", "50", "11", "vectors.txt"});
  ASSERT_EQ(gen.status, 0) << gen.err;
  // PRINT starts as N1, N11, a "$" column and bus B1, then gains N19 and loses N1, so sim prints
  // N11, the gap, B1 and N19. The bare "vector PRINT" is placed just before sim on purpose: had it
  // emptied or changed the vector, the print file would no longer fit the oracle.
  auto r = s.table_lsim("vectors.txt", {"c17", "-i", "-log_file", "null", "-spt", "out.spt"},
                        "bus B1 hex N3 N6 N7\nvector PRINT N1 N11 $ B1\nvector PRINT + N19\nvector PRINT - N1\n"
                        "vector PRINT\nsim\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The failed redefinition (no list) changed nothing.
  EXPECT_NE(r.out.find("<20472> WARNING: Needs some net (or bus) names as arguments.\nVector PRINT not changed."),
            std::string::npos)
      << r.out;
  const std::string check_py = (kyp::test::source_dir() / "sim/control/tests/vector_cmd_oracle.py").string();
  // The oracle gets no list of the columns, so the commands above and the script must be changed
  // together.
  auto check = s.run("python3", {check_py, "vectors.txt", "out.spt"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The 50 matches the number of vectors generated above, so lines missing from the print file
  // cannot pass unnoticed.
  EXPECT_NE(check.out.find("50 lines, 0 bad"), std::string::npos) << check.out;
}

TEST(LsimVectors, VectorAndBusMessages) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // The order file spreads its names over two lines and holds two "$" columns, so the row that
  // reads it covers both a list that goes on past a line end and a repeated placeholder.
  kyp::test::write_file(s.dir / "in.ord", "N1 $ N2 $\nN3\n");
  struct Case {
    const char* input;
    std::vector<const char*> wanted;
  };
  // A vector may hold the same net twice, and "-" takes out one occurrence at a time: V1 as N1 N2
  // N1 allows two removals of N1, and the third gives 20463. Names of nets, buses and vectors must
  // not clash, so "vector N1 N2" and "bus N1 hex N2" are refused. A format name is matched without
  // regard to case but echoed as typed, as OcTaL shows. B1 can no longer be changed once IN
  // contains it.
  const Case cases[] = {
      {"vector\nbus\n", {"<20447> WARNING: Argument expected, request ignored.", "<20482> WARNING: Argument expected"}},
      {"vector allVec N1\n", {"<20496> WARNING: The 'allVec' vector cannot be changed.\nVector not changed."}},
      {"vector N1 N2\n", {"<20449> WARNING: The name N1 has already been assigned to a net."}},
      {"vector V1 N1 nosuch\n",
       {"<20479> WARNING: Component nosuch in vector V1 not recognized as a net or a bus.",
        "<20480> WARNING: Vector V1 not created because of errors."}},
      {"vector V1 < nofile\n", {"<20474> WARNING: Cannot open file 'nofile'. Vector V1 not created."}},
      {"vector V1 N1 N2 N1\nvector V1 - N1\nvector V1 - N1\nvector V1 - N1\n",
       {"<20462> INFORMATION: Net N1 removed from vector V1.\n(lsim) \nKYP/LSIM <20462> INFORMATION: Net N1 removed",
        "<20463> WARNING: Net N1 not found in vector V1."}},
      {"vector V1 N1\nvector V1 -\nvector V1 +\nvector V1\n",
       {"<20467> WARNING: Needs some net (or bus) names as arguments.\nVector V1 not changed.",
        "<20460> WARNING: Needs some net (or bus) names", "<20472> WARNING: Needs some net (or bus) names"}},
      {"bus BD decimal N1 N2\nvector IN + BD\nvector PRINT + BD\n",
       {"<20501> WARNING: Cannot add a bus with decimal format to vector IN.\nBus BD will not be added to vector IN.",
        "<20459> WARNING: Vector IN not changed because of errors."}},
      {"vector PRINT + frob\n", {"<20458> WARNING: Component frob in vector PRINT not recognized as a net or a bus."}},
      // An order file read into IN: its placeholder column is noted once.
      {"vector IN < in.ord\n",
       {"<21309> INFORMATION: Vector IN contains '$'.\nColumns of data in the VEC file will be skipped."}},
      {"bus B1 hex N1 N2\nvector IN + B1\nbus B1 octal\n",
       {"<20461> INFORMATION: You have changed the IN vector.",
        "<20509> WARNING: Bus B1 is included in the IN vector. It cannot be changed."}},
      {"bus B1 hex N1 N2\nbus B1 OcTaL\nbus B1 bogus\nbus B1\n",
       {"<20490> INFORMATION: Format of B1 changed to OcTaL format.  No change to its elements.",
        "<20487> WARNING: bogus not a valid format. Bus B1 not changed. Type 'help bus'.",
        "<20486> WARNING: Needs a format and some net names as arguments. No change made to bus B1."}},
      {"bus N1 hex N2\n", {"<20483> WARNING: The name N1 has already been assigned to a net. Bus not created."}},
      {"bus B2\nbus B2 bogus\nbus B2 hex\nbus B2 hex zz\n",
       {"<20491> WARNING: Needs a format and some net names as arguments. Bus B2 not created.",
        "<20492> WARNING: bogus not a valid format. Bus B2 not created. Type 'help bus'.",
        "<20495> WARNING: Needs some net names as arguments. Bus B2 not created.",
        "<20493> WARNING: Unrecognized net zz in bus B2.", "<20494> WARNING: Bus B2 not created because of errors."}},
  };
  // Several rows define V1, B1 or B2 again. That works because each row has its own simulator,
  // where those names are still free.
  for (const Case& c : cases) {
    auto r = s.lsim(c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out;
    for (const char* w : c.wanted) EXPECT_NE(r.out.find(w), std::string::npos) << c.input << "\nwant: " << w << "\n" << r.out;
  }
}

TEST(LsimPrintShow, ObjectLinesAndKeywords) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  struct Case {
    const char* input;
    std::vector<const char*> wanted;
    // The default lets rows leave out the third list; just the rows that must prove a text missing
    // give one.
    std::vector<const char*> absent = {};
  };
  // In "print V1 B1", N1 at FX shows as Z, the "$" component as a blank, and the three nets of B1
  // as one hex digit in parentheses, which gives "Z (Z)". The "$" is counted, hence 3 components.
  // Freezing N10 at 0 moves its old FX to the last value. Freezing NAND2_5.A marks that pin in the
  // fanout of N10 but leaves the value of the net at A0.
  const Case cases[] = {
      {"freeze N10 0\nprint N10\n", {"\nNet:         N10\nvalue:       A0\nlast value:  FX\nlast time:        0\n"}},
      {"print NAND2_1\n",
       {"\nElement:     NAND2_1\ntype:        nand\npin:            Z ( FX) connected to net N10\n"
        "pin:            A ( FX) connected to net N1\npin:            B ( FX) connected to net N3\n"}},
      {"print NAND2_1.A\n", {"\nPin:       NAND2_1.A   ( FX) connected to net N1\n"}},
      {"bus B1 hex N3 N6 N7\nvector V1 N1 $ B1\nprint V1 B1\n",
       {"\nVector name:  V1 (3 components)\nvalue:       Z (Z)\nlast value:  Z (Z)\n",
        "\nBus name:  B1 (3 components)\nvalue:       (Z)\nlast value:  (Z)\n"}},
      {"print time\nshow time\n", {"(lsim) \nSimulation vector 0  time      0\n(lsim) Simulation vector 0  time      0\n"}},
      {"freeze N10 0\nfreeze NAND2_5.A 1\nshow N10\n",
       {"\nNet:         N10\nvalue:       A0\nlast value:  FX\nlast time:        0\nfrozen at:   A0\n"
        "driver:      NAND2_1.Z  \nfanout:      NAND2_5.A    pin is frozen\n"}},
      {"show N1\n", {"driver:      primary input\nfanout:      NAND2_1.A  \n"}},
      {"show NAND2_1\n",
       {"\nElement:     NAND2_1\ntype:        nand\nrise:        0\nfall:        0\npins:\n"
        "        Z ( FX)  net N10                 \n        A ( FX)  net N1                    driver: primary input\n"}},
      {"bus B1 binary N3 $\nshow B1\n",
       {"\nBus name:  B1 (2 components):\nformat: binary\nvalue last last_time  name\n   FX   FX       0  N3\n"
        "                      SPACE ($)\n"}},
      // The word after hyper, hyperactive and hypertrophic is their count,
      // whatever it begins with; the objects after it are shown.
      {"show hyper 5 N1\n", {"<20436> WARNING: Invalid show request.", "\nNet:         N1\n"}},
      {"show hyper\n", {"<20436> WARNING: Invalid show request."}},
      {"show hyperactive x N1\n", {"<20434> WARNING: Invalid value.", "\nNet:         N1\n"}},
      {"show hyperactive xnet N1\n", {"<20434> WARNING: Invalid value.", "\nNet:         N1\n"}, {"<20436>"}},
      {"show hyperactive N2 N1\n", {"<20434> WARNING: Invalid value.", "\nNet:         N1\n"}, {"Net:         N2"}},
      {"show hypertrophic -3 N1\n", {"<20434> WARNING: Invalid value.", "\nNet:         N1\n"}},
      {"print nosuch\nshow nosuch\n", {"<20432> WARNING: Invalid print request.", "<20438> WARNING: Invalid show request."}},
  };
  // The fixed text includes column padding, so a change of field width in the simulator shows up
  // here as a missing string.
  for (const Case& c : cases) {
    auto r = s.lsim(c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out;
    for (const char* w : c.wanted) EXPECT_NE(r.out.find(w), std::string::npos) << c.input << "\nwant: " << w << "\n" << r.out;
    for (const char* a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << c.input << "\nnot: " << a << "\n" << r.out;
  }
}

TEST(LsimSettings, ChecksAndValuesInForce) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // One string per row is enough here, because the warning and the value left in force are printed
  // one after the other. Joining them proves that a refused value left the stated setting behind.
  struct Case {
    const char* input;
    const char* wanted;
  };
  // The rows sit on the limits: maxdelta refuses 2 and takes 3, xaddr refuses 25 and takes 24. In
  // "xaddr 10 -1" the two values are judged apart, so the threshold becomes 10 while the report
  // limit stays 1000. "debug 300" reads back as 44, which is 300 - 256. Without a second number
  // the oscillation maximum is the threshold plus 20: 5 gives 25 and 0 gives 20. For the flags, t,
  // True, ON and 1 switch on, while "yes" switches weak_cmos_x off again.
  const Case cases[] = {
      {"maxdelta\n", "Max number of delta delays is 2000.\n"},
      {"maxdelta 2\n", "<20514> WARNING: Max delta value 2 must be greater than 2.\nMax number of delta delays is 2000.\n"},
      {"maxdelta 3\n", "Max number of delta delays is 3.\n"},
      {"maxdelta 5x\n", "<20514> WARNING: Max delta value 5x must be greater than 2."},
      {"xaddr\n", "RAM X address threshold is 9. The report limit is 1000.\n"},
      {"xaddr 25\n",
       "<20512> WARNING: RAM X address threshold value 25 must be less than 25.\nRAM X address threshold is 9."},
      {"xaddr -1\n", "<20511> WARNING: RAM X address threshold value -1 must be greater than or equal to 0."},
      {"xaddr 10 -1\n",
       "<20513> WARNING: RAM X address report value -1 must be greater than or equal to 0.\n"
       "RAM X address threshold is 10. The report limit is 1000.\n"},
      {"xaddr 24 7\n", "RAM X address threshold is 24. The report limit is 7.\n"},
      {"debug 300\n", "Debug value is 44.\n"},
      {"debug -1\n", "<20400> WARNING: Debug value -1 must be greater than or equal to 0.\nDebug value is 0.\n"},
      {"oscillations 5\n",
       "Oscillation threshold is 5.\nMaximum oscillations  is 25.\nOscillation set_to_x option is off.\n"},
      {"oscillations 4 SetToX\noscillations 0 no_set_to_x\n",
       "Oscillation threshold is 4.\nMaximum oscillations  is 24.\nOscillation set_to_x option is on.\n(lsim) "
       "Oscillation threshold is 0.\nMaximum oscillations  is 20.\nOscillation set_to_x option is off.\n"},
      // A threshold near the largest int holds the limit there (no overflow).
      {"oscillations 2147483647 20\n",
       "Oscillation threshold is 2147483647.\nMaximum oscillations  is 2147483647.\n"},
      {"oscillations 3 bogus\n", "<20523> WARNING: Invalid oscillations command option 'bogus'. Ignored.\n"
                                 "Oscillation threshold is 3."},
      {"oscillations x\n", "<20523> WARNING: Oscillations value x must be greater than or equal to 0.\n"
                           "Oscillation threshold is 0."},
      {"unstableshow off\nunstableshow\n", "Show unstable events flag is off.\n(lsim) Show unstable events flag is off."},
      {"unstablecancel t\n", "Cancel unstable good events flag is on.\n"},
      {"weak_cmos_x True\nweak_cmos_x yes\n",
       "Set weak cmos gates to X behavior flag is on.\n(lsim) Set weak cmos gates to X behavior flag is off.\n"},
      {"supply_bidir ON\n", "Force supply strength on bidir pins flag is on.\n"},
      {"supply_bidir 0\n", "Force supply strength on bidir pins flag is off.\n"},
      {"vlbehavior 1\n", "Verilog flip-flop and latch behavior flag is on.\n"},
      {"pwd x\n", "<20524> WARNING: The 'pwd' command does not take an argument 'x'.\nWorking directory "},
      {"memload\nmemunload\n",
       "<20544> WARNING: Vector name argument expected, memload request ignored.\n(lsim) \nKYP/LSIM <20540> WARNING: "
       "Vector name argument expected, memunload request ignored."},
      {"memload nosuch\n", "<20545> WARNING: The name nosuch has not been assigned to a vector.\nMemload request ignored."},
      {"vector RV N10\nmemload RV\n",
       "<20527> WARNING: Vector RV contains an invalid RAM element NAND2_1 (nand).\n\nKYP/LSIM <20532> WARNING: Invalid "
       "vector RV.  Memload request ignored."},
      {"vector RV N1\nmemunload RV\n",
       "<20526> WARNING: Vector RV contains an invalid RAM net N1.\n\nKYP/LSIM <20542> WARNING: Invalid vector RV.  "
       "Memunload request ignored."},
      {"memload IN\n", "<20525> WARNING: Vector IN cannot be used with this command."},
  };
  for (const Case& c : cases) {
    auto r = s.lsim(c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out;
    EXPECT_NE(r.out.find(c.wanted), std::string::npos) << c.input << "\nwant: " << c.wanted << "\n" << r.out;
  }
  // The directory is known only at run time, so this check cannot stand in the table. The expected
  // path is made canonical so that a symbolic link in the temporary path does not cause a
  // mismatch.
  auto r = s.lsim("pwd\n");
  EXPECT_NE(r.out.find("Working directory " + fs::canonical(s.dir.path()).string() + ".\n"), std::string::npos) << r.out;
}

TEST(LsimOutputFiles, ChoicesFallbacksAndReports) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  struct Case {
    const char* input;
    const char* wanted;
  };
  // A file that cannot be opened is handled in different ways: spt falls back to c17.spt, while
  // tvc keeps writing to the file it had. "tvc stdout" is no valid target here, and the report
  // stays at not being written. An unknown spt_trace value leaves the earlier choice in force. In
  // vcd_dumpvars a bus is replaced by its nets, so B1 is listed as N6 and N7.
  const Case cases[] = {
      {"spt stdout\nspt null\n",
       "SPT print output is being written to standard output.\n(lsim) SPT print is not being written.\n"},
      {"spt /nonexistent/x.spt\n",
       "<20560> WARNING: Cannot open file /nonexistent/x.spt.\n\nKYP/LSIM <20517> INFORMATION: Opened file c17.spt.\n"
       "SPT print output is being written to c17.spt.\n"},
      {"spt_trace vxyz\n", "Print the print vector only when the simulation stabilizes.\nSPT trace value is vector.\n"},
      {"spt_trace Changes\nspt_trace q\n",
       "Print all changes on the nets in the print vector.\nSPT trace value is changes.\n(lsim) \nKYP/LSIM <20441> "
       "WARNING: Invalid SPT trace request.\nSPT trace value is changes.\n"},
      {"spt_prtime off\nspt_prtime T\n", "SPT print time to spt flag is off.\n(lsim) SPT print time to spt flag is on.\n"},
      {"tvc\ntvc stdout\ntvc on\n",
       "TVC file is not being written.\n(lsim) TVC file is not being written.\n(lsim) TVC data is being written to "
       "c17.out.vec.\n"},
      {"tvc on\ntvc /nonexistent/a\n",
       "<20561> WARNING: Cannot open file /nonexistent/a.\nTVC data is being written to c17.out.vec.\n"},
      {"wgl on\nwgl NULL\n", "WGL data is being written to c17.wgl.\n(lsim) WGL file is not being written.\n"},
      {"qvtl q.qvtl\n", "QVTL data is being written to q.qvtl.\n"},
      {"vcd on\nvcd /nonexistent/v\n",
       "VCD data is being written to c17.vcd.\n(lsim) \nKYP/LSIM <20563> WARNING: Cannot open file /nonexistent/v."},
      {"bus B1 hex N6 N7\nvcd_dumpvars N1 B1\nvcd_dumpvars\n",
       "VCD_DUMPVARS  N1\nVCD_DUMPVARS  N6\nVCD_DUMPVARS  N7\n"},
      {"vcd_dumpvars nosuch\n", "<20546> WARNING: Invalid vcd_dumpvars request."},
      {"spt_watch $\nspt_watch nosuch\n",
       "<20444> WARNING: Invalid spt_watch request.\n(lsim) \nKYP/LSIM <20446> WARNING: Invalid spt_watch request."},
  };
  // The session directory is shared by the rows, so files opened by one row remain for the later
  // ones; the settings do not.
  for (const Case& c : cases) {
    auto r = s.lsim(c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out;
    EXPECT_NE(r.out.find(c.wanted), std::string::npos) << c.input << "\nwant: " << c.wanted << "\n" << r.out;
  }
  // The pattern files are only named; the next run opens them.
  EXPECT_FALSE(fs::exists(s.dir / "c17.wgl"));
  // A start-up file at time 0 keeps the command line's print file.
  kyp::test::write_file(s.dir / "c17.siminit", "spt null\nspt_trace changes\nspt_prtime off\n");
  // The command line names keep.spt while the start-up file asks for null, so the two compete. The
  // "spt" command without an argument then reports which of them is in force.
  auto r = s.run(kyp::test::bin("kyp_lsim"), {"c17", "-i", "-log_file", "null", "-spt", "keep.spt"}, "spt\n");
  EXPECT_NE(r.out.find("<20559> WARNING: SPT print output was set by command-line, and will not\nbe reset by an init "
                       "file command."),
            std::string::npos)
      << r.out;
  // The warning alone would not prove that the setting survived; this line shows that the print
  // file is still the one from the command line.
  EXPECT_NE(r.out.find("SPT print output is being written to keep.spt.\n"), std::string::npos) << r.out;
}

// A file that a command gives up for another mid-session is closed with
// its writes checked: one cut short (a link to /dev/full) is named by 21014
// and fails the run (18); the next file is written. They used to end with 0.
TEST(LsimOutputFiles, AFileGivenUpCutShortFailsTheRun) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // Each row gives one digit to each of the five inputs of c17.
  kyp::test::write_file(s.dir / "in.vec", "00000\n11111\n10101\n01010\n");
  struct Case {
    const char* command;
    const char* program;
  };
  // Each output kind goes through the same steps. The dct row needs kyp_vozo, while the other four
  // use kyp_lsim.
  for (const Case& c : {Case{"tvc", "kyp_lsim"}, Case{"wgl", "kyp_lsim"}, Case{"qvtl", "kyp_lsim"},
                        Case{"spt", "kyp_lsim"}, Case{"dct", "kyp_vozo"}}) {
    SCOPED_TRACE(c.command);
    const std::string cut = std::string("a.") + c.command, next = std::string("b.") + c.command;
    // Removing the name acts on a link itself and not on its target, and create_symlink throws if
    // the name already exists.
    fs::remove(s.dir / cut);
    fs::remove(s.dir / next);
    // Writes to /dev/full fail as on a full disk. With buffered output such an error may come up
    // only when the buffer is flushed or the file is closed, which is why the closing has to be
    // checked.
    fs::create_symlink("/dev/full", s.dir / cut);
    // The first run puts data into the failing file before the second command replaces it. The
    // second run then gives the new file something to hold.
    const std::string input = std::string(c.command) + " " + cut + "\nrun 300\n" + c.command + " " + next +
                              "\nrun\nquit\n";
    auto r = s.run(kyp::test::bin(c.program), {"c17", "-i", "-vector_file", "in.vec", "-log_file", "null"}, input);
    // The failure must last to the end of the session: the status is 18 although the file opened
    // afterwards was written without trouble.
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_NE(r.out.find("<21014> WARNING: Cannot write output file " + cut + "; the file is removed."),
              std::string::npos)
        << r.out;
    // A size above 0 shows that the session went on and really wrote to the second file after the
    // first one had failed.
    EXPECT_GT(fs::file_size(s.dir / next), 0u);
  }
}

// A command's redirected output is closed with its writes checked. Cut
// short (files limited to 200 bytes, as on a full disk, or a link to
// /dev/full), the run ends with 18 and names the file (21014): a file
// written anew is removed, one appended to keeps what it held before. They
// used to stand cut short, with status 0.
TEST(LsimOutputFiles, RedirectedOutputCutShortFailsTheRun) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // Passing the file size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error that the simulator can report. Both the limit and the
  // ignored signal survive execv, so the simulator started by it runs under them.
  const char* limited =
      "import os, resource, signal, sys\n"
      "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
      "resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))\n"
      "os.execv(sys.argv[1], sys.argv[1:])\n";
  struct Case {
    const char* redirect;  // help's redirection
    const char* before;    // the file's text before the run; null: a link to /dev/full
    // When true, the simulator is started through the Python wrapper above, with files limited to
    // 200 bytes.
    bool limit;
    int status;
    const char* message;  // the end of 21014's text; empty: none
    const char* after;    // the file's text after the run; null: absent or the link
  };
  // This is the same help text without redirection, kept as the reference for the row where
  // nothing is cut.
  const std::string help = s.lsim("help\nquit\n").out;
  // The first two rows fail on the device, the next two on the size limit. The last one repeats
  // the append without a limit, to show that an uncut append gives status 0 and no warning. In the
  // limited append the limit counts the 7 bytes of "before\n" too, so 193 bytes are left for the
  // help text.
  for (const Case& c : {
           Case{">", nullptr, false, 18, "the file is removed.", nullptr},
           Case{">>", nullptr, false, 18, "the text appended to it is removed.", nullptr},
           Case{">", "old\n", true, 18, "the file is removed.", nullptr},
           Case{">>", "before\n", true, 18, "the text appended to it is removed.", "before\n"},
           Case{">>", "before\n", false, 0, "", "before\n"},
       }) {
    SCOPED_TRACE(std::string(c.redirect) + (c.before != nullptr ? c.before : "/dev/full") + (c.limit ? " limited" : ""));
    const fs::path out = s.dir / "out.txt";
    // The file or link of the previous row has to go first. For a link, remove deletes the link
    // and leaves /dev/full alone.
    fs::remove(out);
    if (c.before != nullptr)
      kyp::test::write_file(out, c.before);
    else
      fs::create_symlink("/dev/full", out);
    const std::string input = std::string("help ") + c.redirect + " out.txt\nquit\n";
    const std::vector<std::string> args = {kyp::test::bin("kyp_lsim"), "c17", "-i", "-log_file", "null"};
    std::vector<std::string> limited_args = {"-c", limited};
    limited_args.insert(limited_args.end(), args.begin(), args.end());
    // The two forms differ in who adds the program name. Under Python the simulator path stays in
    // the list, because the wrapper starts sys.argv[1]. In the direct call it is dropped from the
    // list, since Session::run puts it in front again.
    auto r = c.limit ? s.run("python3", limited_args, input) : s.run(args[0], {args.begin() + 1, args.end()}, input);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string warning = "<21014> WARNING: Cannot write output file out.txt; ";
    if (*c.message != '\0') {
      EXPECT_NE(r.out.find(warning + c.message), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("<21014>"), std::string::npos) << r.out;
    }
    // The order of these branches matters: the link rows have a null after as well, so they must
    // be taken out before a null after is read as an absent file.
    if (c.before == nullptr) {
      // In the link rows the link must still be there after the run, for ">" as well as for ">>".
      EXPECT_TRUE(fs::is_symlink(out));
    } else if (c.after == nullptr) {
      EXPECT_FALSE(fs::exists(out));
    } else if (c.status == 0) {
      // Not cut: the help text follows what the file held.
      const std::string text = kyp::test::read_file(out);
      // A match of rfind at position 0 means that the file still begins with its earlier text.
      EXPECT_EQ(text.rfind(c.after, 0), 0u);
      // More than 200 new bytes are required. This also proves that the help text is long enough
      // to run into the limit in the two limited rows.
      EXPECT_GT(text.size(), std::string(c.after).size() + 200);
      // A 200-byte piece is compared, not the whole text, because the unredirected output also
      // holds prompts and other session text around the help.
      EXPECT_NE(help.find(text.substr(std::string(c.after).size(), 200)), std::string::npos);
    } else {
      // An exact comparison shows that the partial append was taken back: the file is again just
      // its 7 bytes, with no piece of help text behind them.
      EXPECT_EQ(kyp::test::read_file(out), c.after);
    }
  }
}

// Dead logic: gates, a flip-flop, a latch and undriven nets that reach no
// primary output, and an "UNUSED" cell output that a simulator never lists.
const char* kDeadCircuits[][2] = {
    {"dl", "module dl (a, b, c, d, ck, e, y, z);\ninput a, b, c, d, ck, e;\noutput y, z;\n"
           "wire n1, n2, n3, q, u, w, xUNUSED;\nnand g1 (n1, a, b);\nnand g2 (y, n1, c);\nand g3 (n2, n1, d);\n"
           "or g4 (n3, n2, e, w);\nkyp_dff1 ff (q, d, ck, a, b);\nbuf g5 (z, u);\nnot g6 (xUNUSED, a);\nendmodule\n"},
    {"c17d", "module c17d (N1,N2,N3,N6,N7,EN,N22,N23);\ninput N1,N2,N3,N6,N7,EN;\noutput N22,N23;\n"
             "wire N10,N11,N16,N19,QL,P,R,fooUNUSED;\n"
             "nand NAND2_1 (N10, N1, N3);\nnand NAND2_2 (N11, N3, N6);\nnand NAND2_3 (N16, N2, N11);\n"
             "nand NAND2_4 (N19, N11, N7);\nnand NAND2_5 (N22, N10, N16);\nnand NAND2_6 (N23, N16, N19);\n"
             "kyp_dlatch la (QL, N19, EN, N1, N2);\nxor X1 (P, QL, N7);\nand A1 (fooUNUSED, P, N10);\n"
             "kyp_dff1 f2 (R, P, EN, N1, N1);\nendmodule\n"},
};

std::string dead_oracle() { return (kyp::test::source_dir() / "sim/control/tests/dead_logic_oracle.py").string(); }

TEST(LsimDeadLogic, ShowDeadlogicAgreesWithReachabilityFromTheOutputs) {
  Session s;
  // The first string of a pair names both the source file and the circuit to load, so it must
  // equal the module name in the second string.
  for (const auto& c : kDeadCircuits) {
    const std::string file = std::string(c[0]) + ".v";
    ASSERT_NO_FATAL_FAILURE(s.compile(file, c[1]));
    for (const char* program : {"kyp_lsim", "kyp_vozo"}) {
      auto r = s.run(kyp::test::bin(program), {c[0], "-i", "-log_file", "null"}, "show deadlogic\n");
      ASSERT_EQ(r.status, 0) << r.out;
      // The whole session output becomes the report, prompts included. The oracle reads it beside
      // the Verilog source and so judges it from the netlist alone.
      kyp::test::write_file(s.dir / "report.txt", r.out);
      auto check = s.run("python3", {dead_oracle(), file, "report.txt"});
      EXPECT_EQ(check.status, 0) << c[0] << " " << program << "\n" << check.out << check.err << r.out;
      // The heading must be there, so a run that printed no report at all cannot pass.
      EXPECT_NE(r.out.find("\nDead Logic Count\n"), std::string::npos) << r.out;
      // Cell outputs left open are counted but never listed by a simulator.
      EXPECT_EQ(r.out.find("UNUSED is dead"), std::string::npos) << r.out;
    }
  }
  // Without dead logic: the short form.
  ASSERT_NO_FATAL_FAILURE(s.compile("c17.v", kC17));
  // Each net of c17 leads to N22 or N23: N10 through NAND2_5, N16 through NAND2_5 and NAND2_6, N19
  // through NAND2_6, and N11 through N16 and N19. The prompts on both sides of the expected text
  // show that nothing else is printed.
  auto r = s.lsim("show deadlogic\n");
  EXPECT_NE(r.out.find("(lsim) \n  No Dead Logic\n(lsim) "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Dead Logic Count"), std::string::npos) << r.out;
}

// The fault origins of an element appear in "show" only at debug level 1
// and only in fault simulation.
TEST(LsimDeadLogic, ShowListsFaultOriginsOnlyAtDebugLevelOne) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.compile("dl.v", kDeadCircuits[0][1]));
  // Three runs separate the two conditions: the fault simulator without the debug level, the plain
  // simulator with it, and last the fault simulator with it. The origins may appear in the last
  // one alone.
  auto plain = s.run(kyp::test::bin("kyp_vozo"), {"dl", "-i", "-log_file", "null"}, "show g1\n");
  EXPECT_EQ(plain.out.find(" FO : "), std::string::npos) << plain.out;
  auto lsim = s.run(kyp::test::bin("kyp_lsim"), {"dl", "-i", "-log_file", "null"}, "debug 1\nshow g1\n");
  EXPECT_EQ(lsim.out.find(" FO : "), std::string::npos) << lsim.out;
  auto r = s.run(kyp::test::bin("kyp_vozo"), {"dl", "-i", "-log_file", "null"}, "debug 1\nshow g1\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Two stuck-at faults per pin of the two-input gate, after its pin lines.
  EXPECT_EQ(count(r.out, " FO : g1."), 6) << r.out;
  // The pins are listed as Z, A and B, so the line with net b is the last pin line of g1 and the
  // first origin must come after it.
  EXPECT_LT(r.out.find("net b "), r.out.find(" FO : g1.Z   SA0 [outputval : ")) << r.out;
  // Together with the Z SA0 line above, this covers both ends of the list: 3 pins with SA0 and SA1
  // give the 6 lines counted.
  EXPECT_NE(r.out.find(" FO : g1.B   SA1 [outputval : "), std::string::npos) << r.out;
}

}  // namespace
