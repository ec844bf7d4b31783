// The examples the top README shows for the files a user writes, run as it
// shows them on the shipped files of examples/: the vector file of the full
// adder, the timeplate of the shift register (a clock pulse per vector, an
// input driven late, a window strobe) and the road from a VHDL circuit to a
// fault list (vhcc, vlogdump, vlcc). The strobed outputs are checked
// against models of the circuits written here, not against the simulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

std::string example(const std::string& name) {
  return kyp::test::read_file(kyp::test::source_dir() / "examples" / name);
}

// The vector lines of a print file (-spt): the columns after the vector
// number and the time, blanks removed.
std::vector<std::string> print_rows(const std::string& spt) {
  std::vector<std::string> rows;
  std::istringstream in(spt);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) == 0 || line.empty()) continue;
    std::istringstream words(line);
    std::string vec, time, word, row;
    words >> vec >> time;
    while (words >> word) row += word;
    rows.push_back(row);
  }
  return rows;
}

// The vector lines of a vector file: comments and blanks removed.
std::vector<std::string> vectors(const std::string& vec) {
  std::vector<std::string> out;
  std::istringstream in(vec);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find("--"));
    std::string v;
    for (char c : line)
      if (c != ' ' && c != '\t') v += c;
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

// PATH with the installed programs first: vhcc starts flatr.
std::map<std::string, std::string> with_programs() {
  const char* path = std::getenv("PATH");
  return {{"PATH", (kyp::test::kyp_root() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
          {"KYP_ROOT", kyp::test::kyp_root().string()}};
}

// One full adder row "a b cin sum cout" for the inputs a b cin.
std::string adder_row(const std::string& in) {
  const int a = in[0] - '0', b = in[1] - '0', c = in[2] - '0';
  return in + std::to_string((a + b + c) % 2) + std::to_string((a + b + c) / 2);
}

TEST(Examples, FullAdderVectorFileColumnsAreTheInputsInPortOrder) {
  const kyp::test::Workspace w;
  w.write("fulladd.v", example("fulladd.v"));
  w.write("fulladd.vec", example("fulladd.vec"));
  auto r = w.run({kyp::test::bin("vlcc"), "fulladd.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = w.run({kyp::test::bin("kyp_lsim"), "fulladd", "-vector_file", "fulladd.vec", "-spt", "fulladd.spt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = print_rows(w.read("fulladd.spt"));
  const auto vecs = vectors(example("fulladd.vec"));
  ASSERT_EQ(rows.size(), vecs.size());
  for (size_t k = 0; k < vecs.size(); ++k) EXPECT_EQ(rows[k], adder_row(vecs[k])) << "vector " << k + 1;
  r = w.run({kyp::test::bin("kyp_vozo"), "fulladd", "-vector_file", "fulladd.vec", "-spt", "null"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("FAULT COVERAGE = 100.000 %"), std::string::npos) << r.out;
}

// Three-valued model of shreg: Q0 takes EN & D at each pulse, Q1 takes Q0;
// both start unknown.
struct Shreg {
  char q0 = 'X', q1 = 'X';
  void clock(char en, char d) {
    q1 = q0;
    q0 = en == '0' || d == '0' ? '0' : (en == '1' && d == '1' ? '1' : 'X');
  }
};

TEST(Examples, TimeplateWithClockPulseLateInputAndWindowStrobe) {
  const kyp::test::Workspace w;
  for (const char* f : {"shreg.v", "shreg.vec", "shreg.tp"}) w.write(f, example(f));
  auto r = w.run({kyp::test::bin("vlcc"), "shreg.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = w.run({kyp::test::bin("kyp_lsim"), "shreg", "-vector_file", "shreg.vec", "-init_file", "shreg.tp", "-spt",
             "shreg.spt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  const auto vecs = vectors(example("shreg.vec"));
  const auto rows = print_rows(w.read("shreg.spt"));
  ASSERT_EQ(rows.size(), vecs.size()) << w.read("shreg.spt");
  Shreg m;
  // Which outputs change in each vector, for the late pulse below.
  std::vector<std::string> changes;
  for (size_t k = 0; k < vecs.size(); ++k) {
    const Shreg before = m;
    m.clock(vecs[k][1], vecs[k][2]);
    EXPECT_EQ(rows[k].substr(3), std::string({m.q0, m.q1})) << "vector " << k + 1 << " " << vecs[k];
    // D, driven at 30 ns, shows the vector's value at the strobe.
    EXPECT_EQ(rows[k][2], vecs[k][2]) << "vector " << k + 1;
    if (m.q0 != before.q0) changes.push_back("vector " + std::to_string(k + 1) + " .* at net Q0");
    if (m.q1 != before.q1) changes.push_back("vector " + std::to_string(k + 1) + " .* at net Q1");
  }
  // The pulse moved into the window: each output change is reported.
  std::string late = example("shreg.tp");
  const std::string pulse = "50ns:U, 70ns:D";
  ASSERT_NE(late.find(pulse), std::string::npos);
  late.replace(late.find(pulse), pulse.size(), "85ns:U, 90ns:D");
  w.write("late.tp", late);
  r = w.run({kyp::test::bin("kyp_lsim"), "shreg", "-vector_file", "shreg.vec", "-init_file", "late.tp", "-spt",
             "null"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::regex unstable("Timeplate tp (vector \\d+) time +\\d+ strobe is unstable by +5ns (at net Q\\d)\\.");
  std::vector<std::string> seen;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), unstable), end; it != end; ++it)
    seen.push_back((*it)[1].str() + " .* " + (*it)[2].str());
  EXPECT_EQ(seen, changes) << r.out;
}

TEST(Examples, VhdlCircuitToAFaultListThroughVlogdumpAndVlcc) {
  const kyp::test::Workspace w;
  w.write("fulladd.vhd", example("fulladd.vhd"));
  w.write("fulladd.vec", example("fulladd.vec"));
  const auto env = with_programs();
  auto r = w.run({kyp::test::bin("vhcc"), "fulladd.vhd"}, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(w.dir / "fulladd.ckt"));
  EXPECT_FALSE(fs::exists(w.dir / "fulladd.flt")) << "vhcc and flatr write no fault list";
  // vhcc's circuit is the adder.
  r = w.run({kyp::test::bin("kyp_lsim"), "fulladd", "-vector_file", "fulladd.vec", "-spt", "vh.spt"}, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto vecs = vectors(example("fulladd.vec"));
  const auto rows = print_rows(w.read("vh.spt"));
  ASSERT_EQ(rows.size(), vecs.size());
  for (size_t k = 0; k < vecs.size(); ++k) EXPECT_EQ(rows[k], adder_row(vecs[k])) << "vector " << k + 1;
  // The README's road: print, compile the print in a folder of its own.
  r = w.run({"sh", "-c", "vlogdump fulladd > fulladd_flat.v && mkdir flt && cd flt && vlcc ../fulladd_flat.v && "
                         "kyp_vozo fulladd -vector_file ../fulladd.vec -spt null"},
            "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("FAULT COVERAGE = 100.000 %"), std::string::npos) << r.out;
  // Its fault list has the faults of the same adder compiled from Verilog.
  const std::string flt = kyp::test::read_file(w.dir / "flt/fulladd.flt");
  w.write("fulladd.v", example("fulladd.v"));
  fs::create_directories(w.dir / "v");
  r = w.run({"sh", "-c", "cd v && vlcc ../fulladd.v"}, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto count = [](const std::string& text) { return text.substr(text.find('\t', text.find('\t') + 1) + 1, 3); };
  EXPECT_EQ(count(flt), count(kyp::test::read_file(w.dir / "v/fulladd.flt")));
  EXPECT_EQ(count(flt), "30\n");
}

}  // namespace
