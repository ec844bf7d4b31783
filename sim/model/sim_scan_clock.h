// The scan clock list: the default scan clock ("ScanClock" until set) and
// the further allowed clocks, newest first. The advisor's clock command sets
// and shows it, the scan design-rule check asks whether a net is a scan
// clock. Every core program has it, empty at start.
#pragma once

#include <cstdio>
#include <string>

// The default clock's name and net number (0 when the name is no net).
extern std::string tDefaultClock;
extern int iDefaultClock;

// One further allowed clock.
struct scan_clock {
  std::string name;
  int net = 0;
  scan_clock* next = nullptr;
};
extern scan_clock* scan_clock_list;

// Sets the default clock (a null or empty name is ignored).
void scan_set_default_clock(const char* name, int net);
// The default clock's name.
const char* scan_get_default_clock();
// Adds a clock at the front of the list (a null or empty name is ignored);
// a net above 0 that is already the default or a listed clock is not added.
void scan_add_clock(const char* name, int net);
// Empties the list; the default becomes "ScanClock" with net 0.
void scan_clear_clocks();
// Prints the clocks (nothing for a null stream).
void scan_print_clocks(FILE* stream);
// 1 when the net is the default clock's or a listed clock's net.
int is_valid_scan_clock_net(int net);
// 1 when the name is a scan clock's name: mode 1 ignores case and
// backslashes, mode 0 ignores backslashes only; other modes match nothing.
int is_valid_scan_clock(const char* name, int mode);
