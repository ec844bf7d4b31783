// The memory primitives in process on small in-memory circuits: the storage
// forms, the write and read rules for unknown addresses and controls as a
// table, seeded random sequences against a reference model of the four
// memories in the test (RAM, CRAM with flash clear, MPRAM with its
// conflict and write order), the contents access and the X-address report.
#include <gtest/gtest.h>

#include <cstdarg>
#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/sim_ram.h"
#include "sim/stimulus/sim_run.h"
#include "tests/support/kyp_test.h"

namespace {

using kernel_test::KernelModel;
constexpr int X = 2;

// Filled by record() and emptied by each new Quiet, so a test compares only the message numbers
// raised since its own Quiet was made.
std::vector<int> messages;
// Has the signature of the message link but keeps the number alone; the format and its arguments
// are dropped, so the tests don't depend on wording.
void record(int, int number, const char*, va_list) { messages.push_back(number); }

// Redirects the process-wide message link for one scope. The destructor puts the old handler back
// even when an ASSERT leaves the test early.
struct Quiet {
  decltype(sim_links.vmessage) saved = sim_links.vmessage;
  Quiet() {
    messages.clear();
    sim_links.vmessage = record;
  }
  ~Quiet() { sim_links.vmessage = saved; }
};

// Restores the threshold whatever a test sets.
struct Threshold {
  // The member initializer runs before the constructor body, so this holds the old threshold and
  // not the new one.
  int32_t saved = sim_x_addr_bit_threshold;
  explicit Threshold(int t) { sim_x_addr_bit_threshold = t; }
  ~Threshold() { sim_x_addr_bit_threshold = saved; }
};

// One memory element of `bits` address bits on its own nets.
struct OneMemory {
  KernelModel m;
  int el = 0;
  int type;
  int bits;
  OneMemory(int type_, int bits_) : m(64), type(type_), bits(bits_) {
    // The named pins come first and the address pins follow: pin 0 is the output, 1 the data and 2
    // the write enable. The number of named pins is therefore also the index of the first address
    // pin, 3 for RAM and 5 for CRAM.
    const int named = type == RAM ? 3 : type == CRAM ? 5 : type == MPRAM ? 6 : 7;
    // The multi-port types have three ports of `bits` pins each, so a 2-bit MPRAM has 6 + 6 = 12
    // pins, with its ports at 6, 8 and 10.
    const int addr_pins = (type == RAM || type == CRAM) ? bits : 3 * bits;
    std::vector<int> pins;
    for (int i = 0; i < named + addr_pins; ++i) pins.push_back(i + 1);
    el = m.add(type, pins);
    m.connect();
    uint32_t n = 0;
    EXPECT_EQ(sim_setup_ram(el, &n), 0);
  }
  ~OneMemory() { el_supp_array[el].storage = nullptr; }
  ram_mem* mem() { return el_supp_array[el].storage; }
  // Writes the level straight into the pin without scheduling an event; the memory reacts only at
  // the next eval(). Levels persist between evaluations, so a test has to reset whatever it no
  // longer wants.
  void set(int pin_index, int level) { m.el(el)->pins[pin_index].value = static_cast<uint8_t>(level); }
  // Address pins of a port from `base` as a string, most significant first.
  void address(int base, const std::string& a) {
    // Pin base + b takes address bit b, which is counted from the end of the string: "10" puts 0
    // on base and 1 on base + 1, which is address 2.
    for (int b = 0; b < bits; ++b) {
      const char c = a[a.size() - 1 - static_cast<size_t>(b)];
      set(base + b, c == '1' ? 1 : c == '0' ? 0 : X);
    }
  }
  // Calls the gate function directly and returns the output level. Any write happens during this
  // call, so contents() must be read after it.
  int eval() {
    sim_el* e = m.el(el);
    return (type == RAM || type == CRAM) ? ram_gate(e->pins, e) : mpram_gate(e->pins, e);
  }
  std::string contents() {
    std::string s;
    // The access function answers 5 for a bad request; capping at 3 turns that into '?', which
    // shows up as a mismatch instead of indexing past the string.
    for (uint32_t a = 0; a < (1u << bits); ++a) s.push_back("01X?"[std::min(sim_get_ram_addr_data(el, a), 3)]);
    return s;
  }
};

// The sizes 22 and 23 bits sit on either side of the switch from paged to sparse storage, so a
// changed limit shows up here.
TEST(RamStorage, FormsBySizeAndPageRules) {
  {
    OneMemory r(RAM, 1);
    EXPECT_EQ(r.mem()->kind, RAM_PAGED);
    EXPECT_EQ(r.mem()->pages, 1);
    EXPECT_EQ(sim_get_ram_num_addr(r.el), 2u);
  }
  {
    OneMemory r(RAM, 22);
    EXPECT_EQ(r.mem()->kind, RAM_PAGED);
    // 2^22 addresses over 4096 pages make 1024 per page, so addresses 5 and 6 share the first page
    // while 4194303 falls in the last one.
    EXPECT_EQ(r.mem()->pages, 4096);
    // The arguments are element, value, address and force, so this stores 1 at address 5.
    sim_put_ram_addr_data(r.el, 1, 5, 0);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 5), 1);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 6), X);        // same page, never written
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 4194303), X);  // page never made
    // The first address past the end (2^22) gives the neutral result 5, which is distinct from X
    // (2).
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 4194304), 5);
    EXPECT_EQ(sim_get_ram_num_addr_bits(r.el), 22);
    sim_clear_set_to_x_ram_faults(r.el);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 5), X);
  }
  {
    OneMemory r(RAM, 23);
    EXPECT_EQ(r.mem()->kind, RAM_SPARSE);
    // The addresses are out of order and 3 comes twice, so the known list below must both sort
    // them and hold 3 once.
    for (uint32_t a : {7000000u, 3u, 8388607u, 3u}) sim_put_ram_addr_data(r.el, a == 3 ? 0 : 1, a, 0);
    sim_put_ram_addr_data(r.el, X, 12, 0);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 3), 0);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 8388607), 1);
    EXPECT_EQ(sim_get_ram_addr_data(r.el, 8388608), 5);
    // The known list is sorted and drops the X record.
    ram_addr_rec* known = ram_known_list(r.mem());
    std::vector<uint32_t> addrs;
    for (ram_addr_rec* k = known; k != nullptr; k = k->next) addrs.push_back(ram_rec_addr(k));
    // The list was handed to the caller, who frees it; the addresses are copied out first because
    // the records are gone afterwards.
    ram_addr_list_free(&known);
    EXPECT_EQ(addrs, (std::vector<uint32_t>{3, 7000000, 8388607}));
  }
  // Neutral results: a gate, a bad number, a bad value.
  KernelModel g(3);
  const int gate = g.add(AND_GATE, {1, 2, 3});
  g.connect();
  EXPECT_EQ(sim_get_ram_addr_data(gate, 0), 5);
  // No element 99 exists in this model; the query must answer 5 rather than read beyond the
  // elements.
  EXPECT_EQ(sim_get_ram_addr_data(99, 0), 5);
  EXPECT_EQ(sim_get_ram_num_addr_bits(gate), 0);
  EXPECT_EQ(sim_get_ram_num_addr(gate), 0u);
}

