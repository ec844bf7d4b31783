// The net state commands (see sim_net_state_cmds.h).
#include "sim/control/sim_net_state_cmds.h"

#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_vcd.h"


namespace {

// Carries out the commands that force, list, freeze and release net and pin states, set the
// initial state and join input nets. The set, list_set, freeze and unfreeze handlers walk the
// argument text object by object and pass a net, or the net behind an output pin, to one shared
// net operation; an input pin is changed in place. Changes reach the simulation through the
// evaluation list, which links elements by next_eval and marks them with on_list. A report budget
// created by the handler is handed down by pointer, so nested operations draw on the same
// allowance.
constexpr int kNoValue = 23;  // no state word read yet
// Each report attempt takes one unit before the test, so the lines that leave 99 down to 0 are
// printed and the next one, at -1, is not.
constexpr int32_t kBudget = 100;

// Takes one unit of the budget; true while the line may be printed.
bool take(int32_t* budget) { return --*budget >= 0; }

// One of the two flags is enough. Such nets are passed over without a message by set, freeze,
// unfreeze and list_set.
bool is_supply(const sim_net& n) { return (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// Outputs and inputs share the pins array, so this sum is also the highest valid 1-based pin
// number.
int pins_of(const sim_el& e) { return e.outputs + e.inputs; }

// The range test comes before the table access, so a value outside the state table prints as "?"
// instead of reading past its end.
const char* state_name(int v) { return v >= 0 && v < LOGIC_STATE_COUNT ? logic_state_str[v] : "?"; }

// Queues an element for evaluation after a change of its pin `p` (1-based).
void queue_el(int el, int p) {
  // No evaluation is queued while atpg_flag is set; the pin value written by the caller stays as
  // it is.
  if (atpg_flag) return;
  sim_el* e = sim_get_valid_el_ptr(el);
  if (e == nullptr || p < 1 || p > pins_of(*e)) return;
  // Pins not marked sensitive cause no evaluation. The on_list test keeps an element from being
  // linked twice, which would overwrite its next_eval and damage the list.
  if (!e->pins[p - 1].sensitive || e->on_list) return;
  // The element goes to the front of the list, and on_list is set together with the link so that
  // the two stay in agreement.
  e->next_eval = evaluation_list;
  evaluation_list = e;
  e->on_list = 1;
  last_stim_vector_count = vector_count;
}

// Reads the next object with backslash elimination on.
sim_symbol* next_object(const char** cursor, int kind) {
  // The flag is global, so it is raised for this one parse and lowered straight after. The
  // get_token calls that read state words therefore run with it off.
  eliminate_back_slash_in_arg_flag = 1;
  sim_symbol* s = parse_exp(cursor, kind);
  eliminate_back_slash_in_arg_flag = 0;
  return s;
}

// Reads an optional state word after an object: 1 read (into *value), 0
// none follows, -1 a word that is not a state.
int next_state(const char** cursor, int* value) {
  // Reading goes through a copy, so the caller's cursor stays where it was when no token is left.
  const char* after = *cursor;
  std::string word;
  if (get_token(&after, word, 0) == 0) return 0;
  // A following object expression (a cast or a name) is not a state word
  // only when sim_get_value refuses it; the word is consumed either way.
  int v = sim_get_value(word.c_str());
  *cursor = after;
  // The refused word is already consumed here, but *value still holds the state read before it.
  if (v < 0) return -1;
  *value = v;
  return 1;
}

// Reports a pending event that a new value cancels (20402 / 20408).
void report_pending(sim_net& n, int net, int value, int32_t* budget, int number, const char* format) {
  // This function only reports. Dropping the event is the caller's work, and nothing is printed
  // while an ins file is being read.
  if (n.pending == nullptr || sim_reading_ins_file) return;
  const event_link* ev = n.pending;
  if (wheel_timestep == 0 && ACTIVE[ev->value] == 2) return;
  // An event due at this very time with the same value loses nothing by being replaced, so it is
  // not worth a message.
  if (ev->time == wheel_timestep && ev->value == value) return;
  if (take(budget)) sim_xpt_err(0, number, format, sim_get_esc_net_name(net), state_name(ev->value), ev->time);
}

// The net a pin object names, after checking the pin number.
struct pin_ref {
  sim_el* el = nullptr;
  int el_num = 0;
  // Counted from 1; users index the element's array with pin - 1.
  int pin = 0;
};

// The message number and text are parameters because the commands report under different numbers:
// 20406 for set and list_set, 20413 for freeze, 20414 for unfreeze. On false the fields of *r may
// be partly filled and must not be used.
bool resolve_pin(const sim_symbol* s, pin_ref* r, int bad_number, const char* bad_text) {
  r->el_num = static_cast<int>(s->value.num);
  r->pin = s->pin;
  r->el = sim_get_valid_el_ptr(r->el_num);
  if (r->el == nullptr || r->pin < 1 || r->pin > pins_of(*r->el)) {
    sim_xpt_err(2, bad_number, "%s", bad_text);
    return false;
  }
  return true;
}

// A net that is not frozen returns silently and costs no budget.
void unfreeze_net(int net, int32_t* budget) {
  sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || net == 0 || is_supply(*n) || !(n->flags & SIM_NET_FROZEN)) return;
  n->flags = static_cast<uint8_t>(n->flags & ~SIM_NET_FROZEN);
  if (n->drivers > 0 && n->conn != nullptr) {
    // The connection array holds the fanouts first, at 0 to fanouts - 1, and the driver after
    // them. With 3 fanouts the driver is conn[3].
    const sim_net_conn& d = n->conn[n->fanouts];
    sim_el* e = sim_get_valid_el_ptr(d.el);
    // The driving element is queued directly, without the sensitivity test of queue_el, so that it
    // is evaluated again now that the net may change. The on_list test is still needed to avoid a
    // double link.
    if (e != nullptr && !atpg_flag && !e->on_list) {
      e->next_eval = evaluation_list;
      evaluation_list = e;
      e->on_list = 1;
    }
  }
  if (take(budget)) std::fprintf(sim_stdout, "Net %s is unfrozen.\n", sim_get_esc_net_name(net));
  last_stim_vector_count = vector_count;
}

// Net 0, invalid nets and supply nets print nothing, so callers can pass the result of a lookup
// without checking it first.
void print_set_line(int net) {
  sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || net == 0 || is_supply(*n)) return;
  std::fprintf(sim_stdout, "SET %s %s", sim_get_esc_net_name(net), state_name(sim_get_net_state(net)));
  if (n->port_kind == SIM_PORT_INPUT) std::fprintf(sim_stdout, " -- Primary Input");
  if (n->port_kind == SIM_PORT_OUTPUT) std::fprintf(sim_stdout, " -- Primary Output");
  std::fprintf(sim_stdout, "\n");
}

// Null, the empty string and pure white space count alike as no arguments, which selects the
// listing form in most handlers.
bool blank(const char* args) {
  if (args == nullptr) return true;
  for (const char* p = args; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  return true;
}

}  // namespace

// The amount below zero is the number of refused lines: 130 attempts against 100 units leave -30,
// and 30 is reported.
void sim_report_suppressed(int32_t budget) {
  if (budget < 0) sim_xpt_err(2, 20550, "%d messages were suppressed", -budget);
}

// The adjustment depends on the type of the element that drives the net. Without a valid driver
// the value is returned unchanged.
int sim_set_net_drive_value(int32_t net, int value) {
  int el = sim_get_net_driver_el_num(net);
  sim_el* e = el > 0 ? sim_get_valid_el_ptr(el) : nullptr;
  if (e == nullptr) return value;
  int type = e->type;
  // The type is checked against the table size before it is used as an index. Switch gates are
  // settled here: the three resistive types map the value through RMOS_TABLE, the others pass it
  // on as given.
  if (type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].switch_gate) {
    if (type == RNMOS || type == RPMOS || type == RCMOS) return RMOS_TABLE[value];
    return value;
  }
  // Floating strength matters twice below: it selects the default state of the four wired types in
  // the switch, and it clears the last argument of the final strength assignment.
  bool floating = STRENGTH[value] == LS_STRENGTH_FLOATING;
  switch (type) {
    // These wired types replace only a floating value. On a WIRED_TRI1 driver a floating value
    // becomes LS_P1, while a driven 0 stays as given.
    case WIRED_F0: return floating ? LS_F0 : value;
    case WIRED_F1: return floating ? LS_F1 : value;
    case WIRED_TRI0: return floating ? LS_P0 : value;
    case WIRED_TRI1: return floating ? LS_P1 : value;
    // For a pull element the requested value is ignored: the result is derived from LS_A1 here, or
    // from LS_A0 for PULLDOWN.
    case PULLUP: return sim_assign_el_strength(el, LS_A1, 0);
    case PULLDOWN: return sim_assign_el_strength(el, LS_A0, 0);
    default: break;
  }
  // This catches the wired types that have no default state of their own in the switch; they pass
  // the value through unchanged.
  if (type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].wired) return value;
  return sim_assign_el_strength(el, value, floating ? 0 : 1);
}

