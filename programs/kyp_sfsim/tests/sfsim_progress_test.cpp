// The progress of a serial run, end to end: with -print_percent kyp_sfsim
// prints the coverage lines of the suite's -print_percent form on standard
// output as the faults are run, one at each new whole percent of the fault
// list; the last counts every fault and the detections of the fault list it
// writes. Without the option it prints none.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

using kyp::test::RunResult;

const char kCircuit[] =
    "module p (a, b, c, d, y, z);\n"
    "  input a, b, c, d; output y, z;\n  wire n1, n2;\n"
    "  and g1 (n1, a, b);\n  or g2 (n2, c, d);\n  xor g3 (y, n1, n2);\n  nand g4 (z, n1, c);\n"
    "endmodule\n";
// Four vectors (a column per input, in port order).
const char kVectors[] = "-- abcd\n   0110\n   1101\n   1010\n   0000\n";

struct Progress {
  int hard, probable, attempted, total;
};

std::vector<Progress> progress_lines(const std::string& out) {
  std::vector<Progress> lines;
  const std::regex line(R"(Faults detected = H: (\d+) \+ P: (\d+) = \d+ \[Attempted (\d+) - Total (\d+)\]\n   Vector: 4, Coverage = H: [ 0-9.]+% \+ P: [ 0-9.]+% = [ 0-9.]+%\n)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  return lines;
}

TEST(SfsimProgress, PrintPercentShowsTheFaultsRunAndTheirDetections) {
  kyp::test::Workspace w;
  kyp::test::write_file(w.dir / "p.v", kCircuit);
  kyp::test::write_file(w.dir / "p.vec", kVectors);
  RunResult r = w.run({kyp::test::bin("vlcc"), "p.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string bin = (kyp::test::kyp_root() / "bin").string() + "/";
  r = w.run({kyp::test::bin("kyp_sfsim"), "p", "-vector_file", "p.vec", "-bin_path", bin});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(progress_lines(r.out).empty()) << r.out;
  EXPECT_EQ(r.out.find("Faults detected"), std::string::npos) << r.out;

  r = w.run({kyp::test::bin("kyp_sfsim"), "p", "-vector_file", "p.vec", "-bin_path", bin, "-print_percent"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<Progress> lines = progress_lines(r.out);
  size_t shown = 0;
  for (size_t at = r.out.find("Faults detected = "); at != std::string::npos; at = r.out.find("Faults detected = ", at + 1))
    ++shown;
  EXPECT_EQ(lines.size(), shown) << r.out;
  // The fault list read and written.
  std::istringstream flt(kyp::test::read_file(w.dir / "p.sfsim.out.flt"));
  std::string line;
  std::getline(flt, line);
  std::getline(flt, line);
  std::map<int, int> statuses;
  int faults = 0;
  for (int e, p, v, s; flt >> e >> p >> v >> s; ++faults) ++statuses[s];
  ASSERT_GT(faults, 0);
  ASSERT_GT(statuses[1], 0);
  // Below 100 faults, a line after each; the counts only grow.
  ASSERT_EQ(lines.size(), static_cast<size_t>(faults));
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].attempted, static_cast<int>(k) + 1);
    if (k > 0) {
      EXPECT_GE(lines[k].hard, lines[k - 1].hard);
    }
  }
  EXPECT_EQ(lines.back().hard, statuses[1]);
  EXPECT_EQ(lines.back().probable, statuses[2]);
  EXPECT_EQ(lines.back().total, faults - statuses[3] - statuses[8]);
}

}  // namespace
