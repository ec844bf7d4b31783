// Distributed fault simulation end to end: the installed kyp_vozo as master
// (-distconfig) with local workers (the installed kyp_fsimslave, or the
// stand-in worker tests/data/fake_worker.py) on ISCAS circuits compiled by
// the installed vlcc. The cumulative fault list must give every fault the
// status of a one-process run (compared by tests/data/flt_compare.py), also
// when a worker is killed or stopped (tests/data/dfsim_driver.py disturbs
// the running master); failures, signals, foreign connections and bad
// settings are checked by their messages and exit statuses.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "sim/kernel/tests/fault_dut.h"

namespace {

using namespace fault_dut;
namespace fs = std::filesystem;

fs::path data_dir() { return kyp::test::source_dir() / "sim/control/tests/data"; }

struct Dist {
  Dut d;

  // The one-process result, kept as single.flt.
  void single(std::vector<std::string> extra = {}) {
    auto r = d.vozo(extra);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    fs::copy_file(d.dir / (d.model + ".out.flt"), d.dir / "single.flt", fs::copy_options::overwrite_existing);
    fs::remove(d.dir / (d.model + ".out.flt"));
  }

  // A configuration of `workers` local hosts with a share each; hosts whose
  // program is the stand-in worker get their own program directory.
  void config(int workers, int share, const std::string& fake_dir = "", int fakes = 0) {
    std::string text = "# test hosts\n\n";
    for (int i = 0; i < workers; ++i) {
      const bool fake = i < fakes;
      text += std::string(i % 2 ? "127.0.0.1" : "localhost") + "\t" + std::to_string(share) + "  " +
              kyp::test::kyp_root().string() + (fake ? " " + fake_dir : "") + "\n";
    }
    kyp::test::write_file(d.dir / "dist.cfg", text);
  }

  // Installs the stand-in worker as <dir>/kyp_fsimslave.
  std::string fake_dir() {
    const fs::path dir = d.dir / "fake";
    fs::create_directories(dir);
    fs::copy_file(data_dir() / "fake_worker.py", dir / "kyp_fsimslave", fs::copy_options::overwrite_existing);
    fs::permissions(dir / "kyp_fsimslave", fs::perms::owner_all);
    return dir.string();
  }

  std::vector<std::string> master(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), d.model, "-vector_file", "in.vec", "-distconfig",
                                     "dist.cfg"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  kyp::test::RunResult run(const std::vector<std::string>& argv, std::map<std::string, std::string> env = {}) {
    kyp::test::RunOptions opt;
    opt.cwd = d.dir.path();
    opt.env = std::move(env);
    auto r = kyp::test::run(argv, opt);
    if (r.status != 0)  // the first worker log helps to see why
      for (const auto& e : fs::directory_iterator(d.dir.path()))
        if (e.path().extension() == ".log" && e.path().filename().string().find("slave_") != std::string::npos) {
          r.err += "\n--- " + e.path().filename().string() + ":\n" + kyp::test::read_file(e.path()).substr(0, 2000);
          break;
        }
    return r;
  }

  // flt_compare.py of the one-process and the cumulative result.
  void expect_same_statuses(const std::string& what) {
    auto c = run({"python3", (data_dir() / "flt_compare.py").string(), "single.flt", d.model + ".out.flt"});
    EXPECT_EQ(c.status, 0) << what << ": " << c.out << c.err;
    std::cout << d.model << " " << what << ": " << c.out;
  }

  // No pass directory, worker directory or input list is left behind.
  void expect_clean() {
    for (const auto& e : fs::directory_iterator(d.dir.path())) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(e.is_directory() && name.rfind(d.model + "slave_", 0) == 0) << name;
      EXPECT_EQ(name.find(".in.flt"), std::string::npos) << name;
    }
  }
};

struct EqCase {
  const char* circuit;
  int vectors;
  int share;
};
void PrintTo(const EqCase& c, std::ostream* os) { *os << c.circuit; }

class DfsimEquivalence : public testing::TestWithParam<EqCase> {};

// One process, 2 and 4 local workers: the same status for every fault.
TEST_P(DfsimEquivalence, WorkersGiveTheStatusesOfOneProcess) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const EqCase& c = GetParam();
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, c.circuit, c.vectors, 21, "iscas89"));
  ASSERT_NO_FATAL_FAILURE(t.single());
  for (const int workers : {2, 4}) {
    t.config(workers, c.share);
    auto r = t.run(t.master());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Composite simulation took"), std::string::npos) << r.out;
    t.expect_same_statuses(std::to_string(workers) + " workers");
    t.expect_clean();
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas89, DfsimEquivalence,
                         testing::Values(EqCase{"s1423", 60, 500}, EqCase{"s1488", 60, 500},
                                         EqCase{"s38417", 20, 9000}),
                         [](const testing::TestParamInfo<EqCase>& info) { return std::string(info.param.circuit); });

