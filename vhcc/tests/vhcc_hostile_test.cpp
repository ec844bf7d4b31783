// The installed vhcc on inputs that once made it misbehave: sources whose
// used packages carry the standard literals again, a run whose outputs are
// its inputs, a full disk, signals while the flattener runs, a flattener
// outside PATH, and command lines and folders it cannot use.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/vh_stub_root.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

fs::path data(const std::string& name) { return kyp::test::source_dir() / "vhcc" / "tests" / "data" / name; }

// vhcc with ARGS in CWD under a time-out and an address-space limit of
// about 1 GB (under the address sanitizer, which needs a huge address
// space, a resident-size limit instead).
RunResult bounded_vhcc(const fs::path& cwd, const std::vector<std::string>& args) {
  kyp::test::RunOptions opt;
  opt.cwd = cwd;
  std::string cmd = "exec timeout -s KILL 30 \"$0\"";
#if defined(__SANITIZE_ADDRESS__)
  opt.env["ASAN_OPTIONS"] = "detect_leaks=0:hard_rss_limit_mb=1500";
#else
  cmd = "ulimit -v 1000000 && " + cmd;
#endif
  std::vector<std::string> argv = {"sh", "-c", cmd + " \"$@\"", kyp::test::bin("vhcc")};
  argv.insert(argv.end(), args.begin(), args.end());
  return kyp::test::run(argv, opt);
}

// A synthesis tool's netlist: a package with an attribute declaration (and
// an encoded enumeration type), a gate entity that uses it, with a named
// generic map and an aggregate target (both refused), and the tool's
// sequential element, a process (refused while behaviour models are off).
// Every reference to a character literal once walked a ring of literals
// carried in twice (through the standard package and through the used
// package) and allocated without end.
const char* kSynthesised =
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "package CONV_PACK is\n"
    "   attribute ENUM_ENCODING : STRING;\n"
    "   type MYST is (S0, S1);\n"
    "   attribute ENUM_ENCODING of MYST : type is \"0 1\";\n"
    "end CONV_PACK;\n"
    "\n"
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "use work.CONV_PACK.all;\n"
    "entity ACC is\n"
    "   port( A, B : in std_logic;  Y, Z : out std_logic);\n"
    "end ACC;\n"
    "architecture SYN of ACC is\n"
    "   component GTECH_AND2\n"
    "      generic (w : integer);\n"
    "      port( A, B : in std_logic;  Z : out std_logic);\n"
    "   end component;\n"
    "   signal n1, n2 : std_logic;\n"
    "begin\n"
    "   U0 : GTECH_AND2 generic map ( w => 2 ) port map( A => A, B => B, Z => n1);\n"
    "   (n2, Z) <= A & B;\n"
    "   Y <= n1;\n"
    "   U1 : GTECH_AND2 generic map ( 3 ) port map( A => n1, B => '1', Z => n2);\n"
    "end SYN;\n"
    "\n"
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "use work.CONV_PACK.all;\n"
    "entity SEQ is\n"
    "   port( rst, d, ck : in std_logic; Q : buffer std_logic );\n"
    "end SEQ;\n"
    "architecture RTL of SEQ is\n"
    "begin\n"
    "   process ( rst, d, ck )\n"
    "   begin\n"
    "      if ( rst = '1' ) then\n"
    "         Q <= '0';\n"
    "      elsif ( ck'event and ck = '1' ) then\n"
    "         Q <= d;\n"
    "      end if;\n"
    "   end process;\n"
    "end RTL;\n";

TEST(VhccHostile, UsedPackagesCarryingTheStandardLiteralsEndWithTheirRefusals) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> refusals;
  };
  const std::vector<Case> cases = {
      {"runaway.vhd", kyp::test::read_file(data("runaway.vhd")),
       {"`runaway.vhd', line 29, error: Component definition of the process (behaviour models are off), is NOT "
        "available."}},
      {"acc.vhd", kSynthesised,
       {"`acc.vhd', line 22, error: Named association in generic maps is not implemented yet",
        "`acc.vhd', line 23, error: Aggregate target ((a, b) <= ...) is not implemented yet",
        "`acc.vhd', line 36, error: Component definition of the process (behaviour models are off), is NOT "
        "available."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / c.name, c.text);
    RunResult r = bounded_vhcc(dir.path(), {"-T", c.name});
    EXPECT_FALSE(r.signaled) << r.err;
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.err.find("Attempt to allocate"), std::string::npos) << r.err;
    for (const std::string& line : c.refusals) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
}

