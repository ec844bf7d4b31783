// fodelay run as a process: random circuits of VHDL origin checked word by
// word against tests/data/fodelay_check.py (an independent Python model of
// the load delays), every exit status with its message, a
// Verilog circuit left untouched, a write failure that leaves the old
// circuit, and fuzzed inputs.
#include <sys/stat.h>

#include <functional>
#include <random>
#include <set>

#include "tools/dump/tests/dump_test_util.h"

namespace {

namespace fs = std::filesystem;
using dumptest::python;
using dumptest::tool;

// The tests build a small circuit in a scratch folder of their own, run fodelay on it as a child
// process, then judge exit status, messages and the bytes of the .ckt file left behind. Circuits
// come from the Python generator or from a JSON description; damaged ones are made by patching
// big-endian 32-bit words at fixed byte offsets with put32, and results are read back with get32.
// Both helpers need four bytes from the offset on to exist in the string. The tests share no
// state, so they can run in any order.
int32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}

// Overwrites four bytes in place, highest byte first, so the length of the file stays the same.
// The value 2000 (0x7d0) is stored as 00 00 07 d0. Going through uint32_t keeps the shifts well
// defined for negative values.
void put32(std::string& s, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) s[at + static_cast<size_t>(k)] = static_cast<char>((u >> (24 - 8 * k)) & 0xff);
}

