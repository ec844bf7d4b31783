// The random-vector phase for circuits without state elements and the
// bit generator of the random phases: a 16-bit shift register b0..b15
// created with bi = i mod 2; each step yields b0 and updates all bits at
// once (b0 <- b0^b1, b1..b12 <- b2..b13, b13 <- b14^out, b14 <- b15,
// b15 <- out). Its first sixteen bits are 0110011001100111.
#pragma once

// A new generator (at the start of each random phase).
void create_random_generator();
// The next bit (0 or 1).
int random_generator_bit();

// Random combinational vectors before fault-directed generation: every
// non-supply input gets a generator bit per vector; the phase ends when
// every fault is detected or on its budgets (from no_comp), measured on
// the absolute vector_count. Then, on a circuit the bit-parallel gate
// model takes (no joined or frozen inputs), blocks of random vectors are
// simulated there and only the first vector of a block to detect each
// fault still undetected is applied, while a block detects at least one
// fault per 64 of its vectors.
void D_random();

// The two budgets of D_random for n elements (budget1, budget2).
void D_random_budgets(int n, int& budget1, int& budget2);
