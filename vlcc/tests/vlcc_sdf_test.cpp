// vlcc run as a process on designs with specify blocks; the delay files it
// writes read back by an independent SDF reader written in Python
// (tests/data/sdf_check.py), which checks the grammar and prints the cells
// and IOPATH entries with their values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "vlcc/tests/vc_run.h"

namespace {

using vctest::has;
using vctest::split;
using vctest::Vlcc;

// The lines sdf_check.py prints for a file, or the message it failed with
// (first line "invalid SDF").
std::vector<std::string> sdf(Vlcc& v, const std::string& name) {
  const auto script = kyp::test::source_dir() / "vlcc" / "tests" / "data" / "sdf_check.py";
  kyp::test::RunOptions opt;
  opt.cwd = v.dir.path();
  auto r = kyp::test::run({"python3", script.string(), name}, opt);
  if (r.status != 0) return {"invalid SDF", r.out + r.err};
  return split(r.out.substr(0, r.out.find_last_not_of('\n') + 1), '\n');
}

constexpr const char* kCell =
    "`timescale 1ns/1ps\n"
    "module cell(y, z, a, b, clk, en);\n"
    "  output y, z; input a, b, clk, en;\n"
    "  parameter p = 7;\n"
    "  specify\n"
    "    specparam tpd = 1:2:3;\n"
    "    (a => y) = 5;\n"
    "    (a => z) = (1:2:3, 4:5:6);\n"
    "    (a, b *> y, z) = 2;\n"
    "    (b => z) = tpd;\n"
    "    (a => z) = (p, 2.5, 1);\n"
    "    if (en) (b => y) = 3;\n"
    "    if (!en && b) (posedge clk => (y +: a)) = 4;\n"
    "    (negedge clk => (z : a)) = 6;\n"
    "    (clk => (y : a)) = 7;\n"
    "  endspecify\n"
    "  and g(y, a, b); or h(z, a, b);\n"
    "endmodule\n";

TEST(VlccSdf, EntriesOfEveryPathKindInOrder) {
  Vlcc v;
  v.write("t.v", std::string(kCell) +
                     "module top(y, z, a, b, clk, en); output y, z; input a, b, clk, en;\n"
                     "  cell u(y, z, a, b, clk, en);\n"
                     "endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> want = {
      "timescale 1000",
      "cell cell u",
      "iopath a y 5:5:5",
      "iopath a z 1:2:3,4:5:6",
      // Full path: every source with every destination, sources outer.
      "iopath a y 2:2:2",
      "iopath a z 2:2:2",
      "iopath b y 2:2:2",
      "iopath b z 2:2:2",
      // A specify parameter with a min:typ:max value; a parameter of 7.
      "iopath b z 1:2:3",
      "iopath a z 7:7:7,2.500:2.500:2.500,1:1:1",
      // Level-sensitive, then edge-sensitive paths.
      "iopath cond en b y 3:3:3",
      "iopath cond (! (en) && b) posedge clk y 4:4:4",
      "iopath negedge clk z 6:6:6",
      "iopath clk y 7:7:7",
  };
  EXPECT_EQ(sdf(v, "top.sdf"), want);
  // The layout of the lines, byte for byte where the entries are fixed.
  const std::string text = v.file("top.sdf");
  EXPECT_EQ(text.rfind(" (DELAYFILE\n    (DESIGN\t \"top\")\n    (DATE\t \"", 0), 0u) << text;
  EXPECT_TRUE(has(text,
                  "\")\n    (VENDOR\t \"Zoltwerk\")\n    (PROGRAM\t \"vlcc\")\n    (VERSION\t \"4\")\n"
                  "    (DIVIDER\t .)\n    (VOLTAGE\t )\n    (PROCESS\t \"unk\")\n"
                  "    (TEMPERATURE\t )\n    (TIMESCALE\t 1000 ps)\n"
                  "    (CELL  (CELLTYPE  \"cell\")\n       (INSTANCE u)\n       (DELAY\n"
                  "        (ABSOLUTE\n          (IOPATH  a y  (5:5:5) )\n"))
      << text;
  EXPECT_TRUE(has(text, "          (COND  en\n          (IOPATH  b y  (3:3:3) )\n          )\n"));
  EXPECT_TRUE(has(text, "          (COND  (!(en) && b)\n          (IOPATH   (posedge clk ) y  (4:4:4) )\n"));
  EXPECT_TRUE(has(text, "          (IOPATH  clk y  (7:7:7) )\n        )\n       )\n    )\n )\n"));
}

TEST(VlccSdf, ValuesScaleToTheSmallestUnitAndTheTopCellComesLast) {
  Vlcc v;
  v.write("t.v",
          "`timescale 1ns/1ps\n"
          "module c1(y, a); output y; input a; specify (a => y) = (5, 1.5); endspecify\n"
          "  buf g(y, a); endmodule\n"
          "`timescale 1ps/1ps\n"
          "module c2(y, a); output y; input a; specify (a => y) = 10; endspecify\n"
          "  buf g(y, a); endmodule\n"
          "module mid(y, z, a); output y, z; input a; c1 \\x$1 (y, a); c2 k(z, a); endmodule\n"
          "`timescale 10ps/1ps\n"
          "module top(y, z, a); output y, z; input a; mid m(y, z, a);\n"
          "  specify (a => y) = 3; endspecify endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> want = {
      "timescale 1",
      // Two levels: the divider stays, the $ is escaped (and read back).
      "cell c1 m.x$1",     "iopath a y 5000:5000:5000,1500.000:1500.000:1500.000",
      "cell c2 m.k",       "iopath a y 10:10:10",
      "cell top *",        "iopath a y 30:30:30",
  };
  EXPECT_EQ(sdf(v, "top.sdf"), want);
  EXPECT_TRUE(has(v.file("top.sdf"), "(INSTANCE m.x\\$1)"));
}

TEST(VlccSdf, UnitsBelowOnePicosecondKeepTheirValues) {
  Vlcc v;
  v.write("t.v",
          "`timescale 1ns/1ps\n"
          "module c1(y, a); output y; input a; specify (a => y) = 2; endspecify\n"
          "  buf g(y, a); endmodule\n"
          "`timescale 100fs/1fs\n"
          "module top(y, z, a); output y, z; input a; c1 u(y, a);\n"
          "  specify (a => z) = 3; endspecify buf g(z, a); endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 100 fs: 2 ns is 20000 units, 3 units stay 3; never "0 ps".
  const std::vector<std::string> want = {"timescale 0.1", "cell c1 u", "iopath a y 20000:20000:20000",
                                         "cell top *", "iopath a z 3:3:3"};
  EXPECT_EQ(sdf(v, "top.sdf"), want);
  EXPECT_TRUE(has(v.file("top.sdf"), "(TIMESCALE\t 100 fs)\n"));
}

TEST(VlccSdf, WhenAFileIsWrittenAndUnderWhichName) {
  Vlcc v;
  // No specify block: no file, also when -sdf_file names one.
  v.write("plain.v", "module plain(y, a); output y; input a; buf g(y, a); endmodule\n");
  ASSERT_EQ(v.run({"plain.v", "-kyplib", "null"}).status, 0);
  ASSERT_EQ(v.run({"plain.v", "-kyplib", "null", "-sdf_file", "d.sdf"}).status, 0);
  EXPECT_FALSE(v.exists("plain.sdf"));
  EXPECT_FALSE(v.exists("d.sdf"));
  // A specify block without paths: the header and the end, no cell.
  v.write("sp.v",
          "module sp(y, a); output y; input a; specify specparam t = 1; endspecify\n"
          "  buf g(y, a); endmodule\n");
  ASSERT_EQ(v.run({"sp.v", "-kyplib", "null"}).status, 0);
  EXPECT_EQ(sdf(v, "sp.sdf"), std::vector<std::string>{"timescale 100"});
  // -sdf_file null (any case) writes none.
  v.write("one.v",
          "module one(y, a); output y; input a; specify (a => y) = 1; endspecify\n"
          "  buf g(y, a); endmodule\n");
  ASSERT_EQ(v.run({"one.v", "-kyplib", "null", "-sdf_file", "NULL"}).status, 0);
  EXPECT_FALSE(v.exists("one.sdf"));
  EXPECT_TRUE(v.exists("one.ckt"));
}

TEST(VlccSdf, SeveralTopLevelsNeverShareOneNamedFile) {
  Vlcc v;
  v.write("t.v",
          "module ta(y, a); output y; input a; specify (a => y) = 1; endspecify\n"
          "  buf g(y, a); endmodule\n"
          "module tb(y, a); output y; input a; specify (a => y) = 2; endspecify\n"
          "  buf g(y, a); endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null", "-sdf_file", "d.sdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first top level takes the name, the second a name of its own, and
  // the run says so.
  EXPECT_EQ(sdf(v, "d.sdf"), (std::vector<std::string>{"timescale 100", "cell ta *",
                                                       "iopath a y 1:1:1"}));
  EXPECT_EQ(sdf(v, "d_tb.sdf"), (std::vector<std::string>{"timescale 100", "cell tb *",
                                                          "iopath a y 2:2:2"}));
  EXPECT_TRUE(has(r.err,
                  "KYP/VLCC WARNING: SDF file `d.sdf' already holds the delays of top level `ta' - "
                  "delays of top level `tb' written to `d_tb.sdf'\n"))
      << r.err;
  // Without the option each top level has its own default file.
  ASSERT_EQ(v.run({"t.v", "-kyplib", "null"}).status, 0);
  EXPECT_EQ(sdf(v, "ta.sdf")[1], "cell ta *");
  EXPECT_EQ(sdf(v, "tb.sdf")[1], "cell tb *");
}

TEST(VlccSdf, AnUnwritableFileIsAbortFive) {
  Vlcc v;
  v.write("one.v",
          "module one(y, a); output y; input a; specify (a => y) = 1; endspecify\n"
          "  buf g(y, a); endmodule\n");
  auto r = v.run({"one.v", "-kyplib", "null", "-sdf_file", "no/such/dir/d.sdf"});
  EXPECT_EQ(r.status, 5);
  EXPECT_TRUE(has(r.err, "KYP/VLCC ABORT: Cannot open output file `no/such/dir/d.sdf'\n")) << r.err;
  // The files of the top level form one set: none of them appears.
  EXPECT_FALSE(v.exists("one.ckt"));
}

// A FIFO (or a device: -sdf_file /dev/null) is written through and stays
// what it is: renaming the finished file onto it would replace the node.
// A link to a file keeps being a link, and the file it names is written.
TEST(VlccSdf, AFifoOrALinkNamedAsTheFileIsWrittenThrough) {
  Vlcc v;
  v.write("one.v",
          "module one(y, a); output y; input a; specify (a => y) = 1; endspecify\n"
          "  buf g(y, a); endmodule\n");
  const std::string fifo = (v.dir / "d.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Our own descriptor keeps the FIFO open both ways: the reader's open
  // returns at once, and its read ends once we close it after the run.
  const int keep = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(keep, 0);
  std::string got;
  std::thread reader([&] { got = kyp::test::read_file(fifo); });
  auto r = v.run({"one.v", "-kyplib", "null", "-sdf_file", "d.fifo"});
  ::close(keep);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(got.rfind(" (DELAYFILE\n", 0), 0u) << got;
  EXPECT_TRUE(has(got, "(IOPATH  a y  (1:1:1) )")) << got;
  EXPECT_TRUE(v.exists("one.ckt"));

  v.write("real.sdf", "old\n");
  std::filesystem::create_symlink("real.sdf", v.dir / "link.sdf");
  r = v.run({"one.v", "-kyplib", "null", "-sdf_file", "link.sdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(v.dir / "link.sdf"));
  EXPECT_EQ(sdf(v, "real.sdf"), (std::vector<std::string>{"timescale 100", "cell one *", "iopath a y 1:1:1"}));
}

}  // namespace
