// The analysis commands before test generation: summary, classify,
// displayhigh and identify. All print on standard output.
#include "duve/duve_preatg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_summary.h"
#include "duve/duve_trace.h"
#include "duve/duve_undetectables.h"
#include "duve/tap.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

// Heads of the two sub-command lists. initialize_preatg hands their addresses to add_prefix_cmd
// and then to add_cmd, which files each sub-command under its prefix.
cmd_entry* displayhigh_list = nullptr;
cmd_entry* identify_list = nullptr;

// Cast for indexing vectors with the int numbers used for nets and positions. A negative n would
// wrap to a huge index, so n must be 0 or more.
size_t ix(int n) { return static_cast<size_t>(n); }
bool is_supply(int n) { return (net_array[n].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// Checks and clears the interrupt flag; prints the notice when it was set.
bool interrupted() {
  if (!sim_interrupt_trapped_flag) return false;
  // Clearing the flag means a second test returns false. A caller that gets true must therefore
  // leave its listing at once.
  sim_interrupt_trapped_flag = 0;
  std::fputs("\nCommand interrupted.\n\n", stdout);
  return true;
}

// The four driver lines of one listing.
struct driver_lines {
  const char* supply;
  const char* input;
  // A printf format with one %s for the pin name. The other three lines go out through fputs,
  // without formatting.
  const char* driver;
  const char* none;  // null: no line for a net without a driver
};

// Prints at most one line, and the order of the tests sets the priority: a supply net that is also
// an input port is reported as supply. With several drivers only the first is named.
void print_driver(int n, const driver_lines& d) {
  if (is_supply(n)) {
    std::fputs(d.supply, stdout);
  } else if (net_array[n].port_kind == SIM_PORT_INPUT) {
    std::fputs(d.input, stdout);
  } else if (net_array[n].drivers > 0 && net_array[n].conn[net_array[n].fanouts].el > 0) {
    // conn holds the fanout connections first and the drivers after them, so index fanouts is the
    // first driver. With 3 fanouts, conn[0] to conn[2] are loads and conn[3] is the driver. The
    // test on drivers comes first because without a driver that index lies past the used entries.
    const sim_net_conn& c = net_array[n].conn[net_array[n].fanouts];
    std::printf(d.driver, sim_make_el_pin_name(c.el, c.pin));
  } else if (d.none != nullptr) {
    std::fputs(d.none, stdout);
  }
}

const char* type_name(int el) { return xpt_comp_type_name(el_array[el].type); }

// ---- classify and help ----

void classify_cmd(char*) { std::fputs("\nThis function is yet to be implemented.\n\n", stdout); }
void displayhigh_help(char*) { display_help("displayhigh", cmdlist, "", 20, stdout); }
void identify_help(char*) { display_help("identify", cmdlist, "", 20, stdout); }

// ---- displayhigh ----

struct high_spec {
  // Message numbers for high_count: the first when no token can be read from the argument, the
  // second when the token is not a nonzero integer.
  int msg_missing, msg_bad;
  const char* singular;
  // plural takes the count as %d, net_line the name as %s and value_line the value as %d. Changed
  // texts must keep these conversions, as high_listing passes exactly those arguments.
  const char* plural;
  const char* net_line;
  const char* value_line;
  driver_lines drivers;
};

// The n of a displayhigh command: 1 without an argument, 0 when refused.
int high_count(char* args, const high_spec& s) {
  // A null argument is handled like an empty one, so both give the default of one net.
  const char* cursor = args != nullptr ? args : "";
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor == '\0' || *cursor == '\n') return 1;
  std::string word;
  if (get_token(&cursor, word, 0) <= 0) {
    sim_xpt_err(2, s.msg_missing, "Invalid integer argument %s.  Command ignored.", args);
    return 0;
  }
  // A leading '-' is cut as its own token: take the number after it.
  bool negative = false;
  if (word == "-") {
    std::string rest;
    // For "-5" the first token is "-" and the second "5": word becomes "5" and the sign is kept
    // aside. A lone "-" stays in word and goes to the integer conversion as it is.
    if (get_token(&cursor, rest, 0) > 0) negative = true, word = rest;
  }
  int error = 0;
  const int value = sim_get_token_int(word.c_str(), &error, 10);
  // Zero is refused along with malformed numbers, because 0 is also the return value that tells
  // the callers to stop.
  if (error || value == 0) {
    sim_xpt_err(2, s.msg_bad, "Invalid integer argument %s. Command ignored.", negative ? ("-" + word).c_str() : word.c_str());
    return 0;
  }
  // The sign is put back here, so a caller can receive a negative n. Callers test for 0 only and
  // pass such an n on to high_listing.
  return negative ? -value : value;
}

// n passes of neighbour swaps over the nets 1..N; prints the last n.
template <typename Value, typename Swap>
void high_listing(int n, const high_spec& s, Value value, Swap swap) {
  // Partial bubble sort: swap(a, b) says whether a belongs behind b, and pass k settles slot count
  // - k + 1. With values 5, 9, 2 for nets 1 to 3 and n = 1, nets 1 and 2 stay, 2 and 3 change
  // places, and net 2 ends in slot 3 and is printed. The slots below the last n remain unsorted.
  const int count = net_count;
  // One slot more than there are nets, since nets are numbered from 1. Slot 0 is filled but takes
  // no part in the passes or the printing.
  std::vector<int32_t> order(ix(count) + 1);
  for (int i = 0; i <= count; ++i) order[ix(i)] = i;
  // Asking for more nets than exist lists them all. Without the limit the plural heading would
  // announce too many.
  if (n > count) n = count;
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= count - k; ++j)
      if (swap(order[ix(j)], order[ix(j + 1)])) std::swap(order[ix(j)], order[ix(j + 1)]);
  if (n < 2) std::fputs(s.singular, stdout);
  else std::printf(s.plural, n);
  // Runs from the back, so the highest value comes first. A negative n has made no pass and puts
  // the start bound above count, so no net is printed after the heading.
  for (int p = count; p >= count - n + 1 && p >= 1; --p) {
    const int net = order[ix(p)];
    std::fputs("\n", stdout);
    std::printf(s.net_line, sim_get_esc_net_name(net));
    // The result goes straight to a %d, so the value functions must return int; that is why the
    // callers cast their unsigned fields.
    std::printf(s.value_line, value(net));
    print_driver(net, s.drivers);
  }
}

