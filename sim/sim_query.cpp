// The model query interface (see sim_query.h).
#include "sim/sim_query.h"

#include <cstring>
#include <string>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_isolate.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_udp.h"
#include "sim/sim_vec.h"

namespace {

// Answers questions about the loaded circuit from the element, net and symbol tables. Lookups by
// number go through two bounds-checking pointer functions, and a number they refuse turns into a
// neutral default such as LS_AX, 0, -1 or the string below. Value reads for nets, outputs and pins
// meet in net_value, where the supply rule is applied, and the active forms then map that state
// through ACTIVE. Classification relies on the primitive table, with user-defined types handled
// beside it. The tables must be loaded first; until the arrays exist, the pointer functions return
// null.
const char kNull[] = "(null)";

bool is_udp_type(int type) { return type >= KYP_UDP_FIRST && type <= KYP_UDP_LAST; }
// Type 0, which sim_get_el_primitive_type gives for a bad element, yields null here, so callers
// can chain the two and test only this result.
const kyp_prim_rec* prim_of(int type) {
  return (type >= 1 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].valid) ? &kyp_prim[type] : nullptr;
}
// Without a pin array the count is 0 whatever the counters say, so a caller that compares a pin
// number with it never indexes a null array.
int pin_count(const sim_el& e) { return e.pins ? e.outputs + e.inputs : 0; }

// The value of a net by the supply rule; no range check.
int net_value(const sim_net& n) {
  // The supply flags win over the stored value, and supply 1 is tested first, so a net carrying
  // both flags reads as LS_A1.
  if (n.flags & SIM_NET_SUPPLY1) return LS_A1;
  if (n.flags & SIM_NET_SUPPLY0) return LS_A0;
  return n.value;
}

int active(int v) { return v >= 0 && v < LOGIC_STATE_COUNT ? ACTIVE[v] : int{LS_AX}; }

// The strength classes of an element that drives with strengths, or false.
bool drive_strengths(int el, int* s0, int* s1) {
  // The strength field packs two classes of 0 to 2 as s0 + 3 * s1: strength 5 gives s0 = 2 and s1
  // = 1. Both outputs stay unset on a false return, so callers must test the result before reading
  // them.
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr) return false;
  const kyp_prim_rec* p = prim_of(e->type);
  if (!is_udp_type(e->type) && !(p && (p->strength_drive || p->tristate))) return false;
  *s0 = e->strength % 3;
  *s1 = e->strength / 3;
  return true;
}

}  // namespace

// Element numbers start at 1; slot 0 exists in the array but is never handed out.
sim_el* sim_get_valid_el_ptr(int el) {
  return (el >= 1 && el <= element_count && el_array) ? &el_array[el] : nullptr;
}

sim_net* sim_get_valid_net_ptr(int net) {
  return (net >= 1 && net <= net_count && net_array) ? &net_array[net] : nullptr;
}

const char* sim_get_el_name(int el) {
  // el_supp_array runs parallel to el_array, so the one range check covers the index into both.
  if (sim_get_valid_el_ptr(el) == nullptr || el_supp_array == nullptr) return kNull;
  const sim_symbol* s = el_supp_array[el].symbol;
  return s && s->name ? s->name : kNull;
}

const char* sim_get_net_name(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  return n && n->symbol && n->symbol->name ? n->symbol->name : kNull;
}

const char* sim_make_escaped_name(const char* name) {
  // Element and net names share the escaping buffer, so copy the first result before asking for
  // another.
  return kyp_env.vhdl_names ? name : xpt_make_escaped_name(name, 0, 0, 0);
}
const char* sim_get_esc_el_name(int el) { return sim_make_escaped_name(sim_get_el_name(el)); }
const char* sim_get_esc_net_name(int net) { return sim_make_escaped_name(sim_get_net_name(net)); }

int sim_get_el_primitive_type(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  return e ? e->type : 0;
}

int sim_get_el_out_net_num(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  return e && pin_count(*e) > 0 ? e->pins[0].net : 0;
}

int sim_get_el_pin_net_num(int el, int pin) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  // Callers count pins from 1 while the array starts at 0: pin 3 reads pins[2].
  if (e == nullptr || pin < 1 || pin > pin_count(*e)) return 0;
  return e->pins[pin - 1].net;
}

