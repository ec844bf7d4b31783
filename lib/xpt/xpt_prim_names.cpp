// Primitive and pin names in both naming styles, pin lookup by name or
// wildcard, the primitive listing, and the special net names.
#include "lib/xpt/xpt_prim_names.h"

#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"
#include "lib/xpt/xpt_wild.h"
#include "lib/xpt/xudpaccess.h"

// Translates between type codes or pin numbers and the names users type, and sorts out special net
// names. Built-in codes are answered from kyp_prim, which must have been filled first; higher
// codes go to the user-defined primitive library, loaded when a lookup reaches it. Computed pin
// names share one static buffer, and the pin search keeps its position between calls, so a
// continued search must not be interleaved with another one. The supply nets are collected in two
// linked lists that start here empty.
xpt_supply_net* xpt_supply0_nets_ptr = nullptr;
xpt_supply_net* xpt_supply1_nets_ptr = nullptr;

namespace {

constexpr const char* k_unknown_gate = "Unknown Gate Type";
constexpr const char* k_unknown_pin = "PIN_NAME_UNKNOWN";

// The buffer of computed pin names.
char g_pin_name[64];
// The last pin examined by xpt_pin_of_name.
int g_pin_search = 0;

// The range test comes before the index. A code inside the range but without a row, such as 20, is
// refused by its valid byte.
const kyp_prim_rec* builtin(int code) {
  if (code < 1 || code >= KYP_PRIM_TABLE_SIZE || !kyp_prim[code].valid) return nullptr;
  return &kyp_prim[code];
}

// The user-defined primitive of a code, loading the library on first need.
const kyp_udp* udp_of(int code) {
  // Codes outside the user-defined range return before the load, so asking about them does not
  // bring in the library.
  if (code < KYP_UDP_FIRST || code > KYP_UDP_LAST) return nullptr;
  xpt_udp_load();
  const kyp_udp_lib* lib = kyp_env.udp_lib;
  const int i = code - KYP_UDP_FIRST;
  // Loading may leave no library, hence the null test. The index cannot be negative here: code
  // 4097 gives 0, and with 3 primitives 4099 is the last one accepted.
  if (!lib || i >= lib->count) return nullptr;
  return lib->udps[i];
}

// The number of named pins of a memory before its address pins, or 0.
int memory_named_pins(int code) {
  // The counts include the output: RAM has DO, DI and WE, so its first address pin is pin 4. They
  // must agree with the pin lists in xpt_prim.cpp.
  switch (code) {
    case RAM: return 3;
    case MPRAM: return 6;
    case CRAM: return 5;
    case CMPRAM: return 7;
    default: return 0;
  }
}

// Needs pin >= 1, which xpt_name_of_pin has checked. Z belongs to the output, so single letters
// end at Y: pin 2 is A, 26 is Y. Two-letter names cover the next 676 pins: 27 is AA, 52 is AZ, 53
// is BA, 702 is ZZ; 703 becomes PIN_703.
const char* positional_pin(int pin) {
  if (pin == 1) return "Z";
  if (pin <= 26) {
    g_pin_name[0] = static_cast<char>('A' + (pin - 2));
    g_pin_name[1] = '\0';
  } else if (pin <= 702) {
    g_pin_name[0] = static_cast<char>('A' + (pin - 27) / 26);
    g_pin_name[1] = static_cast<char>('A' + (pin - 27) % 26);
    g_pin_name[2] = '\0';
  } else {
    std::snprintf(g_pin_name, sizeof g_pin_name, "PIN_%d", pin);
  }
  return g_pin_name;
}

bool ends_with(const char* s, const char* suffix, bool ignore_case) {
  const size_t n = std::strlen(s), m = std::strlen(suffix);
  // Without this test s + n - m would point before the start of a shorter name.
  if (n < m) return false;
  return ignore_case ? xpt_strcaseeq(s + n - m, suffix) : std::strcmp(s + n - m, suffix) == 0;
}

// The supply name itself, or a longer name ending in it (case counts).
int is_supply_name(const char* name, const char* supply) {
  if (!name) return 0;
  if (std::strcmp(name, supply) == 0) return 1;
  // No separator is required before the supply name: "u1.KYP_SUPPLY0" and "xKYP_SUPPLY0" both
  // count.
  return std::strlen(name) > std::strlen(supply) && ends_with(name, supply, false) ? 1 : 0;
}

// One fprintf per pin, because a computed name is overwritten by the next; two of them in one call
// would print the same text.
void print_pins(FILE* stream, int code, int first, int last) {
  for (int p = first; p <= last; ++p) std::fprintf(stream, " %s", xpt_name_of_pin(code, p));
}

}  // namespace

const char* xpt_comp_type_name(int code) {
  if (const kyp_prim_rec* r = builtin(code)) {
    const char* name = kyp_env.vhdl_names ? r->vhdl_name : r->verilog_name;
    return name ? name : k_unknown_gate;
  }
  if (const kyp_udp* u = udp_of(code)) return u->name;
  return k_unknown_gate;
}

