// The printers on bad command lines, corrupt or hostile circuit and names
// files, and an output that cannot be written; the message layer's
// summary. Every refusal happens before anything is printed.
#include <functional>
#include <random>

#include "tools/dump/prt_circuit.h"
#include "tools/dump/prt_messages.h"
#include "tools/dump/prt_printer.h"
#include "tools/dump/tests/dump_test_util.h"
#include "tools/dump/vlog_params.h"

namespace {

namespace fs = std::filesystem;

// Gives the printers bad arguments, damaged files and outputs that fail, and checks status,
// message and the stream that carries it. Most tests start from this small circuit of four nets
// and two gates, write it as a .ckt and .nnm pair, spoil one thing and run the printers as
// programs. Status 50 means a damaged circuit, with the message on standard output; status 1
// covers arguments, names files and output errors, on standard error. The later message, library
// and parameter tests call the printer code directly and share its globals prt and prt_msg, so
// they depend on what they reset or load first.
constexpr const char* kBase = R"({"flags": 256, "outputs": 1, "inputs": 2,
  "ports": [[1, 1], [2, 2], [3, 3]],
  "nets": [["y", 0], ["a", 0], ["b", 0], ["n1", 0]],
  "elements": [
    {"name": "g1", "type": 16, "pins": [[1, 4], [2, 2], [2, 3]], "words": [1, 2, 3, 6]},
    {"name": "g2", "type": 23, "pins": [[1, 1], [2, 4]], "words": [5, 7]}]})";

// Byte offsets in the base circuit.
constexpr size_t kVersion = 24, kElements = 8, kSection = 12, kNets = 16, kPort1 = 28;
// Three port records of 8 bytes follow the 28-byte header, so the first element starts at 52. Its
// pin count is at offset 8 from there, the net of pin 1 at 16 and the net of pin 2 at 24. The
// record takes 12 bytes of head, 24 of pins and 16 of parameter words, 52 together, the size
// quoted in one of the messages below. Changing the base circuit moves these offsets.
constexpr size_t kElem1 = 28 + 3 * 8;  // size, type, pins, then (dir, net) pairs

// Writes the high byte first, the byte order of the circuit file: 5 becomes 00 00 00 05 and -2
// becomes ff ff ff fe. The string is not grown, so the four bytes from the offset on must already
// exist.
void put32(std::string& s, size_t at, int32_t v) {
  // Shifting the unsigned copy gives the two's complement bytes of a negative value without
  // relying on signed shifts.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) s[at + static_cast<size_t>(k)] = static_cast<char>((u >> (24 - 8 * k)) & 0xff);
}

struct BadCase {
  const char* what;
  // Edits the two files' bytes in place; a case usually touches one and leaves the other whole, so
  // a single error is there to be found.
  std::function<void(std::string& ckt, std::string& nnm)> change;
  int status;
  const char* message;  // expected on standard output (50) or standard error (1)
};

