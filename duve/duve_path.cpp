// trace path and tap path: a combinational path between two points, forward
// from the first to the second and back from the second to the first, for
// every pair of first-point and second-point matches.
#include <cstdio>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_inspect.h"
#include "duve/duve_trace.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// Finds and prints combinational paths for the trace path and tap path commands. path_cmd parses
// two selectors, turns each pair of matches into points through resolve, and calls path_report
// once in each direction. path_report clears path_nets and the visited marks, runs
// trace_path_search, and prints the nets left in path_nets between source and target. The search
// only adds to this shared state, so a caller must clear both before each search. The commands
// differ in their layout and message numbers.
std::vector<int32_t> path_nets;  // the current path of the search

// One point of a path command.
struct point {
  int kind = 0;       // 9 net, 8 element, 7 pin
  int net = 0;        // the net, the element's output net, the pin's net
  // Stays 0 for net and pin points. The search skips load numbers of 0 or less before comparing,
  // so 0 matches no element.
  int search_el = 0;  // the element of an element point
  // The pin number counts from 1, so the pin is found at index pin - 1 of the element's array.
  int el = 0, pin = 0;
  bool output = false;    // a pin point on an output pin
  bool valid_pin = true;  // pin number within the element's pins
  sim_symbol symbol{};    // the pin object, for the pin report
};

// 0 a point, 1 net number 0, 2 another kind.
int resolve(const sim_symbol* o, point& p) {
  // The caller reuses the same two points for all matches; without the reset, search_el from an
  // earlier element would remain in a later net or pin point.
  p = point{};
  p.kind = o->kind;
  if (o->kind == SIM_SYM_NET) {
    p.net = static_cast<int>(o->value.num);
    return p.net == 0 ? 1 : 0;
  }
  if (o->kind == SIM_SYM_ELEMENT) {
    p.el = p.search_el = static_cast<int>(o->value.num);
    p.net = sim_get_el_out_net_num(p.el);
    return 0;
  }
  if (o->kind != SIM_SYM_PIN) return 2;
  p.symbol = *o;
  p.el = static_cast<int>(o->value.num);
  p.pin = o->pin;
  const int count = el_array[p.el].outputs + el_array[p.el].inputs;
  // With one output and two inputs, pins 1 to 3 are valid. Pin 4 gets net -1, which must not be
  // used as an index; path_cmd checks valid_pin first.
  p.valid_pin = p.pin >= 1 && p.pin <= count;
  if (p.valid_pin) {
    p.net = el_array[p.el].pins[p.pin - 1].net;
    p.output = el_array[p.el].pins[p.pin - 1].direction == SIM_DIR_OUTPUT;
  } else {
    p.net = -1;
  }
  return 0;
}

void print_point(const point& p, const char* end) {
  if (p.kind == SIM_SYM_NET) std::fprintf(sim_stdout, "Net %s%s", sim_get_net_name(p.net), end);
  else if (p.kind == SIM_SYM_ELEMENT) std::fprintf(sim_stdout, "Element %s%s", sim_get_el_name(p.el), end);
  else std::fprintf(sim_stdout, "Pin %s%s", sim_make_el_pin_name(p.el, p.pin), end);
}

// Supply is tested before the port kind, and the port kind before a driving element. A net with
// none of these prints no line here, while trace_target_net says "no driver".
void trace_driver_line(int net) {
  if (inspect_is_supply(net)) std::fputs("     driver:    supply\n\n", sim_stdout);
  else if (net_array[net].port_kind == SIM_PORT_INPUT) std::fputs("     driver:    primary input\n\n", sim_stdout);
  else if (inspect_driver(net) > 0) std::fprintf(sim_stdout, "     driver:    %s\n\n", inspect_driver_name(net));
}

void trace_target_net(int net) {
  std::fprintf(sim_stdout, "\n         Net:        %s\n", sim_get_net_name(net));
  if (inspect_is_supply(net)) std::fputs("         driver:     supply\n", sim_stdout);
  else if (net_array[net].port_kind == SIM_PORT_INPUT) std::fputs("         driver:     primary input\n", sim_stdout);
  else if (inspect_driver(net) > 0) std::fprintf(sim_stdout, "         driver:     %s\n", inspect_driver_name(net));
  else std::fputs("         driver:     no driver\n", sim_stdout);
  const sim_net& n = net_array[net];
  for (int i = 0; i < n.fanouts; ++i)
    if (n.conn[i].el > 0)
      std::fprintf(sim_stdout, "         fanout:     %s\n", sim_make_el_pin_name(n.conn[i].el, n.conn[i].pin));
  // A primary output counts as a fanout, so "no fanout" appears only for a net that has neither
  // loads nor an output port.
  if (n.port_kind == SIM_PORT_OUTPUT) std::fputs("         fanout:     primary output\n", sim_stdout);
  else if (n.fanouts == 0) std::fputs("         fanout:     no fanout\n", sim_stdout);
}

