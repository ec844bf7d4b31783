// The tap group: the testability numbers of a component, along the trace
// walks (forward, backward, targets, sources, clock) and the highest finite
// value of each measure (range).
#include <cstdio>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_inspect.h"
#include "duve/duve_inspect_each.h"
#include "duve/duve_trace.h"
#include "duve/tap.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// Prints controllability and observability numbers for nets, either for a named component alone or
// along a walk that starts from it. Handlers that take a name parse the selector, and some a
// depth; inspect_for_each_object and inspect_by_kind then pass the objects to lambdas for a net,
// an element or a pin, which print the start and run a walk. The walks keep an explicit stack and
// mark an element by its output net in net_visited. They do not clear those marks, so walks
// started for the same object share them. Blocks of numbers come out through print_net_tap, which
// calls compute_tap before it reads scoap_data.
cmd_entry* tap_subcommands = nullptr;
// Net with the highest finite value of each measure, in the order of v[0] to v[5] in scoap_data.
// Net numbers start at 1, so a zero in entry 0 means that tap_range_cmd has yet to scan.
int32_t range_nets[6] = {0, 0, 0, 0, 0, 0};

int ind(int depth) { return 3 * depth; }
int out_net(int el) { return sim_get_el_out_net_num(el); }
const char* type_name(int el) { return xpt_comp_type_name(el_array[el].type); }
bool is_input(int net) { return net_array[net].port_kind == SIM_PORT_INPUT; }
bool is_output(int net) { return net_array[net].port_kind == SIM_PORT_OUTPUT; }

// The id is an element number for kind 0 and a net number for kinds 1 and 2, so the kind must be
// tested before the id is used. The sources walk sets depth to 0 and does not read it.
struct item {
  int kind;  // 0 walk an element; 1 primary-input block and line; 2 primary-input heading and block
  int id;
  int depth;
};

// The forward walk with numbers, depth limit n (0 none).
void tap_forward_walk(std::vector<int> starts, int depth, int limit) {
  // The starts are pushed in reverse so that the first one pops first, and its branch is followed
  // to the end before the next start is taken.
  std::vector<item> stack;
  for (size_t i = starts.size(); i-- > 0;) stack.push_back({0, starts[i], depth});
  while (!stack.empty()) {
    const item it = stack.back();
    stack.pop_back();
    const int e = it.id, d = it.depth, net = out_net(e);
    // When a net feeds two pins of one gate, the gate is stacked twice: the first pop prints its
    // block, the second prints the revisit line and goes no deeper. This is also what ends the
    // walk on a loop.
    if (net_visited[net]) {
      inspect_print_revisit(net, d, "Element", sim_get_el_name(e));
      continue;
    }
    net_visited[net] = 1;
    std::fprintf(sim_stdout, "%*sElement:    %s\n%*s type:      %s\n", ind(d), "", sim_get_el_name(e), ind(d), "",
                 type_name(e));
    print_net_tap(net, d);
    // An element at the limit is printed but not expanded. With limit 1, a start at depth 0 shows
    // itself and its fanouts, while a start at depth 1 shows just itself. A state element ends its
    // branch except at depth 0, so a walk that begins on a flip-flop gets past it. The test is for
    // equality, so a nonzero limit must not be smaller than the starting depth.
    if ((d == limit && limit != 0) || (d != 0 && is_state(e))) continue;
    if (is_output(net)) std::fprintf(sim_stdout, "%*sNet %s is a primary output.\n\n", ind(d), "", sim_get_net_name(net));
    const std::vector<int> f = inspect_fanouts(net);
    for (size_t i = f.size(); i-- > 0;) stack.push_back({0, f[i], d + 1});
  }
}

