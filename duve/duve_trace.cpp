// undriven, show and the trace group: structure of nets, elements, pins,
// vectors and buses, and the walks forward, backward, to targets, to
// sources and back from a clock pin.
#include "duve/duve_trace.h"

#include <strings.h>

#include <cstdio>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_inspect.h"
#include "duve/duve_inspect_each.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"

namespace {

// Shows how nets, elements, pins, vectors and buses are connected, and lists what a walk forward
// or backward through the circuit meets. The trace handlers parse a selector, and
// inspect_for_each_object with inspect_by_kind passes the matches to lambdas that choose the
// starting elements and their depth. The walks use an explicit stack and mark output nets in
// net_visited; the marks carry over from one walk to the next until clear_net_visited runs. The
// helpers near the end sit outside the unnamed namespace, and the tap commands use several of them
// too.
cmd_entry* trace_subcommands = nullptr;
// Indexed by the format code of a bus. There are names for codes 0 to 3 only, so print_bus tests
// the code before it looks here.
const char* const bus_format_names[] = {"hex", "octal", "decimal", "binary"};

int ind(int depth) { return 3 * depth; }
int out_net(int el) { return sim_get_el_out_net_num(el); }
const char* type_name(int el) { return xpt_comp_type_name(el_array[el].type); }

// Pushes the fanout elements of a net in reverse, so they pop in order.
template <typename Item, typename Make>
void push_fanouts(std::vector<Item>& stack, int net, Make make) {
  // The caller's make turns an element number into its own stack item, so walks with different
  // item types can share this. Connections without an element number above 0 are left out.
  const sim_net& n = net_array[net];
  for (int i = n.fanouts - 1; i >= 0; --i)
    if (n.conn[i].el > 0) stack.push_back(make(n.conn[i].el));
}

struct walk_item {
  int kind;  // 0 walk an element, 1 primary-input line
  int id;    // element or net
  int depth;
};

// The forward (backward = false) or backward walk of trace with a depth
// limit n (0: none).
void trace_walk(int start, int depth, int limit, bool backward) {
  // One loop serves both directions; they differ only in what is pushed after the element block.
  // The stack is local but net_visited is not, so a second call for the same object reports
  // elements that the first one printed as revisited.
  std::vector<walk_item> stack{{0, start, depth}};
  while (!stack.empty()) {
    const walk_item it = stack.back();
    stack.pop_back();
    const int d = it.depth;
    if (it.kind == 1) {
      std::fprintf(sim_stdout, "%*sNet %s is a primary input.\n\n", ind(d), "", sim_get_net_name(it.id));
      continue;
    }
    const int e = it.id;
    const int net = out_net(e);
    // The mark belongs to the output net and stands for the element that drives it. Without this
    // test a combinational loop would keep the walk running when no limit is set.
    if (net_visited[net]) {
      inspect_print_revisit(net, d, "Element", sim_get_el_name(e));
      continue;
    }
    net_visited[net] = 1;
    print_element_block(e, d);
    std::fputs("\n", sim_stdout);
    // At the limit the element prints its block and nothing more, not even the primary-output
    // line. State elements end the branch in both directions, except at depth 0, where the element
    // named by the user is the start and must be passed to show anything.
    if ((d == limit && limit != 0) || (d != 0 && is_state(e))) continue;
    if (!backward) {
      if (net_array[net].port_kind == SIM_PORT_OUTPUT)
        std::fprintf(sim_stdout, "%*sNet %s is a primary output.\n\n", ind(d + 1), "", sim_get_net_name(net));
      push_fanouts(stack, net, [&](int f) { return walk_item{0, f, d + 1}; });
      continue;
    }
    const std::vector<int> nets = inspect_input_nets(e);
    for (size_t i = nets.size(); i-- > 0;) {
      // The stack reverses the order, so the primary-input line of a net is printed before its
      // driver, and the nets come out in pin order.
      if (const int drv = inspect_driver(nets[i])) stack.push_back({0, drv, d + 1});
      if (net_array[nets[i]].port_kind == SIM_PORT_INPUT) stack.push_back({1, nets[i], d + 1});
    }
  }
}

// The targets walk from several elements in order.
void targets_walk(std::vector<int> starts) {
  // Building the stack from the reversed range makes the first start pop first.
  std::vector<int> stack(starts.rbegin(), starts.rend());
  while (!stack.empty()) {
    const int e = stack.back();
    stack.pop_back();
    const int net = out_net(e);
    if (net_visited[net]) continue;
    net_visited[net] = 1;
    // State elements and primary outputs end the branch. An element that is both is listed as a
    // state element, as that test comes first.
    if (is_state(e)) {
      std::fprintf(sim_stdout, "   Element:        %s\n      type:        %s\n\n", sim_get_el_name(e), type_name(e));
    } else if (net_array[net].port_kind == SIM_PORT_OUTPUT) {
      std::fprintf(sim_stdout, "   Primary Output: %s\n      driver:      %s\n\n", sim_get_net_name(net),
                   inspect_driver_name(net));
    } else {
      push_fanouts(stack, net, [](int f) { return f; });
    }
  }
}

// Sources walk items: 0 walk an element, 1 primary input (printed once,
// marked), 2 primary input of the start element (always printed).
void sources_walk(std::vector<walk_item> stack) {
  // Items arrive in the order wanted on paper and are reversed once for the stack. The depth field
  // plays no part in this walk.
  std::vector<walk_item> work(stack.rbegin(), stack.rend());
  while (!work.empty()) {
    const walk_item it = work.back();
    work.pop_back();
    if (it.kind == 2) {
      std::fprintf(sim_stdout, "   Primary Input:   %s\n\n", sim_get_net_name(it.id));
      continue;
    }
    if (it.kind == 1) {
      // Here the mark is set on the input net itself, so an input that feeds several gates of the
      // cone is listed once.
      if (!net_visited[it.id]) {
        std::fprintf(sim_stdout, "   Primary Input: %s\n\n", sim_get_net_name(it.id));
        net_visited[it.id] = 1;
      }
      continue;
    }
    const int e = it.id;
    const int net = out_net(e);
    if (net_visited[net]) continue;
    net_visited[net] = 1;
    // The branch ends on a state element even when it is the start, so an item for a flip-flop
    // lists that flip-flop as the source.
    if (is_state(e)) {
      std::fprintf(sim_stdout, "   Element:       %s\n      type:       %s\n\n", sim_get_el_name(e), type_name(e));
      continue;
    }
    const std::vector<int> nets = inspect_input_nets(e);
    for (size_t i = nets.size(); i-- > 0;) {
      if (const int drv = inspect_driver(nets[i])) work.push_back({0, drv, 0});
      if (net_array[nets[i]].port_kind == SIM_PORT_INPUT) work.push_back({1, nets[i], 0});
    }
  }
}

void print_primary_output(int net) {
  if (net_array[net].port_kind == SIM_PORT_OUTPUT)
    std::fprintf(sim_stdout, "Net %s is a primary output.\n\n", sim_get_net_name(net));
}
void print_primary_input(int net) {
  if (net_array[net].port_kind == SIM_PORT_INPUT)
    std::fprintf(sim_stdout, "Net %s is a primary input.\n\n", sim_get_net_name(net));
}

// Starts a separate walk for each fanout element, in connection order. The shared marks make an
// element reached from two fanouts print its block once and a revisit line after that.
void walk_fanouts(int net, int depth, int limit) {
  for (int f : inspect_fanouts(net)) trace_walk(f, depth, limit, false);
}

// Handles trace forward and trace backward in one body; the flag selects the message numbers, the
// starts and the direction of the walk.
void trace_direction_cmd(char* args, bool backward) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  // The default is one level. From a net, where the walk starts at depth 1, that shows the
  // neighbouring elements; from an element, at depth 0, it shows the element and its neighbours.
  int n = 1;
  if (!read_depth(c, 1, backward ? 60909 : 60902, "Trace", &n)) return;
  inspect_for_each_object(true, [&](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid trace request.", backward ? 60910 : 60903, backward ? 60911 : 60904},
        [&](int net) {
          show_object(o);
          if (!backward) {
            print_primary_output(net);
            walk_fanouts(net, 1, n);
          } else {
            print_primary_input(net);
            if (const int drv = inspect_driver(net)) trace_walk(drv, 1, n, true);
          }
        },
        [&](int el) {
          std::fputs("\n", sim_stdout);
          // Depth 0 is used for a named element only, which lets the walk continue through it when
          // it is a state element.
          trace_walk(el, 0, n, backward);
        },
        [&](const sim_symbol* pin, int net) {
          const int el = static_cast<int>(pin->value.num);
          // The handler has only the net number of the pin, while show_object wants a symbol, so
          // the net is looked up again by its name.
          show_net_by_name(net, 60926);
          const bool output = pin_direction(pin) == SIM_DIR_OUTPUT;
          if (!backward && output) {
            print_primary_output(net);
            walk_fanouts(net, 1, n);
          } else if (!backward) {
            // Forward from an input pin goes into the element that owns the pin. At depth 1 a
            // state element is printed and ends the walk.
            trace_walk(el, 1, n, false);
          } else if (output) {
            // Backward from an output pin also starts on the pin's own element, at depth 1, so a
            // state element is shown without its inputs.
            trace_walk(el, 1, n, true);
          } else {
            print_primary_input(net);
            if (const int drv = inspect_driver(net)) trace_walk(drv, 1, n, true);
          }
        });
  });
}

