// The scan clock list.
#include "sim/model/sim_scan_clock.h"

#include "lib/xpt/xpt_util.h"

// Keeps one default clock in two globals and the further clocks in a singly linked list whose
// nodes are allocated and freed here. Queries by net or by name try the default first and then
// walk the list. scan_clear_clocks deletes the nodes, so a pointer into the list must not be kept
// across it.
std::string tDefaultClock = "ScanClock";
int iDefaultClock = 0;
scan_clock* scan_clock_list = nullptr;

void scan_set_default_clock(const char* name, int net) {
  if (name == nullptr || *name == '\0') return;
  tDefaultClock = name;
  iDefaultClock = net;
}

const char* scan_get_default_clock() { return tDefaultClock.c_str(); }

void scan_add_clock(const char* name, int net) {
  if (name == nullptr || *name == '\0') return;
  // Net 0 stands for a name that is no net. Such entries skip the duplicate check, so two of them
  // never shut each other out.
  if (net > 0 && (iDefaultClock > 0 || scan_clock_list != nullptr)) {
    if (net == iDefaultClock) return;
    for (const scan_clock* c = scan_clock_list; c != nullptr; c = c->next)
      if (c->net == net) return;
  }
  scan_clock_list = new scan_clock{name, net, scan_clock_list};
}

void scan_clear_clocks() {
  while (scan_clock_list != nullptr) {
    scan_clock* next = scan_clock_list->next;
    delete scan_clock_list;
    scan_clock_list = next;
  }
  tDefaultClock = "ScanClock";
  iDefaultClock = 0;
}

void scan_print_clocks(FILE* f) {
  if (f == nullptr) return;
  std::fprintf(f, "The scan clocks are:\n");
  std::fprintf(f, "        %s\n", tDefaultClock.c_str());
  for (const scan_clock* c = scan_clock_list; c != nullptr; c = c->next) std::fprintf(f, "        %s\n", c->name.c_str());
  std::fprintf(f, "The default scan clock is %s\n", tDefaultClock.c_str());
}

int is_valid_scan_clock_net(int net) {
  // Without the test for 0, net 0 would match a default that has no net, since iDefaultClock is
  // then 0 too.
  if (net <= 0 || (iDefaultClock <= 0 && scan_clock_list == nullptr)) return 0;
  if (net == iDefaultClock) return 1;
  for (const scan_clock* c = scan_clock_list; c != nullptr; c = c->next)
    if (c->net == net) return 1;
  return 0;
}

int is_valid_scan_clock(const char* name, int mode) {
  if (name == nullptr || *name == '\0' || (mode != 0 && mode != 1)) return 0;
  auto eq = [mode](const char* a, const char* b) { return mode == 1 ? xpt_namecaseeq(a, b) : xpt_nameeq(a, b); };
  if (eq(name, tDefaultClock.c_str())) return 1;
  for (const scan_clock* c = scan_clock_list; c != nullptr; c = c->next)
    if (eq(name, c->name.c_str())) return 1;
  return 0;
}
