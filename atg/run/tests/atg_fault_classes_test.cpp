// One search per structural equivalence class: on a fixture with two
// redundant classes (through a buffer and an inverter) and a fan-out stem
// beside one of them, kyp_atg targets one fault of each class, every fault
// of both classes ends UNDETECTABLE, and the stem, which no class takes in,
// is detected. atg_fixture_oracle.py proves every UNDETECTABLE claim with a
// Yosys miter and replays the vectors under Icarus; kyp_vozo replays them
// on vlcc's fault list.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using atg_test::fault_key;
using kyp::test::RunResult;
using kyp::test::TempDir;

// w = a & (a | b) and y = c & (c | b): the buffered and the inverted
// (c | b) are stuck-at-1 redundant; z reads the OR's output, so that stem
// is testable while its branch through k2 is not.
const char* const kFixture =
    "module cls (a, b, c, y, w, z);\n  input a, b, c; output y, w, z;\n  wire o, p, q, r;\n"
    "  or k1 (o, a, b);\n  buf k2 (p, o);\n  and k3 (w, a, p);\n  nor k4 (q, c, b);\n  not k5 (r, q);\n"
    "  and k6 (y, c, r);\n  and k7 (z, o, c);\nendmodule\n";

// (element, pin, stuck-at value) of every "Fault origin:" line; the pins
// are named Z (the output), then A, B, ... for pins 2, 3, ...
std::vector<fault_key> targets(const std::string& out) {
  static const std::regex line(R"(Fault origin: \w+\.([A-Z])\s+SA([01])\s+\(Element number\s+(\d+)\))");
  std::vector<fault_key> v;
  for (std::sregex_iterator m(out.begin(), out.end(), line), end; m != end; ++m) {
    const char pin = (*m)[1].str()[0];
    v.emplace_back(std::stoi((*m)[3]), pin == 'Z' ? 1 : pin - 'A' + 2, std::stoi((*m)[2]));
  }
  return v;
}

TEST(AtgFaultClasses, OneTargetPerClassAndItsVerdictOnEveryMember) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "cls", kFixture));
  const RunResult r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "cls"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  const std::map<fault_key, int> got = atg_test::fault_statuses(dir / "cls.out.flt");
  ASSERT_EQ(got.size(), 38u);

  const std::vector<std::set<fault_key>> classes = {
      {{2, 2, 1}, {2, 1, 1}, {3, 3, 1}},
      {{4, 1, 0}, {4, 2, 1}, {4, 3, 1}, {5, 2, 0}, {5, 1, 1}, {6, 3, 1}},
  };
  const std::vector<fault_key> t = targets(r.out);
  ASSERT_FALSE(t.empty()) << r.out;
  for (const std::set<fault_key>& c : classes) {
    int targeted = 0;
    for (const fault_key& k : t) targeted += c.count(k) ? 1 : 0;
    EXPECT_EQ(targeted, 1);
    for (const fault_key& k : c) {
      ASSERT_TRUE(got.count(k));
      EXPECT_EQ(got.at(k), 3) << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
    }
  }
  EXPECT_EQ(got.at({1, 1, 1}), 1);  // the stem o stuck at 1, seen through z

  const RunResult oracle = atg_test::run_in(dir, {"python3", atg_test::oracle("atg_fixture_oracle.py"), "cls.v",
                                                  "cls.tvc", "cls.out.flt", "atg.out", "--prove"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(dir, "cls", got));
}

}  // namespace
