// Line readers: the per-reader rules, buffer growth, the last line without a
// newline, bytes that are not text, comment removal.
#include "lib/xpt/xpt_filebuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

// What one read leaves behind: return code, text and line count. The defaulted equality lets a
// test compare a whole sequence of reads at once.
struct Read {
  int rc;
  std::string line;
  int line_num;
  bool operator==(const Read&) const = default;
};

// Lets a failed comparison show the reads in readable form.
std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << "{" << r.rc << ", \"" << r.line << "\", " << r.line_num << "}";
}

enum class Kind { Line, Term, Zolt, Jedec };

// Reads the whole content with one reader; the reads until the first -1.
std::vector<Read> read_all(const std::string& content, Kind kind, char term = ';', int* error = nullptr,
                           bool crlf = false) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "in.txt", content);
  xpt_file_buf buf;
  EXPECT_EQ(xpt_open_file_buf(&buf, (dir / "in.txt").c_str(), "r", nullptr), 0);
  // Set after the open, which sets up the struct, and before the first read, which already depends
  // on it.
  buf.crlf_line_ends = crlf;
  std::vector<Read> out;
  // The bound keeps a reader that fails to report the end from looping for good.
  for (int guard = 0; guard < 100; ++guard) {
    int rc = 0;
    switch (kind) {
      case Kind::Line: rc = xpt_get_file_line(&buf); break;
      case Kind::Term: rc = xpt_get_file_line_term(&buf, term); break;
      case Kind::Zolt: rc = xpt_get_zolt_line(&buf); break;
      case Kind::Jedec: rc = xpt_get_jedec_field(&buf); break;
    }
    // Each read, the failing one included, must put the scan position back to the start of the
    // line.
    EXPECT_EQ(buf.pos, buf.line);
    // The line is turned into a string even after -1, so the readers must leave a valid empty text
    // there, also for an empty file.
    out.push_back({rc, buf.line, buf.line_num});
    if (rc != 1) break;
  }
  // Taken before the memory is freed, because freeing sets the error back to 0.
  if (error) *error = buf.error;
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
  return out;
}

TEST(FileBuf, LineReaderRules) {
  struct Case {
    std::string in;
    std::vector<Read> want;
  };
  // The line count follows the input, not the lines returned: "ab\", newline, "c" is one line with
  // count 2. A last line without a newline counts too, and a backslash at the very end of the file
  // has nothing to join, so it stays in the text.
  const std::vector<Case> cases = {
      {"abc\n\nd e\n", {{1, "abc", 1}, {1, "", 2}, {1, "d e", 3}, {-1, "", 3}}},
      {"ab\\\nc\n", {{1, "abc", 2}, {-1, "", 2}}},                 // continuation joined
      {"a\tb\n", {{1, "a b", 1}, {-1, "", 1}}},                    // tab as a blank
      {"a\\b\\\\\n", {{1, "a\\b\\", 2}, {-1, "", 2}}},  // a backslash escapes nothing: the last one joins
      {"first\nlast", {{1, "first", 1}, {1, "last", 2}, {-1, "", 2}}},  // no final newline
      {"end\\", {{1, "end\\", 1}, {-1, "", 1}}},
      {"", {{-1, "", 0}}},
      {"a{b}\n", {{1, "a{b}", 1}, {-1, "", 1}}},                   // braces are text here
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.in, Kind::Line), c.want) << c.in;
}

TEST(FileBuf, LongLineGrowsTheBuffer) {
  kyp::test::TempDir dir;
  const std::string big(600, 'x');
  const std::string huge(100000, 'y');
  kyp::test::write_file(dir / "in.txt", big + "\n" + huge + "\n");
  xpt_file_buf buf;
  ASSERT_EQ(xpt_open_file_buf(&buf, (dir / "in.txt").c_str(), "r", nullptr), 0);
  // Opening allocates no line memory; the first read does.
  EXPECT_EQ(buf.size, 0);
  ASSERT_EQ(xpt_get_file_line(&buf), 1);
  EXPECT_EQ(buf.size, 1024);
  EXPECT_EQ(std::string(buf.line), big);
  ASSERT_EQ(xpt_get_file_line(&buf), 1);
  // The second line needs far more than 1024 bytes, so the contents must survive repeated growth.
  EXPECT_EQ(std::string(buf.line), huge);
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
  EXPECT_EQ(buf.size, 0);
  EXPECT_EQ(buf.line, nullptr);
}