// The labels in each of these tables are padded to one width, so that net, value and driver line
// up in a column. A longer label needs the padding of the whole table changed.
const high_spec kOnePot{60303, 60304, "\nNet with the highest one potency value:\n",
                        "\nNets with the %d highest one potency values:\n", "Net:         %s\n", "One potency: %d\n",
                        {"driver:      supply\n", "driver:      primary input\n", "driver:      %s\n",
                         "driver:      no driver\n"}};
const high_spec kZeroPot{60305, 60306, "\nNet with the highest zero potency value:\n",
                         "\nNets with the %d highest zero potency values:\n", "Net:          %s\n",
                         "Zero potency: %d\n",
                         {"driver:       supply\n", "driver:       primary input\n", "driver:       %s\n",
                          "driver:       no driver\n"}};
const high_spec kPot{60307, 60308, "\nNet with the highest potency value:\n",
                     "\nNets with the %d highest potency values:\n", "Net:       %s\n", "Potency:   %d\n",
                     {"driver:    supply\n", "driver:    primary input\n", "driver:    %s\n", "driver:    no driver\n"}};
const high_spec kObs{60309, 60310, "\nNet with the highest observability value:\n",
                     "\nNets with the %d highest observability values:\n", "Net:           %s\n",
                     "Observability: %d\n",
                     {"driver:        supply\n", "driver:        primary input\n", "driver:        %s\n",
                      "driver:        no driver\n"}};
// Shared by the two controllability tables, which copy it, so it has to be declared before them.
const driver_lines kCtlDrivers{"driver:            supply\n", "driver:            primary input\n",
                               "driver:            %s\n", "driver:            no driver\n"};
const high_spec kCtl0{60311, 60312, "\nNet with the highest 0-controllability value:\n",
                      "\nNets with the %d highest 0-controllability values:\n", "Net:               %s\n",
                      "0-controllability: %d\n", kCtlDrivers};
// Carries the same message numbers as kCtl0. The command reads its argument once, with kCtl0, and
// uses this table for the second listing only.
const high_spec kCtl1{60311, 60312, "\nNet with the highest 1-controllability value:\n",
                      "\nNets with the %d highest 1-controllability values:\n", "Net:               %s\n",
                      "1-controllability: %d\n", kCtlDrivers};

// The member pointer selects which potency is read, so one function serves all three. summary_data
// must have been filled by compute_summary before the call.
int pot_value(int net, uint32_t summary_rec::*field) { return static_cast<int>(summary_data[ix(net)].*field); }

