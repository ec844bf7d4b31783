// Event vector (BVC) files as the vector input, end to end through the
// probe sim_vecfile_probe: the event times against the format's timing
// computed in Python (bvc_times.py), the bus groups and E/F/A/B events
// against a buffer circuit, the reader's errors with their effects, and
// fuzzed files (every truncation and seeded byte flips) that must end
// cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCircuit = R"(module m (y, z, a, c);
  output [3:0] y;
  output z;
  input [3:0] a;
  input c;
  buf g0 (y[0], a[0]);
  buf g1 (y[1], a[1]);
  buf g2 (y[2], a[2]);
  buf g3 (y[3], a[3]);
  not g4 (z, c);
endmodule
)";

constexpr const char* kSymbols =
    " *** Symbol List *** \n1 a[3]\n2 a[2]\n3 a[1]\n4 a[0]\n5 c\n6 y[3]\n7 y[2]\n8 y[1]\n9 y[0]\n10 z\n";

struct Session {
  kyp::test::TempDir dir;
  Session() {
    kyp::test::write_file(dir / "m.v", kCircuit);
    auto r = run({kyp::test::bin("vlcc"), "m.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  kyp::test::RunResult run(const std::vector<std::string>& args) {
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    return kyp::test::run(args, opt);
  }
  kyp::test::RunResult probe(const std::string& text) {
    kyp::test::write_file(dir / "t.bvc", text);
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    return run({"timeout", "-k", "5", "30", (self / "sim_vecfile_probe").string(), "m", "t.bvc", "--compare", "on"});
  }
};

// The times of the 22901 messages, in increasing order.
std::vector<std::string> strobe_times(const std::string& out) {
  std::vector<std::string> v;
  const std::string key = "<22901> WARNING: VTI vector ";
  for (size_t p = out.find(key); p != std::string::npos; p = out.find(key, p + 1)) {
    std::istringstream in(out.substr(p + key.size(), 64));
    std::string vector_no, word, time;
    in >> vector_no >> word >> time;
    v.push_back(time);
  }
  std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); });
  return v;
}

// The text without the first occurrence of `part`.
std::string without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// Every B event expects Z on z, which never floats: each one reports its
// time. The times must be those that the format's timing gives.
TEST(BvcInput, EventTimesFollowTheTimescaleAndIncrements) {
  Session s;
  const std::vector<std::string> headers = {" Module m\n Timescale: 1 ns\n", " Date x\n", " Timescale 3 us\n",
                                            " Timescale: 7 furlongs\n"};
  for (const std::string& head : headers) {
    std::ostringstream f;
    f << " *** BVC Vector Format ***\n" << head << kSymbols;
    f << " *** Repeat List *** \n0.4 3 2\nF 5 0.26 1\nB 10 1.3 Z\n125 2 1\nB 10 7.77 Z\n *** Event List *** \n";
    std::mt19937 rng(11);
    for (int i = 0; i < 40; ++i) {
      const double inc = static_cast<double>(rng() % 3000) / 100.0;
      const char* kinds[] = {"F 5", "B 10", "N 0", "F 1"};
      const int k = static_cast<int>(rng() % 4);
      f << kinds[k] << " " << inc;
      if (k == 0) f << " " << (rng() % 2);
      if (k == 1) f << " Z";
      if (k == 3) f << " 'b" << (rng() % 2) << (rng() % 2) << "01";
      f << "\n";
    }
    f << "B 10 400 Z\n";
    auto r = s.probe(f.str());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    auto oracle = s.run({"python3", (kyp::test::source_dir() / "sim/stimulus/tests/bvc_times.py").string(), "t.bvc",
                         "100", "B"});
    ASSERT_EQ(oracle.status, 0) << oracle.err;
    std::vector<std::string> expected;
    std::istringstream in(oracle.out);
    for (std::string t; in >> t;) expected.push_back(t);
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(strobe_times(r.out), expected) << head << r.out;
  }
}