void sim_set_net(int32_t net, int value, int32_t* budget) {
  sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || net == 0 || is_supply(*n)) return;
  // A frozen net refuses the change. While an ins file is read the refusal is silent.
  if (n->flags & SIM_NET_FROZEN) {
    if (!sim_reading_ins_file && take(budget))
      sim_xpt_err(2, 20401, "Net %s is frozen, change cannot be made.", sim_get_esc_net_name(net));
    return;
  }
  // The adjusted value is computed first because the pending event must be compared with what the
  // net will really receive, and the same value is then assigned and printed.
  int v = sim_set_net_drive_value(net, value);
  report_pending(*n, net, v, budget, 20402, "Net %s pending event to %s at time %6.0f will be cancelled.");
  assign_net_and_timepl(n, v, 0);
  // Changes made by an ins file are applied without a report line and do not move
  // last_stim_vector_count.
  if (!sim_reading_ins_file) {
    if (take(budget)) std::fprintf(sim_stdout, "Net %s is set to %s.\n", sim_get_esc_net_name(net), state_name(v));
    last_stim_vector_count = vector_count;
  }
}

void sim_freeze_net(int32_t net, int value, int32_t* budget) {
  sim_net* n = sim_get_valid_net_ptr(net);
  if (n == nullptr || net == 0 || is_supply(*n)) return;
  // Freezing again does not change the held value; the net has to be unfrozen first.
  if (n->flags & SIM_NET_FROZEN) {
    if (take(budget))
      sim_xpt_err(2, 20407, "Net %s is already frozen at %s.", sim_get_esc_net_name(net), state_name(n->value));
    return;
  }
  report_pending(*n, net, value, budget, 20408, "Net %s pending event to %s at time %6.0f\t will be cancelled.");
  // Events already scheduled would still try to change the net later, so they are removed before
  // it is held.
  if (n->pending != nullptr) delete_all_events(net);
  n->flags |= SIM_NET_FROZEN;
  // The old value is saved before it is overwritten. The new one is written straight into the net
  // as given, without an event and without the driver strength adjustment that sim_set_net makes.
  n->prev_value = n->value;
  n->value = static_cast<uint8_t>(value);
  n->pending_value = static_cast<uint8_t>(value);
  sim_put_net_timepl_in_vec_state(net, value, 1);
  if (take(budget)) std::fprintf(sim_stdout, "Net %s is frozen to %s.\n", sim_get_esc_net_name(net), state_name(value));
  // Without connections there is no pin to update, and the net's own state is complete at this
  // point.
  if (n->conn == nullptr) return;
  if (n->drivers > 0) {
    const sim_net_conn& d = n->conn[n->fanouts];
    sim_el* e = sim_get_valid_el_ptr(d.el);
    // The driver pin is written only when it differs, so a freeze at the value the pin already has
    // adds no VCD event.
    if (e != nullptr && d.pin >= 1 && d.pin <= pins_of(*e) && e->pins[d.pin - 1].value != value) {
      e->pins[d.pin - 1].value = static_cast<uint8_t>(value);
      if (vcd_file != nullptr && (n->flags & SIM_NET_VCD)) sim_print_vcd_event(net, value);
    }
  }
  for (int i = 0; i < n->fanouts; ++i) {
    const sim_net_conn& f = n->conn[i];
    sim_el* e = sim_get_valid_el_ptr(f.el);
    if (e == nullptr || f.pin < 1 || f.pin > pins_of(*e)) continue;
    sim_el_pin& p = e->pins[f.pin - 1];
    // A pin frozen on its own keeps its value even when its net is frozen at another one. Its
    // element is still offered to queue_el.
    if (!(p.flags & SIM_PIN_FROZEN)) p.value = static_cast<uint8_t>(value);
    queue_el(f.el, f.pin);
  }
}