// Lists the highest values of one potency field; nets tied to the supply
// `sinking` (the one whose potency is trivially large) go to the end.
void potency_listing(char* args, const high_spec& spec, uint32_t summary_rec::*field, uint32_t sinking) {
  // The argument is read before the analysis runs, so a refused command costs no computation.
  const int n = high_count(args, spec);
  if (n == 0) return;
  compute_summary();
  auto v = [field](int net) { return pot_value(net, field); };
  high_listing(n, spec, v, [&](int a, int b) {
    // A sinking net never moves up past another net, and any net moves up past a sinking one
    // whatever the values. If a has 4 and b is a sinking net with 900, the second half is true and
    // b goes towards the front of the order, which is the end of the listing.
    return (v(a) > v(b) && !(net_array[a].flags & sinking)) || (net_array[b].flags & sinking);
  });
  std::fputs("\n", stdout);
}

void displayhigh_onepotency_cmd(char* args) {
  potency_listing(args, kOnePot, &summary_rec::one_potency, SIM_NET_SUPPLY0);
}

void displayhigh_zeropotency_cmd(char* args) {
  potency_listing(args, kZeroPot, &summary_rec::zero_potency, SIM_NET_SUPPLY1);
}

void displayhigh_potency_cmd(char* args) {
  const int n = high_count(args, kPot);
  if (n == 0) return;
  compute_summary();
  auto v = [](int net) { return pot_value(net, &summary_rec::potency); };
  // No supply flag is looked at here, so supply nets compete with their plain value, unlike in the
  // two listings above.
  high_listing(n, kPot, v, [&](int a, int b) { return v(a) > v(b); });
  std::fputs("\n", stdout);
}

// Orders by one testability number: infinite numbers sink.
auto tap_swap(int which) {
  // which is captured by value because the lambda is used after tap_swap has returned.
  return [which](int a, int b) {
    const uint32_t x = scoap_data[a].v[which], y = scoap_data[b].v[which];
    // Compares so that finite numbers pass infinite ones in both cases. With x = 7 and y infinite
    // the second half swaps; with x infinite and y = 7 neither half holds and 7 moves on. Infinite
    // nets thus appear only when n exceeds the number of finite ones.
    return (x > y && x < TAP_INF) || y >= TAP_INF;
  };
}

void displayhigh_observability_cmd(char* args) {
  const int n = high_count(args, kObs);
  if (n == 0) return;
  compute_tap();
  // Entry 5 of v is the observability. The value printed and the value sorted by must use the same
  // index.
  high_listing(n, kObs, [](int net) { return static_cast<int>(scoap_data[net].v[5]); }, tap_swap(5));
  std::fputs("\n", stdout);
}

void displayhigh_controllability_cmd(char* args) {
  const int n = high_count(args, kCtl0);
  if (n == 0) return;
  compute_tap();
  // Entry 3 is the controllability to 0 and entry 4 the controllability to 1. Both listings get
  // the same n, as high_listing limits its own copy.
  high_listing(n, kCtl0, [](int net) { return static_cast<int>(scoap_data[net].v[3]); }, tap_swap(3));
  high_listing(n, kCtl1, [](int net) { return static_cast<int>(scoap_data[net].v[4]); }, tap_swap(4));
  std::fputs("\n", stdout);
}

// ---- identify ----

