// kyp_atg's command line: the help listing byte for byte, and the checks
// after parsing as one table (message, status, warnings), run on c17
// (no state elements) and s27 (three flip-flops) with the real scoap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunResult;
using kyp::test::TempDir;
using atg_test::count;

TEST(AtgOptions, HelpListsTheOptionsInDeclarationOrder) {
  TempDir dir;
  const RunResult r = atg_test::run_atg(dir, {"-help"});
  EXPECT_EQ(r.status, 0);
  // The golden text leaves out the common options, which the program prints in the middle of it.
  // It is therefore split at -fault_file and its two halves are matched separately.
  const std::string expected = kyp::test::read_file(kyp::test::source_dir() / "atg/tests/kyp_atg_help.txt");
  const size_t own_end = expected.find("    -fault_file");
  // The banner comes before this heading, so offsets into the output are taken from here and not
  // from its start.
  const size_t at = r.out.find("    model name\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The generator's options first, then the core's common options, then
  // -fault_file, the fault-simulation options and the option layer's own.
  EXPECT_EQ(r.out.substr(at, own_end), expected.substr(0, own_end));
  const size_t common = r.out.find("    -sdf_file [file]\n");
  // The whole second half of the golden text must occur in one unbroken piece.
  const size_t fault = r.out.find(expected.substr(own_end));
  const size_t vozo = r.out.find("    -accelerate");
  const size_t layer = r.out.find("    -release\n");
  // Equality, not just order: the common options must begin on the very byte where the generator's
  // own part ends. In the comparisons below, a missing fault or vozo text is npos, the largest
  // size_t, and so fails as the left side of the next one.
  EXPECT_EQ(common, at + own_end);
  EXPECT_LT(common, fault);
  EXPECT_LT(fault, vozo);
  EXPECT_LT(vozo, layer);
  EXPECT_TRUE(r.out.starts_with("KYP/ATG         Test Pattern Generator KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n"
                                "\nATG - generates test vectors for a circuit from its structural description.\n"))
      << r.out.substr(0, 300);
}

// One row of the table. A row with status 0 must name a circuit, because the success checks build
// the numbers file's name from it.
struct Check {
  const char* name;
  // Empty means that nothing is compiled and no model name is passed. Otherwise the first letter
  // picks the suite: c17 comes from iscas85, s27 from iscas89.
  const char* circuit;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> present;  // texts in standard output (or error)
  std::vector<std::string> absent;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

class OptionCheck : public testing::TestWithParam<Check> {};

TEST_P(OptionCheck, ReportsAndEndsAsSpecified) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Check& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = c.args;
  if (*c.circuit != '\0') {
    // A fatal assertion inside the helper returns only from the helper; this wrapper ends the test
    // too, so the generator never runs without its model.
    ASSERT_NO_FATAL_FAILURE(
        atg_test::compile_iscas(dir, circuits, c.circuit[0] == 'c' ? "iscas85" : "iscas89", c.circuit));
    args.insert(args.begin(), c.circuit);
  }
  // Written for every row, so a row naming there.scn gets past the access check, while its
  // emptiness leaves partial scan without any flip-flops. No row creates missing.scn.
  kyp::test::write_file(dir / "there.scn", "");
  const RunResult r = atg_test::run_atg(dir, args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  // The rows do not say which stream carries a message, so both are searched as one text.
  const std::string all = r.out + r.err;
  for (const std::string& t : c.present) EXPECT_NE(all.find(t), std::string::npos) << t << "\n" << all;
  for (const std::string& t : c.absent) EXPECT_EQ(all.find(t), std::string::npos) << t << "\n" << all;
  // A successful run reads the numbers file exactly once and then removes it. Failing rows mostly
  // list "Reading" as absent instead, which shows that they stopped before that step.
  if (c.status == 0) {
    EXPECT_EQ(count(r.out, "Reading " + std::string(c.circuit) + ".tap"), 1) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(c.circuit) + ".tap"))) << "the numbers file is removed";
  }
}