TEST(RamStorage, SetUpErrors) {
  Quiet q;
  KernelModel m(100);
  std::vector<int> ram31, mpram13;
  // 34 pins less the 3 named ones leave 31 address bits.
  for (int i = 1; i <= 34; ++i) ram31.push_back(i);
  // 14 pins less the 6 named ones leave 8, which cannot be shared evenly among three ports.
  for (int i = 1; i <= 14; ++i) mpram13.push_back(i);
  const int a = m.add(RAM, ram31);
  const int b = m.add(MPRAM, mpram13);
  m.connect();
  // Starts at a nonzero value so that the check for 0 proves that the failing set-up wrote it.
  uint32_t n = 7;
  EXPECT_EQ(sim_setup_ram(a, &n), 1);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(sim_setup_ram(b, &n), 1);
  EXPECT_EQ(messages, (std::vector<int>{21901, 21902}));
  el_supp_array[a].storage = el_supp_array[b].storage = nullptr;
}

// One evaluation of a 2-bit RAM from given contents.
struct RamCase {
  const char* name;
  // The number of unknown address bits from which the whole address counts as unknown; 0 makes
  // writes with any unknown address bit or write enable have no effect.
  int threshold;
  const char* before;  // contents, address 0 first
  int we, di;
  const char* addr;    // A1 A0
  int out;
  const char* after;
};