// Smallest loop of one component: distance matrix, then a depth-first
// search (explicit stack) that keeps the shortest loop it closes.
void print_smallest_loop(const strong_comp& comp) {
  const int size = static_cast<int>(comp.nets.size());
  // The matrix below grows with the square of the size and its computation with the cube: 500 nets
  // already mean 250,000 entries and up to 125 million inner steps. Larger components get no
  // smallest loop printed.
  if (size > 500) return;
  // Maps a net number to its position in the component, with -1 for nets outside it. From here on
  // the search works on positions, and comp.nets turns them back into nets.
  std::vector<int32_t> pos(ix(net_count) + 1, -1);
  for (int i = 0; i < size; ++i) pos[ix(comp.nets[ix(i)])] = i;
  // Successors of every component net in fanout order (positions).
  std::vector<std::vector<int32_t>> succ(ix(size));
  for (int i = 0; i < size; ++i) {
    const sim_net& net = net_array[comp.nets[ix(i)]];
    for (int c = 0; c < net.fanouts; ++c) {
      const int e = net.conn[c].el;
      if (e <= 0) continue;
      const int v = sim_get_el_out_net_num(e);
      // Successors outside the component are dropped, because no loop through them could come
      // back. An element without an output net is skipped by the test on v.
      if (v > 0 && pos[ix(v)] >= 0) succ[ix(i)].push_back(pos[ix(v)]);
    }
  }
  const size_t S = ix(size);
  // D[i * S + j] is the number of steps on the shortest way from position i to j, TAP_INF while
  // none is known.
  std::vector<uint32_t> D(S * S, TAP_INF);
  for (size_t i = 0; i < S; ++i)
    for (int32_t v : succ[i]) D[i * S + ix(v)] = 1;
  // Must follow the edge loop: a self-loop has just written 1 on the diagonal, and the 0 put here
  // is what later marks it as a loop of one net.
  for (size_t i = 0; i < S; ++i) D[i * S + i] = 0;
  // Floyd-Warshall with i as the net passed through. It has to be the outermost loop, otherwise
  // some shortest ways are missed. If j reaches i in 1 step and i reaches k in 1, D for j to k
  // drops to 2.
  for (size_t i = 0; i < S; ++i)
    for (size_t j = 0; j < S; ++j) {
      const uint32_t dji = D[j * S + i];
      if (dji >= TAP_INF) continue;
      for (size_t k = 0; k < S; ++k) {
        const uint32_t via = dji + D[i * S + k];
        if (via < D[j * S + k]) D[j * S + k] = via;
      }
    }
  // visited stays set, so each net is entered once. on_path is cleared when a net's frame ends and
  // marks only the nets between the root and the current one.
  std::vector<uint8_t> on_path(S, 0), visited(S, 0);
  uint32_t best = TAP_INF;
  int best_u = -1, best_v = -1;
  struct frame {
    int u;
    // Index of the next successor to try, kept so that the scan resumes there after a deeper net
    // is finished.
    size_t next;
  };
  // The search starts at position 0, so the component must hold at least one net. Being strongly
  // connected, all its other nets are reached from there.
  std::vector<frame> calls{frame{0, 0}};
  on_path[0] = visited[0] = 1;
  while (!calls.empty()) {
    frame& f = calls.back();
    if (f.next >= succ[ix(f.u)].size()) {
      on_path[ix(f.u)] = 0;
      calls.pop_back();
      continue;
    }
    // next is advanced before any push. The push_back below may move the frames and leave f
    // dangling, so f must not be used after it.
    const int v = succ[ix(f.u)][f.next++];
    if (on_path[ix(v)]) {
      // The edge from u to v closes a loop, and D gives the shortest way back from v to u. For 0
      // -> 1 -> 2 -> 0 the edge from 2 to 0 finds D of 0 to 2 = 2, a loop of 3 nets. Each loop
      // contains at least one such edge, so the smallest one is not missed.
      const uint32_t d = D[ix(v) * S + ix(f.u)];
      if (d < best) best = d, best_u = f.u, best_v = v;
    } else if (!visited[ix(v)]) {
      on_path[ix(v)] = visited[ix(v)] = 1;
      calls.push_back(frame{v, 0});
    }
  }
  // No edge closed a loop, so there is nothing to print.
  if (best_u < 0) return;
  if (best == 0) std::fputs(" Smallest loop has 1 net (self-loop):\n\n  {\n", stdout);
  else std::printf(" Smallest loop has %d nets:\n\n  {\n", static_cast<int>(best) + 1);
  // Walks from best_v to best_u along a shortest way by choosing a successor that is exactly one
  // step nearer each time. With best = 2 the distances of the printed nets are 2, 1 and 0. The
  // edge from best_u back to best_v closes the loop.
  int cur = best_v;
  for (int i = static_cast<int>(best); i >= 0; --i) {
    const int net = comp.nets[ix(cur)];
    std::printf("    Net:        %s\n", sim_get_esc_net_name(net));
    const sim_net& nn = net_array[net];
    if (nn.drivers > 0 && nn.conn[nn.fanouts].el > 0)
      std::printf("     driver:    %s\n", sim_make_el_pin_name(nn.conn[nn.fanouts].el, nn.conn[nn.fanouts].pin));
    // best_u has been printed. Going on would look for a distance of -1.
    if (i == 0) break;
    int next = -1;
    for (int32_t v : succ[ix(cur)])
      if (D[ix(v) * S + ix(best_u)] == static_cast<uint32_t>(i - 1)) next = v;
    if (next < 0) break;
    cur = next;
  }
  std::fputs("  }\n\n", stdout);
}