// The backward walk with numbers: a state element ends its branch at every
// depth.
void tap_backward_walk(int start, int depth, int limit) {
  std::vector<item> stack{{0, start, depth}};
  while (!stack.empty()) {
    const item it = stack.back();
    stack.pop_back();
    const int d = it.depth;
    // No mark is set or tested for a primary input, so its block is printed again for each input
    // pin through which the walk reaches it.
    if (it.kind == 1) {
      print_net_tap(it.id, d);
      std::fprintf(sim_stdout, "%*sNet %s is a primary input.\n\n", ind(d), "", sim_get_net_name(it.id));
      continue;
    }
    const int e = it.id, net = out_net(e);
    if (net_visited[net]) {
      inspect_print_revisit(net, d, "Net", sim_get_net_name(net));
      continue;
    }
    net_visited[net] = 1;
    print_net_tap(net, d);
    std::fprintf(sim_stdout, "%*sElement:    %s\n%*s type:      %s\n\n", ind(d), "", sim_get_el_name(e), ind(d), "",
                 type_name(e));
    // The element has already been printed here. With limit 1 and a start at depth 0, the drivers
    // of its inputs appear at depth 1 and are not followed further back.
    if (d == limit && limit != 0) continue;
    if (is_state(e)) continue;
    const std::vector<int> nets = inspect_input_nets(e);
    for (size_t i = nets.size(); i-- > 0;) {
      // The driver is pushed first, so on a net with both a driver and an input port the
      // primary-input lines come out before the driver. The loop runs from the last pin down,
      // which keeps the printed order equal to the pin order.
      if (const int drv = inspect_driver(nets[i])) stack.push_back({0, drv, d + 1});
      if (is_input(nets[i])) stack.push_back({1, nets[i], d + 1});
    }
  }
}

void print_state_element(int e) {
  std::fprintf(sim_stdout, "   Element:    %s\n    type:      %s\n", sim_get_el_name(e), type_name(e));
  print_net_tap(out_net(e), 1);
}

// Goes forward with no depth limit until it meets a state element or an element whose output net
// is a primary output, prints that and does not pass it. Marked nets are skipped in silence, so a
// target behind reconvergent paths is listed once and loops come to an end. Start elements are
// tested like the others.
void tap_targets_walk(std::vector<int> starts) {
  std::vector<int> stack(starts.rbegin(), starts.rend());
  while (!stack.empty()) {
    const int e = stack.back();
    stack.pop_back();
    const int net = out_net(e);
    if (net_visited[net]) continue;
    net_visited[net] = 1;
    // The state test comes first, so a flip-flop that drives a primary output is listed as an
    // element and not under the output heading.
    if (is_state(e)) {
      print_state_element(e);
    } else if (is_output(net)) {
      std::fputs("   Primary Output:\n", sim_stdout);
      print_net_tap(net, 1);
    } else {
      const std::vector<int> f = inspect_fanouts(net);
      stack.insert(stack.end(), f.rbegin(), f.rend());
    }
  }
}

// Sources walk: kind 0 walks an element, kind 2 prints a primary input
// (every time it is met).
void tap_sources_walk(const std::vector<item>& starts) {
  std::vector<item> stack(starts.rbegin(), starts.rend());
  while (!stack.empty()) {
    const item it = stack.back();
    stack.pop_back();
    // This must come before out_net, because the id of a kind 2 item is a net number and not an
    // element number.
    if (it.kind == 2) {
      std::fputs("   Primary Input:\n", sim_stdout);
      print_net_tap(it.id, 1);
      continue;
    }
    const int e = it.id, net = out_net(e);
    if (net_visited[net]) continue;
    net_visited[net] = 1;
    // A state element is a source in itself: it is printed and its inputs are not looked at.
    if (is_state(e)) {
      print_state_element(e);
      continue;
    }
    const std::vector<int> nets = inspect_input_nets(e);
    for (size_t i = nets.size(); i-- > 0;) {
      if (const int drv = inspect_driver(nets[i])) stack.push_back({0, drv, 0});
      if (is_input(nets[i])) stack.push_back({2, nets[i], 0});
    }
  }
}

// Gives the starts for the sources walk of an element: what feeds its inputs, not the element
// itself, because the walk would stop at once on a state element and list it as its own source. A
// net with both an input port and a driver gives two items. The list is in pin order, which
// tap_sources_walk turns round for its stack.
std::vector<item> input_items(int el) {
  std::vector<item> items;
  for (int net : inspect_input_nets(el)) {
    if (is_input(net)) items.push_back({2, net, 0});
    if (const int drv = inspect_driver(net)) items.push_back({0, drv, 0});
  }
  return items;
}

void primary_output_line(int net) {
  if (is_output(net)) std::fprintf(sim_stdout, "Net %s is a primary output.\n\n", sim_get_net_name(net));
}
void primary_input_line(int net) {
  if (is_input(net)) std::fprintf(sim_stdout, "Net %s is a primary input.\n\n", sim_get_net_name(net));
}