// The report of the path from S to T; `tap` selects the numbers layout.
void path_report(const point& s, const point& t, bool forward, bool tap) {
  path_nets.clear();
  clear_net_visited();
  int start = s.net;
  // From an input pin the signal can go on only through its element, so the search starts at that
  // element's output net. A state element ends a combinational path; start 0 makes the search fail
  // at once.
  if (s.kind == SIM_SYM_PIN && !s.output) start = is_state(s.el) ? 0 : sim_get_el_out_net_num(s.el);
  if (!trace_path_search(start, t.net, t.search_el)) {
    if (tap) std::fputs(forward ? "\nNo Forward Path.\n\n" : "No Reverse Path.\n\n", sim_stdout);
    else std::fputs(forward ? "\nNo Forward Path.\n" : "\nNo Reverse Path.\n\n", sim_stdout);
    return;
  }
  if (tap) std::fputs(forward ? "\nForward Path:\n" : "Reverse Path:\n", sim_stdout);
  else std::fputs(forward ? "\nForward Path:\n" : "\nReverse Path:\n", sim_stdout);
  std::fputs("\nSource:\n", sim_stdout);
  size_t first = 0;
  if (s.kind == SIM_SYM_PIN) {
    print_pin_report(&s.symbol);
    std::fputs("\n", sim_stdout);
    if (!s.output) {
      if (tap) print_net_tap(s.net, 0);
      print_element_block(s.el, 0);
      std::fputs("\n", sim_stdout);
    }
  } else if (s.kind == SIM_SYM_ELEMENT) {
    std::fputs("\n", sim_stdout);
    print_element_block(s.el, 0);
    std::fputs("\n", sim_stdout);
  } else {
    if (tap) {
      std::fputs("\n", sim_stdout);
      print_net_tap(s.net, 0);
    } else {
      show_net_by_name(s.net, 60926);
    }
    // The source net was just printed and is also path_nets[0], so the loop skips it. Pin and
    // element sources start at index 0.
    first = 1;
  }
  for (size_t i = first; i < path_nets.size(); ++i) {
    const int net = path_nets[i];
    if (tap) {
      print_net_tap(net, 1);
    } else {
      std::fprintf(sim_stdout, "    Net:        %s\n", sim_get_net_name(net));
      trace_driver_line(net);
    }
  }
  // The search returns before it adds the target's net to path_nets, so the target has to be
  // printed separately.
  std::fputs("         Target:\n", sim_stdout);
  if (t.kind == SIM_SYM_ELEMENT) {
    std::fputs("\n", sim_stdout);
    print_element_block(t.el, 3);
    if (tap) {
      std::fputs("\n", sim_stdout);
      print_net_tap(t.net, 3);
    }
  } else if (t.kind == SIM_SYM_PIN && !t.output) {
    std::fputs("\n", sim_stdout);
    if (tap) {
      print_net_tap(t.net, 3);
      std::fprintf(sim_stdout, forward ? "\n         Pin %4s connected to net %s\n\n" : "         Pin %4s connected to net %s\n\n",
                   sim_make_el_pin_name(t.el, t.pin), sim_get_net_name(t.net));
    } else {
      std::fprintf(sim_stdout, "         Net:        %s\n", sim_get_net_name(t.net));
      if (inspect_driver(t.net) > 0) std::fprintf(sim_stdout, "          driver:    %s\n", inspect_driver_name(t.net));
      std::fprintf(sim_stdout, "\n         Pin %4s connected to net %s\n", sim_make_el_pin_name(t.el, t.pin),
                   sim_get_net_name(t.net));
    }
  } else if (t.kind == SIM_SYM_PIN) {
    std::fputs("\n", sim_stdout);
    print_element_block(t.el, 3);
    std::fprintf(sim_stdout, tap ? "\n         Pin %4s connected to net %s\n\n" : "\n         Pin %4s connected to net %s\n",
                 sim_make_el_pin_name(t.el, t.pin), sim_get_net_name(t.net));
    if (tap) print_net_tap(t.net, 3);
  } else if (tap) {
    std::fputs("\n", sim_stdout);
    print_net_tap(t.net, 3);
  } else {
    trace_target_net(t.net);
  }
  if (!tap && !forward) std::fputs("\n", sim_stdout);
}

