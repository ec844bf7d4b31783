// Memory evaluation (see sim_ram_gate.h).
#include "sim/kernel/sim_ram_gate.h"

#include <cstdio>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_file_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"

// With the default of 9, at most 8 unknown bits are resolved one by one, which is 256 addresses
// for a read or write.
int32_t sim_x_addr_bit_threshold = 9;
uint64_t sim_ram_num_xaddr_report_limit = 1000;
uint64_t sim_ram_num_xaddr_counter = 0;
uint64_t sim_num_ram_write_messages = 0;
uint64_t sim_num_good_ram_evals = 0;
uint32_t sim_good_ram_eval_cpu_time = 0;
uint64_t sim_num_fault_ram_evals = 0;
uint32_t sim_fault_ram_eval_cpu_time = 0;
uint64_t sim_ram_num_fault_hazard_counter = 0;

namespace {

constexpr int X = 2;

// The X-address report file and its name (made at the first attempt).
FILE* xad_file = nullptr;
// A name without an open file marks a failed or refused attempt, and ram_report_x_address then
// does not try again.
char* xad_name = nullptr;

// Weights of the unknown address bits, ascending (the X-bit weight table).
std::vector<uint32_t> xbit_weights;

void ram_xbit_setup(uint32_t unknown) {
  // The table is shared by all walks, so a `visit` callback must not start another walk while one
  // is running.
  xbit_weights.clear();
  for (int b = 0; b < 32; ++b)
    if (unknown & (1u << b)) xbit_weights.push_back(1u << b);
}

// The next covered address after `a` counting upward on the unknown bits
// only; false when every unknown bit of `a` is set.
bool ram_next_x_address(uint32_t a, uint32_t* next) {
  // This is a binary increment confined to the unknown bits: set bits are passed over and
  // collected in `lower`, then the first clear one is set and the collected ones are cleared. With
  // unknown bits 2 and 8, address 2 is followed by 8, then 10, then the end.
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
  // `known` has zeros at the unknown bits, so it is the lowest covered address and `top` the
  // highest. For known 4 and unknown 3 the order is 4, 7, 5, 6; the loop ends on reaching 7, which
  // was visited already. Callers come here only with a nonzero `unknown`.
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


// Index (from 0) of the first address pin of a port.
int address_base(const sim_el& e, int n, int port) {
  // Each port of a multi-port memory has n address pins in a row. In an MPRAM with 4 address bits,
  // port 1 starts at pin 6, port 2 at 10 and port 3 at 14. CRAM and CMPRAM start later because
  // their clear pins come before the addresses.
  switch (e.type) {
    case RAM: return 3;
    case CRAM: return 5;
    case MPRAM: return 6 + (port - 1) * n;
    case CMPRAM: return 7 + (port - 1) * n;
    default: return 0;
  }
}

// The value at one address in the good memory or the current fault memory.
int read_at(ram_mem* m, uint32_t a, int fault) {
  // The faulty branch depends on ram_cur_fault_mem, which fault_gate sets before the evaluation
  // starts.
  return fault ? ram_fault_read(m, ram_cur_fault_mem, a) : ram_read_good(m, a);
}
// A store into the good memory (recording the change) or the current fault memory.
void store_at(ram_mem* m, int v, uint32_t a, int fault) {
  if (fault) ram_fault_store(m, ram_cur_fault_mem, v, a);
  else ram_store_good(m, v, a, 1);
}

// The level of pin index i: the pin's value, or the faulty machine's.
int pin_level(const sim_el& e, int i, int fault) { return ACTIVE[fault ? fault_val_array[static_cast<size_t>(i)] : e.pins[i].value]; }

// The whole good memory becomes X; in fault simulation outside a trial
// simulation the known values before it go to the changed-address list.
void ram_all_to_x(ram_mem* m) {
  // The known values must be collected before ram_free_storage discards them. catch_up later uses
  // this list to let a fault memory keep the contents that the good memory has lost.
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
int ram_flash_clear(int el, ram_mem* m, int fc, int fcv, int fault) {
  for (uint32_t a = 0; a < m->addresses; ++a) {
    const int e = read_at(m, a, fault);
    // A certain clear puts `fcv` everywhere. With FC at X the clear may or may not happen, so an
    // address keeps its value only if it equals `fcv` already: with fcv 0, a stored 0 stays and a
    // stored 1 becomes X.
    const int target = fc == 1 ? fcv : (e == fcv ? fcv : X);
    // Unchanged addresses are skipped, so an address that already reads X needs no storage.
    if (e != target) store_at(m, target, a, fault);
  }
  if (fc != X) return fcv;
  if (!fault) ram_report_x_address(el, 0, 0, X, RAM_XAD_NONE);
  return X;
}

void decode(int el, uint32_t* known, uint32_t* unknown, int* count, int port, int fault) {
  const sim_el& e = el_array[el];
  const int n = el_supp_array[el].storage->addr_bits;
  const int base = address_base(e, n, port);
  *known = 0;
  *unknown = 0;
  *count = 0;
  for (int b = n - 1; b >= 0; --b) {
    // Address bit b comes from pin base + b, so the first address pin is the lowest bit. Pins at
    // 1, X, 0 give known 1, unknown 2 and count 1.
    const int v = pin_level(e, base + b, fault);
    if (v == 1) *known |= 1u << b;
    else if (v == X) {
      *unknown |= 1u << b;
      ++*count;
    }
  }
}

void scan_write_warning(int el) {
  if (!sim_is_serial_scan_in_vector() || debug >= 5) return;
  // Messages 0 to 4999 name the element, the next one announces the end of reporting, and later
  // writes just raise the counter.
  if (sim_num_ram_write_messages < 5000)
    sim_xpt_err(2, 21905, "During scan reformatting ram write occuring at element\n%s during vector %d at time %6.0f.",
                el_name(el), vector_count, timestep);
  else if (sim_num_ram_write_messages == 5000)
    sim_xpt_err(2, 21905, "Too many ram writes during scan reformatting. Will not\nreport more ram writes.\n");
  ++sim_num_ram_write_messages;
}

}  // namespace

void ram_decode_address(int el, uint32_t* known, uint32_t* unknown, int* count, int port) {
  decode(el, known, unknown, count, port, 0);
}

int ram_read_x_address(int el, uint32_t known, uint32_t unknown, int count, int fault) {
  ram_mem* m = el_supp_array[el].storage;
  if (unknown == 0) return read_at(m, known, fault);
  // A threshold of 0 also ends here for an unknown address, because any count reaches it.
  if (count >= sim_x_addr_bit_threshold) return X;
  const int e = read_at(m, known, fault);
  // One covered address at X already makes the result X, so the others need no visit.
  if (e == X) return X;
  int result = e;
  // The walk compares each covered address with the value at `known` and stops at the first that
  // differs. If 4 and 5 both hold 1 the result is 1; if 5 holds 0 it is X.
  ram_visit_covered(known, unknown, [&](uint32_t a) {
    if (read_at(m, a, fault) != e) {
      result = X;
      return false;
    }
    return true;
  });
  return result;
}

int ram_write(int el, int v, uint32_t known, uint32_t unknown, int count, int uncertain, int fault) {
  ram_mem* m = el_supp_array[el].storage;
  if (!fault) {
    scan_write_warning(el);
  } else {
    ram_fault_mem* f = ram_cur_fault_mem;
    const int type = el_array[el].type;
    // A second write by the same fault in one time step and delta counts as a hazard. The
    // multi-port types are left out because mpram_eval can write through two ports in a single
    // evaluation.
    if (f->write_time == wheel_timestep && f->write_delta == delta_count && (type == RAM || type == CRAM)) {
      ++sim_ram_num_fault_hazard_counter;
      ++m->fault_write_hazards;
    }
    f->write_time = wheel_timestep;
    f->write_delta = delta_count;
  }
  if (unknown != 0) {
    if (count < sim_x_addr_bit_threshold) {
      // Any covered address may be the one written, so each that does not hold `v` goes to X. The
      // result stays `v` only if every one held it before: writing 1 over 4 holding 1 and 5
      // holding 0 leaves 1 and X and returns X. `uncertain` makes no difference on this path.
      int result = v;
      ram_visit_covered(known, unknown, [&](uint32_t a) {
        const int e = read_at(m, a, fault);
        if (e != v) {
          if (e != X) store_at(m, X, a, fault);
          result = X;
        }
        // Unlike the read, this walk has to reach every covered address, even after the result is
        // known to be X.
        return true;
      });
      return result;
    }
    // With unknown addresses switched off the contents stay as they are and just the output goes
    // X.
    if (sim_x_addr_bit_threshold == 0) return X;
    if (fault) ram_fault_all_to_x(m, ram_cur_fault_mem);
    else ram_all_to_x(m);
    return X;
  }
  const int old = read_at(m, known, fault);
  // Writing the value already there changes nothing, so even an uncertain write leaves the address
  // known.
  if (old == v) return v;
  store_at(m, uncertain ? X : v, known, fault);
  return uncertain ? X : v;
}

void ram_port_write(int el, int we, int v, uint32_t known, uint32_t unknown, int count, int port, int fault) {
  if (we == 1) {
    // A certain write is reported only for an unknown address, while a write enable at X is
    // reported below for any address. `port` doubles as the report kind here.
    if (unknown != 0 && !fault) ram_report_x_address(el, known, unknown, we, port);
    ram_write(el, v, known, unknown, count, 0, fault);
  } else if (we == X) {
    if (!fault) ram_report_x_address(el, known, unknown, we, port);
    ram_write(el, v, known, unknown, count, 1, fault);
  }
}

void ram_report_x_address(int el, uint32_t known, uint32_t unknown, int we, int kind) {
  if (trial_lsimg || (sim_x_addr_bit_threshold == 0 && kind != RAM_XAD_AB) || (we == 0 && debug == 0)) return;
  ram_mem* m = el_supp_array[el].storage;
  // Events are counted before the file is opened, so the totals include those that never reach the
  // report.
  ++sim_ram_num_xaddr_counter;
  ++m->xaddr_events;
  m->xaddr_vector = vector_count;
  m->xaddr_time = wheel_timestep;
  m->xaddr_known = known;
  m->xaddr_unknown = unknown;
  m->xaddr_we = we;
  if (xad_file == nullptr) {
    // An earlier attempt failed or was refused, so the event is counted and nothing is written.
    if (xad_name != nullptr) return;
    xad_name = make_file_name(sim_sysfile(out_modelname, "xad"), nullptr);
    if (sim_output_refused(xad_name, 4)) return;
    xad_file = std::fopen(xad_name, "w");
    if (xad_file == nullptr) {
      sim_xpt_err(2, 21906, "Cannot open output file %s.", xad_name);
      return;
    }
  }
  if (sim_ram_num_xaddr_counter > sim_ram_num_xaddr_report_limit) return;
  std::fprintf(xad_file, "v:%-6d %6.0f  we:%c ad:", vector_count, wheel_timestep, logic_state_chr[we]);
  // The highest address bit is printed first: 3 address bits with known 1 and unknown 2 give 0X1.
  for (int b = m->addr_bits - 1; b >= 0; --b)
    std::fputc((unknown >> b) & 1u ? 'X' : ((known >> b) & 1u ? '1' : '0'), xad_file);
  static const char* const kinds[] = {"", " A port address", " B port address", " C port address",
                                      " A, B wrt  same"};
  const char* name = el_name(el);
  std::fprintf(xad_file, "%s  %s\n", kinds[kind], name);
  std::fflush(xad_file);
}

namespace {

// RAM and CRAM in the good machine or (fault set) the current fault's.
int ram_eval(int el, ram_mem* m, int fault) {
  const sim_el& e = el_array[el];
  const int fc = e.type == CRAM ? pin_level(e, 3, fault) : 0;
  // A flash clear that is on or uncertain takes precedence, and the write and address pins are
  // then not looked at.
  if (fc != 0) return ram_flash_clear(el, m, fc, pin_level(e, 4, fault), fault);
  const int we = pin_level(e, 2, fault);
  const int di = pin_level(e, 1, fault);
  uint32_t k = 0, mask = 0;
  int u = 0;
  decode(el, &k, &mask, &u, 1, fault);
  // This comes before the reports and the write, so with a threshold of 0 neither the memory nor
  // the event counters change.
  if (sim_x_addr_bit_threshold == 0 && (we == X || mask != 0)) return X;
  if (we != 0) {
    if (!fault && (we == X || mask != 0)) ram_report_x_address(el, k, mask, we, RAM_XAD_NONE);
    // During a write the output shows the level that ram_write returns, not a separate read.
    return ram_write(el, di, k, mask, u, we == X, fault);
  }
  if (mask != 0 && !fault) ram_report_x_address(el, k, mask, we, RAM_XAD_NONE);
  return ram_read_x_address(el, k, mask, u, fault);
}

// MPRAM and CMPRAM in the good machine or the current fault's.
int mpram_eval(int el, ram_mem* m, int fault) {
  const sim_el& e = el_array[el];
  const int fc = e.type == CMPRAM ? pin_level(e, 5, fault) : 0;
  if (fc != 0) return ram_flash_clear(el, m, fc, pin_level(e, 6, fault), fault);
  int wea = pin_level(e, 2, fault), web = pin_level(e, 4, fault);
  int dia = pin_level(e, 1, fault), dib = pin_level(e, 3, fault);
  uint32_t ka = 0, ma = 0, kb = 0, mb = 0, kc = 0, mc = 0;
  int ua = 0, ub = 0, uc = 0;
  decode(el, &ka, &ma, &ua, 1, fault);
  decode(el, &kb, &mb, &ub, 2, fault);
  decode(el, &kc, &mc, &uc, 3, fault);
  bool unc_a = false, unc_b = false;
  if (sim_x_addr_bit_threshold != 0) {
    unc_a = wea == X || ma != 0;
    unc_b = web == X || mb != 0;
  } else {
    // With unknown addresses switched off, a port with an unknown enable or address is treated as
    // not writing.
    if (wea == X || ma != 0) wea = 0, ma = 0, ua = 0;
    if (web == X || mb != 0) web = 0, mb = 0, ub = 0;
  }
  if (wea == 1 && web == 1 && ma == 0 && mb == 0 && ka == kb) {
    if (!fault) ram_report_x_address(el, ka, 0, 1, RAM_XAD_AB);
    // Both ports surely write the same address, so differing data leaves no known winner. Setting
    // both levels to X makes the order of the two writes below irrelevant.
    if (dia != dib) dia = dib = X;
  }
  // The port with fewer unknown address bits goes first; with equal counts A does, unless A alone
  // is uncertain. An uncertain write has to come after a certain one to the same address: 1 stored
  // for certain and then perhaps 0 gives X, while the reverse order would leave 1.
  const bool b_first = (unc_a && !unc_b) || ub < ua;
  const int second_u = b_first ? ua : ub;
  const bool skip_first = sim_x_addr_bit_threshold != 0 && second_u >= sim_x_addr_bit_threshold;
  if (b_first) {
    if (!skip_first) ram_port_write(el, web, dib, kb, mb, ub, RAM_XAD_B, fault);
    ram_port_write(el, wea, dia, ka, ma, ua, RAM_XAD_A, fault);
  } else {
    if (!skip_first) ram_port_write(el, wea, dia, ka, ma, ua, RAM_XAD_A, fault);
    ram_port_write(el, web, dib, kb, mb, ub, RAM_XAD_B, fault);
  }
  if (sim_x_addr_bit_threshold == 0 && mc != 0) return X;
  if (mc != 0 && !fault) ram_report_x_address(el, kc, mc, 0, RAM_XAD_C);
  // Port C is read after both writes, so the output reflects data written in this same evaluation.
  return ram_read_x_address(el, kc, mc, uc, fault);
}

// Brings fault memory f up to this delta's good change: where f did not
// differ, it reads as the good memory did before the change.
void catch_up(ram_mem* m, ram_fault_mem* f) {
  // A change list from another time step or delta does not apply to this evaluation. State 1
  // stands for single changed addresses and state 2 for a memory that went to X as a whole.
  if ((m->change_state != 1 && m->change_state != 2) || m->change_time != wheel_timestep ||
      m->change_delta != delta_count)
    return;
  for (const ram_addr_rec* c = m->changes; c != nullptr; c = c->next) {
    const uint32_t a = ram_rec_addr(c);
    const int good = ram_read_good(m, a);
    ram_addr_rec* d = ram_addr_list_find(&f->diffs, a, 0, nullptr);
    // If the good memory went from 0 to 1 at address 5 and `f` has no record there, `f` gets the
    // record 5 with value 0 and still reads 0.
    if (d == nullptr) {
      // An address written twice may end at its old value: no difference then.
      if (ram_rec_value(c) != good) {
        ram_rec_set_value(ram_addr_list_find(&f->diffs, a, 1, nullptr), ram_rec_value(c));
        ++f->count;
      }
    } else if (ram_rec_value(d) == good) {
      // The good memory has now reached the value the fault already held, so the record is no
      // longer a difference and is unlinked. The list must hold true differences, because
      // ram_end_fault_eval derives the state byte from whether it is empty.
      ram_addr_rec** link = &f->diffs;
      while (*link != d) link = &(*link)->next;
      *link = d->next;
      ram_addr_rec_put(d);
      --f->count;
    }
  }
}

template <class Eval>
int good_gate(sim_el* el, Eval eval) {
  const int n_el = static_cast<int>(el - el_array);
  ram_mem* m = el_supp_array[n_el].storage;
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30) return X;
  const int start = debug > 0 ? xpt_cpu_time() : 0;
  // Changes are cleared before the evaluation, so the list describes this one alone; if nothing is
  // written, change_state stays 0 and catch_up does nothing.
  ram_clear_changes(m);
  const int out = eval(n_el, m, 0);
  ++sim_num_good_ram_evals;
  if (debug > 0) sim_good_ram_eval_cpu_time += static_cast<uint32_t>(xpt_cpu_time() - start);
  return out;
}

template <class Eval>
int fault_gate(uint8_t* state, fault_id fault, sim_el* el, Eval eval) {
  const int n_el = static_cast<int>(el - el_array);
  ram_mem* m = el_supp_array[n_el].storage;
  if (m == nullptr || m->addr_bits <= 0 || m->addr_bits > 30) return X;
  const int start = debug > 0 ? xpt_cpu_time() : 0;
  // The fault memory is created on first use and must be the current one before `eval` runs, since
  // read_at and store_at take it from the global. Catching up comes first so that the evaluation
  // starts from the fault's own contents.
  ram_cur_fault_mem = ram_find_fault_mem(m, fault, 1);
  catch_up(m, ram_cur_fault_mem);
  const int out = eval(n_el, m, 1);
  ram_end_fault_eval(state);
  ++sim_num_fault_ram_evals;
  if (debug > 0) sim_fault_ram_eval_cpu_time += static_cast<uint32_t>(xpt_cpu_time() - start);
  return out;
}

}  // namespace

void ram_end_fault_eval(uint8_t* state) {
  // The state byte is taken from the differences before the global is cleared. A fault memory
  // without differences stays in the memory's list and just reports 0.
  if (state != nullptr) *state = ram_cur_fault_mem != nullptr && ram_cur_fault_mem->diffs != nullptr ? 1 : 0;
  ram_cur_fault_mem = nullptr;
}

int ram_gate(sim_el_pin*, sim_el* el) { return good_gate(el, ram_eval); }
int mpram_gate(sim_el_pin*, sim_el* el) { return good_gate(el, mpram_eval); }
int fault_ram_gate(uint8_t* state, fault_id fault, sim_el* el) { return fault_gate(state, fault, el, ram_eval); }
int fault_mpram_gate(uint8_t* state, fault_id fault, sim_el* el) { return fault_gate(state, fault, el, mpram_eval); }
