// The semantic layer's hot structures at design scale: one scope of 10^6
// identifiers (random, ascending and mixed-case names) for insertion, hit
// and miss lookups, removal of half and a walk; lookups through 100 nested
// scopes; copy and equality of a 10^6-cell list; 10^5 case choices in one
// case scope. Each benchmark reports the time per operation (items/s) and
// the process's peak resident memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tree.h"

namespace vh {
namespace {

// Times scope trees, cons lists and case-choice checking on large inputs. identifiers and
// long_list build their data on first use and keep it, so later benchmarks share the same records,
// and filled_scope puts a cached set into a new scope for the lookup, removal and walk runs. The
// random generators have fixed seeds, which makes runs repeatable with the same standard library.
// Since the cached data stays allocated, each peak memory figure includes what earlier benchmarks
// built.
constexpr int kIds = 1000000;

void peak_memory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Identifier records for the three name orders (0 random, 1 ascending,
// 2 mixed case in random order), made once and reused.
std::vector<id_record*>& identifiers(int order) {
  // One cached set per order; order indexes the array unchecked and must be 0, 1 or 2.
  static std::vector<id_record*> sets[3];
  auto& ids = sets[order];
  if (ids.empty()) {
    std::mt19937 rng(42 + order);
    std::vector<std::string> names;
    for (int i = 0; i < kIds; ++i) {
      char buf[32];
      // Padding to seven digits makes text order match number order: sig_0000009 sorts before
      // sig_0000010. Unshuffled, the names are therefore ascending.
      std::snprintf(buf, sizeof buf, "sig_%07d", i);
      std::string n = buf;
      // Each letter turns upper case with even odds, as in sIG_0000012. The digits still differ
      // from name to name, so no two become equal when case is ignored.
      if (order == 2)
        for (char& c : n)
          if (c >= 'a' && c <= 'z' && rng() % 2) c = static_cast<char>(c - 'a' + 'A');
      names.push_back(n);
    }
    if (order != 1) std::shuffle(names.begin(), names.end(), rng);
    for (const std::string& n : names) ids.push_back(make_id(IC_SIGNAL, save_string(n.c_str())));
  }
  return ids;
}

scope_record* filled_scope(int order) {
  scope_record* s = new_scope();
  for (id_record* id : identifiers(order)) insert_id(s, id);
  return s;
}

void BM_Insert(benchmark::State& state) {
  // Fetched before the loop, so making the records isn't part of the insertion time.
  auto& ids = identifiers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scope_record* s = new_scope();
    for (id_record* id : ids) insert_id(s, id);
    benchmark::DoNotOptimize(s->ids);
  }
  state.SetItemsProcessed(state.iterations() * kIds);
  peak_memory(state);
}
BENCHMARK(BM_Insert)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LookupHit(benchmark::State& state) {
  int order = static_cast<int>(state.range(0));
  scope_record* s = filled_scope(order);
  auto& ids = identifiers(order);
  std::mt19937 rng(1);
  std::vector<const char*> probe;
  // Draws 4,096 names, possibly with repeats. As 4,096 is a power of two, masking with 4095 in the
  // loop wraps the index: probe 4096 is entry 0 again.
  for (int i = 0; i < 4096; ++i) probe.push_back(ids[rng() % ids.size()]->name);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(search_an_IDtree(s, probe[i++ & 4095], 0));
  state.SetItemsProcessed(state.iterations());
  peak_memory(state);
}
BENCHMARK(BM_LookupHit)->Arg(0)->Arg(1)->Arg(2);

void BM_LookupMiss(benchmark::State& state) {
  scope_record* s = filled_scope(0);
  std::vector<std::string> probe;
  // Every name in the scope starts with "sig_" in this order, so none of these can match. The
  // largest product, 4095 * 7919 = 32,428,305, fits in an int.
  for (int i = 0; i < 4096; ++i) probe.push_back("absent_" + std::to_string(i * 7919));
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(search_an_IDtree(s, probe[i++ & 4095].c_str(), 0));
  state.SetItemsProcessed(state.iterations());
  peak_memory(state);
}
BENCHMARK(BM_LookupMiss);

void BM_RemoveHalf(benchmark::State& state) {
  auto& ids = identifiers(0);
  for (auto _ : state) {
    state.PauseTiming();
    // Removal uses the scope up, so each iteration needs a full one, built while the timer is
    // paused.
    scope_record* s = filled_scope(0);
    state.ResumeTiming();
    // Takes every second record in insertion order, 500,000 in all. That order is shuffled, so the
    // removals are scattered across the names.
    for (std::size_t i = 0; i < ids.size(); i += 2) remove_id(s, ids[i]);
    benchmark::DoNotOptimize(s->ids);
  }
  state.SetItemsProcessed(state.iterations() * kIds / 2);
  peak_memory(state);
}
BENCHMARK(BM_RemoveHalf)->Iterations(3)->Unit(benchmark::kMillisecond);

// The callback receives nothing but the identifier, so the count is kept outside it and BM_Walk
// sets it to zero before each walk.
long walked = 0;
int count_node(id_record*) {
  ++walked;
  return 0;
}

void BM_Walk(benchmark::State& state) {
  scope_record* s = filled_scope(0);
  for (auto _ : state) {
    walked = 0;
    avl_operate(s->ids, count_node);
    benchmark::DoNotOptimize(walked);
  }
  state.SetItemsProcessed(state.iterations() * kIds);
  peak_memory(state);
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

// 100 nested scopes of 100 names each; names of the outermost scope are
// found after 99 misses.
void BM_NestedLookup(benchmark::State& state) {
  scope_record* saved = currentscope;
  // Starting with no current scope makes level 0 the outermost scope; the caller's scope is put
  // back at the end.
  currentscope = nullptr;
  for (int level = 0; level < 100; ++level) {
    scope_record* s = enter_new_scope();
    for (int j = 0; j < 100; ++j) {
      std::string n = "n" + std::to_string(level) + "_" + std::to_string(j);
      create_and_insert_id(s, save_string(n.c_str()), IC_SIGNAL, 1, 0, 0, 0);
    }
  }
  scope_record* innermost = currentscope;
  std::vector<std::string> probe;
  // The scopes hold lower-case names such as n0_5, while the probes are upper case, N0_5, so a hit
  // relies on the lookup ignoring case.
  for (int j = 0; j < 100; ++j) probe.push_back("N0_" + std::to_string(j));
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(search_all_IDtrees(innermost, probe[i++ % 100].c_str(), 0));
  state.SetItemsProcessed(state.iterations());
  currentscope = saved;
  peak_memory(state);
}
BENCHMARK(BM_NestedLookup);

slisp_object* long_list() {
  // The lambda runs only on the first call. Each cell is prepended, so the values run from 999,999
  // at the head down to 0.
  static slisp_object* list = [] {
    slisp_object* l = nullptr;
    for (int i = 0; i < kIds; ++i) {
      const_record* c = new_const(CK_INTEGER);
      c->value.i = i;
      l = new_cons(c, l);
    }
    return l;
  }();
  return list;
}

void BM_CopyList(benchmark::State& state) {
  slisp_object* l = long_list();
  for (auto _ : state) benchmark::DoNotOptimize(copy(l));
  state.SetItemsProcessed(state.iterations() * kIds);
  peak_memory(state);
}
BENCHMARK(BM_CopyList)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_EqualList(benchmark::State& state) {
  slisp_object* l = long_list();
  // The copy matches the original in every cell, so the comparison can't end early at a
  // difference.
  slisp_object* c = copy(l);
  for (auto _ : state) benchmark::DoNotOptimize(equal(l, c));
  state.SetItemsProcessed(state.iterations() * kIds);
  peak_memory(state);
}
BENCHMARK(BM_EqualList)->Unit(benchmark::kMillisecond);

void BM_CaseChoices(benchmark::State& state) {
  constexpr int kChoices = 100000;
  for (auto _ : state) {
    // A new case scope in each iteration lets the same values 0 to 99,999 be entered again without
    // counting as duplicates of the previous round.
    enter_new_case_scope();
    for (int v = 0; v < kChoices; ++v) check_in_case_item(v);
    leave_old_case_scope();
  }
  state.SetItemsProcessed(state.iterations() * kChoices);
  peak_memory(state);
}
BENCHMARK(BM_CaseChoices)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
