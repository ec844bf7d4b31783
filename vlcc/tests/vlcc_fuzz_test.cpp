// vlcc run on mutated inputs: ISCAS netlists and small designs that touch
// every part of the compiler (macros, includes, UDPs, suite primitives,
// hierarchy, defparams, hierarchical names, specify blocks, assignments),
// cut short, with bytes flipped, tokens inserted, spans deleted or doubled.
// Each run is limited in time; none may end by a signal, run past the
// limit, print a sanitizer report or use a status above the compiler's
// own, and every circuit of a status-0 run must load.
//
// The seed is fixed, so a failure names an input that can be rebuilt. The
// number of inputs is small for CI; VLCC_FUZZ_INPUTS=N (and VLCC_FUZZ_SEED)
// run more by hand, e.g.
//   VLCC_FUZZ_INPUTS=20000 ctest -R VlccFuzz --output-on-failure
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_loads.h"

namespace {

namespace fs = std::filesystem;

const char* const kDesigns[] = {
    // Macros with and without formals, conditional compilation, an include.
    "`define W 3\n`define AND2(o, a, b) and (o, a, b);\nmodule m1(a, b, y);\n`ifdef W\n`include \"inc.vh\"\n"
    "`else\ngarbage\n`endif\ninput [`W:0] a; input b; output y; wire n;\n"
    "`AND2(n, a[0], b)\nnot #(1, 2) g2(y, n);\nendmodule\n",
    // A UDP, a sequential UDP, and their instances.
    "primitive mux(o, s, a, b); output o; input s, a, b;\ntable 0 0 ? : 0; 0 1 ? : 1; 1 ? 0 : 0; "
    "1 ? 1 : 1; endtable endprimitive\nprimitive lat(q, d, e); output q; reg q; input d, e; initial q = 0;\n"
    "table ? 0 : ? : -; 0 1 : ? : 0; 1 1 : ? : 1; endtable endprimitive\n"
    "module m2(s, a, b, y, q); input s, a, b; output y, q; mux u1(y, s, a, b); lat u2(q, y, s); endmodule\n",
    // Hierarchy with parameters, defparams and a hierarchical name.
    "module leaf(a, y); parameter D = 1; input a; output y; buf #(D) g(y, a); wire [1:0] v; "
    "assign v = {a, y}; endmodule\nmodule mid(a, y); input a; output y; wire t; leaf l1(a, t); "
    "leaf #(2) l2(.a(t), .y(y)); endmodule\nmodule top(a, y, z); input a; output y, z; mid u(a, y); "
    "defparam u.l1.D = 5; buf gz(z, u.l1.v[1]); endmodule\n",
    // Suite primitives, pull gates, switches, wired nets, specify.
    "module m4(d, ck, q, y, w); input d, ck; output q, y; inout w; wire [2:0] ad; "
    "kyp_dff1 f(q, d, ck, 1'b0, 1'b0); kyp_ram r(y, d, ck, ad); pullup p(w); nmos n1(w, d, ck);\n"
    "bufif1 b1(w, d, ck); bufif0 b2(w, q, ck);\n"
    "specify (d => q) = (1.5, 2); specparam S = 3; $setup(d, posedge ck, S); endspecify endmodule\n",
    // Vectors, selects, concatenations, supplies and continuous assignments.
    "module m5(a, b, y); input [3:0] a; input [0:3] b; output [7:0] y; supply1 vdd; supply0 gnd; "
    "wire [-2:1] n; assign y = {a[3:2], b[1:2], n, vdd, gnd}; assign n = a ^ b; "
    "xor x1(n[-2], a[0], b[0]); tran t1(n[-1], n[0]); endmodule\n",
};

// Tokens inserted into the inputs.
const char* const kTokens[] = {
    "module", "endmodule", "primitive", "endprimitive", "table", "endtable", "(", ")", "[", "]", "{", "}",
    ";", ",", ".", "#", "=", "'b", "4'hx", "[-1:0]", "[7:0]", "[0:0]", "`define X `X\n`X", "`define Y\n",
    "`Y", "`ifdef Q", "`else", "`endif", "`include \"inc.vh\"", "`timescale 1ns/1ps", "`celldefine",
    "/*", "*/", "//", "\"", "\\esc ", "input", "output", "inout", "wire", "reg", "supply0", "tri0",
    "parameter P = 1+2*3;", "defparam", "assign", "initial", "always", "specify", "endspecify", "and",
    "nand", "not", "buf", "bufif0", "tranif1", "rtran", "pullup", "kyp_mpram", "kyp_ram", "kyp_dff1",
    "u.l1.v", "a[3:0]", "1'b1", "0", "1", "99999999999", "-", "?", ":", "begin", "end", "fork",
};

std::string read_or_empty(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) ? kyp::test::read_file(p) : std::string();
}

// The inputs mutated: the designs above and a few ISCAS netlists.
std::vector<std::string> corpus() {
  std::vector<std::string> c(std::begin(kDesigns), std::end(kDesigns));
  if (auto dir = kyp::test::circuits_dir()) {
    for (const char* name : {"iscas85/c17.v", "iscas85/c432.v", "iscas89/s27.v", "iscas89/s298.v"}) {
      std::string text = read_or_empty(*dir / name);
      if (!text.empty()) c.push_back(text);
    }
  }
  return c;
}

// Gate keywords swapped for one another, and numbers put in place of
// numbers: edits that keep the syntax and test what the checks let through.
const char* const kGates[] = {"and", "nand", "or", "nor", "xor", "xnor", "buf", "not", "bufif0", "bufif1",
                              "notif0", "notif1", "nmos", "pmos", "cmos", "tran", "tranif0", "rtranif1",
                              "pullup", "pulldown", "kyp_dff1", "kyp_ram", "kyp_mpram", "mux", "lat", "leaf"};
