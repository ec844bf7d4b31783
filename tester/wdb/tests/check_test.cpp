// Consistency checker: a clean database gives zero counts; a table of
// databases with one seeded fault each gives exactly the expected findings
// (check numbers and parameters) and counts; the message limit, the full
// switch, the report, the first report of a database never checked, the
// scalar limit and the counts stored in wdb.h.
#include "tester/wdb/check.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/util/tests/util_test.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/message.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Builds a small database that the checker accepts, damages it in one place, runs WDBcheck and
// compares the outcome with what that damage must give. WDBcheck leaves its findings as messages
// and four counters in the database, and findings() and counts() read them back. Checker holds the
// database and the helpers that shape it. CheckerCases opens these helpers to the table kCases,
// whose faults and expectations are functions because signal, plate and row ids are known only
// once a case's database has been built.
constexpr int kMask = WDB_PINS | WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_ATE | WDB_MESSAGES;

struct Finding {
  int code;
  std::vector<int> values;  // parameter values in order
  bool operator==(const Finding& o) const { return code == o.code && values == o.values; }
};

// Findings are compared as text so that a failed comparison prints both lists in full: code 20
// with the value 5 becomes "[20 5]", and no findings give an empty string.
std::string show(const std::vector<Finding>& fs) {
  std::string s;
  for (const Finding& f : fs) {
    s += "[" + std::to_string(f.code);
    for (int v : f.values) s += " " + std::to_string(v);
    s += "]";
  }
  return s;
}

class Checker : public ::testing::Test {
 protected:
  void SetUp() override { build((tmp_ / "db").string()); }
  // A database of three signals, one per direction, and a time plate P with
  // an input, an output and a bidirectional channel, used by one vector row.
  void build(const std::string& dir) {
    dir_ = dir;
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
    in_ = add("IN1", 0);
    out_ = add("OUT1", 1);
    bi_ = add("BI1", 2);
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr("P");
    plate_ = WDBtimePlateInsert(db_, p);
    ASSERT_GE(plate_, 0);
    // The row below sets no signal states, and the states chosen for these three channels demand
    // none, so the database starts without findings. Cases append 'S' or 'R' to a channel to make
    // this same row faulty.
    channel(0, 0, in_, {{0, 'D'}, {50, 'U'}});
    channel(1, 1, out_, {{0, 'X'}, {60, 'L'}});
    channel(2, 2, bi_, {{0, 'D'}, {70, 'L'}});
    row_ = row(-1, 0, WDB_ROW_VECTOR, plate_);
  }
  void TearDown() override {
    // The switch is global, so it is put back here, where it is reached even when a test that
    // turned it off ends early.
    fullWDBcheck = 1;
    if (db_ >= 0) WDBclose(db_);
  }
  int add(const char* name, int dir) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(name);
    r->direction = static_cast<char>(dir);
    return WDBsignalAdd(db_, r);
  }
  WDBtimePlate* plate() { return WDBtimePlateInqByID(db_, plate_); }
  void channel(int c, int dir, int sig, std::initializer_list<std::pair<int, char>> edges) {
    WDBtimePlate* p = plate();
    if (sig >= 0) {
      ASSERT_EQ(WDBlistInsert(&p->signalLists, c, sig), 0);
    }
    // With sig -1 nothing enters the lists, so the count is raised by hand. Otherwise the channel
    // would lie past the signal lists, which is a separate case of check 23.
    if (c >= p->signalLists.used) p->signalLists.used = static_cast<short>(c + 1);
    p->signalLists.tags[c] = static_cast<char>(dir);
    for (auto [t, s] : edges) ASSERT_EQ(WDBtimeStateInsert(p, 0, c, -1, ltoTIME(t), s), 0);
    WDBtimePlateComputeMap(db_, p);
  }
  // A row at pos; states are (signal, side 0 input / 1 output, code).
  int row(int sub, int pos, int type, int tp, std::initializer_list<std::array<int, 3>> states = {}) {
    WDBpatternRow* r = WDBpatternNew(db_);
    for (auto [sig, side, code] : states) {
      WDBsignalRec* x = WDBsignalInqByID(db_, sig);
      // A bidirectional signal has two columns in a row, so {bi_, 0, 2} and {bi_, 1, 3} set two
      // independent states of the same signal.
      WDBrowSetState(r, side ? x->outputColumn : x->inputColumn, code);
    }
    r->setType(type);
    r->setRepeat(1);
    r->setTimePlate(static_cast<int16_t>(tp));
    WDBkey key = zeroKey;
    key.rows = pos;
    int id = WDBpatternInsert(db_, sub, &key, WDB_BY_ROW, r);
    // The insert does not take over the record: it is freed here, and only the row id goes back to
    // the caller.
    WDBpatternFree(db_, r);
    return id;
  }
  void remove_member(int group, int id) {
    WDBidList& m = WDBsignalInqByID(db_, group)->members;
    for (int i = 0; i < m.len; ++i)
      if (m.ids[i] == id) {
        // Closes the gap while keeping the order of the remaining ids. Only the first occurrence
        // is removed, and an id that is not in the group leaves the list unchanged.
        for (int j = i + 1; j < m.len; ++j) m.ids[j - 1] = m.ids[j];
        --m.len;
        return;
      }
  }
  std::vector<Finding> findings() {
    std::vector<Finding> out;
    // WDBmessageNext is given only the slot, so the position of the walk is kept outside this
    // loop; no second walk over the same database may start inside it.
    for (WDBmessage* m = WDBmessageFirst(db_, 2); m; m = WDBmessageNext(db_)) {
      Finding f{m->code, {}};
      for (int i = 0; i < m->paramCount; ++i) f.values.push_back(m->params[i].value);
      out.push_back(f);
    }
    return out;
  }
  std::vector<int> counts() {
    WDBcheckStatus* s = WDBinqStatus(db_);
    return {s->patternErrors, s->timingErrors, s->patternWarnings, s->timingWarnings};
  }
  kyp::test::TempDir tmp_;
  std::string dir_;
  int db_ = -1, in_ = -1, out_ = -1, bi_ = -1, plate_ = -1, row_ = -1;
};