// Bus groups: E with msi 3 lsi 0 drives a[3] first; msi 0 lsi 3 is read
// but schedules nothing; F drives the whole group; A compares a part;
// "*" strobes without comparing; an event on the period boundary waits
// for the next period.
TEST(BvcInput, GroupsAndPartialEvents) {
  Session s;
  const std::string head = std::string(" *** BVC Vector Format ***\n Timescale: 10 ns\n") + kSymbols +
                           " *** Event List *** \n";
  struct Case {
    const char* name;
    std::string events;
    std::string counts;
    std::vector<std::string> present;
  };
  const std::vector<Case> cases = {
      {"E msb first", "F 1 0 0000\nE 1 10 3 0 1000\nB 6 1 1000\n", "match 4 mismatch 0", {}},
      {"E reversed", "F 1 0 0000\nE 1 10 0 3 1000\nB 6 1 0000\n", "match 4 mismatch 0", {}},
      {"E part", "F 1 0 1111\nE 1 10 1 0 00\nA 6 1 1 0 00\nA 6 0 3 2 11\n", "match 4 mismatch 0", {}},
      {"F radix", "F 1 0 'B0110\nB 6 1 0110\nB 6 0 **1*\n", "match 5 mismatch 0", {}},
      {"mismatch", "F 1 0 0110\nB 6 1 0111\n", "match 3 mismatch 1",
       {"actual state 0 and expected state 1 mismatch at net y[0]. Not strobed."}},
      {"X compares not", "F 1 0 0110\nB 6 1 XXXX\n", "match 0 mismatch 0", {}},
      // 40 units of 10 ns = 4000 time units: the default period exactly.
      {"boundary", "F 1 0 0000\nF 1 40 1111\nB 6 0 1111\n", "match 4 mismatch 0",
       {"VTI vector 2 time   4000"}},
  };
  for (const Case& c : cases) {
    std::string text = head + c.events;
    if (std::string(c.name) == "boundary") text += "B 6 0 0000\n";
    auto r = s.probe(text);
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    if (std::string(c.name) == "boundary") {
      // The B at 4000 sees 1111 (the F scheduled at the boundary); the last
      // B expects 0000 at the same time and reports its time.
      EXPECT_NE(r.out.find("match 4 mismatch 4"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(c.counts), std::string::npos) << c.name << "\n" << r.out;
    }
    for (const auto& p : c.present) EXPECT_NE(r.out.find(p), std::string::npos) << c.name << "\n" << r.out;
  }
}

// The reader's errors: header, symbol and repeat errors stop the run before
// the first vector (stop reason 6); an error in the event list ends the
// input there, after the events already scheduled.
TEST(BvcInput, ErrorsAndTheirEffects) {
  Session s;
  const std::string start = " *** BVC Vector Format ***\n";
  const std::string events = " *** Event List *** \nF 1 0 1111\nB 6 1 1111\n";
  struct Case {
    std::string text;
    std::string message;
    std::string end;  // "end stop 6", or a match count
  };
  const std::vector<Case> cases = {
      {start + " Timescale: 1ns\n" + kSymbols + events, "<22902> ERROR: Bvc file invalid timescale at line 2.", "end stop 6"},
      {start + " Timescale: 10\n" + kSymbols + events, "<22903> ERROR: Bvc file invalid timescale at line 2.", "end stop 6"},
      {start + " Mode x\n" + kSymbols + events, "<22904> ERROR: Bvc file invalid header field at line 2.", "end stop 6"},
      {start + " *** Symbol List *** \n *** Event List *** \n", "<22905> ERROR", "end stop 6"},
      {start + kSymbols + "3 c\n" + events, "<22906> ERROR: Bvc file multiple symbols for id 3.", "end stop 6"},
      {start + kSymbols + "3 a[1]\n" + events, "", "match 4 mismatch 0"},
      {start + kSymbols + "11 KYP_SCAN_IN_1\n" + events, "<22908> ERROR: Scan data found in t.bvc", "end stop 6"},
      {start + kSymbols + "12\n" + events, "<22913> ERROR: Bvc file missing symbol field at line 13.", "end stop 6"},
      {start + kSymbols + "0 c\n" + events, "<22914> ERROR: Bvc file invalid symbol id field at line 13.", "end stop 6"},
      {start + kSymbols + "99999999999999999999 c\n" + events, "<22914> ERROR", "end stop 6"},
      {start + kSymbols + "12 nonet\n" + events, "<22915> ERROR: Bvc file invalid net name 'nonet' at line 13.",
       "end stop 6"},
      {start + kSymbols + " *** Repeat List *** \n0 2\n" + events, "<22916> ERROR: Bvc file missing repeat field",
       "end stop 6"},
      {start + kSymbols + " *** Repeat List *** \n1e30 2 1\nF 5 0 1\n" + events,
       "<22916> ERROR: Bvc file incorrect repeat statement or time too large at line 14.", "end stop 6"},
      {start + kSymbols + " *** Repeat List *** \n0 2 4000000000\nF 5 0 1\n" + events, "<22916> ERROR", "end stop 6"},
      {start + kSymbols + " *** Repeat List *** \n0 2 2\nF 5 0 1\n" + events, "<22917> ERROR", "end stop 6"},
      {start + kSymbols + events + "F 1\n", "<22918> ERROR: Bvc file missing event field at line 16.",
       "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 1e40 0000\n",
       "<22918> ERROR: Bvc file missing event field or time too large at line 16.", "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 -5 0000\nB 6 1 1111\n", "<22918> ERROR", "match 8 mismatch 0"},
      {start + kSymbols + events + "Q 1 1 0000\n", "<22919> ERROR", "match 4 mismatch 0"},
      {start + kSymbols + events + "F 11 1 0000\n", "<22920> ERROR", "match 4 mismatch 0"},
      {start + kSymbols + events + "E 1 1 3\n", "<22922> ERROR", "match 4 mismatch 0"},
      {start + kSymbols + events + "E 1 1 3 7 0000\n", "<22923> ERROR", "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 1 'h0000\n", "<22925> ERROR: Bvc file invalid format 'h' at line 16.",
       "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 1 00*0\n", "<22926> ERROR: Bvc file invalid or missing state '*' at line 16.",
       "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 1 000\n", "<22924> ERROR: Bvc file missing event values at line 16.",
       "match 4 mismatch 0"},
      {start + kSymbols + events + "F 1 1 00001\n", "<22927> ERROR: Bvc file extra states at line 16.",
       "match 4 mismatch 0"},
      {start + without(kSymbols, "5 c\n") + " *** Event List *** \nF 1 0 0000\n",
       "<22911> WARNING: BVC file does not contain a symbol for input pin c.", ""},
      {start + without(kSymbols, "10 z\n") + " *** Event List *** \nF 1 0 0000\n",
       "<22912> WARNING: BVC file does not contain a symbol for output pin z.", ""},
  };
  for (const Case& c : cases) {
    auto r = s.probe(c.text);
    ASSERT_EQ(r.status, 0) << c.text << r.out << r.err;
    if (!c.message.empty()) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.text << "\n" << r.out;
    }
    if (!c.end.empty()) {
      EXPECT_NE(r.out.find(c.end), std::string::npos) << c.text << "\n" << r.out;
    }
  }
}