// A full adder with 16 undriven signals (warning blocks that make fa.err
// its largest file) and a
// 4-bit adder of four of them with one of its own: the run writes, in this
// order, fa.err, fa.smo, fa.sms, add4.err, add4.smo, add4.sms.
const char* kFa =
    "entity fa is\n"
    "  port (s, co : out bit; a, b, ci : in bit);\n"
    "end fa;\n"
    "architecture st of fa is\n"
    "  signal x1, a1, a2, n6, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15 : bit;\n"
    "begin\n"
    "  g1: xor_gate port map (x1, a, b);\n"
    "  g2: xor_gate port map (s, x1, ci);\n"
    "  g3: and_gate port map (a1, a, b);\n"
    "  g4: and_gate port map (a2, x1, ci);\n"
    "  g5: or_gate port map (co, a1, a2);\n"
    "  g6: and_gate port map (n6, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15);\n"
    "end st;\n";
const char* kAdd4 =
    "entity add4 is\n"
    "  port (s : out bit_vector(0 to 3); co : out bit; a, b : in bit_vector(0 to 3); ci : in bit);\n"
    "end add4;\n"
    "architecture st of add4 is\n"
    "  component fa port (s, co : out bit; a, b, ci : in bit); end component;\n"
    "  signal c1, c2, c3, u : bit;\n"
    "begin\n"
    "  f0: fa port map (s(0), c1, a(0), b(0), ci);\n"
    "  f1: fa port map (s(1), c2, a(1), b(1), c1);\n"
    "  f2: fa port map (s(2), c3, a(2), b(2), c2);\n"
    "  f3: fa port map (s(3), co, a(3), b(3), c3);\n"
    "  g: inv port map (open, u);\n"
    "end st;\n";

// vhcc -x fa.vhd add4.vhd in DIR with files limited to LIMIT bytes
// (RLIMIT_FSIZE, SIGXFSZ ignored, so that a write past it fails with EFBIG
// as on a full disk).
RunResult vhcc_with_file_limit(const fs::path& dir, long limit, const std::string& work = "") {
  const char* script =
      "import os, resource, signal, sys\n"
      "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
      "n = int(sys.argv[1])\n"
      "resource.setrlimit(resource.RLIMIT_FSIZE, (n, n))\n"
      "os.execv(sys.argv[2], sys.argv[2:])\n";
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  if (work.empty())
    opt.unset_env.push_back("WORK");
  else
    opt.env["WORK"] = work;
  return kyp::test::run({"python3", "-c", script, std::to_string(limit), kyp::test::bin("vhcc"), "-x", "fa.vhd",
                         "add4.vhd"},
                        opt);
}