TEST_F(Checker, CleanDatabaseHasNoFindings) {
  ASSERT_EQ(WDBcheck(db_, 1, 1, nullptr, 100), 0);
  EXPECT_EQ(show(findings()), "");
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
  // The counts are stored in wdb.h.
  ASSERT_EQ(WDBclose(db_), 0);
  int32_t header[4], status[4];
  ASSERT_EQ(ReadWDBheader(dir_.c_str(), header, status, nullptr), 1);
  EXPECT_EQ(status[0], 0);
  EXPECT_EQ(status[3], 0);
  db_ = -1;
}

// One seeded fault per case: the fault, whether the pattern phase runs, the
// findings expected (code and parameter values in order) and the counts
// (pattern errors, timing errors, pattern warnings, timing warnings).
class CheckerCases;
// Both functions receive the fixture, and expect runs after the fault and the check, so it can
// refer to what the fault created, such as the id of a new plate.
struct Seeded {
  const char* name;
  std::function<void(CheckerCases&)> fault;
  // When false, the pattern phase is skipped and run() expects -1 for both pattern counts,
  // whatever the counts below say for them.
  bool patterns;
  std::function<std::vector<Finding>(CheckerCases&)> expect;
  std::vector<int> counts;
};

// The using declarations make protected helpers public. The lambdas in kCases are not members of
// the fixture and could not call them otherwise; the accessors serve the same purpose for the ids.
class CheckerCases : public Checker {
 public:
  using Checker::add;
  using Checker::channel;
  using Checker::plate;
  using Checker::remove_member;
  using Checker::row;
  int db() const { return db_; }
  int in() const { return in_; }
  int out() const { return out_; }
  int bi() const { return bi_; }
  int tp() const { return plate_; }
  int firstRow() const { return row_; }
  void run(const Seeded& c) {
    SCOPED_TRACE(c.name);
    c.fault(*this);
    ASSERT_EQ(WDBcheck(db_, 1, c.patterns ? 1 : 0, nullptr, 100), 0) << qrbtest::dump_error_stack();
    EXPECT_EQ(show(findings()), show(c.expect(*this)));
    std::vector<int> want = c.counts;
    if (!c.patterns) want[0] = want[2] = -1;
    EXPECT_EQ(counts(), want);
  }
};

