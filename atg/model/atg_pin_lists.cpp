// Pin freeze, scan enable/disable, clock and deferred scan-in lists (see
// atg_pin_lists.h).
#include "atg/atg_pin_lists.h"

#include <cstdio>

#include "atg/atg_commands.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"

// Keeps linked lists of input values that are held during test generation, and of scan-in values
// put off to a later point. The freeze, scan enable and scan disable lists share one insert
// routine and store a zero-based element with the character '0' or '1'. assert_global_pin_freeze
// then imposes the freeze and scan disable lists on the incoming vector. Deferred scan entries
// instead carry the frame that made them, so that backing up a frame can withdraw exactly its own
// entries.
pin_cond* global_pin_freeze_list = nullptr;
pin_cond* funct_frozen_inps = nullptr;
pin_cond* scan_frozen_inps = nullptr;
num_descr* clock_net_list = nullptr;
pin_cond* deferred_scan_list = nullptr;
// Compared with a frame number on backup; 0 means nothing is deferred.
int scan_was_deferred = 0;
// The value of back_frames at the first conflicting deferred request, 0 while there is none.
int deferred_scan_incorrect = 0;

namespace {

// Holds the address of the list head, so that add_to_list can push onto whichever list it is
// given. Both `already` and `set` take the net name first, then the state.
struct list_words {
  pin_cond** list;
  const char* already;
  const char* set;
  const char* ignored;
};

const list_words kFreeze{&global_pin_freeze_list, "Net %s is already frozen to %s.\n", "Net %s is frozen to %s.\n",
                         " Pin freeze request ignored.\n"};
const list_words kEnable{&scan_frozen_inps, "Net %s is already set to %s for scan enable.\n",
                         "Net %s is set to %s for scan enable.\n", " Scan enable pin request ignored.\n"};
const list_words kDisable{&funct_frozen_inps, "Net %s is already set to %s for scan disable.\n",
                          "Net %s is set to %s for scan disable.\n", " Scan disable pin request ignored.\n"};

// Expects the character '1', not the integer 1, which would be named as the 0 state.
const char* state_name(int value_char) { return logic_state_str[value_char == '1' ? 1 : 0]; }

// Returns 0 when the value is entered or updated, -1 when the request is refused. A net already
// listed is updated in place, so each element has at most one entry per list.
int add_to_list(const list_words& w, int net, int value) {
  if (!atg_net_is_primary_input(net)) {
    sim_xpt_err(2, 255, "Type of %s must be a primary input port - request ignored.", sim_get_net_name(net));
    return -1;
  }
  if (value != 0 && value != 1) {
    sim_xpt_err(2, 256, "Invalid logic value - request ignored.");
    return -1;
  }
  // An unmapped net gives gate 0 and so object -1, which the check of the gate's net below
  // rejects.
  const int g = net_gate_map != nullptr && net <= no_net ? net_gate_map[net] : 0;
  const int c = '0' + value;
  for (pin_cond* e = *w.list; e != nullptr; e = e->next) {
    if (e->object != g - 1) continue;
    std::fprintf(sim_stdout, w.already, sim_get_net_name(net), state_name(e->value));
    const int old = e->value;
    e->value = c;
    if (old != c) std::fprintf(sim_stdout, w.set, sim_get_net_name(net), state_name(c));
    return 0;
  }
  pin_cond* r = ps_create_pin_cond(g - 1, c, 0, 0, 0);
  // Goes back from the stored element to its gate's first output net; unless that is the net asked
  // for, the entry would hold a different port, so it is not linked in.
  const int rg = r->object + 1;
  const int gate_net = rg > 0 && rg < no_gate && gate_buf[rg]->no_outputs > 0 ? gate_buf[rg]->out_nets[0] : 0;
  if (gate_net != net) {
    sim_xpt_err(3, 257, "ERROR in ATG DATA BASE: %s mismatch %s\nPlease report to Morvane.\n%s",
                sim_get_net_name(net), sim_get_net_name(gate_net), w.ignored);
    const int go_on = query(" Do you want to continue?");
    // The spool call takes a whole list, so the entry must end its own chain.
    r->next = nullptr;
    spool_pin_cond_list(r);
    if (!go_on) atg_links.call_atg_terminate(111);
    return -1;
  }
  r->next = *w.list;
  *w.list = r;
  std::fprintf(sim_stdout, w.set, sim_get_net_name(net), state_name(c));
  return 0;
}

// Elements count from 0 and gates from 1, hence the + 1; the result is 0 for an element with no
// valid gate or output.
int entry_net(const pin_cond* e) {
  const int g = e->object + 1;
  return g > 0 && g < no_gate && gate_buf[g]->no_outputs > 0 ? gate_buf[g]->out_nets[0] : 0;
}

void show_scan_list(const pin_cond* list, const char* heading, const char* empty) {
  if (list == nullptr) {
    std::fputs(empty, stdout);
    return;
  }
  std::fputs(heading, stdout);
  for (const pin_cond* e = list; e != nullptr; e = e->next)
    std::printf("      %s  %s\n", sim_get_net_name(entry_net(e)), state_name(e->value));
}

// Here `warning` takes the state first, then the net name, the reverse of the list_words formats.
void apply_list(const pin_cond* list, const char* warning) {
  for (const pin_cond* e = list; e != nullptr; e = e->next) {
    // Input elements follow the no_comp components: with no_comp 100, object 102 is position 2 of
    // the vector. Entries outside the nbr_PI + 4 positions are skipped.
    const int p = e->object - no_comp;
    if (p < 0 || p >= nbr_PI + 4) continue;
    if (incoming_vector_array[p] == static_cast<char>(e->value)) continue;
    // While a vector file is read the file's value stands and only a warning is printed; otherwise
    // the listed value replaces it.
    if (reading_vector_file) std::printf(warning, state_name(e->value), sim_get_net_name(entry_net(e)));
    else incoming_vector_array[p] = static_cast<char>(e->value);
  }
}

}  // namespace

