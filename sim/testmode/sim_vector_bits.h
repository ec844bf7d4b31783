// Bus-bit names: a net name ending in a bracketed decimal index ("a[3]", or
// "a(3)" in circuits compiled from VHDL) is a bit of the bus named before
// the bracket.
#pragma once

// The open and close bracket of a bus index: "(" and ")" when the loaded
// circuit was compiled from VHDL, else "[" and "]". The pair is chosen at
// the first call in the process and kept, so that every bus-bit test and
// the VCD declarations agree on it.
struct sim_bus_brackets {
  char open;
  char close;
};
sim_bus_brackets sim_vector_bit_brackets();

// 1 and the index when the name is a bus bit; else 0 and index 0.
int sim_name_is_valid_vector_bit(const char* name, int* index);
// The same test on a net's name.
int sim_net_is_valid_vector_bit(int net, int* index);
// 1 when both nets are bus bits of the same base name whose indices differ
// by one (either direction).
int sim_net_vector_name_match(int net_a, int net_b);
