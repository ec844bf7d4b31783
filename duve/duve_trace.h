// The inspection commands of the advisor: `undriven`, `show`, the `trace`
// group (forward, backward, targets, sources, clock, path) and the `tap`
// group (the same walks with the testability numbers of every net, and
// range). All print on the current command output (sim_stdout); every walk
// keeps an explicit stack in the order of a recursive walk.
#pragma once

#include <vector>

struct sim_symbol;

// Registers undriven, trace (with its subcommands) and show.
void initialize_trace();

// Registers tap and its subcommands.
void initialize_tap();

// Handlers that other commands call directly (identify largestcone hands
// the apex name to trace sources).
void trace_sources_cmd(char* args);
void trace_path_cmd(char* args);
void tap_path_cmd(char* args);

// The element block (name, type, one line per pin with its net and the
// net's driver), every line indented by 3 x depth blanks.
void print_element_block(int el, int depth);

// The show layout of a net, element or pin; a warning for other objects.
void show_object(const sim_symbol* object);

// The net block: name, driver and the six testability numbers.
void print_net_tap(int net, int depth);

// Depth-first search for a combinational path from `net` to `target_net`
// (or into `target_el`); on success (1) the nets from the start net to the
// last net before the target are in the path list.
int trace_path_search(int net, int target_net, int target_el);

// ---- shared by the inspection commands ----

// Clears net_visited for nets 1..net_count.
void clear_net_visited();
// 1 for a supply net.
bool inspect_is_supply(int net);
// The driving element (0 none) and its pin of a net.
int inspect_driver(int net);
int inspect_driver_pin(int net);
// The element and pin name of a net's driver.
const char* inspect_driver_name(int net);
// The nets on an element's input pins, in pin order; the fanout elements of
// a net, in connection order.
std::vector<int> inspect_input_nets(int el);
std::vector<int> inspect_fanouts(int net);
// "<what> <name> revisited (...)" indented by depth; the combinational-loop
// form when the net lies on a loop.
void inspect_print_revisit(int net, int depth, const char* what, const char* name);
// Shows the pin's net read back by name (warning `message` for text left
// over), as trace forward/backward and the path reports do.
void show_net_by_name(int net, int message);