TEST(FileBuf, BytesThatAreNotTextAreReported) {
  // The NUL case gives its length explicitly, since a string built from the literal alone would
  // stop before that byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ok\r\nnext\n", "carriage return (code 13)"},
      {"ok\n\x80\n", "character (code 128)"},
      {"ok\n\x0c", "character (code 12)"},
      {std::string("ok\n\0", 4), "character (code 0)"},
  };
  for (const auto& [in, what] : cases) {
    testing::internal::CaptureStdout();
    int error = 0;
    const auto reads = read_all(in, Kind::Line, ';', &error);
    const std::string out = testing::internal::GetCapturedStdout();
    // The carriage return spoils the first line, so the failing read is the only one. In the other
    // cases "ok" is read first.
    ASSERT_EQ(reads.size(), in[2] == '\r' ? 1u : 2u);
    // The count stays at the last good line, 0 or 1, while the message names the line being read,
    // 1 or 2.
    EXPECT_EQ(reads.back(), (Read{-1, "", in[2] == '\r' ? 0 : 1}));
    EXPECT_EQ(error, XPT_FILE_BUF_BAD_BYTE);
    EXPECT_NE(out.find("<502001> ERROR: Unexpected " + what), std::string::npos) << out;
    EXPECT_NE(out.find(in[2] == '\r' ? "at line 1:" : "at line 2:"), std::string::npos) << out;
  }
}

// Where the caller takes CR LF as a line end (command input), a carriage
// return before a newline ends the line, also after a continuation
// backslash; any other carriage return still stops reading.
TEST(FileBuf, CrLfLineEndsWhereTheCallerTakesThem) {
  // The middle line spans two input lines: the backslash drops its CR LF and joins "c" to "d", so
  // the count goes from 1 to 3.
  EXPECT_EQ(read_all("a b\r\nc\\\r\nd\r\n", Kind::Zolt, ';', nullptr, true),
            (std::vector<Read>{{1, "a b", 1}, {1, "cd", 3}, {-1, "", 3}}));
  testing::internal::CaptureStdout();
  int error = 0;
  EXPECT_EQ(read_all("a\rb\n", Kind::Line, ';', &error, true), (std::vector<Read>{{-1, "", 0}}));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("carriage return (code 13)"), std::string::npos);
  EXPECT_EQ(error, XPT_FILE_BUF_BAD_BYTE);
}

TEST(FileBuf, TerminatorReader) {
  // A newline is a blank here unless a backslash precedes it, so "b\", newline, "c", newline, "d"
  // gives "bc d". The count moves with newlines alone: "a" is returned at 0, and the unterminated
  // "e" stays at 2, where the line reader would have added one.
  EXPECT_EQ(read_all("a;b\\\nc\nd;e", Kind::Term),
            (std::vector<Read>{{1, "a", 0}, {1, "bc d", 2}, {1, "e", 2}, {-1, "", 2}}));
  // Nothing follows the last terminator, so the next read is the end and not an empty line.
  EXPECT_EQ(read_all("x\ty;", Kind::Term), (std::vector<Read>{{1, "x y", 0}, {-1, "", 0}}));
}

TEST(FileBuf, TesterFormatReaderDropsBraceComments) {
  EXPECT_EQ(read_all("a{x\ny}b\nc\n", Kind::Zolt), (std::vector<Read>{{1, "ab", 1}, {1, "c", 2}, {-1, "", 2}}));
  // Comments do not nest. The first closing brace ends the comment, so "z}" is left as text.
  EXPECT_EQ(read_all("a{x{y}z}\n", Kind::Zolt), (std::vector<Read>{{1, "az}", 1}, {-1, "", 1}}));
  // Inside a comment nothing is checked; an unterminated comment ends it.
  EXPECT_EQ(read_all("p{\r\x80}q\nr{open\n", Kind::Zolt), (std::vector<Read>{{1, "pq", 1}, {-1, "", 1}}));
}