TEST(PrintersInput, RefusesCorruptFilesBeforePrinting) {
  const std::vector<BadCase> cases = {
      {"version 5", [](std::string& c, std::string&) { put32(c, kVersion, 5); }, 50,
       "dumpXXX:CKT file did not expand correctly or is the wrong version.(0x5)\n"},
      {"file ends in the ports", [](std::string& c, std::string&) { c.resize(40); }, 50,
       "dumpXXX:CKT file did not expand correctly (missing ports)\n"},
      {"negative element count", [](std::string& c, std::string&) { put32(c, kElements, -1); }, 50,
       "(negative counts)"},
      {"more elements than the section holds", [](std::string& c, std::string&) { put32(c, kElements, 1000000000); },
       50, "cannot fit a section"},
      {"section size not a multiple of 4", [](std::string& c, std::string&) { put32(c, kSection, 70); }, 50,
       "is not a multiple of 4"},
      {"section larger than the file", [](std::string& c, std::string&) { put32(c, kSection, 4000); }, 50,
       "(short element section)"},
      {"record size not a multiple of 4", [](std::string& c, std::string&) { put32(c, kElem1, 42); }, 50,
       "element 1: record size 42"},
      {"record too small for its pins", [](std::string& c, std::string&) { put32(c, kElem1, 20); }, 50,
       "element 1: record size 20 with 3 pins"},
      {"record past the section", [](std::string& c, std::string&) { put32(c, kElem1, 400); }, 50,
       "element 1: record size 400"},
      {"negative pin count", [](std::string& c, std::string&) { put32(c, kElem1 + 8, -2); }, 50,
       "element 1: record size 52 with -2 pins"},
      {"pin net above the net count", [](std::string& c, std::string&) { put32(c, kElem1 + 16, 1005); }, 50,
       "element 1: pin 1 on net 1005 outside 0..4"},
      {"negative pin net", [](std::string& c, std::string&) { put32(c, kElem1 + 24, -3); }, 50,
       "element 1: pin 2 on net -3 outside 0..4"},
      {"port number 0", [](std::string& c, std::string&) { put32(c, kPort1, 0); }, 50,
       "port record 1: port number 0 outside 1..3"},
      {"two records with one port number", [](std::string& c, std::string&) { put32(c, kPort1 + 8, 1); }, 50,
       "port 2 has no port record"},
      {"port net above the net count", [](std::string& c, std::string&) { put32(c, kPort1 + 4, 9); }, 50,
       "port record 1: net 9 outside 0..4"},
      {"net count above the names", [](std::string& c, std::string&) { put32(c, kNets, 5); }, 1,
       "line 5: not a net line"},
      {"net count no names file can hold", [](std::string& c, std::string&) { put32(c, kNets, 2000000000); }, 1,
       "m.nnm: 2000000000 net lines cannot fit its"},
      {"missing net lines", [](std::string&, std::string& n) { n.erase(n.find("    4\t")); }, 1,
       "line 4: 4 net lines expected, the file ends after 3"},
      {"missing element line",
       [](std::string&, std::string& n) { n.erase(n.rfind("    2  g2")); }, 1, "2 element lines expected"},
      {"net number 0 in the names", [](std::string&, std::string& n) { n.replace(0, 5, "    0"); }, 1,
       "line 1: net number 0 outside 1..4"},
      {"element number 7", [](std::string&, std::string& n) { n.replace(n.rfind("    2  g2"), 5, "    7"); }, 1,
       "line 6: element number 7 outside 1..2"},
      {"net named twice", [](std::string&, std::string& n) { n.replace(n.find("    2\t"), 5, "    1"); }, 1,
       "line 2: net 1 named twice"},
      {"net kind 12", [](std::string&, std::string& n) { n.replace(n.find("    0\ty"), 5, "   12"); }, 1,
       "line 1: net kind 12 outside 0..9"},
      {"name of 2048 characters",
       [](std::string&, std::string& n) { n.replace(n.find("\ty\n"), 3, "\t" + std::string(2048, 'y') + "\n"); },
       1, "line 1: name of 2048 characters (at most 2047)"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    kyp::test::TempDir dir;
    // Writes a fresh, whole m.ckt and m.nnm for every case, so one case's damage does not carry
    // over to the next.
    dumptest::write_ckt(dir.path(), "m", kBase);
    std::string ckt = kyp::test::read_file(dir / "m.ckt");
    std::string nnm = kyp::test::read_file(dir / "m.nnm");
    c.change(ckt, nnm);
    kyp::test::write_file(dir / "m.ckt", ckt);
    kyp::test::write_file(dir / "m.nnm", nnm);
    for (const char* printer : {"vlogdump", "vhdump"}) {
      const auto r = dumptest::tool(dir.path(), printer, {"m"});
      EXPECT_EQ(r.status, c.status) << printer << "\n" << r.out << r.err;
      // The status decides the stream: 50 puts the message on standard output, 1 on standard
      // error.
      const std::string& where = c.status == 50 ? r.out : r.err;
      EXPECT_NE(where.find(c.message), std::string::npos) << printer << "\n" << r.out << r.err;
      // With status 50 the message itself is on standard output, so that stream cannot be empty,
      // and the test looks for the // of the Verilog header instead. With status 1 nothing at all
      // may appear there.
      if (c.status == 50) {
        EXPECT_EQ(r.out.find("//"), std::string::npos) << r.out;
      } else {
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

TEST(PrintersInput, RefusesParameterWordsTheTablesCannotHold) {
  // The words replace those of g1. The first list is one longer than the 14 allowed, and the
  // others put a strength code outside 0..7. In the third, two values of 2147483647 add up to
  // 4294967294, more than a signed 32-bit integer holds, so the range check has to come before any
  // sum.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15", "element 1 g1 has 15 parameter words, at most 14"},
      {"1, 2, 2, 9", "element 1 g1: strength code 9 outside 0..7"},
      // Strength words whose sum overflows 32 bits (the sanitizer build sees it).
      {"1, 2, 2147483647, 2147483647", "element 1 g1: strength code 2147483647 outside 0..7"},
  };
  for (const auto& [words, message] : cases) {
    kyp::test::TempDir dir;
    std::string json = kBase;
    // The searched text is 12 characters long and must match the base circuit to the letter. If
    // its spacing changed, find would return npos and replace would throw.
    json.replace(json.find("[1, 2, 3, 6]"), 12, "[" + words + "]");
    dumptest::write_ckt(dir.path(), "m", json);
    for (const char* printer : {"vlogdump", "vhdump"}) {
      // Both printers must refuse, even though they print parameters differently.
      const auto r = dumptest::tool(dir.path(), printer, {"m"});
      EXPECT_EQ(r.status, 50) << printer << r.out << r.err;
      EXPECT_NE(r.out.find(message), std::string::npos) << printer << r.out;
    }
  }
}

TEST(PrintersInput, CommandLines) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "m", kBase);
  struct Case {
    const char* printer;
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  // Asking for help also ends with status 1 and writes to standard error. The long option -help
  // gives the help text just as -h does. The 600-character name has to be refused for its length,
  // with a message different from that for a file that does not exist.
  const std::vector<Case> cases = {
      {"vlogdump", {}, 1, ": No modelname specified\n"},
      {"vhdump", {}, 1, ": No modelname specified\n"},
      {"vlogdump", {"-q", "m"}, 1, ": q Illegal Option\nUsage : "},
      {"vhdump", {"-r", "m"}, 1, ": r Illegal Option\nUsage : "},
      {"vlogdump", {"-", "m"}, 1, ": - Illegal Option\nUsage : "},
      {"vlogdump", {"-h", "m"}, 1, "        -u   -- print user defined primitives (UDPs).\n"},
      {"vhdump", {"-help"}, 1, "                into valid VHDL names. Print the original names.\n"},
      {"vlogdump", {"nothere"}, 1, ": nothere.ckt does not exist\n"},
      {"vhdump", {std::string(600, 'm')}, 1, ": file name too long: "},
  };
  for (const Case& c : cases) {
    const auto r = dumptest::tool(dir.path(), c.printer, c.args);
    EXPECT_EQ(r.status, c.status) << c.printer << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.printer << "\n" << r.err;
    // Holds for the help text too, so a caller who redirects standard output does not get usage
    // lines in the netlist file.
    EXPECT_EQ(r.out, "");
  }
  // The circuit file stays, so the missing names file is the one thing left to complain about.
  fs::remove(dir / "m.nnm");
  const auto r = dumptest::tool(dir.path(), "vhdump", {"m"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": m.nnm does not exist\n"), std::string::npos) << r.err;
  // A device as the names file, read to its end, would be read forever.
  fs::create_symlink("/dev/zero", dir / "m.nnm");
  for (const char* printer : {"vhdump", "vlogdump"}) {
    const auto z = dumptest::tool(dir.path(), printer, {"m"});
    EXPECT_EQ(z.status, 1) << printer;
    EXPECT_NE(z.err.find(": m.nnm is not a regular file\n"), std::string::npos) << printer << z.err;
  }
}

// A full disk, a closed standard output or a reader that goes away end the
// printers with status 1 and a message, never 0.
TEST(PrintersInput, OutputThatCannotBeWritten) {
  kyp::test::TempDir dir;
  // Builds a chain: net 1 is z, and gate k reads net k and drives net k + 1, so 3000 gates use
  // 3001 nets. The long net names alone come to more than 64 KiB, the usual capacity of a Linux
  // pipe, so the printer cannot finish writing before head has gone.
  std::string nets = R"(["z", 0])", elements;
  for (int k = 1; k <= 3000; ++k) {
    nets += R"(, ["net_with_a_long_name_)" + std::to_string(k) + R"(", 0])";
    elements += std::string(k > 1 ? "," : "") + R"({"name": "gate_)" + std::to_string(k) +
                R"(", "type": 22, "pins": [[1, )" + std::to_string(k + 1) + "], [2, " + std::to_string(k) +
                R"(]], "words": [1, 2, 6, 6]})";
  }
  dumptest::write_ckt(dir.path(), "big", R"({"flags": 256, "nets": [)" + nets + R"(], "elements": [)" + elements + "]}");
  for (const char* printer : {"vlogdump", "vhdump"}) {
    const std::string bin = kyp::test::bin(printer);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    // The three commands make writing fail in different ways: /dev/full reports a full disk, the
    // exec closes standard output before the printer starts, and head leaves after 10 bytes.
    // Without pipefail the last pipeline would return the status of head, which is 0.
    for (const std::string& shell : {bin + " big > /dev/full", "exec 1>&-; " + bin + " big",
                                     "set -o pipefail; " + bin + " big | head -c 10 > /dev/null"}) {
      // Run by bash because pipefail is not available in every sh.
      const auto r = kyp::test::run({"bash", "-c", shell}, opt);
      // A printer killed by the broken-pipe signal would show up as 141, so status 1 also means
      // that it lived to report the error.
      EXPECT_EQ(r.status, 1) << shell << "\n" << r.err;
      EXPECT_NE(r.err.find(": cannot write the output: "), std::string::npos) << shell << "\n" << r.err;
    }
  }
}

// Standard output sent to one of the files the printer reads (appended to,
// or opened read-write over it) is refused before anything is written:
// status 1 naming the file, every input as it was. Another file takes the
// print.
TEST(PrintersInput, StandardOutputOverAnInputIsRefused) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "m", kBase);
  // The target is relative to the link's own directory, so it leads to the m.ckt beside it.
  fs::create_symlink("m.ckt", dir / "link.ckt");
  // Taken before the first run and compared after every one, so that a single appended byte is
  // noticed.
  const std::string ckt = kyp::test::read_file(dir / "m.ckt"), nnm = kyp::test::read_file(dir / "m.nnm");
  // The redirections open the file without emptying it. A plain > would make the shell truncate
  // the input before the printer starts. The cases through link.ckt and ./m.nnm expect the input's
  // own name in the message, so the file has to be recognised under another path.
  const struct {
    const char* printer;
    const char* redirect;
    const char* file;
  } cases[] = {
      {"vlogdump", ">> m.nnm", "m.nnm"}, {"vlogdump", "1<> m.ckt", "m.ckt"}, {"vhdump", ">> m.nnm", "m.nnm"},
      {"vhdump", ">> link.ckt", "m.ckt"}, {"vlogdump", ">> ./m.nnm", "m.nnm"},
  };
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  for (const auto& c : cases) {
    const std::string shell = kyp::test::bin(c.printer) + " m " + c.redirect;
    const auto r = kyp::test::run({"bash", "-c", shell}, opt);
    EXPECT_EQ(r.status, 1) << shell << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string(": standard output is the input file ") + c.file + "; nothing is written.\n"),
              std::string::npos)
        << shell << "\n" << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "m.ckt"), ckt) << shell;
    EXPECT_EQ(kyp::test::read_file(dir / "m.nnm"), nnm) << shell;
  }
  // The counterpart to the refusals: appending to a file that is not an input works as usual.
  const auto r = kyp::test::run({"bash", "-c", kyp::test::bin("vlogdump") + " m >> other.v"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(kyp::test::read_file(dir / "other.v").find("module "), std::string::npos);
}

// Truncated files, flipped bytes and huge counts: never a crash, always
// one of the printers' statuses.
TEST(PrintersInput, FuzzedFilesEndWithAStatus) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "m", kBase);
  const std::string ckt = kyp::test::read_file(dir / "m.ckt");
  const std::string nnm = kyp::test::read_file(dir / "m.nnm");
  // Writes the pair under the name f and leaves m alone, so every call starts from the bytes it is
  // given. Both printers run on it, and the text in what tells which damage caused a failure.
  auto check = [&](const std::string& c, const std::string& n, const std::string& what) {
    kyp::test::write_file(dir / "f.ckt", c);
    kyp::test::write_file(dir / "f.nnm", n);
    for (const char* printer : {"vlogdump", "vhdump"}) {
      const auto r = dumptest::tool(dir.path(), printer, {"f"});
      // A signal is checked apart from the status, so a crash is reported as such.
      EXPECT_FALSE(r.signaled) << printer << " " << what;
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 50) << printer << " " << what << ": " << r.status;
    }
  };
  // Cuts the circuit file at every length from 0 to one byte short of whole, so each field in it
  // is cut off or missing at some point. The names file is cut at every third length.
  for (size_t len = 0; len < ckt.size(); ++len) check(ckt.substr(0, len), nnm, "ckt cut at " + std::to_string(len));
  for (size_t len = 0; len < nnm.size(); len += 3) check(ckt, nnm.substr(0, len), "nnm cut at " + std::to_string(len));
  // A fixed seed makes the rounds repeatable, so the round number in a failure message is enough
  // to find the damage again.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 150; ++round) {
    std::string c = ckt;
    const size_t at = rng() % c.size();
    // Of 150 rounds, 50 overwrite a whole 32-bit word with a random value, which produces the huge
    // and negative counts; the other 100 flip one bit. The position is rounded down to a multiple
    // of 4, for example 30 to 28, and falls back to 0 if four bytes would not fit there.
    if (round % 3 == 0)
      put32(c, (at / 4) * 4 < c.size() - 3 ? (at / 4) * 4 : 0, static_cast<int32_t>(rng()));
    else
      c[at] = static_cast<char>(c[at] ^ (1 << (rng() % 8)));
    // The names file stays whole in these rounds, so the damage is in the circuit file alone.
    check(c, nnm, "round " + std::to_string(round));
  }
}

