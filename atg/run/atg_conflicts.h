// Bus and bidirectional-port conflict checks by trial simulation.
//
// A bidirectional port conflicts when the tester drives its input side
// while the circuit drives the port: the input side gets 'Z'. A bus
// (check_wire_bus_list) conflicts when two or more of its tri-state drivers
// drive (conflict_check_mode 1: only while the bus is in conflict, 2: any
// non-floating bus); drivers are switched off by justifying their enables,
// and a bus whose enables depend on a state element that is not scanned is
// tolerant: its conflicts are counted, never refused. Every check runs its
// simulations as trials (atg_vozo.h) and leaves the circuit as it found it.
#pragma once

struct pin_cond;
struct wire_driver;

// 1 when the present input vector must not be applied; else 0, possibly
// after rewriting positions of the vector (ports to 'Z', enable fixes).
int check_bidirectional_conflicts2();

// Checks and repairs the vector sequence (vector_seq_head) in place; 1
// only when the time limit since the target's start is hit (code 'T').
int check_bidirectional_conflicts();

// Scan-in checks of stimulus *S: 1 when the scan-in must be refused /
// (variant 4) when the inputs had to be changed or a conflict remains.
int check_bidirectional_conflicts3(pin_cond** S);
int check_bidirectional_conflicts4(pin_cond** S);

// Tries input values that switch the driver off (mode 1: state elements
// fixed, 2: inputs and unscanned elements fixed, 3: unscanned elements
// fixed); 1 on success with the values in the gates' values[0] and the
// driver's input list in PI_link (the caller empties PI_link). A state
// element with an X output in mode 1 sets *recheck.
int justify_bus_driver_off(wire_driver* d, int mode, int* recheck);

// The last value driven from the input side of the i-th port ('0', '1',
// 'Z'), or 0 when none was recorded.
char bid_last_driven(int i);
