// Checker, messages and directory copy at scale: a check of 10^4 signals
// over 10^3 rows and of 64 signals over 10^6 rows (the row check visits
// every scalar of each row, so the product is what costs), with faults
// seeded (signals outside their direction group, a drive channel without
// input data); 10^5 messages written, indexed and one kind cleared; the
// database copied. Wall time per phase and peak memory as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tester/util/pb_string.h"
#include "tester/wdb/check.h"
#include "tester/wdb/dirops.h"
#include "tester/wdb/message.h"
#include "tester/wdb/msgindex.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMask = WDB_PINS | WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_MESSAGES;

fs::path scratch(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(getpid())); }

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct Phase {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

// A database of `signals` inputs on one drive channel, `rows` vector rows.
int build(const fs::path& dir, int signals, int rows) {
  fs::remove_all(dir);
  int db = WDBopen(dir.c_str(), 1, 64, 64, kMask);
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("tp");
  int tp = WDBtimePlateInsert(db, p);
  p = WDBtimePlateInqByID(db, tp);
  for (int k = 0; k < signals; ++k) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(("s" + std::to_string(k)).c_str());
    r->direction = 0;
    int id = WDBsignalAdd(db, r);
    WDBlistInsert(&p->signalLists, 0, id);
    if (k % 97 == 0) {  // seeded: outside ALLINPUT
      WDBidList& m = WDBsignalInqByID(db, WDB_ALLINPUT)->members;
      for (int i = 0; i < m.len; ++i)
        if (m.ids[i] == id) m.ids[i] = m.ids[--m.len];
    }
  }
  p->signalLists.tags[0] = 0;
  WDBtimeStateInsert(p, 0, 0, -1, ltoTIME(0), 'D');
  WDBtimeStateInsert(p, 0, 0, -1, ltoTIME(10), 'S');  // drive event: rows without input data are findings
  WDBtimePlateComputeMap(db, p);
  WDBpatternDeferUpdate(db);
  for (int i = 0; i < rows; ++i) {
    WDBpatternRow* row = WDBpatternNew(db);
    row->setType(WDB_ROW_VECTOR);
    row->setRepeat(1);
    row->setTimePlate(static_cast<int16_t>(tp));
    WDBkey key = zeroKey;
    key.rows = i;
    WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row);
    WDBpatternFree(db, row);
  }
  WDBpatternResumeUpdate(db);
  return db;
}

void check_case(benchmark::State& state, int signals, int rows) {
  fs::path dir = scratch("wdb_bench_check");
  for (auto _ : state) {
    Phase b;
    int db = build(dir, signals, rows);
    state.counters["build_s"] = b.seconds();
    Phase c;
    int rc = WDBcheck(db, 1, 1, nullptr, 100);
    state.counters["check_s"] = c.seconds();
    WDBcheckStatus* s = WDBinqStatus(db);
    state.counters["pattern_errors"] = s->patternErrors;
    state.counters["timing_errors"] = s->timingErrors;
    state.counters["ok"] = rc == 0;
    fs::path copy = dir.string() + "_copy";
    fs::remove_all(copy);
    WDBsave(db);
    Phase cp;
    WDBcopy(copy.c_str(), dir.c_str());
    state.counters["copy_s"] = cp.seconds();
    WDBclose(db);
    fs::remove_all(copy);
  }
  state.counters["peak_MB"] = peak_mb();
  fs::remove_all(dir);
}

void BM_CheckManySignals(benchmark::State& state) { check_case(state, 10000, 1000); }
void BM_CheckMillionRows(benchmark::State& state) { check_case(state, 64, 1000000); }

void BM_Messages(benchmark::State& state) {
  fs::path dir = scratch("wdb_bench_msg");
  for (auto _ : state) {
    fs::remove_all(dir);
    int db = WDBopen(dir.c_str(), 1, 8, 8, WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_MESSAGES);
    Phase w;
    for (int i = 0; i < 100000; ++i) {
      WDBmsgParam ps[4] = {{2, -1, 0, nullptr}, {8, i % 5000, 0, nullptr}, {0, i % 700, 0, nullptr},
                           {9, 0, 0, const_cast<char*>("text")}};
      for (const WDBmsgParam& p : ps) WDBmessageParam(db, &p);
      WDBmessageInsert(db, i % 4, i % 13);
    }
    state.counters["write_s"] = w.seconds();
    Phase x;
    WDBmsgIndex* index = WDBmsgIndexCreate(db, 0);
    int rows = 0;
    for (int r = WDBmsgIndexFirstRow(index, -1, -1); r != -1; r = WDBmsgIndexNextRow(index)) ++rows;
    WDBmsgIndexDelete(index);
    state.counters["index_s"] = x.seconds();
    state.counters["rows"] = rows;
    Phase c;
    WDBmessageClear(db, 2, -1);
    state.counters["clear_s"] = c.seconds();
    state.counters["left"] = WDBmessageCount(db, -1);
    WDBclose(db);
  }
  state.counters["peak_MB"] = peak_mb();
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_CheckManySignals)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CheckMillionRows)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Messages)->Iterations(1)->Unit(benchmark::kSecond);