TEST(RamGate, WriteAndReadTable) {
  // An uncertain write turns a covered address to X only where it holds another value. With
  // "0110", data 1 and address "X0", addresses 0 and 2 are covered: 0 held 0 and becomes X, 2 held
  // 1 and stays, giving "X110" and output X.
  const RamCase cases[] = {
      {"read never written", 9, "XXXX", 0, 1, "01", X, "XXXX"},
      {"read known", 9, "0110", 0, 0, "01", 1, "0110"},
      {"write", 9, "XXXX", 1, 1, "10", 1, "XX1X"},
      {"uncertain write, same value", 9, "0110", X, 1, "01", 1, "0110"},
      {"uncertain write, other value", 9, "0010", X, 1, "00", X, "X010"},
      {"write, one unknown bit", 9, "0110", 1, 1, "X0", X, "X110"},
      {"write, both covered hold it", 9, "1X1X", 1, 1, "X0", 1, "1X1X"},
      {"write, two unknown bits", 9, "0110", 1, 1, "XX", X, "X11X"},
      {"write at the threshold", 2, "0110", 1, 1, "XX", X, "XXXX"},
      {"write below the threshold", 2, "0110", 1, 0, "1X", X, "01X0"},
      {"threshold 0: unknown address ignored", 0, "0110", 1, 1, "X0", X, "0110"},
      {"threshold 0: WE X ignored", 0, "0110", X, 1, "00", X, "0110"},
      {"threshold 0: known write", 0, "0110", 1, 0, "01", 0, "0010"},
      {"read one unknown bit, agree", 9, "1X1X", 0, 0, "X0", 1, "1X1X"},
      {"read one unknown bit, differ", 9, "0110", 0, 0, "0X", X, "0110"},
      {"read at the threshold", 1, "1111", 0, 0, "0X", X, "1111"},
      {"write X data", 9, "0110", 1, X, "11", X, "011X"},
  };
  for (const RamCase& c : cases) {
    SCOPED_TRACE(c.name);
    Threshold t(c.threshold);
    OneMemory r(RAM, 2);
    for (uint32_t a = 0; a < 4; ++a) sim_put_ram_addr_data(r.el, c.before[a] == 'X' ? X : c.before[a] - '0', a, 0);
    r.set(2, c.we);
    r.set(1, c.di);
    r.address(3, c.addr);
    EXPECT_EQ(r.eval(), c.out);
    EXPECT_EQ(r.contents(), c.after);
  }
}

TEST(RamGate, FlashClear) {
  OneMemory r(CRAM, 2);
  // Sets up "010X", so the uncertain clear to 1 below meets a cell that already agrees (address 1)
  // and others that don't.
  for (uint32_t a = 0; a < 4; ++a) sim_put_ram_addr_data(r.el, a == 3 ? X : static_cast<int>(a & 1), a, 0);
  r.set(3, X);  // FC
  r.set(4, 1);  // FCV
  r.set(2, 1);  // WE (not read)
  r.address(5, "00");
  EXPECT_EQ(r.eval(), X);
  // Only address 1 already held the clear value and survives. The write enable is 1 throughout,
  // yet no ordinary write takes place while FC is not 0.
  EXPECT_EQ(r.contents(), "X1XX");
  r.set(3, 1);
  r.set(4, 0);
  EXPECT_EQ(r.eval(), 0);
  EXPECT_EQ(r.contents(), "0000");
  r.set(3, 0);  // an ordinary write again
  r.set(1, 1);
  r.address(5, "10");
  EXPECT_EQ(r.eval(), 1);
  EXPECT_EQ(r.contents(), "0010");
}

