// The print and show commands (see sim_print_show.h).
#include "sim/control/sim_print_show.h"

#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_dead_logic.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/testmode/sim_toggle.h"

namespace {

// These values are compared with the number stored in a command symbol, so they must equal the
// numbers under which the words were entered in the symbol table.
enum keyword_code { K_TIME = 51, K_VERSION = 52, K_QUEUE = 53, K_FE = 54, K_FO = 55, K_HYPER = 56,
                    K_HYPERACTIVE = 57, K_HYPERTROPHIC = 58, K_DEADLOGIC = 59 };

// A state outside the table prints as "?" instead of reading past the names.
const char* st(int v) { return v >= 0 && v < LOGIC_STATE_COUNT ? logic_state_str[v] : "?"; }
// Pins are numbered from 1 up to this sum and stored at index number minus 1.
int pins_of(const sim_el& e) { return e.outputs + e.inputs; }
bool is_supply(const sim_net& n) { return (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }
std::string net_name(int net) { return sim_get_esc_net_name(net); }
std::string pin_name(int el, int pin) { return sim_make_el_pin_name(el, pin); }

sim_symbol* next_object(const char** cursor) {
  // The flag is global and read during parsing, so it is raised for this one call and dropped
  // again; other users of parse_exp keep their own behaviour. A null result ends the command
  // loops.
  eliminate_back_slash_in_arg_flag = 1;
  sim_symbol* s = parse_exp(cursor, 0);
  eliminate_back_slash_in_arg_flag = 0;
  return s;
}

void type_line(const sim_el& e) {
  const int t = e.type;
  const char* name = nullptr;
  // Names are looked up for primitives and user-defined primitives only; behavioral models get a
  // fixed word. A type outside these ranges, or one with an empty name, prints as unknown.
  if ((t >= 1 && t <= 127) || (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST)) name = xpt_comp_type_name(t);
  else if (t >= KYP_BML_FIRST && t <= KYP_BML_LAST) name = "behavioral";
  std::fprintf(sim_stdout, "type:        %s\n", name != nullptr && *name ? name : "unknown");
}

void net_value_lines(int net) {
  const sim_net& n = net_array[net];
  std::fprintf(sim_stdout, "Net:         %s\n", net_name(net).c_str());
  std::fprintf(sim_stdout, "value:       %s\n", st(n.value));
  std::fprintf(sim_stdout, "last value:  %s\n", st(n.prev_value));
  std::fprintf(sim_stdout, "last time:   %6.0f\n", n.change_time);
  // The counters live in a separate array that may not exist, so the option alone is not enough.
  if (toggle_count_option && net_supp_array != nullptr) {
    std::fprintf(sim_stdout, "toggle to 0: %d\n", net_supp_array[net].toggles0);
    std::fprintf(sim_stdout, "toggle to 1: %d\n", net_supp_array[net].toggles1);
  }
  if (is_supply(n)) {
    // Without the supplementary array the type is rebuilt from the flags: 9 for a supply 1 net, 8
    // for a supply 0 net. Both are indexes into kyp_net_type_str.
    int type = net_supp_array != nullptr ? net_supp_array[net].net_type : (n.flags & SIM_NET_SUPPLY1 ? 9 : 8);
    std::fprintf(sim_stdout, "supply:      %s\n", type >= 0 && type < 10 ? kyp_net_type_str[type] : "supply");
  }
}

// A pin object's element and number; false after the pin-number line.
bool pin_ok(const sim_symbol* s, const char* first_fmt, const char* only_fmt, int* el, int* pin) {
  *el = static_cast<int>(s->value.num);
  *pin = s->pin;
  // The outputs are already set at this point, but callers may use them only after a true result.
  // An invalid element returns false without a message.
  const sim_el* e = sim_get_valid_el_ptr(*el);
  if (e == nullptr) return false;
  if (*pin == 0) {
    // print and show pass their own wording. The first format must take one string, the second a
    // string and then an int.
    std::fprintf(sim_stdout, first_fmt, s->name);
    return false;
  }
  if (*pin > pins_of(*e)) {
    std::fprintf(sim_stdout, only_fmt, s->name, pins_of(*e));
    return false;
  }
  return true;
}

void print_vector(const sim_vec* v) {
  std::fprintf(sim_stdout, "Vector name:  %s (%d components)\n", v->name, v->entries);
  // The pass number is also the value kind, 0 for current and 1 for previous. Both labels have the
  // same length, so the two rows line up column by column.
  for (int pass = 0; pass < 2; ++pass) {
    std::fprintf(sim_stdout, pass == 0 ? "value:       " : "last value:  ");
    for (const sim_vec_entry* e = v->first; e; e = e->next) {
      if (e->kind == SIM_VEC_BUS)
        std::fprintf(sim_stdout, "(%s)", get_format_value(e->bus, pass, 0));
      else if (e->net == nullptr)
        std::fprintf(sim_stdout, " ");
      else
        std::fprintf(sim_stdout, "%c", logic_state_chr[pass == 0 ? e->net->value : e->net->prev_value]);
    }
    std::fprintf(sim_stdout, "\n");
  }
}

void show_member_line(const sim_net* n, const char* indent) {
  // The subtraction needs a pointer into net_array. State names are cut to three characters to
  // hold the column.
  const int net = static_cast<int>(n - net_array);
  std::fprintf(sim_stdout, "  %3.3s  %3.3s  %6.0f%s%s\n", st(n->value), st(n->prev_value), n->change_time, indent,
               net_name(net).c_str());
}

void show_net(int net) {
  const sim_net& n = net_array[net];
  net_value_lines(net);
  if (n.flags & SIM_NET_FROZEN) std::fprintf(sim_stdout, "frozen at:   %s\n", st(n.value));
  // A pending event is a value that is scheduled but not yet on the net, so it is shown next to
  // the current value.
  if (n.pending != nullptr)
    std::fprintf(sim_stdout, "event:       %s scheduled at time %6.0f\n", st(n.pending->value), n.pending->time);
  if (n.drivers > 0 && n.conn != nullptr) {
    // The connection list holds the fanouts first and the driver after them, so index fanouts is
    // the driver.
    const sim_net_conn& d = n.conn[n.fanouts];
    std::fprintf(sim_stdout, "driver:      %s\n", pin_name(d.el, d.pin).c_str());
  } else if (!is_supply(n)) {
    // The freeze lookup is a hook of the test generator and is called only when that is active;
    // otherwise the line shows just the kind of source.
    const char* v = atpg_flag ? sim_program_hooks().atg_lookup_global_pin_freeze(net) : nullptr;
    const char* kind = n.port_kind == SIM_PORT_INPUT ? "primary input" : "no driver";
    if (v != nullptr)
      std::fprintf(sim_stdout, "driver:      %s - frozen at %s.\n", kind, v);
    else
      std::fprintf(sim_stdout, "driver:      %s\n", kind);
  }
  for (int i = 0; i < n.fanouts && n.conn != nullptr; ++i) {
    const sim_net_conn& f = n.conn[i];
    const sim_el* e = sim_get_valid_el_ptr(f.el);
    // The element and the pin range are checked before the flag is read, because the pin number is
    // used as an array index.
    const bool frozen = e != nullptr && f.pin >= 1 && f.pin <= pins_of(*e) && (e->pins[f.pin - 1].flags & SIM_PIN_FROZEN);
    std::fprintf(sim_stdout, "fanout:      %s%s\n", pin_name(f.el, f.pin).c_str(), frozen ? "  pin is frozen" : "");
  }
}

// The pin-to-pin delays of an element (debug form): the header, then per
// record its condition, the twelve delays and the source net.
void show_pp_delays(const sim_el& e) {
  // The first pin's net stands for the element's output, and ps_precision is printed as the unit
  // of the numbers that follow.
  std::fprintf(sim_stdout, "pin-to-pin delays (x %u) to net %s from nets:\n", static_cast<unsigned>(ps_precision),
               net_name(e.pins[0].net).c_str());
  for (const pp_delay_path* p = sim_el_supp_of(&e).pp_delays; p != nullptr; p = p->next) {
    display_cond_node(p, p->source_net);
    for (uint32_t d : p->delay) std::fprintf(sim_stdout, "%4u ", d);
    // A record whose source is not a valid net number still prints its delays, with the name left
    // empty.
    std::fprintf(sim_stdout, "  %s\n", p->source_net >= 1 && p->source_net <= net_count ? net_name(p->source_net).c_str() : "");
  }
}

// The fault origins of an element and the fault effects on it (debug form).
void show_fault_records(int el) {
  const sim_el& e = el_array[el];
  for (int i = 0; i < e.fault_count && e.faults != nullptr; ++i) {
    const fault_origin& o = e.faults[i];
    // The faulty and projected states are printed only while the fault is still simulated;
    // afterwards the origin is listed by name alone.
    if (sim_fault_is_simulated(o.status))
      std::fprintf(sim_stdout, " FO : %s [outputval : %s] [projected val : %s]\n", sim_make_foa_name(o.id),
                   st(o.faulty_output), st(o.new_faulty_output));
    else
      std::fprintf(sim_stdout, " FO : %s -- detected or dropped\n", sim_make_foa_name(o.id));
  }
  for (const fault_effect* x = e.effects; x != nullptr; x = x->next) {
    std::fprintf(sim_stdout, " FE : ");
    // The first pin is stored inside the effect itself and any others hang off it, so the walk
    // starts at its address.
    for (const fault_effect_pin* p = &x->first; p != nullptr; p = p->next)
      std::fprintf(sim_stdout, "[pin %d : %s] ", p->pin, st(p->faulty_value));
    int out = x->first.faulty_output, next = x->first.new_output;
    // When the fault originates in this very element, the output states come from the origin
    // record; for a fault arriving from elsewhere they come from the effect.
    if (fault_id_element(x->id) == el) {
      const fault_origin* o = sim_get_foa(x->id);
      out = o->faulty_output;
      next = o->new_faulty_output;
    }
    std::fprintf(sim_stdout, " [outval : %s]  [projected val : %s] ", st(out), st(next));
    std::fprintf(sim_stdout, " FO[%s]\n", sim_make_foa_name(x->id));
  }
}

void show_element(int el) {
  const sim_el& e = el_array[el];
  std::fprintf(sim_stdout, "Element:     %s\n", sim_get_esc_el_name(el));
  type_line(e);
  const int t = e.type;
  // Types 1 to 127 are the ones looked up in kyp_prim, so each use of that table below is guarded
  // by this flag.
  const bool prim = t >= 1 && t <= 127;
  if (prim || (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST)) {
    // Pin-to-pin delays replace the rise and fall lines. Without the debug option such an element
    // prints no delay at all.
    if (e.pp_delayed) {
      if (debug >= 1) show_pp_delays(e);
    } else {
      const bool three = prim && kyp_prim[t].tristate;
      // A wired gate with three zero delays has nothing to tell, so its delay lines are dropped.
      const bool silent = prim && kyp_prim[t].wired && e.delay[0] == 0 && e.delay[1] == 0 && e.delay[2] == 0;
      if (!silent) {
        std::fprintf(sim_stdout, "rise:        %u\n", e.delay[LS_DELAY_RISE]);
        std::fprintf(sim_stdout, "fall:        %u\n", e.delay[LS_DELAY_FALL]);
        if (three) std::fprintf(sim_stdout, "turn-off:    %u\n", e.delay[LS_DELAY_TURN_OFF]);
      }
    }
    if (sim_el_has_an_inactive_strg(el)) {
      // Both strengths are packed into one number in base 3: the low digit is strength0, the next
      // is strength1. A value of 5 gives 5 % 3 = 2 and 5 / 3 = 1. A pull-up has no 0 strength and
      // a pull-down no 1 strength to show.
      if (t != PULLUP) std::fprintf(sim_stdout, "strength0:   %s\n", logic_strength_str[e.strength % 3]);
      if (t != PULLDOWN) std::fprintf(sim_stdout, "strength1:   %s\n", logic_strength_str[(e.strength / 3) % 3]);
    }
    // For switch gates the same field is read as a yes or no for charge storage.
    if (prim && kyp_prim[t].switch_gate)
      std::fprintf(sim_stdout, "charge:      %s\n", e.strength ? "output charge storage" : "no charge storage");
  }
  // Visible faults are counted only once simulated time has moved on from 0.
  if (fault_sim_flag && wheel_timestep != 0) {
    const int visible = sim_get_el_num_visible_faults(el, 0, nullptr, 0);
    if (visible != 0) std::fprintf(sim_stdout, "faults:      %d visible\n", visible);
  }
  std::fprintf(sim_stdout, "pins:\n");
  for (int p = 1; p <= pins_of(e); ++p) {
    const sim_el_pin& pin = e.pins[p - 1];
    const sim_net* n = sim_get_valid_net_ptr(pin.net);
    // The pin's own number is preferred for the name; its position in the list serves when that
    // number is not set.
    const char* pname = xpt_name_of_pin(t, pin.pin > 0 ? pin.pin : p);
    std::fprintf(sim_stdout, "      %3s (%3s)  net %-20s", pname ? pname : "", st(pin.value), net_name(pin.net).c_str());
    if (n != nullptr) {
      if (is_supply(*n))
        std::fprintf(sim_stdout, "  driver: supply");
      else if (n->drivers == 0)
        std::fprintf(sim_stdout, "  driver: %s", n->port_kind == SIM_PORT_INPUT ? "primary input" : "no driver");
      else if (pin.direction != SIM_DIR_OUTPUT && n->conn != nullptr)
        std::fprintf(sim_stdout, "  driver: %s", pin_name(n->conn[n->fanouts].el, n->conn[n->fanouts].pin).c_str());
    }
    if (pin.flags & SIM_PIN_FROZEN) std::fprintf(sim_stdout, "  pin is frozen");
    std::fprintf(sim_stdout, "\n");
  }
  if (debug != 0 && fault_sim_flag) show_fault_records(el);
}

void show_vector(const sim_vec* v) {
  std::fprintf(sim_stdout, "Vector name:  %s (%d components):\n", v->name, v->entries);
  if (fault_sim_flag && wheel_timestep != 0) {
    // The counting function takes a pointer to non-const, hence the cast on a vector that is only
    // displayed here.
    const int visible = sim_get_vec_num_visible_faults(const_cast<sim_vec*>(v), 0);
    if (visible != 0) std::fprintf(sim_stdout, "faults: %d visible\n", visible);
  }
  std::fprintf(sim_stdout, "value last last_time  name\n");
  for (const sim_vec_entry* e = v->first; e; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      std::fprintf(sim_stdout, "%20s  %s:\n", " ", e->bus->name);
      // A bus is opened up into its members, indented deeper than plain nets, so that each bit
      // shows its own state and time of last change.
      for (const sim_bus_member* m = e->bus->first; m; m = m->next) {
        if (m->net != nullptr)
          show_member_line(m->net, "    ");
        else
          std::fprintf(sim_stdout, "%20s  %s\n", " ", "  SPACE ($)");
      }
    } else if (e->net == nullptr) {
      std::fprintf(sim_stdout, "%20s  %s\n", " ", "SPACE ($)");
    } else {
      show_member_line(e->net, "  ");
    }
  }
}

// Indexed by the bus format number, so the order must follow the format constants. show_bus checks
// against 6, the number of names, and that limit has to grow with the list.
const char* const kFormatNames[] = {"hex", "octal", "decimal", "binary", "bidir", "jedec"};

void show_bus(const sim_bus* b) {
  std::fprintf(sim_stdout, "Bus name:  %s (%d components):\n", b->name, b->members);
  std::fprintf(sim_stdout, "format: %s\n", b->format < 6 ? kFormatNames[b->format] : "?");
  if (fault_sim_flag && wheel_timestep != 0) {
    const int visible = sim_get_bus_num_visible_faults(const_cast<sim_bus*>(b), 0);
    if (visible != 0) std::fprintf(sim_stdout, "faults: %d visible\n", visible);
  }
  std::fprintf(sim_stdout, "value last last_time  name\n");
  for (const sim_bus_member* m = b->first; m; m = m->next) {
    if (m->net != nullptr)
      show_member_line(m->net, "  ");
    else
      std::fprintf(sim_stdout, "%20s  %s\n", " ", "SPACE ($)");
  }
}

// The optional count after hyper, hyperactive and hypertrophic: -1 when
// the text ends there. A word that follows is the count and must be a
// non-negative integer; any other word is consumed with 20434 (false), and
// the command goes on after it.
bool read_count(const char** cursor, int* count) {
  *count = -1;
  std::string tok;
  // With nothing left on the line, the count stays at -1 and the request is still valid.
  if (get_token(cursor, tok, 0) == 0) return true;
  int err = 0;
  const int n = sim_get_token_int(tok.c_str(), &err, 10);
  // In "show hyper 5" the count is 5. In "show hyper clk" the word clk is used up by the error, so
  // it is not shown as a net afterwards.
  if (err || n < 0) {
    sim_xpt_err(2, 20434, "Invalid value.");
    return false;
  }
  *count = n;
  return true;
}

// Empty text counts as blank too. show_cmd uses this to tell a bare "fo" from one followed by an
// element.
bool blank(const char* p) {
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  return true;
}

void show_link(const char* text) {
  // show_cmd takes writable text, so the constant string is copied first; null turns into an empty
  // command, which shows nothing.
  std::string copy = text != nullptr ? text : "";
  show_cmd(copy.data());
}

}  // namespace

