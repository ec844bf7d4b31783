// `ntkill ?signal? pid`: interrupt, terminate or query a process.
//
// Signal 0 asks whether the process runs ("1"/"0"); 1 (Ctrl-C) sends SIGINT
// and 2 (Ctrl-Break, the default) SIGTERM to the process group `pid`; every
// other number kills the process with SIGKILL. See wp_proc.h. A process
// that runs but leads no group (a child started by `exec prog &` stays in
// the group of its Tcl shell) gets a message that says so, rather than "No
// such process" for a process that is there.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "winpipes/winpipes.h"
#include "winpipes/wp_proc.h"

namespace winpipes {

namespace {

// The report of a failed group signal: the plain system error, or for a
// pid that runs outside a group of its own, what was expected.
int group_error(Tcl_Interp* interp, const char* message, int pid, int err) {
  if (err != ESRCH || !wp::process_running(pid)) return error_report(interp, message, err);
  const std::string text = std::string(message) + " : process " + std::to_string(pid) +
                           " runs, but no process group has that id (a process group was expected: start the "
                           "process as the leader of its own group, or use -KILL)";
  Tcl_ResetResult(interp);
  Tcl_SetErrno(err);
  Tcl_PosixError(interp);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
  return TCL_ERROR;
}

}  // namespace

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
      if (!wp::signal_group(pid, SIGINT)) return group_error(interp, "cannot send Ctrl-C signal", pid, errno);
      break;
    case 2:
      if (!wp::signal_group(pid, SIGTERM))
        return group_error(interp, "cannot send Ctrl-Break signal", pid, errno);
      break;
    default:
      if (!wp::kill_process(pid)) return error_report(interp, "cannot forcibly kill process", errno);
      break;
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

}  // namespace winpipes
