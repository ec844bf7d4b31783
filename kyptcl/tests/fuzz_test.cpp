// The browser's readers on damaged inputs: every truncation and seeded byte
// flips of valid fixtures (a vlcc-compiled circuit with its name file, its
// fault list, a module index, a VCD file). Each read either succeeds or
// fails with a problem report; under the sanitizers nothing reads outside
// its tables.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/fault_file.h"
#include "kyptcl/problem.h"
#include "kyptcl/vcd_reader.h"
#include "lib/xpt/xpt_prim.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::read_file;
using kyp::test::write_file;

// Two instances of leaf give the tree sub-blocks with gates of their own, while g9 sits directly
// in the top block.
const char kDesign[] =
    "module leaf(o, a, b);\n output o; input a, b;\n wire p;\n nand g1(p, a, b);\n not g2(o, p);\nendmodule\n"
    "module top(o1, o2, a, b, c);\n output o1, o2; input a, b, c;\n leaf u1(o1, a, b);\n leaf x(o2, b, c);\n"
    " and g9(w, a, c);\nendmodule\n";

// The code # is also the first character of a time line: "x#" is a change of that signal, "#10" a
// time.
const char kVcd[] =
    "$timescale 1ns $end\n$var wire 1 ! a $end\n$var wire 1 # b $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\n"
    "x#\n$end\n#10\n1!\n#20\n0!\n1#\n#35\n1!\nb101 %\n#40\n0#\n";

// The damaged variants of a text: every truncation, then `flips` copies
// with a few bytes replaced.
void forEachVariant(const std::string& good, int flips, const std::function<void(const std::string&)>& f) {
  // Runs from the empty text to one byte short of the whole; the undamaged text is not passed.
  for (size_t n = 0; n < good.size(); ++n) f(good.substr(0, n));
  // The fixed seed, restarted on each call, gives the same damage for the same text, so a failure
  // can be repeated.
  std::mt19937 rng(1234);
  // An empty text has no byte to replace, and the modulo by its size below would divide by zero.
  for (int i = 0; i < flips && !good.empty(); ++i) {
    std::string bad = good;
    const int k = 1 + static_cast<int>(rng() % 3);
    for (int j = 0; j < k; ++j) {
      const char pool[] = {'\0', '\n', ' ', '-', '9', '.', '#', '\xff', '\x7f'};
      // About half the replacements are arbitrary bytes, the rest come from the pool of
      // separators, digits and signs that parsers react to. Positions may repeat and a byte may be
      // replaced by itself, so a variant can still be valid; the tests therefore accept success
      // too.
      bad[rng() % bad.size()] = rng() % 2 ? static_cast<char>(rng()) : pool[rng() % sizeof pool];
    }
    f(bad);
  }
}

class BrowserFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_kyp_prim();
    write_file(dir / "d.v", kDesign);
    kyp::test::RunOptions opt;
    // The compiler runs inside the temporary directory, where its output files are then read.
    opt.cwd = dir.path();
    const auto r = kyp::test::run({kyp::test::bin("vlcc"), "d.v"}, opt);
    // A failed assertion here ends the setup, and the test body is then not run.
    ASSERT_EQ(r.status, 0) << r.err;
    model = (dir / "top").string();
    ckt = read_file(dir / "top.ckt");
    nnm = read_file(dir / "top.nnm");
    flt = read_file(dir / "top.flt");
  }

  kyp::test::TempDir dir;
  std::string model, ckt, nnm, flt;
};

// The caller must clear problemReport before each read; otherwise a message left by an earlier
// variant would hide a failure that reported nothing.
void expectFailureReported(bool ok) {
  if (!ok) {
    EXPECT_FALSE(problemReport.empty());
  }
}

