// Toggle counting and toggle-select strobing end to end: kyp_lsim runs
// compiled ISCAS circuits with a VCD dump; toggle_oracle.py derives the
// toggle counts and the per-net values at chosen vectors from that dump
// (the VCD writer and the toggle counter are separate code), and the
// .tog, .ttt, .tgs and .tss files must agree with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/testmode/sim_toggle.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::vector<std::vector<std::string>> rows_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::vector<std::string> w;
    for (std::string x; l >> x;) w.push_back(x);
    if (!w.empty()) rows.push_back(w);
  }
  return rows;
}

// A folder with a compiled ISCAS circuit and random vectors.
struct Circuit : kyp::test::Workspace {
  std::string model;
  bool ok = false;

  std::string effort;  // TOG_IDDQ_EFFORT of the simulator runs, when not empty
  std::string program = "kyp_lsim";

  kyp::test::RunResult run(const std::vector<std::string>& argv) const {
    std::map<std::string, std::string> env;
    if (!effort.empty()) env["TOG_IDDQ_EFFORT"] = effort;
    return Workspace::run(argv, "", env);
  }
  Circuit(const fs::path& circuits, const std::string& m, int inputs, int vectors) : model(m) {
    fs::copy_file(circuits / "iscas85" / (m + ".v"), dir / (m + ".v"));
    auto r = run({kyp::test::bin("vlcc"), m + ".v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (r.status != 0) return;
    uint32_t x = 12345;
    std::string vec;
    for (int v = 0; v < vectors; ++v) {
      for (int i = 0; i < inputs; ++i) {
        x = x * 1103515245u + 12345u;
        vec += ((x >> 16) & 1) ? '1' : '0';
      }
      vec += '\n';
    }
    kyp::test::write_file(dir / "in.vec", vec);
    ok = true;
  }
  // kyp_lsim with the start-up commands.
  kyp::test::RunResult lsim_run(const std::string& init, std::vector<std::string> extra = {}) const {
    kyp::test::write_file(dir / "v.init", init);
    std::vector<std::string> argv = {kyp::test::bin(program), model, "-vector_file", "in.vec", "-init_file",
                                     "v.init", "-spt", "null", "-log_file", "null"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv);
  }
  // The same, expected to end well; its output.
  std::string lsim(const std::string& init, std::vector<std::string> extra = {}) const {
    auto r = lsim_run(init, std::move(extra));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out + r.err;
  }
  std::string oracle(std::vector<std::string> args) const {
    args.insert(args.begin(), (kyp::test::source_dir() / "sim/testmode/tests/toggle_oracle.py").string());
    args.insert(args.begin(), "python3");
    auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out;
  }
  std::string read(const std::string& ext) const { return kyp::test::read_file(dir / (model + ext)); }
};

// The .tog counts of every net and the .ttt totals equal the VCD's.
class ToggleCounts : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(ToggleCounts, EqualTheCountsOfTheValueChangeDump) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Circuit c(circuits, GetParam().first, GetParam().second, 80);
  ASSERT_TRUE(c.ok);
  c.lsim("toggle_count on net_names\nvcd on\n");
  std::map<std::string, std::vector<std::string>> expected;
  std::string toggled, nets;
  for (const auto& w : rows_of(c.oracle({"counts", c.model + ".vcd"}))) {
    if (w[0] == "toggled") toggled = w[1];
    else if (w[0] == "nets") nets = w[1];
    else expected[w[3]] = {w[0], w[1], w[2]};
  }
  std::map<std::string, std::vector<std::string>> got;
  const std::string tog = c.read(".tog");
  ASSERT_TRUE(has(tog, "-- TOGGLE COUNTS (format: sum  toggle_to_0  toggle_to_1  net_name)\n")) << tog;
  for (const auto& w : rows_of(tog))
    if (w[0] != "--") got[w[3]] = {w[0], w[1], w[2]};
  EXPECT_EQ(got, expected);
  // The curve: the toggled-net count grows line by line; the last line
  // holds the dump's totals, then "EOF".
  const auto ttt = rows_of(c.read(".ttt"));
  ASSERT_GE(ttt.size(), 2u);
  EXPECT_EQ(ttt.back(), std::vector<std::string>{"EOF"});
  const auto& last = ttt[ttt.size() - 2];
  EXPECT_EQ(last[1], "80");  // the final line names the last vector
  EXPECT_EQ(last[2], toggled);
  EXPECT_EQ(last[4], nets);
  for (size_t i = 1; i + 2 < ttt.size(); ++i) EXPECT_LT(std::stoi(ttt[i - 1][2]), std::stoi(ttt[i][2]));
}

INSTANTIATE_TEST_SUITE_P(Iscas, ToggleCounts, testing::Values(std::pair{"c432", 36}, std::pair{"c880", 60}),
                         [](const auto& info) { return std::string(info.param.first); });

// The selected vectors listed in a .tgs file.
std::vector<std::string> tgs_vectors(const std::string& tgs) {
  std::vector<std::string> v;
  for (const auto& w : rows_of(tgs))
    if (w.size() == 4 && w[0] == "--" && w[1].find_first_not_of("0123456789") == std::string::npos) v.push_back(w[1]);
  return v;
}

// Effort "lousy" takes the first three vectors; "accurate" gives .tss
// statuses and totals equal to the dump's values at the chosen vectors, and
// a second run with -tssin_file carries the coverage in.
TEST(ToggleSelect, StrobesAndStatusesEqualTheDumpsValues) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Circuit c(circuits, "c432", 36, 40);
  ASSERT_TRUE(c.ok);
  c.program = "kyp_iddq";  // the IDDQ simulator reads -tssin_file
  // Four equal vectors: "lousy" takes the first three although they add
  // nothing, "accurate" only the first.
  const std::string random = kyp::test::read_file(c.dir / "in.vec");
  const std::string first = random.substr(0, random.find('\n') + 1);
  kyp::test::write_file(c.dir / "in.vec", first + first + first + first);
  c.effort = "lousy";
  c.lsim("toggle_select 3\n");
  EXPECT_EQ(tgs_vectors(c.read(".tgs")), (std::vector<std::string>{"1", "2", "3"}));
  c.effort = "accurate";
  c.lsim("toggle_select 3\n");
  EXPECT_EQ(tgs_vectors(c.read(".tgs")), (std::vector<std::string>{"1"}));
  kyp::test::write_file(c.dir / "in.vec", random);

