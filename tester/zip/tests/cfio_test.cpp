// File handle layer: plain files and containers behind one handle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"
#include "tester/zip/cfile.h"
#include "tester/zip/cfio.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

TEST(QrbCfio, ContainersPlainFilesAndHandles) {
  TempDir d;
  PBclearError();
  std::string cpath = (d / "c").string();
  int h = cfopen(cpath.c_str(), 1);  // compression is on by default
  ASSERT_GE(h, 0);
  const char text[] = "12 34\n";
  ASSERT_EQ(cfwrite(h, text, 6), 6);
  EXPECT_EQ(cfputc(0xFF, h), 255);
  ASSERT_EQ(cfclose(h), 0);
  EXPECT_NE(read_file(cpath).substr(0, 1), "1");  // stored compressed
  int again = cfopen(cpath.c_str(), 2);
  EXPECT_EQ(again, h);  // the freed handle is handed out again
  int v = 0;
  EXPECT_EQ(cfscanf(again, 1, "%d", &v), 1);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(cftell(again), 2);
  EXPECT_EQ(cfgetc(again), ' ');
  int w = 0;
  EXPECT_EQ(cfscanf(again, 2, "%d %d", &v, &w), 1);  // stops before the end: nothing consumed
  EXPECT_EQ(cftell(again), 3);
  EXPECT_EQ(cfscanf(again, 11, "%d", &v), -1);
  std::string long_format(510, 'x');
  EXPECT_EQ(cfscanf(again, 1, long_format.c_str(), &v), -1);
  EXPECT_EQ(qrbtest::dump_error_stack(),
            "cfio: Error 0: Bad cfscanf format [errno 0]\ncfio: Error 0: Bad cfscanf format [errno 0]\n");
  PBclearError();
  EXPECT_EQ(cftruncateclose(again, 2), 0);
  h = cfopen(cpath.c_str(), 2);
  char buf[8] = {};
  EXPECT_EQ(cfread(h, buf, 8), 2);
  EXPECT_STREQ(buf, "12");
  EXPECT_EQ(cfdestroy(h), 0);
  EXPECT_FALSE(std::filesystem::exists(cpath));

  // A plain file opened for update: the container attempt's entries go.
  std::string ppath = (d / "p").string();
  write_file(ppath, "plain 7");
  h = cfopen(ppath.c_str(), 2);
  ASSERT_GE(h, 0);
  EXPECT_EQ(PBinqNumErrors(), 0);
  char word[16];
  EXPECT_EQ(cfscanf(h, 2, "%15s %d", word, &v), 2);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(cfclose(h), 0);
  EXPECT_EQ(cfopen(ppath.c_str(), 3), -1);
  EXPECT_EQ(cfclose(h), -1);
  EXPECT_EQ(qrbtest::dump_error_stack(),
            "cfio: Error 0: Bad cfopen flag [errno 0]\ncfio: Error 0: Bad cfile descriptor [errno 0]\n");
  PBclearError();
}

TEST(QrbCfio, CompressionOffMakesPlainFilesButStillOpensContainers) {
  TempDir d;
  // A container made through the container layer (the switch is not read).
  int c = copen((d / "c").c_str());
  ASSERT_GE(c, 0);
  cwrite(c, "abc", 3);
  ASSERT_EQ(cclose(c), 0);
  // The switch is read once per process: the child runs as a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QRB_COMPRESSION_OFF", "1", 1);
        int p = cfopen((d / "p").c_str(), 1);
        cfwrite(p, "plain", 5);
        cfclose(p);
        int c = cfopen((d / "c").c_str(), 2);
        char buf[4] = {};
        bool ok = cfread(c, buf, 3) == 3 && std::string(buf) == "abc";
        std::exit(ok && read_file(d / "p") == "plain" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
