// Fault list file: header and time-stamp rule, records, comment and history
// lines, status names, error reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_sf.h"
#include "tests/support/kyp_test.h"

namespace {

// A readable stream over a text; closed with the object.
class InText {
 public:
  explicit InText(const std::string& text) : text_(text) {
    // The stream reads directly from text_, so the object keeps its own copy. The destructor
    // closes the stream before the members go away.
    fp_ = fmemopen(text_.data(), text_.size(), "r");
  }
  ~InText() { std::fclose(fp_); }
  FILE* get() const { return fp_; }

 private:
  std::string text_;
  FILE* fp_;
};

// A writable stream whose content can be read back.
class OutText {
 public:
  OutText() : fp_(open_memstream(&buf_, &size_)) {}
  ~OutText() {
    // The stream may still touch the buffer while closing, so the buffer is freed afterwards. It
    // was allocated by the C library and belongs to this object.
    std::fclose(fp_);
    std::free(buf_);
  }
  FILE* get() const { return fp_; }
  std::string str() {
    // buf_ and size_ are brought up to date by a flush or close, so reading them without this
    // could give old values.
    std::fflush(fp_);
    return std::string(buf_, size_);
  }

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  // Declared last on purpose of order: open_memstream stores through buf_ and size_, and their
  // initializers must have run before it does.
  FILE* fp_;
};

// Shared by the warning and the error; the difference in seconds follows it.
const std::string kStampText =
    "Fault file time stamp does not match circuit file.\n"
    "Please make sure that the circuit has not changed since the fault file\n"
    "was generated. Perhaps the delay distribution program KYP/FODELAY was run\n"
    "after the fault file was generated. Differences of less than 60 seconds\n"
    "may be caused by the Network File System, and are not caused by incompatible\n"
    "circuit/fault files. The time stamp difference is ";

// A circuit file with modification time `stamp`; the stamp check is set
// from it.
void set_circuit_stamp(const kyp::test::TempDir& tmp, long stamp, int relaxed = 0) {
  const auto ckt = tmp / "c.ckt";
  kyp::test::write_file(ckt, "x");
  // Access and modification time, both in whole seconds, so the stamp read back is exact.
  const timeval times[2] = {{stamp, 0}, {stamp, 0}};
  ASSERT_EQ(utimes(ckt.c_str(), times), 0);
  const int fd = open(ckt.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The stamp is taken from the open descriptor during the call, so the file can be closed right
  // after. It becomes library state that later header reads and writes use.
  EXPECT_EQ(xpt_set_ckt_stamp(fd, 0, relaxed), stamp);
  close(fd);
}

int read_header(const std::string& text, std::string* out, FILE* history = nullptr) {
  InText in(text);
  testing::internal::CaptureStdout();
  // Returns the fault count, or a negative code. What the reader prints goes to out, which is how
  // the tests tell a silent failure from a warning.
  const int rc = xpt_read_flt_header(in.get(), history);
  *out = testing::internal::GetCapturedStdout();
  return rc;
}

std::string io_error_report() {
  testing::internal::CaptureStdout();
  // The text depends on the failure the last header read left behind, so this must be called
  // before another read.
  xpt_fault_io_error();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(XptFlt, StatusNames) {
  // The position in this list is the number stored in fault files: 11 in a record reads back as
  // EQUIVALENT. Reordering the names would change the meaning of existing files.
  const char* names[] = {"UNDETECTED", "DETECTED", "PROBABLE", "UNDETECTABLE", "ATG_GAVE_UP", "HYPERACTIVE",
                         "SUSPENDED",  "UNEXPECTED", "IGNORE", "ATG_WONT", "OSCILLATES", "EQUIVALENT"};
  for (int i = 0; i < XPT_FLT_STATUS_COUNT; ++i) EXPECT_STREQ(flt_status_value_strings[i], names[i]);
  EXPECT_STREQ(flt_status_value_strings[ATG_GAVE_UP], "ATG_GAVE_UP");
  EXPECT_STREQ(flt_status_value_strings[EQUIVALENT], "EQUIVALENT");
}

TEST(XptFlt, TimeStampRule) {
  xpt_init_xpt_env("flt", "Fault List Test", KYP_RELEASE_STRING, "Tests.");
  kyp::test::TempDir tmp;
  const long stamp = 1700000000;
  set_circuit_stamp(tmp, stamp);
  std::string out;

  EXPECT_EQ(read_header("202\t1700000000\t3\n", &out), 3);
  EXPECT_EQ(out, "");
  // A difference of 30 seconds still returns the count, with a warning. Blanks separate the fields
  // as well as tabs do.
  EXPECT_EQ(read_header("202 1700000030 3\n", &out), 3);
  EXPECT_EQ(out, "KYP/FLT <501001> WARNING: " + kStampText + "30 seconds.\n");
  // The circuit is 3600 seconds newer here and the fault file was newer above, so the size of the
  // difference matters, not its sign. Format 201 is accepted too.
  EXPECT_EQ(read_header("201 1699996400 4\n", &out), 4);  // 3600 seconds still only warn
  EXPECT_NE(out.find("difference is 3600 seconds"), std::string::npos);
  // One second over the limit turns the warning into -3. The read itself prints nothing; the
  // message waits for xpt_fault_io_error.
  EXPECT_EQ(read_header("202 1700003601 3\n", &out), -3);
  EXPECT_EQ(out, "");
  EXPECT_EQ(io_error_report(), "KYP/FLT <501002> ERROR: " + kStampText + "3601 seconds.\n");
  EXPECT_EQ(io_error_report(), "KYP/FLT <501004> ERROR: I/O error on fault file.\n");  // reset to 0

  // The format number is judged separately from the stamp: 199 gives -2 even though the stamp
  // matches.
  EXPECT_EQ(read_header("199 1700000000 3\n", &out), -2);
  EXPECT_EQ(io_error_report(), "KYP/FLT <501003> ERROR: Fault file has unrecognized format.\n");
  EXPECT_EQ(read_header("200 1700000000 -1\n", &out), -1);  // a negative count
  // The circuit stamp stays: headers written carry it.
  OutText w;
  xpt_put_flt_header(w.get(), 7);
  EXPECT_EQ(w.str(), "202\t1700000000\t7\n");
}

TEST(XptFlt, WithoutCircuitTheHeaderSuppliesTheStamp) {
  // Descriptor -1 means there is no circuit file, so no stamp is known and 0 comes back.
  EXPECT_EQ(xpt_set_ckt_stamp(-1, 0, 0), 0);
  std::string out;
  EXPECT_EQ(read_header("202 123456 5\n", &out), 5);
  EXPECT_EQ(out, "");
  OutText w;
  xpt_put_flt_header(w.get(), 5);
  // The header just read supplied 123456, and the header written takes it over.
  EXPECT_EQ(w.str(), "202\t123456\t5\n");
  EXPECT_EQ(read_header("202 999 2\n", &out), 2);  // any stamp is accepted
}

// The difference is 9000 - 1000 = 8000 seconds, well over the 3600 that otherwise fail the read,
// yet the count 2 is returned. The header written then carries 9000 from the fault file, not the
// circuit's 1000. The child prints its verdict on stderr because that is the stream the exit check
// matches.
TEST(XptFlt, RelaxedStampOnlyWarns) {
  // The relaxed flag is never cleared: keep it in a child process.
  EXPECT_EXIT(
      {
        xpt_init_xpt_env("flt", "Fault List Test", KYP_RELEASE_STRING, "Tests.");
        kyp::test::TempDir tmp;
        set_circuit_stamp(tmp, 1000, 1);
        std::string out;
        const int rc = read_header("202 9000 2\n", &out);
        OutText w;
        xpt_put_flt_header(w.get(), 2);
        const bool ok = rc == 2 && out.find("<501005> WARNING: Fault file time stamp does not match") !=
                                       std::string::npos &&
                        out.find("The time stamp difference is 8000 seconds.\n") != std::string::npos &&
                        w.str() == "202\t9000\t2\n";
        std::fprintf(stderr, ok ? "relaxed ok\n" : "relaxed failed: %d %s\n", rc, out.c_str());
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "relaxed ok");
}

TEST(XptFlt, LinesBeforeTheHeader) {
  xpt_set_ckt_stamp(-1, 0, 0);
  const std::string text =
      "--$ Wed Dec 17, 2025 18:19:00 kyp_vozo alu\n"
      "-- a comment\n"
      "  // another\n"
      "\n"
      "7\n"
      "1 2\n"
      "--$x\n"
      "--$\n"
      "202 55 9\n"
      "1 1 0 0\n";
  OutText history;
  std::string out;
  // The result 9 is the fault count from "202 55 9". Lines with fewer than three numbers, such as
  // "7" and "1 2", are passed over like comments and blank lines.
  EXPECT_EQ(read_header(text, &out, history.get()), 9);
  // The header happens to be the ninth line as well; the reader stops there and leaves the record
  // after it unread.
  EXPECT_EQ(xpt_fault_file_line, 9);
  // Two blanks go in after the fourth character of each history line, so "--$x" gets them at its
  // end. A bare "--$" is not copied.
  EXPECT_EQ(history.str(), "--$   Wed Dec 17, 2025 18:19:00 kyp_vozo alu\n--$x  \n");

  EXPECT_EQ(read_header("-- only comments\n", &out), -1);
  // Text that is neither a comment nor numbers ends the search, although a good header follows. A
  // hash sign does not start a comment.
  EXPECT_EQ(read_header("-- c\nnot a comment\n202 1 1\n", &out), -1);
  EXPECT_EQ(read_header("# hash\n202 1 1\n", &out), -1);
}

TEST(XptFlt, ReadingRecords) {
  const std::string text =
      "12 1 0 1\n"
      "12\t2\t1\t0\t3 my note\n"
      "-- comment between records\n"
      "13 1 1 11 plain text  \n"
      "14 3 0 4 -2\n"
      "15 1 1 0\t\t\n"
      "16 1 0 2 tail";  // the last line may lack its newline
  xpt_init_xpt_env("flt", "Fault List Test", KYP_RELEASE_STRING, "Tests.");
  InText in(text);
  xpt_flt_rec recs[8];
  // A known value in user shows later that the reader does not write that field.
  for (auto& r : recs) r.user = &recs[0];
  // The line counter is global and normally runs on from the header; no header is read here, so it
  // is reset by hand.
  xpt_fault_file_line = 0;
  ASSERT_EQ(xpt_read_flt(in.get(), recs, 6), 6);
  // Six records but seven lines, since the comment between them counts as a line.
  EXPECT_EQ(xpt_fault_file_line, 7);
  EXPECT_EQ(recs[0].element, 12);
  EXPECT_EQ(recs[0].pin, 1);
  EXPECT_EQ(recs[0].type, 0);
  EXPECT_EQ(recs[0].status, DETECTED);
  // The weight is optional and is 1 when absent. A fifth field that is a number is the weight,
  // otherwise it begins the note, as in the record with "plain text".
  EXPECT_EQ(recs[0].weight, 1);
  EXPECT_EQ(recs[0].text, nullptr);
  EXPECT_EQ(recs[0].user, &recs[0]);  // left for the caller
  EXPECT_EQ(recs[1].weight, 3);
  EXPECT_STREQ(recs[1].text, "my note");
  EXPECT_EQ(recs[2].status, EQUIVALENT);
  EXPECT_EQ(recs[2].weight, 1);
  // Blanks at the end of a note are kept, whereas a rest made of tabs alone, as in record 15,
  // gives no note.
  EXPECT_STREQ(recs[2].text, "plain text  ");
  EXPECT_EQ(recs[3].weight, -2);
  EXPECT_EQ(recs[4].text, nullptr);
  EXPECT_STREQ(recs[5].text, "tail");
  // The reader allocates the notes and the caller has to free them; records without a note hold
  // null.
  for (int i = 0; i < 6; ++i) sf_free(recs[i].text);

  // Stops: bad values, short lines, blank lines, the end of the file.
  struct Case {
    // Expect is the number of good records before the stop. Nothing after a bad line is used: with
    // status 12 on the second of three lines, the result is 1.
    std::string text;
    int n;
    int expect;
  } cases[] = {
      {"1 1 0 0\n2 1 0 12\n3 1 0 0\n", 3, 1},  // status 12: not counted
      {"1 1 4 0\n", 1, 0},                     // fault type 4
      {"1 1 -1 0\n", 1, 0},                    // fault type 255 after truncation
      {"1 1 0\n", 1, 0},                       // three numbers
      {"1 1 0 0\n\n2 1 0 0\n", 3, 1},          // a blank line
      {"1 1 0 0\n", 2, 1},                     // end of file
      {"99999999999 1 0 0\n", 1, 0},           // a number beyond int
      // Values are checked as read, before they are narrowed.
      {"1 70000 0 0\n", 1, 0},                 // pin 70000 (4464 in 16 bits)
      {"1 1 256 0\n", 1, 0},                   // fault type 256 (0 in 8 bits)
      {"1 1 0 256\n", 1, 0},                   // status 256 (0 in 8 bits)
      {"1 1 0 -1\n", 1, 0},                    // status -1
      {"1 32767 3 11\n", 2, 1},                // the largest values that fit (then the end)
  };
  for (const auto& c : cases) {
    InText bad(c.text);
    xpt_flt_rec r[3] = {};
    EXPECT_EQ(xpt_read_flt(bad.get(), r, c.n), c.expect) << c.text;
    // Each short count leads to the same general message, the plain end of the file included, so
    // the count is what tells the caller where reading stopped.
    EXPECT_EQ(io_error_report(), "KYP/FLT <501004> ERROR: I/O error on fault file.\n");
  }
}

TEST(XptFlt, WritingRecords) {
  char note[] = "my note";
  char empty[] = "";
  // The fields are element, pin, type, status, weight, note and user pointer. The rows differ in
  // weight and note, since those decide what is written.
  const xpt_flt_rec recs[] = {
      {12, 1, 0, 1, 1, nullptr, nullptr},  {12, 2, 1, 0, 1, note, nullptr}, {13, 1, 1, 3, 3, nullptr, nullptr},
      {14, 1, 0, 0, 0, note, nullptr},     {15, 2, 0, 11, 1, empty, nullptr}, {16, 1, 0, 12, 1, nullptr, nullptr},
      {17, 1, 0, 0, 1, nullptr, nullptr},
  };
  OutText w;
  // Five records are counted but four lines appear: element 14 has weight 0 and is passed over,
  // yet still counts. Element 17 comes after the bad status and is not reached.
  EXPECT_EQ(xpt_put_flt(w.get(), recs, 7), 5);  // the status 12 stops the writing
  // A weight of 1 is left out unless a note follows, as for the second record. An empty note is
  // treated like none, so element 15 ends after its status.
  EXPECT_EQ(w.str(),
            "12\t1\t0\t1\n"
            "12\t2\t1\t0\t1\tmy note\n"
            "13\t1\t1\t3\t3\n"
            "15\t2\t0\t11\n");
  xpt_init_xpt_env("flt", "Fault List Test", KYP_RELEASE_STRING, "Tests.");
  EXPECT_EQ(io_error_report(), "KYP/FLT <501004> ERROR: I/O error on fault file.\n");

  // Written records read back the same.
  xpt_set_ckt_stamp(-1, 0, 0);
  OutText file;
  xpt_put_flt_header(file.get(), 3);
  xpt_put_flt_comment(file.get(), " written by the test");
  EXPECT_EQ(xpt_put_flt(file.get(), recs, 3), 3);
  const std::string text = file.str();
  // The writer adds just "--", so the blank after it comes from the caller's text. The 22
  // characters are the whole comment line without its newline.
  EXPECT_EQ(text.substr(text.find('\n') + 1, 22), "-- written by the test");
  InText in(text);
  ASSERT_EQ(xpt_read_flt_header(in.get(), nullptr), 3);
  xpt_flt_rec back[3];
  ASSERT_EQ(xpt_read_flt(in.get(), back, 3), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].element, recs[i].element);
    EXPECT_EQ(back[i].pin, recs[i].pin);
    EXPECT_EQ(back[i].type, recs[i].type);
    EXPECT_EQ(back[i].status, recs[i].status);
    EXPECT_EQ(back[i].weight, recs[i].weight);
    // A null note and an empty one count as equal here, because EXPECT_STREQ tells them apart.
    EXPECT_STREQ(back[i].text ? back[i].text : "", recs[i].text ? recs[i].text : "");
    sf_free(back[i].text);
  }
}

TEST(XptFlt, HistoryLines) {
  char w[10][4] = {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10"};
  char* words[10];
  for (int i = 0; i < 10; ++i) words[i] = w[i];
  OutText out;
  xpt_put_flt_topline(out.get(), 10, words);
  const std::string line = out.str();
  regex_t shape;
  // The line holds the current time, so it is matched by shape. After every fifth word the line
  // ends in a backslash and a new "--$" line begins, even when no word is left: ten words give two
  // full lines and an empty third.
  ASSERT_EQ(regcomp(&shape,
                    "^--\\$ (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                    "[0-3][0-9], [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"
                    " w1 w2 w3 w4 w5 \\\\\n--\\$    w6 w7 w8 w9 w10 \\\\\n--\\$   \n$",
                    REG_EXTENDED | REG_NOSUB),
            0);
  EXPECT_EQ(regexec(&shape, line.c_str(), 0, nullptr, 0), 0) << line;
  regfree(&shape);

  // Copied through the header reader, a history line moves two columns right.
  xpt_set_ckt_stamp(-1, 0, 0);
  OutText three;
  // Three words stay below the wrap at five, so there is a single history line to compare.
  xpt_put_flt_topline(three.get(), 3, words);
  const std::string first = three.str();
  InText in(first + "202 1 0\n");
  OutText copy;
  // A count of 0 is a valid header and not an error, as errors are negative.
  ASSERT_EQ(xpt_read_flt_header(in.get(), copy.get()), 0);
  EXPECT_EQ(copy.str(), "--$   " + first.substr(4));
}
