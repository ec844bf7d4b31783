// Text-file reader: hand-worked cases, the last line without a line end,
// long lines, messages, and seeded random files against an independent
// Python reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_textfile.h"
#include "tester/util/qrb_progress.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::TempDir;
using kyp::test::write_file;

// Checks the text-file reader in raw mode and in the mode that resolves escapes, comments and
// continued lines. read_all drives open, read, line number and close for one file and keeps each
// result as a Read, which the tests compare with hand-worked lines or with the output of a Python
// reader. Further tests cover messages that point into a line, streams the package did not open,
// the progress count and mutated input.
struct Read {
  int n;
  std::string line;
  std::string comment;
  int number;
};

std::vector<Read> read_all(const std::string& path, int interpret, bool comments) {
  std::vector<Read> out;
  FILE* f = PBopenTextFile(path.c_str(), "r", interpret);
  EXPECT_NE(f, nullptr);
  // EXPECT_NE does not leave the function, so a null stream has to be stopped here.
  if (!f) return out;
  for (;;) {
    char* line = nullptr;
    char* comment = nullptr;
    // Whether a comment pointer is passed changes the result, not just the output: with one, lines
    // holding nothing but a comment are delivered too.
    int n = PBreadTextLine(f, &line, comments ? &comment : nullptr);
    if (n < 0) {
      // End of file is -1; a stream the package did not open gives -2.
      EXPECT_EQ(n, -1);
      break;
    }
    // The returned length is used so that zero bytes in the line are kept. The line number is
    // asked for right after the read, since it belongs to the line read last.
    out.push_back({n, std::string(line, static_cast<size_t>(n)), comment ? comment : "",
                   PBgetTextLineNumber(f)});
  }
  EXPECT_EQ(PBcloseTextFile(f), 0);
  return out;
}

TEST(QrbTextFile, RawModeTrimsAndDeliversTheLastLine) {
  TempDir d;
  write_file(d / "t", "abc   \n\nxyz");
  auto r = read_all((d / "t").string(), 0, false);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].n, 4);
  EXPECT_EQ(r[0].line, "abc\n");
  // Trimming stops at one character, so an empty line keeps its own line end and then gets the one
  // added to every line: length 2.
  EXPECT_EQ(r[1].n, 2);
  EXPECT_EQ(r[1].line, "\n\n");
  // A last line without a line end is delivered like any other.
  EXPECT_EQ(r[2].line, "xyz\n");
  EXPECT_EQ(r[2].number, 3);
}

TEST(QrbTextFile, InterpretModeJoinsEscapesAndSkips) {
  TempDir d;
  write_file(d / "t", "a\\\nb\n\n   # only a comment\nx\\#y # tail\n\\\\z\t\n");
  auto r = read_all((d / "t").string(), 1, false);
  ASSERT_EQ(r.size(), 3u);
  // The backslash and line end become one blank. The number is that of the last physical line
  // used, here 2.
  EXPECT_EQ(r[0].line, "a b\n");
  EXPECT_EQ(r[0].number, 2);
  // The empty line and the comment line before it are skipped but still counted, which gives
  // number 5.
  EXPECT_EQ(r[1].line, "x#y\n");
  EXPECT_EQ(r[1].number, 5);
  EXPECT_EQ(r[2].line, "\\z\n");
  auto c = read_all((d / "t").string(), 1, true);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1].line, " \n");  // a comment-only line comes with its comment; its first character stays
  EXPECT_EQ(c[1].comment, "# only a comment");
  EXPECT_EQ(c[2].comment, "# tail");
}

TEST(QrbTextFile, LinesOfAnyLength) {
  TempDir d;
  // Far longer than common buffer sizes; the second copy has no line end, so growth and the end of
  // the file are met together.
  std::string longline(100000, 'q');
  write_file(d / "t", longline + "\n" + longline);
  auto r = read_all((d / "t").string(), 1, false);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].line, longline + "\n");
  EXPECT_EQ(r[1].line, longline + "\n");
}