TEST(RamGate, MultiPortConflictOrderAndRead) {
  OneMemory r(MPRAM, 2);
  const int pa = 6, pb = 8, pc = 10;
  // Both ports write one address with different data: X there.
  r.set(2, 1), r.set(1, 1), r.set(4, 1), r.set(3, 0);
  r.address(pa, "01"), r.address(pb, "01"), r.address(pc, "01");
  EXPECT_EQ(r.eval(), X);
  EXPECT_EQ(r.contents(), "XXXX");
  // Port A writes, C reads the new value in the same evaluation; REC ignored.
  r.set(4, 0), r.set(5, X);
  r.address(pa, "10");
  r.address(pc, "10");
  EXPECT_EQ(r.eval(), 1);
  EXPECT_EQ(r.contents(), "XX1X");
  // WEA X, WEB 1 at one address: B first, then A's uncertain write.
  r.set(2, X), r.set(1, 0), r.set(4, 1), r.set(3, 0);
  r.address(pa, "11"), r.address(pb, "11"), r.address(pc, "11");
  // The order matters: a certain write made after the uncertain one would hide that A may also
  // have written.
  EXPECT_EQ(r.eval(), 0);  // B writes 0, A's uncertain 0 agrees
  r.set(1, 1);
  r.set(3, 1);
  r.set(4, 0);
  EXPECT_EQ(r.eval(), X);  // uncertain 1 over 0
  EXPECT_EQ(r.contents(), "XX1X");
  // Threshold 0: a port with an unknown bit writes nothing, C unknown gives X.
  Threshold t(0);
  r.set(2, 1), r.set(1, 0), r.set(4, 0);
  r.address(pa, "X0"), r.address(pc, "10");
  // Had A's write of 0 reached addresses 0 and 2, C would read X here; the 1 shows that it was
  // dropped.
  EXPECT_EQ(r.eval(), 1);
  r.address(pc, "1X");
  EXPECT_EQ(r.eval(), X);
}

// ---- random sequences against a reference model ----

// The reference memory: contents per address, modelled independently
// (covered addresses are every combination of the unknown bits).
struct Ref {
  std::vector<int> mem;
  int threshold;
  // k has 0 in every unknown position marked in m, so an address is covered when its known bits
  // equal k. With k = 0001 and m = 0100 these are 1 and 5.
  std::vector<uint32_t> covered(uint32_t k, uint32_t m) const {
    std::vector<uint32_t> out;
    for (uint32_t a = 0; a < mem.size(); ++a)
      if ((a & ~m) == k) out.push_back(a);
    return out;
  }
  int write(int v, uint32_t k, uint32_t m, int u, bool uncertain) {
    if (m != 0) {
      // Must come before the next test: u >= 0 always holds, so threshold 0 would otherwise set
      // the whole memory to X.
      if (threshold == 0) return X;
      if (u >= threshold) {
        std::fill(mem.begin(), mem.end(), X);
        return X;
      }
      int r = v;
      for (uint32_t a : covered(k, m))
        if (mem[a] != v) mem[a] = X, r = X;
      return r;
    }
    // Equal data leaves the cell known even for an uncertain write, since both possible outcomes
    // are the same.
    if (mem[k] == v) return v;
    mem[k] = uncertain ? X : v;
    return mem[k];
  }
  int read(uint32_t k, uint32_t m, int u) const {
    if (m == 0) return mem[k];
    if (u >= threshold) return X;
    // k itself is one of the covered addresses (all unknown bits 0), so its value serves as the
    // one the others must match.
    const int e = mem[k];
    for (uint32_t a : covered(k, m))
      if (mem[a] != e) return X;
    return e;
  }
};

// One random draw in two forms: the text drives the pins and k, m and u drive the reference, so
// both sides see the same address. "1X0" gives k = 4, m = 2 and u = 1.
struct Addr {
  uint32_t k = 0, m = 0;
  int u = 0;
  std::string text;
};

Addr random_addr(std::mt19937& rng, int bits, int x_percent) {
  Addr a;
  // Runs from the top bit down because OneMemory::address expects the most significant character
  // first.
  for (int b = bits - 1; b >= 0; --b) {
    const int r = static_cast<int>(rng() % 100);
    char c = r < x_percent ? 'X' : (rng() & 1) ? '1' : '0';
    if (c == 'X') a.m |= 1u << b, ++a.u;
    if (c == '1') a.k |= 1u << b;
    a.text.push_back(c);
  }
  return a;
}

int random_level(std::mt19937& rng, int x_percent) {
  return static_cast<int>(rng() % 100) < x_percent ? X : static_cast<int>(rng() & 1);
}

std::string text_of(const std::vector<int>& mem) {
  std::string s;
  for (int v : mem) s.push_back("01X"[v]);
  return s;
}

