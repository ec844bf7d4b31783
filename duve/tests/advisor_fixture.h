// kyp_duve on an ISCAS circuit as a process: compiles the netlist
// (flip-flops as DFF1 elements), writes random vectors and the start-up
// file with the timeplate, runs the advisor in the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace duve_test {

struct IscasAdvisor {
  kyp::test::TempDir dir;
  kyp::test::TempDir home;
  std::string model;
  bool sequential = false;

  kyp::test::RunResult run(std::vector<std::string> argv, const std::string& input = "") const {
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.env["HOME"] = home.path().string();
    opt.input = input;
    return kyp::test::run(argv, opt);
  }

  void prepare(const std::filesystem::path& circuits, const std::string& set, const std::string& name, int vectors) {
    model = name;
    sequential = set == "iscas89";
    const std::string original = kyp::test::read_file(circuits / set / (name + ".v"));
    std::string text = original;
    std::vector<std::string> compile = {kyp::test::bin("vlcc"), "top.v"};
    if (sequential) {
      text = kernel_test::with_dff1_flops(text, name);
      kyp::test::write_file(dir / "dff_lib.v", kernel_test::kDff1Library);
      compile.insert(compile.end(), {"-v", "dff_lib.v"});
    }
    kyp::test::write_file(dir / "top.v", text);
    kyp::test::write_file(dir / "orig.v", original);
    auto r = run(compile);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (vectors > 0) {  // 0: no vector file
      r = run({"python3", (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(), "gen",
               "orig.v", name, std::to_string(vectors), "77", name + ".vec"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    std::string first = "CK";
    if (!sequential) {
      const std::string ports = original.substr(original.find('(') + 1);
      first = ports.substr(0, ports.find_first_of(",)"));
      first.erase(0, first.find_first_not_of(" \t\n"));
    }
    const std::string track = sequential ? "[ 0ns:D, 40ns:S, 60ns:D ]" : "[ 0ns:S ]";
    kyp::test::write_file(dir / (name + ".dizoruzo"), "timeplate tp period 100ns\n  " + first + " := input " + track +
                                                          ";\nend\nhyperactive 0\nhypertrophic 0\n");
  }

  std::string duve() const { return kyp::test::bin("kyp_duve"); }
};

}  // namespace duve_test
