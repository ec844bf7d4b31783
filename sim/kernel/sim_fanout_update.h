// Fanout update in fault simulation: after a good event changed net N,
// every fault machine that does not differ on N sees the new good value at
// each fanout element E of N, and every fault that differs on N carries
// its own value into E. Called by the fault stage of the run loop once per
// fanout connection (element E, pin P of N).
#pragma once

// The fanout element's effect count from which an update indexes the
// driver's effects by fault (a hash table filled in one walk of the
// driver's list) for step 4's lookups; below it, each lookup goes through
// the driver's own list or table, which costs less for a few.
inline constexpr int kDriverIndexFrom = 4;

// Starts the updates of the fanouts of one good event's net: the driver's
// effects indexed for an earlier net are not taken for this one (the
// index is filled at the first fanout that looks faults up, and taken by
// the next ones while the driver's list stays as it is).
void sim_fanout_updates_begin();
// Fast mode: places the values and, at E's last input change of the delta
// (its pending fault input count reaching 0), evaluates E's faulty machines.
void internal_net_fast(int element, int pin, int net);
// Accurate mode: places the values only; solve_net evaluates afterwards.
void internal_net_acc(int element, int pin, int net);
// Accurate mode: evaluates every faulty machine of element E once, after
// all fault events and good events of the delta were placed; also used when
// a fault origin is activated again.
void solve_net(int element);
// Sets the effect count from which the driver's effects are indexed
// (kDriverIndexFrom by default; 1: always, a huge count: never), so that
// tests can compare the two lookups. Both give the same run.
void sim_fanout_index_driver_from(int from);
