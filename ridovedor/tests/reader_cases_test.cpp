// The Verilog reader on small fixtures: a table of constructs with what the
// database must hold (the probe's dump) and which messages must appear on
// the screen or in the log, from the reader's edge cases; numbers; the
// scanner's fatal token length; repeat suppression across files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/verilog_in.h"
#include "ridovedor/vreader.h"
#include "tests/support/kyp_test.h"

using kyp::test::TempDir;

namespace {

std::string probe() { return (kyp::test::kyp_root().parent_path() / "tests/bin/rv_read_probe").string(); }

struct Result {
  int status;
  std::string out, err, log;
};

// Runs the probe once in a folder of its own, so the library and the sources go through one reader
// into one database. Sources are named f1.v, f2.v and so on in the order of texts, and the library
// lib.v; the expected messages use these names. The log is read while dir is still in scope.
Result read_sources(const std::vector<std::string>& texts, const std::string& library = "") {
  TempDir dir;
  std::vector<std::string> args = {probe()};
  if (!library.empty()) {
    kyp::test::write_file(dir / "lib.v", library);
    args.insert(args.end(), {"-library", "lib.v"});
  }
  args.push_back("-source");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string name = "f" + std::to_string(i + 1) + ".v";
    kyp::test::write_file(dir / name, texts[i]);
    args.push_back(name);
  }
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto r = kyp::test::run(args, opt);
  return {r.status, r.out, r.err, kyp::test::read_file(dir / "rv_read_probe.log")};
}

struct Case {
  const char* what;
  std::vector<std::string> sources;
  int status;
  // An item may hold several lines joined by newlines; they must then follow one another directly
  // in the dump, which fixes the order of a component's pins.
  std::vector<std::string> out_has;   // lines of the database dump
  std::vector<std::string> err_has;   // lines on the screen
  std::vector<std::string> log_has;   // lines in the log only
  std::vector<std::string> out_lacks;
};

// The newline put before text lets the first line match as well. Only the beginning of a line is
// compared: "top m" also matches a line "top m2", unless the item itself ends in a newline.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line) != std::string::npos;  // a line beginning so
}

}  // namespace

