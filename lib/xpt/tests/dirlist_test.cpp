// Directory listing in byte order, and the wildcard iteration over it.
#include "lib/xpt/xpt_dirlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
