// File life cycle: new/saveAs/open round trip, open refusals, save on a
// read-only instance, the backup copy, close writing back or not, the
// fallback to the older spec text reader, copy and exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_file.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_variable.h"

namespace fs = std::filesystem;

namespace {

// Runs open, save, copy and close calls on real files in a temporary directory that SetUp makes
// for each test and TearDown deletes with its contents. Tests write a sheet with put, open and
// evaluate it, then check the returned status bits, the message text, the cell values read by
// current and the bytes left on disk. The error status outlives the call that set it, so an
// expected failure has to be cleared before ss_open can succeed again.
struct SpecFile : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    SpecErrorClear(0);
    // mkdtemp replaces the X characters in place, so the name has to sit in a writable array and
    // not behind a pointer to a literal.
    char tmpl[] = "/tmp/specfileXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    SpecErrorClear(0);
    fs::remove_all(dir);
  }
  std::string file(const char* name) { return (dir / name).string(); }
  // Yields an empty string for a file that cannot be opened, since nothing then reaches the string
  // stream.
  static std::string slurp(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // next call opens the file. Existing content is replaced.
  static void put(const std::string& p, const std::string& text) { std::ofstream(p) << text; }
};

// tedge is derived from tper, so one edit shows in two cells: 100ns gives 100/4 = 25ns, and 200ns
// gives 50ns.
const char* kSheet =
    "version specdatabase 0 1 0;\n"
    "sheet Sheet1 {\n    variable tper ;\n    variable tedge ;\n\n"
    "    set Set1 {\n        tper = \"100ns\";\n        tedge = \"tper/4\";\n    \t}\n\n\t}\n";

double current(SpecInstance* in, const char* name) {
  SpecSymbol* s = nullptr;
  EXPECT_EQ(ss_getSymbolID(in, name, 0, &s), 0);
  SpecValue v{};
  // A failed lookup has already been reported above. v is zero-initialised, so the function then
  // returns 0 instead of passing a null symbol on.
  if (s) ss_getVarCell(in, s, 4, &v);
  return v.value;
}

TEST_F(SpecFile, NewSaveAsThenOpenReadsItBack) {
  SpecInstance* in = nullptr;
  ASSERT_EQ(ss_new(&in), 0);
  std::string p = file("wdb.sdb");
  EXPECT_EQ(ss_saveAs(in, p.c_str()), 0) << ss_statusMsg();
  EXPECT_STREQ(in->mode, "rw");
  ASSERT_TRUE(fs::exists(p));
  EXPECT_EQ(ss_close(in), 0);
  SpecInstance* back = nullptr;
  EXPECT_EQ(ss_open(&back, p.c_str(), "rw"), 0) << ss_statusMsg();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->sheets.size(), 1u);
  EXPECT_EQ(back->changeStatus, 0);
  ss_free(back);
}

TEST_F(SpecFile, OpenEvaluatesAndCloseWritesBackOnlyWhenWritable) {
  std::string p = file("a.sdb");
  put(p, kSheet);
  SpecInstance* in = nullptr;
  ASSERT_EQ(ss_open(&in, p.c_str(), "r"), 0) << ss_statusMsg();
  ss_evaluate(in, 0, 0);
  EXPECT_DOUBLE_EQ(current(in, "tedge"), 25e-9);
  // Taken before the refused save, so the comparison after ss_close covers both calls.
  std::string before = slurp(p);
  // Saving a read-only instance: code 5, nothing written.
  EXPECT_EQ(ss_save(in) & 0x2, 0x2);
  // The refused save leaves its error in the status, and the ss_open further down would be refused
  // while it stands.
  SpecErrorClear(0);
  EXPECT_EQ(ss_close(in), 0);
  EXPECT_EQ(slurp(p), before);

  ASSERT_EQ(ss_open(&in, p.c_str(), "rw"), 0);
  SpecSymbol* tper = nullptr;
  ASSERT_EQ(ss_getSymbolID(in, "tper", 0, &tper), 0);
  ASSERT_EQ(ss_setSpecExpr(in, tper, "200ns", 1), 0) << ss_statusMsg();
  EXPECT_EQ(ss_close(in), 0);
  ASSERT_EQ(ss_open(&in, p.c_str(), "r"), 0);
  ss_evaluate(in, 1, 0);
  EXPECT_DOUBLE_EQ(current(in, "tper"), 200e-9);
  // Only tper was edited, so 200ns/4 = 50ns shows that the file kept tedge as the expression
  // tper/4 and not as the earlier 25ns.
  EXPECT_DOUBLE_EQ(current(in, "tedge"), 50e-9);
  ss_free(in);
}