// Status 1 appears here for syntax errors between definitions, such as the indented directive.
// Errors inside a module, a wrong port width or an undefined module are reported, yet the read
// counts as successful and the status is 0, so the messages have to be checked as well.
TEST(RvReaderCases, Table) {
  // Its 48 characters shift the offsets in the cases that put it first. After "module m; " the
  // cell name dff stands at 48 + 10 = 58, u1 at 62 and its first connection a at 66; u2 in the
  // same statement shares cell_pos 58 and has 73 and 77. Adding a blank to this text changes those
  // expected numbers.
  const std::string dff = "module dff (q, d); output q; input d; endmodule\n";
  // Several cases rely on pin counting. A vector connection is spread over successive pins in the
  // order of its select, and what doesn't fit is reported. For sub (p, q) with q two bits wide, x
  // takes pin 0 and y[3:0] only pins 1 and 2, as y[3] and y[2]. Gate g1 (b[1:2], x, y) puts b[1],
  // b[2] and x on pins 0 to 2, which leaves y out of range.
  std::vector<Case> cases = {
      {"directive at a line start is skipped", {"`timescale 1ns/1ps\nmodule m; endmodule\n"}, 0, {"top m"}, {}, {}, {}},
      {"indented directive is a syntax error between definitions",
       {" `timescale 1ns/1ps\nmodule m; endmodule\n"}, 1, {}, {"ERR f1.v line 1: syntax error"}, {}, {"top m"}},
      {"celldefine region keeps its module from being the top",
       {"module a; endmodule\n`celldefine\nmodule b; endmodule\n`endcelldefine\n"}, 0, {"top a"}, {}, {}, {}},
      {"celldefine with a comment is a plain directive",
       {"module a; endmodule\n`celldefine // cell\nmodule b; endmodule\n`endcelldefine\n"}, 0, {"top b"}, {}, {}, {}},
      {"line comment without a final newline is no comment", {"module m; endmodule\n// end"}, 1, {},
       {"ERR f1.v line 2: syntax error"}, {}, {}},
      {"empty parentheses give one port with an empty name; none without a list",
       {"module m(); endmodule\nmodule n; endmodule\n"}, 0, {"cell m udp=0 gate=0 predefined=0", "  port - Unknown bundle=-",
        "cell n udp=0 gate=0 predefined=0"}, {}, {}, {}},
      {"[8] declares 7 down to 0", {"module m(a); input [8] a; endmodule\n"}, 0,
       {"  port a[7] Input bundle=a", "  port a[0] Input bundle=a", "  net a[0] global=0 master=a[0]"}, {}, {}, {}},
      {"a range that is no number pair is one bit and a syntax error",
       {"module m(a); input [N-1:0] a; endmodule\n"}, 0, {"  port a Input bundle=-", "  net a global=0 master=a"},
       {"ERR f1.v line 1: syntax error"}, {}, {}},
      {"wire a = b is a syntax error; with a range it declares and is sorry once",
       {"module n; wire [3:0] c = d, e = f; endmodule\nmodule m; wire a = b; endmodule\n"}, 0,
       {"  net c[3] global=0 master=-", "  net e[0] global=0 master=-"}, {"ERR f1.v line 2: syntax error"},
       {"    f1.v line 1: sorry, this type of assignment  not supported"}, {"  net a global=0 master=-"}},
      {"supply0 with one name ties it; with two it is a syntax error",
       {"module m; supply0 g; supply1 v; supply0 a, b; endmodule\n"}, 0,
       {"  net g global=1 master=-", "  net v global=2 master=-"}, {"ERR f1.v line 1: syntax error"}, {},
       {"  net a global=0 master=-"}},
      {"constant assignments", {"module m; wire [1:0] w; assign y = 1'b0; assign z = 8'h01; assign w[1:0] = 2'b01; "
                                "assign k = 2; endmodule\n"},
       0, {"  net y global=1 master=-", "  net z global=2 master=-"},
       {"ERR f1.v line 1: can only assign 0 or 1 to net k"},
       {"    f1.v line 1: sorry, this type of net assign  not supported"}, {}},
      {"two module instances in one statement", {dff + "module m; dff u1 (a, b), u2 (c, d); endmodule\n"}, 0,
       {"  comp dff u1 type=2 cell_pos=58 inst_pos=62 conn_pos=66 by_name=0", "  comp dff u2 type=2 cell_pos=58 inst_pos=73 conn_pos=77 by_name=0"},
       {"ERR f1.v line 2: multipl inst not supported "}, {}, {}},
      {"behavioural blocks build nothing and are sorry once",
       {"module m; always @(posedge clk) begin q <= d; end initial begin case (x) 1: y = 0; endcase end "
        "always q = d; endmodule\n"},
       0, {"top m"}, {}, {"    f1.v line 1: sorry, always  not supported", "    f1.v line 1: sorry, initial  not supported"}, {"  comp"}},
      {"escaped name is the bit of a bundle", {"module m; wire [3:0] a; buf b1 (\\a[3] , x); endmodule\n"}, 0,
       {"    pin 0 a[3]"}, {}, {}, {"  net a[3] global=0 master=-\n  net a[3]"}},
      {"hierarchical name and string as connections", {"module m; buf (a.b.c, \"s t\"); endmodule\n"}, 0,
       {"    pin 0 a.b.c", "    pin 1 s t"}, {}, {}, {}},
      {"unnamed gate instances", {"module m; and (y, a, b), (z, c, d); endmodule\n"}, 0,
       {"  port Z Output bundle=-", "  port B Input bundle=-"}, {}, {}, {}},
      {"-5 is one number, a-5 a name and a number", {"module m; parameter p = -5; endmodule\n"}, 0, {"top m"}, {}, {}, {}},
      {"b[1:2] puts b[1], b[2] on pins 0, 1; b[3:0] in order",
       {"module m; wire [3:0] b; and g1 (b[1:2], x, y); and g2 (b[3:0], p, q, r); endmodule\n"}, 0,
       {"    pin 0 b[1]\n    pin 1 b[2]\n    pin 2 x\n", "    pin 0 b[3]\n    pin 1 b[2]\n    pin 2 b[1]\n    pin 3 b[0]\n"},
       {"ERR f1.v line 1: module 'm': instance 'g1': pin index out of range", "ERR f1.v line 1: module 'm': instance 'g2': pin index out of range"}, {}, {}},
      {"a whole vector on three pins", {"module m; wire [3:0] b; and g (b); endmodule\n"}, 0, {},
       {"ERR f1.v line 1: module 'm': instance 'g': pin index out of range"}, {}, {}},
      {"an undeclared vector bit", {"module m; buf g (c[0], x); endmodule\n"}, 0, {},
       {"ERR f1.v line 1: module 'm': net 'c': index out of range"}, {}, {}},
      {"1'b1 twice is one supply net; 1'B1 is a name",
       {"module m; buf g1 (1'b1, x), g2 (1'b1, y); buf g3 (1'B1, z); endmodule\n"}, 0,
       {"  net supply_1 global=2 master=-", "  net 1'B1 global=0 master=-"}, {}, {}, {}},
      {"assign of part selects makes one component of 2w pins",
       {"module m; wire [3:0] a; wire [7:0] b; wire [1:0] c; assign a[3:0] = b[7:4]; assign c[1:0] = d; endmodule\n"}, 0,
       {"  comp - - type=1 cell_pos=0 inst_pos=0 conn_pos=0 by_name=0\n    pin 0 a[3]\n    pin 1 a[2]\n    pin 2 a[1]\n"
        "    pin 3 a[0]\n    pin 4 b[7]\n    pin 5 b[6]\n    pin 6 b[5]\n    pin 7 b[4]"},
       {"ERR f1.v line 1: module 'm': assignment with different widths"}, {}, {}},
      {"a net twice in a port list", {"module m(a, a); input a; endmodule\n"}, 0, {},
       {"ERR f1.v line 1: module 'm': net 'a' is already connected to masterport 'a'"}, {}, {}},
      {"an instance before its module waits, then moves last",
       {"module top; wire [3:0] y; sub u (x, y[3:0]); buf b (p, q); endmodule\n"
        "module sub (p, q); input p; input [1:0] q; endmodule\n"},
       0, {"  comp buf b type=2 cell_pos=45 inst_pos=49 conn_pos=52 by_name=0\n    pin 0 p\n    pin 1 q\n"
           "  comp sub u type=2 cell_pos=26 inst_pos=30 conn_pos=33 by_name=0\n    pin 0 x\n    pin 1 y[3]\n    pin 2 y[2]\n",
           "top sub"},
       {"ERR f1.v line 1: module 'sub': instance 'u' in module 'top' has a wrong port width"}, {}, {}},
      {"undefined modules are counted at the end of the read",
       {"module m; x a (p); x b (q); x c (r); endmodule\n", "module n; x d (s); endmodule\n"}, 0, {},
       {"ERR f1.v line 1: module x is undefined:    4 instances lost"}, {}, {"  comp x"}},
      {"a module defined twice", {"module a; endmodule\nmodule b; a u (); endmodule\nmodule a; endmodule\n"}, 0,
       {"  comp - u type=2"}, {"ERR f1.v line 3: override existing a"}, {}, {}},
      {"an instance waiting inside a replaced module goes with it",
       {"module a; x u (p); endmodule\nmodule a; endmodule\nmodule x (p); input p; endmodule\n"}, 0,
       {"cell x udp=0 gate=0 predefined=0"}, {"ERR f1.v line 2: override existing a"}, {}, {"  comp x u"}},
      {"an empty first connection records the offset after the parenthesis",
       {dff + "module m; dff u1(, q); endmodule\n"}, 0, {"  comp dff u1 type=2 cell_pos=58 inst_pos=62 conn_pos=65 by_name=0"}, {}, {}, {}},
      {"concatenated ports make a counted bundle",
       {"module m(a, b, {c, d}); input a, c, d; input [3:0] b; endmodule\n"}, 0,
       {"  port a Input bundle=a", "  port b[3] Input bundle=b", "  port _p01[1] Input bundle=_p01", "  port _p01[0] Input bundle=_p01",
        "  net c global=0 master=_p01[1]"}, {}, {}, {}},
      {"named connections", {"module s(a, q); input a; output [1:0] q; endmodule\nmodule m; s u (.q({x, y}), .a(z)); endmodule\n"}, 0,
       {"    pin 0 z\n    pin 1 x\n    pin 2 y"}, {}, {}, {}},
      {"a declared range too wide to build", {"module m; wire [2147483646:0] w; wire [99999999999:0] v; endmodule\n"}, 0,
       {"top m"}, {"ERR f1.v line 1: range too wide w"}, {}, {"  net w"}},
      {"a primitive's name is a primitive name from its definition on",
       {"primitive u (o, i); output o; input i; table 0 : 1 ; endtable endprimitive\nmodule m; u x (a, b); endmodule\n"
        "module u; endmodule\n"},
       0, {"cell u udp=1 gate=0 predefined=0", "  port o Output bundle=-", "  comp u x type=2"},
       {"ERR f1.v line 3: ignoring redefinition of primitive u"}, {}, {}},
      {"a reversed part select in a port list ties each port to the bit of its own index",
       {"module m(a[0:3]); input [3:0] a; endmodule\n"}, 0,
       {"  port a[0] Input bundle=a", "  net a[3] global=0 master=a[3]", "  net a[0] global=0 master=a[0]"}, {}, {}, {}},
      {"a one-bit select in the port list of a cell without bundles ties the port itself",
       {"module n(b[2]); input [3:0] b; endmodule\n"}, 0, {"  port b_2 Input bundle=-", "  net b[2] global=0 master=b_2"},
       {}, {}, {}},
      {"bundle names sharing their first 200 characters stay apart",
       {"module m; wire [1:0] " + std::string(200, 'x') + "A, " + std::string(200, 'x') + "B; endmodule\n"}, 0,
       {"  net " + std::string(200, 'x') + "A[1] global=0", "  net " + std::string(200, 'x') + "B[1] global=0"}, {}, {}, {}},
      {"ignore regions", {"//ceStartIgnore\nthis is not verilog ;\n//ceEndIgnore\nmodule m; endmodule\n"}, 0, {"top m"},
       {"    f1.v line 1: start ignore ", "    f1.v line 3: end ignore "}, {}, {}},
      {"a net declaration of concatenations takes no range",
       {"module m; wire [1:0] c; wire {a, b} = c; wire [1:0] {p, q} = c; endmodule\n"}, 0,
       {"    pin 0 a\n    pin 1 b\n    pin 2 c[1]\n"}, {"ERR f1.v line 1: syntax error"}, {}, {"    pin 0 p"}},
      {"a faulty parameter is sorry and prints the syntax error still pending",
       {"module m; ]; parameter p = ; parameter q = 1, r[2] = 3, s = ; endmodule\n"}, 0, {},
       {"ERR f1.v line 1: syntax error"},
       {"    f1.v line 1: sorry, this type of parameter  not supported", "    f1.v line 1: sorry, lvalue [n]  not supported"}, {}},
      {"two syntax errors: both printed; an error message drops a pending one",
       {"module m; foo bar baz; input ]; endmodule\nmodule n; ]; a b (1'b0, 2); endmodule\n"}, 0, {},
       {"ERR f1.v line 1: syntax error"}, {}, {}},
  };
  for (const Case& c : cases) {
    Result r = read_sources(c.sources);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    for (const auto& l : c.out_has) EXPECT_TRUE(has_line(r.out, l)) << c.what << ": missing\n" << l << "\n---\n" << r.out;
    for (const auto& l : c.out_lacks) EXPECT_FALSE(has_line(r.out, l)) << c.what << ": unexpected\n" << l;
    for (const auto& l : c.err_has) EXPECT_TRUE(has_line(r.err, l)) << c.what << ": missing\n" << l << "\n---\n" << r.err;
    for (const auto& l : c.log_has) EXPECT_TRUE(has_line(r.log, l)) << c.what << ": missing\n" << l << "\n---\n" << r.log;
  }
}

