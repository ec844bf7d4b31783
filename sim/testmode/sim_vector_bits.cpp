// Bus-bit names.
#include "sim/testmode/sim_vector_bits.h"

#include <cstdint>
#include <cstring>

#include "lib/xpt/xpt_env.h"
#include "sim/sim_query.h"

sim_bus_brackets sim_vector_bit_brackets() {
  static const sim_bus_brackets pair =
      kyp_env.vhdl_names ? sim_bus_brackets{'(', ')'} : sim_bus_brackets{'[', ']'};
  return pair;
}

namespace {

// Position of the last open bracket of a valid bus-bit name ("[n]", or "(n)"
// in a circuit compiled from VHDL), -1 when none; the index goes to *index.
// An index of more than nine digits' worth (from 214748355 on, the largest
// whose tenfold plus 9 still fits) is no bus index.
long bit_open(const char* name, int* index) {
  *index = 0;
  if (name == nullptr) return -1;
  const auto [open, close] = sim_vector_bit_brackets();
  const size_t len = std::strlen(name);
  if (len < 3 || name[len - 1] != close) return -1;
  const char* at = std::strrchr(name, open);
  if (at == nullptr) return -1;
  const char* p = at + 1;
  if (*p < '0' || *p > '9') return -1;
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value > (INT32_MAX - 9) / 10) return -1;
    value = value * 10 + (*p - '0');
  }
  if (p != name + len - 1) return -1;
  *index = value;
  return at - name;
}

}  // namespace

int sim_name_is_valid_vector_bit(const char* name, int* index) {
  int value = 0;
  const bool bit = bit_open(name, &value) >= 0;
  if (index != nullptr) *index = value;
  return bit ? 1 : 0;
}

int sim_net_is_valid_vector_bit(int net, int* index) {
  return sim_name_is_valid_vector_bit(sim_get_net_name(net), index);
}

int sim_net_vector_name_match(int net_a, int net_b) {
  const char* a = sim_get_net_name(net_a);
  const char* b = sim_get_net_name(net_b);
  int ia = 0, ib = 0;
  const long n = bit_open(a, &ia);
  if (n < 0 || bit_open(b, &ib) < 0) return 0;
  if (ia != ib - 1 && ia != ib + 1) return 0;
  return std::strncmp(a, b, static_cast<size_t>(n)) == 0 ? 1 : 0;
}
