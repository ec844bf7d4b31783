// Checks the process runner that the end-to-end tests rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/kyp_test.h"

using namespace kyp::test;

TEST(TestSupport, RunCapturesOutputsStatusAndInput) {
  // cat returns only at end of file, so this also checks that run closes the input once it is
  // written.
  auto r = run({"/bin/sh", "-c", "cat; echo err >&2; exit 3"}, {.input = "hello\n"});
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.out, "hello\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(TestSupport, RunReportsSignals) {
  // $$ is the shell's own process number, so the process that run waits for is the one killed.
  auto r = run({"/bin/sh", "-c", "kill -KILL $$"});
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.status, 128 + 9);
}

TEST(TestSupport, EnvironmentIsIsolated) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(home));
  EXPECT_EQ(std::string(std::getenv("KYP_ROOT")), kyp_root().string());
  auto r = run({"/bin/sh", "-c", "echo \"$FOO\"; pwd"}, {.cwd = "/", .env = {{"FOO", "bar"}}});
  EXPECT_EQ(r.out, "bar\n/\n");
}

TEST(TestSupport, WorkspaceRunsInItsFolderWithItsOwnHome) {
  const Workspace w;
  w.write("in.txt", "data\n");
  // The first cat proves the working folder, the second the fed input; the HOME passed here must
  // lose to the workspace's own.
  auto r = w.run({"/bin/sh", "-c", "cat in.txt; cat; pwd; echo \"$HOME\" \"$FOO\"; echo made > out.txt"}, "typed\n",
                 {{"FOO", "bar"}, {"HOME", "/elsewhere"}});
  EXPECT_EQ(r.status, 0) << r.err;
  // pwd may print the path with symbolic links resolved, hence canonical; HOME is compared as the
  // plain string it was set to.
  EXPECT_EQ(r.out, "data\ntyped\n" + std::filesystem::canonical(w.dir.path()).string() + "\n" +
                       w.home.path().string() + " bar\n");
  EXPECT_EQ(w.read("out.txt"), "made\n");
  EXPECT_TRUE(std::filesystem::is_empty(w.home.path()));
}