int atg_net_is_primary_input(int net) {
  const sim_net* n = sim_get_valid_net_ptr(net);
  return n != nullptr && n->port_kind == SIM_PORT_INPUT ? 1 : 0;
}

int add_to_global_pin_freeze(int net, int value) { return add_to_list(kFreeze, net, value); }
int add_to_scan_enable_pins(int net, int value) { return add_to_list(kEnable, net, value); }
int add_to_scan_disable_pins(int net, int value) { return add_to_list(kDisable, net, value); }

// Returns the value the port was frozen to (0 or 1), 2 when it was not frozen, or -1 when the net
// is not a primary input.
int remove_global_pin_freeze(int net) {
  if (!atg_net_is_primary_input(net)) {
    sim_xpt_err(2, 255, "Type of %s must be a primary input port - request ignored.", sim_get_net_name(net));
    return -1;
  }
  const int object = net_gate_map[net] - 1;
  for (pin_cond** link = &global_pin_freeze_list; *link != nullptr; link = &(*link)->next) {
    pin_cond* e = *link;
    if (e->object != object) continue;
    *link = e->next;
    // Without this the entries after the removed one would be spooled with it while still linked
    // in the list.
    e->next = nullptr;
    const int value = e->value == '1' ? 1 : 0;
    spool_pin_cond_list(e);
    return value;
  }
  return 2;
}

void natg_show_frozen_pins() {
  if (global_pin_freeze_list == nullptr) {
    std::fputs("No primary input port has been frozen.\n", sim_stdout);
    return;
  }
  std::fputs("The following primary input ports have been frozen:\n", sim_stdout);
  int i = 0;
  for (const pin_cond* e = global_pin_freeze_list; e != nullptr; e = e->next)
    std::fprintf(sim_stdout, "\t%d\t%s   frozen at  %s\n", ++i, sim_get_net_name(entry_net(e)), state_name(e->value));
}

void natg_show_scan_enable_pins() {
  show_scan_list(scan_frozen_inps, " Inputs frozen during serial scan:\n", " No scan enable pins defined\n");
}

void natg_show_scan_disable_pins() {
  show_scan_list(funct_frozen_inps, " Inputs frozen during functional vectors:\n", " No scan disable pins defined\n");
}

void natg_show_clock_input() {
  if (clock_net_list == nullptr) {
    std::fputs(" No clock input has been defined.\n", stdout);
    return;
  }
  for (const num_descr* n = clock_net_list; n != nullptr; n = n->next)
    std::printf(" Clock input: %s\n", sim_get_net_name(n->number));
}

// Outside file reading, a port on both lists ends at its scan disable value, because that list is
// applied last. The scan enable list is not applied here.
void assert_global_pin_freeze() {
  if (incoming_vector_array == nullptr) return;
  apply_list(global_pin_freeze_list, "Warning: vector overwrites frozen value (%s) of input port '%s'\n");
  apply_list(funct_frozen_inps, "Warning: vector overwrites value (%s) of input port '%s' for disabling scan.\n");
}

void clear_deferred_scan_list() {
  spool_pin_cond_list(deferred_scan_list);
  deferred_scan_list = nullptr;
  scan_was_deferred = 0;
  deferred_scan_incorrect = 0;
}

void add_to_deferred_scan_list(int element, int value, int frame) {
  for (const pin_cond* e = deferred_scan_list; e != nullptr; e = e->next) {
    if (e->object != element) continue;
    // The first value recorded for an element stays; a differing one only marks the conflict, and
    // later conflicts do not move the mark.
    if (e->value != value && deferred_scan_incorrect == 0) deferred_scan_incorrect = back_frames;
    return;
  }
  pin_cond* r = ps_create_pin_cond(element, value, 0, 0, 0);
  // The whole frame number: frames run to the back-frame limit, beyond any
  // two-bit tag.
  r->pin = static_cast<int16_t>(frame);
  r->next = deferred_scan_list;
  deferred_scan_list = r;
}

// Undoes what was deferred in `frame`: its entries go, and either flag is cleared only if it holds
// that same frame.
void backup_deferred_scan_list(int frame) {
  if (scan_was_deferred == frame) scan_was_deferred = 0;
  if (deferred_scan_incorrect == frame) deferred_scan_incorrect = 0;
  // `link` moves on only past a kept entry; after a removal it already points at the next one, so
  // adjacent entries of the frame are all caught.
  for (pin_cond** link = &deferred_scan_list; *link != nullptr;) {
    pin_cond* e = *link;
    if (e->pin != frame) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    e->next = nullptr;
    spool_pin_cond_list(e);
  }
}