  const std::string out = c.lsim("toggle_select 4\ncheck_toggle_strobe on\nvcd on\n");
  const std::string tgs = c.read(".tgs");
  const auto chosen = tgs_vectors(tgs);
  ASSERT_FALSE(chosen.empty()) << tgs;
  EXPECT_LE(chosen.size(), 4u);
  std::vector<std::string> args = {"status", "c432.vcd"};
  args.insert(args.end(), chosen.begin(), chosen.end());
  std::map<std::string, std::string> expected;
  std::string zeros, ones;
  for (const auto& w : rows_of(c.oracle(args))) {
    if (w[0] == "zeros") zeros = w[1];
    else if (w[0] == "ones") ones = w[1];
    else expected[w[0]] = w[1];
  }
  std::map<std::string, std::string> got;
  const std::string tss = c.read(".tss");
  for (const auto& w : rows_of(tss))
    if (w[0] != "--") got[w[0]] = w[1];
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(has(out, "NUMBER OF TOGGLE SELECT 0 DETECTS  = " + zeros + "\n")) << out;
  EXPECT_TRUE(has(out, "NUMBER OF TOGGLE SELECT 1 DETECTS  = " + ones + "\n")) << out;
  EXPECT_TRUE(has(tgs, "Cumul. Coverage  \n")) << tgs;

  // The second run starts from the first run's statuses.
  fs::copy_file(c.dir / "c432.tss", c.dir / "first.tss");
  const std::string again = c.lsim("toggle_select 2\n", {"-tssin_file", "first.tss"});
  EXPECT_TRUE(has(c.read(".tgs"), "Cumul. Coverage (this run)\n"));
  const auto second = tgs_vectors(c.read(".tgs"));
  args = {"status", "c432.vcd"};
  args.insert(args.end(), chosen.begin(), chosen.end());
  args.insert(args.end(), second.begin(), second.end());
  for (const auto& w : rows_of(c.oracle(args))) {
    if (w[0] == "zeros") {
      EXPECT_TRUE(has(again, "NUMBER OF TOGGLE SELECT 0 DETECTS  = " + w[1] + "\n")) << again;
    } else if (w[0] == "ones") {
      EXPECT_TRUE(has(again, "NUMBER OF TOGGLE SELECT 1 DETECTS  = " + w[1] + "\n")) << again;
    }
  }
}