int sim_get_net_driver_el_num(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr) return -1;
  // Tested before the list, so an undriven net gives 0 even when it has no connection list.
  if (n->drivers == 0) return 0;
  if (n->conn == nullptr) return -1;
  // Fanout entries come first in the list and drivers follow: with 3 fanouts the first driver is
  // conn[3].
  return n->conn[n->fanouts].el;
}

int sim_get_net_target_el_num(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || n->conn == nullptr) return -1;
  // On a net with drivers but no fanout, entry 0 is a driver, so the result need not be a load.
  return n->conn[0].el;
}

int sim_get_el_kb_num(int el) {
  if (sim_get_valid_el_ptr(el) == nullptr || el_supp_array == nullptr || !el_supp_array[el].symbol) return 0;
  return el_supp_array[el].symbol->spare;
}

void sim_put_el_kb_num(int el, int value) {
  if (sim_get_valid_el_ptr(el) == nullptr || el_supp_array == nullptr || !el_supp_array[el].symbol) return;
  // The field keeps 16 bits: storing 70000 reads back as 4464.
  el_supp_array[el].symbol->spare = static_cast<int16_t>(value);
}

int sim_is_el_num_in_cinst(int el, const xpt_nam_inst* inst) {
  if (inst == nullptr) return 0;
  // A linear walk, so the cost grows with the instance; an empty list gives 0.
  for (const xpt_nam_gate* g = inst->gates; g != nullptr; g = g->next)
    if (g->element == el) return 1;
  return 0;
}

int sim_get_net_state(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  return n ? net_value(*n) : LS_AX;
}
int sim_get_net_active_state(int net) { return active(sim_get_net_state(net)); }

int sim_get_el_out_state(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr || pin_count(*e) == 0) return LS_AX;
  // Reading through the net applies the supply rule: an output on a net tied to supply 0 reads
  // LS_A0 whatever the element last produced.
  return sim_get_net_state(e->pins[0].net);
}
int sim_get_el_out_active_state(int el) { return active(sim_get_el_out_state(el)); }

int sim_get_el_pin_state(int el, int pin) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr || pin < 1 || pin > pin_count(*e)) return LS_AX;
  const sim_el_pin& p = e->pins[pin - 1];
  // A frozen pin keeps its own copy while the net moves on. Returning here also bypasses the
  // supply rule, and pin 1 ignores the flag.
  if (pin > 1 && (p.flags & SIM_PIN_FROZEN)) return p.value;
  return sim_get_net_state(p.net);
}
int sim_get_el_pin_active_state(int el, int pin) { return active(sim_get_el_pin_state(el, pin)); }

int sim_get_net_wired_state(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr) return LS_AX;
  // With a single fanout, conn[0] is the only load, so the wired element's output can stand for
  // this net. With two or more fanouts the net's own value is used.
  if (n->fanouts == 1 && n->conn != nullptr) {
    const sim_el* e = sim_get_valid_el_ptr(n->conn[0].el);
    const kyp_prim_rec* p = e ? prim_of(e->type) : nullptr;
    if (p && p->wired) {
      const sim_net* out = sim_get_valid_net_ptr(sim_get_el_out_net_num(n->conn[0].el));
      return out ? out->value : int{LS_AX};
    }
  }
  return n->value;
}

int sim_get_el_out_fault_state(int el, fault_id f) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr) return LS_AX;
  // A fault located on this element has its record in the element's own array, indexed by its
  // origin; a bad index falls through to the search below.
  if (f != 0 && fault_id_element(f) == el) {
    int k = fault_id_origin_index(f);
    if (e->faults != nullptr && k >= 0 && k < e->fault_count) return e->faults[k].faulty_output;
  }
  for (const fault_effect* fe = e->effects; fe != nullptr; fe = fe->next)
    if (fe->id == f) return fe->first.faulty_output;
  // No entry for the fault means that its machine agrees with the good one here, so the good
  // output is the answer.
  return sim_get_el_out_state(el);
}

int sim_assign_el_strength(int el, int value, int enabled) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  // Two classes of 0 to 2 make strengths 0 to 8, so anything larger would index outside STRGCD.
  if (e == nullptr || value < 0 || value >= LOGIC_STATE_COUNT || e->strength > 8) return value;
  const kyp_prim_rec* p = prim_of(e->type);
  // Tested before tristate, so a primitive with both properties ignores `enabled`.
  if (is_udp_type(e->type) || (p && p->strength_drive)) return STRGCD[e->strength][value];
  if (p && p->tristate) return enabled ? STRGCD[e->strength][value] : int{LS_FX};
  return value;
}