// Objects are handled as they are read, so changes made before a bad word on the same line remain
// in force. Without arguments the handler calls tq_dump instead.
void set_cmd(char* args) {
  if (blank(args)) {
    tq_dump(1);
    return;
  }
  const char* cursor = args;
  int value = kNoValue;
  int32_t budget = kBudget;
  bool handled = false;
  while (sim_symbol* s = next_object(&cursor, 0)) {
    // The token after an object is taken as its state, so only the last object may stand without
    // one. It then uses the latest state read: "set a 1 b" gives 1 to both a and b.
    int r = next_state(&cursor, &value);
    if (r < 0) {
      sim_xpt_err(2, 20405, "Invalid logic value, request ignored.");
      sim_report_suppressed(budget);
      return;
    }
    if (s->kind == SIM_SYM_NET || s->kind == SIM_SYM_ELEMENT) {
      // An element name stands for the element's output net.
      int net = s->kind == SIM_SYM_NET ? static_cast<int>(s->value.num)
                                       : sim_get_el_out_net_num(static_cast<int>(s->value.num));
      // An object without a usable net is skipped and does not count as handled; if nothing else
      // on the line does, 20546 follows.
      if (net == 0 || sim_get_valid_net_ptr(net) == nullptr) continue;
      handled = true;
      sim_set_net(net, value == kNoValue ? net_array[net].value : value, &budget);
    } else if (s->kind == SIM_SYM_PIN) {
      pin_ref p;
      if (!resolve_pin(s, &p, 20406, "Invalid pin number, request ignored.")) continue;
      handled = true;
      sim_el_pin& pin = p.el->pins[p.pin - 1];
      // An output pin cannot differ from the net it drives, so the request goes to the whole net.
      if (pin.direction == SIM_DIR_OUTPUT) {
        sim_set_net(pin.net, value == kNoValue ? net_array[pin.net].value : value, &budget);
        continue;
      }
      // The name is copied into a string, so it stays valid through the net name lookup in the
      // same print.
      const std::string pin_name = sim_make_el_pin_name(p.el_num, p.pin);
      if (pin.flags & SIM_PIN_FROZEN) {
        if (take(&budget)) sim_xpt_err(2, 20404, "Pin %s is frozen, change cannot be made.", pin_name.c_str());
        continue;
      }
      int v = value == kNoValue ? net_array[pin.net].value : value;
      // Only this input pin changes. The net and its other fanout pins keep their values, and the
      // element is queued to react to the difference.
      pin.value = static_cast<uint8_t>(v);
      queue_el(p.el_num, p.pin);
      if (!sim_reading_ins_file && take(&budget))
        std::fprintf(sim_stdout, "Pin %s connected to net %s is set to %s.\n", pin_name.c_str(),
                     sim_get_esc_net_name(pin.net), state_name(v));
      last_stim_vector_count = vector_count;
    }
  }
  if (!handled) sim_xpt_err(2, 20546, "Invalid set request.");
  sim_report_suppressed(budget);
}