TEST(QrbTextFile, MessagesPointAtTheLine) {
  TempDir d;
  write_file(d / "t", "# head\n\tab\\\n  cd\n");
  std::string path = (d / "t").string();
  FILE* f = PBopenTextFile(path.c_str(), "r", 1);
  char* line = nullptr;
  // Nine characters: tab, a, b, the blank for the continuation, the four of "  cd" and the line
  // end.
  ASSERT_EQ(PBreadTextLine(f, &line, nullptr), 9);
  EXPECT_STREQ(line, "\tab   cd\n");
  // Shows the physical line read last, without its line end.
  EXPECT_EQ(std::string(PBtextErrorLine(f)), "(" + path + ") line 3: \"  cd\"");
  // The offset counts from 0 in the joined line, while the mark is placed in the physical line
  // that holds the character. The returned text is freed by the caller.
  char* at_b = QRBtextError(f, 2);  // 'b' after the tab: display column 9
  EXPECT_EQ(std::string(at_b), "(" + path + ") line 2:\n\tab\\\n" + std::string(9, '.') + "^");
  std::free(at_b);
  char* at_d = QRBtextError(f, 7);  // 'd' on the continued line: column 3
  EXPECT_EQ(std::string(at_d), "(" + path + ") line 2:\n  cd\n...^");
  std::free(at_d);
  PBcloseTextFile(f);
}

TEST(QrbTextFile, ForeignStreamsAndMissingFiles) {
  // Earlier errors would show up in the dump below.
  PBclearError();
  EXPECT_EQ(PBopenTextFile("/no/such/file", "r", 0), nullptr);
  EXPECT_EQ(qrbtest::dump_error_stack(), "PBopenTextFile: Can't open file: /no/such/file [errno 2]\n");
  PBclearError();
  FILE* f = std::tmpfile();
  // A value that is not null, so the check below proves that the refused read resets the pointer.
  char* line = reinterpret_cast<char*>(1);
  EXPECT_EQ(PBreadTextLine(f, &line, nullptr), -2);
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(PBgetTextLineNumber(f), -2);
  EXPECT_EQ(PBcloseTextFile(f), -2);
  EXPECT_STREQ(PBtextErrorLine(f), "File not opened by textio package");
  EXPECT_STREQ(QRBtextError(f, 0), "File not opened by textio package");
  // The five refused calls above leave three entries in total.
  EXPECT_EQ(PBinqNumErrors(), 3);
  EXPECT_EQ(PBcheckError("PBreadTextLine", 106), 1);
  PBclearError();
  // PBcloseTextFile refused the stream, so it is still open and is closed here directly.
  std::fclose(f);
}

TEST(QrbTextFile, FeedsTheProgressCount) {
  TempDir d;
  write_file(d / "t", "ab\ncd  \n");
  std::string path = (d / "t").string();
  FILE* f = PBopenTextFile(path.c_str(), "r", 0);
  // Bytes in the file: 3 for "ab" and 5 for "cd" with its two blanks.
  EXPECT_EQ(QRBlengthOfFile(f), 8);
  char* line;
  PBreadTextLine(f, &line, nullptr);
  PBreadTextLine(f, &line, nullptr);
  // The trimmed blanks are not counted, so the position is 6 of 8 even after the last line.
  EXPECT_EQ(QRBpositionOfFile(f), 6);  // line lengths plus one each
  PBcloseTextFile(f);
}

// Second reader, run over the files named on its input in three modes: raw, interpreted, and
// interpreted with comments. A backslash followed by nothing but white space continues the line,
// and on the last line it leaves a blank. Names are split at white space, so the paths must hold
// none. Each line is printed as text and comment in hex with its line number.
const char* kReaderOracle = R"PY(
import sys
WS = ' \t\n\v\f\r'
def read(data, interpret, want):
    phys = []
    i = 0
    while i < len(data):
        j = data.find('\n', i)
        j = len(data) if j < 0 else j + 1
        phys.append(data[i:j]); i = j
    out = []; idx = 0
    while idx < len(phys):
        raw = phys[idx]; idx += 1
        line = ''; comment = ''
        if not interpret:
            line = raw
        else:
            has = False; i = 0
            while i < len(raw):
                c = raw[i]
                if c == '#':
                    has = True; comment = raw[i:].rstrip('\n'); break
                if c == '\\':
                    if raw[i+1:].strip(WS) == '':
                        line += ' '
                        if idx < len(phys):
                            raw = phys[idx]; idx += 1; i = 0; continue
                        break
                    line += raw[i+1]; i += 2; continue
                line += c; i += 1
            if not (has and want) and line.strip(WS) == '':
                continue
        while len(line) > 1 and line[-1] in ' \t\n\f\r': line = line[:-1]
        line += '\n'
        out.append('%s %s %d' % (line.encode('latin-1').hex(), comment.encode('latin-1').hex() if want else '', idx))
    return out