TEST_F(SpecFile, OpenRefusals) {
  struct Case {
    const char* path;
    const char* mode;
    int code_bit;
    const char* text;
  } cases[] = {
      {nullptr, "r", 0x2, "Invalid SDB filename <nil>."},
      {"x", nullptr, 0x2, "Invalid SDB filemode <nil>."},
      {"x", "a", 0x2, "Invalid SDB filemode a."},
  };
  for (const Case& c : cases) {
    // The non-null start value proves that ss_open itself sets the pointer to null when it
    // refuses.
    SpecInstance* in = reinterpret_cast<SpecInstance*>(1);
    EXPECT_EQ(ss_open(&in, c.path, c.mode), c.code_bit);
    EXPECT_EQ(in, nullptr);
    EXPECT_STREQ(ss_statusMsg(), c.text);
    SpecErrorClear(0);
  }
  SpecInstance* in = nullptr;
  std::string missing = file("none.sdb");
  EXPECT_EQ(ss_open(&in, missing.c_str(), "r"), 0x2);
  EXPECT_EQ(std::string(ss_statusMsg()), "Cannot access SDB database " + missing + ".");
  SpecErrorClear(0);
  EXPECT_EQ(ss_open(&in, dir.c_str(), "r"), 0x2);
  EXPECT_EQ(std::string(ss_statusMsg()), "Invalid SDB database " + dir.string() + ".");
  EXPECT_EQ(in, nullptr);
  // An earlier error still in the status: code 4.
  std::string p = file("a.sdb");
  put(p, kSheet);
  // The directory refusal above has to stay uncleared for this check.
  EXPECT_NE(ss_open(&in, p.c_str(), "r"), 0);
  EXPECT_EQ(std::string(ss_statusMsg()), "Cannot open SDB " + p + " for reading.");
  EXPECT_EQ(in, nullptr);
  SpecErrorClear(0);
  // Mode "w" empties the file and yields the defaults.
  ASSERT_EQ(ss_open(&in, p.c_str(), "w"), 0);
  EXPECT_EQ(in->sheets[0]->name, "Sheet1");
  EXPECT_EQ(in->sites[0]->name, "Site1");
  // Checked while the instance is still open, so it is ss_open that empties the file, not a later
  // save.
  EXPECT_EQ(fs::file_size(p), 0u);
  ss_free(in);
  EXPECT_EQ(ss_free(nullptr), 0x800);
}

TEST_F(SpecFile, BackupCopyLeavesTheInstanceAlone) {
  std::string p = file("a.sdb");
  put(p, kSheet);
  SpecInstance* in = nullptr;
  ASSERT_EQ(ss_open(&in, p.c_str(), "rw"), 0) << ss_statusMsg();
  // Set by hand so that a backup which reset the flag would be noticed.
  in->changeStatus = 1;
  EXPECT_EQ(ss_saveAs(in, nullptr), 0);
  EXPECT_TRUE(fs::exists(p + ".bak"));
  EXPECT_EQ(in->changeStatus, 1);
  EXPECT_STREQ(in->path, p.c_str());
  SpecInstance* b = nullptr;
  std::string bak = p + ".bak";
  ASSERT_EQ(ss_open(&b, bak.c_str(), "r"), 0);
  ss_evaluate(b, 1, 0);
  EXPECT_DOUBLE_EQ(current(b, "tedge"), 25e-9);
  ss_free(b);
  ss_free(in);
}

TEST_F(SpecFile, FileWithoutVersionGoesToTheSpecReader) {
  std::string p = file("old.spec");
  // There is no version line and the value is unquoted with text after it, yet tper has to come
  // out as 40e-9.
  put(p, "tper = 40ns ! period\n");
  SpecInstance* in = nullptr;
  ASSERT_EQ(ss_open(&in, p.c_str(), "r"), 0) << ss_statusMsg();
  ss_evaluate(in, 1, 0);
  EXPECT_DOUBLE_EQ(current(in, "tper"), 40e-9);
  ss_free(in);
}

TEST_F(SpecFile, CopyAndExit) {
  std::string a = file("a.sdb"), b = file("b.sdb");
  // The 700-character line checks that long lines come through the copy uncut.
  std::string long_line(700, 'x');
  put(a, std::string(kSheet) + "# " + long_line + "\n");
  EXPECT_EQ(ss_copy(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(slurp(a), slurp(b));
  EXPECT_EQ(ss_copy(file("none").c_str(), b.c_str()), 0x2);
  SpecErrorClear(0);
  // Neither a missing source nor a copy onto itself empties the file.
  EXPECT_EQ(slurp(a), slurp(b));
  std::string before = slurp(a);
  EXPECT_EQ(ss_copy(a.c_str(), a.c_str()), 0x2);
  EXPECT_NE(std::string(ss_statusMsg()).find("writing"), std::string::npos) << ss_statusMsg();
  SpecErrorClear(0);
  EXPECT_EQ(slurp(a), before);
  EXPECT_EQ(ss_copy(nullptr, b.c_str()), 0x2);
  SpecErrorClear(0);
  EXPECT_EQ(ss_exit(nullptr, 0), 0x800);
  SpecErrorClear(0);
  SpecInstance* in = nullptr;
  ss_new(&in);
  // The instance goes to ss_free below, so this call has to leave it alive.
  EXPECT_EQ(ss_exit(in, 0), 0);
  // Starts at -1 so that a write by ss_launchOpen would show.
  int opened = -1;
  SpecInstance* got = nullptr;
  EXPECT_EQ(ss_launchOpen(&got, &opened, "", "r"), 0);
  EXPECT_EQ(opened, -1);
  ss_free(in);
}

}  // namespace
