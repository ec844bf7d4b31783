// Testability numbers in kyp_atg: the child's argument vector, the file's
// checks (header, line count, malformed lines), a missing or untrusted file
// with and without state elements, -use_existing_tap_file, and a child
// that cannot be started. A stand-in `scoap` first in PATH hands over a
// file made by the real testability-number program (or a variant of it).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;
using atg_test::count;

class AtgTap : public testing::Test {
 protected:
  // Every case compiles a shared circuit: without them there is nothing to run.
  void SetUp() override {
    if (!kyp::test::circuits_dir()) GTEST_SKIP() << "no benchmark circuits";
  }
  // Compiles the circuit and keeps the real program's file as good.tap.
  void make(const std::string& name) {
    auto circuits = kyp::test::circuits_dir();
    if (!circuits) GTEST_SKIP() << "no benchmark circuits";
    name_ = name;
    ASSERT_NO_FATAL_FAILURE(
        atg_test::compile_iscas(dir_, *circuits, name[0] == 'c' ? "iscas85" : "iscas89", name));
    kyp::test::RunOptions opt;
    opt.cwd = dir_.path();
    const RunResult r = kyp::test::run({kyp::test::bin("scoap"), name}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    fs::rename(dir_ / (name + ".tap"), dir_ / "good.tap");
    good_ = kyp::test::read_file(dir_ / "good.tap");
  }
  // Runs kyp_atg with a stand-in scoap that hands over `tap` and exits
  // with `status`.
  RunResult run(const std::string& tap, int status = 0, const std::vector<std::string>& args = {}) {
    kyp::test::write_file(dir_ / "variant.tap", tap);
    std::vector<std::string> all = {name_};
    all.insert(all.end(), args.begin(), args.end());
    return atg_test::run_atg(dir_, all, atg_test::fake_scoap(dir_, "variant.tap", status));
  }
  bool tap_exists() const { return fs::exists(dir_ / (name_ + ".tap")); }

  TempDir dir_;
  std::string name_, good_;
};

TEST_F(AtgTap, ChildGetsTheOptionsAsTyped) {
  // Full scan needs flip-flops to write its scan file: s27 has three.
  ASSERT_NO_FATAL_FAILURE(make("s27"));
  kyp::test::write_file(dir_ / "there.scn", "");
  struct Case {
    std::vector<std::string> args;
    std::string child;
  };
  fs::create_directory(dir_ / "o");
  for (const Case& c : {Case{{}, "s27\n"}, Case{{"-sf", "-st"}, "s27\n-st\n-sf\n"},
                        Case{{"-sp", "-scan_file", "there.scn", "-st"}, "s27\n-st\n-sp\n-scan_file\nthere.scn\n"},
                        // Outputs elsewhere: the numbers go there; the full-scan list
                        // made under the output model is the child's scan file.
                        Case{{"-outmodel", "o/m"}, "s27\n-outmodel\no/m\n"},
                        Case{{"-sf", "-outmodel", "o/f"}, "s27\n-sf\n-scan_file\no/f.scn\n-outmodel\no/f\n"}}) {
    fs::remove(dir_ / "s27.scn");
    const RunResult r = run(good_, 0, c.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(kyp::test::read_file(dir_ / "scoap.args"), c.child);
    EXPECT_FALSE(tap_exists()) << "the file is removed after reading";
  }
}

TEST_F(AtgTap, AnyModelNameReachesTheChildUnchanged) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  const std::string odd = "we;ird $(x) 'name'";
  fs::create_directories(dir_ / odd);
  for (const char* ext : {".ckt", ".nnm", ".nam", ".flt", ".ins"})
    if (fs::exists(dir_ / (std::string("c17") + ext))) fs::copy_file(dir_ / (std::string("c17") + ext), dir_ / odd / (std::string("c17") + ext));
  const std::string model = odd + "/c17";
  const RunResult r = atg_test::run_atg(dir_, {model}, atg_test::fake_scoap(dir_, "", 0));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(kyp::test::read_file(dir_ / "scoap.args"), model + "\n");
  EXPECT_NE(r.out.find("<716> WARNING: SCOAP output file " + model + ".tap does not exist"), std::string::npos) << r.out;
}

TEST_F(AtgTap, FileChecks) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  std::istringstream in(good_);
  std::string header, line;
  std::getline(in, header);
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 11u) << "one line per net";
  std::string body;
  for (const std::string& l : lines) body += l + "\n";
  // Seven numbers per line without the header.
  std::string seven;
  for (const std::string& l : lines) seven += l.substr(0, l.find_last_not_of(' ', l.find_last_of(' ')) + 1) + "\n";
  std::istringstream h(header);
  std::string dollar;
  long version = 0, date = 0, nets = 0;
  h >> dollar >> version >> date >> nets;
  ASSERT_EQ(version, 211);

  struct Case {
    const char* name;
    std::string file;
    int status;
    std::string message;
  };
  const std::string k709 = "<709> ABORT: Tap file incomplete, rerun tap program.";
  const std::vector<Case> cases = {
      {"exactly one line per net", good_, 0, "Reading c17.tap ... \n"},
      {"no header, seven numbers", seven, 0, "Reading c17.tap ... \n"},
      {"other time stamp", "$ 211 " + std::to_string(date + 1) + " 11\n" + body, 18,
       "<710> ABORT: Tap file incompatible with ckt file, rerun tap program."},
      {"one line too many", good_ + lines[0] + "\n", 18,
       "<711> ABORT: Error in c17.tap, number entries exceeds the number of nets in circuit."},
      {"header without numbers", "$ 211\n", 18, k709},
      {"word in a line", header + "\n" + "3 1 2 x 4 5 6 7\n", 18, k709},
      {"seven numbers after a 211 header", header + "\n" + seven, 18, k709},
      {"net outside the circuit", header + "\n" + "12 1 1 1 1 1 1 0\n", 18, k709},
      {"net zero", header + "\n" + "0 1 1 1 1 1 1 0\n", 18, k709},
      {"negative number", header + "\n" + "3 -1 1 1 1 1 1 0\n", 18, k709},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.file);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_FALSE(tap_exists()) << c.name;
  }
}

