// Hash helpers of the open-addressing name tables (see xpt_hash.h).
#include "lib/xpt/xpt_hash.h"

#include <cctype>

// Maps a name, ignoring case, to a first slot and a step for open addressing, and picks table
// sizes from a fixed list of primes.
unsigned xpt_hash(const char* name, unsigned* step, unsigned size) {
  if (size == 0) size = 1;
  unsigned h = 0;
  for (const char* p = name ? name : ""; *p != '\0'; ++p)
    h = 31u * h + static_cast<unsigned>(std::tolower(static_cast<unsigned char>(*p)));
  unsigned q = h / size;
  unsigned home = 0, probe = 0;
  if ((size & (size - 1)) == 0) {
    home = h & (size - 1);
    probe = q & (size - 1);
  } else {
    home = h % size;
    probe = q % size;
  }
  // A zero step would probe the same slot forever. "a" hashes to 97, so with 557 slots the
  // quotient is 0 and the step becomes 1.
  if (probe == 0) probe = 1;
  if (step) *step = probe;
  return home;
}

int xpt_prime_of_at_least(int n) {
  static const int primes[] = {557,     1231,    1997,     3571,     8191,     32749,
                               65521,   131071,  262139,   524287,   789343,   902659,
                               1302737, 1700431, 3001543,  4194319,  5931637,  8388449,
                               11862959, 16776581, 23725439, 33552521, 0};
  for (const int* p = primes; *p != 0; ++p)
    if (*p > n) return *p;
  return 0;
}
