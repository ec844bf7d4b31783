// Back-frame justification of memories: RAM and the two variants of the
// multi-port RAM (see atg_back_frame.h).
#include <cstdint>
#include <vector>

#include "atg/atg_back_frame.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_settings.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

constexpr int X = ATG_VX;

atg_gate* G(int g) { return gate_buf[g]; }
bool can_d(int g) { return G(g)->drive_d < ATG_IMPOSSIBLE; }
bool can_dbar(int g) { return G(g)->drive_dbar < ATG_IMPOSSIBLE; }
bool can_carry(int g, int good) { return good == 1 ? can_d(g) : can_dbar(g); }

int last_rand_count = -1;
int last_rand_bit = 0;

// One port of a memory: its data, write-enable and address pins (fan-in
// indexes) and its close flag.
struct port {
  int di, we, addr0, flag;
};

// The element's view: values, present state, the fault at it.
struct mem_view {
  int el, bits;
  int g, f, ps;
  bool goals, faulty, out_fault;
  int pin;  // faulted input's fan-in index, -1 none
};

mem_view view(int el) {
  mem_view v{};
  v.el = el;
  // Address lines: RAM DI, WE, A...; MPRAM DIA, WEA, DIB, WEB, REC, then
  // three groups of lines.
  v.bits = G(el)->type == MPRAM ? (G(el)->no_fanin - 5) / 3 : G(el)->no_fanin - 2;
  v.g = G(el)->values[0];
  v.f = seq_value(el, 1);
  v.ps = natg_get_el_out_active_state(el);
  if (v.ps != 0 && v.ps != 1) v.ps = X;
  v.goals = maximize_goals != 0;
  v.faulty = el == faulty_gate;
  v.out_fault = v.faulty && gate_input_test == 0;
  v.pin = v.faulty && gate_input_test != 0 ? fan_no : -1;
  return v;
}

int pin_gate(int el, int pin) { return G(el)->fanin[pin]; }
void prev(int el, int pin, int machine, int value) { add_to_prev_frame(pin_gate(el, pin), machine, value); }
void supp(int el, int pin, int machine, int value, int frame) {
  add_to_supp_frame(pin_gate(el, pin), machine, value, frame);
}
// The present value of an input pin's net; X takes the constant random bit.
int present_or_rand(int el, int pin) {
  const int v = sim_get_net_active_state(G(el)->in_nets[pin]);
  return v == 0 || v == 1 ? v : constant_rand();
}

// Present address from the pins addr0 .. addr0 + bits - 1.
uint32_t address_at(int el, int addr0, int bits) {
  uint32_t a = 0;
  for (int i = bits - 1; i >= 0; --i) {
    const int v = sim_get_net_active_state(G(el)->in_nets[addr0 + i]);
    a = (a << 1) | (v == 1 ? 1u : 0u);
  }
  return a;
}

// The lowest address whose stored good value is known: from the memory's
// stored words, never by probing every address.
bool lowest_known_word(int el, uint32_t* addr, int* value) {
  ram_mem* m = ram_descriptor(el);
  if (m == nullptr) return false;
  ram_addr_rec* known = ram_known_list(m);
  const bool found = known != nullptr;
  if (found) *addr = ram_rec_addr(known), *value = ram_rec_value(known);
  ram_addr_list_free(&known);
  return found;
}

// A plain value written through the port (the RAM's cases 4, 6 and 7).
void write_plain(const mem_view& v, const port& p, int machine, int value) {
  prev(v.el, p.we, machine, 1);
  if (!(machine == 1 && v.faulty && v.pin == p.di)) prev(v.el, p.di, machine, value);
}

// The data path of a port; flags.
int data_path(const mem_view& v, const port& p) {
  prev(v.el, p.we, 0, 1);
  prev(v.el, p.di, 0, v.g);
  prev(v.el, p.we, 1, 1);
  if (!v.faulty) prev(v.el, p.di, 1, v.f);
  return p.flag;
}

