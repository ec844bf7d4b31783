// kyp_duve's inspection commands (show, undriven, trace, tap, path): on
// ISCAS circuits against inspect_oracle.py and tap_oracle.py (sources and
// targets as sets, paths by the depth-first rule, every net's numbers, tap
// range), and exact layouts on small hand-made designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

std::string script(const char* name) { return (kyp::test::source_dir() / "duve/tests" / name).string(); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The text after the first ':' of a line, trimmed.
std::string after_colon(const std::string& line) { return trim(line.substr(line.find(':') + 1)); }

// Sources / targets listings (trace and tap layouts) as a sorted set.
std::string listed_set(const std::string& out) {
  const std::vector<std::string> l = lines_of(out);
  std::set<std::string> found;
  for (size_t i = 0; i < l.size(); ++i) {
    const bool in = l[i].rfind("   Primary Input:", 0) == 0, outp = l[i].rfind("   Primary Output:", 0) == 0;
    if (in || outp) {
      std::string name = after_colon(l[i]);
      if (name.empty() && i + 1 < l.size()) name = after_colon(l[i + 1]);  // tap: the net block follows
      found.insert((in ? "PI:" : "PO:") + name);
    } else if (l[i].rfind("   Element:", 0) == 0) {
      found.insert("SE:" + after_colon(l[i]));
    }
  }
  std::string s;
  for (const std::string& f : found) s += (s.empty() ? "" : " ") + f;
  return s;
}

// The two reports of a path command: "F:<nets> | R:<nets>" or "direct".
std::string path_answer(const std::string& out, bool tap) {
  if (out.find("The two points are directly connected.") != std::string::npos) return "direct";
  const std::string prefix = tap ? "   Net:        " : "    Net:        ";
  std::string answer;
  int section = 0;  // 1 forward, 2 reverse
  std::string nets[3];
  bool none[3] = {false, false, false};
  for (const std::string& line : lines_of(out)) {
    if (line == "Forward Path:") section = 1;
    else if (line == "No Forward Path.") section = 1, none[1] = true;
    else if (line == "Reverse Path:") section = 2;
    else if (line == "No Reverse Path.") section = 2, none[2] = true;
    else if (section > 0 && line.rfind(prefix, 0) == 0)
      nets[section] += (nets[section].empty() ? "" : " ") + trim(line.substr(prefix.size()));
  }
  return "F:" + (none[1] ? std::string("none") : nets[1]) + " | R:" + (none[2] ? std::string("none") : nets[2]);
}

// "<value> <net>" per measure of tap range.
std::string range_answer(const std::string& out) {
  std::string s;
  for (const std::string& line : lines_of(out)) {
    if (line.find(" : ") == std::string::npos || line.find('(') == std::string::npos) continue;
    const std::string value = trim(line.substr(line.find(" : ") + 3, line.find('(') - line.find(" : ") - 3));
    const std::string net = line.substr(line.find('(') + 1, line.rfind(')') - line.find('(') - 1);
    s += (s.empty() ? "" : " | ") + value + " " + net;
  }
  return s;
}

// Net name -> its six numbers from the net blocks of "tap (net) *".
std::map<std::string, std::string> tap_blocks(const std::string& out) {
  std::map<std::string, std::string> t;
  std::string net;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind("Net:        ", 0) == 0) net = trim(line.substr(12));
    int a, b, c;
    if (std::sscanf(line.c_str(), "Comb controllability to (0,1) : %d, %d. Comb observability : %d", &a, &b, &c) == 3)
      t[net] = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    else if (std::sscanf(line.c_str(), "Seq  controllability to (0,1) : %d, %d. Seq  observability : %d", &a, &b, &c) == 3)
      t[net] += " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
  }
  return t;
}

struct Iscas : kyp::test::Workspace {
  std::string model;
  fs::path bench;
  Iscas(const fs::path& circuits, const char* set, const char* name) : model(name) {
    bench = circuits / set / (model + ".bench");
    const RunResult r = kyp::test::run({"python3", (kyp::test::source_dir() / "sim/tests/bench2ckt.py").string(),
                                        bench.string(), dir.path().string(), model, "--no-dump"});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  RunResult duve(const std::string& input) const {
    return run({kyp::test::bin("kyp_duve"), model, "-nosummary"}, input);
  }
};

}  // namespace

// Sources, targets, paths and tap range of random nets and elements, each
// command's output redirected into its own file.
TEST(DuveInspectIscas, WalksMatchTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (auto [name, count] : {std::pair{"s1423", 15}, std::pair{"s38417", 6}}) {
    SCOPED_TRACE(name);
    Iscas c(circuits, "iscas89", name);
    // tap range needs every net's numbers from the (slow) fixpoint oracle.
    RunResult r = kyp::test::run({"python3", script("inspect_oracle.py"), c.bench.string(), "7", std::to_string(count),
                                  count > 10 ? "--range" : ""});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<int, std::string> command, answer;
    std::string input;
    for (const std::string& line : lines_of(r.out)) {
      std::istringstream l(line);
      std::string tag;
      int id;
      l >> tag >> id;
      std::string rest;
      std::getline(l, rest);
      rest = trim(rest);
      if (tag == "Q") command[id] = rest, input += rest + " > q" + std::to_string(id) + ".out\n";
      else answer[id] = rest;
    }
    r = c.duve(input);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [id, cmd] : command) {
      const std::string out = kyp::test::read_file(c.dir / ("q" + std::to_string(id) + ".out"));
      std::string got;
      if (cmd.find(" path ") != std::string::npos) got = path_answer(out, cmd.rfind("tap", 0) == 0);
      else if (cmd == "tap range") got = range_answer(out);
      else got = listed_set(out);
      EXPECT_EQ(got, answer[id]) << cmd;
    }
  }
}