void trace_forward_cmd(char* args) { trace_direction_cmd(args, false); }
void trace_backward_cmd(char* args) { trace_direction_cmd(args, true); }

// The heading depends on the fanout count, so a net that drives no element gives at most the
// primary-output line.
void targets_of_net(int net) {
  print_primary_output(net);
  if (net_array[net].fanouts > 0) {
    std::fputs("Targets are :\n\n", sim_stdout);
    targets_walk(inspect_fanouts(net));
  }
}

void trace_targets_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  warn_extra_input(c, 60905);
  inspect_for_each_object(true, [&](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid trace request.", 60906, 60907},
        [&](int net) {
          show_object(o);
          targets_of_net(net);
        },
        [&](int el) {
          show_object(o);
          targets_of_net(out_net(el));
        },
        [&](const sim_symbol* pin, int net) {
          std::fputs("\n", sim_stdout);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            targets_of_net(net);
          } else {
            std::fputs("Targets are :\n\n", sim_stdout);
            // The walk starts on the element that owns the pin, so the data pin of a flip-flop
            // gives that flip-flop as its target.
            targets_walk({static_cast<int>(pin->value.num)});
          }
        });
  });
}

// The input pins of a start element: a plain primary-input line or a walk.
std::vector<walk_item> start_inputs(int el) {
  // Kind 2 is used for the inputs of the start element, so an input tied to two of its pins is
  // listed twice, whereas kind 1 items deeper in the walk are listed once. The start element is
  // not an item itself, since the walk would stop on it if it were a state element.
  std::vector<walk_item> items;
  for (int net : inspect_input_nets(el)) {
    if (net_array[net].port_kind == SIM_PORT_INPUT) items.push_back({2, net, 0});
    if (const int drv = inspect_driver(net)) items.push_back({0, drv, 0});
  }
  return items;
}

}  // namespace