TEST(FileBuf, JedecFields) {
  // Kept apart from the text that follows: a hex escape takes in all hex digits after it, so
  // "\x03AB12" in one literal would not be ETX and "AB12".
  const std::string stx = "\x02", etx = "\x03";
  // A field keeps its closing asterisk and the newlines in front of it, and tabs stay tabs. STX
  // and ETX each end a field at once, and the rest of the file after ETX is a field without an
  // asterisk. The count is the newlines passed so far, so the L field with three of them moves
  // from 2 to 5.
  EXPECT_EQ(read_all(stx + "spec*\nQF16*\n\tF0*\nL0000\n0101\n1010*\n" + etx + "AB12\n", Kind::Jedec),
            (std::vector<Read>{{1, stx, 0},
                               {1, "spec*", 0},
                               {1, "\nQF16*", 1},
                               {1, "\n\tF0*", 2},
                               {1, "\nL0000\n0101\n1010*", 5},
                               {1, "\n" + etx, 6},
                               {1, "AB12\n", 7},
                               {-1, "", 7}}));
  // An STX inside a field drops what came before it; white space after the
  // last field is no field.
  EXPECT_EQ(read_all("N note" + stx + "X1*\n  \n", Kind::Jedec),
            (std::vector<Read>{{1, stx, 0}, {1, "X1*", 0}, {-1, "", 2}}));
  // A backslash has no special meaning.
  EXPECT_EQ(read_all("N a\\\nb*", Kind::Jedec), (std::vector<Read>{{1, "N a\\\nb*", 1}, {-1, "", 1}}));
}

TEST(FileBuf, OpenFailuresAndInitialText) {
  xpt_file_buf buf;
  EXPECT_EQ(xpt_open_file_buf(&buf, "/nonexistent/x", "r", nullptr), 1);
  EXPECT_EQ(buf.error, XPT_FILE_BUF_FAILED);
  // Name and mode are kept after a failed open, so the caller can still report them, and reading
  // such a buffer gives -1.
  EXPECT_STREQ(buf.file_name, "/nonexistent/x");
  EXPECT_STREQ(buf.mode, "r");
  EXPECT_EQ(xpt_get_file_line(&buf), -1);
  xpt_free_file_buf_mem(&buf);
  EXPECT_EQ(buf.error, 0);
  EXPECT_EQ(xpt_open_file_buf(&buf, nullptr, "r", nullptr), 1);
  EXPECT_EQ(buf.file_name, nullptr);
  xpt_free_file_buf_mem(&buf);

  // A buffer over an open stream whose first line is given text.
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "rest.txt", "second\n");
  std::FILE* f = std::fopen((dir / "rest.txt").c_str(), "r");
  int word = 7;
  // The given text is already the current line, so it must be used before the first read, which
  // replaces it with "second" from the stream.
  EXPECT_EQ(xpt_init_file_buf(&buf, "stdin", "r", f, "first line", &word), 0);
  EXPECT_STREQ(buf.line, "first line");
  EXPECT_EQ(buf.pos, buf.line);
  EXPECT_EQ(buf.size, 8192);
  EXPECT_EQ(buf.user, &word);
  ASSERT_EQ(xpt_get_file_line(&buf), 1);
  EXPECT_STREQ(buf.line, "second");
  // Closing clears the stream but leaves the line memory, which needs its own call.
  xpt_close_file_buf(&buf);
  EXPECT_EQ(buf.fp, nullptr);
  xpt_free_file_buf_mem(&buf);

  const std::string long_text(10000, 'z');
  xpt_init_file_buf(&buf, "stdin", "r", nullptr, long_text.c_str(), nullptr);
  // The buffer is 8192 bytes for the short text above but grows to fit a longer one: 10000
  // characters plus the terminator.
  EXPECT_EQ(buf.size, 10001);
  EXPECT_EQ(std::string(buf.line), long_text);
  xpt_free_file_buf_mem(&buf);
  xpt_init_file_buf(&buf, "stdin", "r", nullptr, nullptr, nullptr);
  // With no initial text there is no line to look at until something has been read.
  EXPECT_EQ(buf.line, nullptr);
  xpt_free_file_buf_mem(&buf);
}

}  // namespace
