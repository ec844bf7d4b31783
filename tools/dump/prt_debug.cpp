// Debugging printers of the loaded tables (standard output).
#include "tools/dump/prt_circuit.h"

namespace {
// Prints parts of the shared prt tables on standard output for someone inspecting a loaded
// circuit. The tables come from input() and the names from read_nnm(), so both must have run for
// full listings. comp_at serves the printers that take one element number: it gives null for entry
// 0, for a number past the table and for an entry without a record, and its callers then print
// nothing. The printers that walk the elements index prt.comps directly from 1 to nbr_comps.
const comp_rec* comp_at(int32_t i) {
  if (i < 1 || static_cast<size_t>(i) >= prt.comps.size() || !prt.comps[static_cast<size_t>(i)].rec)
    return nullptr;
  return &prt.comps[static_cast<size_t>(i)];
}
}  // namespace

void pr_net_pins(int32_t net) {
  if (net < 0 || static_cast<size_t>(net) >= prt.nets.size()) return;
  const net_rec& n = prt.nets[static_cast<size_t>(net)];
  std::printf("net : %s\n\tfanins\n", n.name.c_str());
  // Both lists are walked from the back, so the pin linked last by input() prints first: drivers
  // linked for elements 2, 5, 9 come out as 9, 5, 2.
  for (auto it = n.driver_list.rbegin(); it != n.driver_list.rend(); ++it)
    std::printf("%s ", it->comp->name.c_str());
  std::printf("\n\tfanouts\n");
  for (auto it = n.load_list.rbegin(); it != n.load_list.rend(); ++it)
    std::printf("%s ", it->comp->name.c_str());
  std::printf("\n");
}

void pr_comp_rec(int32_t i) {
  const comp_rec* c = comp_at(i);
  if (!c) return;
  std::printf("%d", c->number);
  std::printf("%5d %5d %5d\n", c->rec[0], c->rec[1], c->rec[2]);
  for (int32_t k = 0; k < c->pins(); ++k) {
    std::printf("%5d %5d ", c->pin(k)[0], c->pin(k)[1]);
    std::printf("(%5d %5d %5d)\n", 0, 0, 0);
  }
}

void odebug(int32_t i) {
  const comp_rec* c = comp_at(i);
  if (!c || c->type() != 304) return;
  std::printf("%d\n", i);
  pr_comp_rec(i);
}

void pr_zuncnt() {
  std::printf("comp with 0 unready count\n");
  // input() starts unready at the element's count of non-driver pins, so right after loading this
  // lists the elements that have no inputs.
  for (int32_t i = 1; i <= prt.nbr_comps; ++i)
    if (prt.comps[static_cast<size_t>(i)].unready == 0) std::printf("nos %4d\n", i);
}

void prnpts() {
  for (const kyp_ckt_port& p : prt.ports) std::printf("pin # %3d net # %3d\n", p.port, p.net);
}

void prpts() { prnpts(); }

// The list of component entry 0 and the third list of net entry 0 are
// never filled by the printers: both print nothing.
void pr_comps() {}
void pr_nets() {}

void pr_fd() {
  for (int32_t i = 1; i <= prt.nbr_comps; ++i)
    if (prt.comps[static_cast<size_t>(i)].flag1 == 1) std::printf("%3d comp #  %5d \n", i, i);
}

void pr_bk() {
  for (int32_t i = 1; i <= prt.nbr_comps; ++i)
    if (prt.comps[static_cast<size_t>(i)].flag2 == 1) std::printf("%3d comp #  %5d \n", i, i);
}

void pr_net_nam(int32_t from, int32_t to) {
  for (int32_t n = from; n <= to; ++n)
    if (n >= 0 && static_cast<size_t>(n) < prt.nets.size())
      std::printf("%3d %s\n", n, prt.nets[static_cast<size_t>(n)].name.c_str());
}

void pr_loops() {
  std::printf("Print Comp Loops\n");
  int count = 0;
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    const comp_rec& c = prt.comps[static_cast<size_t>(i)];
    // The first column numbers the printed rows; the second is the element's own number.
    if (c.loops) std::printf("%3d  %3d %3d \n", ++count, i, c.loops);
  }
}
