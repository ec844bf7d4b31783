// kyp_atg run to its end on compiled ISCAS circuits with the stand-in
// search: the target order against an independent model of the fault list
// walks (atg_loop_oracle.py), the diagnosis report against text built here
// from the report's items and the vectors the run printed, the end of run
// when the report cannot be written, the generator's commands from
// -init_file scripts and the frozen inputs in every generated vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <csignal>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;

RunResult atg(const TempDir& dir, const std::vector<std::string>& args, bool old_fill = true,
              const std::string& program = kyp::test::bin("kyp_atg")) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  const char* sys = std::getenv("PATH");
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (sys ? sys : "");
  // Without the genetic fill every vector takes fresh random bits.
  if (old_fill) opt.env["KYP_USE_OLD_VEC_FILL_ALG"] = "1";
  else opt.unset_env.push_back("KYP_USE_OLD_VEC_FILL_ALG");
  return kyp::test::run(argv, opt);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "element pin-name stuck" of every "Fault origin:" line, in order.
std::vector<std::string> targets(const std::string& out) {
  const std::string head = "Fault origin: ", tail = "  (Element number";
  std::vector<std::string> v;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind(head, 0) != 0) continue;
    const size_t t = line.find(tail);
    const size_t sa = line.rfind(" SA", t);
    if (t == std::string::npos || sa == std::string::npos || line.back() != ')') continue;
    std::string name = line.substr(head.size(), sa - head.size());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::string pin = name.substr(name.rfind('.') + 1);
    std::string el = line.substr(t + tail.size());
    el = el.substr(el.find_first_not_of(' '));
    el.pop_back();
    v.push_back(el + " " + pin + " " + line.substr(sa + 3, 1));
  }
  return v;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

bool all_of(const std::string& s, const char* set) { return !s.empty() && s.find_first_not_of(set) == std::string::npos; }

// The model's order of the fault list, with pins named as the fault names
// name them (1 the output Z, then A, B, ...).
std::vector<std::string> oracle_order(const TempDir& dir, const std::string& flt, const std::string& mode) {
  const RunResult r = kyp::test::run(
      {"python3", atg_test::oracle("atg_loop_oracle.py"), "order", (dir / flt).string(), mode});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> v;
  for (const std::string& line : lines_of(r.out)) {
    std::istringstream in(line);
    int el = 0, pin = 0, sa = 0;
    in >> el >> pin >> sa;
    const std::string name = pin == 1 ? "Z" : std::string(1, static_cast<char>('A' + pin - 2));
    v.push_back(std::to_string(el) + " " + name + " " + std::to_string(sa));
  }
  return v;
}

// Every target is a fault of the model's order, the first target is its
// first fault, and the targets follow its order; returns the position of
// the last target.
size_t expect_follows(const std::vector<std::string>& got, const std::vector<std::string>& order) {
  EXPECT_FALSE(got.empty());
  if (got.empty()) return 0;
  EXPECT_EQ(got.front(), order.front());
  size_t pos = 0;
  for (const std::string& t : got) {
    while (pos < order.size() && order[pos] != t) ++pos;
    EXPECT_LT(pos, order.size()) << "target " << t << " out of order";
    if (pos == order.size()) return pos;
    ++pos;
  }
  return pos - 1;
}

class AtgRun : public atg_test::CircuitsTest {};

TEST_F(AtgRun, TargetOrders) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c432"));
  struct Case {
    std::vector<std::string> args;
    const char* mode;
  };
  const Case cases[] = {
      // Without the random phase, which would detect faults before the
      // first target.
      {{"c432", "-inhibit_random"}, "down"},  // with the genetic fill
      {{"c432", "-inhibit_random", "-reverse_fault_list"}, "up"},
      {{"c432", "-inhibit_random", "-randomize_fault_list"}, "random"},
      {{"c432", "-inhibit_random", "-compact_test"}, "compact"},
  };
  std::map<std::string, std::vector<std::string>> runs;
  for (const Case& c : cases) {
    const RunResult r = atg(dir, c.args, std::string(c.mode) != "down");
    ASSERT_EQ(r.status, 0) << c.mode << r.out << r.err;
    runs[c.mode] = targets(r.out);
    const std::vector<std::string> order = oracle_order(dir, "c432.flt", c.mode);
    const size_t last = expect_follows(runs[c.mode], order);
    if (std::string(c.mode) == "compact") {
      // Only the first three quarters of the random order are targets.
      const std::vector<std::string> all = oracle_order(dir, "c432.flt", "random");
      EXPECT_EQ(order.size(), all.size() * 3 / 4);
      EXPECT_LT(last, order.size());
      EXPECT_LT(runs[c.mode].size(), runs["random"].size());
    }
  }
  // The random order is the same in every run.
  const RunResult again = atg(dir, {"c432", "-inhibit_random", "-randomize_fault_list"});
  EXPECT_EQ(targets(again.out), runs["random"]);
  EXPECT_NE(runs["random"], runs["down"]);
}