int sim_el_has_state(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr) return 0;
  const kyp_prim_rec* p = prim_of(e->type);
  // A built-in primitive is settled by its table flags; only types without a table entry reach the
  // user-defined check.
  if (p) return (p->storage || p->memory) ? 1 : 0;
  return is_udp_type(e->type) && sim_udp_el_has_state(el) ? 1 : 0;
}

int sim_el_can_scan_in(int el) {
  const sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr) return 0;
  const kyp_prim_rec* p = prim_of(e->type);
  if (p && p->storage) {
    // Both pins must be exactly 1, so an X (2) on either refuses the scan-in as a 0 does.
    if (sim_get_el_pin_active_state(el, 4) != 1 || sim_get_el_pin_active_state(el, 5) != 1) return 0;
    if (e->type == DLATCH && sim_get_el_pin_active_state(el, 3) != 0) return 0;
    return 1;
  }
  // User-defined types with state are accepted without looking at their pins.
  return is_udp_type(e->type) && sim_udp_el_has_state(el) ? 1 : 0;
}

int sim_el_inverts(int el, int pin) {
  int t = sim_get_el_primitive_type(el);
  // These gates invert from whichever pin is asked about. XNOR_GATE gives 0, since its polarity
  // depends on its other inputs.
  if (t == NAND_GATE || t == NOR_GATE || t == INV || t == INVF) return 1;
  return pin == 2 && (t == NOTIF0 || t == NOTIF1) ? 1 : 0;
}

int sim_el_has_one_active_strg(int el) {
  int s0, s1;
  // Class 0 counts as active, and "one" means at least one: strength 3 (s0 = 0, s1 = 1) passes
  // here and in the inactive test but fails the two-active test, while strength 0 passes here and
  // in the two-active test.
  return drive_strengths(el, &s0, &s1) && (s0 == 0 || s1 == 0) ? 1 : 0;
}
int sim_el_has_two_active_strg(int el) {
  int s0, s1;
  return drive_strengths(el, &s0, &s1) && s0 == 0 && s1 == 0 ? 1 : 0;
}
int sim_el_has_an_inactive_strg(int el) {
  int s0, s1;
  return drive_strengths(el, &s0, &s1) && (s0 != 0 || s1 != 0) ? 1 : 0;
}

int sim_net_drives_wired_gate(int net, int* out_net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || n->conn == nullptr) return 0;
  // Only the fanout part of the list is scanned, and the first wired element found decides the net
  // stored.
  for (int i = 0; i < n->fanouts; ++i) {
    const kyp_prim_rec* p = prim_of(sim_get_el_primitive_type(n->conn[i].el));
    if (p && p->wired) {
      if (out_net) *out_net = sim_get_el_out_net_num(n->conn[i].el);
      return 1;
    }
  }
  return 0;
}

int sim_net_drives_logic_gate(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || n->conn == nullptr) return 0;
  for (int i = 0; i < n->fanouts; ++i) {
    int t = sim_get_el_primitive_type(n->conn[i].el);
    const kyp_prim_rec* p = prim_of(t);
    // Storage and memory primitives count as logic here too; only wired gates, switches and DEL
    // are left out.
    if (is_udp_type(t) || (p && !p->wired && !p->switch_gate && t != DEL)) return 1;
  }
  return 0;
}

const char* sim_make_el_pin_name(int el, int pin) {
  static std::string buffer;
  const sim_el* e = sim_get_valid_el_ptr(el);
  int count = e ? pin_count(*e) : 0;
  // A pin number beyond the element's pins is looked up as pin 0.
  const char* pin_name = xpt_name_of_pin(sim_get_el_primitive_type(el), pin > count ? 0 : pin);
  std::string p = pin_name ? pin_name : "";
  // Padding keeps printed columns aligned: pin "A" of element "u1" gives "u1.A" followed by two
  // spaces.
  if (p.size() < 3) p.append(3 - p.size(), ' ');
  buffer = std::string(sim_get_el_name(el)) + '.' + p;
  return buffer.c_str();
}