TEST(RamGate, RandomSequencesAgainstReference) {
  for (int threshold : {9, 2, 0}) {
    for (int type : {RAM, CRAM, MPRAM, CMPRAM}) {
      SCOPED_TRACE("threshold " + std::to_string(threshold) + " type " + std::to_string(type));
      Threshold t(threshold);
      const int bits = 4;
      OneMemory r(type, bits);
      Ref ref{std::vector<int>(16, X), threshold};
      // The seed is fixed for each type and threshold, so a failing step can be reproduced.
      std::mt19937 rng(static_cast<unsigned>(1234 + type * 7 + threshold));
      const bool multi = type == MPRAM || type == CMPRAM;
      for (int step = 0; step < 400; ++step) {
        int expect = X;
        if ((type == CRAM || type == CMPRAM) && rng() % 10 == 0) {
          const int fc = (rng() & 1) ? 1 : X, fcv = static_cast<int>(rng() & 1);
          r.set(type == CRAM ? 3 : 5, fc);
          r.set(type == CRAM ? 4 : 6, fcv);
          // With FC at 1 every cell takes the clear value; with FC at X only cells that already
          // hold it stay known.
          for (int& v : ref.mem) v = fc == 1 ? fcv : (v == fcv ? fcv : X);
          expect = fc == 1 ? fcv : X;
        } else {
          // Pin levels survive from step to step, so FC must be lowered or the last flash clear
          // would repeat.
          if (type == CRAM || type == CMPRAM) r.set(type == CRAM ? 3 : 5, 0);
          if (!multi) {
            const int we = random_level(rng, 10), di = random_level(rng, 10);
            const Addr a = random_addr(rng, bits, 8);
            r.set(2, we), r.set(1, di), r.address(type == RAM ? 3 : 5, a.text);
            // Comes first because at threshold 0 an unknown write enable or address gives X and
            // leaves the memory untouched.
            if (threshold == 0 && (we == X || a.m != 0)) expect = X;
            else if (we == 0) expect = ref.read(a.k, a.m, a.u);
            else expect = ref.write(di, a.k, a.m, a.u, we == X);
          } else {
            const int base = type == MPRAM ? 6 : 7;
            int wea = random_level(rng, 10), dia = random_level(rng, 10);
            int web = static_cast<int>(rng() % 3) == 0 ? random_level(rng, 10) : 0, dib = random_level(rng, 10);
            Addr a = random_addr(rng, bits, 6), b = random_addr(rng, bits, 6), c = random_addr(rng, bits, 6);
            // Independent draws over 16 addresses seldom meet, so B and C are often made equal to
            // A to exercise conflicts and reads of a cell just written.
            if (rng() % 4 == 0) b = a;
            if (rng() % 3 == 0) c = a;
            r.set(2, wea), r.set(1, dia), r.set(4, web), r.set(3, dib);
            r.address(base, a.text), r.address(base + bits, b.text), r.address(base + 2 * bits, c.text);
            bool unc_a = false, unc_b = false;
            if (threshold != 0) {
              unc_a = wea == X || a.m != 0;
              unc_b = web == X || b.m != 0;
            } else {
              // The pins are already set, so this changes the reference only: the port is switched
              // off, and its count of unknown bits no longer affects the order chosen below.
              if (wea == X || a.m != 0) wea = 0, a.m = 0, a.u = 0;
              if (web == X || b.m != 0) web = 0, b.m = 0, b.u = 0;
            }
            // Only two certain writes to one fully known address conflict; both ports then carry
            // X, so their order no longer matters.
            if (wea == 1 && web == 1 && a.m == 0 && b.m == 0 && a.k == b.k && dia != dib) dia = dib = X;
            auto port = [&](int we, int d, const Addr& p) {
              if (we != 0) ref.write(d, p.k, p.m, p.u, we == X);
            };
            // The less certain write goes last so that it can spoil the certain one: B's 0
            // followed by A's uncertain 1 leaves X, whereas the reverse order would leave 0.
            const bool b_first = (unc_a && !unc_b) || b.u < a.u;
            const int second_u = b_first ? a.u : b.u;
            const bool skip = threshold != 0 && second_u >= threshold;
            if (b_first) {
              if (!skip) port(web, dib, b);
              port(wea, dia, a);
            } else {
              if (!skip) port(wea, dia, a);
              port(web, dib, b);
            }
            // Read after both ports have written, so C sees the new values of the same step.
            expect = (threshold != 0 || c.m == 0) ? ref.read(c.k, c.m, c.u) : X;
          }
        }
        // ASSERT rather than EXPECT, since once the two memories differ the later steps would fail
        // as well.
        ASSERT_EQ(r.eval(), expect) << "step " << step;
        ASSERT_EQ(r.contents(), text_of(ref.mem)) << "step " << step;
      }
    }
  }
}

