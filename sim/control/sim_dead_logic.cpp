// The dead-logic reports (see sim_dead_logic.h).
#include "sim/control/sim_dead_logic.h"

#include <cstdio>
#include <string>

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

bool is_supply(const sim_net& n) { return (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// The element driving a net, 0 when none.
int driver_of(const sim_net& n) {
  if (n.drivers == 0 || n.conn == nullptr) return 0;
  const int d = n.conn[n.fanouts].el;
  return d > 0 && d <= element_count ? d : 0;
}

bool is_state_type(int t) { return t >= 1 && t <= 127 && (kyp_prim[t].storage || kyp_prim[t].memory); }

void fanout_block(const sim_net& n) {
  if (n.fanouts <= 0 || n.conn == nullptr) {
    std::fprintf(sim_stdout, "      No fanouts.\n");
    return;
  }
  std::fprintf(sim_stdout, "      The elements that it feeds are :\n");
  for (int i = 0; i < n.fanouts; ++i)
    if (n.conn[i].el > 0)
      std::fprintf(sim_stdout, "                                    %s\n", sim_get_esc_el_name(n.conn[i].el));
}

void driver_line(int el) {
  const char* type = xpt_comp_type_name(el_array[el].type);
  std::fprintf(sim_stdout, "      The element driving it is %s (type: %s).\n", sim_get_esc_el_name(el),
               type != nullptr ? type : "unknown");
}

const char* name_of(int net) { return sim_get_esc_net_name(net); }

// A dead, driven net that is not a primary input, with its driver (0 when
// the net is none of these).
int dead_internal_driver(int net) {
  const sim_net& n = net_array[net];
  if (!n.dead || n.port_kind == SIM_PORT_INPUT) return 0;
  return driver_of(n);
}

// The dead state-element section; false when interrupted.
bool dead_state_list(bool all) {
  std::fprintf(sim_stdout, "\nDead state elements:\n");
  for (int net = 1; net <= net_count; ++net) {
    if (sim_interrupt_trapped_flag) return false;
    const int d = dead_internal_driver(net);
    if (d == 0 || !is_state_type(el_array[d].type)) continue;
    if (!all && xpt_netname_is_UNUSED(name_of(net))) continue;
    std::fprintf(sim_stdout, "\n  Net %s is dead.\n", name_of(net));
    driver_line(d);
    fanout_block(net_array[net]);
  }
  std::fprintf(sim_stdout, "\n");
  return true;
}

bool first_token_is_all(const char* args) {
  if (args == nullptr) return false;
  const char* cursor = args;
  std::string tok;
  if (get_token(&cursor, tok, 0) == 0) return false;
  if (tok.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if ((tok[i] | 0x20) != "all"[i]) return false;
  return true;
}

}  // namespace

void deadlogic_cmd(char* args) {
  const bool all = first_token_is_all(args);
  if (dead_logic_count == 0 && dead_input_count == 0 && dead_undriven_count == 0 && dead_el_inp_count == 0) {
    if (undriven_net_count != 0) std::fprintf(sim_stdout, "    Number of undriven nets   %5d\n", undriven_net_count);
    std::fprintf(sim_stdout, "\n  No Dead Logic\n");
    if (kyp_duve_flag || kyp_tap_flag) std::fprintf(sim_stdout, "\n");
    return;
  }
  std::fprintf(sim_stdout, "\nDead Logic Count\n");
  std::fprintf(sim_stdout, "    Number of dead primary inputs         %5d\n", dead_input_count);
  std::fprintf(sim_stdout, "    Number of dead undriven nets          %5d\n", dead_undriven_count);
  std::fprintf(sim_stdout, "    Number of dead elements               %5d\n", dead_logic_count);
  std::fprintf(sim_stdout, "      Number of dead latches              %5d\n", dead_dlatch_count);
  std::fprintf(sim_stdout, "      Number of dead flip-flops           %5d\n", dead_dff_count);
  std::fprintf(sim_stdout, "      Number of dead rams                 %5d\n", dead_ram_count);
  std::fprintf(sim_stdout, "    Number of undriven nets               %5d\n", undriven_net_count);
  std::fprintf(sim_stdout, "    Number of undriven nets with fanout   %5d\n", dead_el_inp_count);

  if (dead_input_count != 0) {
    std::fprintf(sim_stdout, "\nDead primary inputs:\n");
    for (int net = 1; net <= net_count; ++net) {
      if (sim_interrupt_trapped_flag) return;
      const sim_net& n = net_array[net];
      if (!n.dead || n.port_kind != SIM_PORT_INPUT) continue;
      std::fprintf(sim_stdout, "\n  Net %s is dead.\n", name_of(net));
      std::fprintf(sim_stdout, "      Net %s is an input net.\n", name_of(net));
      fanout_block(n);
    }
    std::fprintf(sim_stdout, "\n");
  }
  const int dead_states = dead_dlatch_count + dead_dff_count + dead_ram_count;
  if (dead_states != 0 && !dead_state_list(all)) return;
  if (dead_el_inp_count != 0) {
    bool heading = false;
    for (int net = 1; net <= net_count; ++net) {
      if (sim_interrupt_trapped_flag) return;
      const sim_net& n = net_array[net];
      if (is_supply(n) || n.dead || driver_of(n) != 0 || n.fanouts <= 0 || n.port_kind == SIM_PORT_INPUT) continue;
      if (!heading) std::fprintf(sim_stdout, "\nUndriven nets with fanout (not dead):\n");
      heading = true;
      std::fprintf(sim_stdout, "\n  Net %s is undriven.\n", name_of(net));
      fanout_block(n);
    }
  }
  if (dead_states != dead_logic_count) {
    std::fprintf(sim_stdout, "\nDead combinational elements:\n");
    for (int net = 1; net <= net_count; ++net) {
      if (sim_interrupt_trapped_flag) return;
      const int d = dead_internal_driver(net);
      if (d == 0 || is_state_type(el_array[d].type)) continue;
      if (!all && xpt_netname_is_UNUSED(name_of(net))) continue;
      std::fprintf(sim_stdout, "\n  Net %s is dead.\n", name_of(net));
      driver_line(d);
      fanout_block(net_array[net]);
    }
    std::fprintf(sim_stdout, "\n");
  }
  if (dead_undriven_count != 0) {
    std::fprintf(sim_stdout, "\nDead undriven nets:\n");
    for (int net = 1; net <= net_count; ++net) {
      if (sim_interrupt_trapped_flag) return;
      const sim_net& n = net_array[net];
      if (!n.dead || n.port_kind == SIM_PORT_INPUT || driver_of(n) != 0 || is_supply(n)) continue;
      if (!all && (xpt_netname_is_notifier(name_of(net)) || xpt_netname_is_UNUSED(name_of(net)))) continue;
      std::fprintf(sim_stdout, "\n  Net %s is dead.\n", name_of(net));
      std::fprintf(sim_stdout, "      No driver.\n");
      fanout_block(n);
    }
  }
}

void deadstates_cmd(char*) {
  if (dead_dlatch_count + dead_dff_count + dead_ram_count == 0) {
    std::fprintf(sim_stdout, "\n  No Dead State Elements\n\n");
    return;
  }
  std::fprintf(sim_stdout, "\n");
  std::fprintf(sim_stdout, "      Number of dead latches        %5d\n", dead_dlatch_count);
  std::fprintf(sim_stdout, "      Number of dead flip-flops     %5d\n", dead_dff_count);
  std::fprintf(sim_stdout, "      Number of dead rams           %5d\n", dead_ram_count);
  if (!dead_state_list(true)) return;
}