// Counts of one input or output column over the applied vectors.
struct Column {
  int zeros = 0, ones = 0, to0 = 0, to1 = 0;
  char last = 'X';
  void add(char c) {
    if (c == '0') {
      ++zeros;
      if (last == '1') ++to0;
    } else if (c == '1') {
      ++ones;
      if (last == '0') ++to1;
    }
    last = c;
  }
};

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

TEST_F(AtgRun, DiagnosisReportOfC17) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c17"));
  const RunResult r = atg(dir, {"c17", "-time", "40"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The applied vectors as the run printed them: inputs N1 N2 N3 N6 N7,
  // outputs N22 N23. After a compaction the report counts the kept
  // vectors, printed again from number 1 after the compaction's line.
  const size_t compacted = r.out.find("\nCompaction: ");
  ASSERT_NE(compacted, std::string::npos) << r.out;
  Column in[5], out[2];
  int vectors = 0;
  for (const std::string& line : lines_of(r.out.substr(compacted))) {
    const std::vector<std::string> w = words_of(line);
    if (line.empty() || line[0] != ' ' || w.size() < 4 || !all_of(w[0], "0123456789") ||
        !all_of(w[1], "0123456789") || w[2].size() != 5 || !all_of(w[2], "01XZ") || w[3].size() != 2 ||
        !all_of(w[3], "01XZ"))
      continue;
    ++vectors;
    EXPECT_EQ(std::stoi(w[0]), vectors);
    for (int i = 0; i < 5; ++i) in[i].add(w[2][static_cast<size_t>(i)]);
    for (int i = 0; i < 2; ++i) out[i].add(w[3][static_cast<size_t>(i)]);
  }
  ASSERT_GT(vectors, 1);
  const int attempted = static_cast<int>(targets(r.out).size());

  std::string want;
  want += "\n\tVALUE DISTRIBUTION ON FLIP FLOPS\n";
  want += "\nFLIP FLOP name           zeros_count   ones_count   zeros_trans   ones_trans\n";
  want += "--------------           -----------   ----------   -----------   ----------\n";
  want += "\n\n\tTRANSITION COUNTS ON PRIMARY OUTPUTS \n";
  want += "\nPO name                 zeros_count   ones_count  zeros_trans ones_trans\n";
  want += "-------                 -----------   ----------  ----------- ----------\n";
  const char* po_names[2] = {"N22", "N23"};
  for (int i : {1, 0}) {
    const Column& c = out[i];
    want += fmt("%-25s %5d  %10d   %10d %10d%3s\n", po_names[i], c.zeros, c.ones, c.to0, c.to1,
                c.to0 == 0 || c.to1 == 0 ? " **" : "  ");
  }
  want += "\n\n\tVALUE DISTRIBUTION ON PRIMARY INPUTS\n";
  want += "\nPI name                  zeros_count   ones_count\n";
  want += "-------                  -----------   ----------\n";
  const char* pi_names[5] = {"N1", "N2", "N3", "N6", "N7"};
  for (int i = 0; i < 5; ++i)
    want += fmt("%-25s%7d %12d%s\n", pi_names[i], in[i].zeros, in[i].ones,
                in[i].zeros == 0 || in[i].ones == 0 ? " **" : "");
  want += "\n\n";
  want += "    *** Fault simulation time used: T\n";
  want += "    *** Atg time used: T\n";
  want += "    *** Total time used: T\n";
  want += fmt("    *** Vector Count:               %8d\n", vectors);
  want += "\n\nCPU TIME TAKEN PER ATTEMPTED FAULT:\n";
  want += "-----------------------------------\n\n";
  for (int k = 0; k < 20; ++k) want += fmt("%6.3fs  to %7.3fs :  H\n", k * 0.02, (k + 1) * 0.02);
  want += " more than   0.400s :  H\n";
  want += "\n\nSummary\n-------\n\n";
  want += "\nATG was invoked as: " + kyp::test::bin("kyp_atg") + " c17 -time 40 \n\n";

  const std::string diag = kyp::test::read_file(dir / "c17.diag");
  const size_t first_end = diag.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  const std::string banner = diag.substr(0, first_end);
  const std::string prefix = "KYP/ATG      Test Generator KYP Release 7.0 06/29/07 - sun4 SunOS5 (b) c17 ";
  ASSERT_EQ(banner.substr(0, prefix.size()), prefix);
  // The date in the C library's form: "Fri Dec 18 02:54:05 2026".
  const std::string date = banner.substr(prefix.size());
  EXPECT_EQ(date.size(), 24u) << date;
  EXPECT_EQ(date.substr(13, 1) + date.substr(16, 1), "::") << date;
  // The ctime text's own newline leaves an empty line.
  std::string body = diag.substr(first_end + 1);
  ASSERT_EQ(body.substr(0, 1), "\n");
  body = body.substr(1);
  // Time figures and histogram counts vary: the times are masked, the
  // counts summed.
  int histogram = 0;
  std::string masked;
  for (const std::string& line : lines_of(body)) {
    const size_t used = line.find(" time used:");
    const size_t bin = line.rfind("s :  ");
    if (line.rfind("    *** ", 0) == 0 && used != std::string::npos) {
      masked += line.substr(0, used + 11) + " T\n";
    } else if (bin != std::string::npos) {
      histogram += std::stoi(line.substr(bin + 5));
      masked += line.substr(0, bin + 5) + "H\n";
    } else {
      masked += line + "\n";
    }
  }
  EXPECT_EQ(masked, want);
  EXPECT_EQ(histogram, attempted);
  // The summary block is repeated on standard output.
  EXPECT_NE(r.out.find("\n\nSummary\n-------\n\n"), std::string::npos);
}

TEST_F(AtgRun, SequentialCircuitPostponesPinsOfUninitialisedFlipFlops) {
  // s1423's initialisation applies vectors (so the report is written) and
  // leaves some flip-flops with an unknown output (its uninitialised list).
  // The faults of those
  // flip-flops' clock, set and clear pins are postponed and offered last,
  // the newest postponement first.
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s1423"));
  const RunResult r = atg(dir, {"s1423", "-time", "5"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "s1423.diag"));
  std::vector<std::string> unknown;
  const size_t list = r.out.find("UNINITIALIZED FLIP-FLOP LIST");
  ASSERT_NE(list, std::string::npos) << r.out;
  for (size_t at = r.out.find("(Element number ", list); at != std::string::npos && at < r.out.find("Fault origin", list);
       at = r.out.find("(Element number ", at + 1))
    unknown.push_back(std::to_string(std::stoi(r.out.substr(at + 16))));
  const std::vector<std::string> got = targets(r.out);
  const std::vector<std::string> down = oracle_order(dir, "s1423.flt", "down");
  auto pin_fault = [](const std::string& t) {
    const std::vector<std::string> w = words_of(t);
    return w[1] == "CK" || w[1] == "SET" || w[1] == "CLR";
  };
  // The postponed faults are the offers after the list was exhausted: the
  // run's last offers, all on clock, set and clear pins.
  size_t first_late = got.size();
  while (first_late > 0 && pin_fault(got[first_late - 1])) --first_late;
  ASSERT_LT(first_late, got.size());
  // An unknown output postpones the faults of SET (taken at 0) and CLR
  // (taken at 1).
  for (size_t i = 0; i < first_late; ++i) {
    const std::vector<std::string> w = words_of(got[i]);
    if (w[1] == "SET" || w[1] == "CLR") {
      EXPECT_EQ(std::find(unknown.begin(), unknown.end(), w[0]), unknown.end()) << got[i] << " offered before the end";
    }
  }
  // The model names pins by position (B, C, D for the clock, set and clear
  // of a flip-flop); compare elements and stuck-at values in reverse walk
  // order.
  std::vector<std::string> flip_flops;
  for (const std::string& t : got)
    if (pin_fault(t)) flip_flops.push_back(words_of(t)[0]);
  std::vector<std::string> walk;
  for (const std::string& t : down) {
    const std::vector<std::string> w = words_of(t);
    const bool ff = std::find(flip_flops.begin(), flip_flops.end(), w[0]) != flip_flops.end();
    if (ff && (w[1] == "B" || w[1] == "C" || w[1] == "D")) walk.push_back(w[0] + " " + w[2]);
  }
  size_t pos = walk.size();
  for (size_t i = first_late; i < got.size(); ++i) {
    const std::vector<std::string> w = words_of(got[i]);
    const std::string key = w[0] + " " + w[2];
    // The next earlier occurrence in the walk.
    size_t k = pos;
    while (k > 0 && walk[k - 1] != key) --k;
    EXPECT_GT(k, 0u) << got[i] << " not in reverse walk order";
    if (k > 0) pos = k - 1;
  }
}

TEST_F(AtgRun, UnwritableReportEndsWithStatus18) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c17"));
  for (const char* kind : {"directory", "full disk"}) {
    fs::remove_all(dir / "c17.diag");
    if (std::string(kind) == "directory") fs::create_directory(dir / "c17.diag");
    else fs::create_symlink("/dev/full", dir / "c17.diag");
    const RunResult r = atg(dir, {"c17"});
    EXPECT_EQ(r.status, 18) << kind << r.out << r.err;
    EXPECT_NE(r.out.find("<1103> ERROR: Can not open file c17.diag"), std::string::npos) << kind << r.out;
    // The rest of the end ran with the run's own code.
    EXPECT_NE(r.out.find("Simulation terminating at timestep"), std::string::npos) << kind;
    EXPECT_EQ(r.out.find("terminating with ERRORS"), std::string::npos) << kind;
    EXPECT_NE(kyp::test::read_file(dir / "c17.dct").find("NAND2"), std::string::npos) << kind;
    if (std::string(kind) == "full disk") {
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "c17.diag"))) << kind;
    }
  }
}