// The order inside an expectation matters, because messages are compared in the order they are
// read back. That order does not follow the check numbers: 21 comes before 19 in one case.
const Seeded kCases[] = {
    {"15 no time plates",
     [](CheckerCases& t) { WDBtimePlateDelete(t.db(), t.tp()); }, false,
     [](CheckerCases&) { return std::vector<Finding>{{15, {}}}; }, {0, 0, 0, 1}},
    {"18 scalar not in ALL", [](CheckerCases& t) { t.remove_member(WDB_ALL, t.in()); }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{18, {t.in()}}}; }, {0, 1, 0, 0}},
    {"20 input not in ALLINPUT", [](CheckerCases& t) { t.remove_member(WDB_ALLINPUT, t.in()); }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{20, {t.in()}}}; }, {0, 1, 0, 0}},
    {"21 and 19", [](CheckerCases& t) {
       t.remove_member(WDB_ALLOUTPUT, t.out());
       t.remove_member(WDB_ALLBIDIR, t.bi());
     }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{21, {t.out()}}, {19, {t.bi()}}}; }, {0, 2, 0, 0}},
    {"17 output in ALLINPUT",
     [](CheckerCases& t) { WDBidInsert(&WDBsignalInqByID(t.db(), WDB_ALLINPUT)->members, t.out()); }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{17, {WDB_ALLINPUT, t.out()}}}; }, {0, 1, 0, 0}},
    {"23 states without signals", [](CheckerCases& t) { t.channel(3, 0, -1, {{0, 'D'}}); }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{23, {t.tp(), 3}}}; }, {0, 1, 0, 0}},
    {"23 states on a track past the signal lists",
     [](CheckerCases& t) { ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, t.plate()->signalLists.used, -1, ltoTIME(0), 'D'), 0); },
     false, [](CheckerCases& t) { return std::vector<Finding>{{23, {t.tp(), t.plate()->signalLists.used}}}; },
     {0, 1, 0, 0}},
    {"22 empty channel before a used one", [](CheckerCases& t) {
       t.channel(3, 0, -1, {});
       t.channel(4, 0, -1, {{0, 'D'}});
     }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{22, {t.tp(), 3}}, {23, {t.tp(), 4}}}; }, {0, 2, 0, 0}},
    {"24 and 9: a second input channel without states", [](CheckerCases& t) { t.channel(3, 0, t.in(), {}); }, false,
     [](CheckerCases& t) {
       return std::vector<Finding>{{9, {t.tp(), 3, t.in()}}, {24, {t.tp(), 3, t.in(), 0}}};
     },
     {0, 2, 0, 0}},
    {"28 equal times", [](CheckerCases& t) { ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 0, -1, ltoTIME(50), 'D'), 0); },
     false, [](CheckerCases& t) { return std::vector<Finding>{{28, {t.tp(), 0, t.in(), 0}}}; }, {0, 0, 0, 1}},
    {"29 decreasing times", [](CheckerCases& t) {
       ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 0, -1, ltoTIME(30), 'D'), 0);
       // The channel now runs 0, 50, 30, 20, with two steps backwards, 50 to 30 and 30 to 20, and
       // still gives a single error.
       ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 0, -1, ltoTIME(20), 'U'), 0);  // only the first pair counts
     },
     false, [](CheckerCases& t) { return std::vector<Finding>{{29, {t.tp(), 0, t.in(), 0}}}; }, {0, 1, 0, 0}},
    {"25 drive state on an output channel",
     [](CheckerCases& t) { ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 1, -1, ltoTIME(80), 'D'), 0); }, false,
     [](CheckerCases& t) { return std::vector<Finding>{{25, {t.tp(), 1, t.out(), 1}}}; }, {0, 1, 0, 0}},
    {"26 output signal in an input channel", [](CheckerCases& t) {
       // Channel 0 now lists both IN1 and OUT1. OUT1 keeps its own channel 1 as well, so no error
       // for a missing output channel joins the 26.
       ASSERT_EQ(WDBlistInsert(&t.plate()->signalLists, 0, t.out()), 0);
       WDBtimePlateComputeMap(t.db(), t.plate());
     },
     false, [](CheckerCases& t) { return std::vector<Finding>{{26, {t.tp(), 0, t.out(), t.in(), 0}}}; },
     {0, 1, 0, 0}},
    {"11 not 26: input served only by an output channel", [](CheckerCases& t) {
       WDBtimePlate* p = t.plate();
       // Emptying list 0 leaves IN1 only in output channel 1. That is reported as a missing input
       // channel, 11, and not as a direction mismatch, 26. Channel 0 still has its states but no
       // signal, which adds the 23.
       p->signalLists.lists[0].len = 0;
       ASSERT_EQ(WDBlistInsert(&p->signalLists, 1, t.in()), 0);
       WDBtimePlateComputeMap(t.db(), p);
     },
     false, [](CheckerCases& t) { return std::vector<Finding>{{11, {t.tp(), t.in()}}, {23, {t.tp(), 0}}}; },
     {0, 2, 0, 0}},
    {"14 vector row without a time plate", [](CheckerCases& t) { t.row(-1, 1, WDB_ROW_VECTOR, -1); }, true,
     [](CheckerCases&) { return std::vector<Finding>{{14, {-1, 1, -99}}}; }, {1, 0, 0, 0}},
    {"30 and 10: an empty subroutine nobody calls", [](CheckerCases& t) { WDBsubrNew(t.db(), "lonely"); }, true,
     [](CheckerCases&) { return std::vector<Finding>{{10, {0}}, {30, {0}}}; }, {0, 0, 2, 0}},
    {"41 unused time plate", [](CheckerCases& t) {
       // Q is used by no row and has no channels, so one new plate gives a pattern warning, 41,
       // and three timing errors, one for each signal of the database.
       WDBtimePlate* q = WDBtimePlateNew();
       q->name = PBcopyStr("Q");
       WDBtimePlateInsert(t.db(), q);
     },
     true,
     [](CheckerCases& t) {
       int q = t.tp() + 1;  // the new plate has no channels for the three signals
       return std::vector<Finding>{{11, {q, t.in()}}, {12, {q, t.out()}}, {13, {q, t.bi()}}, {41, {q}}};
     },
     {0, 3, 1, 0}},
    {"3 missing input on a drive channel", [](CheckerCases& t) {
       ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 0, -1, ltoTIME(90), 'S'), 0);
     },
     true, [](CheckerCases& t) { return std::vector<Finding>{{3, {-1, 0, t.firstRow(), t.in()}}}; }, {1, 0, 0, 0}},
    {"4 missing output on a compare channel",
     [](CheckerCases& t) { ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 1, -1, ltoTIME(90), 'R'), 0); }, true,
     [](CheckerCases& t) { return std::vector<Finding>{{4, {-1, 0, t.firstRow(), t.out()}}}; }, {1, 0, 0, 0}},
    {"0 output data without a compare event", [](CheckerCases& t) { t.row(-1, 1, WDB_ROW_VECTOR, t.tp(), {{t.out(), 1, 2}}); },
     true, [](CheckerCases& t) { return std::vector<Finding>{{0, {-1, 1, -99, t.out()}}}; }, {0, 0, 1, 0}},
    {"44 bidirectional '1' on a drive-only channel", [](CheckerCases& t) {
       ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 2, -1, ltoTIME(90), 'S'), 0);
       // Code 2 on the output side of BI1 is the '1' that check 44 refuses. The next case puts
       // code 4, the 'X', in the same column; that counts as input data, so only row 0 is reported
       // there.
       t.row(-1, 1, WDB_ROW_VECTOR, t.tp(), {{t.bi(), 1, 2}, {t.in(), 0, 1}});
     },
     true, [](CheckerCases& t) {
       // Row 0 has no bidirectional data on a drive channel: 3; row 1 has '1' in the output column: 44.
       return std::vector<Finding>{{3, {-1, 0, t.firstRow(), t.bi()}}, {44, {-1, 1, -99, t.bi()}}};
     },
     {2, 0, 0, 0}},
    {"bidirectional 'X' on a drive-only channel is input data", [](CheckerCases& t) {
       ASSERT_EQ(WDBtimeStateInsert(t.plate(), 0, 2, -1, ltoTIME(90), 'S'), 0);
       t.row(-1, 1, WDB_ROW_VECTOR, t.tp(), {{t.bi(), 1, 4}, {t.in(), 0, 1}});
     },
     true, [](CheckerCases& t) { return std::vector<Finding>{{3, {-1, 0, t.firstRow(), t.bi()}}}; },
     {1, 0, 0, 0}},
    {"37 scan row without scan runs", [](CheckerCases& t) { t.row(-1, 1, WDB_ROW_SCAN, t.tp()); }, true,
     [](CheckerCases&) { return std::vector<Finding>{{37, {-1, 1, -99}}}; }, {1, 0, 0, 0}},
};

TEST_F(CheckerCases, OneSeededFaultEach) {
  int k = 0;
  for (const Seeded& c : kCases) {
    // A fresh database per case.
    ASSERT_EQ(WDBclose(db_), 0);
    build((tmp_ / ("case" + std::to_string(k++))).string());
    // Rows made by a case get their ids filled in where the expectation says -99.
    Seeded local = c;
    // A separate copy is needed because the lambda replaces local.expect; calling that member from
    // inside would call the lambda itself again.
    auto expect = c.expect;
    local.expect = [this, expect](CheckerCases& t) {
      std::vector<Finding> fs = expect(t);
      for (Finding& f : fs)
        for (int& v : f.values)
          if (v == -99) {
            WDBkey key = zeroKey;
            key.rows = f.values[1];
            // The first two values give the subroutine and the row position, so {14, {-1, 1, -99}}
            // takes the id of row 1 of pattern -1. If the row is not there the value becomes -1.
            WDBpatternRow* r = WDBpatternInqRow(db_, f.values[0], &key, WDB_BY_ROW);
            v = r ? r->rowId() : -1;
            if (r) WDBpatternFree(db_, r);
          }
      return fs;
    };
    run(local);
  }
}

TEST_F(Checker, LimitKeepsCountsExactAndFullSwitch) {
  int a = add("IN2", 0), b = add("IN3", 0);
  for (int id : {in_, a, b}) remove_member(WDB_ALLINPUT, id);
  ASSERT_EQ(WDBcheck(db_, 1, 0, nullptr, 1), 0);
  // One message per check number; the counts hold all five: three missing
  // from ALLINPUT, and IN2 and IN3 need an input slot in P.
  EXPECT_EQ(show(findings()), show({{20, {in_}}, {11, {plate_, a}}}));
  EXPECT_EQ(counts()[1], 5);
  // Without the full switch, no coverage checks.
  LimitCheckOfPIFdevelopedWDB(0);
  ASSERT_EQ(WDBcheck(db_, 1, 0, nullptr, 1), 0);
  // Group membership is still checked, so the three 20 errors remain of the five and only the two
  // coverage errors drop out. The limit of 1 keeps a single message for them.
  EXPECT_EQ(counts()[1], 3);
  EXPECT_EQ(findings().size(), 1u);
}

TEST_F(Checker, ReportAndFirstReport) {
  // Never checked: a full run with limit 0 and its empty report.
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(WDBcheck(db_, 0, 0, f, 5), 0);
  // Moving to the start is also what permits reading after writing on the same stream.
  std::rewind(f);
  char buf[4096] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  EXPECT_EQ(std::string(buf, n), "no checker messages stored in database\n");
  // Zeros instead of -1 in the pattern counts show that the pattern phase ran, although both
  // switches were passed as 0.
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
  std::fclose(f);
  // A finding and a long wording wrapped at 72 columns, continuation indent 3.
  remove_member(WDB_ALLINPUT, in_);
  ASSERT_EQ(WDBtimeStateInsert(plate(), 0, 0, -1, ltoTIME(50), 'D'), 0);
  f = std::tmpfile();
  ASSERT_EQ(WDBcheck(db_, 1, 1, f, 5), 0);
  std::rewind(f);
  n = std::fread(buf, 1, sizeof buf - 1, f);
  // The length n cuts off anything the earlier report left in buf. The report numbers slots from
  // 1, so channel 0 appears as slot 1.
  EXPECT_EQ(std::string(buf, n),
            "error: signal IN1 is not in group ALLINPUT\n"
            "warning: redundant times in slot 1 (signal IN1, INPUT) in timplate P\n");
  std::fclose(f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(WDBreportCheckMessages(db_, stdout), 0);
  std::fflush(stdout);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("redundant times"), std::string::npos);
  EXPECT_EQ(WDBreportCheckMessages(db_, nullptr), 0);
  // Checking patterns only (timing 0) leaves messages and counts.
  std::vector<int> before = counts();
  ASSERT_EQ(WDBcheck(db_, 0, 1, nullptr, 5), 0);
  EXPECT_EQ(counts(), before);
}

// A scan row's bidirectional columns survive a cycle query, a save and a
// reopen (the row page is flushed after the query).
TEST_F(Checker, ScanRowBidirectionalStatesSurviveCycleQueryAndFlush) {
  // BI1 gets different codes in its two columns, 2 for input and 3 for output, so a column that is
  // lost or swapped shows up below.
  int r = row(-1, 1, WDB_ROW_SCAN, plate_, {{bi_, 0, 2}, {bi_, 1, 3}, {in_, 0, 1}});
  ASSERT_GE(r, 0);
  WDBkey key = zeroKey;
  key.cycles = 1;
  WDBpatternRow* q = WDBpatternInqRow(db_, -1, &key, WDB_BY_CYCLE);
  ASSERT_NE(q, nullptr);
  WDBpatternFree(db_, q);
  ASSERT_EQ(WDBsave(db_), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  key = zeroKey;
  key.rows = 1;
  WDBpatternRow* back = WDBpatternInqRow(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(back, nullptr);
  WDBsignalRec* b = WDBsignalInqByID(db_, bi_);
  EXPECT_EQ(back->type(), WDB_ROW_SCAN);
  EXPECT_EQ(WDBrowState(back, b->inputColumn), 2);
  EXPECT_EQ(WDBrowState(back, b->outputColumn), 3);
  EXPECT_EQ(WDBrowState(back, WDBsignalInqByID(db_, in_)->inputColumn), 1);
  WDBpatternFree(db_, back);
}

TEST_F(Checker, TooManySignalsIsRefusedBeforeCollecting) {
  // "ALL" lists IN1 over and over: 16387 scalars in all.
  for (int k = 0; k < 16384; ++k) ASSERT_EQ(WDBidInsert(&WDBsignalInqByID(db_, WDB_ALL)->members, in_), 0);
  // Starts from an empty error stack, so the text found below must come from this call of the
  // checker.
  PBclearError();
  EXPECT_EQ(WDBcheck(db_, 1, 0, nullptr, 1), -2);
  EXPECT_NE(qrbtest::dump_error_stack().find("too many signals"), std::string::npos)
      << qrbtest::dump_error_stack();
}

}  // namespace
