// The fault chain end to end: vlcc -> kyp_vozo -> <model>.out.flt, checked
// against a stuck-at injector written for the test (fault_injector.py), read
// back through the fault-list layer and fed to a second run; kyp_sfsim's
// serial verdict against kyp_vozo's; kyp_sfsim's options, files and
// statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_sf.h"
#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;
using fault_key = std::tuple<int, int, int>;

fs::path tests_dir() { return kyp::test::source_dir() / "programs/kyp_vozo/tests"; }

// A compiled ISCAS circuit with random vectors and a start-up file: the
// timeplate (CK a pulse inside the cycle) and fault dropping only at a hard
// detection.
struct Chain : kyp::test::Workspace {
  std::string model;

  void prepare(const fs::path& circuits, const std::string& set, const std::string& name, int vectors) {
    model = name;
    const std::string original = kyp::test::read_file(circuits / set / (name + ".v"));
    const bool sequential = set == "iscas89";
    std::vector<std::string> compile = kernel_test::write_top(dir.path(), original, name, sequential);
    compile.insert(compile.begin(), kyp::test::bin("vlcc"));
    kyp::test::write_file(dir / "orig.v", original);
    auto r = run(compile);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run({"python3", (tests_dir() / "chain_oracle.py").string(), "gen", "orig.v", name, std::to_string(vectors),
             "77", "in.vec"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string first = kernel_test::timeplate_pin(original, sequential);
    const std::string track = sequential ? "[ 0ns:D, 40ns:S, 60ns:D ]" : "[ 0ns:S ]";
    kyp::test::write_file(dir / "tp.init", "timeplate tp period 100ns\n  " + first + " := input " + track +
                                               ";\nend\nkeep_probable on\nhyperactive 0\nhypertrophic 0\n");
  }

  RunResult vozo(std::vector<std::string> extra = {}) const {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), model, "-vector_file", "in.vec", "-init_file",
                                     "tp.init", "-spt", "null"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv);
  }

  RunResult sfsim(std::vector<std::string> extra) const {
    std::vector<std::string> argv = {kyp::test::bin("kyp_sfsim"), model, "-vector_file", "in.vec", "-init_file",
                                     "tp.init", "-bin_path", (fs::path(kyp::test::bin("kyp_vozo")).parent_path() / "")
                                                                 .string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv);
  }

  // The faults the injector detects.
  std::set<fault_key> injected(const std::string& flt) const {
    auto r = run({"python3", (tests_dir() / "fault_injector.py").string(), "orig.v", model, model + ".nnm", flt,
                  "in.vec"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<fault_key> out;
    std::istringstream in(r.out);
    for (int e, p, v; in >> e >> p >> v;) out.emplace(e, p, v);
    return out;
  }
};

// A fault list read back through the fault-list layer, with the circuit's
// stamp checked.
struct FaultList {
  int header = -99;
  std::vector<xpt_flt_rec> records;
  std::set<fault_key> with_status(int status) const {
    std::set<fault_key> s;
    for (const auto& r : records)
      if (r.status == status) s.emplace(r.element, r.pin, r.type);
    return s;
  }
};

FaultList read_flt(const fs::path& flt, const fs::path& ckt) {
  FaultList list;
  const int fd = open(ckt.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << ckt;
  xpt_set_ckt_stamp(fd, 0, 0);
  close(fd);
  FILE* in = std::fopen(flt.c_str(), "r");
  EXPECT_NE(in, nullptr) << flt;
  if (in == nullptr) return list;
  list.header = xpt_read_flt_header(in, nullptr);
  for (int i = 0; i < list.header; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in, &rec, 1) != 1) break;
    if (rec.text != nullptr) sf_free(rec.text);
    rec.text = nullptr;
    list.records.push_back(rec);
  }
  std::fclose(in);
  return list;
}

// The number after "NUMBER OF FAULTS DETECTED" in a text, or -1.
long detected_count(const std::string& text) {
  const size_t at = text.find("NUMBER OF FAULTS DETECTED");
  if (at == std::string::npos) return -1;
  const size_t digits = text.find_first_of("0123456789", at);
  return digits == std::string::npos ? -1 : std::stol(text.substr(digits));
}

// The coverage lines of a run's output (every line naming coverage).
std::string coverage_lines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find("COVERAGE") != std::string::npos || line.find("NUMBER OF FAULTS") != std::string::npos)
      out += line + "\n";
  return out;
}