void list_set_cmd(char* args) {
  if (blank(args)) {
    // Net numbers run from 1 to net_count inclusive; 0 means no net.
    for (int net = 1; net <= net_count; ++net) print_set_line(net);
    return;
  }
  const char* cursor = args;
  bool found = false;
  while (sim_symbol* s = next_object(&cursor, SIM_SYM_NET)) {
    if (s->kind == SIM_SYM_NET && s->value.num != 0) {
      found = true;
      print_set_line(static_cast<int>(s->value.num));
    } else if (s->kind == SIM_SYM_ELEMENT) {
      found = true;
      print_set_line(sim_get_el_out_net_num(static_cast<int>(s->value.num)));
    } else if (s->kind == SIM_SYM_PIN) {
      pin_ref p;
      if (!resolve_pin(s, &p, 20406, "Invalid pin number, request ignored.")) continue;
      found = true;
      // Input and output pins alike list the state of the connected net, not the value stored at
      // the pin.
      print_set_line(p.el->pins[p.pin - 1].net);
    }
  }
  if (!found) sim_xpt_err(2, 20546, "Invalid list_set request.");
}

// The bare command lists frozen nets first, then individually frozen pins. With arguments it reads
// objects and states in the same way as set_cmd.
void freeze_cmd(char* args) {
  if (blank(args)) {
    for (int net = 1; net <= net_count; ++net)
      if (net_array[net].flags & SIM_NET_FROZEN)
        std::fprintf(sim_stdout, "Net %s is frozen at %s.\n", sim_get_esc_net_name(net), state_name(net_array[net].value));
    for (int el = 1; el <= element_count; ++el) {
      const sim_el& e = el_array[el];
      for (int p = 1; p <= pins_of(e); ++p)
        if (e.pins[p - 1].flags & SIM_PIN_FROZEN)
          std::fprintf(sim_stdout, "Pin %s is frozen at %s.\n", sim_make_el_pin_name(el, p), state_name(e.pins[p - 1].value));
    }
    return;
  }
  const char* cursor = args;
  int value = kNoValue;
  int32_t budget = kBudget;
  bool handled = false;
  while (sim_symbol* s = next_object(&cursor, 0)) {
    if (next_state(&cursor, &value) < 0) {
      sim_xpt_err(2, 20412, "Invalid logic value, request ignored.");
      sim_report_suppressed(budget);
      return;
    }
    if (s->kind == SIM_SYM_NET || s->kind == SIM_SYM_ELEMENT) {
      int net = s->kind == SIM_SYM_NET ? static_cast<int>(s->value.num)
                                       : sim_get_el_out_net_num(static_cast<int>(s->value.num));
      if (net == 0 || sim_get_valid_net_ptr(net) == nullptr) continue;
      handled = true;
      sim_freeze_net(net, value == kNoValue ? net_array[net].value : value, &budget);
    } else if (s->kind == SIM_SYM_PIN) {
      pin_ref p;
      if (!resolve_pin(s, &p, 20413, "Invalid pin number, request ignored.")) continue;
      handled = true;
      sim_el_pin& pin = p.el->pins[p.pin - 1];
      int v = value == kNoValue ? net_array[pin.net].value : value;
      // Freezing an output pin means freezing its net, so no pin flag is set here and the net's
      // flag alone holds the state.
      if (pin.direction == SIM_DIR_OUTPUT) {
        sim_freeze_net(pin.net, v, &budget);
        continue;
      }
      const std::string pin_name = sim_make_el_pin_name(p.el_num, p.pin);
      if (pin.flags & SIM_PIN_FROZEN) {
        if (take(&budget)) sim_xpt_err(2, 20410, "Pin %s is already frozen at %s.", pin_name.c_str(), state_name(pin.value));
        continue;
      }
      pin.value = static_cast<uint8_t>(v);
      // From now on set_cmd refuses this pin and sim_freeze_net leaves its value alone, until
      // unfreeze_cmd clears the flag.
      pin.flags |= SIM_PIN_FROZEN;
      queue_el(p.el_num, p.pin);
      if (take(&budget))
        std::fprintf(sim_stdout, "Pin %s connected to net %s is frozen to %s.\n", pin_name.c_str(),
                     sim_get_esc_net_name(pin.net), state_name(v));
      last_stim_vector_count = vector_count;
    }
  }
  if (!handled) sim_xpt_err(2, 20547, "Invalid freeze request.");
  sim_report_suppressed(budget);
}