void tap_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  // parse_selector has moved c past the name by now, so what is left is input that the command
  // does not use.
  warn_extra_input(c, 60932);
  inspect_for_each_object(false, [](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid tap request.", 60933, 60934},
        [](int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
        },
        [](int el) {
          const int net = out_net(el);
          std::fprintf(sim_stdout, "\nElement:    %s\n type:      %s\n output:    %s\n\n", sim_get_el_name(el),
                       type_name(el), sim_get_net_name(net));
          print_net_tap(net, 0);
        },
        [](const sim_symbol*, int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
        });
  });
}

void tap_forward_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  // One level applies unless read_depth stores another number. The walk takes 0 as no limit.
  int n = 1;
  if (!read_depth(c, 1, 60936, "Tap", &n)) return;
  inspect_for_each_object(true, [n](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid tap request.", 60937, 60938},
        [n](int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          primary_output_line(net);
          // The net itself counts as level 0, so its fanout elements start at depth 1; with n = 1
          // they are printed and not expanded.
          tap_forward_walk(inspect_fanouts(net), 1, n);
        },
        [n](int el) {
          std::fputs("\n", sim_stdout);
          // Starting at depth 0 lets the walk go through a state element, so a flip-flop shows
          // what its output feeds.
          tap_forward_walk({el}, 0, n);
        },
        [n](const sim_symbol* pin, int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            primary_output_line(net);
            tap_forward_walk(inspect_fanouts(net), 1, n);
          } else {
            // An input pin leads into its own element, whose number is in value.num. Since the
            // depth is 1, a state element ends the walk: forward from the data pin of a flip-flop
            // shows the flip-flop and nothing behind it.
            tap_forward_walk({static_cast<int>(pin->value.num)}, 1, n);
          }
        });
  });
}

// Serves the net, element and output-pin cases. A net without fanouts gets no heading, just the
// primary-output line if it is one.
void tap_targets_of_net(int net) {
  primary_output_line(net);
  if (net_array[net].fanouts > 0) {
    std::fputs("Targets are :\n\n", sim_stdout);
    tap_targets_walk(inspect_fanouts(net));
  }
}

void tap_targets_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  warn_extra_input(c, 60939);
  inspect_for_each_object(true, [](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid tap request.", 60940, 60941},
        [](int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          tap_targets_of_net(net);
        },
        [](int el) {
          const int net = out_net(el);
          std::fprintf(sim_stdout, "\nElement:        %s\n type:      %s\n", sim_get_el_name(el), type_name(el));
          print_net_tap(net, 0);
          // The walk starts from the fanouts of the output net, so a state element is not reported
          // as its own target unless its output leads back to it.
          tap_targets_of_net(net);
        },
        [](const sim_symbol* pin, int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            tap_targets_of_net(net);
          } else {
            std::fputs("Targets are :\n\n", sim_stdout);
            // The element that owns the input pin is the start. If it is a state element, it is
            // itself the one target listed.
            tap_targets_walk({static_cast<int>(pin->value.num)});
          }
        });
  });
}

void tap_backward_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  int n = 1;
  if (!read_depth(c, 1, 60943, "Tap", &n)) return;
  inspect_for_each_object(true, [n](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid tap request.", 60944, 60945},
        [n](int net) {
          std::fputs("\n", sim_stdout);
          if (is_input(net)) {
            print_net_tap(net, 0);
            primary_input_line(net);
          }
          // The driver starts at depth 0 here, so n = 1 shows the driver and one level behind it,
          // or the driver alone when it is a state element.
          if (const int drv = inspect_driver(net)) tap_backward_walk(drv, 0, n);
        },
        [n](int el) {
          const int net = out_net(el);
          std::fprintf(sim_stdout, "\nElement:        %s\n output:        %s\n\n", sim_get_el_name(el),
                       sim_get_net_name(net));
          print_net_tap(net, 0);
          // The inputs are taken here and not by the walk, which would stop at once on a state
          // element. The output net of the start is not marked, so a loop that leads back prints
          // the start as an ordinary element. Marks last from one input to the next: a driver
          // shared by two inputs is reported as revisited the second time.
          for (int in : inspect_input_nets(el)) {
            if (is_input(in)) {
              print_net_tap(in, 1);
              std::fprintf(sim_stdout, "   Net %s is a primary input.\n\n", sim_get_net_name(in));
            }
            if (const int drv = inspect_driver(in)) tap_backward_walk(drv, 1, n);
          }
        },
        [n](const sim_symbol* pin, int net) {
          std::fputs("\n", sim_stdout);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            tap_backward_walk(static_cast<int>(pin->value.num), 0, n);
          } else {
            if (is_input(net)) {
              print_net_tap(net, 0);
              primary_input_line(net);
            }
            if (const int drv = inspect_driver(net)) tap_backward_walk(drv, 0, n);
          }
        });
  });
}