struct Circuit {
  const char* set;
  const char* name;
  int vectors;
};

void PrintTo(const Circuit& c, std::ostream* os) { *os << c.name; }

class FaultChain : public testing::TestWithParam<Circuit> {};

// (ii) and (c): kyp_vozo's DETECTED set equals the injector's; the output
// fault list reads back (stamp, the input records in order, statuses in
// range, the printed count); a second run on it detects nothing new and
// prints the same coverage.
TEST_P(FaultChain, OutputFaultListEqualsInjectionAndReadsBack) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Circuit& c = GetParam();
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, c.set, c.name, c.vectors));
  const std::string flt_before = kyp::test::read_file(ch.dir / (ch.model + ".flt"));
  auto r = ch.vozo();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(kyp::test::read_file(ch.dir / (ch.model + ".flt")), flt_before);  // the input stays
  EXPECT_NE(r.out.find("because of no more input vectors"), std::string::npos) << r.out;
  for (const char* ext : {".dct", ".stt", ".log"}) EXPECT_TRUE(fs::exists(ch.dir / (ch.model + ext))) << ext;
  const fs::path ckt = ch.dir / (ch.model + ".ckt");
  const FaultList in = read_flt(ch.dir / (ch.model + ".flt"), ckt);
  const FaultList out = read_flt(ch.dir / (ch.model + ".out.flt"), ckt);
  ASSERT_GT(in.header, 0);
  ASSERT_EQ(out.header, in.header);
  ASSERT_EQ(out.records.size(), in.records.size());
  for (size_t i = 0; i < in.records.size(); ++i) {
    EXPECT_EQ(std::tie(out.records[i].element, out.records[i].pin, out.records[i].type),
              std::tie(in.records[i].element, in.records[i].pin, in.records[i].type))
        << i;
    EXPECT_LT(out.records[i].status, XPT_FLT_STATUS_COUNT) << i;
  }
  const std::set<fault_key> detected = out.with_status(DETECTED);
  EXPECT_EQ(detected, ch.injected(ch.model + ".flt"));
  EXPECT_EQ(detected_count(r.out), static_cast<long>(detected.size())) << r.out;
  EXPECT_EQ(detected_count(kyp::test::read_file(ch.dir / (ch.model + ".log"))), static_cast<long>(detected.size()));
  std::cout << c.name << ": " << detected.size() << " of " << in.records.size() << " faults detected\n";

  fs::copy_file(ch.dir / (ch.model + ".out.flt"), ch.dir / "first.flt");
  auto again = ch.vozo({"-fault_file", "first.flt"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  const FaultList second = read_flt(ch.dir / (ch.model + ".out.flt"), ckt);
  EXPECT_EQ(second.with_status(DETECTED), detected);
  EXPECT_EQ(coverage_lines(again.out), coverage_lines(r.out));
}

INSTANTIATE_TEST_SUITE_P(Iscas, FaultChain,
                         testing::Values(Circuit{"iscas85", "c432", 200}, Circuit{"iscas85", "c880", 200},
                                         Circuit{"iscas85", "c1355", 200}, Circuit{"iscas89", "s27", 200},
                                         Circuit{"iscas89", "s1423", 150}),
                         [](const testing::TestParamInfo<Circuit>& info) { return std::string(info.param.name); });

class SerialChain : public testing::TestWithParam<Circuit> {};

// (i): kyp_sfsim with -hard 0 -probable 0 finds no status or detection
// difference and its DETECTED set is kyp_vozo's.
TEST_P(SerialChain, SfsimAgreesWithVozo) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Circuit& c = GetParam();
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, c.set, c.name, c.vectors));
  auto r = ch.vozo();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path ckt = ch.dir / (ch.model + ".ckt");
  const auto vozo = read_flt(ch.dir / (ch.model + ".out.flt"), ckt).with_status(DETECTED);
  r = ch.sfsim({"-hard", "0", "-probable", "0"});
  EXPECT_EQ(r.status, 0) << r.out << r.err.substr(0, 4000);
  EXPECT_NE(r.err.find("with  0 status, and  0 detection compare failures."), std::string::npos)
      << r.err.substr(0, 4000);
  const auto serial = read_flt(ch.dir / (ch.model + ".sfsim.out.flt"), ckt).with_status(DETECTED);
  EXPECT_EQ(serial, vozo);
  std::cout << c.name << ": " << serial.size() << " detected serially\n";
  // The temporary compare files are gone.
  for (const auto& e : fs::directory_iterator(ch.dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".sfsim_", 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Iscas, SerialChain,
                         testing::Values(Circuit{"iscas85", "c17", 40}, Circuit{"iscas85", "c432", 40},
                                         Circuit{"iscas89", "s27", 60}, Circuit{"iscas89", "s298", 40}),
                         [](const testing::TestParamInfo<Circuit>& info) { return std::string(info.param.name); });

// -no_compare: the good run needs no fault list; only the two sfsim files
// are produced, with the same verdict as a comparing run.
TEST(Sfsim, NoCompareWritesOnlyItsTwoFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c17", 20));
  auto r = ch.sfsim({"-no_compare"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(ch.dir / "c17.sfsim.dct"));
  EXPECT_TRUE(fs::exists(ch.dir / "c17.sfsim.out.flt"));
  EXPECT_FALSE(fs::exists(ch.dir / "c17.sfsim_good.dct"));
  EXPECT_FALSE(fs::exists(ch.dir / "c17.sfsim_good.out.flt"));
  EXPECT_EQ(r.err.find("compare failures"), std::string::npos) << r.err;
  const fs::path ckt = ch.dir / "c17.ckt";
  const auto alone = read_flt(ch.dir / "c17.sfsim.out.flt", ckt).with_status(DETECTED);
  r = ch.sfsim({});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_flt(ch.dir / "c17.sfsim.out.flt", ckt).with_status(DETECTED), alone);
}

// Names with blanks, quotes and ';' reach the children unchanged (no
// shell); the fault limit copies the rest; the temporary files stay and are
// named at debug level 4.
TEST(Sfsim, ArgumentsLimitAndDebugFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c17", 20));
  fs::copy_file(ch.dir / "in.vec", ch.dir / "v 'q';x.vec");
  auto r = ch.run({kyp::test::bin("kyp_sfsim"), "c17", "-vector_file", "v 'q';x.vec", "-init_file", "tp.init",
                   "-bin_path", (fs::path(kyp::test::bin("kyp_vozo")).parent_path() / "").string(),
                   "-num_faults_limit", "5", "-debug", "4"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  size_t limit = 0;
  for (size_t at = r.err.find("<400108>"); at != std::string::npos; at = r.err.find("<400108>", at + 1)) ++limit;
  EXPECT_EQ(limit, 1u) << r.err;
  EXPECT_NE(r.err.find("completed 5 faults"), std::string::npos) << r.err;
  const fs::path ckt = ch.dir / "c17.ckt";
  const FaultList in = read_flt(ch.dir / "c17.flt", ckt);
  const FaultList out = read_flt(ch.dir / "c17.sfsim.out.flt", ckt);
  ASSERT_EQ(out.records.size(), in.records.size());
  for (size_t i = 5; i < in.records.size(); ++i) EXPECT_EQ(out.records[i].status, in.records[i].status) << i;
  // Kept compare files are named and exist.
  const size_t kept = r.err.find("kept .sfsim_sff.");
  ASSERT_NE(kept, std::string::npos) << r.err;
  const std::string name = r.err.substr(kept + 5, r.err.find('\n', kept) - kept - 5);
  EXPECT_TRUE(fs::exists(ch.dir / name)) << name;
}

// A list whose faults are all DETECTED runs the good machine only; the
// output list keeps the records and their statuses.
TEST(Sfsim, AllDetectedRunsOnlyTheGoodMachine) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c17", 10));
  std::istringstream in(kyp::test::read_file(ch.dir / "c17.flt"));
  std::string text;
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (header) {
      std::istringstream w(line);
      std::string e, p, v;
      w >> e >> p >> v;
      line = e + "\t" + p + "\t" + v + "\t1";
    }
    header = header || line.rfind("202\t", 0) == 0;
    text += line + "\n";
  }
  kyp::test::write_file(ch.dir / "all.flt", text);
  auto r = ch.sfsim({"-fault_file", "all.flt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(ch.dir / "c17.sfsim_falt.log"));
  const fs::path ckt = ch.dir / "c17.ckt";
  const FaultList all = read_flt(ch.dir / "all.flt", ckt);
  const FaultList out = read_flt(ch.dir / "c17.sfsim.out.flt", ckt);
  ASSERT_EQ(out.records.size(), all.records.size());
  EXPECT_EQ(out.with_status(DETECTED), all.with_status(DETECTED));
  EXPECT_NE(r.err.find("with  0 status, and  0 detection compare failures."), std::string::npos) << r.err;
}

// -random draws a sample with splitfaults; only its faults are run.
TEST(Sfsim, RandomSample) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c432", 10));
  auto r = ch.sfsim({"-random", "5", "-seed", "3", "-no_compare"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path ckt = ch.dir / "c432.ckt";
  const FaultList all = read_flt(ch.dir / "c432.flt", ckt);
  const FaultList sample = read_flt(ch.dir / "c432.sfsim.flt", ckt);
  const FaultList out = read_flt(ch.dir / "c432.sfsim.out.flt", ckt);
  EXPECT_GT(sample.header, 0);
  EXPECT_LT(sample.header, all.header / 5);
  EXPECT_EQ(out.header, sample.header);
  EXPECT_NE(r.err.find("completed " + std::to_string(sample.header) + " faults"), std::string::npos) << r.err;
}

// ERROR messages end the program with the low 8 bits of their number.
TEST(Sfsim, ErrorsEndWithTheirNumber) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c17", 5));
  const struct {
    std::vector<std::string> args;
    int number;
  } cases[] = {
      {{}, 400101},
      {{"nosuch"}, 400102},
      {{"c17", "-fault_file", "none.flt"}, 400103},
      {{"c17", "-vector_file", "none.vec"}, 400104},
      {{"c17", "-init_file", "none.init"}, 400105},
      {{"c17", "-random", "101"}, 400146},
      {{"c17", "-vector_file", "in.vec", "-bin_path", "/no/such/dir/"}, 400135},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kyp::test::bin("kyp_sfsim")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = ch.run(argv);
    EXPECT_EQ(r.status, c.number & 0xff) << c.number << "\n" << r.err;
    EXPECT_NE(r.err.find("KYP/SFSIM <" + std::to_string(c.number) + "> ERROR: "), std::string::npos) << r.err;
  }
}

// An input named like one of the files kyp_sfsim or its children write
// (the good run's pattern file is removed before that run; the output
// list replaced at the end) ends the run before anything runs: 400149, the
// input unchanged.
TEST(Sfsim, InputNamedLikeAnOutputIsRefused) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Chain ch;
  ASSERT_NO_FATAL_FAILURE(ch.prepare(circuits, "iscas85", "c17", 5));
  const struct {
    const char* option;
    const char* copy_of;
    const char* name;
  } cases[] = {
      {"-vector_file", "in.vec", "c17.sfsim_good.spt"},
      {"-fault_file", "c17.flt", "c17.sfsim.out.flt"},
      {"-init_file", "tp.init", "c17.sfsim_falt_rlog"},
  };
  for (const auto& c : cases) {
    fs::copy_file(ch.dir / c.copy_of, ch.dir / c.name, fs::copy_options::overwrite_existing);
    const std::string before = kyp::test::read_file(ch.dir / c.name);
    auto r = ch.run({kyp::test::bin("kyp_sfsim"), "c17", c.option, c.name});
    EXPECT_EQ(r.status, 400149 & 0xff) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("KYP/SFSIM <400149> ERROR: Output file '" + std::string(c.name) + "' is the input file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(kyp::test::read_file(ch.dir / c.name), before) << c.name;
    EXPECT_FALSE(fs::exists(ch.dir / "c17.sfsim_good_rlog")) << c.name << ": a child was started";
    fs::remove(ch.dir / c.name);
  }
}

}  // namespace
