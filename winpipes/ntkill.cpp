// `ntkill ?signal? pid`: interrupt, terminate or query a process.
//
// Signal 0 asks whether the process runs ("1"/"0"); 1 (Ctrl-C) sends SIGINT
// and 2 (Ctrl-Break, the default) SIGTERM to the process group `pid`; every
// other number kills the process with SIGKILL. See wp_proc.h.
#include <cerrno>
#include <csignal>
#include <cstring>

#include "winpipes/winpipes.h"
#include "winpipes/wp_proc.h"

namespace winpipes {

int ntkill_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 && objc != 3) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]), " ?signal? pid\"",
                     static_cast<char*>(nullptr));
    return TCL_ERROR;
  }
  int pid = 0;
  if (Tcl_GetIntFromObj(interp, objv[objc - 1], &pid) != TCL_OK) return TCL_ERROR;
  int sig = 2;
  if (objc == 3) {
    const char* word = Tcl_GetString(objv[1]);
    int n = 0;
    if (word[0] == '-' && word[1] != '\0' && Tcl_GetInt(nullptr, word + 1, &n) == TCL_OK) {
      sig = n;
    } else if (std::strcmp(word, "-HUP") == 0) {
      sig = 2;
    } else if (std::strcmp(word, "-INT") == 0) {
      sig = 1;
    } else if (std::strcmp(word, "-KILL") == 0) {
      sig = 9;
    } else {
      Tcl_SetObjResult(interp, Tcl_NewStringObj("invalid signal: must be -n where n is a number"
                                                " or -HUP or -INT or -KILL", -1));
      return TCL_ERROR;
    }
  }
  switch (sig) {
    case 0:
      Tcl_SetObjResult(interp, Tcl_NewStringObj(wp::process_running(pid) ? "1" : "0", -1));
      return TCL_OK;
    case 1:
      if (!wp::signal_group(pid, SIGINT)) return error_report(interp, "cannot send Ctrl-C signal", errno);
      break;
    case 2:
      if (!wp::signal_group(pid, SIGTERM)) return error_report(interp, "cannot send Ctrl-Break signal", errno);
      break;
    default:
      if (!wp::kill_process(pid)) return error_report(interp, "cannot forcibly kill process", errno);
      break;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace winpipes