// Message numbers of one command: the zero members report a net number of 0, the kind members an
// object that is not a net, element or pin.
struct path_messages {
  int extra, first_zero, first_kind, second_zero, second_kind;
};

void path_cmd(char* args, bool tap, const path_messages& m) {
  const char* c = args;
  if (!parse_selector(&c, 1)) return;
  if (!parse_selector(&c, 2)) return;
  warn_extra_input(c, m.extra);
  point p1, p2;
  while (next_first_match()) {
    const sim_symbol* o1 = first_selector.object;
    if (o1 == nullptr) continue;
    const int r1 = resolve(o1, p1);
    if (r1 != 0) {
      sim_xpt_err(2, r1 == 1 ? m.first_zero : m.first_kind, "Invalid first argument.  Command ignored.");
      // A bad first point skips only this match, whereas a bad second point ends the whole
      // command.
      continue;
    }
    while (next_second_match()) {
      const sim_symbol* o2 = second_selector.object;
      if (o2 == nullptr) continue;
      const int r2 = resolve(o2, p2);
      if (r2 != 0) {
        sim_xpt_err(2, r2 == 1 ? m.second_zero : m.second_kind, "Invalid second argument.  Command ignored.");
        return;
      }
      ++second_match_count;
      if (first_selector.wildcard) {
        std::fprintf(sim_stdout, "\nMatch %d: (Point 1: ", second_match_count);
        print_point(p1, ", ");
        std::fputs("Point 2: ", sim_stdout);
        print_point(p2, ")\n");
      }
      // A pin number out of range ends this pair before its net is used.
      if (!p1.valid_pin || !p2.valid_pin) {
        print_pin_report(!p1.valid_pin ? &p1.symbol : &p2.symbol);
        continue;
      }
      // Points on the same net need no search, and a net used as source and target would give an
      // empty path.
      if (p1.net == p2.net) {
        std::fputs("\nThe two points are directly connected.\n\n", sim_stdout);
        if (tap) print_net_tap(p1.net, 0);
        continue;
      }
      path_report(p1, p2, true, tap);
      path_report(p2, p1, false, tap);
    }
    // The second selector is the same for each first match, so if it found nothing there is no use
    // in trying the remaining first points.
    if (second_match_count == 0) return;
  }
}

}  // namespace

// Depth-first search over net fanouts with its own stack, so long logic chains do not deepen the
// call stack. On success path_nets holds the nets from the start up to the last one before the
// target: for A, gate, B, gate, C with target C it holds A and B. It stays empty when the start
// already is the target.
int trace_path_search(int net, int target_net, int target_el) {
  if (net == 0) return 0;
  if (net == target_net) return 1;
  if (path_nets.capacity() == 0) path_nets.reserve(50);
  struct frame {
    int net;
    int next;
  };
  std::vector<frame> frames;
  // Each net is entered once at most. This ends the search on combinational loops, and a net that
  // led nowhere need not be tried again by another route.
  net_visited[net] = 1;
  path_nets.push_back(net);
  frames.push_back({net, 0});
  while (!frames.empty()) {
    frame& top = frames.back();
    const sim_net& n = net_array[top.net];
    if (top.next >= n.fanouts) {
      // A dead end is removed from both vectors together, so path_nets always matches the stack,
      // and a failed search leaves behind none of the nets it added.
      path_nets.pop_back();
      frames.pop_back();
      continue;
    }
    // The index moves on before a new frame is pushed, because push_back may reallocate frames and
    // leave the reference top invalid.
    const int f = n.conn[top.next++].el;
    if (f <= 0) continue;
    // Tested before the state check, so a path may end at a flip-flop given as the target element.
    // Reaching a target net through a state element does not count.
    if (f == target_el) return 1;
    const int o = sim_get_el_out_net_num(f);
    const bool state = is_state(f) != 0;
    if (o == target_net && !state) return 1;
    if (o == 0 || state || net_visited[o]) continue;
    net_visited[o] = 1;
    path_nets.push_back(o);
    frames.push_back({o, 0});
  }
  return 0;
}

void trace_path_cmd(char* args) { path_cmd(args, false, {60915, 60916, 60917, 60918, 60919}); }
void tap_path_cmd(char* args) { path_cmd(args, true, {60949, 60950, 60951, 60952, 60953}); }