const char* sim_get_name_map_name(const char* name) {
  static std::string mapped;
  if (name == nullptr) return name;
  xpt_file_buf fb;
  std::string path = kyp_sysfile(modelname, "name_map");
  // The file is opened and searched anew on each call, so avoid this in a tight loop. Without the
  // file the name comes back unchanged.
  if (xpt_open_file_buf(&fb, path.c_str(), "r", nullptr) != 0) {
    xpt_free_file_buf_mem(&fb);
    return name;
  }
  const char* result = name;
  auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7f; };
  while (xpt_get_nocom_line(&fb, '\0') == 1) {
    const char* s = fb.line;
    while (*s == ' ' || *s == '\t') ++s;
    if (xpt_strcaseeq(s, "$port correspondence")) continue;
    const char* end = s;
    while (*end && *end != ' ' && *end != '\t' && *end != '\n') ++end;
    bool bad = false;
    for (const char* c = s; c <= end && *c; ++c)
      if (!printable(static_cast<unsigned char>(*c))) bad = true;
    // A malformed line ends the whole search, so entries after it are not considered.
    if (bad || *end == '\0') break;
    const char* second = end;
    while (*second == ' ' || *second == '\t') ++second;
    if (*second == '\0' || !printable(static_cast<unsigned char>(*second))) break;
    if (xpt_namecaseeq(std::string(s, end).c_str(), name)) {
      // Takes the rest of the line from the second word on, and copies it because the file buffer
      // is released below.
      mapped = second;
      result = mapped.c_str();
      break;
    }
  }
  xpt_close_file_buf(&fb);
  xpt_free_file_buf_mem(&fb);
  return result;
}

const char* sim_get_name_map_net_name(int net) { return sim_get_name_map_name(sim_get_net_name(net)); }
const char* sim_get_name_map_el_name(int el) { return sim_get_name_map_name(sim_get_el_name(el)); }

int sim_get_bid_input_net_num(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || n->port_kind != SIM_PORT_OUTPUT || !(n->flags & SIM_NET_SPLIT_BIDIR) || !n->symbol)
    return net;
  // Net "DATA" is paired with "DATA___I"; if no such net is known, the given number is returned.
  std::string name = std::string(n->symbol->name) + "___I";
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
  return s ? static_cast<int>(s->value.num) : net;
}

int sim_get_bid_output_net_num(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || n->port_kind != SIM_PORT_INPUT || !(n->flags & SIM_NET_SPLIT_BIDIR) || !n->symbol)
    return net;
  size_t len = std::strlen(n->symbol->name);
  // Four characters or fewer would leave an empty name once the suffix is cut. "DATA___I" has 8,
  // so its first 4 give "DATA".
  if (len <= 4) return net;
  std::string name(n->symbol->name, len - 4);
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
  return s ? static_cast<int>(s->value.num) : net;
}

int sim_count_conflict_nets(int* bidir_count, int bidir_only) {
  if (bidir_count) *bidir_count = 0;
  // This scan only decides whether to count at all: one conflicting entry in the vector leads to a
  // count over the entire circuit, not just the bidirectional nets.
  if (bidir_only) {
    bool any = false;
    for (const sim_vec_entry* e = allbidir_vec ? allbidir_vec->first : nullptr; e; e = e->next)
      if (e->kind == SIM_VEC_NET && e->net && e->net->value == LS_C) any = true;
    if (!any) return 0;
  }
  int count = 0, bidir = 0;
  for (int i = 1; i <= net_count; ++i) {
    const sim_net& n = net_array[i];
    if (n.value != LS_C) continue;
    ++count;
    // Only the output side is tallied, so a split port in conflict on both sides adds 2 to the
    // total and 1 here.
    if (n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR)) ++bidir;
  }
  if (bidir_count) *bidir_count = bidir;
  return count;
}

void sim_isolate_elements(const num_descr* list) {
  // Invalid numbers are skipped and the rest of the list is still handled; a null list does
  // nothing.
  for (; list; list = list->next)
    if (sim_get_valid_el_ptr(list->number)) isolate(list->number);
}

void sim_unisolate_elements(const num_descr* list) {
  for (; list; list = list->next)
    if (sim_get_valid_el_ptr(list->number)) un_isolate(list->number);
}