// The write-enable path of a port: the complement of the word's old value
// written in one machine only. `read0` (or -1) is the read address of a
// multi-port RAM, required at the same address.
int we_path(const mem_view& v, const port& p, int read0) {
  const uint32_t words = v.bits >= 32 ? 0xFFFFFFFFu : 1u << v.bits;
  const int present_pins = read0 >= 0 ? read0 : p.addr0;
  const uint32_t present = address_at(v.el, present_pins, v.bits);
  uint32_t addr = 0;
  int old = X;
  if (v.ps != X && present < words) {
    addr = present, old = v.ps;
  } else if (v.ps == X && lowest_known_word(v.el, &addr, &old)) {
  } else {
    old = X;
  }
  if (old != X) {
    for (int i = 0; i < v.bits; ++i) {
      const int bit = static_cast<int>((addr >> i) & 1u);
      prev(v.el, p.addr0 + i, 0, bit);
      if (read0 >= 0) prev(v.el, read0 + i, 0, bit);
    }
  } else {
    // No known word: supplementary frames write a random bit at the
    // present (read) address and close the write enable before the test.
    supp_frame_reqd = back_frames;
    for (int i = 0; i < v.bits; ++i) {
      const int bit = read0 >= 0 ? static_cast<int>((present >> i) & 1u) : present_or_rand(v.el, p.addr0 + i);
      prev(v.el, p.addr0 + i, 0, bit);
      supp(v.el, p.addr0 + i, 0, bit, 1);
      supp(v.el, p.addr0 + i, 0, bit, 2);
      if (read0 >= 0) prev(v.el, read0 + i, 0, bit);
    }
    old = atg_links.rand_one_bit_value();
    supp(v.el, p.di, 0, old, 1);
    supp(v.el, p.we, 0, 1, 1);
    supp(v.el, p.di, 0, old, 2);
    supp(v.el, p.we, 0, 0, 2);
  }
  prev(v.el, p.di, 0, old == 0 ? 1 : 0);
  const int we = pin_gate(v.el, p.we);
  if (can_d(we)) {
    prev(v.el, p.we, 0, 1);
    if (!v.faulty) prev(v.el, p.we, 1, 0);
    return p.flag;
  }
  prev(v.el, p.we, 0, 0);
  if (!v.faulty) prev(v.el, p.we, 1, 1);
  return 0;
}

// The smallest drivability of a line (either polarity).
int32_t line_cost(int g) { return G(g)->drive_d < G(g)->drive_dbar ? G(g)->drive_d : G(g)->drive_dbar; }

int ram_address_path(const mem_view& v, const port& p) {
  int chosen = -1;
  int32_t best = ATG_IMPOSSIBLE;
  for (int i = 0; i < v.bits; ++i) {
    const int32_t c = line_cost(pin_gate(v.el, p.addr0 + i));
    if (c < best) best = c, chosen = i;
  }
  if (chosen < 0) return 0;
  const int line = pin_gate(v.el, p.addr0 + chosen);
  const int o = G(line)->drive_d < G(line)->drive_dbar ? 1 : 0, t = 1 - o;
  supp_frame_reqd = back_frames;
  fault_reached = 1;
  for (int i = 0; i < v.bits; ++i) {
    const int pin = p.addr0 + i;
    if (i == chosen) {
      prev(v.el, pin, 0, t);
      supp(v.el, pin, 0, t, 1);
      supp(v.el, pin, 0, t, 2);
      supp(v.el, pin, 0, o, 3);
      supp(v.el, pin, 0, o, 4);
      if (!v.faulty) {
        prev(v.el, pin, 1, t);
        for (int k = 1; k <= 4; ++k) supp(v.el, pin, 1, t, k);
      }
    } else {
      const int b = present_or_rand(v.el, pin);
      prev(v.el, pin, 0, b);
      for (int k = 1; k <= 4; ++k) supp(v.el, pin, 0, b, k);
    }
  }
  static const int kWe[4] = {1, 0, 1, 0}, kDi[4] = {0, 0, 1, 1};
  for (int machine = 0; machine < 2; ++machine) {
    prev(v.el, p.we, machine, 0);
    for (int k = 1; k <= 4; ++k) {
      supp(v.el, p.we, machine, kWe[k - 1], k);
      supp(v.el, p.di, machine, kDi[k - 1], k);
    }
  }
  return 0;
}

void set_flags(int el, int flags) {
  const int k = G(el)->ff_index;
  if (flip_flop_array != nullptr && k >= 0 && k < ff_count) flip_flop_array[k].clk_req_flags = flags;
}

// The cases without a fault effect to store, shared by RAM and MPRAM (the
// writing port given); returns -1 when a fault effect must be stored.
int plain_cases(const mem_view& v, const port& p) {
  if (v.g == X) {
    if (v.f == X || (v.f == v.ps && !v.goals)) return 0;
    if (v.out_fault) return p.flag;
    if (v.faulty && v.pin == p.we) {
      prev(v.el, p.di, 1, v.f);
      return p.flag;
    }
    prev(v.el, p.we, 1, 1);
    if (!(v.faulty && v.pin == p.di)) prev(v.el, p.di, 1, v.f);
    return p.flag;
  }
  if (v.g == v.ps && !v.goals && (v.f == X || v.f == v.ps)) return 0;
  if (v.f == X || v.f == v.g) {
    write_plain(v, p, 0, v.g);
    return p.flag;
  }
  if (v.out_fault) {
    if (v.g == v.ps && !v.goals) return 0;
    write_plain(v, p, 0, v.g);
    return p.flag;
  }
  return -1;
}

// A multi-port RAM port writing at the present read address: each read
// line and the port's line of the same position at the read line's value.
void follow_read_address(const mem_view& v, const port& p, int read0) {
  for (int i = 0; i < v.bits; ++i) {
    const int b = present_or_rand(v.el, read0 + i);
    prev(v.el, read0 + i, 0, b);
    prev(v.el, p.addr0 + i, 0, b);
  }
}