// The driver of a net: the state-element line, or the sources heading and
// the walk.
void tap_sources_of_driver(int net) {
  const int drv = inspect_driver(net);
  if (drv == 0) return;
  // With a state element as driver there is nothing to search for, so one line replaces the
  // heading and the walk.
  if (is_state(drv)) {
    std::fprintf(sim_stdout, "Net %s is driven by a state element.\n\n", sim_get_net_name(net));
    return;
  }
  std::fputs("Sources are :\n\n", sim_stdout);
  tap_sources_walk({{0, drv, 0}});
}

void tap_sources_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  warn_extra_input(c, 60946);
  inspect_for_each_object(true, [](const sim_symbol* o) {
    inspect_by_kind(
        o, {"Invalid tap request.", 60947, 60948},
        [](int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          primary_input_line(net);
          tap_sources_of_driver(net);
        },
        [](int el) {
          const int net = out_net(el);
          std::fprintf(sim_stdout, "\nElement:        %s\n output:        %s\n\n", sim_get_el_name(el),
                       sim_get_net_name(net));
          print_net_tap(net, 0);
          std::fputs("Sources are :\n\n", sim_stdout);
          tap_sources_walk(input_items(el));
        },
        [](const sim_symbol* pin, int net) {
          std::fputs("\n", sim_stdout);
          print_net_tap(net, 0);
          const int el = static_cast<int>(pin->value.num);
          if (pin_direction(pin) == SIM_DIR_OUTPUT) {
            if (is_state(el)) {
              std::fprintf(sim_stdout, "Net %s is driven by a state element.\n\n", sim_get_net_name(net));
            } else {
              std::fputs("Sources are :\n\n", sim_stdout);
              tap_sources_walk({{0, el, 0}});
            }
          } else {
            primary_input_line(net);
            tap_sources_of_driver(net);
          }
        });
  });
}

void tap_clock_cmd(char* args) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  state_element_filter = 1;
  int n = 0;
  // With n at 0 the walk below has no depth limit and ends at state elements, primary inputs,
  // undriven nets and nets already marked.
  if (!read_depth(c, 0, 60955, "Tap", &n)) return;
  const inspect_clock_invalid invalid{"Invalid tap request.\n'Tap clock' needs a DFF1 or DLATCH as input.",
                                      "Invalid tap request.",
                                      60956,
                                      60957,
                                      60958,
                                      60959};
  inspect_for_each_object(true, [&](const sim_symbol* o) {
    // Zero means there is no element to start from. The clock value tested below is a net number
    // used as an index, so a negative one has to leave before is_input reads net_array.
    const int el = inspect_clock_start(o, invalid);
    if (el == 0) return;
    std::fprintf(sim_stdout, "\nElement:    %s\n type:      %s\n\n", sim_get_el_name(el), type_name(el));
    const int clock = inspect_clock_pin(el);
    if (clock < 0) return;
    if (is_input(clock)) {
      print_net_tap(clock, 0);
      primary_input_line(clock);
    }
    if (const int drv = inspect_driver(clock)) tap_backward_walk(drv, 1, n);
  });
}

void tap_range_cmd(char*) {
  compute_tap();
  // The scan is made once and its nets are kept; later calls go straight to the printing.
  if (range_nets[0] == 0) {
    for (int m = 0; m < 6; ++m) {
      uint32_t best = 0;
      int net = 0;
      for (int v = 1; v <= net_count; ++v) {
        const uint32_t x = scoap_data[v].v[m];
        // Using >= lets a value of 0 be accepted while best is still 0, and gives ties to the
        // higher net number. Values 3, 7, 7 and TAP_INF on nets 1 to 4 yield net 3 with 7, as the
        // infinite value is left out.
        if (x >= best && x != TAP_INF) best = x, net = v;
      }
      range_nets[m] = net;
    }
  }
  // The lines must stay in the order of v[0] to v[5], and each must take an int and then a string,
  // because the loop below uses them as format strings with those arguments.
  static const char* const lines[6] = {
      "Comb controllability to 0 : %3d  (%s)\n\n", "Comb controllability to 1 : %3d  (%s)\n\n",
      "Comb observability        : %3d  (%s)\n\n", "Seq controllability to 0  : %3d  (%s)\n\n",
      "Seq controllability to 1  : %3d  (%s)\n\n", "Seq observability         : %3d  (%s)\n\n"};
  std::fputs("\nHighest finite value of each testability measure:\n\n", sim_stdout);
  for (int m = 0; m < 6; ++m)
    std::fprintf(sim_stdout, lines[m], static_cast<int>(scoap_data[range_nets[m]].v[m]),
                 sim_get_net_name(range_nets[m]));
}

}  // namespace

