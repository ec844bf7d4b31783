// Hot paths of the stitcher's foundation: list appends, table inserts and
// lookups (StrRef and pointer keys), and building then clearing a database
// whose components all hang on one clock net. Time per item must stay flat
// from 10^5 to 10^6 items.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ridovedor/database.h"
#include "ridovedor/ptrlist.h"
#include "ridovedor/strref.h"
#include "ridovedor/table.h"

using namespace rv;

// Each pass starts with a new list, so growing it from its initial size is part of the measured
// time. The list's own address serves as a dummy entry.
static void BM_PtrListAppend(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PtrListImpl l;
    for (int i = 0; i < n; ++i) l.append(&l);
    benchmark::DoNotOptimize(l.count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PtrListAppend)->Arg(100000)->Arg(1000000);

static void BM_TableStrRef(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<StrRef> keys;
  // Keys are made before the timed loop, so formatting names and building StrRefs does not count.
  for (int i = 0; i < n; ++i) keys.emplace_back(("net_" + std::to_string(i)).c_str());
  for (auto _ : state) {
    Table<StrRef, int> t(64);
    for (int i = 0; i < n; ++i) t.insert(keys[i], i);
    int v = 0, sum = 0;
    for (int i = 0; i < n; ++i) sum += t.find(keys[i], v);
    // Handing the sum over keeps the compiler from dropping the lookups.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TableStrRef)->Arg(100000)->Arg(1000000);

static void BM_TablePointer(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<zComp*> keys;
  // Real heap objects give the keys the address spacing a netlist would have; the components stay
  // unconnected.
  for (int i = 0; i < n; ++i) keys.push_back(new zComp(nullptr));
  for (auto _ : state) {
    Table<zComp*, int> t(64);
    for (int i = 0; i < n; ++i) t.insert(keys[i], i);
    int v = 0, sum = 0;
    for (int i = 0; i < n; ++i) sum += t.find(keys[i], v);
    benchmark::DoNotOptimize(sum);
  }
  // The tables of the timed loop are gone by now, so no key is in use when the components are
  // freed.
  for (zComp* k : keys) delete k;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TablePointer)->Arg(100000)->Arg(1000000);

static void BM_DatabaseOneClockNet(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    zDataBase db;
    auto* dff = new zCell("dff");
    // Port order fixes pin numbers: q is 0, d is 1 and ck is 2, hence pin(2) below.
    for (const char* p : {"q", "d", "ck"}) {
      auto* port = new zPort(zPort::Input);
      port->name = p;
      dff->append_port(port);
    }
    db.append_cell(dff);
    auto* top = new zModule;
    db.append_module(top, 1);
    auto* clock = new zNet("clk");
    top->append_net(clock);
    for (int i = 0; i < n; ++i) {
      auto* k = new zComp(dff);
      top->append_comp(k);
      k->pin(2)->connect_to(clock);
    }
    benchmark::DoNotOptimize(clock->n_pins());
    // Clearing inside the loop puts teardown into the measured time; the destructor then finds
    // empty lists.
    db.clear();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DatabaseOneClockNet)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
