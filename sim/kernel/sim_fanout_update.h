// Fanout update in fault simulation: after a good event changed net N,
// every fault machine that does not differ on N sees the new good value at
// each fanout element E of N, and every fault that differs on N carries
// its own value into E. Called by the fault stage of the run loop once per
// fanout connection (element E, pin P of N).
#pragma once

// Fast mode: places the values and, at E's last input change of the delta
// (its pending fault input count reaching 0), evaluates E's faulty machines.
void internal_net_fast(int element, int pin, int net);
// Accurate mode: places the values only; solve_net evaluates afterwards.
void internal_net_acc(int element, int pin, int net);
// Accurate mode: evaluates every faulty machine of element E once, after
// all fault events and good events of the delta were placed; also used when
// a fault origin is activated again.
void solve_net(int element);