void identify_loops_cmd(char*) {
  compute_summary();
  if (strong_comp_count == 0) std::fputs("\nThere are no combinational loops in the circuit.\n\n", stdout);
  else if (strong_comp_count == 1) std::fputs("\nThere is 1 strongly connected component in the circuit.\n\n", stdout);
  else std::printf("\nThere are %d strongly connected components in the circuit.\n\n", strong_comp_count);
  int k = 0;
  for (const strong_comp& comp : strong_comp_list) {
    ++k;
    if (comp.nets.size() == 1) std::printf("\nComponent %d has 1 net (self-loop).\n\n", k);
    else std::printf("\nComponent %d has %d nets.\n\n", k, static_cast<int>(comp.nets.size()));
    std::fputs(" All nets:\n\n", stdout);
    for (int32_t n : comp.nets) std::printf(" Net %s\n", sim_get_esc_net_name(n));
    std::fputs("\n", stdout);
    // Prints its own heading, and prints nothing for a component above its size limit, so the list
    // of all nets may stand alone.
    print_smallest_loop(comp);
  }
}

void identify_longestpath_cmd(char*) {
  compute_summary();
  // Tested first because front() and back() below need a path that is not empty.
  if (longest_length <= 0) {
    std::fputs("\nThere is no combinational path in the circuit.\n\n", stdout);
    return;
  }
  std::printf("\nLongest combinational path is from net %s\n", sim_get_esc_net_name(longest_path.front()));
  std::printf("                                to net %s.\n", sim_get_esc_net_name(longest_path.back()));
  // One gate lies between two neighbouring nets, so a length of 5 is reported as 4 gates.
  std::printf("\nThe path traverses %d gates.\n", longest_length - 1);
  std::fputs("\n  {", stdout);
  // The null last entry makes print_driver stay silent for a net without a driver.
  const driver_lines d{"     driver:    supply\n", "     driver:    primary input\n", "     driver:    %s\n", nullptr};
  for (int32_t n : longest_path) {
    std::printf("\n    Net:        %s\n", sim_get_esc_net_name(n));
    print_driver(n, d);
  }
  std::fputs("  }\n\n", stdout);
}

void identify_largestcone_cmd(char*) {
  compute_summary();
  // Nets are numbered from 1, so 0 stands for no cone.
  if (largest_cone_net == 0) {
    std::fputs("\nThere is no combinational cone in the circuit.\n\n", stdout);
    return;
  }
  std::printf("\nThe apex of the largest cone of combinational logic is net %s.\n\n",
              sim_get_esc_net_name(largest_cone_net));
  std::printf("There are %d drivers at the base of the cone.\n",
              static_cast<int>(summary_data[ix(largest_cone_net)].cone_count));
  // trace_sources_cmd takes its argument as a writable char*, so it gets a copy of the name in a
  // local string. It then prints the sources as if the user had typed the net name.
  std::string name = sim_get_esc_net_name(largest_cone_net);
  trace_sources_cmd(name.data());
}

void identify_monostables_cmd(char*) {
  std::fputs("\n", stdout);
  compute_summary();
  if (certain_mono0_count == 0 && certain_mono1_count == 0 && potential_mono0_count == 0 &&
      potential_mono1_count == 0) {
    std::fputs("No monostables.\n\n", stdout);
    return;
  }
  // Pairs each counter with the class code stored in the storage records. The order of the rows is
  // the order of output: certain ones before potential ones.
  const struct {
    int count;
    int cls;
    const char* heading;
  } classes[] = {{certain_mono0_count, 3, "Monostables in 0 state :\n\n"},
                 {certain_mono1_count, 4, "Monostables in 1 state :\n\n"},
                 {potential_mono0_count, 1, "Potential monostables in 0 state :\n\n"},
                 {potential_mono1_count, 2, "Potential monostables in 1 state :\n\n"}};
  for (const auto& c : classes) {
    // A class without members gets no heading.
    if (c.count <= 0) continue;
    std::fputs(c.heading, stdout);
    for (const dft_storage_rec& r : storage_data) {
      if (r.monostable != c.cls) continue;
      std::printf("Element:    %s\n", sim_get_esc_el_name(r.element));
      std::printf("type:       %s\n\n", type_name(r.element));
    }
  }
  std::fputs("\n", stdout);
}