// Whatever file cannot be written, the run ends non-zero naming it, and
// each intermediate file is either the complete new one or the old one or
// absent: never cut short, never a new file beside an old one of the same
// run left as if the run had succeeded. With WORK naming a library folder
// the .smo/.sms files go there: those the run created are removed, one that
// was there before is its old or its complete new self.
TEST(VhccHostile, WritesThatFailLeaveNoPartOfTheRun) {
  const std::vector<std::string> outputs = {"fa.err", "fa.smo", "fa.sms", "add4.err", "add4.smo", "add4.sms"};
  std::map<std::string, std::string> reference;
  {
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "fa.vhd", kFa);
    kyp::test::write_file(dir / "add4.vhd", kAdd4);
    RunResult r = vhcc_with_file_limit(dir.path(), 1 << 20);
    if (r.status == 127 || r.err.find("python") != std::string::npos) GTEST_SKIP() << "python3 missing: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& f : outputs) {
      ASSERT_TRUE(fs::exists(dir / f)) << f;
      reference[f] = kyp::test::read_file(dir / f);
    }
  }
  std::vector<long> limits = {0};
  for (const auto& [name, bytes] : reference) limits.push_back(static_cast<long>(bytes.size()) - 1);
  for (const long limit : limits) {
    for (const bool old_files : {false, true}) {
      for (const bool in_work : {false, true}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + (old_files ? ", old files" : "") + (in_work ? ", WORK" : ""));
        kyp::test::TempDir dir;
        kyp::test::write_file(dir / "fa.vhd", kFa);
        kyp::test::write_file(dir / "add4.vhd", kAdd4);
        // Where each output goes: the .err always here, the pair under WORK.
        auto place = [&](const std::string& f) {
          return in_work && f.find(".err") == std::string::npos ? dir / "work" / f : dir / f;
        };
        if (in_work) fs::create_directory(dir / "work");
        if (old_files)
          for (const std::string& f : outputs) kyp::test::write_file(place(f), "old");
        RunResult r = vhcc_with_file_limit(dir.path(), limit, in_work ? "work" : "");
        EXPECT_FALSE(r.signaled) << r.err;
        EXPECT_NE(r.status, 0) << r.err;
        bool named = false;
        for (const std::string& f : outputs)
          named = named || r.err.find("`" + fs::relative(place(f), dir.path()).string() + "'") != std::string::npos;
        named = named || r.err.find("\"vhcc.log\"") != std::string::npos;
        EXPECT_TRUE(named) << r.err;
        for (const std::string& f : outputs) {
          if (!fs::exists(place(f))) continue;
          const std::string now = kyp::test::read_file(place(f));
          if (r.err.find("\"vhcc.log\"") != std::string::npos && now == reference[f]) continue;  // only the log failed
          if (place(f) != dir / f && old_files && now == reference[f]) continue;  // a library file replaced whole
          EXPECT_EQ(now, old_files ? "old" : "(absent)") << f;
        }
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
          EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
      }
    }
  }
}

// An installation folder whose flattener is a stand-in: records that it
// started, and on SIGTERM, SIGINT or SIGHUP takes 0.3 s before it records
// that it ended and exits, so that a compiler that does not wait for it
// ends first.
fs::path slow_flattener(const fs::path& dir) {
  return vhcc_test::stub_root(dir / "stubroot",
                              "#!/bin/sh\n"
                              "trap 'sleep 0.3; echo done > ended; exit 1' TERM INT HUP\n"
                              "echo $$ > started\n"
                              "while :; do sleep 0.05; done\n");
}

// Starts vhcc ARGS in DIR with the installation folder ROOT; returns its pid.
pid_t start_vhcc(const fs::path& dir, const fs::path& root, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env_text = {"PATH=/usr/bin:/bin", "KYP_ROOT=" + root.string()};
  env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
  if (const char* asan = std::getenv("ASAN_OPTIONS")) env_text.push_back(std::string("ASAN_OPTIONS=") + asan);
  std::vector<std::string> argv_text = {kyp::test::bin("vhcc")};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  for (std::string& e : env_text) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // The child changes to DIR through a small shell, which then becomes vhcc.
  std::vector<std::string> sh_text = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir.string()};
  std::vector<char*> sh;
  for (std::string& a : sh_text) sh.push_back(a.data());
  for (char* a : argv) sh.push_back(a);
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, sh.data(), envp.data()) != 0) return -1;
  return pid;
}

bool wait_for_file(const fs::path& p, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(p)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What a run stopped by SIG left in DIR: its intermediate, warning,
// temporary and log files (none may stay).
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if (ext == ".smo" || ext == ".sms" || ext == ".err" || ext == ".log" || name.find(".tmp") != std::string::npos ||
        name.find(".smo.") != std::string::npos || name.find(".sms.") != std::string::npos ||
        name.find(".err.") != std::string::npos)
      found.push_back(name);
  }
  return found;
}

