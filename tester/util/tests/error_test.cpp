// Error stack, message logs and the fatal path.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"

namespace {

// The stack holds 32 entries. Pushes 0 to 31 are stored and the eight after them are dropped, so
// the count is 32 after 40 calls. A stored push saves the current errno in its entry and then sets
// errno to 0. Only i = 0 runs with ENOENT, so entry 0 is the one that carries it.
TEST(QrbErrorStack, KeepsThirtyTwoEntriesAndSavesErrno) {
  PBclearError();
  for (int i = 0; i < 40; ++i) {
    errno = i == 0 ? ENOENT : 0;
    PBpushError("f", i, nullptr);
    // From i = 32 on the push is ignored, and errno is 0 there only because the loop set it, so
    // checking it would prove nothing.
    if (i < 32) {
      EXPECT_EQ(errno, 0);
    }
  }
  EXPECT_EQ(PBinqNumErrors(), 32);
  char buf[256];
  PBinqError(0, buf, sizeof buf);
  EXPECT_STREQ(buf, "f: Error 0");
  EXPECT_EQ(PBerrorAt(0)->savedErrno, ENOENT);
  // A 33rd push is ignored and leaves errno alone.
  errno = EACCES;
  PBpushError("g", 1, nullptr);
  EXPECT_EQ(errno, EACCES);
  // A code of 0 matches any code, so this asks whether any entry came from g; the ignored push
  // left none.
  EXPECT_EQ(PBcheckError("g", 0), 0);
  PBinqError(31, buf, sizeof buf);  // row 31 is the 32nd push
  EXPECT_EQ(std::string(buf), std::string("f: ") + PBerrorText[31]);
  // PBclearError hands back its argument, so a caller can clear the stack and return a status in
  // one expression. It also leaves errno at 0, last set to EACCES above.
  EXPECT_EQ(PBclearError(7), 7);
  EXPECT_EQ(PBinqNumErrors(), 0);
  EXPECT_EQ(errno, 0);
}

// Entries read back oldest first as name, table text and argument. A null name drops the leading
// part, a null argument the trailing one. Code 200 has no text of its own, so the message shows
// the number.
TEST(QrbErrorStack, ComposesTextsAndCutsToBuffer) {
  PBclearError();
  PBpushError("f", 200, "x");
  PBpushError(nullptr, 81, "/no/such");
  PBpushError("g", 5, nullptr);
  EXPECT_EQ(qrbtest::dump_error_stack(),
            "f: Unknown error #200: x [errno 0]\n"
            "Can't open file: /no/such [errno 0]\n"
            "g: Time unrecognizable [errno 0]\n");
  // Eight bytes take 7 characters and the terminator, which cuts the first message to "f: Unkn".
  char buf[8];
  PBinqError(0, buf, sizeof buf);
  EXPECT_STREQ(buf, "f: Unkn");
  // Index 5 is past the three entries and gives an empty string, not the text left from the call
  // before.
  PBinqError(5, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  buf[0] = 'z';
  // With size 0 not even a terminator may be written; the z shows whether the byte was touched.
  PBinqError(0, buf, 0);
  EXPECT_EQ(buf[0], 'z');
  PBclearError();
}

// A null name and a code of 0 act as wildcards. A name and code given together must match within
// one entry: open with 87 fails although both are on the stack, in different entries.
TEST(QrbErrorStack, CheckPopAndDump) {
  PBclearError();
  EXPECT_EQ(PBcheckError(nullptr, 0), 0);
  PBpushError("open", 81, "a");
  PBpushError("read", 87, "b");
  EXPECT_EQ(PBcheckError(nullptr, 0), 1);
  EXPECT_EQ(PBcheckError("open", 81), 1);
  EXPECT_EQ(PBcheckError("open", 87), 0);
  EXPECT_EQ(PBcheckError(nullptr, 87), 1);
  PBpopError();
  EXPECT_EQ(PBcheckError(nullptr, 87), 0);
  errno = ENOENT;
  PBpushError("stat", 0, "p");
  EXPECT_EQ(errno, 0);
  testing::internal::CaptureStderr();
  PBdumpErrors();
  std::string err = testing::internal::GetCapturedStderr();
  // Newest first; the entry that saved errno goes through perror.
  EXPECT_EQ(err, std::string("stat: Error 0: p: ") + std::strerror(ENOENT) + "\nopen: Can't open file: a\n");
  // Dumping also empties the stack.
  EXPECT_EQ(PBinqNumErrors(), 0);
  EXPECT_EQ(errno, 0);
}

// Some texts stand under two numbers, such as 5 and 31. Both must stay, because a code is the
// index into the table and dropping one would shift the numbers behind it.
TEST(QrbErrorStack, TableHoldsBothNumbersOfRepeatedTexts) {
  EXPECT_STREQ(PBerrorText[0], "Error 0");
  EXPECT_STREQ(PBerrorText[5], PBerrorText[31]);
  EXPECT_STREQ(PBerrorText[11], PBerrorText[44]);
  EXPECT_STREQ(PBerrorText[20], PBerrorText[76]);
  EXPECT_STREQ(PBerrorText[82], "No more memory");
  EXPECT_STREQ(PBerrorText[127], " signal not found in WDB--database probably corrupted");
}

TEST(QrbErrorStack, ErrorLine) {
  EXPECT_STREQ(PBerrorLine("pins", 12, "A B\nrest"), "(pins) line 12: \"A B\"");
  EXPECT_STREQ(PBerrorLine(nullptr, 0, "t"), " \"t\"");
  EXPECT_STREQ(PBerrorLine("f", 0, nullptr), "(f)");
}

std::string g_handled;
void collect(const char* text) { g_handled += std::string(text) + "|"; }

// A null argument prints as *** NO ARG ***. The first two inserts leave room for 30 of the 40 that
// follow, since the log stops at 32 entries.
TEST(QrbMessageLogs, InsertPrintAndClear) {
  ErrorLogClear();
  ErrorLog2("a", nullptr);
  static const char* const table[] = {"%s=%s (%s)"};
  ErrorLogInsert(table, 0, "k", "v", nullptr);
  for (int i = 0; i < 40; ++i) ErrorLog1("more");
  EXPECT_EQ(ErrorLogCount(), 32);
  // The warning takes ENOENT into its entry and resets errno, which is why the text printed at the
  // end carries the strerror message.
  errno = ENOENT;
  WarnLogInsert(table, 0, "w", nullptr, nullptr);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(WarnLogCount(), 1);
  ErrorLogSetHandler(collect);
  ErrorLogPrint(stdout);
  // The 34 characters cover the first entry with its bar (17) and reach into the missing argument
  // of the second, which shows that the oldest entry is handled first.
  EXPECT_EQ(g_handled.substr(0, 34), "a *** NO ARG ***|k=v (*** NO ARG *");
  ErrorLogSetHandler(nullptr);
  EXPECT_EQ(ErrorLogCount(), 32);  // printing keeps the entries
  testing::internal::CaptureStderr();
  WarnLogPrint(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("w=*** NO ARG *** (*** NO ARG ***): ") + std::strerror(ENOENT) + "\n");
  ErrorLogClear();
  WarnLogClear();
  EXPECT_EQ(ErrorLogCount(), 0);
  EXPECT_EQ(WarnLogCount(), 0);
}

void say(void* arg) { std::fprintf(stderr, "[%s]", static_cast<const char*>(arg)); }
ErrorHandler g_first{say, const_cast<char*>("first")};
ErrorHandler g_second{say, const_cast<char*>("second")};

void nested(void*) {
  error_exitf("inner");  // returns at once: the handlers are already running
  // Reached only if the inner call returned, so this marker is the proof; the text "inner" must
  // not appear in the output.
  std::fputs("[nested returned]", stderr);
}
ErrorHandler g_nested{nested, nullptr};

// The repeated push moves g_first up, leaving second, first, nested from bottom to top. They run
// from the top down before the message is printed. EXPECT_EXIT runs the block in a child process,
// so these handlers and the program name do not reach other tests.
TEST(QrbFatalErrors, HandlersRunNewestFirstOnceEach) {
  EXPECT_EXIT(
      {
        QRB_progName = "prog";
        error_handlerPush(&g_first);
        error_handlerPush(&g_second);
        error_handlerPush(&g_first);  // moves to the top, runs once
        error_handlerPush(&g_nested);
        error_exitf("bad thing");
      },
      testing::ExitedWithCode(1),
      "^\\[nested returned\\]\\[first\\]\\[second\\]Error encountered in prog: bad thing\n  Exiting.\n$");
}

// A text that already ends in a newline gets no second one, while "bad thing" above had one added.
// A null format drops the colon and the text and keeps Exiting on the same line.
TEST(QrbFatalErrors, MessagesWithoutNameOrText) {
  EXPECT_EXIT(error_exitf("x\n"), testing::ExitedWithCode(1), "^Error encountered: x\n  Exiting.\n$");
  EXPECT_EXIT(error_exitf(nullptr), testing::ExitedWithCode(1), "^Error encountered.  Exiting.\n$");
}

TEST(QrbFatalErrors, DeletedHandlerDoesNotRun) {
  EXPECT_EXIT(
      {
        error_handlerPush(&g_first);
        error_handlerPush(&g_second);
        error_handlerDelete(&g_first);
        error_exitf(nullptr);
      },
      testing::ExitedWithCode(1), "^\\[second\\]Error encountered");
}

// The handler stack holds 32, and the 33rd push exits with status 1 by itself. The records must be
// distinct, because pushing the same one again would only move it.
TEST(QrbFatalErrors, ThirtyThirdHandlerEndsTheProcess) {
  static ErrorHandler many[33];
  EXPECT_EXIT(
      {
        for (auto& h : many) error_handlerPush(&h);
      },
      testing::ExitedWithCode(1),
      "Error detected within error package: error hander stack overflow -- too many handlers\n");
}

TEST(QrbFatalErrors, AssertReportIsReplaceableAndDefaultPrintsTheLog) {
  EXPECT_EXIT(
      {
        ErrorLog1("logged");
        PBassertFail("time", 642);
      },
      testing::ExitedWithCode(1),
      "logged\nInternal Error. Save input files and contact Morvane representative.\n");
  // A replaced report changes the text only: the lambda returns, and PBassertFail still exits with
  // status 1. The assignment is made in the child process and does not outlast this check.
  EXPECT_EXIT(
      {
        AssertReport = [](const char* m, int l) { std::fprintf(stderr, ASSERT_FMT, m, l); };
        PBassertFail("memory", 190);
      },
      testing::ExitedWithCode(1), "^Assert failed: file memory, line 190\n$");
}

}  // namespace