// Stands between two unnamed namespace blocks, which gives it external linkage, unlike the other
// trace handlers in this file.
void trace_sources_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  warn_extra_input(c, 60912);
  inspect_for_each_object(true, [&](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid trace request.", 60913, 60914},
        [&](int net) {
          show_object(o);
          print_primary_input(net);
          if (const int drv = inspect_driver(net)) {
            std::fputs("Sources are :\n\n", sim_stdout);
            sources_walk({{0, drv, 0}});
          }
        },
        [&](int el) {
          show_object(o);
          std::fputs("Sources are :\n\n", sim_stdout);
          sources_walk(start_inputs(el));
        },
        [&](const sim_symbol* pin, int net) {
          std::fputs("\nSources are :\n\n", sim_stdout);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            // The element of the output pin is the start, so for a state element the list holds
            // just that element.
            sources_walk({{0, static_cast<int>(pin->value.num), 0}});
          } else {
            std::vector<walk_item> items;
            if (net_array[net].port_kind == SIM_PORT_INPUT) items.push_back({2, net, 0});
            if (const int drv = inspect_driver(net)) items.push_back({0, drv, 0});
            sources_walk(items);
          }
        });
  });
}

namespace {

void trace_clock_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  state_element_filter = 1;
  // Zero means no depth limit for the walk, so it runs back until state elements, primary inputs,
  // undriven nets or marked nets stop it.
  int n = 0;
  if (!read_depth(c, 0, 60921, "Trace", &n)) return;
  const inspect_clock_invalid invalid{"Invalid trace request.\n'Trace clock' needs a DFF1 or DLATCH as input.",
                                      "Invalid trace request.",
                                      60922,
                                      60923,
                                      60924,
                                      60925};
  inspect_for_each_object(true, [&](const sim_symbol* o) {
    const int el = inspect_clock_start(o, invalid);
    // Both early returns protect what follows: 0 means there is no element to print, and a
    // negative clock is no index for net_array.
    if (el == 0) return;
    std::fputs("\n", sim_stdout);
    print_element_block(el, 0);
    std::fputs("\n", sim_stdout);
    const int clock = inspect_clock_pin(el);
    if (clock < 0) return;
    if (net_array[clock].port_kind == SIM_PORT_INPUT)
      std::fprintf(sim_stdout, "   Net %s is a primary input.\n\n", sim_get_net_name(clock));
    // Starting at depth 1 makes a state element that drives the clock, as in a ripple counter, end
    // the walk once it is printed.
    if (const int drv = inspect_driver(clock)) trace_walk(drv, 1, n, true);
  });
}

