// Port binding against an independent oracle: gen_structural.py writes
// random structural designs (components with bit and bit_vector ports,
// integer generics; positional, named, mixed and sliced port maps, open and
// '0'/'1' actuals) with the instance lines it expects from VHDL's port
// association. GHDL must accept every generated design, and the compiler's
// instance list must print exactly those lines. Faulty designs (a formal
// associated twice, too many actuals, an unassociated in port, an unknown
// formal, a positional association after named ones) are refused by GHDL
// and by the compiler with the listed error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_driver.h"

namespace vh {
namespace {

std::string generator() { return (kyp::test::source_dir() / "vhcc/tests/sema/gen_structural.py").string(); }

bool have_ghdl() {
  static const bool found = kyp::test::run({"ghdl", "--version"}).status == 0;
  return found;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class VhBindingOracle : public test::ParseTest {
 protected:

  // Generates the designs of seeds 1..n into the scratch folder.
  void generate(int n, const char* mode) {
    auto res = kyp::test::run({"python3", generator(), "1", std::to_string(n), mode, dir_.path().string()});
    ASSERT_EQ(res.status, 0) << res.err;
  }
  // GHDL's analysis of the files in a work folder of their own.
  int ghdl(const std::vector<std::string>& files) {
    const auto work = dir_ / ("work" + std::to_string(n_++));
    std::filesystem::create_directories(work);
    std::vector<std::string> argv = {"ghdl", "-a", "--workdir=" + work.string()};
    argv.insert(argv.end(), files.begin(), files.end());
    return kyp::test::run(argv).status;
  }
  // Compiles in process; the messages in err_.
  void compile(const std::filesystem::path& file) {
    smo_sms_calls.clear();
    smo_sms_statements.clear();
    test::reset_messages();
    compile_file(file.string());
  }
  kyp::test::TempDir dir_;
  int n_ = 0;
};

TEST_F(VhBindingOracle, GeneratedDesignsGiveTheExpectedInstances) {
  constexpr int kDesigns = 80;
  generate(kDesigns, "good");
  std::vector<std::string> files;
  for (int seed = 1; seed <= kDesigns; ++seed) {
    const auto file = dir_ / ("good" + std::to_string(seed) + ".vhd");
    files.push_back(file.string());
    const auto expected = split_lines(kyp::test::read_file(dir_ / ("good" + std::to_string(seed) + ".exp")));
    compile(file);
    ASSERT_EQ(smo_sms_statements.size(), 1u) << "seed " << seed << "\n" << err_;
    EXPECT_EQ(test::instance_lines(smo_sms_statements.back()), expected)
        << "seed " << seed << "\n" << kyp::test::read_file(file) << err_;
    EXPECT_EQ(test::errors(), 0) << "seed " << seed << "\n" << err_;
  }
  // One analysis of all designs (each redefines top, which GHDL only warns
  // about); an error in any of them fails it.
  if (have_ghdl()) {
    EXPECT_EQ(ghdl(files), 0) << "GHDL refuses a generated design";
  } else {
    std::fprintf(stderr, "ghdl not installed: the GHDL check is skipped\n");
  }
}

TEST_F(VhBindingOracle, FaultyDesignsAreRefusedByBoth) {
  constexpr int kDesigns = 25;
  generate(kDesigns, "bad");
  for (int seed = 1; seed <= kDesigns; ++seed) {
    const auto file = dir_ / ("bad" + std::to_string(seed) + ".vhd");
    std::string message = kyp::test::read_file(dir_ / ("bad" + std::to_string(seed) + ".exp"));
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (have_ghdl()) {
      EXPECT_NE(ghdl({file.string()}), 0) << "GHDL accepts seed " << seed;
    }
    compile(file);
    EXPECT_NE(err_.find("error: " + message), std::string::npos)
        << "seed " << seed << "\n" << kyp::test::read_file(file) << err_;
    EXPECT_TRUE(smo_sms_statements.empty()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vh