int xpt_name_to_comp_type(const char* name) {
  if (!name) return -1;
  if (kyp_env.vhdl_names) {
    // All VHDL names are tried before the first Verilog name. In a VHDL circuit "not" matches
    // nothing in this pass and is found as INV (23) in the next.
    for (int c = AND_GATE; c <= X_GATE; ++c)
      if (kyp_prim[c].valid && kyp_prim[c].vhdl_name && xpt_strcaseeq(kyp_prim[c].vhdl_name, name)) return c;
    for (int c = AND_GATE; c <= X_GATE; ++c)
      if (kyp_prim[c].valid && kyp_prim[c].verilog_name && xpt_strcaseeq(kyp_prim[c].verilog_name, name))
        return c;
    // Reached only when no built-in name fits, so a built-in primitive hides a user-defined one of
    // the same name.
    xpt_udp_load();
    if (const kyp_udp_lib* lib = kyp_env.udp_lib) {
      for (int i = 0; i < lib->count; ++i)
        if (xpt_strcaseeq(lib->udps[i]->name, name)) return KYP_UDP_FIRST + i;
    }
    return -1;
  }
  // VHDL-style names are not tried for Verilog circuits: "and" gives 16, but "AND_GATE" can match
  // only a user-defined primitive.
  for (int c = AND_GATE; c <= X_GATE; ++c)
    if (kyp_prim[c].valid && kyp_prim[c].verilog_name && std::strcmp(kyp_prim[c].verilog_name, name) == 0) return c;
  xpt_udp_load();
  if (const kyp_udp_lib* lib = kyp_env.udp_lib) {
    for (int i = 0; i < lib->count; ++i)
      if (std::strcmp(lib->udps[i]->name, name) == 0) return KYP_UDP_FIRST + i;
  }
  // Runs after the library, so a user-defined primitive with the exact spelling wins. Here
  // "kyp_ram" gives 65, whereas "AND" stays unknown if the library does not define it.
  for (int c : {DLATCH, DFF1, RAM, MPRAM, CRAM, CMPRAM, DEL})
    if (kyp_prim[c].verilog_name && xpt_strcaseeq(kyp_prim[c].verilog_name, name)) return c;
  return -1;
}

int xpt_gate_type_is_valid_udp(int code) { return udp_of(code) ? 1 : 0; }

const char* xpt_name_of_pin(int code, int pin) {
  // Also protects the pin - 1 and pin - 2 indexes below.
  if (pin < 1) return k_unknown_pin;
  if (code >= 1 && code < KYP_PRIM_TABLE_SIZE) {
    const kyp_prim_rec* r = builtin(code);
    if (!r) return k_unknown_pin;
    // There is no upper limit on this path: a pin beyond the element's inputs still gets a name,
    // so the caller must bound the number.
    if (r->positional_pins) return positional_pin(pin);
    if (const int named = memory_named_pins(code)) {
      if (pin <= named) return r->pin_names[pin - 1] ? r->pin_names[pin - 1] : k_unknown_pin;
      // Memories are handled before the 7-pin limit below because their address pins may lie
      // beyond it. For RAM, pin 4 is A0 (4 - 3 - 1) and pin 9 is A5.
      std::snprintf(g_pin_name, sizeof g_pin_name, "A%d", pin - named - 1);
      return g_pin_name;
    }
    if (pin > KYP_PRIM_MAX_PINS || !r->pin_names[pin - 1]) return k_unknown_pin;
    return r->pin_names[pin - 1];
  }
  if (code >= KYP_UDP_FIRST && code <= KYP_UDP_LAST) {
    const kyp_udp* u = udp_of(code);
    if (!u) return k_unknown_pin;
    if (pin == 1) return u->out_name;
    // Pin 1 is the output, so the inputs start at pin 2: with 2 inputs, pin 3 reads in_names[1]
    // and pin 4 is unknown.
    if (pin - 1 <= u->inputs) return u->in_names[pin - 2];
    return k_unknown_pin;
  }
  if (code >= KYP_BML_FIRST && code <= KYP_BML_LAST) {
    std::snprintf(g_pin_name, sizeof g_pin_name, "BEH_%d", pin - 6);
    return g_pin_name;
  }
  return k_unknown_pin;
}

uint16_t xpt_pin_of_name(int code, int pin_count, const char* name) {
  if (name && name[0] >= '0' && name[0] <= '9') {
    // Puts the search position at the end, so a null name after a numeric one finds nothing.
    g_pin_search = pin_count;
    // Only the leading digits count: "3x" is pin 3. A number above pin_count gives 0.
    const long v = std::strtol(name, nullptr, 10);
    return (v >= 1 && v <= pin_count) ? static_cast<uint16_t>(v) : 0;
  }
  if (name) {
    g_pin_search = 0;
    char* pattern = xpt_make_pattern(name, 1);
    if (xpt_regcomp(pattern) != 0)
      std::printf("pattern compile failed:\nin: %s\nout: %s\n", name, pattern != nullptr ? pattern : "(too long)");
    xpt_free_pattern(pattern);
  }
  // Matching relies on the pattern from the last xpt_regcomp, and continuing needs the same code
  // and pin_count. A pattern that fits pins 1 and 3 of 3 returns 1, then 3 and 0 for two null
  // names.
  for (int p = g_pin_search + 1; p <= pin_count; ++p) {
    if (xpt_regexec(xpt_name_of_pin(code, p))) {
      g_pin_search = p;
      return static_cast<uint16_t>(p);
    }
  }
  // Past the last pin, so further null names keep returning 0 for this pin count.
  g_pin_search = pin_count + 1;
  return 0;
}