void print_vector(const sim_symbol* o) {
  // A vector symbol may hold a null pointer; it is then shown with 0 components and the list loop
  // does not run.
  const sim_vec* v = static_cast<const sim_vec*>(o->value.ptr);
  std::fputs("\n", sim_stdout);
  bool port_list = false;
  // These names are matched without regard to case and only change the heading. Both format
  // strings take the name and then the count, so they can share one call.
  for (const char* s : {"ALLINPUTVEC", "ALLOUTPUTVEC", "ALLVEC", "ALLBIDIRVEC"})
    if (strcasecmp(o->name, s) == 0) port_list = true;
  std::fprintf(sim_stdout, port_list ? "%s port list (%d components):\n\n" : "Vector %s (%d components):\n\n", o->name,
               v != nullptr ? v->entries : 0);
  for (const sim_vec_entry* e = v != nullptr ? v->first : nullptr; e != nullptr; e = e->next) {
    // A bus entry is spelled out member by member. Net pointers point into net_array, so
    // subtracting its start gives the net number: a pointer to net_array[12] gives 12. A null net
    // is a spacer.
    if (e->kind == SIM_VEC_BUS && e->bus != nullptr) {
      std::fprintf(sim_stdout, "    Bus  %s:\n", e->bus->name);
      for (const sim_bus_member* m = e->bus->first; m != nullptr; m = m->next) {
        if (m->net != nullptr) std::fprintf(sim_stdout, "          %s\n", sim_get_net_name(static_cast<int>(m->net - net_array)));
        else std::fputs("          SPACE ($)\n", sim_stdout);
      }
    } else if (e->net != nullptr) {
      std::fprintf(sim_stdout, "    %s\n", sim_get_net_name(static_cast<int>(e->net - net_array)));
    } else {
      std::fputs("    SPACE ($)\n", sim_stdout);
    }
  }
  std::fputs("\n", sim_stdout);
}

