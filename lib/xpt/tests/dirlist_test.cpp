// Directory listing in byte order, and the wildcard iteration over it.
#include "lib/xpt/xpt_dirlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/xpt_wild.h"
#include "tests/support/kyp_test.h"

namespace {

std::vector<std::string> names_of(char** list) {
  std::vector<std::string> out;
  for (; list && *list; ++list) out.emplace_back(*list);
  return out;
}

TEST(DirList, ListsEveryEntrySorted) {
  kyp::test::TempDir dir;
  EXPECT_EQ(names_of(xpt_dir_contents(dir.path().c_str())), (std::vector<std::string>{".", ".."}));
  for (const char* n : {"b.v", "a.v", ".hidden", "B.v", "a.vh", "z"}) kyp::test::write_file(dir / n, "");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(names_of(xpt_dir_contents(dir.path().c_str())),
            (std::vector<std::string>{".", "..", ".hidden", "B.v", "a.v", "a.vh", "b.v", "sub", "z"}));
  EXPECT_EQ(xpt_dir_contents((dir / "missing").c_str()), nullptr);
  EXPECT_EQ(xpt_dir_contents(nullptr), nullptr);

  // Many long names: nothing is cut or lost.
  kyp::test::TempDir big;
  std::vector<std::string> want{".", ".."};
  for (int i = 0; i < 700; ++i) {
    std::string n = "entry_" + std::string(100, 'x') + std::to_string(1000 + i);
    kyp::test::write_file(big / n, "");
    want.push_back(n);
  }
  EXPECT_EQ(names_of(xpt_dir_contents(big.path().c_str())), want);
}

struct Report {
  static inline std::vector<std::pair<std::string, std::string>> calls;
  static int fn(const char* message, const char* expression) {
    calls.emplace_back(message, expression ? expression : "(null)");
    return 42;
  }
};

std::vector<std::string> wild_all() {
  std::vector<std::string> out;
  while (const char* n = xpt_next_wild_file()) out.emplace_back(n);
  EXPECT_EQ(xpt_next_wild_file(), nullptr);  // and from then on
  return out;
}

TEST(DirList, WildcardIterationInSortedOrder) {
  EXPECT_EQ(xpt_next_wild_file(), nullptr);  // before any set-up
  kyp::test::TempDir dir;
  for (const char* n : {"top.v", "alu.v", "alu.vh", "cpu.v", "notes.txt", ".v"}) kyp::test::write_file(dir / n, "");

  // A wildcard name, made into an expression.
  char* pattern = xpt_make_pattern("*.v", 0);
  EXPECT_EQ(xpt_init_wild_file(dir.path().c_str(), pattern, Report::fn), 0);
  xpt_free_pattern(pattern);
  EXPECT_EQ(wild_all(), (std::vector<std::string>{".v", "alu.v", "cpu.v", "top.v"}));

  // A plain expression matches anywhere in the name.
  EXPECT_EQ(xpt_init_wild_file(dir.path().c_str(), "v", Report::fn), 0);
  EXPECT_EQ(wild_all(), (std::vector<std::string>{".v", "alu.v", "alu.vh", "cpu.v", "top.v"}));

  Report::calls.clear();
  EXPECT_EQ(xpt_init_wild_file((dir / "missing").c_str(), "v", Report::fn), 42);
  EXPECT_EQ(xpt_next_wild_file(), nullptr);
  EXPECT_EQ(xpt_init_wild_file(dir.path().c_str(), "a\\{1", Report::fn), 42);
  EXPECT_EQ(xpt_next_wild_file(), nullptr);
  EXPECT_EQ(Report::calls, (std::vector<std::pair<std::string, std::string>>{
                               {"directory could not be opened.", "v"}, {"xpt_regcomp error", "a\\{1"}}));

  // A listing made during the iteration replaces the one iterated; the
  // iteration goes on from the same position, inside the new listing.
  EXPECT_EQ(xpt_init_wild_file(dir.path().c_str(), "\\.v$", Report::fn), 0);
  EXPECT_STREQ(xpt_next_wild_file(), ".v");  // the third name
  kyp::test::TempDir other;
  for (const char* n : {"a.v", "b.v", "c.v"}) kyp::test::write_file(other / n, "");
  xpt_dir_contents(other.path().c_str());
  EXPECT_EQ(wild_all(), (std::vector<std::string>{"b.v", "c.v"}));
}

}  // namespace