TEST_F(AtgTap, MissingFileWithoutStateElementsRunsOn) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  const RunResult r = atg_test::run_atg(dir_, {"c17"}, atg_test::fake_scoap(dir_, "", 0));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<716> WARNING: SCOAP output file c17.tap does not exist"), std::string::npos) << r.out;
}

TEST_F(AtgTap, MissingFileWithStateElementsAborts) {
  ASSERT_NO_FATAL_FAILURE(make("s27"));
  const RunResult r = atg_test::run_atg(dir_, {"s27"}, atg_test::fake_scoap(dir_, "", 0));
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<715> ABORT: SCOAP output file s27.tap does not exist"), std::string::npos) << r.out;
}

// A child that failed (status 18 after a fatal message, or a signal) may
// leave a partial or an older file: it is not read, it is removed.
TEST_F(AtgTap, FailedChildLeavesNoFileToRead) {
  ASSERT_NO_FATAL_FAILURE(make("s27"));
  RunResult r = run(good_, 18);
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<715> ABORT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Reading"), std::string::npos) << r.out;
  EXPECT_FALSE(tap_exists());

  kyp::test::write_file(dir_ / "s27.tap", good_);  // an older file
  r = atg_test::run_atg(dir_, {"s27"}, atg_test::fake_scoap(dir_, "", 1));
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<715> ABORT"), std::string::npos) << r.out;
  EXPECT_FALSE(tap_exists());
}

TEST_F(AtgTap, FailedChildWithoutStateElementsGivesZeroNumbers) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  const RunResult r = run(good_, 18);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<716> WARNING"), std::string::npos) << r.out;
  EXPECT_FALSE(tap_exists());
}

TEST_F(AtgTap, ExistingFileIsUsedAndKept) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  kyp::test::write_file(dir_ / "c17.tap", good_);
  const RunResult r = atg_test::run_atg(dir_, {"c17", "-use_existing_tap_file"}, atg_test::fake_scoap(dir_, "", 1));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Reading c17.tap ... \n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "scoap.args")) << "no child is started";
  EXPECT_EQ(kyp::test::read_file(dir_ / "c17.tap"), good_);
}

// No scoap in the installation: the child's two messages appear once, and
// nothing the parent had buffered (banner, log) is written twice.
TEST_F(AtgTap, ChildThatCannotStartRepeatsNothing) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  kyp::test::write_file(dir_ / "c17.tap", good_);  // never read: no trusted child
  const RunResult r = atg_test::run_atg(dir_, {"c17"}, (dir_ / "empty").string());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, " Can't execute SCOAP program\n"), 1) << r.out;
  EXPECT_EQ(count(r.err, "Can't execute 'scoap': "), 1) << r.err;
  EXPECT_EQ(count(r.out, "KYP/ATG       Test Generator"), 1) << r.out;
  EXPECT_NE(r.out.find("<716> WARNING"), std::string::npos) << r.out;
  const std::string log = kyp::test::read_file(dir_ / "c17.log");
  EXPECT_EQ(count(log, "KYP/ATG       Test Generator"), 1) << log;
  EXPECT_EQ(count(log, "<716> WARNING"), 1) << log;
  EXPECT_FALSE(tap_exists());
}

// The child is the installation's scoap, whatever PATH holds: run_atg
// gives a PATH without the installation's programs.
TEST_F(AtgTap, ScoapIsStartedFromTheInstallationNotFromPath) {
  ASSERT_NO_FATAL_FAILURE(make("c17"));
  const RunResult r = atg_test::run_atg(dir_, {"c17"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Can't execute SCOAP program"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Reading c17.tap"), std::string::npos) << r.out;
}

}  // namespace
