// A generated sheet of 20,000 variables in chains and fans, 4 sets, 8
// sites: parse time, entire evaluation, incremental evaluation after
// changing one leaf. Reports peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_exprparse.h"

namespace {

// Times the spec evaluator on a generated sheet. Building a Sheet makes the symbols and the
// expression texts; install() then parses and attaches the texts for each set, 20,000 * 4 = 80,000
// expressions. Clock readings between the steps keep this setup out of the reported times. The
// entire evaluation must run before the leaf is changed, so that the second one starts from a
// sheet already evaluated.
constexpr int kVars = 20000, kSets = 4, kSites = 8;

// On Linux ru_maxrss is in kilobytes, so this gives megabytes. It is the highest value of the
// process so far and does not fall when memory is freed.
double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

struct Sheet {
  SpecInstance* in = nullptr;
  std::vector<SpecSymbol*> vars;
  std::vector<std::string> texts;
  Sheet() {
    ss_instance(&in);
    SpecSymbol* sh = in->sheets[0];
    // Sets and sites are added from 1 on, because the new instance already brings the first of
    // each.
    for (int s = 1; s < kSets; ++s) {
      std::string n = "Sheet1:Set" + std::to_string(s + 1);
      SpecSymbol* set = sym_create(n.c_str(), SYM_SET, 0, nullptr);
      sh->sets.push_back(set);
      lst_hashInsert(in->symbols, set);
    }
    sh->setCount = kSets;
    sh->exprTables.resize(kSets);
    for (int s = 1; s < kSites; ++s) in->sites.push_back(sym_create(("Site" + std::to_string(s + 1)).c_str(), SYM_SITE, 0, nullptr));
    // v0 is 1.5ns, v1 to v99 each add 1ps to the one before, and v100 is v0 * 2 and heads the next
    // chain. At v1000 a new literal starts another such block.
    for (int i = 0; i < kVars; ++i) {
      std::string n = "v" + std::to_string(i);
      SpecSymbol* v = sym_create(n.c_str(), SYM_VARIABLE, SpecUndefinedValue(), nullptr);
      v->sheetId = 0;
      v->sheetPosition = i;
      in->variables.push_back(v);
      lst_hashInsert(in->symbols, v);
      vars.push_back(v);
      // Chains of 100 (each the previous plus one) and fans over the chain heads.
      if (i % 100 == 0) texts.push_back(i % 1000 == 0 ? "1.5ns" : "v" + std::to_string(i - i % 1000) + " * 2");
      else texts.push_back("v" + std::to_string(i - 1) + " + 1ps");
    }
  }
  ~Sheet() {
    // The tables are freed through the instance, so this must come before ss_free.
    for (int s = 0; s < kSets; ++s) expr_freeExprTable(in, 0, s);
    ss_free(in);
  }
  void install() {
    for (int s = 0; s < kSets; ++s)
      for (int i = 0; i < kVars; ++i) expr_create(in, vars[i], 0, s, 0, ss_parseExpression(in, texts[i].c_str()));
  }
};

void BM_SpecSheet(benchmark::State& state) {
  for (auto _ : state) {
    Sheet sheet;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<SpecExpr*> parsed;
    for (const std::string& t : sheet.texts) parsed.push_back(ss_parseExpression(sheet.in, t.c_str()));
    auto t1 = std::chrono::steady_clock::now();
    // These trees served the timing alone. install() parses the texts again, so that each set gets
    // trees of its own.
    for (SpecExpr* e : parsed) expr_free(e);
    sheet.install();
    auto t2 = std::chrono::steady_clock::now();
    ss_evaluate(sheet.in, 1, 0);
    auto t3 = std::chrono::steady_clock::now();
    // 5000 is a multiple of 1000, so this is a literal, and v5001 to v5999 depend on it directly
    // or through others. Changing it in set 0 leaves 999 further values to follow.
    SpecSymbol* leaf = sheet.vars[5000];
    ss_clearExpression(sheet.in, 0, leaf);
    expr_create(sheet.in, leaf, 0, 0, 0, ss_parseExpression(sheet.in, "2ns"));
    auto t4 = std::chrono::steady_clock::now();
    ss_evaluate(sheet.in, 0, 0);
    auto t5 = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    state.counters["parse_ms"] = ms(t0, t1);
    state.counters["entire_ms"] = ms(t2, t3);
    state.counters["change_ms"] = ms(t3, t4);
    state.counters["incremental_ms"] = ms(t4, t5);
    SpecErrorClear(0);
  }
  state.counters["peak_MB"] = peak_mb();
}
// The counters are assigned and not summed, so one iteration reports exactly the times of that
// run.
BENCHMARK(BM_SpecSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
