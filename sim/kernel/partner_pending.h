// Storage and user-defined primitive evaluations that the gate evaluation
// calls (flip-flops, latches, memory cells, UDPs). Temporary declarations
// until the primitives' own headers are merged.
#pragma once

struct sim_el;
struct sim_el_pin;

int dff1(sim_el_pin* pins, sim_el* el);
int dlatch(sim_el_pin* pins);
int memcell(sim_el_pin* pins);
int nand_latch(sim_el_pin* pins, sim_el* el);
int nor_latch(sim_el_pin* pins, sim_el* el);
int udp_gate(sim_el_pin* out_pin, sim_el* el);
void sim_initialize_udp(int el, int* value, int* no_delay);