// Stores the function in the global link table, so code that knows only sim_links can run a show
// command. It has to run before that link is used.
void sim_install_show_link() { sim_links.show_cmd = show_link; }

void print_cmd(char* args) {
  if (args == nullptr) return;
  const char* cursor = args;
  // Each object on the line is parsed and printed in turn. An invalid one is reported and the loop
  // goes on with the next.
  while (sim_symbol* s = next_object(&cursor)) {
    // Checked between objects, so an interrupt stops a long wildcard list after the object in
    // progress.
    if (sim_interrupt_trapped_flag) return;
    switch (s->kind) {
      case SIM_SYM_COMMAND:
        std::fprintf(sim_stdout, "\n");
        if (s->value.num == K_TIME)
          std::fprintf(sim_stdout, "Simulation vector %d  time %6.0f\n", vector_count, wheel_timestep);
        else if (s->value.num == K_VERSION)
          version_info_file(sim_stdout);
        else
          sim_xpt_err(2, 20430, "Invalid print request.");
        break;
      case SIM_SYM_NET: {
        int net = static_cast<int>(s->value.num);
        // Net 0 is a valid symbol value, the "$" placeholder, but there is nothing to print for
        // it.
        if (net == 0 || sim_get_valid_net_ptr(net) == nullptr) {
          sim_xpt_err(2, 20429, "Invalid print request.");
          break;
        }
        std::fprintf(sim_stdout, "\n");
        net_value_lines(net);
        break;
      }
      case SIM_SYM_PIN: {
        std::fprintf(sim_stdout, "\n");
        int el = 0, pin = 0;
        if (!pin_ok(s, "Pin:       %s: Element first pin number is 1\n", "Pin:       %s: Element only has %d pins\n", &el,
                    &pin))
          break;
        int net = el_array[el].pins[pin - 1].net;
        // print gives the state of the connected net here, whereas show gives the state held at
        // the pin itself; the two can differ, for instance on a frozen pin.
        std::fprintf(sim_stdout, "Pin:       %4s (%3.3s) connected to net %s\n", pin_name(el, pin).c_str(),
                     st(net_array[net].value), net_name(net).c_str());
        break;
      }
      case SIM_SYM_ELEMENT: {
        int el = static_cast<int>(s->value.num);
        const sim_el* e = sim_get_valid_el_ptr(el);
        if (e == nullptr) break;
        std::fprintf(sim_stdout, "\nElement:     %s\n", sim_get_esc_el_name(el));
        type_line(*e);
        for (int p = 1; p <= pins_of(*e); ++p) {
          int net = e->pins[p - 1].net;
          const char* pname = xpt_name_of_pin(e->type, p);
          std::fprintf(sim_stdout, "pin:         %4s (%3.3s) connected to net %s\n", pname ? pname : "",
                       st(net_array[net].value), net_name(net).c_str());
        }
        break;
      }
      case SIM_SYM_VECTOR:
        std::fprintf(sim_stdout, "\n");
        print_vector(static_cast<sim_vec*>(s->value.ptr));
        break;
      case SIM_SYM_BUS: {
        auto* b = static_cast<sim_bus*>(s->value.ptr);
        std::fprintf(sim_stdout, "\nBus name:  %s (%d components)\n", b->name, b->members);
        std::fprintf(sim_stdout, "value:       (%s)\n", get_format_value(b, 0, 0));
        std::fprintf(sim_stdout, "last value:  (%s)\n", get_format_value(b, 1, 0));
        break;
      }
      case SIM_SYM_TIMEPLATE:
        sim_display_timepl(sim_stdout, static_cast<timepl*>(s->value.ptr), 0);
        break;
      case SIM_SYM_BEHAVE_VAR:
        if (atpg_flag) {
          sim_program_hooks().print_bml_var_value(s);
          break;
        }
        sim_xpt_err(2, 20431, "Invalid print request.");
        // Unlike the other errors, this one gives up the rest of the line.
        return;
      default:
        sim_xpt_err(2, 20432, "Invalid print request.");
        break;
    }
  }
}