// A worker killed after its first status line, or stopped until the
// time-out kills it: its faults go back and the run still gives the
// statuses of one process. (A failed pass keeps its directory, input list
// and log for inspection.)
TEST(DfsimFailures, KilledAndStoppedWorkersLoseNoFault) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "s38417", 30, 5, "iscas89"));
  ASSERT_NO_FATAL_FAILURE(t.single());
  t.config(2, 20000);
  struct Case {
    const char* signal;
    const char* message;
  } cases[] = {{"KILL", "[local] job on localhost exited with code 9 "}, {"STOP", "Timeout on slave number 0"}};
  for (const Case& c : cases) {
    fs::remove(t.d.dir / "status.txt");
    std::vector<std::string> argv = {"python3", (data_dir() / "dfsim_driver.py").string(), "kill", "0", c.signal, "--"};
    for (const std::string& w : t.master({"-status", "status.txt"})) argv.push_back(w);
    auto r = t.run(argv, {{"KYP_VOZO_TIMEOUT", "3"}});
    EXPECT_NE(r.out.find("signalled worker 0"), std::string::npos) << c.signal << ": " << r.out << r.err;
    EXPECT_NE(r.out.find("exit 0"), std::string::npos) << c.signal << ": " << r.out;
    const std::string out = kyp::test::read_file(t.d.dir / "master.out");
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    t.expect_same_statuses(c.signal);
  }
}

// SIGTERM once every share is out: the faults of the running passes were
// never simulated, so the run fails.
TEST(DfsimFailures, TerminationWithPassesRunningFails) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "s38417", 150, 5, "iscas89"));
  t.config(2, 70000);
  std::vector<std::string> argv = {"python3", (data_dir() / "dfsim_driver.py").string(), "term", "--"};
  for (const std::string& w : t.master({"-status", "status.txt"})) argv.push_back(w);
  auto r = t.run(argv);
  EXPECT_NE(r.out.find("terminated the master"), std::string::npos)
      << r.out << r.err << kyp::test::read_file(t.d.dir / "master.out") << kyp::test::read_file(t.d.dir / "master.err");
  EXPECT_NE(r.out.find("exit 1"), std::string::npos) << r.out;
  EXPECT_NE(kyp::test::read_file(t.d.dir / "master.out").find("Interrupt received - aborting simulation"),
            std::string::npos);
  EXPECT_NE(kyp::test::read_file(t.d.dir / "master.err").find("FAILED:"), std::string::npos);
}