const char* const kNumbers[] = {"0", "1", "2", "3", "7", "-1", "-2", "31", "32", "100", "65535", "2147483647"};

struct Word {
  std::size_t at;
  std::size_t size;
  bool number;
};

std::vector<Word> words(const std::string& text) {
  std::vector<Word> out;
  std::size_t i = 0;
  auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  while (i < text.size()) {
    if (!ident(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && ident(text[j])) ++j;
    out.push_back({i, j - i, std::isdigit(static_cast<unsigned char>(text[i])) != 0});
    i = j;
  }
  return out;
}

std::string mutate(std::string text, std::mt19937& rng) {
  auto pick = [&rng](std::size_t n) {
    return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  // Mostly one edit, which often leaves the input valid; sometimes three.
  const int edits = pick(4) == 0 ? 3 : 1;
  for (int e = 0; e < edits; ++e) {
    const std::size_t kind = pick(10);
    if (kind >= 5) {  // a word replaced: by a gate, a number or another word of the text
      const std::vector<Word> w = words(text);
      if (w.empty()) continue;
      const Word& target = w[pick(w.size())];
      std::string by;
      if (kind == 5 || kind == 6) {
        by = kGates[pick(std::size(kGates))];
      } else if (kind == 7 || target.number) {
        by = kNumbers[pick(std::size(kNumbers))];
      } else {
        const Word& other = w[pick(w.size())];
        by = text.substr(other.at, other.size);
      }
      text.replace(target.at, target.size, by);
      continue;
    }
    switch (kind) {
      case 0:  // truncation
        text.resize(pick(text.size() + 1));
        break;
      case 1:  // byte flips
        for (int i = 0; i < 3 && !text.empty(); ++i) text[pick(text.size())] = static_cast<char>(pick(256));
        break;
      case 2:  // an inserted token
        text.insert(pick(text.size() + 1), std::string(" ") + kTokens[pick(std::size(kTokens))] + " ");
        break;
      case 3: {  // a deleted span
        const std::size_t at = pick(text.size() + 1);
        text.erase(at, pick(64));
        break;
      }
      default: {  // a doubled span
        const std::size_t at = pick(text.size() + 1);
        text.insert(at, text.substr(at, pick(200)));
        break;
      }
    }
  }
  return text;
}

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The designs mutated compile as written (and load), so that mutations
// start from inputs that reach every phase.
TEST(VlccFuzz, TheDesignsCompileAsWritten) {
  for (const char* text : kDesigns) {
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "inc.vh", "`define INC 1\nwire inc_net;\n");
    kyp::test::write_file(dir / "f.v", text);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.env["KYP_ENABLE_TRANIF"] = "1";
    auto r = kyp::test::run({kyp::test::bin("vlcc"), "f.v"}, opt);
    EXPECT_EQ(r.status, 0) << text << "\n" << r.err;
    vctest::expect_circuits_load(dir.path(), r.status);
  }
}

TEST(VlccFuzz, MutatedInputsNeverCrashHangOrWriteWhatTheLoaderRefuses) {
  const std::vector<std::string> inputs = corpus();
  const int count = env_int("VLCC_FUZZ_INPUTS", 300);
  std::mt19937 rng(static_cast<std::mt19937::result_type>(env_int("VLCC_FUZZ_SEED", 20261217)));
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "inc.vh", "`define INC 1\nwire inc_net;\n");
  int compiled = 0;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
      std::string(asan && *asan ? asan : "") + (asan && *asan ? ":" : "") + "allocator_may_return_null=1";
  for (int i = 0; i < count; ++i) {
    const std::string& base = inputs[static_cast<std::size_t>(i) % inputs.size()];
    const std::string text = mutate(base, rng);
    // Each run starts from a folder holding only the include file.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (e.path().filename() != "inc.vh") fs::remove_all(e.path());
    }
    kyp::test::write_file(dir / "f.v", text);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.env["KYP_ENABLE_TRANIF"] = "1";
    // A range of 2^31 bits asks for more memory than there is: under the
    // address sanitizer that must fail as it does without (abort 10).
    opt.env["ASAN_OPTIONS"] = asan_options;
    auto r = kyp::test::run({"timeout", "-s", "KILL", "20", kyp::test::bin("vlcc"), "f.v"}, opt);
    const std::string where = "input " + std::to_string(i) + " (kept as fuzz_failure.v)";
    const bool bad = r.signaled || r.status > 43 || r.err.find("Sanitizer") != std::string::npos ||
                     r.err.find("runtime error:") != std::string::npos;
    EXPECT_FALSE(bad) << where << ": status " << r.status << "\n" << r.err.substr(0, 2000);
    if (bad) {
      kyp::test::write_file(fs::temp_directory_path() / "fuzz_failure.v", text);
      break;
    }
    if (std::getenv("VLCC_FUZZ_DEBUG")) std::printf("%d %d\n", i % static_cast<int>(inputs.size()), r.status);
    if (r.status == 0) {
      ++compiled;
      const int failures = ::testing::UnitTest::GetInstance()->failed_test_count();
      vctest::expect_circuits_load(dir.path(), r.status);
      if (HasFailure() && failures == 0) {
        kyp::test::write_file(fs::temp_directory_path() / "fuzz_failure.v", text);
        ADD_FAILURE() << where;
        break;
      }
    }
  }
  // Mutations leave many inputs valid: the loader side is exercised.
  EXPECT_GT(compiled, count / 20);
  std::printf("%d inputs, %d compiled\n", count, compiled);
}

}  // namespace
