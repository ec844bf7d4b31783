// The simulator program's options per identity: a table of command lines
// with the messages and exit statuses they give and the settings they make,
// and the option list that -help prints for each identity.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_options.h"
#include "sim/control/tests/control_probe_run.h"

namespace {

using control_test::Probe;

// Starts the probe program under several invocation names and checks what its option parser makes
// of each command line: exit status, numbered messages and a printed settings line. Rows of this
// type drive the first test, one process per row, with the output reduced to message ids for
// comparison. The worker's two-pass parse is tested by calling the parser twice inside the test
// process, because the second pass must see the globals the first one left. The help test reads
// option names back out of the -help text and compares them with lists joined from shared groups.
struct Case {
  const char* name;               // invocation name (identity)
  std::vector<std::string> args;  // command line
  int status;
  std::vector<std::string> messages;  // "<number> SEVERITY" in order
  const char* settings;               // a text the "settings" line must contain, or ""
};

// The "<number> SEVERITY" of every numbered message in the output.
std::vector<std::string> message_ids(const std::string& out) {
  // From "KYP/LSIM <20726> ERROR: ..." the digits between '<' and "> " give 20726 and the text up
  // to the next colon gives ERROR, so the list gains "<20726> ERROR". Order and repeats are kept,
  // so a row can ask for the same message three times.
  std::vector<std::string> ids;
  for (size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    const size_t close = out.find("> ", at);
    if (close == std::string::npos) break;
    const std::string number = out.substr(at + 1, close - at - 1);
    // Bracketed text that is not all digits is passed over and the search resumes at the next '<',
    // so a stray '<' in front of a real id does not hide it.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const size_t colon = out.find(':', close);
    if (colon == std::string::npos) break;
    ids.push_back("<" + number + "> " + out.substr(close + 2, colon - close - 2));
  }
  return ids;
}

TEST(ControlOptions, CommandLinesPerIdentity) {
  // In the settings texts half is ps / 2 in whole numbers: a precision of 7 gives 3, while 0 is
  // raised to 1 and gives 0. -delay MAX takes that half value, here 3. The -hard and -probable
  // counts above 65535 are cut to 65535 with a warning, but a memory limit of 2500 is dropped and
  // leaves memgiven 0. A row with three bad options expects three messages, so parsing has to go
  // on after the first error.
  const std::vector<Case> cases = {
      {"lsim", {}, 18, {"<20725> ABORT"}, ""},
      {"lsim", {"m"}, 0, {}, "model m outmodel m log m.log spt (null) ps 100 half 50 delay 2 init 8"},
      {"lsim", {"m", "-outmodel", "run1/m", "-spt"}, 0, {}, "outmodel run1/m log run1/m.log spt run1/m.spt"},
      {"lsim", {"m", "-o", "x.spt", "-log_file", "my.log"}, 0, {}, "log my.log spt x.spt"},
      {"lsim", {"m", "-time_precision", "0"}, 0, {}, "ps 1 half 0"},
      {"lsim", {"m", "-time_precision", "7", "-delay", "MAX"}, 0, {}, "ps 7 half 3 delay 3"},
      {"lsim", {"m", "-spt_trace", "-spt_prtime"}, 0, {}, "changes 1 prtime 0"},
      {"lsim", {"m", "-A", "vector", "-spt_prtime", "on"}, 0, {}, "changes 0 prtime 1"},
      {"lsim", {"m", "-spt_trace", "bogus", "-spt_prtime", "x", "-delay", "fast"}, 3,
       {"<20731> ERROR", "<20732> ERROR", "<20744> ERROR"}, ""},
      {"lsim", {"m", "-init_state", "random", "17"}, 0, {}, "random 1 seed 17"},
      {"lsim", {"m", "-init_state", "PX"}, 0, {}, "init 5 random 0"},
      {"lsim", {"m", "-init_state", "random", "17x"}, 3, {"<20739> ERROR"}, ""},
      {"lsim", {"m", "-init_state", "random", "1", "2"}, 3, {"<20740> ERROR"}, ""},
      {"lsim", {"m", "-init_state", "C"}, 3, {"<20742> ERROR"}, ""},
      {"lsim", {"m", "-init_state", "Z", "x"}, 3, {"<20741> ERROR"}, ""},
      {"lsim", {"m", "-outmodel", ""}, 3, {"<20726> ERROR"}, ""},
      {"lsim", {"m", "-vector_file", ""}, 3, {"<20727> ERROR"}, ""},
      {"lsim", {"m", "-init_file", "missing"}, 3, {"<20730> ERROR"}, ""},
      {"lsim", {"m", "-sdf_file", "missing.sdf"}, 3, {"<20765> ERROR"}, ""},
      // (a device would be read without end)
      {"lsim", {"m", "-sdf_file", "/dev/zero"}, 3, {"<20765> ERROR"}, ""},
      {"lsim", {"m", "-sdf_file", "NULL"}, 0, {}, ""},
      {"lsim", {"m", "-st"}, 3, {"<20733> ERROR"}, ""},
      {"lsim", {"m", "-sf"}, 0, {}, "scan m.scn full 1 partial 0"},
      {"lsim", {"m", "-sf", "-sp"}, 3, {"<20737> ERROR"}, ""},
      {"lsim", {"m", "-scan_file", "s.scn"}, 0, {"<20736> WARNING"}, ""},
      {"lsim", {"m", "-scan_file", "missing.scn", "-sp"}, 3, {"<20735> ERROR"}, ""},
      {"lsim", {"m", "-scan_file", "s.scn", "-st"}, 0, {}, "scan s.scn full 0 partial 0 tm 1"},
      {"lsim", {"m", "-sff", "1", "2", "0"}, 0, {}, "sff 1 1 2 0 sfg 0"},
      {"lsim", {"m", "-sff", "1", "2"}, 3, {"<20745> ERROR"}, ""},
      {"lsim", {"m", "-sff", "x", "2", "0"}, 3, {"<20746> ERROR"}, ""},
      {"lsim", {"m", "-sff", "1", "p", "0"}, 3, {"<20747> ERROR"}, ""},
      {"lsim", {"m", "-sff", "1", "2", "s"}, 3, {"<20748> ERROR"}, ""},
      {"lsim", {"m", "-sff", "1", "2", "0", "4"}, 3, {"<20749> ERROR"}, ""},
      {"lsim", {"m", "-sfg", "-sff", "1"}, 0, {}, "sff 0"},
      {"lsim", {"m", "-bogus"}, 92, {"<500014> ERROR"}, ""},
      {"lsim", {"m", "-fault_file", "m.flt"}, 92, {"<500014> ERROR"}, ""},
      {"kyp_vozo", {"m", "-hard", "70000", "-probable", "65536", "-mem_limit", "2500"}, 0,
       {"<20755> WARNING", "<20762> WARNING", "<20756> WARNING"}, "hard 65535 probable 65535 mem 0 memgiven 0"},
      {"kyp_vozo", {"m", "-mem_limit", "1500", "-accelerate", "off"}, 0, {}, "mem 1500 memgiven 1 accelerate 0"},
      {"vozo", {"m", "-accelerate", "2"}, 3, {"<20752> ERROR"}, ""},
      {"vozo", {"m", "-fault_file", "missing.flt"}, 3, {"<20751> ERROR"}, ""},
      {"vozo", {"m", "-fault_file", "m.flt", "-veclimit", "3"}, 0, {}, ""},
      {"vozo", {"m", "-sff", "1", "2", "0"}, 92, {"<500014> ERROR"}, ""},
      {"iddq", {"m", "-sfg"}, 92, {"<500014> ERROR"}, ""},
      {"iddq", {"m", "-distconfig", "c"}, 92, {"<500014> ERROR"}, ""},
      {"iddq", {"m"}, 0, {}, "fault 0"},
      {"kyp_iddq", {"m", "-stuck_at_faults", "-tssin_file", "t.tss"}, 0, {}, "fault 1"},
      {"vozo", {"m", "-tssin_file", "t.tss"}, 92, {"<500014> ERROR"}, ""},
      {"kyp_fsimslave", {"-slavenum", "1", "-dfsimhost", "h"}, 3, {"<20770> ERROR"}, ""},
      {"kyp_fsimslave", {}, 3, {"<20770> ERROR", "<20770> ERROR", "<20770> ERROR"}, ""},
  };
  for (const Case& c : cases) {
    // A new folder per row keeps one run's logs and outputs away from the next. These files are
    // empty, which is enough for the rows that name them; the names beginning with "missing" are
    // not created, and their rows expect an error.
    Probe p;
    p.write("s.scn", "");
    p.write("m.flt", "");
    p.write("t.tss", "");
    std::vector<std::string> args = c.args;
    // Status 0 means the parse should succeed, so -i is added and the probe is told to print its
    // settings. The other rows get no input and no added word.
    const bool runs = c.status == 0;
    if (runs) args.insert(args.end(), {"-i"});
    auto r = p.run(c.name, args, runs ? "settings\n" : "");
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    EXPECT_EQ(r.status, c.status) << c.name << line << "\n" << r.out;
    // A malformed command line: the option layer's first message decides
    // (the words after an unknown option are then read as model names).
    auto ids = message_ids(r.out);
    // Only the tail is cut: with no message at all the list stays empty and the comparison below
    // still fails.
    if (c.status == 92 && ids.size() > 1) ids.resize(1);
    EXPECT_EQ(ids, c.messages) << c.name << line << "\n" << r.out;
    // An empty text means the row checks no settings; searching for it would match any output and
    // prove nothing.
    if (*c.settings) {
      EXPECT_NE(r.out.find(c.settings), std::string::npos) << c.name << line << "\n" << r.out;
    }
  }
}

TEST(ControlOptions, WorkerMessagesNameEachMissingSwitch) {
  Probe p;
  // Two of the three needed switches are given, so a complaint about -port must come and none
  // about -slavenum. The table above checks only the number and count of these messages, not which
  // switch they name.
  auto r = p.run("kyp_fsimslave", {"-slavenum", "1", "-dfsimhost", "h", "-fault_file", "x"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("<20770> ERROR: Missing -port switch\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Missing -slavenum"), std::string::npos);
}

// A worker parses twice: the first pass needs only its three switches; the
// second (its master's argument line) keeps what it does not set anew.
TEST(ControlOptions, WorkerSecondPassKeepsFirstPassValues) {
  // Both passes work on the same process globals, so the parser is called directly; one probe
  // process per pass would lose them.
  xpt_init_xpt_env("VOZO", "Fault Simulator", KYP_RELEASE_STRING, "test");
  fault_sim_flag = slave_fault_sim_flag = 1;
  // The model names the parse sets are given back at the end: a later test
  // of the same process would write its outputs under them.
  char* const saved_model = modelname;
  char* const saved_out = out_modelname;
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "w.flt", "");
  const std::string flt = (dir / "w.flt").string();
  std::vector<std::string> first = {"prog", "-slavenum", "3", "-port", "4000", "-dfsimhost", "master", "-hard", "7"};
  std::vector<char*> argv1;
  // The pointers lead into the strings of `first`, so that vector must not grow or change once
  // they are taken. The same holds for `second` below.
  for (auto& a : first) argv1.push_back(a.data());
  sim_parse_args(static_cast<int>(argv1.size()), argv1.data());
  EXPECT_EQ(modelname, nullptr);
  EXPECT_EQ(sim_slave_number, 3);
  xpt_clear_args();
  slave_args_received = 1;
  // The output model inside the temporary folder: parsing it opens the
  // model's log there.
  const std::string out = (dir / "part1").string();
  std::vector<std::string> second = {"", "m", "-fault_file", flt, "-outmodel", out};
  std::vector<char*> argv2;
  for (auto& a : second) argv2.push_back(a.data());
  sim_parse_args(static_cast<int>(argv2.size()), argv2.data());
  EXPECT_STREQ(modelname, "m");
  EXPECT_STREQ(out_modelname, out.c_str());
  // -hard, -slavenum and -port are absent from the second line, so 7, 3 and 4000 come from the
  // first pass. Their given flags differ: the one for -port stays 1, while the one for -hard is 0
  // although its value is kept, so that flag alone does not tell whether the threshold was set.
  EXPECT_EQ(detection_threshold, 7);
  EXPECT_EQ(sim_slave_number, 3);
  EXPECT_EQ(sim_comm_port, 4000);
  EXPECT_EQ(sim_cmd_port_selectd, 1);
  EXPECT_EQ(sim_cmd_hard_selected, 0);  // declared again: its given flag is cleared
  fault_sim_flag = slave_fault_sim_flag = 0;
  modelname = saved_model;
  out_modelname = saved_out;
}

// The options -help lists, in order, for each identity.
std::vector<std::string> listed_options(const std::string& help) {
  // An option line starts with exactly four blanks and a dash. The name runs from column 4 to the
  // next blank; if none follows, the computed length exceeds the line and substr takes the rest.
  std::vector<std::string> names;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("    -", 0) == 0) names.push_back(line.substr(4, line.find(' ', 4) - 4));
  return names;
}

