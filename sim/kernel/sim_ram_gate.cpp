// Memory evaluation (see sim_ram_gate.h).
#include "sim/kernel/sim_ram_gate.h"

#include <cstdio>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/atg_standins.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/stimulus_standins.h"

int32_t sim_x_addr_bit_threshold = 9;
uint64_t sim_ram_num_xaddr_report_limit = 1000;
uint64_t sim_ram_num_xaddr_counter = 0;
uint64_t sim_num_ram_write_messages = 0;
uint64_t sim_num_good_ram_evals = 0;
uint32_t sim_good_ram_eval_cpu_time = 0;

namespace {

constexpr int X = 2;

// The X-address report file and its name (made at the first attempt).
FILE* xad_file = nullptr;
char* xad_name = nullptr;

// Weights of the unknown address bits, ascending (the X-bit weight table).
std::vector<uint32_t> xbit_weights;

void ram_xbit_setup(uint32_t unknown) {
  xbit_weights.clear();
  for (int b = 0; b < 32; ++b)
    if (unknown & (1u << b)) xbit_weights.push_back(1u << b);
}

// The next covered address after `a` counting upward on the unknown bits
// only; false when every unknown bit of `a` is set.
bool ram_next_x_address(uint32_t a, uint32_t* next) {
  uint32_t lower = 0;
  for (uint32_t w : xbit_weights) {
    if ((a & w) == 0) {
      *next = (a & ~lower) | w;
      return true;
    }
    lower |= w;
  }
  return false;
}

// Calls `visit` on every address the unknown bits cover: first `known`,
// then all unknown bits set, then the rest in counting order; stops early
// when `visit` returns false.
template <class F>
void ram_visit_covered(uint32_t known, uint32_t unknown, F visit) {
  ram_xbit_setup(unknown);
  const uint32_t top = known | unknown;
  if (!visit(known) || !visit(top)) return;
  uint32_t a = known;
  while (ram_next_x_address(a, &a) && a != top)
    if (!visit(a)) return;
}

const char* el_name(int el) {
  const char* name = sim_get_el_name(el);
  return name != nullptr ? name : "";
}

int level(const sim_el_pin* pins, int index) { return ACTIVE[pins[index].value]; }

// Index (from 0) of the first address pin of a port.
int address_base(const sim_el& e, int n, int port) {
  switch (e.type) {
    case RAM: return 3;
    case CRAM: return 5;
    case MPRAM: return 6 + (port - 1) * n;
    case CMPRAM: return 7 + (port - 1) * n;
    default: return 0;
  }
}

// The whole good memory becomes X; in fault simulation outside a trial
// simulation the known values before it go to the changed-address list.
void ram_all_to_x(ram_mem* m) {
  if (fault_sim_flag && !trial_lsimg) {
    m->change_time = wheel_timestep;
    m->change_delta = delta_count;
    ram_addr_list_free(&m->changes);
    m->changes = ram_known_list(m);
    m->change_state = 2;
  }
  ram_free_storage(m);
}

// CRAM and CMPRAM flash clear with FC at 1 or X; returns the output level.
int ram_flash_clear(int el, ram_mem* m, int fc, int fcv) {
  for (uint32_t a = 0; a < m->addresses; ++a) {
    const int e = ram_read_good(m, a);
    const int target = fc == 1 ? fcv : (e == fcv ? fcv : X);
    if (e != target) ram_store_good(m, target, a, 1);
  }
  if (fc != X) return fcv;
  ram_report_x_address(el, 0, 0, X, RAM_XAD_NONE);
  return X;
}

void scan_write_warning(int el) {
  if (!sim_is_serial_scan_in_vector() || debug >= 5) return;
  if (sim_num_ram_write_messages < 5000)
    sim_xpt_err(2, 21905, "During scan reformatting ram write occuring at element\n%s during vector %d at time %6.0f.",
                el_name(el), vector_count, timestep);
  else if (sim_num_ram_write_messages == 5000)
    sim_xpt_err(2, 21905, "Too many ram writes during scan reformatting. Will not\nreport more ram writes.\n");
  ++sim_num_ram_write_messages;
}

}  // namespace