void unfreeze_cmd(char* args) {
  // Null becomes an empty string, so a bare command finds no object and ends with 20548.
  const char* cursor = args != nullptr ? args : "";
  int32_t budget = kBudget;
  bool handled = false;
  while (sim_symbol* s = next_object(&cursor, 0)) {
    if (s->kind == SIM_SYM_NET) {
      int net = static_cast<int>(s->value.num);
      if (net == 0 || sim_get_valid_net_ptr(net) == nullptr) continue;
      handled = true;
      unfreeze_net(net, &budget);
    } else if (s->kind == SIM_SYM_PIN) {
      pin_ref p;
      if (!resolve_pin(s, &p, 20414, "Invalid pin number, request ignored.")) continue;
      // A valid pin counts as handled even when it is not frozen, so releasing it twice raises no
      // error.
      handled = true;
      sim_el_pin& pin = p.el->pins[p.pin - 1];
      if (pin.direction == SIM_DIR_OUTPUT) {
        unfreeze_net(pin.net, &budget);
      } else if (pin.flags & SIM_PIN_FROZEN) {
        pin.flags = static_cast<uint8_t>(pin.flags & ~SIM_PIN_FROZEN);
        queue_el(p.el_num, p.pin);
        if (take(&budget))
          std::fprintf(sim_stdout, "Pin %s connected to net %s is unfrozen.\n",
                       std::string(sim_make_el_pin_name(p.el_num, p.pin)).c_str(), sim_get_esc_net_name(pin.net));
      }
    }
  }
  if (!handled) sim_xpt_err(2, 20548, "Invalid unfreeze request.");
  sim_report_suppressed(budget);
}