// A host whose program reports ready and then always fails is given up
// after its fourth failure; alone, it leaves the faults unsimulated.
TEST(DfsimFailures, FailingHostIsGivenUpAfterFourFailures) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  t.config(1, 10, t.fake_dir(), 1);
  auto r = t.run(t.master(), {{"FAKE_MODE", "fail"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("[local] Host localhost has had 4 failures - giving up on it"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("FAILED:  36 faults were never simulated to completion"), std::string::npos) << r.err;
  // The cumulative list is still the whole list.
  int header = 0;
  EXPECT_EQ(read_flt(t.d.dir / "c17.out.flt", &header).size(), 36u);
}

// A worker that never reports ready is killed at the time-out and its host
// is not started again; a pass whose result lacks a fault of its share is a
// failed pass. Alone, either host leaves the faults unsimulated.
TEST(DfsimFailures, SilentWorkerAndIncompleteResult) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  t.config(1, 100, t.fake_dir(), 1);
  auto r = t.run(t.master(), {{"FAKE_MODE", "silent"}, {"KYP_VOZO_TIMEOUT", "2"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Timeout on slave number 0 running on localhost after 2 seconds inactivity."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("simulation never started"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("FAILED:  36 faults"), std::string::npos) << r.err;

  r = t.run(t.master(), {{"FAKE_MODE", "truncate"}, {"FAKE_RECORD", (t.d.dir / "l.txt").string()},
                         {"FAKE_VOZO", kyp::test::bin("kyp_vozo")}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("lacks 1 faults of the assignment"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("has had 4 failures - giving up on it"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Cumul. coverage"), std::string::npos) << r.out;
}

// Foreign connections (wrong token, foreign worker number, messages before
// Slave_Ready, an oversized message, a zero byte) and a Slave_Ready split
// over two sends change nothing; the run works with a PATH that holds no
// shell or file tools.
TEST(DfsimFailures, RawClientsChangeNothing) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "s1423", 30, 9, "iscas89"));
  ASSERT_NO_FATAL_FAILURE(t.single());
  t.config(2, 300, t.fake_dir(), 1);
  auto r = t.run(t.master(), {{"FAKE_MODE", "mischief"}, {"FAKE_VOZO", kyp::test::bin("kyp_vozo")}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* m : {"with a wrong token refused", "is not a configured worker", "on another connection ignored",
                        "Message buffer Overflow.", "Illegal message received: type=Hello"})
    EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
  t.expect_same_statuses("foreign connections");
  t.expect_clean();

  // No sh, cp, sort or rm reachable: only the real programs by path.
  t.config(2, 300);
  r = t.run(t.master(), {{"PATH", "/nonexistent"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  t.expect_same_statuses("PATH without tools");
  t.expect_clean();
}

// The words the workers receive: only options of their second pass, under
// their full names, with their values; the master's own options in any
// case and prefix; -i ignored with its message.
TEST(DfsimSetup, ArgumentLineOfTheWorkers) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  t.config(1, 100, t.fake_dir(), 1);
  const std::string record = (t.d.dir / "lines.txt").string();
  auto r = t.run({kyp::test::bin("kyp_vozo"), "-Vector_file", "in.vec", "-HARD", "3", "-distconf", "dist.cfg",
                  "-outm", "run1_", "-i", "-noresim", "none", "c17"},
                 {{"FAKE_MODE", "record"}, {"FAKE_RECORD", record}, {"FAKE_VOZO", kyp::test::bin("kyp_vozo")}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Distributed mode of kyp_vozo does not support the -i option. Ignored ...\n"),
            std::string::npos);
  EXPECT_EQ(kyp::test::read_file(record),
            "c17 -vector_file in.vec -hard 3 -fault_file c17_localhost_0_1.in.flt -outmodel run1_slave_0/c17\n");
  EXPECT_TRUE(fs::exists(t.d.dir / "run1_.out.flt"));
  EXPECT_TRUE(fs::exists(t.d.dir / "run1_slave_0_1.log"));

  // Words that no worker option takes stop the master before any worker.
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {"-hard", "3", "-fault_file", "c17.flt", "-nosuchoption"}, {"second_model"}}) {
    std::vector<std::string> argv = t.master(extra);
    r = t.run(argv);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(t.d.dir / "c17slave_0_1.log"));
  }
}

// The worker against a stand-in master (tests/data/fake_master.py): its
// Slave_Ready carries the token from its standard input, it reads an answer
// split over receives, refuses a line a worker may not run, ends on "NULL"
// and fails when the connection ends before the zero byte.
TEST(DfsimWorker, HandshakeAnswers) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  fs::copy_file(t.d.dir / "c17.flt", t.d.dir / "share.flt");
  struct Case {
    const char* answer;
    int status;
    const char* text;  // in the stand-in master's report
  } cases[] = {
      {"c17 -vector_file in.vec -fault_file share.flt -outmodel out1", 0, "done: Slave_Done 0 0"},
      {"NULL", 0, "Slave terminated upon request from Master Controller."},
      {"c17 -vector_file in.vec -outmodel out2", 1, "refused"},
      {"c17 -distconfig x.cfg -fault_file share.flt -outmodel out3", 1, "refused"},
      {"c17 -fault_file share.flt -outmodel out4 -i", 1, "refused"},
      {"-hard 2 -fault_file share.flt -outmodel out5", 1, "refused"},
      {"EOF", 1, "recv"},
  };
  for (const Case& c : cases) {
    auto r = t.run({"python3", (data_dir() / "fake_master.py").string(), kyp::test::bin("kyp_fsimslave"), "c17",
                    c.answer});
    EXPECT_NE(r.out.find("ready: Slave_Ready 0 "), std::string::npos) << c.answer << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(" tok123\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("exit " + std::to_string(c.status) + "\n"), std::string::npos) << c.answer << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.answer << "\n" << r.out;
  }
  int header = 0;
  EXPECT_EQ(read_flt(t.d.dir / "out1.out.flt", &header).size(), 36u);
}

// Configuration lines and -noresim words.
TEST(DfsimSetup, ConfigurationAndStatusLists) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  const std::string root = kyp::test::kyp_root().string();
  kyp::test::write_file(t.d.dir / "dist.cfg", "# comment\n"
                                              "-oProxyCommand=x 10 " + root + "\n"
                                              "local;host 10 " + root + "\n"
                                              "localhost 0 " + root + "\n"
                                              "localhost ten " + root + "\n"
                                              "localhost 10\n"
                                              "localhost 50 " + root + "\n");
  auto r = t.run(t.master());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (int line : {2, 3, 4, 5, 6})
    EXPECT_NE(r.err.find("Error parsing line number " + std::to_string(line) + " in config file dist.cfg. Skipping"),
              std::string::npos)
        << line << "\n" << r.err;
  EXPECT_EQ(r.err.find("line number 1 "), std::string::npos);
  EXPECT_EQ(r.err.find("line number 7 "), std::string::npos);

  struct Case {
    const char* list;
    const char* message;  // null: the run works
  } cases[] = {{"UND", "ERROR: Ambiguous fault status 'UND'"},
               {"A", "ERROR: Ambiguous fault status 'A'"},
               {"detected,xyz", "ERROR: Non-existant fault status 'xyz'"},
               {"none", nullptr},
               {"UNDETECTED,HYP", "ERROR: no undetected faults in input file"}};
  for (const Case& c : cases) {
    r = t.run(t.master({"-noresim", c.list}));
    if (c.message == nullptr) {
      EXPECT_EQ(r.status, 0) << c.list << r.out << r.err;
    } else {
      EXPECT_EQ(r.status, 1) << c.list;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.list << "\n" << r.err;
    }
  }
}

}  // namespace