TEST(Fodelay, RandomCircuitsMatchThePythonModel) {
  // (seed, gates): the last one has more than 32767 nets.
  for (const auto& [seed, gates] : std::vector<std::pair<int, int>>{{1, 60}, {2, 300}, {3, 1500}, {4, 38000}}) {
    SCOPED_TRACE(seed);
    kyp::test::TempDir dir;
    // "make" writes the inputs of model m into the folder, and "check" below works in that same
    // folder, so it has to run after fodelay.
    auto m = python(dir.path(), "fodelay_check.py", {"make", dir.path().string(), "m", std::to_string(seed),
                                                     std::to_string(gates)});
    ASSERT_EQ(m.status, 0) << m.out << m.err;
    auto r = tool(dir.path(), "fodelay", {"m"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Reading net attribute file m.na ...\n"), std::string::npos);
    EXPECT_NE(r.err.find("KYP/FODELAY    Compiler KYP Release 7.0"), std::string::npos) << r.err;
    auto c = python(dir.path(), "fodelay_check.py", {"check", dir.path().string(), "m"});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    // Only the 38000-gate circuit gets here. The word at byte 16 must exceed 40000, which proves
    // that the run went past 32767, the limit of a signed 16-bit number.
    if (gates > 32767) {
      const std::string ckt = kyp::test::read_file(dir / "m.ckt");
      EXPECT_GT(get32(ckt, 16), 40000);
    }
    // A second run adds nothing: the load factors and loads are 0 now.
    const std::string first = kyp::test::read_file(dir / "m.ckt");
    r = tool(dir.path(), "fodelay", {"m"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "m.ckt"), first);
  }
}

// One gate with rise load factor 20 driving two gates of load 3 each, and
// LOAD=4 on the net: (10 x 20 + 50) / 100 = 2 more rise delay.
TEST(Fodelay, LoadOfTwoFanoutsAndAnAttribute) {
  kyp::test::TempDir dir;
  // Word 4 of an element is its input load. Net N is driven by g and read by h1 and h2, so it
  // collects 3 + 3; the 7 of g belongs to its own input net A and must not be counted.
  dumptest::write_ckt(dir.path(), "x", R"({"flags": 0, "inputs": 1, "ports": [[1, 1]],
    "nets": [["A", 0], ["N", 0], ["Y1", 0], ["Y2", 0]],
    "elements": [
      {"name": "g", "type": 16, "pins": [[1, 2], [2, 1]], "words": [10, 10, 20, 0, 7, 6, 6]},
      {"name": "h1", "type": 23, "pins": [[1, 3], [2, 2]], "words": [1, 1, 0, 0, 3, 6, 6]},
      {"name": "h2", "type": 23, "pins": [[1, 4], [2, 2]], "words": [1, 1, 0, 0, 3, 6, 6]}]})");
  // The lower-case n has to match net N. Without this attribute the load would be 6 and the extra
  // delay (6 x 20 + 50) / 100 = 1, so the 12 expected below also proves that the line was applied.
  kyp::test::write_file(dir / "x.na", "NA n (LOAD=4)\n");
  const auto r = tool(dir.path(), "fodelay", {"x"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Reading net attribute file x.na ...\nRead 1 net attributes.\n");
  const std::string ckt = kyp::test::read_file(dir / "x.ckt");
  // The header takes 28 bytes and the single port 8. In the record, 12 bytes come before the pins
  // and the two pins take 16, which puts the first word at g + 28.
  const size_t g = 28 + 8;  // first element record
  EXPECT_EQ(get32(ckt, g + 12 + 16), 12);      // rise 10 + 2
  EXPECT_EQ(get32(ckt, g + 12 + 16 + 4), 10);  // fall factor 0: + (10 x 0 + 50) / 100 = 0
  // Words 2 to 4, the two load factors and the load, held 20, 0 and 7. They must be cleared once
  // used, or a second run would add the delay again.
  for (int w = 2; w <= 4; ++w) EXPECT_EQ(get32(ckt, g + 12 + 16 + 4 * static_cast<size_t>(w)), 0);
  // Both bits of 0x4010 must be set in the first 16 bits of the file, where the JSON asked for 0;
  // other bits are ignored. The cast to uint16_t drops the sign bits that a negative ckt[0] would
  // bring in.
  EXPECT_EQ(static_cast<uint16_t>(ckt[0] << 8 | static_cast<unsigned char>(ckt[1])) & 0x4010, 0x4010);
}

TEST(Fodelay, VerilogCircuitIsLeftUntouched) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "v", R"({"flags": 256, "nets": [["a", 0], ["b", 0]],
    "elements": [{"name": "g", "type": 23, "pins": [[1, 2], [2, 1]], "words": [1, 2, 6, 6]}]})");
  const std::string before = kyp::test::read_file(dir / "v.ckt");
  // Equal bytes alone would not reveal a file rewritten with the same content, so the modification
  // time is compared as well.
  const auto stamp = fs::last_write_time(dir / "v.ckt");
  const auto r = tool(dir.path(), "fodelay", {"v"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "fodelay: load delay is not supported in Verilog circuits.\n");
  EXPECT_EQ(kyp::test::read_file(dir / "v.ckt"), before);
  EXPECT_EQ(fs::last_write_time(dir / "v.ckt"), stamp);
}

TEST(Fodelay, ExitStatuses) {
  // One gate driving net B (2) from net A (1). There are no ports, so its record starts right
  // after the header: size at byte 28, type at 32, pins at 40 and 48, the seven words from 56. The
  // patches below rely on these offsets, so adding a port or a pin here would shift them.
  constexpr const char* base = R"({"flags": 0, "nets": [["A", 0], ["B", 0]],
    "elements": [{"name": "g", "type": 23, "pins": [[1, 2], [2, 1]], "words": [1, 2, 3, 4, 5, 6, 6]}]})";
  struct Case {
    const char* what;
    // Runs after the sound base circuit is written, and removes, patches or adds files to set up
    // the one condition under test.
    std::function<void(const fs::path&)> prepare;
    std::vector<std::string> args;
    int status;
    const char* text;  // in standard output or error
  };
  const std::vector<Case> cases = {
      {"no model name", [](const fs::path&) {}, {}, 99, "KYP/FODELAY <9999> ERROR: Model name required.\n"},
      {"illegal model name", [](const fs::path&) {}, {"_m"}, 1, "fodelay: Illegal modelname\n"},
      {"missing circuit", [](const fs::path& d) { fs::remove(d / "m.ckt"); }, {"m"}, 189,
       "fatal error 701:  cannot open file m.ckt.\n\n***** FATAL ERROR DURING NETWORK COMPILE --- CANNOT CONTINUE *****\n\n"},
      {"missing names", [](const fs::path& d) { fs::remove(d / "m.nnm"); }, {"m"}, 189,
       "fatal error 701:  cannot open file m.nnm.\n"},
      {"wrong version",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         // Byte 24 is the last word of the header, just before the element record; the message
         // prints it in hexadecimal.
         put32(c, 24, 3);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 50, "fodelay: CKT file did not expand correctly or is the wrong version (0x3).\n"},
      {"two items", [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA A (LOAD=1)\nNA B\n"); }, {"m"}, 54,
       "File m.na: Line 2: Read 2 items, expected 3. Aborting \n"},
      {"line too long",
       [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA A (LOAD=" + std::string(1100, '1') + ")\n"); },
       {"m"}, 54, "File m.na: Line 1: longer than 1023 characters. Aborting \n"},
      {"unknown net and record",
       [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA Q (LOAD=1)\nNX A (LOAD=2)\nNA a (LOAD=3)\n"); },
       {"m"}, 0,
       "Q :Illegal net name specified in .na file.\nUnrecognized net:  Q."
       "Unrecognized record type (NX) in attribute file, m.na, line number:  2."},
      {"element type 2000",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 32, 2000);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 55, "Undefined primitives (2000, comp 1/1) are not supported by this program.\n"},
      {"behaviour element",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 32, 300);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 55, "Behavior primitives are not supported by this program.\n"},
      {"record size not a multiple of 4",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         // 50 leaves a remainder of 2 when divided by 4. This has its own status, 44, unlike the
         // other damaged circuits, which end with 50.
         put32(c, 28, 50);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 44, "Element size 50 is not a multiple of 4\n"},
      {"names file short",
       [](const fs::path& d) { kyp::test::write_file(d / "m.nnm", "    1\t0 0 0\t" + std::string(40, 'A') + "\n"); }, {"m"}, 1,
       "line 2: 2 net lines expected, the file ends after 1"},
      {"net number outside the count",
       [](const fs::path& d) {
         // Two net lines are present, as the circuit demands, so the line count is right and only
         // the number 7 is out of range.
         kyp::test::write_file(d / "m.nnm", "    1\t0 0 0\tA\n    7\t0 0 0\tB\n    1  g\n");
       },
       {"m"}, 1, "line 2: net number 7 outside 1..2"},
      // Circuits the loaders refuse are not rewritten: element 1 at 28,
      // its first pin's direction at 40 and net at 44.
      {"pin net above the net count",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 44, 1002);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 50, "(element 1: pin 1 on net 1002 with direction 1)"},
      {"pin direction 6",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 40, 6);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 50, "(element 1: pin 1 on net 2 with direction 6)"},
      {"section size unlike its records",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         // The one record has 12 bytes, two pins of 8 and seven words of 4, 56 bytes in all, so a
         // section size of 16 cannot agree with it.
         put32(c, 12, 16);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 50, "(element section size differs from its records)"},
      {"element count the file cannot hold",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 8, 100000000);
         kyp::test::write_file(d / "m.ckt", c);
       },
       {"m"}, 50, "fodelay: CKT file did not expand correctly (counts larger than the file).\n"},
      // Loads and delays are 32-bit words: a value or a net's sum beyond
      // them is refused at its line instead of wrapping.
      {"load beyond 32 bits",
       [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA A (LOAD=1)\nNA B (LOAD=9223372036854775807)\n"); },
       {"m"}, 54, "File m.na: Line 2: load of net B does not fit in 32 bits. Aborting \n"},
      {"load beyond 64 bits",
       [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA B (LOAD=-99999999999999999999)\n"); }, {"m"}, 54,
       "File m.na: Line 1: load of net B does not fit in 32 bits. Aborting \n"},
      {"loads of one net summing beyond 32 bits",
       [](const fs::path& d) { kyp::test::write_file(d / "m.na", "NA B (LOAD=2147483647)\nNA b (LOAD=1)\n"); }, {"m"},
       54, "File m.na: Line 2: load of net B does not fit in 32 bits. Aborting \n"},
      {"delay beyond 32 bits",
       [](const fs::path& d) {
         std::string c = kyp::test::read_file(d / "m.ckt");
         put32(c, 64, 2147483647);  // the rise load factor, generic word 2
         kyp::test::write_file(d / "m.ckt", c);
         // This is the largest load that still fits, so the attribute line is accepted and no
         // status 54 results. Multiplied by the equally large factor and divided by 100 it gives
         // about 4.6e16, which fails later as a delay, with status 50.
         kyp::test::write_file(d / "m.na", "NA B (LOAD=2147483647)\n");
       },
       {"m"}, 50, "fodelay: delay of element g (net B) does not fit in 32 bits.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kyp::test::TempDir dir;
    dumptest::write_ckt(dir.path(), "m", base);
    c.prepare(dir.path());
    // Taken after prepare, so the comparison below is with the damaged circuit as fodelay found
    // it. The empty string stands in where the case removed the file.
    const std::string before = fs::exists(dir / "m.ckt") ? kyp::test::read_file(dir / "m.ckt") : "";
    const auto r = tool(dir.path(), "fodelay", c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The two streams are joined because the table does not say which one carries the message. A
    // match anywhere is enough, so an expected text may be just a part of the output.
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    // Only failing runs must leave the circuit alone; a run with status 0 may rewrite it.
    if (c.status != 0 && fs::exists(dir / "m.ckt")) {
      EXPECT_EQ(kyp::test::read_file(dir / "m.ckt"), before);
    }
  }
}

// A write that fails (here the file-size limit) leaves the old circuit and
// no temporary file; the status is 1.
TEST(Fodelay, WriteFailureKeepsTheOldCircuit) {
  kyp::test::TempDir dir;
  auto m = python(dir.path(), "fodelay_check.py", {"make", dir.path().string(), "m", "9", "400"});
  ASSERT_EQ(m.status, 0) << m.err;
  const std::string before = kyp::test::read_file(dir / "m.ckt");
  // bash counts `ulimit -f` in blocks of 1024 bytes, so the limit of 2 below is 2048 bytes. A
  // circuit above 4096 bytes is sure to hit it; a smaller one could be written in full and the
  // test would prove nothing.
  ASSERT_GT(before.size(), 4096u);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // Exceeding the limit normally kills the process with SIGXFSZ. The empty trap ignores that
  // signal, and an ignored signal stays ignored across exec, so the write returns the error "File
  // too large" and fodelay can report it. The exec also makes the status seen here that of fodelay
  // itself.
  const auto r = kyp::test::run({"bash", "-c", "trap '' XFSZ; ulimit -f 2; exec " + kyp::test::bin("fodelay") + " m"}, opt);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("fodelay: Can't write ckt file m.ckt\n: File too large\n"), std::string::npos) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "m.ckt"), before);
  int files = 0;
  // rfind with position 0 is a prefix test, so a leftover temporary file whose name begins with
  // m.ckt would raise the count to 2.
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().filename().string().rfind("m.ckt", 0) == 0;
  EXPECT_EQ(files, 1);
}