// Rows expect these full texts but exclude by the bare code, such as "<721>", so an unwanted
// message is caught whatever its wording.
const std::string k720 = "<720> ABORT: Model name required.";
const std::string k721 = "<721> ABORT: Invalid value 2 for -retry_give_ups option. Use 0 or 1.";
const std::string k722 = "<722> ABORT: Cannot access scn file 'missing.scn'.";
const std::string k723 = "<723> WARNING: -scan_file option used without -sf, -sp or -st. Ignored.";
const std::string k724 = "<724> ABORT: Full scan (-sf) and partial scan (-sp) cannot both be specified.";
const std::string k725 = "<725> WARNING: -sn option used without -sf or -sp. Ignored.";
const std::string k726 = "<726> WARNING: -conservative_scan option used without -sp. Ignored.";
const std::string kPartial1 = "  *****  ERROR: Partial scan asked but no list of scan ffs present\n";
const std::string kPartial2 = "\n           !!!!!!!    PARTIAL  SCAN   DISABLED    !!!!!!!\n";
// Ends before the option's name, so it matches whichever option was refused.
const std::string kMalformed = "<500008> ERROR: Command-line: valid integer expected for";
const std::string kDirad = "Dirad/vozo validation option is enabled\n";

// The status tells which stage stopped the run: 92 for the command line's own parsing, 3 for the
// core's check, 18 for an ABORT of the start-up, 0 when there were only warnings or errors that
// let it go on. Several rows work as pairs: missing.scn aborts with -sp but goes unmentioned with
// -sf, and the validation line appears for c17 but not for s27. 1000000000 frames fits a 32-bit
// int and is still refused, like 2147483647. The lambda turns each row's name into the test's
// name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionCheck,
    testing::Values(
        Check{"plain_run", "c17", {}, 0, {"KYP/ATG       Test Generator", "Reading c17.tap ... \n"}, {"WARNING", "ABORT"}},
        Check{"no_model", "", {}, 18, {k720}, {"Reading"}},
        Check{"retry_value_2", "c17", {"-retry_give_ups", "2"}, 18, {k721}, {"Reading"}},
        Check{"retry_with_time", "c17", {"-retry_give_ups", "0", "-time", "10"}, 0, {}, {"<721>"}},
        Check{"scan_file_missing", "c17", {"-scan_file", "missing.scn", "-sp"}, 18, {k722}, {"Reading"}},
        Check{"scan_file_missing_full_scan", "s27", {"-scan_file", "missing.scn", "-sf"}, 0, {}, {"<722>", "<723>"}},
        Check{"scan_file_without_scan", "c17", {"-scan_file", "there.scn"}, 0, {k723}, {"<722>"}},
        Check{"full_and_partial", "c17", {"-sp", "-sf"}, 18, {k724}, {"Reading"}},
        Check{"partial_ends_checks", "c17", {"-sp", "-scan_file", "there.scn", "-sn", "-conservative_scan"}, 0, {kPartial1, kPartial2},
              {"<725>", "<726>"}},
        Check{"sn_without_scan", "c17", {"-sn"}, 0, {k725}, {"<726>"}},
        Check{"sn_with_full_scan", "s27", {"-sf", "-sn"}, 0, {}, {"<725>", "PARTIAL"}},
        Check{"conservative_without_partial", "c17", {"-conservative_scan"}, 0, {k726}, {}},
        Check{"ss_without_scan_list", "c17", {"-ss"}, 0, {"<714> ERROR: Scan file was not specified for -SS option."},
              {}},
        // A negative value never reaches the start-up (the option layer
        // takes "-5" for an option word).
        Check{"negative_time", "c17", {"-time", "-5"}, 92, {"integer expected for '-time'"}, {"Reading"}},
        Check{"negative_frames", "c17", {"-seq_back_frames", "-1"}, 92, {"integer expected for '-seq_back_frames'"},
              {"Reading"}},
        Check{"zero_frames", "c17", {"-seq_back_frames", "0"}, 92, {"integer expected for '-seq_back_frames'"},
              {"Reading"}},
        Check{"negative_max_vectors", "c17", {"-max_vectors", "-1"}, 92, {"integer expected for '-max_vectors'"},
              {"Reading"}},
        Check{"frames_overflow", "s27", {"-seq_back_frames", "2147483647"}, 92, {kMalformed}, {"Reading"}},
        Check{"frames_store_overflow", "s27", {"-seq_back_frames", "1000000000"}, 92, {kMalformed}, {"Reading"}},
        Check{"unknown_option", "c17", {"-no_such_option"}, 92, {"<500014>"}, {"Reading"}},
        Check{"core_check_fails", "c17", {"-delay", "foo"}, 3, {"<20744> ERROR"}, {"Reading"}},
        Check{"validation_combinational", "c17", {"-dirad_vozo_test"}, 0, {kDirad}, {}},
        Check{"validation_sequential_off", "s27", {"-dirad_vozo_test"}, 0, {}, {kDirad}},
        Check{"comb_loops_stand_in", "c17", {"-comb_loops"}, 0,
              {"<301> WARNING: Can't find any combinational loops. Will continue normal processing."}, {}}),
    [](const testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

}  // namespace
