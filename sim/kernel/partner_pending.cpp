// Temporary evaluations of the storage and UDP primitives: X.
#include "sim/kernel/partner_pending.h"

int dff1(sim_el_pin*, sim_el*) { return 2; }
int dlatch(sim_el_pin*) { return 2; }
int memcell(sim_el_pin*) { return 2; }
int nand_latch(sim_el_pin*, sim_el*) { return 2; }
int nor_latch(sim_el_pin*, sim_el*) { return 2; }
int udp_gate(sim_el_pin*, sim_el*) { return 2; }
void sim_initialize_udp(int, int*, int*) {}
