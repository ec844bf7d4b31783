// The loader against the Python oracle: flatr_probe loads and expands small
// designs written by tests/data/flatr_oracle.py (through the shared
// .smo/.sms writer) and prints every module record; the oracle predicts
// that listing from what it wrote (top's bidirectional split, port names,
// reordering maps, process numbers across modules, object files from the
// same search as the .smo, name bases).
#include <functional>

#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

struct load_case {
  const char* scenario;
  const char* top;
  const char* libs;  // -l value, or null
};

TEST(FlatrLoad, ProbeListingEqualsThePrediction) {
  const load_case cases[] = {
      {"hier", "top", nullptr},          // sub-entities, maps, behaviour processes 128..132
      {"bidir", "BT", nullptr},          // two inout ports split; upper-case name, lower-case files
      {"lib", "lt", "nolib:lib1:lib2"},  // library entities: first directory wins, .sms and .o from it
  };
  for (const load_case& c : cases) {
    kyp::test::TempDir dir;
    scenario(dir.path(), c.scenario);
    std::vector<std::string> args;
    if (c.libs) args = {"-l", c.libs};
    args.push_back(c.top);
    const RunResult got = probe(dir.path(), args);
    ASSERT_EQ(got.status, 0) << c.scenario << got.err;
    std::vector<std::string> pargs = {"predict", dir.path().string(), c.top};
    if (c.libs) pargs.push_back(c.libs);
    const RunResult want = oracle(dir.path(), pargs);
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_EQ(got.out, want.out) << c.scenario;
  }
}

TEST(FlatrLoad, ProgressAndInformationMessages) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "hier");
  const RunResult r = flatr(dir.path(), {"top"});
  ASSERT_EQ(r.status, 0) << r.err;
  // WIRE_GATE_7 in top and WIRE_GATE_12 in sub: new wired elements from 13.
  EXPECT_NE(r.err.find("\n>>>>>>>>>> Analysing Module top ... \n"), std::string::npos);
  EXPECT_NE(r.err.find("\n>>>>>>>>>> Flatr added WIRE_GATE_# starts from 13 to avoid conflict"), std::string::npos);
  EXPECT_NE(r.err.find("\n>>>>>>>>>> Flatr added WIRE_NET_# starts from 5 to avoid conflict"), std::string::npos);
  EXPECT_NE(r.err.find("WARNING: model empty has an empty body.\n"), std::string::npos);
  const std::string log = kyp::test::read_file(dir / "flatr.log");
  EXPECT_NE(log.find("w***flz: Model empty does not have any input port.\n"), std::string::npos);
  EXPECT_NE(log.find("w***flz: Model empty does not have any output port.\n"), std::string::npos);
  EXPECT_NE(log.find("w***flz: model empty has an empty body.\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n >>>>> There are 3 flatr warnings.\n"), std::string::npos) << r.out;
}

TEST(FlatrLoad, LibraryPathFromEnvironmentOnlyWithoutL) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "lib");
  EXPECT_EQ(flatr(dir.path(), {"lt"}, {{"KYP_LIB_PATH", "lib1:lib2"}}).status, 0);
  // -l replaces the environment's list: LSUB (whose declared ports are read first) is then nowhere.
  const RunResult r = flatr(dir.path(), {"-l", "nolib", "lt"}, {{"KYP_LIB_PATH", "lib1:lib2"}});
  EXPECT_EQ(r.status, status_of(-702));
  EXPECT_NE(r.err.find("h***flz: Cannot open file LSUB.sms\n"), std::string::npos) << r.err;
  // A later -l replaces an earlier one.
  EXPECT_EQ(flatr(dir.path(), {"-l", "nolib", "-l", "lib1:lib2", "lt"}).status, 0);
}