int mpram_address_path(const mem_view& v, const port& a, const port& b, int read0, bool variant_b) {
  int chosen = -1, kind = -1;  // kind 0 port A line, 1 port B line, 2 read line
  int32_t best = ATG_IMPOSSIBLE;
  for (int i = 0; i < v.bits; ++i) {
    const int pins[3] = {a.addr0 + i, b.addr0 + i, read0 + i};
    for (int k = 0; k < 3; ++k) {
      const int32_t c = line_cost(pin_gate(v.el, pins[k]));
      if (c < best) best = c, chosen = i, kind = k;
    }
  }
  if (chosen < 0) return 0;
  const port& w = kind == 0 ? a : kind == 1 ? b : (variant_b ? b : a);
  const int line_pin = kind == 2 ? read0 + chosen : w.addr0 + chosen;
  const int line = pin_gate(v.el, line_pin);
  const int o = G(line)->drive_d < G(line)->drive_dbar ? 1 : 0, t = 1 - o;
  supp_frame_reqd = back_frames;
  fault_reached = 1;
  for (int i = 0; i < v.bits; ++i) {
    if (i != chosen) {
      const int bit = present_or_rand(v.el, read0 + i);
      prev(v.el, read0 + i, 0, bit);
      prev(v.el, w.addr0 + i, 0, bit);
      supp(v.el, w.addr0 + i, 0, bit, 1);
      supp(v.el, w.addr0 + i, 0, bit, 2);
      continue;
    }
    if (kind != 2) {
      prev(v.el, line_pin, 0, o);
      if (!v.faulty) prev(v.el, line_pin, 1, t);
      for (int machine = 0; machine < 2; ++machine) {
        supp(v.el, line_pin, machine, t, 1);
        supp(v.el, line_pin, machine, t, 2);
      }
      prev(v.el, read0 + i, 0, t);
    } else {
      prev(v.el, line_pin, 0, o);
      if (!v.faulty) prev(v.el, line_pin, 1, t);
      prev(v.el, w.addr0 + i, 0, o);
      supp(v.el, w.addr0 + i, 0, t, 1);
      supp(v.el, w.addr0 + i, 0, t, 2);
    }
  }
  const int machines = kind == 2 ? 1 : 2;
  for (int machine = 0; machine < machines; ++machine) {
    supp(v.el, w.we, machine, 1, 1);
    supp(v.el, w.di, machine, 1, 1);
    supp(v.el, w.we, machine, 0, 2);
    supp(v.el, w.di, machine, 1, 2);
    prev(v.el, w.we, machine, 1);
    prev(v.el, w.di, machine, 0);
  }
  return w.flag;
}

void mpram_justify_variant(int el, bool variant_b) {
  const mem_view v = view(el);
  const port a{0, 1, 5, 0x10};
  const port b{2, 3, 5 + v.bits, 0x20};
  const int read0 = 5 + 2 * v.bits;
  const port& writer = variant_b ? b : a;
  if (!variant_b) which_ram_used = 1;
  // Plain values are written through the variant's port at the present
  // read address.
  const bool needs_effect = v.g != X && v.f != X && v.f != v.g && !v.out_fault;
  if (!needs_effect) {
    const int flags = plain_cases(v, writer);
    if (flags != 0) follow_read_address(v, writer, read0);
    set_flags(el, flags);
    return;
  }
  auto data_ok = [&](const port& p) {
    return can_carry(pin_gate(el, p.di), v.g) && (!v.faulty || v.pin == p.di);
  };
  auto we_ok = [&](const port& p) { return seq_in_reach(pin_gate(el, p.we)) && (!v.faulty || v.pin == p.we); };
  int flags;
  if (data_ok(a)) follow_read_address(v, a, read0), flags = data_path(v, a);
  else if (data_ok(b)) follow_read_address(v, b, read0), flags = data_path(v, b);
  else if (we_ok(a)) flags = we_path(v, a, read0);
  else if (we_ok(b)) flags = we_path(v, b, read0);
  else flags = mpram_address_path(v, a, b, read0, variant_b);
  set_flags(el, flags);
}

}  // namespace

int constant_rand() {
  if (vector_count != last_rand_count) {
    last_rand_bit = atg_links.rand_one_bit_value();
    last_rand_count = vector_count;
  }
  return last_rand_bit;
}

int get_present_addr(int el) {
  const int bits = view(el).bits;
  const int first = G(el)->type == MPRAM ? 5 + 2 * bits : 2;
  return static_cast<int>(address_at(el, first, bits));
}

void ram_justify(int el) {
  const mem_view v = view(el);
  const port p{0, 1, 2, 0x10};
  int flags = plain_cases(v, p);
  if (flags < 0) {
    if (can_carry(pin_gate(el, p.di), v.g) && (!v.faulty || v.pin == p.di)) flags = data_path(v, p);
    else if (seq_in_reach(pin_gate(el, p.we)) && (!v.faulty || v.pin == p.we)) flags = we_path(v, p, -1);
    else flags = ram_address_path(v, p);
  }
  set_flags(el, flags);
}

void mpram_justify_A(int el) { mpram_justify_variant(el, false); }
void mpram_justify_B(int el) { mpram_justify_variant(el, true); }
