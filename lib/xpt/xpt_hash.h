// Two helpers of the base library's open-addressing name tables: the home
// slot and probe step of a name, and the table sizes (a fixed list of primes).
#pragma once

// The home slot of a name in a table of `size` slots (size at least 1),
// storing the probe step through `step`: h = 31 h + the lower-cased
// character over every character (unsigned 32-bit), home = h mod size and
// step = (h / size) mod size (masks for a power-of-two size); a step of 0
// becomes 1. A null step pointer is ignored.
unsigned xpt_hash(const char* name, unsigned* step, unsigned size);

// The first prime of the fixed list 557, 1231, ... 33552521 greater than n,
// or 0 when n is 33552521 or more.
int xpt_prime_of_at_least(int n);