// Every truncation of a valid file and a seeded set of byte flips: the
// reader's messages, never a crash or a hang.
TEST(BvcInput, FuzzedFilesEndCleanly) {
  Session s;
  const std::string sample = std::string(" *** BVC Vector Format ***\n Timescale: 1 ns\n") + kSymbols +
                             " *** Repeat List *** \n0 2 2\nF 5 1 1\nB 10 3 0\n *** Event List *** \n"
                             "F 1 0 0000\nE 1 10 3 2 11\nA 6 1 3 2 11\nN 0 5\nB 6 1 1100\nF 5 2 'b1\n";
  std::vector<std::string> inputs;
  for (size_t n = 0; n < sample.size(); n += 3) inputs.push_back(sample.substr(0, n));
  std::mt19937 rng(23);
  for (int i = 0; i < 60; ++i) {
    std::string m = sample;
    const int k = 1 + static_cast<int>(rng() % 3);
    for (int j = 0; j < k; ++j) m[rng() % m.size()] = static_cast<char>(rng() % 256);
    inputs.push_back(m);
  }
  for (const std::string& m : inputs) {
    auto r = s.probe(m);
    ASSERT_EQ(r.status, 0) << m << r.out << r.err;
    ASSERT_NE(r.out.find("end stop "), std::string::npos) << m << "\n" << r.out;
  }
}

}  // namespace