void print_bus(const sim_symbol* o) {
  const sim_bus* b = static_cast<const sim_bus*>(o->value.ptr);
  if (b == nullptr) return;
  std::fprintf(sim_stdout, "\nBus name:  %s (%d components):\n", o->name, b->members);
  // Formats beyond the four radixes (bidirectional, JEDEC) print their code.
  if (b->format < 4) std::fprintf(sim_stdout, "Format: %s\n\n", bus_format_names[b->format]);
  else std::fprintf(sim_stdout, "Format: %u\n\n", b->format);
  for (const sim_bus_member* m = b->first; m != nullptr; m = m->next) {
    if (m->net != nullptr) std::fprintf(sim_stdout, "    %s\n", sim_get_net_name(static_cast<int>(m->net - net_array)));
    else std::fputs("    SPACE ($)\n", sim_stdout);
  }
}

void dft_show_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  warn_extra_input(c, 60929);
  inspect_for_each_object(false, [&](const sim_symbol* o) {
    switch (o->kind) {
      case SIM_SYM_NET:
        // A net symbol with number 0 is stopped here to report under the number of the show
        // command; show_object has the same test with a number of its own.
        if (o->value.num == 0)
          sim_xpt_err(2, 60930, "Invalid show request.");
        else
          show_object(o);
        break;
      case SIM_SYM_ELEMENT:
      case SIM_SYM_PIN:
        show_object(o);
        break;
      case SIM_SYM_VECTOR:
        print_vector(o);
        break;
      case SIM_SYM_BUS:
        print_bus(o);
        break;
      default:
        sim_xpt_err(2, 60931, "Invalid show request. Type 'help show'.");
    }
  });
}

void undriven_cmd(char*) {
  if (undriven_net_count == 0) {
    std::fputs("\nNo undriven nets.\n\n", sim_stdout);
    return;
  }
  if (undriven_net_count == 1) std::fputs("\nThere is 1 undriven net:\n\n", sim_stdout);
  else std::fprintf(sim_stdout, "\nThere are %d undriven nets:\n\n", undriven_net_count);
  // The interrupt flag is read before the first net and after each one printed, so a long list can
  // be broken off between two nets.
  bool stop = sim_interrupt_trapped_flag != 0;
  for (int n = 1; n <= net_count && !stop; ++n) {
    // The heading uses undriven_net_count while the list applies this test, so the two must agree
    // on what undriven means. Supply nets and primary inputs have a value without a driving
    // element and are not listed.
    if (net_array[n].drivers > 0 || net_array[n].port_kind == SIM_PORT_INPUT || inspect_is_supply(n)) continue;
    std::fprintf(sim_stdout, "   Net:     %s\n    driver: no driver\n\n", sim_get_net_name(n));
    stop = sim_interrupt_trapped_flag != 0;
  }
  if (stop) {
    // The flag is cleared once it has been acted on, so that it does not stop the next command as
    // well.
    sim_interrupt_trapped_flag = 0;
    std::fputs("\nCommand interrupted.\n\n", sim_stdout);
  }
}

void trace_help(char*) { display_help("trace", cmdlist, "", 20, sim_stdout); }

}  // namespace

// The pin array holds the outputs first and the inputs after them: with 1 output and 2 inputs, the
// inputs are pins[1] and pins[2]. A net tied to two input pins appears twice.
std::vector<int> inspect_input_nets(int el) {
  std::vector<int> nets;
  const sim_el& e = el_array[el];
  for (int i = e.outputs; i < e.outputs + e.inputs; ++i) nets.push_back(e.pins[i].net);
  return nets;
}

// Returns element numbers in connection order without removing duplicates, so an element fed twice
// by the net is there twice and the walks have to skip the second one.
std::vector<int> inspect_fanouts(int net) {
  std::vector<int> f;
  const sim_net& n = net_array[net];
  for (int i = 0; i < n.fanouts; ++i)
    if (n.conn[i].el > 0) f.push_back(n.conn[i].el);
  return f;
}

