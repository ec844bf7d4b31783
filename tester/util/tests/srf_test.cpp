// SRF record files: reader and writer cases, refusals of unsafe input,
// write-read round trips checked by an independent Python reader,
// and seeded mutation of a valid file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/srf.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

// Exercises the SRF reader and writer through small files in a temporary directory. The parser
// takes plain function pointers, so collect and note hand their results to the tests through two
// globals, which the fixture empties before each test. Hand-written cases pin the grammar, the
// messages and the return codes. Random records then go through the writer and are read back by a
// Python script and by the reader itself, and a mutated file is parsed many times. The tables end
// with a null or zero entry.
const char* const kKeywords[] = {"signal", "mode", "name", "count", "note", nullptr};
// The bit of a keyword is 1 shifted by its position in kKeywords, so the two lists must keep the
// same order: "count" is entry 3, hence 8.
constexpr uint32_t kSignal = 1, kMode = 2, kName = 4, kCount = 8, kNote = 16;

std::vector<std::string> g_records;
std::string g_messages;

std::string hex(const std::string& s) {
  std::string h;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

// Walks the record by passing the previous name back to SRF_nextAttr, which yields keyword order
// and not column order. Returning 1 accepts the record; a 0 would make the whole parse return 0.
int collect(SRFrecord* r) {
  std::string line;
  for (const char* a = SRF_nextAttr(r, nullptr); a; a = SRF_nextAttr(r, a)) {
    line += std::string(line.empty() ? "" : " ") + a + "=" + SRF_valueOfAttr(r, a);
  }
  g_records.push_back(line);
  return 1;
}
// Returning 0 lets the parse go on after a message; StopFlagEndsTheParse shows the effect of 1.
int note(const char* text) {
  g_messages += text;
  return 0;
}

struct QrbSrf : testing::Test {
  TempDir dir;
  // Keywords, notify function and error handler are set outside the fixture object and outlive a
  // test, so each test installs them again and starts with an empty error stack.
  void SetUp() override {
    SRF_setKwd(kKeywords);
    SRF_setNotifyRd(nullptr);
    SRF_setErrorHandler(note);
    g_records.clear();
    g_messages.clear();
    PBclearError();
  }
  // Passes text through a real file. The one handler asks for kSignal, so rows without a signal
  // value are not collected. A non-null tpl gives the columns for rows that come before the first
  // "#%" line.
  int parse(const std::string& text, const uint32_t* tpl = nullptr) {
    write_file(dir / "in.srf", text);
    static const SRFhandler handlers[] = {{kSignal, collect}, {0, nullptr}};
    return SRF_parseFile((dir / "in.srf").c_str(), handlers, tpl);
  }
};

TEST_F(QrbSrf, ReadsTemplatesRecordsAndQuotes) {
  EXPECT_EQ(parse("#% signal mode\n"
                  "A0 normal\n"
                  "A1 -\n"
                  "A2 \"-\"\n"
                  "\"a b\" x\n"
                  "# a comment line\n"
                  "A3 rest of \\\\ line # comment\n"
                  "A4 \\#hash\n"
                  "A5 last\\\n"
                  "x\n"),
            1);
  // A bare - means no value, so A1 has no mode, while a quoted one is the text "-". The last
  // column takes the rest of the line: A3 keeps its blanks, its doubled backslash becomes one, and
  // the comment is cut with the blank before it. In A5 the backslash and line end turn into one
  // blank.
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=A0 mode=normal", "signal=A1", "signal=A2 mode=-",
                                                 "signal=a b mode=x", "signal=A3 mode=rest of \\ line",
                                                 "signal=A4 mode=#hash", "signal=A5 mode=last x"}));
  EXPECT_EQ(g_messages, "");
}

