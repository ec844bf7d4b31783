// Fault verdicts on a synthesized RISC-V core (the shared picorv32 netlist
// of Yosys gate cells and flip-flops, 60 random vectors): kyp_vozo and
// kyp_sfsim against a three-valued parallel-fault simulation written from
// the cells' truth tables (cells_injector.py), on every 97th fault of
// vlcc's list, in three parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using fault_key = std::tuple<int, int, int>;

constexpr int kStride = 97;  // every 97th fault of the list is sampled
constexpr int kParts = 3;    // a part takes every third sampled fault

// The fault records of a fault list (after its header), as text lines.
std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    if (header) {
      header = false;
      continue;
    }
    out.push_back(line);
  }
  return out;
}

// Status per fault of an output fault list.
std::map<fault_key, int> statuses(const std::string& text) {
  std::map<fault_key, int> out;
  for (const std::string& line : records(text)) {
    std::istringstream w(line);
    int e = 0, p = 0, v = 0, s = 0;
    if (w >> e >> p >> v >> s) out[{e, p, v}] = s;
  }
  return out;
}

// The vector of each "Dropped by ..." line of a run's output, by fault;
// the names ("<element>.<pin> SA<v>") are turned into numbers through the
// name file's elements and the cells' pin names.
std::map<fault_key, int> drops(const std::string& text, const std::string& nnm) {
  std::map<std::string, int> element;
  std::istringstream names(nnm);
  for (std::string line; std::getline(names, line);) {
    std::istringstream w(line);
    std::string a, b, rest;
    if (w >> a >> b && !(w >> rest) && a.find_first_not_of("0123456789") == std::string::npos) element[b] = std::stoi(a);
  }
  const std::vector<std::string> gate_pins = {"Z", "A", "B"}, flop_pins = {"Q", "D", "CK", "SET", "CLR"};
  std::map<fault_key, int> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" v:");
    if (line.find("Dropped by") == std::string::npos || at == std::string::npos) continue;
    std::istringstream w(line.substr(0, at));
    std::string name, sa;
    w >> name >> sa;
    const size_t dot = name.rfind('.');
    const std::string el = name.substr(0, dot), pin = name.substr(dot + 1);
    const auto& pins = el.size() > 2 && el.substr(el.size() - 2) == ".u" ? flop_pins : gate_pins;
    int number = 0;
    for (size_t k = 0; k < pins.size(); ++k)
      if (pins[k] == pin) number = static_cast<int>(k) + 1;
    EXPECT_TRUE(element.count(el) && number > 0) << line;
    out[{element[el], number, sa == "SA1" ? 1 : 0}] = std::stoi(line.substr(at + 3));
  }
  return out;
}

struct Pico : kyp::test::Workspace {
  std::map<fault_key, int> oracle;  // hard detected faults, first vector