void inspect_print_revisit(int net, int depth, const char* what, const char* name) {
  // The index is checked against the size of net_data, so when no entry exists for the net the
  // message names reconvergent fanout alone.
  const bool loop = net >= 0 && static_cast<size_t>(net) < net_data.size() && net_data[static_cast<size_t>(net)].on_loop;
  std::fprintf(sim_stdout,
               loop ? "%*s%s %s revisited (combinational loop or reconvergent fanout).\n\n"
                    : "%*s%s %s revisited (reconvergent fanout).\n\n",
               3 * depth, "", what, name);
}

// Has to run before a walk that should start fresh, since the walks set marks and do not take them
// back; old marks would appear as revisits or hide targets and sources.
void clear_net_visited() {
  for (int n = 1; n <= net_count; ++n) net_visited[n] = 0;
}

bool inspect_is_supply(int net) {
  // The range test comes before the array access, so a number outside 0 to net_count gives false.
  return net >= 0 && net <= net_count && (net_array[net].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0;
}

int inspect_driver(int net) {
  const int d = sim_get_net_driver_el_num(net);
  // Folds negative results into 0. Callers write if (const int drv = ...), where a negative number
  // would count as true and be used as an element number.
  return d > 0 ? d : 0;
}

int inspect_driver_pin(int net) {
  // The connection list holds the fanouts in entries 0 to fanouts - 1 and the driver right after
  // them: with 3 fanouts, the driver is conn[3]. That entry is read only when there is a driver.
  return inspect_driver(net) > 0 ? net_array[net].conn[net_array[net].fanouts].pin : 0;
}

const char* inspect_driver_name(int net) {
  const int d = inspect_driver(net);
  // The empty string for an undriven net means that callers can pass the result to a %s without a
  // test.
  return d > 0 ? sim_make_el_pin_name(d, inspect_driver_pin(net)) : "";
}

void show_net_by_name(int net, int message) {
  // The escaped form reads back as one name token.
  const char* cursor = sim_get_esc_net_name(net);
  const sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET);
  // If the name does not parse to a net symbol there is nothing to show. Otherwise the cursor
  // stands behind the name, and any rest of it is reported under the caller's message number.
  if (s == nullptr) return;
  warn_extra_input(cursor, message);
  show_object(s);
}

// Lists the pins in array order, outputs before inputs. No blank line follows the block, so
// callers print one themselves.
void print_element_block(int el, int depth) {
  const int d = ind(depth);
  std::fprintf(sim_stdout, "%*sElement:    %s\n", d, "", sim_get_el_name(el));
  std::fprintf(sim_stdout, "%*stype:       %s\n", d, "", type_name(el));
  std::fprintf(sim_stdout, "%*spins:\n", d, "");
  const sim_el& e = el_array[el];
  for (int i = 0; i < e.outputs + e.inputs; ++i) {
    const sim_el_pin& p = e.pins[i];
    const int net = p.net;
    std::fprintf(sim_stdout, "%*s%3s  net %-20s", d, "", xpt_name_of_pin(e.type, p.pin), sim_get_net_name(net));
    // Supply, primary input and missing driver are noted on any pin, but a driver name only on
    // input pins, as an output pin is driven by the element being shown.
    if (inspect_is_supply(net)) std::fputs("  driver: supply", sim_stdout);
    else if (net_array[net].port_kind == SIM_PORT_INPUT) std::fputs("  driver: primary input", sim_stdout);
    else if (inspect_driver(net) == 0) std::fputs("  driver: no driver", sim_stdout);
    else if (p.direction == SIM_DIR_INPUT) std::fprintf(sim_stdout, "  driver: %s", inspect_driver_name(net));
    std::fputs("\n", sim_stdout);
  }
}

