// The virtual test-mode logic: the checks of the scan file's test-mode and
// observation data, the counting and the order of the build (see
// sim_tm_control.h). The additions are in sim_tm_control_gates.cpp, the
// updates file in sim_tm_control_file.cpp.
#include "sim/testmode/sim_tm_control.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/testmode/sim_tm_control_internal.h"

namespace {

// Checks the test-mode entries, groups and observation nets of the scan data, then enlarges the
// model arrays and has the virtual gates built. All steps share tm_control_struct: the checks fill
// its pin list, group tables and counters, and the build takes its sizes from them. Their order
// matters, because each check relies on marks left by the one before. When the test pins already
// are circuit ports, the pins are only bound to their nets and nothing is added. Problems are
// collected within a check, and the build stops with a fatal message after a check that failed.
tm_control_descr& tmc = tm_control_struct;

// The length of the pin list is kept in tm_flags[0], viewed as a signed number. It must match the
// list, because the build sizes the arrays from it.
int32_t& pin_count() { return reinterpret_cast<int32_t&>(tmc.tm_flags[0]); }

// An empty name fails, as its first character is the terminating zero. Characters from 128 up are
// refused before isalpha is asked, whatever the locale.
bool is_letter(const char* name) {
  const unsigned char c = static_cast<unsigned char>(name[0]);
  return c < 128 && std::isalpha(c);
}

// Net numbers start at 1, so 0 can mean "no net". Test this before indexing net_array with a
// number from the scan data.
bool valid_net(int net) { return net >= 1 && net <= net_count; }
bool supply(int net) { return (net_array[net].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// The net named `name`, or 0.
int net_named(const char* name) {
  const sim_symbol* s = sim_lookup_specific_type(name, SIM_SYM_NET);
  const int net = s != nullptr ? static_cast<int>(s->value.num) : 0;
  return valid_net(net) ? net : 0;
}

bool input_port_net(int net) { return net != 0 && net_array[net].port_kind == SIM_PORT_INPUT; }

// The pin of that name, created (at the end of the list) when there is none.
tm_pin* find_or_add_pin(const char* name) {
  // A name already in the list returns the existing record, so several entries can share one pin
  // and it is counted once.
  if (tm_pin* p = sim_lookup_tm_pin(name)) return p;
  auto* p = static_cast<tm_pin*>(m_alloc(sizeof(tm_pin)));
  p->name = strsave(name);
  tm_pin** tail = &tmc.pins;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = p;
  // Raised only when a record was added, in step with the list.
  ++pin_count();
  return p;
}

// Step A: are the test pins already input ports of the circuit? All pins
// must agree with the reference pin. Returns false on an error.
bool check_pins_in_circuit() {
  // The reference is the first SINGLE entry with a pin name or, if there is none, the first pin of
  // the first group that has pins. If it is an input port, each other name must be a net too; if
  // not, none may be.
  const char* reference = nullptr;
  for (tm_entry* e = tmc.entries; e != nullptr && reference == nullptr; e = e->next)
    if (e->single && e->pin_name != nullptr) reference = e->pin_name;
  for (tm_group* g = tmc.groups; g != nullptr && reference == nullptr; g = g->next)
    if (g->pins != nullptr) reference = g->pins->name;
  // Set again only after all names agree. check_groups and the build read this bit, so this check
  // must run before them.
  tmc.word &= ~TM_PINS_IN_CIRCUIT;
  if (reference == nullptr) return true;
  // A reference that is a net but no input port gives false here, and the loops below then report
  // that name itself as already defined.
  const bool in = input_port_net(net_named(reference));
  bool ok = true;
  for (tm_entry* e = tmc.entries; e != nullptr; e = e->next) {
    if (!e->single || e->pin_name == nullptr) continue;
    const bool is_net = net_named(e->pin_name) != 0;
    if (in && !is_net) {
      sim_xpt_err(3, 22116,
                  "TM %d %s SINGLE invalid pin name '%s'.\nSome pin names are already defined as nets. The stepin "
                  "program may have been\nrun on this circuit. However, the pin name '%s' is NOT already defined as "
                  "a net.",
                  e->value, sim_get_net_name(e->net), e->pin_name, e->pin_name);
      ok = false;
    } else if (!in && is_net) {
      sim_xpt_err(3, 22117, "TM %d %s SINGLE invalid pin name '%s'.\nPin has already been defined as a net.", e->value,
                  sim_get_net_name(e->net), e->pin_name);
      ok = false;
    }
  }
  for (tm_group* g = tmc.groups; g != nullptr; g = g->next) {
    for (tm_group_pin* p = g->pins; p != nullptr; p = p->next) {
      const bool is_net = net_named(p->name) != 0;
      if (in && !is_net) {
        sim_xpt_err(3, 22118,
                    "TM GROUP %s invalid pin name '%s'.\nSome pin names are already defined as nets. The stepin "
                    "program may have been\nrun on this circuit. However, the pin name '%s' is NOT already defined "
                    "as a net.",
                    g->name, p->name, p->name);
        ok = false;
      } else if (!in && is_net) {
        sim_xpt_err(3, 22119, "TM GROUP %s invalid pin name '%s'.\nPin has already been defined as a net.", g->name,
                    p->name);
        ok = false;
      }
    }
  }
  // Reached after both loops, so one run reports the mismatches of entries and groups together.
  if (!ok) return false;
  if (in) {
    tmc.word |= TM_PINS_IN_CIRCUIT;
    sim_xpt_err(0, 22144,
                "All of the TM 0/1 pins are already in the circuit.\nVirtual circuit update for TM 0/1 and TPOs will "
                "not be performed.");
  }
  return true;
}

// The first failing test of one entry's net, reported; false when it failed.
bool check_entry_net(const tm_entry* e) {
  // The name is taken only for a valid number, since the messages below are also used for numbers
  // outside the net range.
  const int net = e->net;
  const bool single = e->single != 0;
  const char* name = valid_net(net) ? sim_get_net_name(net) : "(null)";
  const char* who = single ? (e->pin_name ? e->pin_name : "") : (e->group_name ? e->group_name : "");
  // The range test must stay first: the tests after it index net_array with this number.
  if (!valid_net(net) || net_array[net].port_kind == SIM_PORT_INPUT || supply(net)) {
    if (single) sim_xpt_err(3, 22113, "TM %d '%s' invalid net '%s' (input port).", e->value, who, name);
    else sim_xpt_err(3, 22114, "TM GROUP '%s' invalid net '%s' (TM %d) (input port).", who, name, e->value);
    return false;
  }
  if (net_array[net].fanouts <= 0) {
    if (single) sim_xpt_err(3, 22136, "TM %d '%s' invalid net '%s' (no fanouts).", e->value, who, name);
    else sim_xpt_err(3, 22139, "TM GROUP '%s' invalid net '%s' (TM %d) (no fanouts).", who, name, e->value);
    return false;
  }
  int wired_out = 0;
  if (sim_net_drives_wired_gate(net, &wired_out)) {
    if (single) sim_xpt_err(3, 22137, "TM %d '%s' invalid net '%s' (drives a wired_gate).", e->value, who, name);
    else sim_xpt_err(3, 22140, "TM GROUP '%s' invalid net '%s' (TM %d) (drives a wired_gate).", who, name, e->value);
    return false;
  }
  // Looks only at later entries, so a pair of duplicates is reported once, at the earlier entry.
  // The same net may have one TM 0 and one TM 1 entry, as the values differ.
  for (const tm_entry* later = e->next; later != nullptr; later = later->next) {
    if (later->net != net || later->value != e->value) continue;
    if (single)
      sim_xpt_err(3, 22138, "TM %d '%s' invalid net '%s' (more than one TM %d).", e->value, who, name, e->value);
    else
      sim_xpt_err(3, 22141, "TM GROUP '%s' invalid net '%s' (TM %d) (more than one TM %d).", who, name, e->value,
                  e->value);
    return false;
  }
  return true;
}

// Step B: the entries' nets and the SINGLE pin names.
bool check_entries() {
  bool ok = true;
  for (tm_entry* e = tmc.entries; e != nullptr; e = e->next) {
    if (!check_entry_net(e)) {
      ok = false;
      continue;
    }
    // After the first error no more pins are added, because the build will stop anyway; the nets
    // of the remaining entries are still checked.
    if (!ok || !e->single || e->pin_name == nullptr) continue;
    if (!is_letter(e->pin_name)) {
      sim_xpt_err(3, 22115, "TM %d %s SINGLE invalid pin name '%s'.", e->value, sim_get_net_name(e->net), e->pin_name);
      ok = false;
      continue;
    }
    find_or_add_pin(e->pin_name);
  }
  return ok;
}

// Relies on m_alloc handing out cleared memory: check_groups reads a 0 in the code table as an
// unused code without having written it.
void* alloc_table(size_t entries) { return m_alloc(sizeof(int32_t) * entries); }

// Step C: group references, group definitions with their pins and code
// tables, the codes of the entries, the functional-mode code.
bool check_groups() {
  bool ok = true;
  // Marks the groups that entries refer to and gives those entries the group's number. The later
  // loops skip or only warn about groups without the mark.
  for (tm_entry* e = tmc.entries; e != nullptr; e = e->next) {
    if (e->single) continue;
    tm_group* g = e->group_name ? sim_lookup_tm_group(e->group_name) : nullptr;
    if (g == nullptr) {
      sim_xpt_err(3, 22103, "TM GROUP '%s' for net '%s' (TM %d) not found.", e->group_name ? e->group_name : "",
                  valid_net(e->net) ? sim_get_net_name(e->net) : "(null)", e->value);
      ok = false;
      continue;
    }
    g->flag = 1;
    e->group_number = g->number;
  }
  // The code check further down looks the groups up again without a null test, so a missing group
  // must end the function here.
  if (!ok) return false;

  const bool in_circuit = (tmc.word & TM_PINS_IN_CIRCUIT) != 0;
  for (tm_group* g = tmc.groups; g != nullptr; g = g->next) {
    if (!g->flag) {
      sim_xpt_err(2, 22104, "TM GROUP '%s' is not used.", g->name);
      continue;
    }
    if (g->pin_count <= 0 || g->pins == nullptr) {
      sim_xpt_err(3, 22105, "TM GROUP '%s' has no pins.", g->name);
      ok = false;
      continue;
    }
    // The tables grow with the power of two of the pin count; 16 pins already mean 65536 codes.
    if (g->pin_count > 16) {
      sim_xpt_err(3, 22106, "TM GROUP '%s' has too many pins (only 16 allowed).", g->name);
      ok = false;
      continue;
    }
    bool pins_ok = true;
    for (tm_group_pin* p = g->pins; p != nullptr; p = p->next) {
      if (!is_letter(p->name)) {
        sim_xpt_err(3, 22108, "TM GROUP %s invalid pin name '%s'.", g->name, p->name);
        pins_ok = false;
      } else if (sim_lookup_tm_pin(p->name) != nullptr) {
        sim_xpt_err(2, 22109,
                    "TM GROUP %s pin name '%s' is used more than once.\nMay be in use by another group or TM 0/1 "
                    "control. Please check that this is intended.",
                    g->name, p->name);
      } else {
        find_or_add_pin(p->name);
      }
    }
    if (!pins_ok) {
      ok = false;
      continue;
    }
    // One code for each combination of pin values: 3 pins give 8 codes, 0 to 7.
    const size_t codes = size_t{1} << g->pin_count;
    g->run_ints[0] = static_cast<int32_t>(codes);
    // Needed even when the pins are in the circuit, since the code checks below use it; the other
    // four tables serve only the gates to be built.
    g->arrays[TM_GROUP_CODES] = alloc_table(codes);
    if (!in_circuit) {
      g->arrays[TM_GROUP_AND] = alloc_table(codes);
      g->arrays[TM_GROUP_NAND] = alloc_table(codes);
      g->arrays[TM_GROUP_BUF] = alloc_table(static_cast<size_t>(g->pin_count));
      g->arrays[TM_GROUP_INV] = alloc_table(static_cast<size_t>(g->pin_count));
      // Counts one AND and one NAND table slot per code, so a group of 3 pins adds 16. The build
      // adds this sum to both the net and the element count.
      tmc.tm_counter += static_cast<uint32_t>(2 * codes);
    }
  }
  if (!ok) return false;

  for (tm_entry* e = tmc.entries; e != nullptr; e = e->next) {
    if (e->single) continue;
    tm_group* g = sim_lookup_tm_group(e->group_name);
    // run_ints[0] is the number of codes, so with 3 pins a code of 8 is refused. Without this test
    // the mark below would be written outside the table.
    if (e->code < 0 || e->code >= g->run_ints[0]) {
      sim_xpt_err(3, 22110, "TM %d %s GROUP %s code %d exceeds coded pin range.", e->value, sim_get_net_name(e->net),
                  g->name, e->code);
      ok = false;
      continue;
    }
    tm_group_table(g, TM_GROUP_CODES)[e->code] = 1;
  }
  if (!ok) return false;

  for (tm_group* g = tmc.groups; g != nullptr; g = g->next) {
    if (!g->flag) continue;
    const int32_t* codes = tm_group_table(g, TM_GROUP_CODES);
    // With code 0 unused, the group has a value that activates no entry and needs no further
    // search.
    if (codes[0] == 0) continue;
    sim_xpt_err(2, 22111,
                "TM GROUP %s group value code 0 is used.\nNormally, the 0 group value code is used to assign "
                "functional mode (without any TM 0/1 active).",
                g->name);
    bool free_code = false;
    // Any unused code will do: a 2-pin group using 0, 1 and 3 passes with a warning because 2 is
    // free, while one using all four codes fails.
    for (int j = 0; j < g->run_ints[0] && !free_code; ++j) free_code = codes[j] == 0;
    if (!free_code) {
      sim_xpt_err(3, 22112,
                  "TM GROUP %s all group value codes are used.\nThere is no unassigned group value to be used in "
                  "functional mode (without any TM 0/1 active).",
                  g->name);
      ok = false;
    }
  }
  return ok;
}

// The observation nets in list order, checked (every failure is fatal).
std::vector<int> checked_observation_nets() {
  std::vector<int> nets;
  for (const num_descr* d = pscan_struct.scan_out_nets; d != nullptr; d = d->next) nets.push_back(d->number);
  for (size_t i = 0; i < nets.size(); ++i) {
    const int net = nets[i];
    // The statements after this one use the same net number again, so they count on a severity 4
    // message not returning.
    if (!valid_net(net) || supply(net))
      sim_xpt_err(4, 22122, "Invalid SCN_OUT/TPO net %s. Cannot continue.",
                  valid_net(net) ? sim_get_net_name(net) : "(null)");
    if (sim_get_net_driver_el_num(net) <= 0)
      sim_xpt_err(4, 22123, "Invalid SCN_OUT/TPO net %s (no element driver). Cannot continue.",
                  sim_get_net_name(net));
    int times = 0;
    // The net meets itself once in the list, so a count other than 1 means a duplicate.
    for (int other : nets) times += other == net;
    if (times != 1)
      sim_xpt_err(4, 22124, "Multiple SCN_OUT/TPO entries for net %s. Cannot continue.", sim_get_net_name(net));
    // A net counts as an output either by its port kind or by its membership in the all-output
    // vector, when that vector exists.
    if (net_array[net].port_kind == SIM_PORT_OUTPUT ||
        (alloutput_vec != nullptr && sim_count_net_in_vector(alloutput_vec, &net_array[net]) > 0))
      sim_xpt_err(4, 22125, "SCN_OUT/TPO entry %s is already a primary output. Cannot continue.",
                  sim_get_net_name(net));
  }
  return nets;
}

// Step D: the pins are nets of top-level ports already.
void bind_pins_to_circuit() {
  for (tm_pin* p = tmc.pins; p != nullptr; p = p->next) {
    const int net = net_named(p->name);
    if (net == 0) sim_xpt_err(4, 22120, "Invalid TM pin data for %s (no net). Cannot continue.", p->name);
    // check_pins_in_circuit demands an input port only of the reference pin; for the others it
    // asks just for a net. This test adds that each must be a port, input or output.
    const uint8_t kind = net_array[net].port_kind;
    if (kind != SIM_PORT_INPUT && kind != SIM_PORT_OUTPUT)
      sim_xpt_err(4, 22121, "Invalid TM pin data for %s (no port). Cannot continue.", p->name);
    p->pin_net = net;
  }
}

// Grows a model array from `old_n` to `new_n` records, clearing the new ones.
template <class T>
void grow(T*& array, size_t old_n, size_t new_n) {
  // The block may move, so pointers into the old array are invalid afterwards, while net and
  // element numbers stay good. Only the added tail is cleared; the old records are kept.
  array = static_cast<T*>(m_realloc(array, sizeof(T) * new_n, sizeof(T) * old_n));
  std::memset(static_cast<void*>(array + old_n), 0, sizeof(T) * (new_n - old_n));
}

}  // namespace

// Compares names without regard to case and returns the first match, or null. Names that differ
// only in case are therefore one pin.
tm_pin* sim_lookup_tm_pin(const char* name) {
  for (tm_pin* p = tmc.pins; p != nullptr; p = p->next)
    if (xpt_strcaseeq(p->name, name)) return p;
  return nullptr;
}

// Ignores case like the pin lookup; with two groups of the same name, only the first can be found.
tm_group* sim_lookup_tm_group(const char* name) {
  for (tm_group* g = tmc.groups; g != nullptr; g = g->next)
    if (xpt_strcaseeq(g->name, name)) return g;
  return nullptr;
}

// Passes over pins that have no valid net yet, so it takes effect only once pin_net has been
// filled in.
void sim_init_tm_pin_values() {
  if (!tmc.test_mode) return;
  for (tm_pin* p = tmc.pins; p != nullptr; p = p->next)
    if (valid_net(p->pin_net)) assign_net_and_timepl(&net_array[p->pin_net], 3, 0);
}

void sim_tm_control_build() {
  // The TM_BUILT bit keeps a second call from adding the same gates again.
  if (!tmc.test_mode || (tmc.word & TM_BUILT)) return;
  if (tmc.entries == nullptr && pscan_struct.scan_out_nets == nullptr) return;
  tm_counters c;
  // Takes the counts of the circuit as it was, so this must happen before the global counts are
  // raised below.
  c.net = net_count;
  c.el = element_count;
  c.port = in_pin_count + out_pin_count;

  // The order is fixed: this check sets the in-circuit bit that check_groups reads, and
  // check_entries must enter the SINGLE pins before the group pins are compared with them.
  if (!check_pins_in_circuit()) sim_xpt_err(4, 22100, "Invalid TM 0/1 data. Cannot continue.");
  if (!check_entries()) sim_xpt_err(4, 22101, "Invalid TM 0/1 data. Cannot continue.");
  if (!check_groups()) sim_xpt_err(4, 22102, "Invalid TM 0/1 data for groups. Cannot continue.");
  tmc.tm_flags[1] = static_cast<uint32_t>(tmc.next_group);
  const std::vector<int> obs = checked_observation_nets();
  // No arrays grow and no gates are built on this path; the pins only get their net numbers.
  if (tmc.word & TM_PINS_IN_CIRCUIT) {
    bind_pins_to_circuit();
    return;
  }

  // Count everything before building, so that each array grows once.
  const int a = pin_count();
  const int n = static_cast<int>(tmc.tm_entries_read);
  const int d = static_cast<int>(tmc.tm_counter);
  const int l = static_cast<int>(obs.size());
  // Joining l nets step by step takes l - 1 additions, so 5 nets need 4. A single net still takes
  // 1, and no net takes 0.
  const int tree = l >= 2 ? l - 1 : l;
  const int old_nets = net_count, old_els = element_count, old_ports = in_pin_count + out_pin_count;
  // With 4 pins, 6 entries, one 3-pin group (d = 16) and 3 observation nets (tree = 2), this adds
  // 12 + 6 + 16 + 2 = 36 nets and, below, 8 + 6 + 16 + 2 = 32 elements. These sums must change
  // along with what the build functions create.
  net_count += 3 * a + n + d + tree;
  element_count += 2 * a + n + d + tree;
  in_pin_count += a;
  // However many observation nets there are, they share one new output pin.
  if (l > 0) ++out_pin_count;
  // The extra record is number 0, as nets and elements count from 1. Old and new size must include
  // it alike, or the clearing would start at the wrong record.
  grow(net_array, static_cast<size_t>(old_nets) + 1, static_cast<size_t>(net_count) + 1);
  grow(net_supp_array, static_cast<size_t>(old_nets) + 1, static_cast<size_t>(net_count) + 1);
  grow(el_array, static_cast<size_t>(old_els) + 1, static_cast<size_t>(element_count) + 1);
  grow(el_supp_array, static_cast<size_t>(old_els) + 1, static_cast<size_t>(element_count) + 1);
  grow(port_array, static_cast<size_t>(old_ports) + 4, static_cast<size_t>(in_pin_count + out_pin_count) + 4);

  // From here on the arrays have their final size, so what the four build calls add has to fit
  // into the counts made above.
  tm_build_pin_inputs(c);
  tm_build_observation_tree(c, obs);
  tm_build_group_decoders(c);
  tm_build_control_gates(c);

  sim_create_port_arrays();
  tmc.word |= TM_BUILT;
  tm_write_updates_file();
  sim_validate_pin_hookup();
}