// A vector named without a select stands for all its bits on either side
// of an assignment; a concatenation on the left (of a continuous
// assignment or a net declaration) assigns its bits in order, most
// significant first; sides that still differ are reported at the line of
// the assignment, and pin errors at the line of the connection (of the
// instance, for one that waited for its module).
TEST(RvReaderCases, WholeVectorAssignmentsAndLocatedErrors) {
  // An assignment becomes one component of type 1 whose first pins are the left side and the rest
  // the right. y = q gives 4 + 4 = 8 pins, y[3] to y[0] on 0 to 3 and q[3] to q[0] on 4 to 7. In
  // the last assignment f, y[1:0], g and c, q[3:2] are four bits each, so g is on pin 3 and c[1]
  // on pin 4.
  Result r = read_sources({"module m; wire [3:0] y, q; wire [1:0] c; wire a, b, f, g;\nassign y = q;\nassign c = {a, b};\n"
                           "wire {a, b} = c;\nassign {g, f} = c;\nassign {f, y[1:0], g} = {c, q[3:2]};\nendmodule\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("ERR"), std::string::npos) << r.err;
  // Only the first item starts with its component line. The others start at pin 0, so they check a
  // run of pins but not which component holds it.
  for (const char* l : {"  comp - - type=1 cell_pos=0 inst_pos=0 conn_pos=0 by_name=0\n    pin 0 y[3]\n    pin 1 y[2]\n"
                        "    pin 2 y[1]\n    pin 3 y[0]\n    pin 4 q[3]\n    pin 5 q[2]\n    pin 6 q[1]\n    pin 7 q[0]\n",
                        "    pin 0 c[1]\n    pin 1 c[0]\n    pin 2 a\n    pin 3 b\n",
                        "    pin 0 a\n    pin 1 b\n    pin 2 c[1]\n    pin 3 c[0]\n",
                        "    pin 0 g\n    pin 1 f\n    pin 2 c[1]\n    pin 3 c[0]\n",
                        "    pin 0 f\n    pin 1 y[1]\n    pin 2 y[0]\n    pin 3 g\n    pin 4 c[1]\n    pin 5 c[0]\n"
                        "    pin 6 q[3]\n    pin 7 q[2]\n"})
    EXPECT_TRUE(has_line(r.out, l)) << "missing\n" << l << "\n---\n" << r.out;

  r = read_sources({"module m; wire [3:0] q; wire [1:0] z;\nassign z =\n  q;\nassign q = z\n;\nwire {z, q} = q;\n"
                    "wire [3:0] b;\n\nand g (y,\n  b);\nsub h (.nosuch(y));\nassign {z, q[0]} = q;\n"
                    "assign {z[0], q} = {z, q};\nendmodule\n"
                    "module sub (a); input a; endmodule\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "    Reading verilog source f1.v\n"
            "ERR f1.v line 2: module 'm': assignment with different widths\n"
            "ERR f1.v line 4: module 'm': assignment with different widths\n"
            "ERR f1.v line 6: module 'm': assignment with different widths\n"
            "ERR f1.v line 10: module 'm': instance 'g': pin index out of range\n"
            "ERR f1.v line 12: module 'm': assignment with different widths\n"
            "ERR f1.v line 13: module 'm': assignment with different widths\n"
            "ERR f1.v line 11: module 'sub': instance 'h': no port named 'nosuch'\n");
}

TEST(RvReaderCases, SorryOncePerRunAcrossFilesAndLibraryOverride) {
  Result r = read_sources({"module a; reg x; endmodule\n", "module b; reg y; endmodule\nmodule dff; endmodule\n"},
                          "module dff; reg z; endmodule\n");
  EXPECT_EQ(r.status, 0);
  int sorry = 0;
  for (std::size_t p = 0; (p = r.log.find("sorry, reg", p)) != std::string::npos; ++p) ++sorry;
  EXPECT_EQ(sorry, 1) << r.log;
  EXPECT_TRUE(has_line(r.log, "    lib.v line 1: sorry, reg  not supported")) << r.log;
  // A source module replacing one from the library gets a plain message, while a second definition
  // within the same read is the error "override existing" in the table.
  EXPECT_TRUE(has_line(r.err, "    f2.v line 2: override predefined dff")) << r.err;
}

TEST(RvReaderCases, UnreadableFileAndTooLongToken) {
  TempDir dir;
  kyp::test::write_file(dir / "ok.v", "module m; endmodule\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // A missing file doesn't end the list: ok.v is still read, as the second line shows, but the
  // read as a whole fails and gives status 1.
  auto r = kyp::test::run({probe(), "-library", "missing.v", "ok.v"}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERR Cannot read missing.v\n    Reading verilog library ok.v\n");
  // The second text shows that a line comment is bound by the token length limit just like a name,
  // even though it adds nothing to the database.
  for (const std::string& big : {"module " + std::string(9000, 'n') + "; endmodule\n",
                                 "// " + std::string(9000, 'c') + "\nmodule m; endmodule\n"}) {
    kyp::test::write_file(dir / "big.v", big);
    r = kyp::test::run({probe(), "-source", "big.v"}, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("token too large, exceeds YYLMAX\n"), std::string::npos) << r.err;
  }
  // 8,191 characters are still one token.
  kyp::test::write_file(dir / "edge.v", "module " + std::string(8191, 'n') + "; endmodule\n");
  r = kyp::test::run({probe(), "-source", "edge.v"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
}

// get_int gives a value even for faulty text. 4'b1x0 gives 1, not 4, so x ends the digits rather
// than counting as 0; 1.5 gives 1 with a message; the unknown base in 8'q1 gives 0 without one.
// Values too large for an int end at 2147483647: 32'hFFFFFFFFFF has 40 bits set and isn't cut to
// its stated 32.
TEST(RvReaderCases, Numbers) {
  struct {
    const char* text;
    int value;
    bool message;
  } cases[] = {{"8'hFF", 255, false}, {"4'b1010", 10, false}, {"4'b1x0", 1, false}, {"'d12", 12, false},
               {"-5", -5, false},     {"1_000", 1000, false}, {"1.5", 1, true},      {"99999999999", 2147483647, false},
               {"32'hFFFFFFFFFF", 2147483647, false}, {"8'q1", 0, false}};
  testing::internal::CaptureStderr();
  rv::LogImpl::init_stdout();
  for (auto& c : cases) EXPECT_EQ(rv::zVutil::get_int(c.text), c.value) << c.text;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("bad number syntax: 1.5\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("bad number syntax: 8"), std::string::npos) << err;
}

TEST(RvReaderCases, ResolvedInstancesJoinTheirNetsNewestFirst) {
  TempDir dir;
  kyp::test::write_file(dir / "w.v",
                        "module top (ck, a); input ck, a;\n"
                        "  buf b0 (x, ck);\n  dff u1 (ck, a, q1);\n  dff u2 (ck, q1, q2);\n  dff u3 (ck, q2, q3);\n"
                        "  buf b1 (y, ck);\nendmodule\n"
                        "module dff (c, d, q); input c, d; output q; endmodule\n");
  // The read runs in this process because the probe's dump doesn't print the order of a net's
  // pins. dff is defined after top, so u1, u2 and u3 wait for it while b0 and b1 are connected,
  // which puts b1 before u1 despite their order in the text.
  std::string path = (dir / "w.v").string();
  // read takes a list of paths that ends with a null pointer. The list holds only pointers, so
  // path has to be a named variable that outlives the call.
  const char* paths[] = {path.c_str(), nullptr};
  rv::zDataBase db;
  rv::zVERILOG_in reader;
  ASSERT_EQ(reader.read(db, paths, 0), 1);
  rv::zModule* top = db.module(0);
  rv::zNet* ck = nullptr;
  for (int i = 0; i < top->n_nets(); ++i)
    if (top->net(i)->name == "ck") ck = top->net(i);
  ASSERT_NE(ck, nullptr);
  // One move at a time would give: b0, b1, then u3, u2, u1 (newest first).
  std::vector<std::string> order;
  for (int i = 0; i < ck->n_pins(); ++i) order.push_back(ck->pin(i)->comp->name.c_str());
  // Five pins, one for each instance: the tie to top's own port ck isn't in this list.
  EXPECT_EQ(order, (std::vector<std::string>{"b0", "b1", "u3", "u2", "u1"}));
  std::vector<std::string> comps;
  for (int i = 0; i < top->n_comps(); ++i) comps.push_back(top->comp(i)->name.c_str());
  EXPECT_EQ(comps, (std::vector<std::string>{"b0", "b1", "u3", "u2", "u1"}));
  for (int i = 0; i < top->n_comps(); ++i) {
    rv::zComp* c = top->comp(i);
    for (int p = 0; p < c->n_pins; ++p) {
      ASSERT_NE(c->pins[p].net, nullptr);
      // Checks the link from both ends: a pin names its net, and the net's list must hold the
      // address of that same pin. Moving a component to another place must therefore not leave a
      // stale pin address in the list. find gives an index, so 0 is a hit.
      EXPECT_EQ(c->pins[p].net->pins.find(&c->pins[p]) >= 0, true);
    }
  }
}

// A concatenated port takes its direction from the declarations of its
// members, and only from those.
TEST(RvReaderCases, DirectionsOfConcatenatedPorts) {
  // The concatenation is the first port here and the third in the table's case, yet the bundle is
  // called _p01 in both, so the number doesn't follow the position in the port list.
  Result r = read_sources({"module m({c, d}, q);\ninput c, d;\noutput q;\nendmodule\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("ERR"), std::string::npos) << r.err;
  EXPECT_TRUE(has_line(r.out, "  port _p01[1] Input bundle=_p01")) << r.out;
  // q is a single bit but has a bundle of its own name, because the concatenation gave the cell
  // bundles. For a cell without bundles the dump shows bundle=- instead, as in the table.
  EXPECT_TRUE(has_line(r.out, "  port q Output bundle=q")) << r.out;

  r = read_sources({"module m({c, d}, q);\ninput c;\noutput d, q;\nendmodule\n"});
  EXPECT_TRUE(has_line(r.err, "ERR f1.v line 3: different directions in net concatenation")) << r.err;
  // The search starts one character past the first message. If that message were missing, npos + 1
  // would wrap to 0 and the whole text would be searched.
  EXPECT_EQ(r.err.find("ERR", r.err.find("different directions") + 1), std::string::npos) << r.err;  // once, not for q
}

// A primitive of the library read is a primitive name in the source read.
TEST(RvReaderCases, LibraryPrimitiveNamesInTheSources) {
  // The order of the reads decides: u is already a primitive when the source is read, so x becomes
  // an instance of it and the later module u is refused. Its body is refused with it, which is why
  // net w mustn't appear, and the cell keeps udp=1.
  Result r = read_sources({"module m; u x (a, b); endmodule\nmodule u; wire w; endmodule\n"},
                          "primitive u (o, i); output o; input i; table 0 : 1 ; endtable endprimitive\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.err, "ERR f1.v line 2: ignoring redefinition of primitive u")) << r.err;
  EXPECT_TRUE(has_line(r.out, "  comp u x type=2")) << r.out;
  EXPECT_TRUE(has_line(r.out, "cell u udp=1 gate=0 predefined=0")) << r.out;
  EXPECT_FALSE(has_line(r.out, "  net w")) << r.out;
}

// An instance waits only within its own read: a module the source read
// defines comes too late for an instance of the library read.
TEST(RvReaderCases, WaitingEndsWithTheRead) {
  // x is an instance's cell in the library and gets its module only in the source. The library
  // read settles its waiting instances before it ends, so u is counted as lost; buf b, which waits
  // for nothing, stays.
  Result r = read_sources({"module x (p); input p; endmodule\n"}, "module l; buf b (q, r); x u (a); endmodule\n");
  EXPECT_TRUE(has_line(r.err, "ERR lib.v line 1: module x is undefined:    1 instances lost")) << r.err;
  EXPECT_TRUE(has_line(r.out, "  comp buf b type=2")) << r.out;
  EXPECT_FALSE(has_line(r.out, "  comp x u")) << r.out;
  // "  comp - u" is how the dump shows an instance without a cell, which is what remains when a
  // module is replaced. A lost instance has to be gone entirely.
  EXPECT_FALSE(has_line(r.out, "  comp - u")) << r.out;
}

// Parameters become properties of the module's cell, in order; a faulty
// one keeps those completed before it.
TEST(RvReaderCases, ParametersBecomeCellProperties) {
  TempDir dir;
  // The second statement breaks off at s, whose value is missing. q and r are complete by then and
  // are kept. The index of r[2] is dropped, so the property is r=3, and the quotes around x y
  // don't become part of the value.
  kyp::test::write_file(dir / "p.v", "module m; parameter w = 8, d = \"x y\";\nparameter q = 1, r[2] = 3, s = ; endmodule\n");
  std::string path = (dir / "p.v").string();
  const char* paths[] = {path.c_str(), nullptr};
  rv::zDataBase db;
  rv::zVERILOG_in reader;
  testing::internal::CaptureStderr();
  // A faulty parameter doesn't fail the read, so 1 is still expected.
  ASSERT_EQ(reader.read(db, paths, 0), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(db.n_cells(), 1);
  rv::zCell* m = db.cell(0);
  std::vector<std::string> props;
  for (int i = 0; i < m->n_properties(); ++i)
    props.push_back(std::string(m->property(i)->name.c_str()) + "=" + m->property(i)->value.c_str());
  EXPECT_EQ(props, (std::vector<std::string>{"w=8", "d=x y", "q=1", "r=3"}));
}