TEST(ControlOptions, HelpListsEachIdentitysOptionsInOrder) {
  // The lists are compared element by element, so an option added to the program has to be added
  // here at the matching place.
  const std::vector<std::string> common = {"-sdf_file", "-spt",  "-spt_trace", "-spt_prtime",     "-outmodel",
                                           "-log_file", "-init_state", "-delay", "-time_precision"};
  const std::vector<std::string> scan = {"-st", "-sp", "-sf", "-scan_file", "-reformat_scan_in"};
  const std::vector<std::string> master = {"-noresim", "-distconfig", "-networkpath", "-verbose"};
  const std::vector<std::string> vozo = {"-accelerate",     "-hypertrophic",       "-hyperactive",
                                         "-hard",           "-probable",           "-mem_limit",
                                         "-no_detect_highz", "-no_detect_strength", "-resim_probable",
                                         "-resim_hyper",    "-veclimit"};
  const std::vector<std::string> base = {"-release", "-help", "-h"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Identity {
    const char* name;
    std::vector<std::string> options;
  };
  // Absent options agree with refusals in the table test: iddq lists neither -sfg nor -distconfig,
  // and giving it either one ends with status 92 there.
  const std::vector<Identity> identities = {
      {"lsim", join({{"-model"}, common, {"-i", "-vector_file", "-init_file"}, scan, {"-sfg", "-sff"}, base})},
      {"kyp_vozo",
       join({{"-model"}, common, {"-i", "-vector_file", "-init_file"}, scan, {"-sfg", "-fault_file"}, master, vozo,
             base})},
      {"iddq",
       join({{"-model", "-stuck_at_faults", "-suppress_unused"}, common,
             {"-i", "-vector_file", "-init_file", "-tssin_file"}, scan, {"-fault_file"}, vozo, base})},
      {"kyp_fsimslave",
       join({{"-model", "-fault_file"}, master, vozo, {"-slavenum", "-port", "-dfsimhost"}, base})},
  };
  // Help must end with status 0 even without a model name. The hidden names are searched with a
  // trailing blank so that "-o " does not match the listed -outmodel.
  for (const Identity& id : identities) {
    Probe p;
    auto r = p.run(id.name, {"-help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listed_options(r.out), id.options) << id.name << "\n" << r.out;
    // Hidden forms are accepted but never listed.
    for (const char* hidden : {"-o ", "-A ", "-so ", "-status "}) EXPECT_EQ(r.out.find(std::string("    ") + hidden), std::string::npos);
  }
}

}  // namespace