void init_state_cmd(char* args) {
  if (!blank(args)) {
    // At time 0 a choice from the command line outranks the init file. Once time has advanced, no
    // source may change the initial state. Both refusals still go on to print the setting in
    // force.
    if (wheel_timestep == 0 && sim_reading_init_file && sim_cmd_init_state_selected) {
      sim_xpt_err(2, 20566, "Initial state option was set by command-line, and will not\nbe reset by an init file command.");
    } else if (wheel_timestep != 0) {
      sim_xpt_err(2, 20549, "Initial state has already been setup, and options cannot be changed.");
    } else {
      const char* cursor = args;
      std::string word;
      get_token(&cursor, word, 0);
      // Work is done on copies of the current settings, so an invalid seed or state leaves the
      // globals untouched.
      int option = load_init_state_rand_option;
      int seed = load_init_state_rand_seed;
      int value = load_init_state_value;
      bool ok = true;
      std::string lower;
      for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (lower == "random") {
        option = 1;
        std::string tok;
        // The seed is optional; without one the current seed stays.
        if (get_token(&cursor, tok, 0) > 0) {
          int err = 0;
          seed = sim_get_token_int(tok.c_str(), &err, 0);
          if (err) {
            sim_xpt_err(2, 20550, "Invalid random initial state seed.");
            ok = false;
          }
        }
      } else {
        int v = sim_get_value(word.c_str());
        if (v < 0) {
          sim_xpt_err(2, 20557, "Invalid initial state value.");
          ok = false;
        } else {
          value = v;
        }
      }
      // The circuit is initialised again only when a setting really changed, so repeating the same
      // command does not reset it.
      if (ok && (option != load_init_state_rand_option || seed != load_init_state_rand_seed ||
                 value != load_init_state_value)) {
        load_init_state_rand_option = option;
        load_init_state_rand_seed = seed;
        load_init_state_value = value;
        init_circuit();
      }
    }
  }
  if (load_init_state_rand_option)
    std::fprintf(sim_stdout, "Initial state option is random, with seed %d.\n", load_init_state_rand_seed);
  else
    std::fprintf(sim_stdout, "Initial state value is %s.\n", state_name(load_init_state_value));
}

