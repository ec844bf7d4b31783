// The loop every trace and tap command runs over its first argument: each
// object of the first slot with its match header, dispatched by kind (net,
// element, pin) with the commands' own invalid-request messages, and the
// start check and clock-pin line of `trace clock` / `tap clock`.
#pragma once

#include <cstdio>

#include "duve/duve_inspect.h"
#include "duve/duve_trace.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Calls `handle(object)` for every object of the first slot, after the
// match header and (with `clear`) cleared net marks.
template <typename F>
void inspect_for_each_object(bool clear, F handle) {
  while (next_first_match()) {
    const sim_symbol* o = first_selector.object;
    if (o == nullptr) continue;
    print_match_header();
    if (clear) clear_net_visited();
    handle(o);
  }
}

// The messages of one command for an object it cannot start from.
struct inspect_invalid {
  const char* text;  // "Invalid trace request." or "Invalid tap request."
  int net_zero;      // message number for net 0
  int other_kind;    // message number for an object that is no net, element or pin
};

// Dispatches one object by kind: `on_net(net)` for a net other than 0,
// `on_element(el)` for an element, `on_pin(pin, net)` for a pin after its
// report (nothing more when the pin number is out of range); net 0 and any
// other kind print `invalid` with its message number, the other kinds (a
// name the circuit does not have, a vector, a bus) with a second line
// naming what was given.
template <typename Net, typename Element, typename Pin>
void inspect_by_kind(const sim_symbol* o, const inspect_invalid& invalid, Net on_net, Element on_element,
                     Pin on_pin) {
  if (o->kind == SIM_SYM_NET) {
    const int net = static_cast<int>(o->value.num);
    if (net == 0) {
      sim_xpt_err(2, invalid.net_zero, "%s", invalid.text);
      return;
    }
    on_net(net);
  } else if (o->kind == SIM_SYM_ELEMENT) {
    on_element(static_cast<int>(o->value.num));
  } else if (o->kind == SIM_SYM_PIN) {
    const int net = print_pin_report(o);
    if (net < 0) return;
    on_pin(o, net);
  } else {
    sim_xpt_err(2, invalid.other_kind, "%s\n'%s' is no net, element or pin of the circuit.", invalid.text,
                o->name != nullptr ? o->name : "");
  }
}

// The messages of a clock command for a start that is not a DFF1/DLATCH or
// its pin 3.
struct inspect_clock_invalid {
  const char* needs;    // "Invalid ... request.\n'... clock' needs a DFF1 or DLATCH as input."
  const char* invalid;  // "Invalid ... request."
  int net;              // a net given
  int pin;              // a pin other than 3
  int type;             // an element of another type
  int kind;             // an object that is no pin or element
};

// The state element a clock command starts from, or 0 after the message.
inline int inspect_clock_start(const sim_symbol* o, const inspect_clock_invalid& m) {
  if (o->kind == SIM_SYM_NET) {
    sim_xpt_err(2, m.net, "%s", m.needs);
    return 0;
  }
  if (o->kind == SIM_SYM_PIN && o->pin != 3) {
    sim_xpt_err(2, m.pin, "%s", m.needs);
    return 0;
  }
  if (o->kind != SIM_SYM_PIN && o->kind != SIM_SYM_ELEMENT) {
    sim_xpt_err(2, m.kind, "%s", m.invalid);
    return 0;
  }
  const int el = static_cast<int>(o->value.num);
  if (el_array[el].type != 48 && el_array[el].type != 49) {
    sim_xpt_err(2, m.type, "%s", m.needs);
    return 0;
  }
  return el;
}

// The clock pin line of a state element: its net, or -1 after the
// too-few-pins line.
inline int inspect_clock_pin(int el) {
  const int pins = el_array[el].outputs + el_array[el].inputs;
  if (pins < 3) {
    std::fprintf(sim_stdout, "Pin %s.3  Element only has %d pins\n\n", sim_get_el_name(el), pins);
    return -1;
  }
  const int clock = el_array[el].pins[2].net;
  std::fprintf(sim_stdout, "Pin %4s connected to net %s.\n\n", sim_make_el_pin_name(el, 3), sim_get_net_name(clock));
  return clock;
}
