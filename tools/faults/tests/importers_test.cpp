// importz, importv and fusevec end to end: fog and Verifault lists written
// for a small vlcc-compiled design with cells (expected records derived by
// hand from its Verilog), JEDEC outputs checked field by field by a Python
// oracle, every message and status of the tables, and fuzzed inputs. The
// checks live in data/importers_e2e.py.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

void scenario(const std::string& name) {
  kyp::test::TempDir dir;
  const fs::path data = kyp::test::source_dir() / "tools" / "faults" / "tests" / "data";
  const auto r = kyp::test::run({"python3", (data / "importers_e2e.py").string(), name,
                                 (kyp::test::kyp_root() / "bin").string(), dir.path().string(), data.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Importers, FogListOnCellsByHand) { scenario("importz"); }
TEST(Importers, VerifaultListOnCellsByHand) { scenario("importv"); }
TEST(Importers, FusevecAgainstTheJedecOracle) { scenario("fusevec"); }
TEST(Importers, FuzzedInputs) { scenario("fuzz"); }
TEST(Importers, OutputsNamingInputsAndSpecialInputsAreRefused) { scenario("hostile"); }

}  // namespace