// The primitive-library reader stops at a field that does not scan instead
// of waiting for an end of file.
TEST(PrintersMessages, PrimitiveLibraryReaderStopsAtABadField) {
  kyp::test::TempDir dir;
  // The first two records are complete and differ in their last fields: one ends with 0, the other
  // with 1 and two more words. The third starts with x32, which does not scan as a number.
  kyp::test::write_file(dir / "BLIB", "130 counter 1 2 OII LLL 4 DEFAULT TTL ECL CMOS 0\n"
                                      "131 shifter 1 1 OI LL 4 DEFAULT TTL ECL CMOS 1 a b\n"
                                      "x32 broken 1 1\n133 never 0 0 O L 0 0\n");
  // The list is a global that the reader adds to, so entries from earlier use in this process
  // would spoil the count.
  prt.modelnames.clear();
  read_plib(std::fopen((dir / "BLIB").c_str(), "r"));
  // The good record 133 after the bad one is not picked up: reading ends at the first field that
  // fails.
  ASSERT_EQ(prt.modelnames.size(), 2u);
  EXPECT_EQ(prt.modelnames[0].number, 130);
  EXPECT_EQ(prt.modelnames[0].name, "counter");
  EXPECT_EQ(prt.modelnames[1].name, "shifter");
}

// The closing summary of the message layer.
TEST(PrintersMessages, FinalErrorSummary) {
  // The counters live in a global, so each part that expects fresh totals has to reset it first.
  prt_msg = prt_messages{};
  testing::internal::CaptureStderr();
  // A number such as 150 counts as a warning. Its text does not appear in the captured output,
  // which holds the summary alone, and the call returns 0.
  EXPECT_EQ(error(150, "ignored %d\n", 1), 0);
  EXPECT_EQ(final_error(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "\n****************************************\nThere was 1 warning message.\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(error(450, "bad %s\n", "thing"), 450);
  // Number 0 carries on with the number of the message before, so this prints as error 450 and
  // returns 450. The summary still says one error, so the continuation is not counted.
  EXPECT_EQ(error(0, "again\n"), 450);
  // A negative number prints nothing, counts nothing and returns 0.
  EXPECT_EQ(error(-5, "negative\n"), 0);
  // The result is the number of errors, not warnings. The counters were not reset since the first
  // summary, so the earlier warning is listed again.
  EXPECT_EQ(final_error(), 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "error 450: bad thing\nerror 450: again\n\n****************************************\n"
                 "There was 1 warning message.\n\nThere was 1 error message.\n");
  // After this reset there are no warnings, so the summary drops that line, and two errors bring
  // the plural wording.
  prt_msg = prt_messages{};
  testing::internal::CaptureStderr();
  error(520, "x\n");
  error(530, "y\n");
  EXPECT_EQ(final_error(), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error 520: x\nerror 530: y\n\n****************************************\n\nThere were 2 error messages.\n");
}

// The parameter words of one element, read from a loaded circuit: every
// word of a gate, an empty list for a gate without words, nothing for a
// behaviour model and for numbers outside the element table.
TEST(PrintersInput, ParameterListOfAnElement) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "pl", R"({"flags": 256, "outputs": 1, "inputs": 2,
    "ports": [[1, 1], [2, 2], [3, 3]],
    "nets": [["y", 0], ["a", 0], ["b", 0], ["n1", 0]],
    "elements": [
      {"name": "g1", "type": 16, "pins": [[1, 4], [2, 2], [2, 3]], "words": [1, 2, 3, 6]},
      {"name": "g2", "type": 23, "pins": [[1, 1], [2, 4]], "words": []},
      {"name": "b1", "type": 200, "pins": [[1, 4], [2, 2]], "words": [9]}]})");
  // Loads the circuit into the global prt inside the test process; get_par_list below reads from
  // there. The path is given without an extension.
  prt_load_circuit("vlogdump", (dir / "pl").c_str(), 0);
  // Stops the test if the load did not give three elements, since the calls below rely on their
  // numbers.
  ASSERT_EQ(prt.nbr_comps, 3);
  EXPECT_EQ(get_par_list(1), (std::vector<int32_t>{1, 2, 3, 6}));
  // An empty list is a value and differs from no value: g2 is a gate that has no words.
  EXPECT_EQ(get_par_list(2), std::vector<int32_t>{});
  // The element of type 200 does have a word in the file, 9, and still gives no list, because it
  // is a behaviour model.
  EXPECT_FALSE(get_par_list(3).has_value());
  // Elements count from 1, so 0 and 4 are the nearest numbers outside a table of three.
  EXPECT_FALSE(get_par_list(0).has_value());
  EXPECT_FALSE(get_par_list(4).has_value());
}

}  // namespace
