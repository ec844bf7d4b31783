// The distributed master's pieces in process: message framing, the merge
// table, the workers' lists and the merge of their results, host names, the
// remote start line under both shell families and the quoting of the
// workers' argument line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/control/sim_dfsim_args.h"
#include "sim/control/sim_dfsim_master.h"
#include "tests/support/kyp_test.h"

namespace {

std::vector<std::string> frame(dfsim_framer& f, const std::string& bytes, bool* ok = nullptr) {
  const bool added = f.add(bytes.data(), bytes.size());
  if (ok) *ok = added;
  std::vector<std::string> out;
  for (std::string m; f.next(m);) out.push_back(m);
  return out;
}

TEST(DfsimFraming, MessagesAcrossAndWithinReceives) {
  dfsim_framer f;
  // Two complete messages in one receive, in order.
  EXPECT_EQ(frame(f, "Slave_Status 3 10##Slave_Status 3 11##"),
            (std::vector<std::string>{"Slave_Status 3 10", "Slave_Status 3 11"}));
  // One message over two receives is consumed once.
  EXPECT_TRUE(frame(f, "Slave_Status 3 1").empty());
  EXPECT_EQ(frame(f, "2##Slave_D"), (std::vector<std::string>{"Slave_Status 3 12"}));
  EXPECT_EQ(frame(f, "one 3 0#"), std::vector<std::string>{});
  EXPECT_EQ(frame(f, "#"), (std::vector<std::string>{"Slave_Done 3 0"}));
  EXPECT_TRUE(f.empty());
  // Bytes are bytes: a zero byte stays in the message.
  EXPECT_EQ(frame(f, std::string("a\0b##", 5)), (std::vector<std::string>{std::string("a\0b", 3)}));
  // An open message reaching the limit is refused.
  bool ok = true;
  frame(f, std::string(kDfsimMessageMax, 'x'), &ok);
  EXPECT_FALSE(ok);
}

TEST(DfsimMerge, PriorityTable) {
  build_merge_table();
  struct Case {
    int incoming, current, result;
  } cases[] = {
      {DETECTED, UNDETECTABLE, UNEXPECTED}, {UNDETECTABLE, DETECTED, UNEXPECTED}, {PROBABLE, UNDETECTABLE, UNEXPECTED},
      {UNDETECTABLE, PROBABLE, UNEXPECTED}, {UNDETECTED, DETECTED, DETECTED},     {SUSPENDED, UNDETECTED, UNDETECTED},
      {HYPERACTIVE, UNDETECTED, HYPERACTIVE}, {DETECTED, UNDETECTED, DETECTED},   {PROBABLE, DETECTED, DETECTED},
      {DETECTED, PROBABLE, DETECTED},       {IGNORE, DETECTED, IGNORE},           {UNDETECTED, EQUIVALENT, UNDETECTED},
      {ATG_WONT, ATG_GAVE_UP, ATG_GAVE_UP},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dfsim.merge[c.incoming][c.current], c.result) << c.incoming << " on " << c.current;
}

// element, pin, type, status
using Rec = std::array<int, 4>;

std::string flt_text(const std::vector<Rec>& recs) {
  std::string t = "202\t0\t" + std::to_string(recs.size()) + "\n";
  for (const Rec& r : recs)
    t += std::to_string(r[0]) + "\t" + std::to_string(r[1]) + "\t" + std::to_string(r[2]) + "\t" +
         std::to_string(r[3]) + "\n";
  return t;
}

// The records of a fault list written by the master (history line and
// header skipped).
std::vector<Rec> flt_records(const std::filesystem::path& file) {
  std::istringstream in(kyp::test::read_file(file));
  std::vector<Rec> out;
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) == 0) continue;
    if (!header) {
      header = true;
      continue;
    }
    Rec r{};
    std::istringstream w(line);
    w >> r[0] >> r[1] >> r[2] >> r[3];
    out.push_back(r);
  }
  return out;
}

// A master state in a scratch folder over the input list `db` (model "m",
// read as the master reads it), with one local worker.
class DfsimMasterState : public testing::Test {
 protected:
  void load(const std::vector<Rec>& db) {
    dfsim = dfsim_state{};
    build_merge_table();
    dfsim.ModelName = dfsim.runId = "m";
    dfsim.FltInFile = "m.flt";
    kyp::test::write_file(dir / "m.flt", flt_text(db));
    read_fault_database();
    build_merge_index();
    dfsim.Slaves.assign(1, slave_record{});
    dfsim.Slaves[0].host = "localhost";
  }
  void SetUp() override {
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    dfsim = dfsim_state{};
  }
  kyp::test::TempDir dir;
  std::filesystem::path old;
};

