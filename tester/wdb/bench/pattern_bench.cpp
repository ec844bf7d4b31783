// Pattern store hot paths on one pattern of 10^6 rows of 64 columns, phase
// by phase: append, save, reopen, read in order, random lookups by row
// number and by time, random state rewrites, inserts and deletes in the
// middle. Each phase's wall time, the file sizes and the peak memory are
// reported as counters. A second case builds 10^4 time plates, compares
// neighbours and flattens them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(getpid())); }

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct Phase {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

WDBpatternRow* row_at(int db, int32_t n) {
  WDBkey key = zeroKey;
  key.rows = n;
  return WDBpatternInqRow(db, -1, &key, WDB_BY_ROW);
}

void BM_PatternMillionRows(benchmark::State& state) {
  const int32_t rows = 1000000;
  fs::path dir = scratch("wdb_bench_pat");
  for (auto _ : state) {
    fs::remove_all(dir);
    int db = WDBopen(dir.c_str(), 1, 64, 64, WDB_TIMEPLATES | WDB_PATTERNS);
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr("tp");
    p->period = ltoTIME(50000);
    int tp = WDBtimePlateInsert(db, p);

    Phase append;
    for (int32_t i = 0; i < rows; ++i) {
      WDBpatternRow* row = WDBpatternNew(db);
      row->setTimePlate(static_cast<int16_t>(tp));
      for (int c = 0; c < 64; ++c) WDBrowSetState(row, c, (i + c) & 3);
      WDBkey key = zeroKey;
      key.rows = i;
      WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row);
      WDBpatternFree(db, row);
    }
    state.counters["append_s"] = append.seconds();

    Phase save;
    WDBclose(db);
    state.counters["save_close_s"] = save.seconds();
    state.counters["wdb.pd_MB"] = static_cast<double>(fs::file_size(dir / "wdb.pd")) / 1e6;
    state.counters["wdb.pk_MB"] = static_cast<double>(fs::file_size(dir / "wdb.pk")) / 1e6;

    Phase reopen;
    db = WDBopen(dir.c_str(), 1, 64, 64, WDB_TIMEPLATES | WDB_PATTERNS);
    state.counters["reopen_s"] = reopen.seconds();

    Phase scan;
    long sum = 0;
    for (int32_t i = 0; i < rows; ++i) {
      WDBpatternRow* row = row_at(db, i);
      sum += WDBrowState(row, i & 63);
      WDBpatternFree(db, row);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["read_in_order_s"] = scan.seconds();

    std::mt19937 rng(1);
    Phase lookups;
    for (int k = 0; k < 10000; ++k) {
      WDBpatternFree(db, row_at(db, static_cast<int32_t>(rng() % rows)));
      WDBkey key = zeroKey;
      key.duration = ltoTIME(static_cast<int32_t>(rng() % 2000000000));
      WDBpatternFree(db, WDBpatternInqRow(db, -1, &key, WDB_BY_TIME));
    }
    state.counters["lookups_row_and_time_s"] = lookups.seconds();

    Phase rewrite;
    for (int k = 0; k < 10000; ++k) {
      int32_t n = static_cast<int32_t>(rng() % rows);
      WDBpatternRow* row = row_at(db, n);
      WDBrowSetState(row, static_cast<int>(rng() % 64), 1);
      WDBkey key = zeroKey;
      key.rows = n;
      WDBpatternWrite(db, -1, &key, WDB_BY_ROW, row);
      WDBpatternFree(db, row);
    }
    state.counters["state_rewrites_s"] = rewrite.seconds();

    Phase edits;
    for (int k = 0; k < 1000; ++k) {
      WDBpatternRow* row = WDBpatternNew(db);
      WDBkey key = zeroKey;
      key.rows = rows / 2 + k;
      WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row);
      WDBpatternFree(db, row);
      key = zeroKey;
      key.rows = rows / 3 + k;
      WDBpatternDelete(db, -1, &key, WDB_BY_ROW);
    }
    state.counters["insert_delete_s"] = edits.seconds();
    WDBclose(db);
    state.counters["peak_MB"] = peak_mb();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PatternMillionRows)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlateHeavy(benchmark::State& state) {
  fs::path dir = scratch("wdb_bench_tp");
  for (auto _ : state) {
    fs::remove_all(dir);
    int db = WDBopen(dir.c_str(), 1, 64, 64, WDB_SIGNALS | WDB_TIMEPLATES);
    int ids[16];
    for (int s = 0; s < 16; ++s) {
      WDBsignalRec* r = WDBsignalNew();
      r->name = PBcopyStr(("s" + std::to_string(s)).c_str());
      r->direction = static_cast<char>(s % 3);
      ids[s] = WDBsignalAdd(db, r);
    }
    WDBsignalRec* g = WDBsignalNew();
    g->name = PBcopyStr("grp");
    g->type = WDB_GROUP;
    for (int s = 0; s < 8; ++s) WDBidInsert(&g->members, ids[s]);
    int grp = WDBsignalInsert(db, g);
    Phase build;
    for (int k = 0; k < 10000; ++k) {
      WDBtimePlate* p = WDBtimePlateNew();
      p->name = PBcopyStr(("tp" + std::to_string(k)).c_str());
      p->period = ltoTIME(100000 + 1000 * (k % 7));
      WDBlistInsert(&p->signalLists, 0, grp);
      for (int c = 1; c < 9; ++c) {
        WDBlistInsert(&p->signalLists, c, ids[8 + (c - 1)]);
        p->signalLists.tags[c] = static_cast<char>(c % 3);
        WDBtimeStateInsert(p, 0, c, -1, ltoTIME(1000 * c), 'D');
        WDBtimeStateInsert(p, 0, c, -1, ltoTIME(40000 + k % 5), 'U');
      }
      WDBtimePlateInsert(db, p);
      WDBtimePlateComputeMap(db, p);
    }
    state.counters["build_s"] = build.seconds();
    Phase compare;
    int same = 0;
    for (int k = 1; k + 1 < 10000; k += 1)
      same += WDBtimePlatesAreTheSame(db, WDBtimePlateInqByID(db, k), WDBtimePlateInqByID(db, k + 1), 1, 1, 1);
    benchmark::DoNotOptimize(same);
    state.counters["compare_s"] = compare.seconds();
    Phase flatten;
    WDBflattenTimePlates(db);
    state.counters["flatten_s"] = flatten.seconds();
    Phase save;
    WDBclose(db);
    state.counters["save_close_s"] = save.seconds();
    state.counters["wdb.tp_MB"] = static_cast<double>(fs::file_size(dir / "wdb.tp")) / 1e6;
    state.counters["peak_MB"] = peak_mb();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PlateHeavy)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