// Prints the block for one net, three spaces further in per depth level. It calls compute_tap
// itself, so the walks and handlers need no set-up before they print.
void print_net_tap(int net, int depth) {
  compute_tap();
  const int d = ind(depth);
  std::fprintf(sim_stdout, "%*sNet:        %s\n", d, "", sim_get_net_name(net));
  // The first match wins: a supply net is shown as supply whatever else drives it, and a net with
  // an input port as primary input even if an element drives it too.
  if (inspect_is_supply(net)) std::fprintf(sim_stdout, "%*s driver:    supply\n", d, "");
  else if (is_input(net)) std::fprintf(sim_stdout, "%*s driver:    primary input\n", d, "");
  else if (inspect_driver(net) > 0) std::fprintf(sim_stdout, "%*s driver:    %s\n", d, "", inspect_driver_name(net));
  else std::fprintf(sim_stdout, "%*s driver:    no driver\n", d, "");
  // Entries 0 to 2 are the combinational controllability to 0, to 1 and observability; entries 3
  // to 5 are the sequential ones in the same order.
  const uint32_t* v = scoap_data[net].v;
  std::fprintf(sim_stdout, "%*sComb controllability to (0,1) : %2d, %2d. Comb observability : %2d\n", d, "",
               static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
  std::fprintf(sim_stdout, "%*sSeq  controllability to (0,1) : %2d, %2d. Seq  observability : %2d\n\n", d, "",
               static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]));
}

// Registers tap with a handler of its own, tap_cmd, and hangs the subcommands on the
// tap_subcommands list, whose address goes to each call.
void initialize_tap() {
  add_prefix_cmd("tap", 15, tap_cmd,
                 "Display testability numbers for circuit components.\n\n'tap <comp_name>' will display the "
                 "testability values for the named component.\n\nAdditionally, the testability numbers for all the nets "
                 "encountered during\na trace can be output. All the trace commands can also be used with 'tap'.\n\n"
                 "For example, 'tap sources <comp_name>' will display the testability\nnumbers of the state elements "
                 "and primary inputs which drive the\nspecified component.\n\nThe tap commands accept wildcarded "
                 "component names as input.",
                 &tap_subcommands, "tap ", -1, &cmdlist);
  add_cmd("range", 0, tap_range_cmd, "Show the highest finite testability numbers.", &tap_subcommands);
  add_cmd("clock", 0, tap_clock_cmd, "Show testability numbers back from this element's clock.", &tap_subcommands);
  add_cmd("path", 0, tap_path_cmd,
          "Show testability numbers for the path between 2 points.\n\nFor example, 'tap path <comp_name1> "
          "<comp_name2>'.",
          &tap_subcommands);
  add_cmd("targets", 0, tap_targets_cmd,
          "Show testability numbers for targets of this component.\n\nThe targets of a component are the state "
          "elements and primary\noutputs that are reached by a forward trace from this component.",
          &tap_subcommands);
  add_cmd("sources", 0, tap_sources_cmd,
          "Show testability numbers for sources of this component.\n\nThe sources of a component are the state "
          "elements and primary\ninputs that are reached by a backward trace from this component.",
          &tap_subcommands);
  add_cmd("forward", 0, tap_forward_cmd,
          "Show testability numbers forward from this component.\n\n'tap forward <comp_name> <n>' will trace 'n' "
          "levels of depth.\n\nWhen used without an integer argument, tap forward from this element,\nnet, or pin one "
          "level.",
          &tap_subcommands);
  add_cmd("backward", 0, tap_backward_cmd,
          "Show testability numbers backward from this component.\n\n'tap backward <comp_name> <n>' will trace 'n' "
          "levels of depth.\n\nWhen used without an integer argument, tap backward from this element,\nnet, or pin "
          "one level.",
          &tap_subcommands);
}