void identify_uninit_cmd(char*) {
  std::fputs("\n", stdout);
  compute_summary();
  if (uninit_count == 0 && uninit_0_count == 0 && uninit_1_count == 0) {
    std::fputs("No uninitializable state elements.\n\n", stdout);
    return;
  }
  const struct {
    int count;
    int cls;
    const char* heading;
  } classes[] = {{uninit_count, 1, "Uninitializable state elements :\n\n"},
                 {uninit_0_count, 2, "State elements that cannot be initialized to 0:\n\n"},
                 {uninit_1_count, 3, "State elements that cannot be initialized to 1:\n\n"}};
  // Each class makes its own pass over the storage records, so the output is grouped by class and
  // not by element.
  for (const auto& c : classes) {
    if (c.count <= 0) continue;
    std::fputs(c.heading, stdout);
    for (const dft_storage_rec& r : storage_data) {
      if (r.init_class != c.cls) continue;
      // Tested only for records about to be printed. An interrupt ends the whole command,
      // including the classes still to come.
      if (interrupted()) return;
      std::printf("    Element:    %s\n", sim_get_esc_el_name(r.element));
      std::printf("     type:       %s\n\n", type_name(r.element));
    }
  }
  std::fputs("\n", stdout);
}

void identify_crosscoupledlatch_cmd(char*) {
  compute_summary();
  if (coupled_latch_count == 0) {
    std::fputs("\nNo cross coupled latches.\n\n", stdout);
    return;
  }
  const struct {
    int count;
    int type;
    const char* heading;
  } kinds[] = {{nand_latch_count, NAND_GATE, "\nCross coupled NAND latches :\n\n"},
               {nor_latch_count, NOR_GATE, "\nCross coupled NOR latches :\n\n"}};
  for (const auto& k : kinds) {
    if (k.count <= 0) continue;
    std::fputs(k.heading, stdout);
    // latch_list is flat, with the two elements of a latch next to each other: 0 and 1, then 2 and
    // 3. Writing the bound as i + 1 < size() also holds for an empty list, where size() - 1 would
    // wrap.
    for (size_t i = 0; i + 1 < latch_list.size(); i += 2) {
      // The type of the first element decides for the pair.
      if (el_array[latch_list[i]].type != k.type) continue;
      // Copied so that the first name stays valid whatever the second name call does with its
      // result.
      std::string first = sim_get_esc_el_name(latch_list[i]);
      std::printf("  Elements :  %s  and  %s\n\n", first.c_str(), sim_get_esc_el_name(latch_list[i + 1]));
    }
  }
}

void identify_ripplesources_cmd(char*) {
  compute_summary();
  if (ripple_cntr_count == 0) {
    std::fputs("\nThere are no ripple logic chains in the circuit.\n\n", stdout);
    return;
  }
  std::fputs("\nState Elements at the Start of a Ripple Chain:\n\n", stdout);
  for (const dft_storage_rec& r : storage_data) {
    // chain_link is the number of chains starting at this element; those starting none are left
    // out.
    if (r.chain_link <= 0) continue;
    std::printf("  %s (type %s) - %d %s.\n\n", sim_get_esc_el_name(r.element), type_name(r.element), r.chain_link,
                r.chain_link == 1 ? "chain" : "chains");
  }
}

void print_chain_elements(const ripple_chain& c) {
  for (int32_t el : c.elements) {
    std::printf("   Element %s\n", sim_get_esc_el_name(el));
    std::printf("    type:  %s\n\n", type_name(el));
  }
}

void identify_ripplelogic_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  sim_symbol* sym = parse_exp(&cursor, SIM_SYM_ELEMENT);
  // Without a usable symbol, whether the name is absent or unresolved, the command falls through
  // to the listing of all chains.
  const bool resolved = sym != nullptr && sym->kind != 0;
  if (sym != nullptr) {
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n') ++cursor;
    if (*cursor != '\0') sim_xpt_err(2, 60313, "Extra input '%s'. Ignored.", cursor);
  }
  // Needed on both ways through the command, since the filtered and the full listing read the same
  // chain list.
  compute_summary();
  if (resolved) {
    if (sym->kind != SIM_SYM_ELEMENT) {
      sim_xpt_err(2, 60314, "Flipflop or latch name expected. Command ignored.");
      return;
    }
    const int el = static_cast<int>(sym->value.num);
    // The range is checked before el_array is indexed; the order of the conditions matters.
    if (el <= 0 || el > element_count || !dft_is_storage_type(el_array[el].type)) {
      sim_xpt_err(2, 60315, "Flipflop or latch name expected. Command ignored.");
      return;
    }
    // Counts the matches, which prints the heading once and tells afterwards whether any chain was
    // found. The numbers count matches only, so chain 1 here may have a higher number in the full
    // listing.
    int k = 0;
    for (const ripple_chain& c : ripple_cntr_list) {
      // Only the first element counts: a chain that merely passes through el is not listed. Chains
      // must not be empty for front().
      if (c.elements.front() != el) continue;
      if (k == 0) std::printf("\nRipple Chains beginning with %s:\n", sim_get_esc_el_name(el));
      std::printf("\n Ripple chain %d has %d elements:\n\n", ++k, static_cast<int>(c.elements.size()));
      print_chain_elements(c);
    }
    if (k == 0) std::printf("\nNo ripple logic chains beginning with %s.\n\n", sim_get_esc_el_name(el));
    return;
  }
  if (ripple_cntr_count == 0) std::fputs("\nThere are no ripple logic chains in the circuit.\n\n", stdout);
  else if (ripple_cntr_count == 1) std::fputs("\nThere is 1 ripple logic chain in the circuit.\n\n", stdout);
  else std::printf("\nThere are %d ripple logic chains in the circuit.\n\n", ripple_cntr_count);
  int k = 0;
  for (const ripple_chain& c : ripple_cntr_list) {
    std::printf("\nRipple chain %d has %d elements:\n\n", ++k, static_cast<int>(c.elements.size()));
    print_chain_elements(c);
  }
}