// A worker's list is in element, pin and type order whatever the shuffle;
// records of one key keep their order in the share, also when the input
// list is in no order.
TEST_F(DfsimMasterState, SharesInKeyOrder) {
  struct Case {
    const char* what;
    std::vector<Rec> db;
    std::vector<int> shuffled;  // FltIndex
    std::vector<dfsim_range> ranges;
    std::vector<Rec> expected;
  } cases[] = {
      {"list in key order",
       {{1, 1, 0, 0}, {1, 1, 1, 0}, {1, 2, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}},
       {4, 0, 3, 2, 1},
       {{0, 2}, {3, 2}},
       {{1, 1, 0, 0}, {1, 1, 1, 0}, {1, 2, 0, 0}, {3, 1, 1, 0}}},
      {"list in no order, a key twice, a negative pin",
       {{9, 1, 0, 0}, {2, 1, 1, 5}, {2, 1, 0, 0}, {2, -1, 0, 0}, {2, 1, 1, 3}, {7, 1, 0, 0}},
       {4, 5, 0, 1, 3, 2},
       {{0, 6}},
       {{2, -1, 0, 0}, {2, 1, 0, 0}, {2, 1, 1, 3}, {2, 1, 1, 5}, {7, 1, 0, 0}, {9, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    load(c.db);
    dfsim.FltIndex = c.shuffled;
    select_faults(0, c.ranges, "share.flt");
    EXPECT_EQ(flt_records(dir / "share.flt"), c.expected) << c.what;
    EXPECT_EQ(dfsim.Slaves[0].assigned, static_cast<int>(c.expected.size())) << c.what;
  }
}

// A pass's result merges through the (element, pin, type) index: into the
// first record of a key, by the merge table, keys the database lacks left
// out; the coverage counts follow; a result that lacks a fault of the
// assignment changes nothing.
TEST_F(DfsimMasterState, MergeThroughTheIndex) {
  load({{5, 1, 0, UNDETECTED}, {2, 1, 0, UNDETECTABLE}, {2, 1, 1, UNDETECTED}, {3, 1, 0, DETECTED},
        {2, 1, 1, UNDETECTED}, {4, 1, 0, UNDETECTED}});
  ASSERT_EQ(dfsim.cum_det, 1);
  dfsim.FltIndex = {0, 1, 2, 4, 5};
  slave_record& s = dfsim.Slaves[0];
  const auto pass = [&](const std::vector<Rec>& result, std::vector<dfsim_range> ranges) {
    ++s.pass;
    s.ranges = ranges;
    s.assigned = 0;
    for (const dfsim_range& r : ranges) s.assigned += r.count;
    const std::string p = "mslave_0_" + std::to_string(s.pass);
    std::filesystem::create_directory(dir / p);
    kyp::test::write_file(dir / p / "m.out.flt", flt_text(result));
    return merge_results(0);
  };
  // Faults 0, 1, 2 and 4 (of key 2 1 1, whose first record takes the
  // status); 4 1 0 is not in this assignment.
  EXPECT_TRUE(pass({{2, 1, 0, DETECTED}, {2, 1, 1, SUSPENDED}, {2, 1, 1, PROBABLE}, {5, 1, 0, HYPERACTIVE},
                    {8, 1, 0, DETECTED}},
                   {{0, 4}}));
  // The first record of 2 1 1 in the result is SUSPENDED: both faults of
  // that key count as not simulated.
  EXPECT_EQ(dfsim.not_simulated, 2);
  EXPECT_EQ(dfsim.simulated, 4);
  EXPECT_EQ(dfsim.cum_det, 1);
  EXPECT_EQ(dfsim.cum_prob, 1);
  // The lacking 4 1 0 fails the pass.
  EXPECT_FALSE(pass({{5, 1, 0, DETECTED}}, {{4, 1}}));
  EXPECT_EQ(dfsim.simulated, 4);
  EXPECT_TRUE(pass({{4, 1, 0, DETECTED}, {2, 1, 1, DETECTED}}, {{4, 1}}));
  EXPECT_EQ(dfsim.cum_det, 3);
  EXPECT_EQ(dfsim.cum_prob, 0);
  ASSERT_TRUE(dfsim.cumul_dirty);
  dfsim_write_cumulative();
  EXPECT_EQ(flt_records(dir / "m.out.flt"),
            (std::vector<Rec>{{5, 1, 0, HYPERACTIVE}, {2, 1, 0, UNEXPECTED}, {2, 1, 1, DETECTED}, {3, 1, 0, DETECTED},
                              {2, 1, 1, UNDETECTED}, {4, 1, 0, DETECTED}}));
}

TEST(DfsimHosts, NamesAndQuoting) {
  struct Case {
    const char* host;
    bool valid;
  } cases[] = {{"node-1.example.com", true}, {"n_2", true},  {"-oProxyCommand=x", false},
               {"a;b", false},                {"a b", false}, {"", false}, {"$(x)", false}};
  for (const Case& c : cases) EXPECT_EQ(dfsim_valid_host(c.host), c.valid) << c.host;
  EXPECT_EQ(dfsim_shell_quote("plain"), "'plain'");
  EXPECT_EQ(dfsim_shell_quote("it's $HOME; rm"), "'it'\\''s $HOME; rm'");
  EXPECT_EQ(dfsim_shell_quote("a!b"), "'a'\\!'b'");
  EXPECT_EQ(dfsim_shell_quote("two\nlines"), "");
  EXPECT_EQ(dfsim_remote_line("/d", "/r", "/r/bin", {"p", "x\ty"}), "");
}

// The remote start line run by a Bourne shell and by a C shell (when tcsh
// is installed): both reach the folder, set KYP_ROOT and PATH and pass every
// word unchanged, whatever quotes, blanks, "$", "!" or "`" it holds.
TEST(DfsimHosts, RemoteLineUnderBothShellFamilies) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("dfsim_line_" + std::to_string(::getpid()));
  const std::filesystem::path dir = base / "it's a $dir !x";
  std::filesystem::create_directories(dir);
  const std::string root = "/opt/k 'y'!";
  const std::vector<std::string> words = {"a b", "it's", "$HOME", "!x", "!!", "`id`", "\\", "\"q\"", "*", ";"};
  std::vector<std::string> command = {"/bin/sh", "-c",
                                      "printf '%s\\n' \"$PWD\" \"$KYP_ROOT\" \"${PATH%%:/usr*}\"; printf '[%s]' \"$@\"",
                                      "sh"};
  command.insert(command.end(), words.begin(), words.end());
  const std::string line = dfsim_remote_line(dir.string(), root, root + "/bin", command);
  ASSERT_FALSE(line.empty());
  std::string expected = dir.string() + "\n" + root + "\n" + root + "/bin:" + root + "/pub\n";
  for (const std::string& w : words) expected += "[" + w + "]";
  std::vector<std::string> shells = {"/bin/sh"};
  for (const char* tcsh : {"/usr/bin/tcsh", "/bin/tcsh"})
    if (shells.size() == 1 && ::access(tcsh, X_OK) == 0) shells.push_back(tcsh);
  if (shells.size() == 1) std::cout << "tcsh is not installed: the line is checked under /bin/sh only\n";
  for (const std::string& shell : shells) {
    const std::string cmd = shell + " -c " + dfsim_shell_quote(line) + " 2>&1";
    // The outer quoting is for the Bourne shell popen runs; the line itself
    // reaches `shell` as its one argument.
    FILE* p = ::popen(("PATH=/usr/bin:/bin " + cmd).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    for (size_t k; (k = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
    EXPECT_EQ(::pclose(p), 0) << shell << "\n" << line << "\n" << out;
    EXPECT_EQ(out, expected) << shell << "\n" << line;
  }
  std::filesystem::remove_all(base);
}

// The argument line reads back into the words it was made of; plain words
// go as they are.
TEST(DfsimArguments, LineRoundTrip) {
  const std::vector<std::vector<std::string>> cases = {
      {"c17", "-vector_file", "in.vec"},
      {"c17", "-vector_file", "my vec.vec", "-x", "tab\there"},
      {"m", "", "\"quoted\"", "back\\slash", "a\"b", "end\\"},
  };
  for (const auto& words : cases) {
    const std::string line = dfsim_join_argument_line(words);
    std::vector<std::string> back;
    std::string error;
    EXPECT_TRUE(dfsim_split_argument_line(line, back, error)) << line << ": " << error;
    EXPECT_EQ(back, words) << line;
  }
  EXPECT_EQ(dfsim_join_argument_line(cases[0]), "c17 -vector_file in.vec");
  EXPECT_EQ(dfsim_join_argument_line(cases[1]), "c17 -vector_file \"my vec.vec\" -x \"tab\there\"");
  std::vector<std::string> back;
  std::string error;
  for (const char* bad : {"c17 \"open", "c17 \"a\"b", "c17 \"a\\\""})
    EXPECT_FALSE(dfsim_split_argument_line(bad, back, error)) << bad;
}

}  // namespace