// "tap (net) *": every net's six numbers as the fixpoint oracle has them.
TEST(DuveInspectIscas, TapOfEveryNetMatchesTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (auto [set, name] : {std::pair{"iscas85", "c880"}, std::pair{"iscas89", "s1423"}}) {
    SCOPED_TRACE(name);
    Iscas c(circuits, set, name);
    RunResult r = kyp::test::run({"python3", script("tap_oracle.py"), c.bench.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> want;
    for (const std::string& line : lines_of(r.out)) {
      std::istringstream l(line);
      std::string net, v, numbers;
      l >> net;
      for (int k = 0; k < 6 && l >> v; ++k) numbers += (k ? " " : "") + v;
      want[net] = numbers;
    }
    r = c.duve("tap (net) * > all.out\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = kyp::test::read_file(c.dir / "all.out");
    EXPECT_EQ(out.rfind("\nWildcarded input.\n\nMatch 1:\n\nNet:        ", 0), 0u) << out.substr(0, 200);
    const auto got = tap_blocks(out);
    // Net 0 ("$") is not matched: every named net once.
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [net, numbers] : want) EXPECT_EQ(got.count(net) ? got.at(net) : "missing", numbers) << net;
  }
}

namespace {

// A name as the analysis commands print it: without its escape.
std::string plain(std::string name) {
  name = trim(name);
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  return name;
}

// The listings of a displayhigh command: per heading, "<net> <value>" lines.
std::vector<std::string> high_listings(const std::string& out) {
  std::vector<std::string> listings;
  const std::vector<std::string> l = lines_of(out);
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].rfind("Net with the highest", 0) == 0 || l[i].rfind("Nets with the ", 0) == 0) listings.emplace_back();
    else if (!listings.empty() && l[i].rfind("Net:", 0) == 0 && i + 1 < l.size())
      listings.back() += plain(after_colon(l[i])) + " " + after_colon(l[i + 1]) + "\n";
  }
  return listings;
}

// The nets of one identify-infinite section (empty when "All nets ...").
std::string infinite_section(const std::string& out, const std::string& heading) {
  std::string nets;
  const size_t at = out.find(heading);
  if (at == std::string::npos) return nets;
  bool inside = false;
  for (const std::string& line : lines_of(out.substr(at + heading.size()))) {
    if (line.rfind("    Net ", 0) == 0) nets += (nets.empty() ? "" : " ") + plain(line.substr(8)), inside = true;
    else if (inside && !line.empty() && line.rfind("     driver:", 0) != 0) break;
  }
  return nets;
}

}  // namespace

// displayhigh (all five) with n = 1, 3 and the net count + 1, and identify
// infinite: the values, passes and swap rules of the Python.
TEST(DuveInspectIscas, DisplayhighAndInfiniteMatchTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (auto [set, name] : {std::pair{"iscas85", "c880"}, std::pair{"iscas89", "s1423"}, std::pair{"iscas89", "s953"}}) {
    SCOPED_TRACE(name);
    Iscas c(circuits, set, name);
    RunResult r = kyp::test::run({"python3", script("displayhigh_oracle.py"), c.bench.string(), "infinite"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> infinite;
    int count = 0;
    for (const std::string& line : lines_of(r.out)) {
      std::istringstream l(line);
      std::string key, rest;
      l >> key;
      std::getline(l, rest);
      if (key == "count") count = std::stoi(rest);
      else infinite[key] = trim(rest);
    }
    ASSERT_GT(count, 0);
    // The analysis commands print on standard output: the listings follow
    // each other there (controllability two per n).
    std::string input = "identify infinite\n";
    const std::vector<int> sizes = {1, 3, count + 1};
    std::vector<std::string> oracle_args = {"python3", script("displayhigh_oracle.py"), c.bench.string(), "high"};
    for (int n : sizes) {
      oracle_args.push_back(std::to_string(n));
      for (const char* m : {"observability", "controllability", "potency", "zeropotency", "onepotency"})
        input += "displayhigh " + std::string(m) + " " + std::to_string(n) + "\n";
    }
    r = c.duve(input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(infinite_section(r.out, "Not controllable to 0:\n\n"), infinite["SC0"]);
    EXPECT_EQ(infinite_section(r.out, "Not controllable to 1:\n\n"), infinite["SC1"]);
    EXPECT_EQ(infinite_section(r.out, "Not observable:\n\n"), infinite["SO"]);
    const auto listings = high_listings(r.out);
    const RunResult o = kyp::test::run(oracle_args);
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<std::string> heads, want;
    for (const std::string& line : lines_of(o.out)) {
      if (line.rfind("== ", 0) == 0) heads.push_back(line), want.emplace_back();
      else want.back() += line + "\n";
    }
    ASSERT_EQ(want.size(), 6 * sizes.size());  // observability, two controllabilities, three potencies
    ASSERT_EQ(listings.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(listings[i], want[i]) << heads[i];
  }
}