// Commands: limits below the selected count, check words, the forced-mode
// table growth is covered by the run; here the command texts and messages.
TEST(ToggleCommands, WordsMessagesAndTheCountingOnlySetUp) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Circuit c(circuits, "c17", 5, 6);
  ASSERT_TRUE(c.ok);
  // Set-up for counting only, then a limit between runs: no strobe table,
  // no crash, no toggle-select files.
  std::string out = c.lsim(
      "toggle_count on bogus\ncheck_toggle_strobe allow_events\ncheck_toggle_strobe on allow_events nonsense\n"
      "toggle_select -1\ntoggle_select x\nrun 2\ntoggle_select 2\nrun\n");
  EXPECT_TRUE(has(out, "Invalid toggle_count command option 'bogus'. Ignored.")) << out;
  EXPECT_TRUE(has(out, "Validate circuit for IDDQ toggle select strobing option is all. The report option is summary.\n"
                       "The validate allow events option is off"))
      << out;
  EXPECT_TRUE(has(out, "Validate circuit for IDDQ toggle select strobing option is on. The report option is summary.\n"
                       "The validate allow events option is on"))
      << out;
  EXPECT_TRUE(has(out, "Invalid check_toggle_strobe command option 'nonsense'. Ignored.")) << out;
  EXPECT_TRUE(has(out, "IDDQ toggle select strobe limit value must be greater than or equal to 0.")) << out;
  EXPECT_TRUE(has(out, "Number of IDDQ toggle select strobes limit is 2.\n")) << out;
  EXPECT_FALSE(fs::exists(c.dir / "c17.tgs"));
  EXPECT_TRUE(fs::exists(c.dir / "c17.tog"));

  // Three strobes selected, then a limit of 1: 22056 with 3 and 1.
  c.effort = "lousy";
  out = c.lsim("toggle_select 3\nrun\ntoggle_select 1\nset_toggle_strobe vector 1\ntoggle_select 4\n");
  c.effort.clear();
  EXPECT_TRUE(has(out, "3 vectors (more than 1) already selected.")) << out;
  EXPECT_TRUE(has(out, "Number of IDDQ toggle select strobes limit is 3.\n")) << out;
  EXPECT_TRUE(has(out, "When set_toggle_strobe is used, the toggle_select option will be ignored.")) << out;

  // No observed toggles: "NO NETS TOGGLED", the curve's final line only.
  kyp::test::write_file(c.dir / "in.vec", "00000\n00000\n");
  c.lsim("toggle_count on\ntoggle_count now\n");
  EXPECT_EQ(c.read(".tog"), "\nNO NETS TOGGLED\n");
}

// A toggle output that cannot be opened (a folder in its place) or written
// (a link to /dev/full) warns and fails the run; the other output is
// written whole.
TEST(ToggleOutputs, UnwritableOutputFailsTheRun) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Circuit c(circuits, "c17", 5, 6);
  ASSERT_TRUE(c.ok);
  struct Case {
    const char* name;
    bool folder;  // else a link to /dev/full
    const char* message;
    const char* other;
  };
  const Case cases[] = {
      {"c17.ttt", true, "<22064> WARNING: Cannot open output file 'c17.ttt'.", "c17.tog"},
      {"c17.tog", true, "<22066> WARNING: Cannot open output file 'c17.tog'.", "c17.ttt"},
      {"c17.ttt", false, "<22064> WARNING: Cannot open output file 'c17.ttt'.", "c17.tog"},
      {"c17.tog", false, "<22066> WARNING: Cannot open output file 'c17.tog'.", "c17.ttt"},
  };
  for (const Case& k : cases) {
    if (!k.folder && !fs::exists("/dev/full")) continue;
    for (const char* f : {"c17.ttt", "c17.tog"}) fs::remove_all(c.dir / f);
    if (k.folder) fs::create_directory(c.dir / k.name);
    else fs::create_symlink("/dev/full", c.dir / k.name);
    const auto r = c.lsim_run("toggle_count on\n");
    EXPECT_EQ(r.status, 18) << k.name << "\n" << r.out << r.err;
    EXPECT_TRUE(has(r.out + r.err, k.message)) << k.name << "\n" << r.out << r.err;
    const std::string other = kyp::test::read_file(c.dir / k.other);
    EXPECT_TRUE(has(other, k.other == std::string("c17.ttt") ? "EOF\n" : "TOGGLE COUNTS")) << k.name << other;
    if (k.folder) {
      EXPECT_TRUE(fs::is_directory(c.dir / k.name)) << k.name;
    }
  }
  // Both writable: the run ends well.
  for (const char* f : {"c17.ttt", "c17.tog"}) fs::remove_all(c.dir / f);
  EXPECT_EQ(c.lsim_run("toggle_count on\n").status, 0);
}

// Tab runs of the .tss columns.
TEST(ToggleTabs, RunsToTheColumn) {
  EXPECT_EQ(toggle_tab_run(40, 40), "\t");
  EXPECT_EQ(toggle_tab_run(39, 40), "\t");
  EXPECT_EQ(toggle_tab_run(8, 40), "\t\t\t\t");
  EXPECT_EQ(toggle_tab_run(11, 32), "\t\t\t");
  EXPECT_EQ(toggle_tab_run(50, 40), "\t");
}

}  // namespace