// Fatal codes of the loader: a fixture, a patch, the status and the text.
TEST(FlatrLoad, FatalCodes) {
  struct fatal_case {
    const char* scenario;
    const char* top;
    std::function<void(const fs::path&)> patch;
    int code;
    const char* text;
  };
  const fatal_case cases[] = {
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 24, 2); }, -723,
       "The version of smo-sms file of model 'top' is old, please compile\n        with release 2.0 vhcc.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 24, 4); }, -706, "top.smo file version is incorrect.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.sms", 2, 7); }, -732,
       "Front end has generated inconsistent smo element count = 6\n        and sms element count = 7.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.sms", 6, -1); }, -707,
       "Negative netname count encountered in top.sms file.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.sms", 10, 2); }, -703, "Model top has inconsistent model count\n"},
      {"hier", "top", [](const fs::path& d) { fs::remove(d / "top.sms"); }, -702, "Cannot open file top.sms\n"},
      {"hier", "top", [](const fs::path& d) { fs::remove(d / "top.o"); }, -704,
       "Object file top.o for behavioral model top not found.\n"},
      {"hier", "top", [](const fs::path& d) { fs::remove(d / "top.plb"); }, -705,
       "Plb file top.plb for behavioral model top not found.\n"},
      // First component's first pin net (header 28 + 4 ports * 8, then size, type, pins, mode).
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 28 + 32 + 16, 99); }, -733,
       "Front end has generated pin net number 99 out of range 1..7 in model top.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 28, 0); }, -733,
       "Front end has generated port number 0 out of range 1..4 in model top.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 28 + 32 + 4, 1028); }, -717,
       "Front end generated unknown comptype #1028, found in component WIRE_GATE_7.\n"},
      {"hier", "top", [](const fs::path& d) { patch32(d / "top.smo", 28 + 32, 8); }, -711, "System Error doing read().\n"},
      {"hier", "top", [](const fs::path& d) { fs::resize_file(d / "top.sms", 20); }, -711, "System Error doing read().\n"},
      // A net count that leaves no numbers for the split ports' new nets.
      {"bidir", "bt", [](const fs::path& d) { patch32(d / "bt.smo", 16, 0x7fffffff); }, -711, "System Error doing read().\n"},
      {"hier", "top", [](const fs::path& d) { kyp::test::write_file(d / "top.plb", "1 proc_a\n"); }, -733,
       "Front end has generated behaviour component 2 out of range 1..1 in model top.\n"},
      {"bad", "noout", nullptr, -727, "There is no primary output port in model noout.\n"},
      {"hier", "empty", nullptr, -727, "There is no primary input port in model empty.\n"},
      {"bad", "nobody", nullptr, -731, "Top level model nobody has no components in body.\n"},
      {"bad", "negdecl", nullptr, -719, "Number of component declaration ports of negdecl is invalid.\n"},
      {"bad", "countdecl", nullptr, -720,
       "Component declaration section of sub2 in model countdecl, \n        # component declaration ports 1 is "
       "different from # design entity ports 3.\n"},
      {"bad", "namedecl", nullptr, -722,
       "Component declaration section of sub2 in model namedecl,\n        Port name d of design entity is not found "
       "in component declaration.\n"},
      {"hier", "../top", nullptr, -702, "Cannot open file ../top.smo\n"},
  };
  for (const fatal_case& c : cases) {
    kyp::test::TempDir dir;
    scenario(dir.path(), c.scenario);
    if (c.patch) c.patch(dir.path());
    const RunResult r = flatr(dir.path(), {c.top});
    EXPECT_EQ(r.status, status_of(c.code)) << c.top << " " << c.code << r.err;
    EXPECT_NE(r.err.find(std::string("h***flz: ") + c.text), std::string::npos) << c.code << "\n" << r.err;
    EXPECT_NE(r.err.find("\n*** FATAL ERROR in Flatr --- CANNOT CONTINUE *****\n\n"), std::string::npos);
    EXPECT_NE(kyp::test::read_file(dir / "flatr.log").find(std::string("h***flz: ") + c.text), std::string::npos);
  }
}

// A declared entity's port names are read from its .sms alone, each at most
// 500 characters.
TEST(FlatrLoad, DefinitionNameTooLong) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "bad");
  patch16(dir / "sub2.sms", 22, 600);  // the first port name's length
  const RunResult r = flatr(dir.path(), {"countdecl"});
  EXPECT_EQ(r.status, status_of(-711));
  EXPECT_NE(r.out.find("Name length (600) too long (corrupted?)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("h***flz: System Error doing read().\n"), std::string::npos);
}

// Process list lines of any length; a line without "%d %s" names nothing.
TEST(FlatrLoad, LongProcessListLines) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "hier");
  const std::string longname(20000, 'p');
  kyp::test::write_file(dir / "top.plb", "1 " + longname + "\n\n2 proc_b");
  const RunResult r = probe(dir.path(), {"top"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("number " + longname + " 128\nnumber proc_b 129\n"), std::string::npos);
}

}  // namespace