// A signal while the flattener runs: the flattener gets it and has ended
// before the compiler does, the compiler ends by the same signal, and the
// files the run made go: its .smo, .sms and .err files, the ones it made
// in $WORK and its log (with and without -T). Files that were there before
// the run stay, also when the run wrote over them.
TEST(VhccHostile, SignalWhileTheFlattenerRunsEndsBothAndRemovesTheRunsFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool work;  // the intermediate files go to $WORK (lib)
  };
  const Case cases[] = {{"-T", {"-T", "fa.vhd", "add4.vhd"}, false},
                        {"with the log kept at the end", {"fa.vhd", "add4.vhd"}, false},
                        {"$WORK", {"-T", "fa.vhd", "add4.vhd"}, true},
                        {"$WORK, -l named log", {"-lrun.log", "fa.vhd", "add4.vhd"}, true}};
  for (const Case& c : cases) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(c.what) + ", " + strsignal(sig));
      kyp::test::TempDir dir;
      const fs::path root = slow_flattener(dir.path());
      kyp::test::write_file(dir / "fa.vhd", kFa);
      kyp::test::write_file(dir / "add4.vhd", kAdd4);
      std::vector<std::string> env;
      if (c.work) {
        fs::create_directory(dir / "lib");
        kyp::test::write_file(dir / "lib" / "fa.smo", "older\n");  // replaced by the run, then kept
        kyp::test::write_file(dir / "lib" / "other.sms", "older\n");
        env.push_back("WORK=" + (dir / "lib").string());
      }
      const pid_t pid = start_vhcc(dir.path(), root, c.args, env);
      ASSERT_GT(pid, 0);
      const bool started = wait_for_file(dir / "started", std::chrono::seconds(20));
      ::kill(pid, sig);
      int raw = 0;
      ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
      ASSERT_TRUE(started);
      EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << raw;
      EXPECT_TRUE(fs::exists(dir / "ended")) << "the flattener outlived the compiler";
      EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
      if (c.work) {
        std::vector<std::string> kept = leftovers(dir / "lib");
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{"fa.smo", "other.sms"}));
        EXPECT_EQ(kyp::test::read_file(dir / "lib" / "other.sms"), "older\n");
      }
      wait_for_file(dir / "ended", std::chrono::seconds(5));  // the stand-in goes before the folder
    }
  }
}

// A log that was there before the run is the user's: a stopped run leaves
// it (emptied by the run's own log, as any run does).
TEST(VhccHostile, SignalLeavesALogThatWasThereBefore) {
  kyp::test::TempDir dir;
  const fs::path root = slow_flattener(dir.path());
  kyp::test::write_file(dir / "fa.vhd", kFa);
  kyp::test::write_file(dir / "add4.vhd", kAdd4);
  kyp::test::write_file(dir / "vhcc.log", "an earlier run\n");
  const pid_t pid = start_vhcc(dir.path(), root, {"-T", "fa.vhd", "add4.vhd"});
  ASSERT_GT(pid, 0);
  const bool started = wait_for_file(dir / "started", std::chrono::seconds(20));
  ::kill(pid, SIGTERM);
  int raw = 0;
  ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(started);
  EXPECT_TRUE(fs::exists(dir / "vhcc.log"));
  wait_for_file(dir / "ended", std::chrono::seconds(5));
}

// A signal at any moment of a large compilation (c7552) leaves none of the
// run's files.
TEST(VhccHostile, SignalDuringTheCompilationRemovesTheRunsFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const fs::path bench = circuits / "iscas85" / "c7552.bench";
  if (!fs::exists(bench)) GTEST_SKIP() << "c7552.bench not found";
  kyp::test::TempDir source;
  ASSERT_EQ(kyp::test::run({"python3", data("bench2hdl.py").string(), bench.string(), source.path().string(), "c7552"})
                .status,
            0);
  const std::string text = kyp::test::read_file(source / "c7552.vhd");
  for (const int delay_ms : {2, 5, 10, 15, 20, 30, 40, 60}) {
    SCOPED_TRACE("after " + std::to_string(delay_ms) + " ms");
    kyp::test::TempDir dir;
    const fs::path root = slow_flattener(dir.path());
    kyp::test::write_file(dir / "c7552.vhd", text);
    const pid_t pid = start_vhcc(dir.path(), root, {"-T", "c7552.vhd"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGTERM);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    if (fs::exists(dir / "started")) {
      EXPECT_TRUE(fs::exists(dir / "ended")) << "the flattener outlived the compiler";
      wait_for_file(dir / "ended", std::chrono::seconds(5));
    }
  }
}

}  // namespace