for name in sys.stdin.read().split():
    data = open(name, 'rb').read().decode('latin-1')
    for mode in range(3):
        print('%s %d' % (name, mode))
        for l in read(data, mode > 0, mode == 2): print(l)
)PY";

std::string hex(const std::string& s) {
  std::string h;
  char b[3];
  // As a signed char, byte 0xC3 would be widened to ffffffc3, and the two places in b would hold
  // ff instead of c3.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

TEST(QrbTextFile, RandomFilesAgreeWithPythonReader) {
  TempDir d;
  std::mt19937 rng(11);
  // Mostly characters with a meaning to the reader. The line end is listed twice to get more and
  // shorter lines.
  const char* pieces[] = {"a", "bc", " ", "\t", "#", "\\", "\n", "\n", "\\\n", "\\ \n", "x y",
                          "\r", "\f", "\v", "\\#", "\\\\", "  \n", "#c\n"};
  std::string names;
  std::string got;
  for (int k = 0; k < 300; ++k) {
    std::string data;
    // Up to 39 pieces; 0 gives an empty file, for which both sides print just the headings.
    int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) data += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    std::string name = (d / ("f" + std::to_string(k))).string();
    write_file(name, data);
    names += name + "\n";
    // Same mode numbers and same line layout as in the script, since the two outputs are compared
    // as one text.
    for (int mode = 0; mode < 3; ++mode) {
      got += name + " " + std::to_string(mode) + "\n";
      for (const Read& r : read_all(name, mode > 0, mode == 2)) {
        got += hex(r.line) + " " + (mode == 2 ? hex(r.comment) : "") + " " + std::to_string(r.number) + "\n";
      }
    }
  }
  EXPECT_EQ(qrbtest::run_python(kReaderOracle, names), got);
}

TEST(QrbTextFile, MutationFuzzKeepsTheReaderSound) {
  // Seeded mutation and truncation of a valid file; the reader must deliver
  // every byte-bounded line, never read past its buffers, and end cleanly.
  TempDir d;
  std::mt19937 rng(5);
  const std::string seed = "# pins\nA0 1 \\\n  2\nB1\t3 # c\n\\#x\n\n last";
  std::string path = (d / "fuzz").string();
  for (int i = 0; i < 2000; ++i) {
    std::string s = seed;
    for (int e = static_cast<int>(rng() % 6); e > 0; --e) {
      // May equal the size, which inserts at the end; erase therefore needs the check that a
      // character is there.
      size_t at = rng() % (s.size() + 1);
      switch (rng() % 4) {
        case 0: s.insert(at, 1, static_cast<char>(rng() % 256)); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        case 2: s.resize(at); break;
        default: s.insert(at, std::string(rng() % 3000, static_cast<char>("\\#\n "[rng() % 4]))); break;
      }
    }
    write_file(path, s);
    for (int mode = 0; mode < 2; ++mode) {
      size_t total = 0;
      for (const Read& r : read_all(path, mode, mode == 1)) {
        // Comes before the next check because back() on an empty string is undefined.
        ASSERT_GE(r.n, 1);
        ASSERT_EQ(r.line.back(), '\n');
        total += static_cast<size_t>(r.n);
      }
      if (mode == 0) {
        // A physical line has at least one byte and grows by at most one, so the total can at most
        // double: three line ends give three lines of length 2, or 6 against a limit of 7.
        EXPECT_LE(total, 2 * s.size() + 1);  // raw lines add at most one line end each
      }
    }
  }
}

}  // namespace