void show_object(const sim_symbol* o) {
  if (o->kind == SIM_SYM_NET) {
    const int net = static_cast<int>(o->value.num);
    if (net == 0) {
      sim_xpt_err(2, 60927, "Invalid show request.");
      return;
    }
    std::fprintf(sim_stdout, "\nNet:        %s\n", o->name);
    if (inspect_is_supply(net)) std::fputs("driver:     supply\n", sim_stdout);
    else if (net_array[net].port_kind == SIM_PORT_INPUT) std::fputs("driver:     primary input\n", sim_stdout);
    else if (net_array[net].drivers != 0 && inspect_driver(net) > 0)
      std::fprintf(sim_stdout, "driver:     %s\n", inspect_driver_name(net));
    else std::fputs("driver:     no driver\n", sim_stdout);
    const sim_net& n = net_array[net];
    for (int i = 0; i < n.fanouts; ++i)
      if (n.conn[i].el > 0) std::fprintf(sim_stdout, "fanout:     %s\n", sim_make_el_pin_name(n.conn[i].el, n.conn[i].pin));
    if (n.port_kind == SIM_PORT_OUTPUT) std::fputs("fanout:     primary output\n", sim_stdout);
    else if (n.fanouts == 0) std::fputs("fanout:     no fanout\n", sim_stdout);
    std::fputs("\n", sim_stdout);
  } else if (o->kind == SIM_SYM_ELEMENT) {
    std::fputs("\n", sim_stdout);
    print_element_block(static_cast<int>(o->value.num), 0);
    std::fputs("\n", sim_stdout);
  } else if (o->kind == SIM_SYM_PIN) {
    // A negative result from print_pin_report leaves out the closing blank line.
    if (print_pin_report(o) >= 0) std::fputs("\n", sim_stdout);
  } else {
    sim_xpt_err(2, 60928, "Invalid show request.");
  }
}

// Adds undriven and show as plain commands and trace as a prefix whose own handler prints help;
// the directions and the clock and path traces are subcommands on the trace_subcommands list.
void initialize_trace() {
  add_com("undriven", 14, undriven_cmd, "Identify undriven nets.");
  add_prefix_cmd("trace", 14, trace_help,
                 "Command to trace topology of the circuit.\n\nFor example, 'trace sources <comp_name>' will report on "
                 "the state\nelements and primary inputs which drive a  particular component.\n\nThe 'trace' commands "
                 "accept net, element and pin names as input.\nThese component names can be wildcarded.",
                 &trace_subcommands, "trace ", 0, &cmdlist);
  add_cmd("clock", 0, trace_clock_cmd, "Trace back from the clock pin of this state element.", &trace_subcommands);
  add_cmd("path", 0, trace_path_cmd, "List the elements on a combinational path.\n\nExample, 'trace path <comp_name1> <comp_name2>'.",
          &trace_subcommands);
  add_cmd("targets", 0, trace_targets_cmd,
          "List the targets of this component.\n\nThe targets of a component are the state elements and primary\n"
          "outputs that are reached by a forward trace from this component.",
          &trace_subcommands);
  add_cmd("sources", 0, trace_sources_cmd,
          "List the sources of this component.\n\nThe sources of a component are the state elements and primary\n"
          "inputs that are reached by a backward trace from this component.",
          &trace_subcommands);
  add_cmd("forward", 0, trace_forward_cmd,
          "Trace forward from this component.\n\n'trace forward <comp_name> <n>' will trace 'n' levels of depth.\n\n"
          "When used without an integer argument, trace forward from this element,\nnet, or pin one level.",
          &trace_subcommands);
  add_cmd("backward", 0, trace_backward_cmd,
          "Trace backward from this component.\n\n'trace backward <comp_name> <n>' will trace 'n' levels of depth.\n\n"
          "When used without an integer argument, trace backward from this element,\nnet, or pin one level.",
          &trace_subcommands);
  add_com("show", 14, dft_show_cmd,
          "Show structure and data of an object.\n\nFor nets, elements, and pins, wildcarded names can be used.\nThe "
          "structure and connections are shown for these components.\n\nThe commands 'show allinputvec' , 'show "
          "alloutputvec' and\n'show allbidirvec' will list the primary inputs, primary outputs\nand bidirectionals "
          "respectively.\n\nThe show command can also be used to display user-defined vectors\nand buses.");
}