TEST_F(QrbSrf, DefaultTemplateAndUnknownColumns) {
  // Columns are given by keyword bit in file order and end with 0, so "fast B0" is mode, then
  // signal.
  const uint32_t tpl[] = {kMode, kSignal, 0};
  // Names in a "#%" line match without regard to case. An unknown column is reported but still
  // uses up its field: in "C1 ignored slow" the middle word is dropped and slow lands in mode. The
  // parse still returns 1.
  EXPECT_EQ(parse("fast B0\n#% Signal bogus Mode\nC1 ignored slow\n", tpl), 1);
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=B0 mode=fast", "signal=C1 mode=slow"}));
  EXPECT_NE(g_messages.find("detected error: no keyword named \"bogus\" -- ignoring column\n  on ("),
            std::string::npos);
}

TEST_F(QrbSrf, RefusesBadTablesAndLines) {
  // A refused table takes its rows with it: A0 is not delivered, and reading resumes at the next
  // "#%" line with B1. The return value still tells of the error.
  EXPECT_EQ(parse("#% signal mode signal\nA0 x\n#% signal\nB1\n"), 0);
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=B1"}));
  EXPECT_NE(g_messages.find("keyword \"signal\" specified more than once -- skipping table"), std::string::npos);
  g_records.clear();
  g_messages.clear();
  // The 33 columns also repeat one name, yet the message looked for is the one about the number of
  // items.
  std::string many = "#%";
  for (int i = 0; i < 33; ++i) many += " signal";
  EXPECT_EQ(parse(many + "\nA0\n"), 0);
  EXPECT_TRUE(g_records.empty());
  EXPECT_NE(g_messages.find("too many items"), std::string::npos);
  g_messages.clear();
  // An unclosed quote costs one row; A1 below it is still delivered under the same template.
  EXPECT_EQ(parse("#% signal mode\n\"open x\nA1 y\n"), 0);
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=A1 mode=y"}));
  // The first 34 characters cover the text from its leading blank to the quote mark, so this must
  // be the first message since the clear.
  EXPECT_EQ(g_messages.substr(0, 34), " detected error: missing closing \"");
  g_messages.clear();
  EXPECT_EQ(parse("A0 x\n"), 0);
  EXPECT_NE(g_messages.find("no attributes have been set -- is file in SRF?"), std::string::npos);
  g_messages.clear();
  EXPECT_EQ(parse("#% signal\nA0 \\\n"), 0);
  EXPECT_NE(g_messages.find("unexpected EOF after line continuation"), std::string::npos);
  EXPECT_EQ(PBcheckError("SRF_parseFile", 87), 1);
  // Emptied so that the next check answers for the missing file alone.
  PBclearError();
  EXPECT_EQ(SRF_parseFile((dir / "missing").c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(PBcheckError("SRF_parseFile", 81), 1);
}

TEST_F(QrbSrf, HandlersAndNotifyDecide) {
  // The notify function sees the column names of a table before its rows and returns 1 to accept
  // it. The table starting with mode is refused: B0 is skipped, C0 is read, and the parse returns
  // 0.
  SRF_setNotifyRd([](const char* const* names) { return std::string(names[0]) == "signal" ? 1 : 0; });
  EXPECT_EQ(parse("#% signal\nA0\n#% mode signal\nx B0\n#% signal\nC0\n"), 0);
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=A0", "signal=C0"}));
  SRF_setNotifyRd(nullptr);
  g_records.clear();
  static const SRFhandler refuse[] = {{kMode, [](SRFrecord*) { return 0; }}, {0, nullptr}};
  write_file(dir / "r.srf", "#% signal mode\nA0 x\nA1\n");
  EXPECT_EQ(SRF_parseFile((dir / "r.srf").c_str(), refuse, nullptr), 0);
  // A handler whose mask is not all present is not called.
  static const SRFhandler needs_mode[] = {{kMode | kSignal, collect}, {0, nullptr}};
  // Row A1 has no mode, so this handler is passed over for it. That is no error, and the result
  // stays 1.
  EXPECT_EQ(SRF_parseFile((dir / "r.srf").c_str(), needs_mode, nullptr), 1);
  EXPECT_EQ(g_records, (std::vector<std::string>{"signal=A0 mode=x"}));
}

TEST_F(QrbSrf, StopFlagEndsTheParse) {
  // A0 stands before any template and raises a message; the 1 returned here ends the parse there,
  // so B0 is never reached.
  SRF_setErrorHandler([](const char*) { return 1; });
  EXPECT_EQ(parse("A0\n#% signal\nB0\n"), 0);
  EXPECT_TRUE(g_records.empty());
}

TEST_F(QrbSrf, OverLongTemplateWithNotifyEndsTheProcess) {
  std::string tpl = "#% " + std::string(600, 's');
  write_file(dir / "long.srf", tpl + "\n");
  // The statement runs in a child process, so neither the exit nor the notify function set inside
  // it touches the tests that follow.
  EXPECT_EXIT(
      {
        SRF_setNotifyRd([](const char* const*) { return 1; });
        SRF_parseFile((dir / "long.srf").c_str(), nullptr, nullptr);
      },
      testing::ExitedWithCode(1), "SRF relational descriptor too long\n  Exiting.");
}

TEST_F(QrbSrf, RecordsBuiltByHand) {
  // An empty record: no attribute bit set and no value storage yet.
  SRFrecord r{0, 0, nullptr, 0};
  EXPECT_EQ(SRF_setValueOfAttr(&r, "MODE", "m"), 1);
  EXPECT_EQ(SRF_setValueOfAttr(&r, "signal", "s"), 1);
  // Setting an attribute again replaces its value; the walk below still meets mode once, and after
  // signal, although mode was set first.
  EXPECT_EQ(SRF_setValueOfAttr(&r, "mode", "m2"), 1);
  EXPECT_EQ(SRF_setValueOfAttr(&r, "nope", "x"), 0);
  EXPECT_STREQ(SRF_valueOfAttr(&r, "mode"), "m2");
  EXPECT_STREQ(SRF_nextAttr(&r, nullptr), "signal");
  EXPECT_STREQ(SRF_nextAttr(&r, "signal"), "mode");
  EXPECT_EQ(SRF_nextAttr(&r, "mode"), nullptr);
  // A null value removes the attribute and clears its bit, which leaves the mask at kMode.
  EXPECT_EQ(SRF_setValueOfAttr(&r, "signal", nullptr), 1);
  EXPECT_EQ(r.mask, kMode);
  EXPECT_EQ(SRF_valueOfAttr(&r, "signal"), nullptr);
  SRF_clearTpl(&r);
}

TEST_F(QrbSrf, WriterAlignsAndQuotes) {
  SRF_setKwd(kKeywords);
  std::string out = (dir / "out.srf").string();
  ASSERT_EQ(SRF_openSrf(out.c_str()), 1);
  // One record is reused for the whole file, so values set for one row carry over to the next
  // until they are changed or removed.
  SRFrecord r{0, 0, nullptr, 0};
  SRF_setValueOfAttr(&r, "name", "first");
  SRF_setValueOfAttr(&r, "count", "5");
  EXPECT_EQ(SRF_putTpl(&r), 1);
  SRF_setValueOfAttr(&r, "name", "second");
  SRF_setValueOfAttr(&r, "count", "12345");
  EXPECT_EQ(SRF_putTpl(&r), 1);
  SRF_setValueOfAttr(&r, "name", "a b");
  // With count gone the record still fits the current template, so the row keeps its columns and
  // shows - for the gap.
  SRF_setValueOfAttr(&r, "count", nullptr);
  EXPECT_EQ(SRF_putTpl(&r), 1);
  // The current template has no note column, so the writer puts out an empty line and a new "#%"
  // line naming what the record holds now. The # makes the value quoted and escaped.
  SRF_setValueOfAttr(&r, "note", "x#y");
  EXPECT_EQ(SRF_putTpl(&r), 1);
  // A comment is cut at its first line end, and a null one gives an empty line.
  SRF_comment("done\nignored");
  SRF_comment(nullptr);
  // A line end cannot be written in a value. The refusal comes after the name field has gone out,
  // which is why the expected text stops in the middle of a row.
  SRF_setValueOfAttr(&r, "note", "bad\nline");
  EXPECT_EQ(SRF_putTpl(&r), 0);
  EXPECT_EQ(SRF_closeSrf(), 1);
  SRF_clearTpl(&r);
  // Read after the close, so that buffered output has reached the file. Both counts end in the
  // same column: "first" with seven blanks and 5, "second" with two blanks and 12345, 13
  // characters each.
  EXPECT_EQ(read_file(out),
            "#% name count\n"
            "first       5\n"
            "second  12345\n"
            "\"a b\"   -    \n"
            "\n"
            "#% name note\n"
            "\"a b\"   \"x\\#y\"\n"
            "# done\n"
            "\n"
            "\"a b\"   ");
}

// Uses no fixture and opens nothing, since the calls must find neither an output file nor a
// running parse.
TEST(QrbSrfMisuse, WritingWithoutOutputEndsTheProcess) {
  EXPECT_EXIT(SRF_comment("x"), testing::ExitedWithCode(1), "SRF output file not opened");
  EXPECT_EXIT(SRF_userError("x"), testing::ExitedWithCode(1), "SRF input file not opened");
}

// Second reader, written apart from the C++ one: physical trims and splits lines, joined resolves
// continuations, cut drops comments, and fields splits columns and quotes. Values are printed in
// hex because they may hold blanks, quotes or backslashes, and latin-1 keeps one character per
// byte. Records without a signal are left out, as the C++ handler leaves them out.
const char* kSrfOracle = R"PY(
import sys
WS = ' \t\n\v\f\r'
KW = ['signal', 'mode', 'name', 'count', 'note']
def physical(data):
    out = []; i = 0
    while i < len(data):
        j = data.find('\n', i); j = len(data) if j < 0 else j + 1
        l = data[i:j]; i = j
        while len(l) > 1 and l[-1] in ' \t\n\f\r': l = l[:-1]
        if l.endswith('\n'): l = l[:-1]
        out.append(l)
    return out
def joined(lines):
    k = 0
    while k < len(lines):
        l = lines[k]; k += 1; i = 0
        while i < len(l):
            if l[i] != '\\': i += 1; continue
            if l[i+1:].strip(WS) != '': i += 2; continue
            l = l[:i] + ' ' + lines[k]; k += 1; i = 0
        yield l
def fields(s, n, rest_last=True):
    out = []; i = 0
    for col in range(n):
        while i < len(s) and s[i] in WS: i += 1
        if i >= len(s): break
        v = ''; q = s[i] == '"'
        if q:
            i += 1
            while s[i] != '"':
                if s[i] == '\\' and i + 1 < len(s) and s[i+1] in '"\\': v += s[i+1]; i += 2
                else: v += s[i]; i += 1
            i += 1
        else:
            last = rest_last and col == n - 1
            while i < len(s) and (last or s[i] not in WS):
                if s[i:i+2] == '\\\\': v += '\\'; i += 2
                else: v += s[i]; i += 1
        out.append((v.rstrip(WS), q))
    return out
def cut(s):
    o = ''; i = 0
    while i < len(s):
        if s[i] == '#': break
        if s[i] == '\\' and i + 1 < len(s):
            o += '#' if s[i+1] == '#' else s[i:i+2]; i += 2; continue
        o += s[i]; i += 1
    return o
tpl = []
for l in joined(physical(open(sys.argv[1] if len(sys.argv) > 1 else 'input.txt', encoding='latin-1').read())):
    if l.startswith('#%'):
        tpl = [KW.index(n.lower()) for n, q in fields(l[2:], 10**6, False)]
        continue
    if l.startswith('#'): continue
    rec = {}
    for (v, q), col in zip(fields(cut(l), len(tpl)), tpl):
        if not q and v == '-': continue
        rec[col] = v
    if 0 in rec:  # the handler takes records that have a signal
        print(' '.join('%s=%s' % (KW[c], v.encode('latin-1').hex()) for c, v in sorted(rec.items())))
)PY";

TEST_F(QrbSrf, RoundTripsAgreeWithPythonReader) {
  // A fixed seed makes a failing case repeatable.
  std::mt19937 rng(3);
  const char* parts[] = {"a", "B7", " ", "\t", "\"", "#", "\\", "-", "12", "x y", "\\\\", "é"};
  std::string path = (dir / "rt.srf").string();
  ASSERT_EQ(SRF_openSrf(path.c_str()), 1);
  std::vector<std::vector<std::string>> values;
  std::string expected;
  for (int k = 0; k < 400; ++k) {
    SRFrecord r{0, 0, nullptr, 0};
    std::vector<std::string> vals(5);
    std::string line;
    for (int a = 0; a < 5; ++a) {
      // About a quarter of the other attributes stay unset, which changes the template between
      // records. Signal is always set, as both readers drop records without it.
      if (rng() % 4 == 0 && a != 0) continue;
      std::string v;
      for (int n = static_cast<int>(rng() % 5); n > 0; --n) v += parts[rng() % 12];
      if (a == 0 && v.empty()) v = "s";
      // vals has its final size from the start, so the pointers from c_str stay good until the
      // record is written and cleared.
      vals[static_cast<size_t>(a)] = v;
      values.push_back({});
      SRF_setValueOfAttr(&r, kKeywords[a], vals[static_cast<size_t>(a)].c_str());
    }
    // Values keep everything but trailing white space.
    for (int a = 0; a < 5; ++a) {
      // Reads in keyword order, the order in which the oracle sorts its columns and SRF_nextAttr
      // walks.
      const char* v = SRF_valueOfAttr(&r, kKeywords[a]);
      if (!v) continue;
      std::string t = v;
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
      line += std::string(line.empty() ? "" : " ") + kKeywords[a] + "=" + hex(t);
    }
    expected += line + "\n";
    ASSERT_EQ(SRF_putTpl(&r), 1);
    SRF_clearTpl(&r);
  }
  ASSERT_EQ(SRF_closeSrf(), 1);
  std::string text = read_file(path);
  EXPECT_EQ(qrbtest::run_python(kSrfOracle, text), expected);
  // Our own reader gives the same records.
  static std::string ours;
  // Static, because the handler below must convert to a plain function pointer and so cannot
  // capture a local. Cleared because it keeps its text if the test is repeated in one process.
  ours.clear();
  static const SRFhandler all[] = {{kSignal, [](SRFrecord* r) {
                                      std::string line;
                                      for (const char* a = SRF_nextAttr(r, nullptr); a; a = SRF_nextAttr(r, a)) {
                                        line += std::string(line.empty() ? "" : " ") + a + "=" +
                                                hex(SRF_valueOfAttr(r, a));
                                      }
                                      ours += line + "\n";
                                      return 1;
                                    }},
                                   {0, nullptr}};
  EXPECT_EQ(SRF_parseFile(path.c_str(), all, nullptr), 1) << g_messages;
  EXPECT_EQ(ours, expected);
}

TEST_F(QrbSrf, MutationFuzz) {
  std::mt19937 rng(9);
  // Covers a quoted column name, a bare -, an escaped #, an escaped quote, a continuation and a
  // second table without signal.
  const std::string seed =
      "# pins\n#% signal mode \"name\"\nA0 in \"x y\"\nA1 - \\#z\nA2 \"q\\\"r\" tail \\\n more\n\n#% count\n12\n";
  for (int i = 0; i < 1500; ++i) {
    std::string s = seed;
    for (int e = static_cast<int>(rng() % 5); e > 0; --e) {
      size_t at = rng() % (s.size() + 1);
      switch (rng() % 4) {
        // The literal has ten characters, so index 10 picks its closing zero byte, which thus gets
        // inserted too.
        case 0: s.insert(at, 1, "\"\\#% -\n\tAz"[rng() % 11]); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        case 2: s.resize(at); break;
        // Runs of up to 699 equal characters stretch names, values and blank stretches far past
        // the seed's length.
        default: s.insert(at, std::string(rng() % 700, "\" #\\s"[rng() % 5])); break;
      }
    }
    g_records.clear();
    int r = parse(s);
    EXPECT_TRUE(r == 0 || r == 1);
    // The handler asks for signal and signal is the first keyword, so a collected record starts
    // with it however damaged the file was.
    for (const std::string& rec : g_records) EXPECT_EQ(rec.rfind("signal=", 0), 0u);
    PBclearError();
  }
}

}  // namespace