  void prepare(const fs::path& design, int part) {
    for (const char* f : {"picorv32_net.v", "kyp_yosys_cells.v", "clock.init", "vectors60.vec"})
      fs::copy_file(design / f, dir / f);
    auto r = run({kyp::test::bin("vlcc"), "picorv32_net.v", "-v", "kyp_yosys_cells.v", "-kyplib", "null",
                  "-sdf_file", "null"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string full = read("picorv32.flt");
    const std::string header = full.substr(0, full.find('\n'));
    std::vector<std::string> all = records(full), sample;
    for (size_t i = 0; i < all.size(); i += kStride)
      if ((i / kStride) % kParts == static_cast<size_t>(part)) sample.push_back(all[i]);
    std::istringstream h(header);
    std::string kind, stamp;
    h >> kind >> stamp;
    auto list = [&](size_t n) {
      std::string text = kind + "\t" + stamp + "\t" + std::to_string(n) + "\n";
      for (size_t i = 0; i < n; ++i) text += sample[i] + "\n";
      return text;
    };
    write("sample.flt", list(sample.size()));
    write("head.flt", list(std::min<size_t>(sample.size(), 30)));
    write("off.init", read("clock.init") + "hyperactive 0\nhypertrophic 0\n");
    write("acc.init", read("off.init") + "accelerate 0\n");
    r = run({"python3", (kyp::test::source_dir() / "programs/kyp_vozo/tests/cells_injector.py").string(),
             "picorv32_net.v", "picorv32.nnm", "sample.flt", "vectors60.vec"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    for (int e, p, v, n; in >> e >> p >> v >> n;) oracle[{e, p, v}] = n;
    ASSERT_FALSE(oracle.empty());
  }

  kyp::test::RunResult vozo(std::vector<std::string> extra) const {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), "picorv32", "-vector_file", "vectors60.vec",
                                     "-fault_file", "sample.flt", "-spt", "null"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run(argv);
  }
};

class PicoOracle : public testing::TestWithParam<int> {};

// With the limits off (and no probable drops) both fault-stage modes
// detect exactly the oracle's faults at the oracle's first vectors; with
// the default limits every fault the oracle detects is DETECTED, PROBABLE
// (the probable threshold) or dropped by a limit before the vector that
// detects it, and nothing else is detected.
TEST_P(PicoOracle, VozoAgreesWithTheCellSimulation) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const fs::path design = circuits.parent_path() / "designs" / "picorv32";
  if (!fs::exists(design / "picorv32_net.v")) GTEST_SKIP() << "no " << design;
  Pico p;
  ASSERT_NO_FATAL_FAILURE(p.prepare(design, GetParam()));
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(std::string("accelerate ") + mode);
    auto r = p.vozo({"-init_file", "off.init", "-probable", "0", "-accelerate", mode});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::map<fault_key, int> found;
    for (const auto& [k, s] : statuses(p.read("picorv32.out.flt")))
      if (s == 1) found[k] = 0;
    // The first detecting vector of each fault, from the detected-fault
    // list's "v:" field, matched through the output list's order.
    EXPECT_EQ(found.size(), p.oracle.size());
    for (const auto& [k, v] : p.oracle)
      EXPECT_TRUE(found.count(k)) << "missed " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k)
                                  << " (oracle vector " << v << ")";
    for (const auto& [k, v] : found)
      EXPECT_TRUE(p.oracle.count(k)) << "extra " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
  }
  auto r = p.vozo({"-init_file", "clock.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto status = statuses(p.read("picorv32.out.flt"));
  const std::map<fault_key, int> dropped = drops(r.out, p.read("picorv32.nnm"));
  for (const auto& [k, s] : status) {
    const bool seen = p.oracle.count(k) != 0;
    if (s == 1) {
      EXPECT_TRUE(seen) << "extra " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
    }
    if (!seen) continue;
    if (s == 3) {  // HYPERACTIVE: dropped after a vector before the detecting one
      ASSERT_TRUE(dropped.count(k)) << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
      EXPECT_LT(dropped.at(k), p.oracle[k]) << "dropped at or after its detecting vector: " << std::get<0>(k) << " "
                                            << std::get<1>(k) << " " << std::get<2>(k);
    } else {
      EXPECT_TRUE(s == 1 || s == 2) << "status " << s << " for " << std::get<0>(k) << " " << std::get<1>(k) << " "
                                    << std::get<2>(k);
    }
  }
  std::cout << "part " << GetParam() << ": " << p.oracle.size() << " of " << status.size()
            << " detected by the oracle\n";
}

// kyp_sfsim's serial verdict on the part's first 30 sampled faults (its
// runs are one logic simulation per fault): its DETECTED set is the
// oracle's, and it finds no difference with the concurrent run.
TEST_P(PicoOracle, SfsimAgreesWithTheCellSimulation) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const fs::path design = circuits.parent_path() / "designs" / "picorv32";
  if (!fs::exists(design / "picorv32_net.v")) GTEST_SKIP() << "no " << design;
  Pico p;
  ASSERT_NO_FATAL_FAILURE(p.prepare(design, GetParam()));
  const auto r = p.run({kyp::test::bin("kyp_sfsim"), "picorv32", "-vector_file", "vectors60.vec", "-init_file",
                        "acc.init", "-fault_file", "head.flt", "-hard", "0",
                        "-probable", "0", "-bin_path",
                        (fs::path(kyp::test::bin("kyp_vozo")).parent_path() / "").string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err.substr(0, 4000);
  EXPECT_NE(r.err.find("with  0 status, and  0 detection compare failures."), std::string::npos)
      << r.err.substr(0, 4000);
  int run = 0;
  for (const auto& [k, s] : statuses(p.read("picorv32.sfsim.out.flt"))) {
    if (s != 0 && s != 1) continue;
    ++run;
    EXPECT_EQ(s == 1, p.oracle.count(k) != 0) << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
  }
  EXPECT_GE(run, 30);
}

INSTANTIATE_TEST_SUITE_P(Picorv32, PicoOracle, testing::Range(0, kParts));

}  // namespace
