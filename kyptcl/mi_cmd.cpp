// Module-index objects (see mi_cmd.h).
#include "kyptcl/mi_cmd.h"

#include <string>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/tcl_util.h"

// Only block subcommands are answered, through the same helpers as KypCktCmd, so both objects stay
// alike. The tree may be gone once lastSubcommand returns.
int KypMICmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* tree = static_cast<CircuitTree*>(data);
  if (argc < 2) return kyptcl::fail(interp, kyptcl::cat({argv[0], " - missing subcommand"}));
  const std::string sub = argv[1];
  Tcl_ResetResult(interp);
  if (sub == "children") return kyptcl::blockChildren(interp, tree, argc, argv);
  if (sub == "gatecount") return kyptcl::blockGateCount(interp, tree, argc, argv);
  return kyptcl::lastSubcommand(interp, sub, argv);
}

// Unlike KypDeleteCircuit, there is no list entry to remove first.
void KypDeleteMI(ClientData data) { circuitTreeDelete(static_cast<CircuitTree*>(data)); }
