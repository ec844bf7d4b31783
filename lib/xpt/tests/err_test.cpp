// Numbered messages: the exact prefix, the severity words, the stream, and
// the end of the process when the text cannot be printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"

namespace {
// The text xpt_err writes on a fresh stream.
template <typename... Args>
std::string message(int severity, int number, const char* format, Args... args) {
  FILE* f = std::tmpfile();
  xpt_err(f, severity, number, format, args...);
  // After the write, the stream position equals the number of bytes written, which sizes the
  // string for reading back.
  std::string s(static_cast<size_t>(std::ftell(f)), '\0');
  // A stream open for update must be repositioned between writing and reading, so this is more
  // than a return to the start.
  std::rewind(f);
  size_t n = std::fread(s.data(), 1, s.size(), f);
  s.resize(n);
  std::fclose(f);
  return s;
}
}  // namespace

// The prefix takes the program name from kyp_env, so the environment has to be set first; "atg"
// appears in upper case.
TEST(XptErr, PrefixAndSeverityWords) {
  xpt_init_xpt_env("atg", "Test Pattern Generator", KYP_RELEASE_STRING, "d");
  EXPECT_EQ(message(2, 500001, "Command-line: model name defaulting to '%s'.\n", "alu"),
            "KYP/ATG <500001> WARNING: Command-line: model name defaulting to 'alu'.\n");
  const std::pair<int, const char*> words[] = {{0, "INFORMATION"}, {1, "CONTINUED"}, {2, "WARNING"},
                                               {3, "ERROR"},       {4, "ABORT"},     {7, "ABORT"}};
  for (auto [sev, word] : words) {
    // The text has no newline and none is expected, so callers must end their own messages with
    // one.
    EXPECT_EQ(message(sev, 42, "x"), std::string("KYP/ATG <42> ") + word + ": x") << sev;
  }
}

TEST(XptErr, VxptErrTakesAnArgumentList) {
  xpt_init_xpt_env("vozo", "Fault Simulator", KYP_RELEASE_STRING, "d");
  FILE* f = std::tmpfile();
  // A va_list can only come from a variadic function, hence the lambda around the call. It
  // captures the stream, and fmt is the last named parameter that va_start needs.
  auto call = [f](const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vxpt_err(f, 3, 20001, fmt, ap);
    va_end(ap);
  };
  call("%d-%s\n", 5, "five");
  std::rewind(f);
  char buf[128] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "KYP/VOZO <20001> ERROR: 5-five\n");
  std::fclose(f);
}

TEST(XptErr, AnyFatalSeverityReturnsAndPrintsOnTheGivenStream) {
  for (const char* sev : {"4", "7"}) {
    // The "returned" line is printed after the call, which proves that even ABORT comes back to
    // the caller. Ending the program is left to the caller.
    auto r = xpt_test::probe({"err", sev, "500020"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "KYP/PROBE <500020> ABORT: text here\nreturned\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(XptErr, UnprintableTextEndsTheProcessWithStatusOne) {
  auto r = xpt_test::probe({"err-unwritable"});
  // Status 1 sets this apart from the 91 seen for reported fatal errors. The fallback text carries
  // the program name but no message number.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "KYP/PROBE ABORT: Unable to print error message. Perhaps disk is full?\n");
}