void show_cmd(char* args) {
  if (args == nullptr) return;
  const char* cursor = args;
  while (sim_symbol* s = next_object(&cursor)) {
    if (sim_interrupt_trapped_flag) return;
    switch (s->kind) {
      case SIM_SYM_COMMAND: {
        const int64_t code = s->value.num;
        int count = -1;
        // The count is read before the request is dispatched, so it is used up even when fault
        // simulation is off and the request is then refused with 20436.
        if ((code == K_HYPER || code == K_HYPERACTIVE || code == K_HYPERTROPHIC) && !read_count(&cursor, &count))
          break;
        if (code == K_TIME) {
          std::fprintf(sim_stdout, "Simulation vector %d  time %6.0f\n", vector_count, wheel_timestep);
        } else if (code == K_VERSION) {
          version_info_file(sim_stdout);
        } else if (code == K_QUEUE) {
          tq_dump(1);
        } else if (code == K_DEADLOGIC) {
          // deadlogic_cmd takes a writable buffer, which a string literal cannot provide.
          char empty[] = "";
          deadlogic_cmd(empty);
        } else if (fault_sim_flag && code == K_FE) {
          dump_fe(-1);
        } else if (fault_sim_flag && code == K_FO) {
          // A bare request passes -1 where an element number would stand. Otherwise the next word
          // must be an element, and it is taken off the line here so the outer loop does not show
          // it again.
          if (blank(cursor)) {
            dump_fo(-1);
          } else {
            sim_symbol* e = parse_exp(&cursor, SIM_SYM_ELEMENT);
            if (e != nullptr && e->kind == SIM_SYM_ELEMENT)
              dump_fo(static_cast<int>(e->value.num));
            else
              sim_xpt_err(2, 20435, "Invalid element %s", e && e->name ? e->name : "");
          }
        } else if (fault_sim_flag && code == K_HYPER) {
          // Plain hyper is the two requests below run one after the other: second argument 1 for
          // hypertrophic, then 0 for hyperactive, with the same count for both.
          dump_sorted_hyper(count, 1, 0);
          dump_sorted_hyper(count, 0, 0);
        } else if (fault_sim_flag && code == K_HYPERACTIVE) {
          dump_sorted_hyper(count, 0, 0);
        } else if (fault_sim_flag && code == K_HYPERTROPHIC) {
          dump_sorted_hyper(count, 1, 0);
        } else {
          sim_xpt_err(2, 20436, "Invalid show request.");
        }
        break;
      }
      case SIM_SYM_NET: {
        int net = static_cast<int>(s->value.num);
        if (net == 0 || sim_get_valid_net_ptr(net) == nullptr) {
          sim_xpt_err(2, 20433, "Invalid show request.");
          break;
        }
        std::fprintf(sim_stdout, "\n");
        show_net(net);
        break;
      }
      case SIM_SYM_PIN: {
        std::fprintf(sim_stdout, "\n");
        int el = 0, pin = 0;
        // pin_ok has checked the element and the range, so the index below is valid; on false the
        // loop simply moves on.
        if (!pin_ok(s, "Pin %s  Element first pin number is 1\n", "Pin %s  Element only has %d pins\n", &el, &pin)) break;
        const sim_el_pin& p = el_array[el].pins[pin - 1];
        std::fprintf(sim_stdout, "Pin %4s (%3s)  connected to net %s\n", pin_name(el, pin).c_str(), st(p.value),
                     net_name(p.net).c_str());
        if (p.flags & SIM_PIN_FROZEN) std::fprintf(sim_stdout, "  pin is frozen\n");
        break;
      }
      case SIM_SYM_ELEMENT: {
        int el = static_cast<int>(s->value.num);
        // An element that is no longer valid is passed over without a message, as in print_cmd.
        if (sim_get_valid_el_ptr(el) == nullptr) break;
        std::fprintf(sim_stdout, "\n");
        show_element(el);
        break;
      }
      case SIM_SYM_VECTOR:
        std::fprintf(sim_stdout, "\n");
        show_vector(static_cast<sim_vec*>(s->value.ptr));
        break;
      case SIM_SYM_BUS:
        std::fprintf(sim_stdout, "\n");
        show_bus(static_cast<sim_bus*>(s->value.ptr));
        break;
      case SIM_SYM_TIMEPLATE:
        sim_display_timepl(sim_stdout, static_cast<timepl*>(s->value.ptr), 0);
        break;
      case SIM_SYM_BEHAVE_VAR:
        // The variable's value is printed through a hook of the test generator; without it, the
        // error ends the whole command.
        if (atpg_flag) {
          sim_program_hooks().print_bml_var_value(s);
          break;
        }
        sim_xpt_err(2, 20437, "Invalid show request.");
        return;
      default:
        sim_xpt_err(2, 20438, "Invalid show request.");
        break;
    }
  }
}
