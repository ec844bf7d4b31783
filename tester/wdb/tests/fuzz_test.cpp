// Seeded fuzz of the store's readers (wdb.h, wdb.s with its id lists, names
// and table entries): truncated, bit-flipped and inflated variants of valid
// files must be read or refused cleanly, never crash or overflow (run under
// the sanitizers in CI).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Each test builds one valid file, damages a fresh copy of it with mutate every round, writes it
// into a directory used for the whole run and opens that directory without write access. A refused
// signal file must leave at least one error recorded, and a refused header must stay on disk as it
// was. An accepted file is read or checked and then closed, so slots do not pile up. The seeds are
// fixed, so a failing round fails again on the next run.
std::string mutate(const std::string& valid, std::mt19937& rng, int round) {
  std::string t = valid;
  if (t.empty()) return t;
  switch (round % 4) {
    // The new length is below the old one, so at least one byte goes, and the result may be empty.
    case 0: t.resize(rng() % t.size()); break;
    case 1:
      for (int k = 0; k < 3; ++k) t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8));
      break;
    case 2: {
      static const char* big[] = {"2147483647", "-2147483648", "99999999999999", "-1", "65536", "40000"};
      t.insert(rng() % t.size(), big[rng() % 6]);
      break;
    }
    // erase stops at the end of the string, so a position near the end needs no check of the
    // count.
    case 3: t.erase(rng() % t.size(), 1 + rng() % 8); break;
  }
  return t;
}

// A valid namespace file with every kind of content.
std::string valid_wdbs(const fs::path& dir) {
  int slot = WDBopen(dir.c_str(), 1, 4, 0, WDB_SIGNALS);
  WDBsignalRec* bus = WDBsignalNew();
  bus->name = strdup("D");
  bus->type = WDB_BUS;
  bus->first = 2;
  bus->last = 0;
  bus->direction = 2;
  WDBsignalAdd(slot, bus);
  wdbTableSetSymbol(&bus->tables[0], 1, "IDLE");
  bus->tables[1].radix = 3;
  wdbTableSetSymbol(&bus->tables[1], 0, " x");
  WDBsignalRec* g = WDBsignalNew();
  g->name = strdup("grp one");
  g->type = WDB_GROUP;
  g->text1 = strdup("note");
  int gid = WDBsignalAdd(slot, g);
  WDBmemberInsert(slot, gid, -1, bus->id);
  WDBclose(slot);
  return kyp::test::read_file(dir / "wdb.s");
}

TEST(Fuzz, SignalNamespaceFile) {
  kyp::test::TempDir tmp;
  const std::string valid = valid_wdbs(tmp / "valid");
  ASSERT_GT(valid.size(), 100u);
  std::mt19937 rng(2026);
  fs::path dir = tmp / "f";
  fs::create_directory(dir);
  int opened = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string t = mutate(valid, rng, round);
    kyp::test::write_file(dir / "wdb.s", t);
    // Errors left by an earlier round would satisfy the count check below.
    PBclearError(0);
    int slot = WDBopen(dir.c_str(), 0, 4, 0, WDB_SIGNALS);
    if (slot < 0) {
      EXPECT_GT(PBinqNumErrors(), 0) << t;
      continue;
    }
    ++opened;
    int n = 0;
    WDBsignalRec** all = WDBsignalInqAll(slot, &n);
    for (int i = 0; all && i < n; ++i) WDBsignalInqScalars(slot, all[i]->id, &n), n = 0;
    mapDeletedSignals(slot);
    EXPECT_EQ(WDBclose(slot), 0);
  }
  // If every variant were refused, the reading code above would never have run.
  EXPECT_GT(opened, 0);
  PBclearError(0);
}

TEST(Fuzz, HeaderFile) {
  kyp::test::TempDir tmp;
  std::string valid(36, '\0');
  const unsigned char bytes[36] = {0, 0, 0, 9, 0, 0, 0, 6, 255, 255, 255, 255, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1,
                                   0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7};
  std::memcpy(valid.data(), bytes, 36);
  std::mt19937 rng(9);
  fs::path dir = tmp / "h";
  fs::create_directory(dir);
  for (int round = 0; round < 400; ++round) {
    std::string t = mutate(valid, rng, round);
    kyp::test::write_file(dir / "wdb.h", t);
    PBclearError(0);
    int slot = WDBopen(dir.c_str(), 0, 0, 0, 0);
    if (slot >= 0) {
      int v = openDBs[slot].version;
      EXPECT_TRUE(v >= 1 && v <= 9);
      EXPECT_TRUE(openDBs[slot].hostType == 6 || openDBs[slot].hostType == 8);
      WDBclose(slot);
    } else {
      // A refused open must not rewrite the header: the file still holds exactly the damaged
      // bytes.
      EXPECT_EQ(kyp::test::read_file(dir / "wdb.h"), t);
    }
  }
  PBclearError(0);
}

}  // namespace