void join_signals_cmd(char* args) {
  if (blank(args)) {
    // The pairs are printed in command form, with "!" after an inverted pair.
    for (const sim_join_clock* j = sim_join_clocks_list; j; j = j->next) {
      // The name lookup returns a buffer that its next call overwrites.
      const std::string a = sim_get_esc_net_name(j->net_a);
      std::fprintf(sim_stdout, "join_signals %s %s%s\n", a.c_str(), sim_get_esc_net_name(j->net_b),
                   j->inverted ? " !" : "");
    }
    return;
  }
  const char* cursor = args;
  sim_symbol* a = parse_exp(&cursor, SIM_SYM_NET);
  if (a == nullptr) {
    sim_xpt_err(2, 20555, "Did not find a join net name.");
    return;
  }
  if (a->kind != SIM_SYM_NET) {
    sim_xpt_err(2, 20551, "Did not find a join net name.");
    return;
  }
  int inverted = 0;
  while (a != nullptr && a->kind == SIM_SYM_NET) {
    int net_a = static_cast<int>(a->value.num);
    sim_symbol* b = parse_exp(&cursor, SIM_SYM_NET);
    // A net left without a partner means removal. In "join_signals a b c" the pair a b is handled
    // first, then the pairs holding c are dropped.
    if (b == nullptr || b->kind != SIM_SYM_NET) {
      // A single net: drop every pair that holds it.
      sim_join_clock** link = &sim_join_clocks_list;
      while (*link) {
        // The net may be either member of a pair. After a removal the link is not advanced,
        // because it already points at the next pair.
        if ((*link)->net_a == net_a || (*link)->net_b == net_a) {
          sim_join_clock* dead = *link;
          *link = dead->next;
          delete dead;
        } else {
          link = &(*link)->next;
        }
      }
      return;
    }
    int net_b = static_cast<int>(b->value.num);
    // The token is read through a copy, so a word other than "!" is left in place as the next net
    // name.
    const char* after = cursor;
    std::string tok;
    if (get_token(&after, tok, 0) > 0 && tok == "!") {
      cursor = after;
      inverted = 1;
    }
    const std::string name_a = sim_get_esc_net_name(net_a);
    const std::string name_b = sim_get_esc_net_name(net_b);
    const sim_net* pa = sim_get_valid_net_ptr(net_a);
    const sim_net* pb = sim_get_valid_net_ptr(net_b);
    bool exists = false;
    sim_join_clock** tail = &sim_join_clocks_list;
    // One pass does two jobs: it looks for the same pair in either order, and it leaves tail at
    // the null link at the end, where a new pair is appended so that the given order is kept.
    for (; *tail; tail = &(*tail)->next)
      if (((*tail)->net_a == net_a && (*tail)->net_b == net_b) || ((*tail)->net_a == net_b && (*tail)->net_b == net_a))
        exists = true;
    if (net_a == net_b) {
      sim_xpt_err(2, 20552, "Cannot join a net %s to itself.", name_a.c_str());
    } else if (pa == nullptr || pb == nullptr || pa->port_kind != SIM_PORT_INPUT || pb->port_kind != SIM_PORT_INPUT) {
      sim_xpt_err(2, 20553, "Net %s and net %s are not both primary inputs.", name_a.c_str(), name_b.c_str());
    } else if (exists) {
      sim_xpt_err(2, 20554, "Join %s to %s has already been specified.", name_a.c_str(), name_b.c_str());
    } else {
      *tail = new sim_join_clock{nullptr, net_a, net_b, inverted};
    }
    // A rejected pair is reported and the loop goes on with the next one.
    a = parse_exp(&cursor, SIM_SYM_NET);
  }
}
