// Registration of the simulation command module (initialize_choices).
#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_dead_logic.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_memload_cmds.h"
#include "sim/control/sim_net_state_cmds.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_print_show.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/control/sim_vector_cmds.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/testmode/sim_cell_level.h"

// Fills the command table with the commands that suit the running program, judged by atpg_flag,
// dfta_flag and fault_sim_flag, which must be set before the call. The conditions decide whether a
// command exists at all, while A and B only choose its help class. execute_command later finds the
// handlers through lookup_cmd and passes a null pointer when no argument text is left, so a
// handler added here must accept null.
void initialize_choices() {
  const bool advisor = dfta_flag != 0;
  // The identities overlap: with dfta_flag 1 and atpg_flag 0, sim is false but not_atg is still
  // true, so blocks under not_atg also serve the advisor.
  const bool sim = !atpg_flag && !advisor;
  const bool not_atg = !atpg_flag;
  const bool fault_sim = fault_sim_flag != 0;
  // A plain simulator gets A = 3 and B = 0; for the advisor both are 4, which puts its model and
  // control commands into one class.
  const int A = advisor ? 4 : 3;  // model commands
  const int B = advisor ? 4 : 0;  // control commands

  if (not_atg) {
    add_com("report_cell_level", A, report_cell_level_cmd, report_cell_level_help);
    add_com("toggle_exclude_submodule", A, toggle_exclude_submodule_cmd, toggle_exclude_submodule_help);
    add_com_alias("toggle_submodule", "report_cell_level", A, 1);
  }
  add_com("oscillations", B, oscillations_cmd,
          "Set/show oscillation threshold and max oscillation limit.\n"
          "oscillations [threshold [max [X]]]: oscillations off turns the watch off.");
  // The advisor is not excluded here, so the class has to be B rather than a fixed 0.
  if (fault_sim && not_atg)
    add_com("unstabledrop", B, unstabledrop_cmd,
            "Set/show the 'drop unstable fault machines' flag.\nunstabledrop [on|off]");
  add_com("unstablecancel", B, unstablecancel_cmd,
          "Set/show the 'cancel unstable good events' flag.\nunstablecancel [on|off]");
  // The literal 0 equals B here, since B is 4 only for the advisor.
  if (!advisor)
    add_com("unstableshow", 0, unstableshow_cmd, "Set/show the 'show unstable events' flag.\nunstableshow [on|off]");
  add_com("xaddr", B, xaddr_cmd,
          "Set/show the RAM gate X address input threshold.\nxaddr [bits [seed]]");
  add_com("maxdelta", B, maxdelta_cmd,
          "Set/show max number of deltas allowed per time tick.\nmaxdelta [count]: 0 means no limit.");
  // The aliases share the block with sim, so a program without the command gets no alias to it.
  // The names run and sim also stand in refused_in_vector_block, which compares entry names, so a
  // rename must be made in both places.
  if (sim) {
    add_com("sim", 0, sim_cmd, "Start simulation.\nWith a count, run that many time units from the current time.");
    add_com_alias("run", "sim", 0, 1);
    add_com_alias("r", "sim", 0, 1);
  }
  add_com("vlbehavior", A, vlbehavior_cmd,
          "Set/show the 'Verilog behavior' flag.\nvlbehavior [on|off]");
  add_com("weak_cmos_x", A, weak_cmos_x_cmd, "Set/show the 'weak cmos' behavior flag.\nweak_cmos_x [on|off]");
  add_com("supply_bidir", A, supply_bidir_cmd,
          "Set/show the 'force supply strength on bidir pins' behavior flag.\nsupply_bidir [on|off]");
  add_com("pwd", 8, pwd_cmd, "Print the working directory name.");
  if (sim) {
    add_com("vcd_dumpvars", 7, vcd_dumpvars_cmd,
            "Add nets to the list of nets dumped to the VCD file.\nvcd_dumpvars [net ...]: without nets, list them.");
    add_com("vcd", 7, vcd_cmd,
            "Set/show the file to which VCD vectors are being written.\nvcd [file|on|stdout|null]");
  }
  // Only the advisor is shut out, so the test generator gets these writers although it has no vcd.
  // refused_in_vector_block lists the output commands by name to hold their file arguments to
  // plain names; a new one needs an entry there to get the same limit.
  if (!advisor) {
    add_com("qvtl", 7, qvtl_cmd,
            "Set/show the file to which QVTL vectors are being written.\nqvtl [file|on|stdout|null]");
    add_com("wgl", 7, wgl_cmd,
            "Set/show the file to which ZOLT WGL vectors are being written.\nwgl [file|on|stdout|null]");
    add_com("spt_watch", 7, spt_watch_cmd, "Watch the changes at nets for SPT print.\nspt_watch [net ...]");
    add_com("spt_trace", 7, spt_trace_cmd, "Control SPT file tracing of changes at nets.\nspt_trace [on|off]");
    add_com("memunload", 3, memunload_cmd,
            "Unload (print) values from RAM gate memories.\nmemunload element [first [last]]");
  }
  // Unlike memunload, this is registered for the advisor too, hence class A instead of a fixed 3.
  add_com("memload", A, memload_cmd,
          "Load values into RAM gate memories.\nmemload element [file]: without a file, data lines follow up to 'end'.");
  add_com("init_state", A, init_state_cmd,
          "Set/show the unassigned initial net state for simulation.\ninit_state [state | random [seed]]");
  add_com("list_set", A, list_set_cmd,
          "Print set state commands to set nets to their current state.\nlist_set [object ...]");
  add_com("unfreeze", A, unfreeze_cmd, "Unfreeze a net or element pin.\nunfreeze object ...");
  add_com("freeze", A, freeze_cmd,
          "Freeze a net or element pin to a specified value\nfreeze [object [state] ...]: a state applies to the "
          "objects after it; without one an object keeps its current value.");
  // One branch runs, so join_signals is added once. The handler is the same in both; with
  // dfta_flag clear A is 3 as well, and just the help text differs.
  if (atpg_flag)
    add_com("join_signals", 3, join_signals_cmd,
            "Duplicate input vector patterns at two nets.\njoin_signals [netA netB [!] ...]: '!' joins in opposite "
            "phase; a single net removes its joins.");
  else
    add_com("join_signals", A, join_signals_cmd,
            "Duplicate input vector patterns at two nets.\njoin_signals [netA netB [!] ...]: '!' inverts the pair; "
            "join_signals netA removes every join of netA.");
  add_com("set", A, set_cmd,
          "Set a net or element pin to a value (0/1/X, or AX, etc).\nset [object [state] ...]: a state applies to "
          "the objects after it; without arguments, show the pending events.");
  if (!advisor) {
    add_com("print", 18, print_cmd, "Print simulation value of an object.\nprint object ...");
    add_com("show", 18, show_cmd, "Show structure and data of an object.\nshow object ... | show keyword");
  }
  // Called for every program, even the advisor, which gets no show command from the block above.
  sim_install_show_link();
  add_com("vector", A, vector_cmd,
          "Define a vector consisting of the named nets or buses.\nvector name [+|-|<] member ...");
  add_com("bus", A, bus_cmd, "Define a formatted bus consisting of the named nets.\nbus name format net ...");
  if (!advisor) {
    add_com("spt_prtime", 7, spt_prtime_cmd, "Set/show the SPT print time flag.\nspt_prtime [on|off]");
    add_com("spt", 7, spt_cmd, "Set/show the file to which the PRINT vector is being written.\nspt [file|stdout|null]");
    add_com("tvc", 7, tvc_cmd, "Set/show the file to which the TESTVEC vector is being written.\ntvc [file|null]");
    // Tests fault_sim alone, so a test generator with fault_sim_flag set gets dct and outflt,
    // though unstabledrop is withheld from it.
    if (fault_sim) {
      add_com("dct", 7, dct_cmd,
              "Set/show the file to which fault detections are being written.\ndct [file|null] [compact|no_compact]");
      add_com("outflt", 7, outflt_cmd,
              "Write the output FLT file to save the current detection status\nof the faults.");
    }
  }
  add_com("debug", 8, debug_cmd, "Internal debug routine.\ndebug [level]");
  if (advisor) {
    add_com("deadstates", 14, deadstates_cmd, "Show the dead state elements in the circuit.");
    add_com("deadlogic", 14, deadlogic_cmd, "Show the dead logic in the circuit.");
  }
}
