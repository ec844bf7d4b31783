// Distributed fault simulation end to end: the installed kyp_vozo as master
// (-distconfig) with local workers (the installed kyp_fsimslave, or the
// stand-in worker tests/data/fake_worker.py) on ISCAS circuits compiled by
// the installed vlcc. The cumulative fault list must give every fault the
// status of a one-process run (compared by tests/data/flt_compare.py), also
// when a worker is killed or stopped (tests/data/dfsim_driver.py disturbs
// the running master) and under hostile conditions (floods of silent
// connections, a low descriptor limit, workers started through a C shell,
// blanks in values, a host that never connects); failures, signals,
// foreign connections, a forged master and bad settings are checked by
// their messages and exit statuses.
#include <gtest/gtest.h>

#include <unistd.h>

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
  void config(int workers, int share, const std::string& fake_dir = "", int fakes = 0, const std::string& host = "",
              const std::string& root = kyp::test::kyp_root().string()) {
    std::string text = "# test hosts\n\n";
    for (int i = 0; i < workers; ++i) {
      const bool fake = i < fakes;
      const std::string name = !host.empty() ? host : i % 2 ? "127.0.0.1" : "localhost";
      text += name + "\t" + std::to_string(share) + "  " + root + (fake ? " " + fake_dir : "") + "\n";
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

// SIGTERM, SIGINT or SIGHUP once every share is out: the workers are
// killed, the faults of the running passes were never simulated, so the run
// fails with its accounting.
TEST(DfsimFailures, TerminationWithPassesRunningFails) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "s38417", 150, 5, "iscas89"));
  t.config(2, 70000);
  for (const char* sig : {"TERM", "INT", "HUP"}) {
    fs::remove(t.d.dir / "status.txt");
    std::vector<std::string> argv = {"python3", (data_dir() / "dfsim_driver.py").string(), "term", sig, "--"};
    for (const std::string& w : t.master({"-status", "status.txt"})) argv.push_back(w);
    auto r = t.run(argv);
    const std::string out = kyp::test::read_file(t.d.dir / "master.out");
    const std::string err = kyp::test::read_file(t.d.dir / "master.err");
    EXPECT_NE(r.out.find("terminated the master"), std::string::npos) << sig << "\n" << r.out << r.err << out << err;
    EXPECT_NE(r.out.find("exit 1"), std::string::npos) << sig << "\n" << r.out;
    EXPECT_NE(out.find("Interrupt received - aborting simulation"), std::string::npos) << sig << "\n" << out;
    EXPECT_NE(out.find("Composite simulation took"), std::string::npos) << sig << "\n" << out;
    // Every distributable fault is accounted for as never simulated.
    int header = 0;
    int distributable = 0;
    for (const FltRecord& rec : read_flt(t.d.dir / "s38417.flt", &header))
      if (rec.status != 1) ++distributable;  // DETECTED faults are not distributed
    EXPECT_NE(err.find("FAILED:  " + std::to_string(distributable) + " faults were never simulated to completion"),
              std::string::npos)
        << sig << "\n" << err;
  }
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

  // A pass whose folder is gone cannot be moved into place: said per pass.
  r = t.run(t.master(), {{"FAKE_MODE", "fail"}, {"FAKE_RMDIR", "1"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Failed to shift to c17slave_0_1\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("Failed to shift to c17slave_0_4\n"), std::string::npos) << r.out << r.err;
}

// A worker that never reports ready is killed at the time-out, which counts
// as a failure of its host: it is tried again until its fourth; a pass
// whose result lacks a fault of its share is a failed pass. Alone, either
// host leaves the faults unsimulated.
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
  EXPECT_NE(r.out.find("See c17slave_0_4.log"), std::string::npos) << "no fourth pass: " << r.out;
  EXPECT_NE(r.out.find("[local] Host localhost has had 4 failures - giving up on it"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("FAILED:  36 faults"), std::string::npos) << r.err;

  r = t.run(t.master(), {{"FAKE_MODE", "truncate"}, {"FAKE_RECORD", (t.d.dir / "l.txt").string()},
                         {"FAKE_VOZO", kyp::test::bin("kyp_vozo")}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("lacks 1 faults of the assignment"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("has had 4 failures - giving up on it"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Cumul. coverage"), std::string::npos) << r.out;
}

// A child the master did not start (a shell's background job inherited
// through exec) neither holds up the end of the run nor is reaped as a
// worker. The driver bounds the run and kills that child afterwards.
TEST(DfsimFailures, ChildNotStartedByTheMasterIsNotWaitedFor) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  ASSERT_NO_FATAL_FAILURE(t.single());
  t.config(1, 10);
  std::vector<std::string> argv = {"python3", (data_dir() / "dfsim_driver.py").string(), "wait", "60", "sleep.pid",
                                   "--", "sh", "-c", "sleep 300 & echo $! > sleep.pid; exec \"$0\" \"$@\""};
  for (const std::string& w : t.master()) argv.push_back(w);
  auto r = t.run(argv);
  const std::string out = kyp::test::read_file(t.d.dir / "master.out");
  EXPECT_NE(r.out.find("exit 0"), std::string::npos) << r.out << r.err << out;
  EXPECT_EQ(out.find("Don't know anything about slave process"), std::string::npos) << out;
  EXPECT_NE(out.find("Composite simulation took"), std::string::npos) << out;
  t.expect_same_statuses("a foreign child");
  t.expect_clean();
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

// Hostile conditions on s1423, each ending with the statuses of one
// process:
//   flood        a stranger keeps 1100 silent connections open (more than
//                the master's table holds) while the workers start
//   half_flood   the same, each connection sending half a Slave_Ready: a
//                worker's fresh connection is never the one closed for room
//   flood_ulimit the same 300 times over under a soft descriptor limit of 128
//   csh_ssh      remote hosts reached through a stand-in ssh that runs the
//                start line under tcsh, with quotes and "!" in the folder
//                and the installation root
//   blank_value  a vector file whose name holds a blank
//   slow_start   a second host that never connects: the run ends when the
//                first has done every fault, without waiting for it
struct HostileCase {
  const char* name;
  int workers;
  int fakes;              // hosts 0..fakes-1 run the stand-in worker
  const char* fake_mode;
  const char* flood;      // connections the flooding stand-in keeps open
  bool low_ulimit;
  bool remote;
  bool blank_value;
  const char* flood_text = "";  // what each flooding connection sends
  int share = 300;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class DfsimHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(DfsimHostile, RunGivesTheStatusesOfOneProcess) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const HostileCase& c = GetParam();
  if (c.remote && ::access("/usr/bin/tcsh", X_OK) != 0 && ::access("/bin/tcsh", X_OK) != 0)
    GTEST_SKIP() << "tcsh is not installed";
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "s1423", 30, 9, "iscas89"));
  ASSERT_NO_FATAL_FAILURE(t.single());
  std::map<std::string, std::string> env = {{"FAKE_MODE", c.fake_mode}, {"FAKE_FLOOD", c.flood},
                                            {"FAKE_FLOOD_TEXT", c.flood_text},
                                            {"FAKE_VOZO", kyp::test::bin("kyp_vozo")}, {"KYP_VOZO_TIMEOUT", "60"}};
  std::vector<std::string> extra;
  std::string host, root = kyp::test::kyp_root().string();
  if (c.remote) {
    // "127.1" is 127.0.0.1 to the resolver but not a name the master takes
    // for this host, so it goes through ssh: here the stand-in.
    host = "127.1";
    const fs::path bin = t.d.dir / "sshbin";
    fs::create_directories(bin);
    kyp::test::write_file(bin / "ssh", "#!/bin/sh\n"
                                       "while [ $# -gt 0 ] && [ \"$1\" != -- ]; do shift; done\n"
                                       "shift 2\n"
                                       "exec tcsh -c \"$*\"\n");
    fs::permissions(bin / "ssh", fs::perms::owner_all);
    env["PATH"] = bin.string() + ":" + std::getenv("PATH");
    env["KYP_DFSIM_STAGGER"] = "1";
    fs::create_directory_symlink(".", t.d.dir / "it's a !dir");
    fs::create_directory_symlink(root, t.d.dir / "k'y!root");
    root = (t.d.dir / "k'y!root").string();
    extra = {"-networkpath", (t.d.dir / "it's a !dir").string()};
  }
  if (c.fake_mode == std::string("silent")) {
    // The first host, a real worker, takes every fault in one share; the
    // second runs the stand-in that never connects.
    kyp::test::write_file(t.d.dir / "dist.cfg", "localhost 100000 " + root + "\nlocalhost 100000 " + root + " " +
                                                    t.fake_dir() + "\n");
  } else {
    t.config(c.workers, c.share, c.fakes > 0 ? t.fake_dir() : "", c.fakes, host, root);
  }
  std::vector<std::string> argv = t.master(extra);
  if (c.blank_value) {
    fs::copy_file(t.d.dir / "in.vec", t.d.dir / "my vec.vec");
    argv[3] = "my vec.vec";
  }
  if (c.low_ulimit) argv.insert(argv.begin(), {"sh", "-c", "ulimit -Sn 128 && exec \"$0\" \"$@\""});
  auto r = t.run(argv, env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("simulation never started"), std::string::npos)
      << r.out << r.err << "\n--- first passes:\n"
      << kyp::test::read_file(t.d.dir / "s1423slave_0_1.log").substr(0, 2000)
      << kyp::test::read_file(t.d.dir / "s1423slave_1_1.log").substr(0, 2000);
  EXPECT_EQ(r.out.find("Timeout on slave"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
  if (std::string(c.flood) != "0") {
    EXPECT_NE(r.err.find("Connection closed: "), std::string::npos) << r.err;
  }
  t.expect_same_statuses(c.name);
  t.expect_clean();
}

INSTANTIATE_TEST_SUITE_P(
    S1423, DfsimHostile,
    testing::Values(HostileCase{"flood", 2, 1, "flood", "1100", false, false, false},
                    HostileCase{"half_flood", 2, 1, "flood", "1500", false, false, false, "Slave_Ready 1 h", 40},
                    HostileCase{"flood_ulimit", 2, 1, "flood", "300", true, false, false},
                    HostileCase{"csh_ssh", 2, 0, "record", "0", false, true, false},
                    HostileCase{"blank_value", 2, 0, "record", "0", false, false, true},
                    HostileCase{"slow_start", 2, 0, "silent", "0", false, false, false}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A missing output folder stops the run before its first vector: the one
// process with the message its end would give, the master before any
// worker starts.
TEST(DfsimSetup, MissingOutputFolderStopsBeforeAnyVector) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  auto r = t.d.vozo({"-outmodel", "nodir/x"});
  EXPECT_EQ(r.status, 157) << r.out << r.err;
  EXPECT_NE(r.out.find("<21405> ABORT: Cannot open output file nodir/x.out.flt."), std::string::npos) << r.out;
  EXPECT_EQ(value_after(r.out, "NUMBER OF VECTORS"), 0) << r.out;
  t.config(1, 100);
  r = t.run(t.master({"-outmodel", "nodir/x"}));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("nodir/x.out.flt"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(t.d.dir / "nodir"));
}

// A configuration that is a device or a FIFO is refused before any worker
// starts: /dev/zero, a line without end, would fill the memory.
TEST(DfsimSetup, ConfigurationThatIsNoFileIsRefused) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  std::vector<std::string> argv = t.master();
  argv[5] = "/dev/zero";
  const auto r = t.run(argv);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("ERROR: config file /dev/zero is not a regular file"), std::string::npos) << r.err;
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
// Slave_Ready carries the first token from its standard input, it reads an
// answer split over receives and unquotes its words, refuses an answer that
// does not begin with the master's token (a forged filter runs no shell) or
// a line a worker may not run, ends on "NULL" and fails when the connection
// ends before the zero byte.
TEST(DfsimWorker, HandshakeAnswers) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dist t;
  ASSERT_NO_FATAL_FAILURE(t.d.prepare(circuits, "c17", 5, 3));
  fs::copy_file(t.d.dir / "c17.flt", t.d.dir / "share.flt");
  fs::copy_file(t.d.dir / "in.vec", t.d.dir / "in put.vec");
  struct Case {
    const char* answer;
    const char* token;  // heads the answer
    int status;
    const char* text;  // in the stand-in master's report
  } cases[] = {
      {"c17 -vector_file in.vec -fault_file share.flt -outmodel out1", "mtok456", 0, "done: Slave_Done 0 0"},
      {"c17 -vector_file \"in put.vec\" -fault_file share.flt -outmodel out7", "mtok456", 0, "done: Slave_Done 0 0"},
      {"NULL", "mtok456", 0, "Slave terminated upon request from Master Controller."},
      {"c17 -vector_file touch(forged) -fault_file share.flt -outmodel out6", "tok123", 1, "Answer refused"},
      {"NULL", "mtok45", 1, "Answer refused"},
      {"c17 -vector_file in.vec -outmodel out2", "mtok456", 1, "refused"},
      {"c17 -distconfig x.cfg -fault_file share.flt -outmodel out3", "mtok456", 1, "refused"},
      {"c17 -fault_file share.flt -outmodel out4 -i", "mtok456", 1, "refused"},
      {"-hard 2 -fault_file share.flt -outmodel out5", "mtok456", 1, "refused"},
      {"c17 -vector_file \"in.vec -fault_file share.flt -outmodel out8", "mtok456", 1, "refused"},
      {"EOF", "mtok456", 1, "recv"},
  };
  for (const Case& c : cases) {
    auto r = t.run({"python3", (data_dir() / "fake_master.py").string(), kyp::test::bin("kyp_fsimslave"), "c17",
                    c.answer, c.token});
    EXPECT_NE(r.out.find("ready: Slave_Ready 0 "), std::string::npos) << c.answer << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(" tok123\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("exit " + std::to_string(c.status) + "\n"), std::string::npos) << c.answer << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.answer << "\n" << r.out;
  }
  int header = 0;
  EXPECT_EQ(read_flt(t.d.dir / "out1.out.flt", &header).size(), 36u);
  EXPECT_EQ(read_flt(t.d.dir / "out7.out.flt", &header).size(), 36u);
  EXPECT_FALSE(fs::exists(t.d.dir / "forged"));
  EXPECT_FALSE(fs::exists(t.d.dir / "out6.out.flt"));

  // Without the master's token on its standard input the worker does not
  // even connect.
  auto r = t.run({kyp::test::bin("kyp_fsimslave"), "-slavenum", "0", "-dfsimhost", "127.0.0.1", "-port", "9",
                  "-model", "c17"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("does not hold the two tokens of its pass"), std::string::npos) << r.err;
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
