// Memory load text (see sim_memload.h).
#include "sim/stimulus/sim_memload.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"

namespace {

// Loads RAM contents from text, one address per line. For each line sim_load_ram_memory settles
// the address, reads the RAMs' present values into the vector, parses the line over them and
// writes the vector back. The order matters: a column that the parse leaves alone is written back
// with what its RAM already held. The vector's values are the only buffer between these steps, so
// their former contents are lost.
constexpr size_t kMaxAddressDigits = 50;

// Calls f(net, message number) for every column of the vector in order.
template <class F>
void for_each_column(sim_vec* vec, F f) {
  // The walk cannot be stopped early, so a callback checks its own column against the vector's
  // width.
  for (const sim_vec_entry* e = vec->first; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      f(e->net, 21846);
      continue;
    }
    // A bus yields one column per member, and the other message number tells its nets from those
    // listed directly.
    for (const sim_bus_member* m = e->bus->first; m != nullptr; m = m->next) f(m->net, 21847);
  }
}

int ram_of_net(const sim_net* net) {
  return net != nullptr ? sim_get_net_driver_el_num(static_cast<int>(net - net_array)) : 0;
}

}  // namespace

int sim_get_memload_address(std::string& line, int64_t* address, const char* name, int line_num) {
  const size_t at = line.find('@');
  if (at == std::string::npos) return 0;
  size_t i = at + 1;
  while (i < line.size() && line[i] == ' ') ++i;
  const size_t d0 = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  const size_t digits = i - d0;
  // Without usable digits the line stays untouched and counts as having no address.
  if (digits == 0 || digits > kMaxAddressDigits) return 0;
  // Addresses beyond 32 bits are kept as such (saturated) so that they are
  // reported as out of range instead of wrapping onto a valid address.
  int64_t value = 0;
  for (size_t k = d0; k < i; ++k) {
    value = value * 10 + (line[k] - '0');
    // The cap of 2^40 also keeps the next multiplication by ten far inside int64_t, even with 50
    // digits.
    if (value > (int64_t{1} << 40)) value = int64_t{1} << 40;
  }
  if (i < line.size() && line[i] != ' ')
    sim_xpt_err(2, 21803, "Time or address field delimiter not found in %s at line %d.", name, line_num);
  // Blanking keeps the address digits from being parsed as states: "@12 01X" leaves only "01X"
  // after spaces.
  for (size_t k = at; k < i; ++k) line[k] = ' ';
  *address = value;
  return 1;
}

void sim_get_ram_vector_memory(sim_vec* vec, int64_t address) {
  int col = 0;
  for_each_column(vec, [&](const sim_net* net, int number) {
    if (col >= vec->width) return;
    uint8_t v = LOGIC_STATE_NONE;
    if (net != nullptr) {
      const int el = ram_of_net(net);
      // The range test comes before the cast, since 4294967296 would otherwise turn into address
      // 0. The value 5 marks an address the RAM does not have.
      const int d = address >= 0 && address <= UINT32_MAX ? sim_get_ram_addr_data(el, static_cast<uint32_t>(address)) : 5;
      if (d == 5)
        sim_xpt_err(2, number, "Invalid address %lld for RAM %s (ignored).", static_cast<long long>(address),
                    el > 0 ? sim_get_el_name(el) : sim_get_net_name(static_cast<int>(net - net_array)));
      else v = static_cast<uint8_t>(d);
    }
    // A column without a net still takes its place, as LOGIC_STATE_NONE, so later columns stay
    // aligned.
    vec->values[col++] = v;
  });
}

void sim_put_ram_vector_memory(sim_vec* vec, int64_t address) {
  if (address < 0 || address > UINT32_MAX) return;
  int col = 0;
  for_each_column(vec, [&](const sim_net* net, int) {
    if (col >= vec->width) return;
    // The column advances before the skip below, for the same alignment.
    const int v = vec->values[col++];
    if (net == nullptr || v == LOGIC_STATE_NONE) return;
    sim_put_ram_addr_data(ram_of_net(net), ACTIVE[v], static_cast<uint32_t>(address), 0);
  });
}

sim_vec* sim_load_ram_memory(sim_vec* vec, FILE* stream, const char* name) {
  if (vec == nullptr || stream == nullptr) return vec;
  const int saved_extra = sim_extra_states_warned;
  sim_extra_states_warned = 0;
  std::string line;
  line.reserve(512);
  int line_num = 0;
  // Starting at -1 gives a first line without "@" the address 0.
  int64_t address = -1;
  bool explicit_address = false;
  while (sim_read_vec_line(line, stream, &line_num, 1) == 1) {
    if (!vcd_file_flag) sim_strip_vec_comment(line);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (strncasecmp(line.c_str() + first, "end", 3) == 0) break;
    int64_t a = 0;
    if (sim_get_memload_address(line, &a, name, line_num)) {
      address = a;
      explicit_address = true;
    } else {
      // Only the first line without an address after an explicit one is reported; the lines that
      // follow it count on silently.
      if (explicit_address) sim_xpt_err(2, 21848, "Address not found in memload file %s at line %d.\n", name, line_num);
      address = address + 1;
      explicit_address = false;
    }
    sim_get_ram_vector_memory(vec, address);
    sim_parse_vec_states(vec, line.c_str(), name, line_num);
    sim_put_ram_vector_memory(vec, address);
  }
  sim_extra_states_warned = saved_extra;
  return vec;
}