void xpt_print_primitive(FILE* stream, int code) {
  const kyp_prim_rec* r = builtin(code);
  if (!stream || !r) return;
  std::fprintf(stream, "%-10s", xpt_comp_type_name(code));
  const char* params = kyp_env.vhdl_names ? r->vhdl_generics : r->verilog_params;
  if (params) std::fprintf(stream, " (%s) ", params);
  if (const int named = memory_named_pins(code)) {
    // Goes one pin beyond the named ones to show the first address pin: RAM prints DO DI WE A0 ...
    // An.
    print_pins(stream, code, 1, named + 1);
    std::fprintf(stream, " ... An");
  } else if (r->positional_pins && r->var_inputs) {
    // Shows both ends of the naming scheme: Z A B, then pins 26 to 28, Y AA AB, where one letter
    // turns into two.
    print_pins(stream, code, 1, 3);
    std::fprintf(stream, " ...");
    print_pins(stream, code, 26, 28);
    std::fprintf(stream, " ...");
  } else {
    // Pins of a fixed-size primitive: NMOS has 1 + 2 and prints D S G, PULLUP has 1 + 0 and prints
    // Z.
    print_pins(stream, code, 1, r->outputs + r->min_inputs);
  }
  std::fprintf(stream, "\n");
}

void xpt_primitives_info(FILE* stream) {
  if (!stream) return;
  for (int c = AND_GATE; c <= X_GATE; ++c) {
    const kyp_prim_rec& r = kyp_prim[c];
    // The listing depends on the style: TSB appears only for VHDL circuits, BUFIF0 only for
    // Verilog ones.
    if (r.valid && (kyp_env.vhdl_names ? r.vhdl_listed : r.verilog_listed)) xpt_print_primitive(stream, c);
  }
  if (kyp_env.vhdl_names) {
    std::fprintf(stream,
                 "\n  Delays (tplh, tphl, etc.) are in 0.1ns units.\n"
                 "  Load factors (tplhf and tphlf) are in ps/pf units. Loads are in pf.\n"
                 "  Strengths (strength0 and strength1) are 0 strong, 1 pull, and 2 highz.\n");
  }
  std::fprintf(stream,
               "\n  RAM address pin A0 (first address pin) is the least significant bit of the address.\n"
               "  MPRAM A and B ports are write-only, and the C port is read-only.\n"
               "  MPRAM A port address pins are the first  one-third of A0 ... An.\n"
               "  MPRAM B port address pins are the second one-third of A0 ... An.\n"
               "  MPRAM C port address pins are the last   one-third of A0 ... An.\n"
               "\n"
               "  The CRAM and CMPRAM are identical to RAM and MPRAM except that the former have FC\n"
               "  and FCV input pins for 'flash clear' and 'flash clear value.' When FC is high the\n"
               "  entire memory content is set to the 0/1 value on the FCV pin.\n");
}

int xpt_netname_is_UNUSED(const char* name) {
  if (!name) return 0;
  if (xpt_strcaseeq(name, "UNUSED")) return 1;
  // "top.unused" counts, "UNUSED1" does not.
  return std::strlen(name) > 6 && ends_with(name, "UNUSED", true) ? 1 : 0;
}

int xpt_netname_is_KYP_SUPPLY0(const char* name) { return is_supply_name(name, "KYP_SUPPLY0"); }
int xpt_netname_is_KYP_SUPPLY1(const char* name) { return is_supply_name(name, "KYP_SUPPLY1"); }

int xpt_netname_is_KYP_SUPPLY(const char* name) {
  return xpt_netname_is_KYP_SUPPLY0(name) || xpt_netname_is_KYP_SUPPLY1(name) ? 1 : 0;
}

int xpt_netname_is_notifier(const char* name) {
  if (!name) return 0;
  if (xpt_strncaseeq(name, "notif", 5)) return 1;
  // Only the last part of a hierarchical name is looked at: "u1.notif_a" counts, "u1.my_notif"
  // does not.
  const char* dot = std::strrchr(name, '.');
  return dot && xpt_strncaseeq(dot + 1, "notif", 5) ? 1 : 0;
}

int xpt_add_supply_net(int net, int type) {
  // Holding the address of the chosen head lets one insertion serve both lists.
  xpt_supply_net** head = type == XPT_NET_SUPPLY0   ? &xpt_supply0_nets_ptr
                          : type == XPT_NET_SUPPLY1 ? &xpt_supply1_nets_ptr
                                                    : nullptr;
  if (head) {
    // Each call adds a cell without looking for the net, so a net passed twice is listed twice.
    auto* cell = static_cast<xpt_supply_net*>(sf_malloc(sizeof(xpt_supply_net)));
    cell->net = net;
    cell->next = *head;
    *head = cell;
  }
  return net;
}