TEST_F(AtgRun, VectorLimitEndsTheRunWithItsReport) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c17"));
  // The run ends right after vector 4, the one past the limit.
  const RunResult r = atg(dir, {"c17", "-max_vectors", "3"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(atg_test::count(r.out, "<15> ERROR: Vector Count Limit Exceeded.  ATG Terminated"), 1) << r.out;
  EXPECT_NE(kyp::test::read_file(dir / "c17.diag").find("    *** Vector Count:                      4\n"),
            std::string::npos);
}

// Faults dropped by the fault simulation's limits are counted in the run's
// log and its report (a tiny -hypertrophic limit drops many on c432 when
// the fault simulation simulates every vector, as without the compaction:
// with it the generator's own simulation drops faults and the fault
// simulation judges the kept vectors without the limits); a run without
// drops says nothing.
TEST_F(AtgRun, FaultsDroppedByTheSimulationLimitsAreCounted) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c432"));
  const std::string line = " faults dropped by the hyperactive or hypertrophic limit were not judged";
  RunResult r = atg(dir, {"c432", "-hypertrophic", "1"}, true, atg_test::probe("atg_uncompacted_probe"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int dropped = 0;
  for (const auto& [key, status] : atg_test::fault_statuses(dir / "c432.out.flt")) dropped += status == 5 ? 1 : 0;
  ASSERT_GT(dropped, 0);
  const std::string counted = "\n" + std::to_string(dropped) + line;
  EXPECT_EQ(atg_test::count(r.out, counted), 1) << r.out;
  EXPECT_EQ(atg_test::count(kyp::test::read_file(dir / "c432.diag"), counted), 1);
  r = atg(dir, {"c432", "-hypertrophic", "0", "-hyperactive", "0"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(atg_test::count(r.out, line), 0) << r.out;
}

TEST_F(AtgRun, Commands) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c17"));
  struct Case {
    const char* script;
    std::vector<const char*> expected;  // in this order on standard output
    int status;
  };
  const Case cases[] = {
      {"freeze_pin N1 A1\nfreeze_pin N1 A1\nfreeze_pin N1 A0\nfreeze_pin N2 A1\nfreeze_pin\n",
       {"Net N1 is frozen to A1.\n", "Net N1 is already frozen to A1.\n(echo)",
        "Net N1 is already frozen to A1.\nNet N1 is frozen to A0.\n",
        "The following primary input ports have been frozen:\n\t1\tN2   frozen at  A1\n\t2\tN1   frozen at  A0\n"},
       0},
      {"freeze_pin\nfreeze_pin N1\nfreeze_pin N22 A1\nfreeze_pin nosuch\nfreeze_pin N3 #\n",
       {"No primary input port has been frozen.\n", "<256> WARNING: Invalid logic value - request ignored.",
        "<255> WARNING: Type of N22 must be a primary input port - request ignored.",
        "<238> WARNING: Invalid freeze_pin request.", "<240> WARNING: Invalid logic value - request ignored."},
       0},
      {"freeze_pin N1 A1\nfreeze_pin N2 A0\nunfreeze_pin N1 nosuch N22 N6\nfreeze_pin\n",
       {"<207> WARNING: Invalid unfreeze_pin request.",
        "<255> WARNING: Type of N22 must be a primary input port - request ignored.",
        "have been frozen:\n\t1\tN2   frozen at  A0\n\nFault origin"},
       0},
      {"conflicts true\nconflicts maybe\nconflicts yes\nconflicts Off\nconflicts\n",
       {"mode is 1.\n", "mode is 2.\n", "<250> WARNING: Argument 'yes' ignored.", "mode is 2.\n", "mode is 0.\n",
        "mode is 0.\n"},
       0},
      {"clock_input\nclock_input N6\nclock_input N6\nclock_input N22\nclock_input nosuch\nclock_input\n",
       {" No clock input has been defined.\n",
        "<258> WARNING: Type of N22 must be a primary input port - 'clock_input' request ignored.",
        "<238> WARNING: Invalid clock input name.", " Clock input: N6\n Clock input: N6\n"},
       0},
      {"scan_enable\nscan_enable N7 A1\nscan_enable N7 A1\nscan_enable\nscan_disable\nscan_disable N3 A0\n"
       "scan_disable N2 A1\nscan_disable\nscan_disable nosuch A1\n",
       {" No scan enable pins defined\n", "Net N7 is set to A1 for scan enable.\n",
        "Net N7 is already set to A1 for scan enable.\n", " Inputs frozen during serial scan:\n      N7  A1\n",
        " No scan disable pins defined\n", "Net N3 is set to A0 for scan disable.\n",
        " Inputs frozen during functional vectors:\n      N2  A1\n      N3  A0\n",
        "<238> WARNING: Invalid scan disable request."},
       0},
      {"vector_file\nsim\nsim now\nvector_file c17.tvc\nvector_file\nsim\n",
       {"No vector stimulus file is being used.\n",
        "\n\tNo vector file has been specified as input! Can not simulate.\n\n", "<245> WARNING: Argument 'now' ignored.",
        "Vector stimulus file c17.tvc.\n", "Vector stimulus file c17.tvc.\n",
        "\n\tCannot use output vector file name as input!\n\n",
        // Refused without leaving the generator's mode: targets follow.
        "Fault origin:"},
       0},
      {"help quit\nquit now\n", {"Exit the test generator.", "<206> WARNING: Argument 'now' ignored."}, 0},
      {"q\nfreeze_pin N1 A1\n", {"Simulation terminating at timestep"}, 0},
  };
  for (const Case& c : cases) {
    kyp::test::write_file(dir / "cmds", c.script);
    // Without the random phase, which detects every fault of c17.
    const RunResult r = atg(dir, {"c17", "-init_file", "cmds", "-inhibit_random"});
    EXPECT_EQ(r.status, c.status) << c.script << r.out << r.err;
    size_t at = 0;
    for (const char* e : c.expected) {
      const size_t found = r.out.find(e, at);
      EXPECT_NE(found, std::string::npos) << "missing after " << at << ": [" << e << "]\nscript:\n"
                                          << c.script << "\noutput:\n"
                                          << r.out;
      if (found != std::string::npos) at = found + 1;
    }
  }
  // q is hidden from the class list; quit is listed.
  kyp::test::write_file(dir / "cmds", "help support\nquit\n");
  const RunResult r = atg(dir, {"c17", "-init_file", "cmds"});
  EXPECT_NE(r.out.find("\nquit  "), std::string::npos);
  EXPECT_EQ(r.out.find("\nq  "), std::string::npos);
  EXPECT_EQ(r.status, 0);
}

// The initialisation report around seed vectors: a seed file that was
// simulated replaces the initialisation (no flip-flop report); one that
// could not be used leaves the report, on a circuit without state elements
// too; without a seed file such a circuit prints no report at all.
TEST_F(AtgRun, SeedVectorsAndTheInitialisationReport) {
  struct Case {
    const char* set;
    const char* model;
    const char* seed;  // nullptr: no -seed_vectors
    bool seeds_simulated;
    bool report;
  };
  const Case cases[] = {
      {"iscas85", "c17", nullptr, false, false},
      {"iscas85", "c17", "seed.tvc", true, false},
      {"iscas85", "c17", "missing.vec", false, true},
      {"iscas89", "s27", "seed.tvc", true, false},
      {"iscas89", "s27", nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + (c.seed ? c.seed : "(none)"));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, c.set, c.model));
    // The seed vectors are an earlier run's test set.
    const RunResult first = atg(dir, {c.model, "-outmodel", "seed"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    std::vector<std::string> args = {c.model, "-inhibit_random"};
    if (c.seed != nullptr) args.insert(args.end(), {"-seed_vectors", c.seed});
    const RunResult r = atg(dir, args);
    // Seed vectors that cannot be read: the run generates its tests without
    // them and, having gone without what it was asked to read, ends with 18.
    const bool seeds_missed = c.seed != nullptr && !c.seeds_simulated;
    ASSERT_EQ(r.status, seeds_missed ? 18 : 0) << r.out << r.err;
    const size_t fault_loop = r.out.find("Fault origin:");
    const std::string before = r.out.substr(0, fault_loop);
    EXPECT_EQ(before.find("...finished with vectors from 'seed.tvc' file.") != std::string::npos,
              c.seeds_simulated)
        << before;
    if (c.seed != nullptr && !c.seeds_simulated) {
      EXPECT_NE(before.find("Could not use vector file missing.vec for input."), std::string::npos) << before;
    }
    const bool listed = before.find("FLIP-FLOP LIST") != std::string::npos ||
                        before.find("ALL FLIP-FLOPS INITIALIZED") != std::string::npos;
    EXPECT_EQ(listed, c.report) << before;
    if (c.report && std::string(c.model) == "c17") {
      EXPECT_NE(before.find("\n\t\tALL FLIP-FLOPS INITIALIZED\n\n"), std::string::npos) << before;
    }
  }
}

TEST_F(AtgRun, FrozenInputsInEveryGeneratedVector) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c17"));
  kyp::test::write_file(dir / "cmds", "freeze_pin N1 A1\nscan_disable N3 A0\nfreeze_pin N3 A1\n");
  const RunResult r = atg(dir, {"c17", "-init_file", "cmds"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int vectors = 0;
  for (const std::string& line : lines_of(kyp::test::read_file(dir / "c17.tvc"))) {
    if (line.rfind("--", 0) == 0 || line.find_first_not_of(' ') == std::string::npos) continue;
    const std::string v = line.substr(line.find_first_not_of(' '));
    ASSERT_GE(v.size(), 5u) << line;
    ++vectors;
    EXPECT_EQ(v[0], '1') << line;  // frozen
    EXPECT_EQ(v[2], '0') << line;  // frozen at 1, then disabled at 0
  }
  EXPECT_GT(vectors, 1);
  EXPECT_EQ(r.out.find("Warning: vector overwrites"), std::string::npos);
}

// A run cut by the file-size limit (SIGXFSZ, the disk that fills mid-run)
// ends by that signal and leaves no temporary file of its own or of the
// scoap child it started: no ".c6288.tvc.<pid>..." or ".c6288.tap.<pid>...".
TEST(AtgSignals, FileSizeLimitLeavesNoTemporaryFiles) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "ISCAS circuits not found";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, "iscas85", "c6288"));
  RunOptions opt;
  opt.cwd = dir.path();
  const RunResult r = kyp::test::run({"sh", "-c", "ulimit -f 8; exec " + kyp::test::bin("kyp_atg") + " c6288"}, opt);
  EXPECT_TRUE(r.signaled && r.status == 128 + SIGXFSZ) << r.status << r.err;
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace
