// Messages part: headers and their versions, parameters and formatting,
// refused texts, damaged records, clearing (its new file beside the old one
// and a clear killed before the rename), the position index, the message
// index's row chains, object keys, and a seeded fuzz of both readers.
#include "tester/wdb/message.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/msgindex.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// The fixture gives each test a new writable database in its own temporary directory. Messages go
// in two stages: parameters are queued on the database, then an insert turns the queue into one
// record. Tests read back through First, Next, Find and the indexes, or compare the raw file text
// in the working copy or the database directory. Most damage is written while the database is
// closed, because the next open must pick it up. First and Next share a position kept per
// database, so one scan runs at a time.
constexpr int kMask = WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_MESSAGES;

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

WDBmsgParam num(int kind, int v) { return WDBmsgParam{kind, v, 0, nullptr}; }

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read-only opens make working copies in the library's temporary directory.
    setQRB_tmpdir(tmp_.path().c_str());
    dir_ = (tmp_ / "db").string();
    open();
  }
  void TearDown() override {
    // Tests that close the database themselves set db_ to -1, so it is not closed twice.
    if (db_ >= 0) WDBclose(db_);
  }
  void open(int writable = 1) {
    db_ = WDBopen(dir_.c_str(), writable, 8, 8, kMask);
    // A fatal assertion in a helper leaves only the helper; the test goes on with a negative db_,
    // which TearDown then skips.
    ASSERT_GE(db_, 0);
  }
  void reopen() {
    ASSERT_EQ(WDBclose(db_), 0);
    open();
  }
  // Queues the parameters in order and then writes the record. A refused parameter ends the call
  // with -2 before anything is inserted.
  int insert(int kind, int code, std::initializer_list<WDBmsgParam> ps) {
    for (const WDBmsgParam& p : ps) {
      WDBmsgParam q = p;
      // Kind 6 text is handed over as a heap copy that is not freed here, whereas kind 9 passes
      // the caller's own pointer.
      if (q.kind == 6) q.text = PBcopyStr(q.text);
      if (WDBmessageParam(db_, &q) != 0) return -2;
    }
    return WDBmessageInsert(db_, kind, code);
  }
  // The name goes in the first text slot and the wording in the second; the other slots stay null.
  // The upper bound is the largest int, and fields not set here are zero.
  int text(int kind, int code, const char* name, const char* wording) {
    WDBmessageText t{};
    t.kind = kind;
    t.code = code;
    t.high = 2147483647;
    t.texts[0] = const_cast<char*>(name);
    t.texts[1] = const_cast<char*>(wording);
    return WDBmessageTextInsert(db_, &t);
  }
  // Wraps a wording in a temporary text so that no stored text is needed, and turns a null result
  // into a printable string for comparison.
  std::string format(const WDBmessage* m, const char* wording) {
    WDBmessageText t{};
    t.texts[1] = const_cast<char*>(wording);
    const char* f = WDBmessageFormat(db_, m, &t, 1);
    return f ? f : "(null)";
  }
  kyp::test::TempDir tmp_;
  // The working copy the open database reads and writes.
  std::string work() const { return openDBs[db_].path; }
  std::string dir_;
  int db_ = -1;
};

TEST_F(Messages, NewFilesHaveHeadersAndTheOpeningTime) {
  EXPECT_EQ(slurp(work() + "/wdb.mt"), "MESSAGETEXT 2\n");
  std::string m = slurp(work() + "/wdb.m");
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  // Year and month are compared as tm holds them, years since 1900 and months from zero. Later
  // fields are left out because the clock moves between the open and this check. The closing blank
  // stops month 1 from matching 11.
  std::string prefix = "MESSAGES 2 " + std::to_string(lt.tm_year) + " " + std::to_string(lt.tm_mon) + " ";
  EXPECT_EQ(m.rfind(prefix, 0), 0u) << m;
  EXPECT_EQ(m.back(), '\n');
  EXPECT_EQ(WDBmessageFirst(db_, -1), nullptr);
  EXPECT_EQ(WDBmessageTimeStamp(db_)->year, lt.tm_year);
}

TEST_F(Messages, HeaderVersions) {
  ASSERT_EQ(insert(1, 1, {num(10, 5)}), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  // A readable older version is rebuilt empty, with its message.
  std::ofstream(dir_ + "/wdb.m") << "MESSAGES 1 99 2 4 13 5 21 \n1 1 0 \n";
  open();
  // Capturing starts after the open and still sees the notice, so the rebuild happens at the first
  // read and not at open.
  testing::internal::CaptureStderr();
  EXPECT_EQ(WDBmessageFirst(db_, -1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "...Updating message file from version 1 to 2\n");
  EXPECT_EQ(slurp(dir_ + "/wdb.mt"), "MESSAGETEXT 2\n");
  EXPECT_EQ(slurp(work() + "/wdb.m").rfind("MESSAGES 2 ", 0), 0u);
  std::string rebuilt = slurp(work() + "/wdb.m");
  // One newline means only the header is left: the old message was dropped, not converted.
  EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), '\n'), 1);
  // A newer version or a foreign keyword is an error and leaves the files.
  for (const char* head : {"MESSAGES 3 99 2 4 13 5 21 \n1 1 0 \n", "GARBAGE\n1 1 0 \n", ""}) {
    ASSERT_EQ(WDBclose(db_), 0);
    std::ofstream(dir_ + "/wdb.m", std::ios::trunc) << head;
    std::ofstream(dir_ + "/wdb.mt", std::ios::trunc) << "MESSAGETEXT 2\n1 1 0 0 5\n\"a\"\n\"\"\n\"\"\n\"\"\n\"\"\n";
    open();
    if (!*head) continue;  // an empty file gets its header at open
    EXPECT_EQ(WDBmessageFirst(db_, -1), nullptr) << head;
    // A null message also means the end of the file; this flag tells an error from that.
    EXPECT_EQ(wdbMessageError, 1) << head;
    EXPECT_EQ(slurp(dir_ + "/wdb.m"), head);
    // The text file must survive too, although its own header is valid and only the message file
    // is refused.
    EXPECT_NE(slurp(dir_ + "/wdb.mt").find("\"a\""), std::string::npos);
  }
}

TEST_F(Messages, ParametersRoundTripAndFormat) {
  int sig = WDBsignalAdd(db_, [] {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr("clk");
    r->direction = 0;
    return r;
  }());
  ASSERT_GE(sig, 0);
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("tp1");
  int tp = WDBtimePlateInsert(db_, p);
  ASSERT_EQ(insert(3, 7, {WDBmsgParam{6, 0, 0, const_cast<char*>("own text")},
                          WDBmsgParam{9, 0, 0, const_cast<char*>("caller's")}, WDBmsgParam{11, 1, 500000000, nullptr},
                          num(7, 0), num(0, sig), num(0, 4242), num(1, tp), num(1, 999), num(2, -1), num(12, 2),
                          num(12, 5), num(13, 77), num(14, 78), num(4, 3), num(5, 3), num(10, -4), num(17, 1)}),
            0);
  reopen();
  WDBmessage* m = WDBmessageFirst(db_, 3);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->paramCount, 17);
  EXPECT_STREQ(m->params[0].text, "own text");
  EXPECT_STREQ(m->params[1].text, "caller's");
  EXPECT_EQ(m->params[2].value, 1);
  EXPECT_EQ(m->params[2].value2, 500000000);
  EXPECT_EQ(m->params[16].kind, 17);
  // Parameters count from one. Kind 11 joins its two values, 1 and 500000000 billionths, into
  // 1.5mS. Kind 7 prints its value plus one, so 0 gives 1. Ids 4242 and 999 match nothing and
  // print as deleted, and kind 2 with -1 prints main.
  EXPECT_EQ(format(m, "@1|@2|@3|@4|@5|@6|@7|@8|@9"),
            "own text|caller's|1.5mS|1|clk|<deleted>|tp1|<deleted>|main");
  WDBmessage shifted = *m;
  // Only the pointer moves, so @1 to @8 now reach the tenth to the seventeenth parameter. The
  // array still belongs to m and is not freed here.
  shifted.params = m->params + 9;
  shifted.paramCount = 8;
  // Kind 12 prints a direction: 2 gives BIDIR and 5, which names none, gives an empty string. Kind
  // 17 prints nothing either.
  EXPECT_EQ(format(&shifted, "@1|@2|@3|@4|@5|@6|@7|@8"), "BIDIR||<unknown>|<unknown>|<deleted>|<deleted>|-4|");
  // "@" cases copied as they stand.
  WDBmessage none{3, 7, 0, m->params};
  EXPECT_EQ(format(&none, "a @1 b @"), "a @1 b @");
  // Numbering starts at 1, so @0 is plain text. In @@1 the first sign is copied and the second
  // starts the parameter.
  EXPECT_EQ(format(&shifted, "@0 @@1 x@"), "@0 @BIDIR x@");
  EXPECT_EQ(format(m, nullptr), "(null)");
  std::string longer(600, 'w');
  // A wording of 600 characters is cut to 511 instead of being refused.
  EXPECT_EQ(format(m, longer.c_str()).size(), 511u);
  EXPECT_EQ(WDBmessageCount(db_, -1), 1);
  EXPECT_EQ(WDBmessageCount(db_, 2), 0);
}

TEST_F(Messages, PendingLimitAndRefusedTexts) {
  for (int k = 0; k < 20; ++k) {
    WDBmsgParam p = num(10, k);
    ASSERT_EQ(WDBmessageParam(db_, &p), 0);
  }
  WDBmsgParam extra = num(10, 20);
  // The queue holds 20 parameters. The 21st is refused without losing the others, as the insert
  // below stores all 20.
  EXPECT_EQ(WDBmessageParam(db_, &extra), -2);
  ASSERT_EQ(WDBmessageInsert(db_, 0, 1), 0);
  WDBmessage* m = WDBmessageFirst(db_, -1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->paramCount, 20);
  EXPECT_EQ(m->params[19].value, 19);
  std::string before = slurp(dir_ + "/wdb.m");
  // Each text is refused: an empty one, one with a quote, which delimits texts in the file, and
  // one with a newline, which would split a record.
  for (const char* bad : {"", "say \"hi\"", "two\nlines"}) {
    // A good parameter is queued before the bad one, so the refusal has something to discard; the
    // insert further down shows that none of it leaks into the next message.
    EXPECT_EQ(insert(0, 2, {num(10, 1), WDBmsgParam{9, 0, 0, const_cast<char*>(bad)}}), -2) << bad;
    EXPECT_EQ(insert(0, 2, {WDBmsgParam{6, 0, 0, const_cast<char*>(bad)}}), -2) << bad;
  }
  EXPECT_EQ(slurp(dir_ + "/wdb.m"), before);
  // The pending list was emptied by the refusals.
  ASSERT_EQ(WDBmessageInsert(db_, 0, 3), 0);
  EXPECT_EQ(WDBmessageFind(db_, 0, 3)->paramCount, 0);
  std::string textsBefore = slurp(dir_ + "/wdb.mt");
  std::string longText(510, 'x');
  // The limit lies between 509 characters, accepted below, and 510, refused here.
  EXPECT_EQ(text(0, 1, "n", longText.c_str()), -2);
  EXPECT_EQ(text(0, 1, "quote\"", "w"), -2);
  EXPECT_EQ(text(0, 1, "n", "line\nend"), -2);
  EXPECT_EQ(slurp(dir_ + "/wdb.mt"), textsBefore);
  EXPECT_EQ(text(0, 1, "n", std::string(509, 'y').c_str()), 0);
  WDBmessageText t;
  ASSERT_EQ(WDBmessageTextFind(db_, 0, 1, &t), 0);
  EXPECT_EQ(std::string(t.texts[1]), std::string(509, 'y'));
  // Unset slots are written as empty quoted strings and read back as null.
  EXPECT_EQ(t.texts[2], nullptr);
  WDBmessageFreeText(&t);
  EXPECT_EQ(WDBmessageTextFind(db_, 0, 9, &t), -2);
  // A failed search marks the caller's text with code -1, even though the structure was left
  // uninitialized or held an earlier result.
  EXPECT_EQ(t.code, -1);
}

TEST_F(Messages, DamagedCountsStopTheScan) {
  ASSERT_EQ(WDBclose(db_), 0);
  std::string head = "MESSAGES 2 99 2 4 13 5 21 \n";
  std::string many = "1 1 21";
  // The record really carries the 21 parameters it claims, so only the limit of 20 makes it bad.
  for (int k = 0; k < 21; ++k) many += " 10 " + std::to_string(k);
  std::ofstream(dir_ + "/wdb.m", std::ios::trunc) << head << "1 1 1 10 5 \n" << many << " \n1 1 0 \n";
  std::string mt = "MESSAGETEXT 2\n1 1 21";
  for (int k = 0; k < 21; ++k) mt += " 10";
  std::ofstream(dir_ + "/wdb.mt", std::ios::trunc) << mt << " 0 5\n\"a\"\n\"\"\n\"\"\n\"\"\n\"\"\n";
  open();
  WDBmessage* m = WDBmessageFirst(db_, -1);
  ASSERT_NE(m, nullptr);
  // The scan ends at the bad record and does not skip ahead to the valid one behind it.
  EXPECT_EQ(WDBmessageNext(db_), nullptr);
  EXPECT_EQ(wdbMessageError, 1);
  WDBmessageText t;
  EXPECT_EQ(WDBmessageTextFind(db_, 1, 1, &t), -2);
  EXPECT_EQ(wdbMessageError, 1);
}

TEST_F(Messages, ClearWritesBesideTheTargetAndKeepsTheRest) {
  // Two messages share kind 2 and code 7. With code 8 of the same kind and code 7 of another, this
  // shows that the clear needs both to match and removes every match.
  for (int code : {7, 8, 7}) ASSERT_EQ(insert(2, code, {num(10, code)}), 0);
  ASSERT_EQ(insert(1, 7, {num(10, 1)}), 0);
  ASSERT_EQ(text(2, 7, "a", "b"), 0);
  ASSERT_EQ(text(2, 8, "a", "b"), 0);
  ASSERT_EQ(text(1, 7, "c", "d"), 0);
  // The header line without its newline; the clear must carry the original time over, not write a
  // new one.
  std::string stamp = slurp(work() + "/wdb.m").substr(0, slurp(work() + "/wdb.m").find('\n'));
  std::string cwd = fs::current_path().string();
  ASSERT_EQ(WDBmessageClear(db_, 2, 7), 0);
  EXPECT_FALSE(fs::exists(cwd + "/.msg"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work())) names.push_back(e.path().filename().string());
  // Directory iteration leaves out the dot entries, so a name starting with a dot can only be a
  // leftover.
  for (const std::string& n : names) EXPECT_NE(n[0], '.') << "scratch file left: " << n;
  std::string m = slurp(work() + "/wdb.m");
  // A record is kind, code and parameter count, then a kind and value for each parameter, with a
  // blank before the newline. The remaining messages keep their order.
  EXPECT_EQ(m, stamp + "\n2 8 1 10 8 \n1 7 1 10 1 \n");
  EXPECT_EQ(slurp(work() + "/wdb.mt"), "MESSAGETEXT 2\n1 7 0 0 2147483647\n\"c\"\n\"d\"\n\"\"\n\"\"\n\"\"\n");
  // Appending goes on after the clear.
  ASSERT_EQ(insert(3, 3, {}), 0);
  // Two messages survived the clear and one was added, so the append reached the new file and not
  // the replaced one.
  EXPECT_EQ(WDBmessageCount(db_, -1), 3);
  // A read-only database clears its working copies, not the directory.
  ASSERT_EQ(WDBclose(db_), 0);
  open(0);
  ASSERT_EQ(WDBmessageClear(db_, -1, -1), 0);
  EXPECT_EQ(WDBmessageCount(db_, -1), 0);
  EXPECT_EQ(slurp(dir_ + "/wdb.m"), stamp + "\n2 8 1 10 8 \n1 7 1 10 1 \n3 3 0 \n");
  std::string saved = (tmp_ / "saved").string();
  fs::create_directories(saved);
  // Saving copies the cleared working files to the given directory, so the text file there holds
  // only its header.
  ASSERT_EQ(WDBmessageSave(db_, saved.c_str()), 0);
  EXPECT_EQ(slurp(saved + "/wdb.mt"), "MESSAGETEXT 2\n");
}

TEST_F(Messages, KilledClearLeavesOldOrNew) {
  // Kinds alternate 0, 1, 0, 1, 0, so clearing kind 1 with any code leaves codes 0, 2 and 4.
  for (int k = 0; k < 5; ++k) ASSERT_EQ(insert(k % 2, k, {num(10, k)}), 0);
  ASSERT_EQ(text(1, 1, "a", "b"), 0);
  std::string oldM = slurp(work() + "/wdb.m"), oldT = slurp(work() + "/wdb.mt");
  for (int step = 0; step < 4; ++step) {
    // Flushing first leaves the child no buffered output to write a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // A static can be used in the lambda without a capture, and after the fork the child sets
      // only its own copy.
      static int target;
      target = step;
      wdb::safeFileHook = [](int s) {
        if (s == target) _exit(9);
      };
      WDBmessageClear(db_, 1, -1);
      // The child must end here if the chosen step is not reached; otherwise it would run on
      // through the parent's tests and teardown and delete the shared temporary directory.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string m = slurp(work() + "/wdb.m"), t = slurp(work() + "/wdb.mt");
    std::string head = oldM.substr(0, oldM.find('\n') + 1);
    std::string newM = head + "0 0 1 10 0 \n0 2 1 10 2 \n0 4 1 10 4 \n";
    // The two files are judged separately, because a kill between their replacements may leave one
    // new and the other old.
    EXPECT_TRUE(m == oldM || m == newM) << step << ": " << m;
    EXPECT_TRUE(t == oldT || t == "MESSAGETEXT 2\n") << step << ": " << t;
    // Both files are put back so that the next step starts from the same uncleared state.
    std::ofstream(work() + "/wdb.m", std::ios::trunc) << oldM;
    std::ofstream(work() + "/wdb.mt", std::ios::trunc) << oldT;
  }
}

TEST_F(Messages, PositionIndexAndFind) {
  for (int k = 0; k < 6; ++k) ASSERT_EQ(insert(k % 3, 10 + k, {num(10, k)}), 0);
  WDBmessage* m = WDBmessageIndex(db_, -1, 4);
  ASSERT_NE(m, nullptr);
  // Positions count from zero and codes start at 10, so position 4 is code 14; the last valid
  // position is 5.
  EXPECT_EQ(m->code, 14);
  EXPECT_EQ(WDBmessageIndex(db_, -1, 0)->code, 10);
  EXPECT_EQ(WDBmessageIndex(db_, -1, 6), nullptr);
  EXPECT_EQ(WDBmessageIndex(db_, -1, 600), nullptr);
  EXPECT_EQ(WDBmessageIndex(db_, -1, -1), nullptr);
  // This search leaves the position at code 11, where the next one continues.
  ASSERT_NE(WDBmessageFind(db_, 1, 11), nullptr);
  WDBmessage* f = WDBmessageFind(db_, 1, 15);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, 2);  // read on from the last message, of any kind
  EXPECT_EQ(WDBmessageFind(db_, 1, 99), nullptr);
}

TEST_F(Messages, IndexRowChainsAndObjectKeys) {
  WDBmsgIndex* x = WDBmsgIndexCreate(db_, 0);
  ASSERT_NE(x, nullptr);
  // An index over a database without messages is still created, but has no rows.
  EXPECT_EQ(WDBmsgIndexFirstRow(x, -1, -1), -1);
  WDBmsgIndexDelete(x);
  ASSERT_EQ(insert(2, 1, {num(2, -1), num(8, 5)}), 0);
  ASSERT_EQ(insert(2, 1, {num(2, -1), num(8, 2)}), 0);
  ASSERT_EQ(insert(0, 1, {num(2, -1), num(8, 9), num(0, 3)}), 0);
  x = WDBmsgIndexCreate(db_, 0);
  // The messages were inserted with rows 5, 2 and 9; the chain returns them in ascending order.
  EXPECT_EQ(WDBmsgIndexFirstRow(x, -1, -1), 2);
  EXPECT_EQ(WDBmsgIndexNextRow(x), 5);
  EXPECT_EQ(WDBmsgIndexNextRow(x), 9);
  EXPECT_EQ(WDBmsgIndexNextRow(x), -1);
  // The last argument limits the chain to messages of kind 2, so row 9, which belongs to kind 0,
  // drops out.
  EXPECT_EQ(WDBmsgIndexFirstRow(x, -1, 2), 2);
  EXPECT_EQ(WDBmsgIndexNextRow(x), 5);
  EXPECT_EQ(WDBmsgIndexNextRow(x), -1);
  WDBmsgKey sig{3, 3, 77};  // signal keys compare by a alone
  WDBmessage* m = WDBmsgIndexFirst(x, &sig, -1);
  ASSERT_NE(m, nullptr);
  // Of the three messages, only the last has three parameters and names signal 3.
  EXPECT_EQ(m->paramCount, 3);
  EXPECT_EQ(WDBmsgIndexNext(x), nullptr);
  WDBmsgIndexDelete(x);
  // firstKeyOnly: the third message lies under its row only.
  x = WDBmsgIndexCreate(db_, 1);
  EXPECT_EQ(WDBmsgIndexFirst(x, &sig, -1), nullptr);
  WDBmsgIndexDelete(x);

  WDBmsgParam ps[3] = {num(0, 4), num(12, 1), num(0, 6)};
  WDBmessage one{0, 0, 2, ps};
  WDBobjKey* list = nullptr;
  // The signal value 4 becomes a, and the kind 12 parameter after it supplies b, so two parameters
  // yield a single key.
  ASSERT_EQ(WDBmsgObjKeyDerive(&one, 0, 4, &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, 4);
  EXPECT_EQ(list->a, 4);
  EXPECT_EQ(list->b, 1);
  EXPECT_EQ(list->next, nullptr);
  WDBobjKeyListFree(&list);
  // Freeing also clears the caller's pointer, which lets the same variable take the next list.
  EXPECT_EQ(list, nullptr);
  WDBmessage two{0, 0, 3, ps};
  ASSERT_EQ(WDBmsgObjKeyDerive(&two, 0, 4, &list), 0);
  ASSERT_NE(list->next, nullptr);
  // The third parameter is another signal and adds a second key, linked behind the first in
  // parameter order.
  EXPECT_EQ(list->next->a, 6);
  EXPECT_EQ(list->next->next, nullptr);
  WDBobjKeyListFree(&list);
}

TEST_F(Messages, SeededFuzzOfBothReaders) {
  for (int k = 0; k < 8; ++k)
    ASSERT_EQ(insert(k % 4, k, {WDBmsgParam{9, 0, 0, const_cast<char*>("t x")}, num(11, 3), num(7, k)}), 0);
  ASSERT_EQ(text(1, 1, "a", "@1 b"), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  const std::string baseM = slurp(dir_ + "/wdb.m"), baseT = slurp(dir_ + "/wdb.mt");
  std::mt19937 rnd(20127);
  const char alphabet[] = "0123456789 -\"\n@abMESAGTX";
  for (int round = 0; round < 300; ++round) {
    std::string m = baseM, t = baseT;
    for (std::string* s : {&m, &t}) {
      int edits = 1 + static_cast<int>(rnd() % 4);
      // Truncating at position 0 empties the text, and the next modulus would then divide by zero,
      // so the loop stops on an empty string.
      for (int e = 0; e < edits && !s->empty(); ++e) {
        size_t at = rnd() % s->size();
        switch (rnd() % 3) {
          // The size less one leaves out the string's terminating zero.
          case 0: (*s)[at] = alphabet[rnd() % (sizeof alphabet - 1)]; break;
          case 1: s->resize(at); break;
          default: s->insert(at, 1, alphabet[rnd() % (sizeof alphabet - 1)]); break;
        }
      }
    }
    std::ofstream(dir_ + "/wdb.m", std::ios::trunc) << m;
    std::ofstream(dir_ + "/wdb.mt", std::ios::trunc) << t;
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    // Damage to either text must not stop the open; it is left for the readers below to find.
    ASSERT_GE(db, 0);
    // Damaged headers can trigger notices on stderr, so the output is captured and thrown away
    // after each round.
    testing::internal::CaptureStderr();
    int n = 0;
    // The starting file holds eight messages; the bound of 100 ends a scan that would otherwise
    // keep returning records.
    for (WDBmessage* msg = WDBmessageFirst(db, -1); msg && n < 100; msg = WDBmessageNext(db)) {
      WDBmessage copy = *msg;
      WDBmessageText tx;
      if (WDBmessageTextFind(db, copy.kind, copy.code, &tx) == 0) {
        WDBmessageFormat(db, &copy, &tx, 1);
        WDBmessageFreeText(&tx);
      }
      ++n;
    }
    WDBmsgIndex* x = WDBmsgIndexCreate(db, 0);
    WDBmsgIndexDelete(x);
    testing::internal::GetCapturedStderr();
    WDBclose(db);
  }
}

}  // namespace