// One file is damaged at a time while its partner stays intact, so a failure can be traced to the
// reader of that file.
TEST_F(BrowserFuzz, CircuitAndNameFile) {
  const std::string m = (dir / "m").string();
  write_file(dir / "m.nnm", nnm);
  forEachVariant(ckt, 400, [&](const std::string& bad) {
    write_file(dir / "m.ckt", bad);
    problemReport.clear();
    CircuitTree* t = readCircuitHierarchy(m);
    expectFailureReported(t != nullptr);
    circuitTreeDelete(t);
  });
  // The last variant left a damaged circuit on disk; the good one must be back before the name
  // file is varied.
  write_file(dir / "m.ckt", ckt);
  forEachVariant(nnm, 400, [&](const std::string& bad) {
    write_file(dir / "m.nnm", bad);
    problemReport.clear();
    CircuitTree* t = readCircuitHierarchy(m);
    expectFailureReported(t != nullptr);
    circuitTreeDelete(t);
  });
}

TEST_F(BrowserFuzz, FaultListsAndMerges) {
  CircuitTree* tree = readCircuitHierarchy(model);
  ASSERT_NE(tree, nullptr) << problemReport;
  // This list is the merge target for every variant and is not rebuilt in between, so later merges
  // start from whatever earlier ones left.
  FaultFileObj* good = readFaultFile((dir / "top.flt").string(), tree);
  ASSERT_NE(good, nullptr) << problemReport;
  const std::string path = (dir / "f.flt").string();
  forEachVariant(flt, 400, [&](const std::string& bad) {
    write_file(path, bad);
    problemReport.clear();
    FaultFileObj* ff = readFaultFile(path, tree);
    expectFailureReported(ff != nullptr);
    if (ff) {
      BlockCounts c;
      // A damaged list that still loads must also be countable; the empty path asks for the top
      // block.
      EXPECT_EQ(faultFileGetNamedStats(ff, "", &c, true), 1);
      faultFileDelete(ff);
    }
    problemReport.clear();
    // Merging returns 0 on success, unlike the readers, which return a pointer.
    expectFailureReported(mergeFaultFile(path, good) == 0);
  });
  faultFileDelete(good);
  circuitTreeDelete(tree);
}

TEST_F(BrowserFuzz, ModuleIndex) {
  CircuitTree* tree = readCircuitHierarchy(model);
  ASSERT_NE(tree, nullptr) << problemReport;
  const std::string path = (dir / "i.mi").string();
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  cktTreeDump(tree, fp);
  // Closing flushes the dump, so the read below gets the whole index.
  std::fclose(fp);
  const std::string index = read_file(path);
  forEachVariant(index, 600, [&](const std::string& bad) {
    write_file(path, bad);
    problemReport.clear();
    // All variants load into the same tree, so each load starts from the result of the one before.
    const int ok = cktTreeLoadIndex(tree, path, -1);
    expectFailureReported(ok == 1);
    EXPECT_NE(tree->top, nullptr);  // a failed load keeps the tree it had
  });
  circuitTreeDelete(tree);
}

TEST_F(BrowserFuzz, VcdFiles) {
  const std::string path = (dir / "w.vcd").string();
  forEachVariant(kVcd, 600, [&](const std::string& bad) {
    write_file(path, bad);
    std::string error;
    VcdReader* r = openVcd(path, &error);
    // A file without a complete time line cannot be opened, so every truncation that ends before
    // "#0" takes this branch.
    if (!r) {
      EXPECT_FALSE(error.empty());
      return;
    }
    char v;
    int64_t t, found;
    // The times lie before the first time line, on time lines, between two and after the last. In
    // the undamaged text, "!" at 15 finds the 1 set at 10, at -5 finds nothing, and seeking to
    // 1000 returns -1, which skips nextEvent.
    for (int64_t at : {-5, 0, 10, 15, 20, 40, 1000}) {
      eventBefore(r, "!", at, &v, &t);
      if (seekToTime(r, at, &found) >= 0) nextEvent(r, "#", &v, &t);
    }
    KypDeleteVcd(r);
  });
}

}  // namespace