void ram_decode_address(int el, uint32_t* known, uint32_t* unknown, int* count, int port) {
  const sim_el& e = el_array[el];
  const ram_mem* m = el_supp_array[el].storage;
  const int n = m->addr_bits;
  const int base = address_base(e, n, port);
  *known = 0;
  *unknown = 0;
  *count = 0;
  for (int b = n - 1; b >= 0; --b) {
    const int v = level(e.pins, base + b);
    if (v == 1) *known |= 1u << b;
    else if (v == X) {
      *unknown |= 1u << b;
      ++*count;
    }
  }
}

int ram_read_x_address(int el, uint32_t known, uint32_t unknown, int count) {
  ram_mem* m = el_supp_array[el].storage;
  if (unknown == 0) return ram_read_good(m, known);
  if (count >= sim_x_addr_bit_threshold) return X;
  const int e = ram_read_good(m, known);
  if (e == X) return X;
  int result = e;
  ram_visit_covered(known, unknown, [&](uint32_t a) {
    if (ram_read_good(m, a) != e) {
      result = X;
      return false;
    }
    return true;
  });
  return result;
}

int ram_write(int el, int v, uint32_t known, uint32_t unknown, int count, int uncertain) {
  ram_mem* m = el_supp_array[el].storage;
  scan_write_warning(el);
  if (unknown != 0) {
    if (count < sim_x_addr_bit_threshold) {
      int result = v;
      ram_visit_covered(known, unknown, [&](uint32_t a) {
        const int e = ram_read_good(m, a);
        if (e != v) {
          if (e != X) ram_store_good(m, X, a, 1);
          result = X;
        }
        return true;
      });
      return result;
    }
    if (sim_x_addr_bit_threshold == 0) return X;
    ram_all_to_x(m);
    return X;
  }
  const int old = ram_read_good(m, known);
  if (old == v) return v;
  ram_store_good(m, uncertain ? X : v, known, 1);
  return uncertain ? X : v;
}

void ram_port_write(int el, int we, int v, uint32_t known, uint32_t unknown, int count, int port) {
  if (we == 1) {
    if (unknown != 0) ram_report_x_address(el, known, unknown, we, port);
    ram_write(el, v, known, unknown, count, 0);
  } else if (we == X) {
    ram_report_x_address(el, known, unknown, we, port);
    ram_write(el, v, known, unknown, count, 1);
  }
}

void ram_report_x_address(int el, uint32_t known, uint32_t unknown, int we, int kind) {
  if (trial_lsimg || (sim_x_addr_bit_threshold == 0 && kind != RAM_XAD_AB) || (we == 0 && debug == 0)) return;
  ram_mem* m = el_supp_array[el].storage;
  ++sim_ram_num_xaddr_counter;
  ++m->xaddr_events;
  m->xaddr_vector = vector_count;
  m->xaddr_time = wheel_timestep;
  m->xaddr_known = known;
  m->xaddr_unknown = unknown;
  m->xaddr_we = we;
  if (xad_file == nullptr) {
    if (xad_name != nullptr) return;
    xad_name = make_file_name(sim_sysfile(out_modelname, "xad"), nullptr);
    xad_file = std::fopen(xad_name, "w");
    if (xad_file == nullptr) {
      sim_xpt_err(2, 21906, "Cannot open output file %s.", xad_name);
      return;
    }
  }
  if (sim_ram_num_xaddr_counter > sim_ram_num_xaddr_report_limit) return;
  std::fprintf(xad_file, "v:%-6d %6.0f  we:%c ad:", vector_count, wheel_timestep, logic_state_chr[we]);
  for (int b = m->addr_bits - 1; b >= 0; --b)
    std::fputc((unknown >> b) & 1u ? 'X' : ((known >> b) & 1u ? '1' : '0'), xad_file);
  static const char* const kinds[] = {"", " A port address", " B port address", " C port address",
                                      " A, B wrt  same"};
  const char* name = el_name(el);
  std::fprintf(xad_file, "%s  %s\n", kinds[kind], name);
  std::fflush(xad_file);
}