void identify_infinite_cmd(char*) {
  std::fputs("\n", stdout);
  compute_tap();
  // Each line ends in a blank line, which separates the nets in this listing; every net printed
  // gets exactly one of the four.
  const driver_lines d{"     driver:    supply\n\n", "     driver:    primary input\n\n", "     driver:    %s\n\n",
                       "     driver:    no driver\n\n"};
  const struct {
    int which;
    const char* heading;
    const char* none;
  } sections[] = {{3, "Not controllable to 0:\n\n", "All nets are controllable to 0.\n\n"},
                  {4, "Not controllable to 1:\n\n", "All nets are controllable to 1.\n\n"},
                  {5, "Not observable:\n\n", "All nets are observable.\n\n"}};
  for (const auto& s : sections) {
    bool any = false;
    for (int n = 1; n <= net_count; ++n) {
      // Dead nets are left out even when their number is infinite, so the message that all nets
      // are controllable or observable speaks of the live ones.
      if (net_array[n].dead || scoap_data[n].v[s.which] < TAP_INF) continue;
      if (interrupted()) return;
      // The heading waits for the first hit, so that a section without hits prints only its
      // closing message.
      if (!any) std::fputs(s.heading, stdout);
      any = true;
      std::printf("    Net %s\n", sim_get_esc_net_name(n));
      print_driver(n, d);
    }
    if (!any) std::fputs(s.none, stdout);
  }
}

void identify_undetectables_cmd(char*) {
  // Answered before any analysis runs, since an empty fault list needs none.
  if (fault_total == 0) {
    std::fputs("\nZero faults specified in the fault list.\n\n", stdout);
    return;
  }
  compute_summary();
  // Runs after compute_summary and before the two counters below are printed.
  count_undetectables();
  std::printf("\nTotal number of faults:                       %d\n", static_cast<int>(fault_total));
  std::printf("\nTotal number of undetectable faults:          %d\n", summary_undetectable_count);
  std::printf("\nNumber of undetectable faults marked by VEZI: %d\n\n", summary_advisor_undetectable_count);
  if (summary_advisor_undetectable_count <= 0) return;
  std::fputs("Faults marked undetectable by VEZI: \n\n", stdout);
  int listed = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) continue;
    // Faults hang on their elements, so the listing follows element numbers and, within an
    // element, the order of its fault array.
    for (int k = 0; k < el.fault_count; ++k) {
      const fault_origin* fo = &el.faults[k];
      if (!dft_marked_undetectable(fo)) continue;
      if (interrupted()) return;
      std::printf("%3d. %s\n", ++listed, sim_make_foa_name(fo->id));
    }
  }
}

}  // namespace

