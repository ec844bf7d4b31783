// Memory descriptors (see sim_ram.h).
#include "sim/sim_ram.h"

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Derives a memory element's address width from its input count and attaches a new descriptor to
// the element, even after an error, when 1 is returned; `el` is not range checked and its inputs
// must already be counted.
int sim_setup_ram(int el, uint32_t* addresses) {
  *addresses = 0;
  const sim_el& e = el_array[el];
  int i = e.inputs;
  int n = 0;
  switch (e.type) {
    case RAM: n = i - 2; break;
    case MPRAM: n = (i - 5) / 3; break;
    case CRAM: n = i - 4; break;
    case CMPRAM: n = (i - 6) / 3; break;
    default: break;
  }
  if (n < 0) n = 0;
  int result = 0;
  if (n <= 0) {
    sim_xpt_err(3, 21900, "No address pins at RAM %s.", sim_get_el_name(el));
    result = 1;
  } else if (n > 30) {
    sim_xpt_err(3, 21901, "Only %d address pins are supported at RAMs.\nElement %s has %d.", 30,
                sim_get_el_name(el), n);
    result = 1;
  }
  // The division above drops remainders: 14 and 15 inputs both give 3 address bits, but only 14
  // equals 3 * 3 + 5.
  if (e.type == MPRAM && i != 3 * n + 5) {
    sim_xpt_err(3, 21902, "Invalid number of pins at MPRAM %s.", sim_get_el_name(el));
    result = 1;
  } else if (e.type == CMPRAM && i != 3 * n + 6) {
    sim_xpt_err(3, 21902, "Invalid number of pins at CMPRAM %s.", sim_get_el_name(el));
    result = 1;
  }
  auto* m = static_cast<ram_mem*>(m_alloc(sizeof(ram_mem)));
  m->addr_bits = n;
  // Beyond 30 bits the count no longer fits; such a memory is an error anyway.
  m->addresses = (n <= 0 || n > 30) ? 0u : (1u << n);
  m->change_time = 4294967295.0;
  m->change_delta = -1;
  if (n > 22) {
    m->kind = RAM_SPARSE;
  } else {
    m->kind = RAM_PAGED;
    // A page covers 1024 addresses, so 12 address bits need 4 pages; only the table is allocated
    // here.
    m->pages = n <= 10 ? 1 : 1 << (n - 10);
    m->page_table = static_cast<uint32_t**>(m_alloc(sizeof(uint32_t*) * static_cast<size_t>(m->pages)));
  }
  el_supp_array[el].storage = m;
  *addresses = m->addresses;
  return result;
}