TEST(RamAccess, FaultSimulationRefusesStoresAfterTimeZero) {
  Quiet q;
  OneMemory r(RAM, 3);
  const int saved = fault_sim_flag;
  fault_sim_flag = 1;
  wheel_timestep = 0;
  // At time 0 the store is accepted without force; the same call at time 10 is refused with a
  // message and leaves the 1 in place.
  sim_put_ram_addr_data(r.el, 1, 2, 0);
  EXPECT_EQ(sim_get_ram_addr_data(r.el, 2), 1);
  wheel_timestep = 10;
  sim_put_ram_addr_data(r.el, 0, 2, 0);
  EXPECT_EQ(sim_get_ram_addr_data(r.el, 2), 1);
  EXPECT_EQ(messages, std::vector<int>{21903});
  sim_put_ram_addr_data(r.el, 0, 2, 1);  // forced
  EXPECT_EQ(sim_get_ram_addr_data(r.el, 2), 0);
  // A write in fault simulation records the old value for the fault machines.
  r.set(2, 1), r.set(1, 1), r.address(3, "010");
  EXPECT_EQ(r.eval(), 1);
  ASSERT_NE(r.mem()->changes, nullptr);
  EXPECT_EQ(ram_rec_addr(r.mem()->changes), 2u);
  // The cell held 0 from the forced store and the write put 1 there, so the record carries 0.
  EXPECT_EQ(ram_rec_value(r.mem()->changes), 0);
  EXPECT_EQ(r.mem()->change_state, 1);
  r.set(2, 0);
  r.eval();  // the next evaluation empties the list
  EXPECT_EQ(r.mem()->changes, nullptr);
  fault_sim_flag = saved;
  wheel_timestep = 0;
  kernel_test::reset_kernel();
}

TEST(RamAccess, XAddressReportLines) {
  kyp::test::TempDir dir;
  const std::string model = (dir.path() / "mem").string();
  // out_modelname is a plain char pointer, so it gets a writable, null-terminated copy. The
  // pointer is restored before this vector goes out of scope.
  std::vector<char> name(model.begin(), model.end());
  name.push_back('\0');
  char* saved_name = out_modelname;
  out_modelname = name.data();
  const uint64_t saved_limit = sim_ram_num_xaddr_report_limit;
  // The counter runs on across tests in the process, so the limit is set relative to it, leaving
  // room for exactly three report lines.
  sim_ram_num_xaddr_report_limit = sim_ram_num_xaddr_counter + 3;
  vector_count = 0;
  wheel_timestep = 0;
  OneMemory r(MPRAM, 3);
  r.set(2, 1), r.set(1, 1), r.set(4, 1), r.set(3, 0);
  r.address(6, "101"), r.address(9, "101"), r.address(12, "000");
  r.eval();                               // kind 4
  r.set(4, 0), r.address(6, "1X0");
  r.eval();                               // A port with an unknown bit
  r.address(6, "000"), r.address(12, "X00");
  r.eval();                               // C port read: not written without debug
  r.set(2, X), r.address(6, "000");
  r.eval();                               // A port, WE X
  r.eval();                               // over the limit: counted only
  // Evaluations 1, 2, 4 and 5 count. C keeps its unknown address from the third one on and adds
  // nothing.
  EXPECT_EQ(r.mem()->xaddr_events, 4);
  out_modelname = saved_name;
  sim_ram_num_xaddr_report_limit = saved_limit;
  // A std::string must not be built from a null pointer, so a missing element name becomes empty
  // text.
  const std::string el = sim_get_el_name(r.el) != nullptr ? sim_get_el_name(r.el) : "";
  std::ifstream in(model + ".xad");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "v:0           0  we:1 ad:101 A, B wrt  same  " + el + "\n"
            "v:0           0  we:1 ad:1X0 A port address  " + el + "\n"
            "v:0           0  we:X ad:000 A port address  " + el + "\n");
}

}  // namespace