TEST(Fodelay, KeepsThePermissions) {
  kyp::test::TempDir dir;
  ASSERT_EQ(python(dir.path(), "fodelay_check.py", {"make", dir.path().string(), "m", "5", "30"}).status, 0);
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
  // replacement that did not copy the mode would show.
  fs::permissions(dir / "m.ckt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(tool(dir.path(), "fodelay", {"m"}).status, 0);
  EXPECT_EQ(fs::status(dir / "m.ckt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Truncated and flipped circuits, names and attribute files: a listed
// status every time.
TEST(Fodelay, FuzzedInputsEndWithAListedStatus) {
  kyp::test::TempDir dir;
  ASSERT_EQ(python(dir.path(), "fodelay_check.py", {"make", dir.path().string(), "m", "11", "12"}).status, 0);
  const std::string ckt = kyp::test::read_file(dir / "m.ckt");
  const std::string nnm = kyp::test::read_file(dir / "m.nnm");
  const std::string na = kyp::test::read_file(dir / "m.na");
  // Writes all three files anew on each call, because a successful run may have changed f.ckt. The
  // m.* files stay as generated.
  auto check = [&](const std::string& c, const std::string& n, const std::string& a, const std::string& what) {
    kyp::test::write_file(dir / "f.ckt", c);
    kyp::test::write_file(dir / "f.nnm", n);
    kyp::test::write_file(dir / "f.na", a);
    const auto r = tool(dir.path(), "fodelay", {"f"});
    EXPECT_FALSE(r.signaled) << what;
    // 99 is left out because it reports a missing model name, and the name f is given on each run
    // here.
    const std::set<int> listed = {0, 1, 44, 50, 54, 55, 189};
    EXPECT_TRUE(listed.count(r.status)) << what << ": " << r.status << r.err;
  };
  // Each loop starts with an empty file and stops short of the full length. The steps of 2, 7 and
  // 5 bytes keep the number of processes down while still cutting inside words and lines.
  for (size_t len = 0; len < ckt.size(); len += 2) check(ckt.substr(0, len), nnm, na, "ckt cut at " + std::to_string(len));
  for (size_t len = 0; len < nnm.size(); len += 7) check(ckt, nnm.substr(0, len), na, "nnm cut at " + std::to_string(len));
  for (size_t len = 0; len < na.size(); len += 5) check(ckt, nnm, na.substr(0, len), "na cut at " + std::to_string(len));
  // The fixed seed repeats the same damage on every run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 rng(7);
  for (int round = 0; round < 120; ++round) {
    std::string c = ckt, n = nnm, a = na;
    // Refers to one of this round's copies, chosen in turn: round 0 damages the circuit, round 1
    // the names, round 2 the attributes. The originals stay intact for the next round.
    std::string& target = round % 3 == 0 ? c : round % 3 == 1 ? n : a;
    const size_t at = rng() % target.size();
    // Every sixth round (0, 6, 12 and so on) replaces a whole word of the circuit, unless fewer
    // than four bytes follow the position; other rounds change a single byte. The position is
    // rounded down to a multiple of 4, so 45 becomes 44, which hits one field squarely and gives
    // extreme counts and net numbers.
    if (round % 2 == 0 && &target == &c && at + 4 <= c.size())
      put32(c, at & ~size_t{3}, static_cast<int32_t>(rng()));
    else
      target[at] = static_cast<char>(rng());
    check(c, n, a, "round " + std::to_string(round));
  }
}

}  // namespace