int ram_gate(sim_el_pin* pins, sim_el* el) {
  const int n_el = static_cast<int>(el - el_array);
  ram_mem* m = el_supp_array[n_el].storage;
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30) return X;
  const int start = debug > 0 ? xpt_cpu_time() : 0;
  ram_clear_changes(m);
  int out = X;
  const int fc = el->type == CRAM ? level(pins, 3) : 0;
  if (fc != 0) {
    out = ram_flash_clear(n_el, m, fc, level(pins, 4));
  } else {
    const int we = level(pins, 2);
    const int di = level(pins, 1);
    uint32_t k = 0, mask = 0;
    int u = 0;
    ram_decode_address(n_el, &k, &mask, &u, 1);
    if (sim_x_addr_bit_threshold == 0 && (we == X || mask != 0)) {
      out = X;
    } else if (we == 1) {
      if (mask != 0) ram_report_x_address(n_el, k, mask, we, RAM_XAD_NONE);
      out = ram_write(n_el, di, k, mask, u, 0);
    } else if (we == X) {
      ram_report_x_address(n_el, k, mask, we, RAM_XAD_NONE);
      out = ram_write(n_el, di, k, mask, u, 1);
    } else {
      if (mask != 0) ram_report_x_address(n_el, k, mask, we, RAM_XAD_NONE);
      out = ram_read_x_address(n_el, k, mask, u);
    }
  }
  ++sim_num_good_ram_evals;
  if (debug > 0) sim_good_ram_eval_cpu_time += static_cast<uint32_t>(xpt_cpu_time() - start);
  return out;
}

int mpram_gate(sim_el_pin* pins, sim_el* el) {
  const int n_el = static_cast<int>(el - el_array);
  ram_mem* m = el_supp_array[n_el].storage;
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30) return X;
  const int start = debug > 0 ? xpt_cpu_time() : 0;
  ram_clear_changes(m);
  int out = X;
  const int fc = el->type == CMPRAM ? level(pins, 5) : 0;
  if (fc != 0) {
    out = ram_flash_clear(n_el, m, fc, level(pins, 6));
  } else {
    int wea = level(pins, 2), web = level(pins, 4);
    int dia = level(pins, 1), dib = level(pins, 3);
    uint32_t ka = 0, ma = 0, kb = 0, mb = 0, kc = 0, mc = 0;
    int ua = 0, ub = 0, uc = 0;
    ram_decode_address(n_el, &ka, &ma, &ua, 1);
    ram_decode_address(n_el, &kb, &mb, &ub, 2);
    ram_decode_address(n_el, &kc, &mc, &uc, 3);
    bool unc_a = false, unc_b = false;
    if (sim_x_addr_bit_threshold != 0) {
      unc_a = wea == X || ma != 0;
      unc_b = web == X || mb != 0;
    } else {
      if (wea == X || ma != 0) wea = 0, ma = 0, ua = 0;
      if (web == X || mb != 0) web = 0, mb = 0, ub = 0;
    }
    if (wea == 1 && web == 1 && ma == 0 && mb == 0 && ka == kb) {
      ram_report_x_address(n_el, ka, 0, 1, RAM_XAD_AB);
      if (dia != dib) dia = dib = X;
    }
    const bool b_first = (unc_a && !unc_b) || ub < ua;
    const int second_u = b_first ? ua : ub;
    const bool skip_first = sim_x_addr_bit_threshold != 0 && second_u >= sim_x_addr_bit_threshold;
    if (b_first) {
      if (!skip_first) ram_port_write(n_el, web, dib, kb, mb, ub, RAM_XAD_B);
      ram_port_write(n_el, wea, dia, ka, ma, ua, RAM_XAD_A);
    } else {
      if (!skip_first) ram_port_write(n_el, wea, dia, ka, ma, ua, RAM_XAD_A);
      ram_port_write(n_el, web, dib, kb, mb, ub, RAM_XAD_B);
    }
    if (sim_x_addr_bit_threshold != 0 || mc == 0) {
      if (mc != 0) ram_report_x_address(n_el, kc, mc, 0, RAM_XAD_C);
      out = ram_read_x_address(n_el, kc, mc, uc);
    }
  }
  ++sim_num_good_ram_evals;
  if (debug > 0) sim_good_ram_eval_cpu_time += static_cast<uint32_t>(xpt_cpu_time() - start);
  return out;
}