// Registers the commands of this group. The sub-commands go into the lists above, while the
// prefixes themselves hang in cmdlist. A nonzero quick leaves out the last three identify
// commands.
void initialize_preatg(int quick) {
  dft_save_read_fault_status();
  add_com("summary", 0, summary_cmd, "Display a summary of the circuit.");
  add_com("updatefaults", 7, updatefaults_cmd,
          "Update fault file status for undetectable faults.\n\nOnly undetectable faults will have their status "
          "updated. All other\nfaults will keep their original status.\n\nWhen used with a file name, for example, "
          "'updatefaults <filename>', the\nupdated fault list will be written to the specified file. Note that the\n"
          "fault list in the specified file, if any, may be different from that read\nin during initalization. The "
          "previous contents of the file are overwritten.\n\nIf no file name is used, the same fault file which was "
          "read in is updated.");
  add_com("classify", 3, classify_cmd, "Categorize the circuit based on testability.");
  // The prefix ties displayhigh_list to the word displayhigh. Typed without a sub-command it has
  // displayhigh_help as its function.
  add_prefix_cmd("displayhigh", 3, displayhigh_help,
                 "Display components with high testability measures.\n\nFor example, 'displayhigh controllability' "
                 "will display the net with the\nhighest controllability numbers.",
                 &displayhigh_list, "displayhigh ", 0, &cmdlist);
  add_cmd("onepotency", 0, displayhigh_onepotency_cmd,
          "Identify nets with high 'one potency'.\n\n'displayhigh onepotency <n>' will display the <n> highest "
          "values.\nOtherwise, only the highest value is displayed.",
          &displayhigh_list);
  add_cmd("zeropotency", 0, displayhigh_zeropotency_cmd,
          "Identify nets with high 'zero potency'.\n\n'displayhigh zeropotency <n>' will display the <n> highest "
          "values.\nOtherwise, only the highest value is displayed.",
          &displayhigh_list);
  add_cmd("potency", 0, displayhigh_potency_cmd,
          "Identify nets with high 'potency'.\n\n'displayhigh potency <n>' will display the <n> highest "
          "values.\nOtherwise, only the highest value is displayed.",
          &displayhigh_list);
  add_cmd("observability", 0, displayhigh_observability_cmd,
          "Identify nets with high 'observability' numbers.\n\n'displayhigh observability <n>' will display the <n> "
          "highest values.\nOtherwise, only the highest value is displayed.",
          &displayhigh_list);
  add_cmd("controllability", 0, displayhigh_controllability_cmd,
          "Identify nets with high 'controllability' numbers.\n\n'displayhigh controllability <n>' will display the "
          "<n> highest values.\nOtherwise, only the highest value is displayed.",
          &displayhigh_list);
  add_prefix_cmd("identify", 3, identify_help,
                 "Identify various circuit configurations.\n\nFor example, 'identify monostables' will display the "
                 "state elements which\nbehave as one-shots.",
                 &identify_list, "identify ", 0, &cmdlist);
  add_cmd("infinite", 0, identify_infinite_cmd,
          "Identify uncontrollable and unobservable nets.\n\nNets which are uncontrollable or unobservable and\nwhich "
          "are not a part of dead logic will be listed.",
          &identify_list);
  add_cmd("undetectables", 0, identify_undetectables_cmd, "Identify the faults marked undetectable by VEZI.",
          &identify_list);
  add_cmd("uninit", 0, identify_uninit_cmd, "Identify all uninitializable state elements.", &identify_list);
  add_cmd("ripplesources", 0, identify_ripplesources_cmd,
          "Identify state elements which begin ripple chains.\n\nAll state elements which appear as the first "
          "element of a ripple logic\nchain will be listed along with the number of chains that they start.",
          &identify_list);
  add_cmd("ripplelogic", 0, identify_ripplelogic_cmd,
          "Identify asynchronous ripple logic.\n\nAll the ripple logic chains will be listed.\n\nWhen used with an "
          "argument, example 'identify ripplelogic <comp_name>',\nthe ripple chains beginning with that component "
          "will be listed.",
          &identify_list);
  add_cmd("monostables", 0, identify_monostables_cmd, "Identify state elements which behave as one-shots.",
          &identify_list);
  add_cmd("crosscoupledlatch", 0, identify_crosscoupledlatch_cmd, "Identify cross coupled latches.", &identify_list);
  // A second name for the command added just above, in the same list.
  add_alias_cmd("coupledlatches", "crosscoupledlatch", 0, 1, &identify_list);
  // largestcone, longestpath and loops are not registered in quick mode, so a new command that
  // must exist in both modes belongs above this line.
  if (quick) return;
  add_cmd("largestcone", 0, identify_largestcone_cmd,
          "Identify the drivers of the largest combinational cone.\n\nThe drivers of the combinational cone of logic "
          "are the primary\ninputs and the state elements at the base of the cone.\n\nThe largest cone is the cone "
          "with the broadest base.",
          &identify_list);
  add_cmd("longestpath", 0, identify_longestpath_cmd, "Identify the nets in the longest combinational path.",
          &identify_list);
  add_cmd("loops", 0, identify_loops_cmd,
          "Identify the nets that form a combinational loop.\n\nFor each strongly connected combinational component, "
          "the smallest\nloop will be listed.\n\nIt is expected that this smallest loop represents a state "
          "element.\nNote that in the case of sequential feedback involving this state element,\nthere may be more "
          "than one loop in the strongly connected component.\nAlso, in the case of disjoint loops, more than one of "
          "these loops may\nrepresent a state element.",
          &identify_list);
}
